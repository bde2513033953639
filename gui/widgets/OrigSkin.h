#pragma once

#include "gui/widgets/ClassicSkin.h"

namespace nep_gui
{
/** Skin 0: vector knobs with pie-segment value arcs; also the last fallback of every skin. */
class Orig_Skin : public Classic_Skin
{
public:
    void draw_knob_face(Rotary& knob) override;
};
} // namespace nep_gui
