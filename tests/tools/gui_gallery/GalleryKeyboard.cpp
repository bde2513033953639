// The on-screen keyboard in its views, reached in the running program as a user reaches it
// (the "Keys" page of the touch layout), and the drum pads of the sixteen-pad fixture in a main
// window that asks for them (this edition builds none).
#include "Gallery.h"

#include "gui/main/MainGUI_Base.h"
#include "support/DeridAppStart.h"
#include "support/DrumpadFixture.h"
#include "support/MessageLoop.h"
#include "support/ProgramRig.h"

namespace
{
using nep_gui::Keyboard;

void click_cell(tonvane_test::Program& program, nep_gui::SelectionComponent& grid, const juce::String& text)
{
    if (auto* item = program.child_with_text(grid, text))
        program.click(*item);
}

void choose(tonvane_test::Program& program, nep_gui::MultiCombo& combo, const juce::String& text)
{
    program.click(combo);
    click_cell(program, combo.grid_component(), text);
}

void render_keyboard_views(tonvane_gallery::Gallery& gallery)
{
    tonvane_test::Program::Options o;
    o.settings.push_back({ "desktop_touch", true });
    tonvane_test::Program program(o);
    if (auto* keys = program.find_text("Keys"))
        program.click(*keys);
    program.settle();
    auto* keyboard = program.window().get_keyboard_component();
    if (keyboard == nullptr)
        return;
    auto& k = *keyboard;
    gallery.save("keyboard_standard", k);

    choose(program, k.view_mode_selector, "Iso");
    choose(program, k.scale_selector, "Major");
    click_cell(program, k.octave_selector, "2");
    gallery.save("keyboard_iso_major", k);

    // The views again with the chord slots on.
    program.click(k.chords_button);
    gallery.save("keyboard_iso_major_chords", k);

    program.click(k.view_mode_selector);
    gallery.save("keyboard_view_mode_popup", k);
    click_cell(program, k.view_mode_selector.grid_component(), "Piano");
    gallery.save("keyboard_piano_chords", k);

    program.click(k.vel_sens_button);
    gallery.save("keyboard_piano_vel_sens_chords", k);
    program.click(k.vel_sens_button);

    choose(program, k.view_mode_selector, "Standard");
    gallery.save("keyboard_standard_chords", k);

    choose(program, k.view_mode_selector, "Root");
    choose(program, k.root_selector, "D");
    gallery.save("keyboard_root_chords", k);

    choose(program, k.scale_selector, "Custom");
    program.click(k.custom_scale.edit_button);
    choose(program, *k.custom_scale.interval_selectors[5], "N/A");
    gallery.save("keyboard_custom_scale_editing", k);
    program.click(*k.custom_scale.interval_selectors[0]);
    gallery.save("keyboard_custom_scale_interval_popup", program.window());
    click_cell(program, k.custom_scale.interval_selectors[0]->grid_component(), "2");
}

void render_drum_pads(tonvane_gallery::Gallery& gallery)
{
    auto app = tonvane_test::start_without_processor(true);
    app->get_app_state()->set_setting("show_sub_panel", false, false);
    app->get_app_state()->set_setting("desktop_touch", true, false);
    app->init_laf(); // the program's look-and-feel, as its start-up installs it
    nep_gui::MainGUI_Base::Options o;
    o.has_drumpads = true;
    o.drumpad_options = tonvane_test::sixteen_drum_pads();
    nep_gui::MainGUI_Base window(app.get(), o, "Gallery");
    window.setSize(1200, 600);
    window.set_view_mode(nep_gui::main_rules::view_drumpads);
    tonvane_test::drain_messages();
    if (auto* pads = window.get_drumpad_component())
        gallery.save("drumpads_sixteen", *pads);
}

tonvane_gallery::Gallery_Case keyboard_case{ "keyboard", render_keyboard_views };
tonvane_gallery::Gallery_Case drumpad_case{ "keyboard_drumpads", render_drum_pads };
} // namespace
