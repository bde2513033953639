#pragma once

#include "gui/widgets/ClassicSkin.h"

namespace nep_gui
{
/** Skin 1: vector knobs for touch screens, with dashed arcs and a lined fader cap. */
class Tablet_Skin : public Classic_Skin
{
public:
    void draw_knob_face(Rotary& knob) override;
    bool thumb_has_inner_line() const override { return true; }

    static constexpr float unipolar_dash = 5.6f;
    static constexpr float bipolar_dash = 4.8f;
};
} // namespace nep_gui
