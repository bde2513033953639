#pragma once

// The running program with its touch pages on (the settings page's "Perform" switch) and its
// keyboard or drum-pad page open, for program-level tests of the keyboard panels.
#include "gui/keyboard/Keyboard.h"
#include "support/ProgramRig.h"

#include <memory>
#include <utility>
#include <vector>

namespace tonvane_test
{
/** The showing pad of a keyboard or drum-pad panel that plays `note`, the lowest on the grid;
    null when none does. */
inline nep_gui::Keyboard::Pad* pad_playing(nep_gui::Keyboard& k, int note)
{
    for (int i = nep_gui::keyboard_rules::num_pads; --i >= 0;)
        if (k.pads[i]->note == note && k.pads[i]->isShowing())
            return k.pads[i];
    return nullptr;
}

/** The middle of a component's top edge: a pad's position velocity 127. */
inline juce::Point<int> top_of(juce::Component& c)
{
    return { c.getWidth() / 2, 0 };
}

struct Keys_Page
{
    /** The "Keys" page, with these settings written before the start. */
    explicit Keys_Page(std::vector<std::pair<juce::String, juce::var>> settings = {})
        : Keys_Page(with_settings(std::move(settings)), "Keys", 0)
    {
    }

    /** The page of this caption ("Keys" or "Drumpad"), with these options for the program. */
    static std::unique_ptr<Keys_Page> with_options(Program::Options o, juce::String page_caption = "Keys")
    {
        return std::unique_ptr<Keys_Page>(new Keys_Page(std::move(o), std::move(page_caption), 0));
    }

    static Program::Options with_settings(std::vector<std::pair<juce::String, juce::var>> settings)
    {
        Program::Options o;
        o.settings = std::move(settings);
        return o;
    }

    static Program::Options touch_pages(Program::Options o)
    {
        o.settings.push_back({ "desktop_touch", true });
        return o;
    }

    void open()
    {
        if (auto* button = program.find_text(caption))
            program.click(*button);
        program.settle();
    }

    nep_gui::Keyboard& keyboard() { return *program.window().get_keyboard_component(); }
    nep_gui::Keyboard& drumpads() { return *program.window().get_drumpad_component(); }

    /** Opens the selector and clicks its item `text`. */
    bool choose(nep_gui::MultiCombo& combo, const juce::String& text)
    {
        program.click(combo);
        auto* item = program.child_with_text(combo.grid_component(), text);
        if (item == nullptr)
            return false;
        program.click(*item);
        return true;
    }

    /** Clicks the cell `text` of a grid the panel shows. */
    bool pick(nep_gui::SelectionComponent& grid, const juce::String& text)
    {
        auto* item = program.child_with_text(grid, text);
        if (item == nullptr)
            return false;
        program.click(*item);
        return true;
    }

    juce::var setting(const juce::String& key) { return program.state().get_setting(key); }

    /** The channel messages (notes, pressure, controllers, bend) sent to the synth since the
        last call, as hex text ("90 3C 64"), read once they have gone out; each call starts a new
        record. */
    std::vector<juce::String> sent()
    {
        std::vector<juce::String> out;
        for (auto& m : program.device().take_sent_bytes())
            if (!m.empty() && m[0] >= 0x80 && m[0] < 0xf0)
                out.push_back(juce::String::toHexString(m.data(), (int) m.size()).toUpperCase());
        return out;
    }

    juce::String caption;
    Program program;

private:
    Keys_Page(Program::Options o, juce::String page_caption, int)
        : caption(std::move(page_caption)), program(touch_pages(std::move(o)))
    {
        open();
    }
};
} // namespace tonvane_test
