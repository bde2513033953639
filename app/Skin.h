#pragma once

#include <memory>

namespace nep_app
{
class Skin_Renderer;

/** One skin entry: its number, its set and the renderer that draws it (none for the empty
    skin). Copies share the renderer. */
struct Skin
{
    int id = -1;
    int set = 7;
    std::shared_ptr<Skin_Renderer> renderer;

    /** The empty skin: id -1, set 7, no renderer. */
    static Skin empty() { return {}; }
};
} // namespace nep_app
