#pragma once

// Makes a skin the current one for a test's scope.
#include "app/AppState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tonvane_test
{
struct Current_Skin
{
    explicit Current_Skin(std::shared_ptr<nep_app::Skin_Renderer> renderer, int id = 0, int corner = 0)
    {
        nep_app::AppState::m_current_skin = { id, corner, std::move(renderer) };
    }
    ~Current_Skin() { nep_app::AppState::m_current_skin = nep_app::Skin::empty(); }
    Current_Skin(const Current_Skin&) = delete;
    Current_Skin& operator=(const Current_Skin&) = delete;
};

/** `c` painted with `laf` over a canvas filled with `ground`, with the skin that is current. */
inline juce::Image paint_over(juce::Component& c, juce::LookAndFeel& laf, juce::Colour ground)
{
    c.setLookAndFeel(&laf);
    juce::Image canvas(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    {
        juce::Graphics g(canvas);
        g.fillAll(ground);
        c.paintEntireComponent(g, false);
    }
    c.setLookAndFeel(nullptr);
    return canvas;
}
} // namespace tonvane_test
