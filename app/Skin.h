#pragma once

#include <memory>

namespace nep_app
{
class Skin_Renderer;

/** One skin entry: its number, the button corner size and the renderer that draws it (none
    for the empty skin). Copies share the renderer. */
struct Skin
{
    int id = -1;
    int button_corner_size = 7; // pixels; the look-and-feel's own button drawing reads it
    std::shared_ptr<Skin_Renderer> renderer;

    /** The empty skin: id -1, corner size 7, no renderer. */
    static Skin empty() { return {}; }
};
} // namespace nep_app
