// The on-screen keyboard in its views, reached in the running program as a user reaches it
// (the "Keys" page of the touch layout): its chord choosers, the arpeggiator of an edition that
// has one, and the drum pads of the sixteen-pad fixture in an edition that asks for them (this
// edition builds none).
#include "Gallery.h"

#include "gui/main/MainGUI_Base.h"
#include "support/DrumpadFixture.h"
#include "support/KeysPage.h"
#include "support/ProgramRig.h"

namespace
{
using nep_gui::Keyboard;

// Clicks the child of the grid that shows this text. When none does, nothing is clicked and the
// case goes on, so a changed caption shows up only in the picture.
void click_cell(tonvane_test::Program& program, nep_gui::SelectionComponent& grid, const juce::String& text)
{
    if (auto* item = program.child_with_text(grid, text))
        program.click(*item);
}

// Picks an entry as a user does: the first click opens the combo's grid, the second clicks the
// cell in it.
void choose(tonvane_test::Program& program, nep_gui::MultiCombo& combo, const juce::String& text)
{
    program.click(combo);
    click_cell(program, combo.grid_component(), text);
}

// Walks one keyboard through its views in a single program. Each picture builds on the state the
// earlier clicks left, such as the scale, the octave and the chord slots, so moving a step changes
// the pictures after it.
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
    // The octave selector is itself the grid of cells, so no opening click is needed.
    click_cell(program, k.octave_selector, "2");
    gallery.save("keyboard_iso_major", k);

    // The views again with the chord slots on.
    program.click(k.chords_button);
    gallery.save("keyboard_iso_major_chords", k);

    // Opened by hand instead of through choose, so that the picture catches the grid while it is
    // open; the cell is then clicked in that same grid.
    program.click(k.view_mode_selector);
    gallery.save("keyboard_view_mode_popup", k);
    click_cell(program, k.view_mode_selector.grid_component(), "Piano");
    gallery.save("keyboard_piano_chords", k);

    program.click(k.vel_sens_button);
    gallery.save("keyboard_piano_vel_sens_chords", k);
    // Switches velocity sensing off again, so that the pictures below are taken without it.
    program.click(k.vel_sens_button);

    choose(program, k.view_mode_selector, "Standard");
    gallery.save("keyboard_standard_chords", k);

    choose(program, k.view_mode_selector, "Root");
    choose(program, k.root_selector, "D");
    gallery.save("keyboard_root_chords", k);

    choose(program, k.scale_selector, "Custom");
    program.click(k.custom_scale.edit_button);
    // The edit button is clicked first, so the interval choosers are used while the custom scale
    // is being edited.
    choose(program, *k.custom_scale.interval_selectors[5], "N/A");
    gallery.save("keyboard_custom_scale_editing", k);
    // The popup is left open for a picture of the whole window, and choosing "2" afterwards ends
    // the step.
    program.click(*k.custom_scale.interval_selectors[0]);
    gallery.save("keyboard_custom_scale_interval_popup", program.window());
    click_cell(program, k.custom_scale.interval_selectors[0]->grid_component(), "2");
}

/** The program with its touch pages on and these settings, its page `caption` open. The
    settings also undo what earlier cases of this run left behind. */
std::unique_ptr<tonvane_test::Program> start_on_page(tonvane_test::Program::Options o,
                                                     const juce::String& caption)
{
    // Appended after the caller's own settings. The loop keeps the temporary list alive until it
    // ends, and push_back copies each pair out of it.
    for (auto& setting :
         std::initializer_list<std::pair<juce::String, juce::var>>{ { "desktop_touch", true },
                                                                    { "keyboard_view_mode", 1 },
                                                                    { "keyboard_scale_0", 0 },
                                                                    { "keyboard_root_0", 0 },
                                                                    { "keyboard_chords", false },
                                                                    { "keyboard_arp", false },
                                                                    { "keyboard_vel_sens", false } })
        o.settings.push_back(setting);
    auto program = std::make_unique<tonvane_test::Program>(std::move(o));
    // If no such caption is found, the program stays on the page it started with. Callers
    // therefore check the component they need for null before using it.
    if (auto* page = program->find_text(caption))
        program->click(*page);
    program->settle();
    return program;
}

void render_chord_slot_held(tonvane_gallery::Gallery& gallery)
{
    auto program = start_on_page({}, "Keys");
    auto* keyboard = program->window().get_keyboard_component();
    if (keyboard == nullptr)
        return;
    auto& k = *keyboard;
    program->click(k.chords_button);
    click_cell(*program, k.octave_selector, "3");
    // "Minor 7" in the second slot, held down: its inversion chooser stands over the octaves.
    program->click(k.conf_button);
    // The "Minor" slot is picked while conf_button is on, which brings up the chord types; one of
    // them is then chosen and conf_button is clicked again to leave that mode.
    program->click(k.latch_button);
    click_cell(*program, k.chord_selector, "Minor");
    gallery.save("keyboard_chord_type_chooser", k);
    click_cell(*program, k.chord_config, "Minor 7");
    program->click(k.conf_button);
    // The slot is looked up by its new caption, so if the choice above did not take, this picture
    // is skipped.
    if (auto* slot = program->child_with_text(k.chord_selector, "Minor 7"))
    {
        // The picture has to be taken between press and release, because the inversion chooser
        // belongs to the held slot.
        program->mouse_down(*slot);
        gallery.save("keyboard_chord_slot_held", k);
        program->mouse_up(*slot);
    }
}

void render_arp_latched_pads(tonvane_gallery::Gallery& gallery)
{
    // An edition with the arpeggiator and two keyboard channels.
    tonvane_test::Program::Options o;
    o.edition.switches_on = { "has_arp" };
    // The three lists go together by position: channel 1 is "Synth 1" with part 0, channel 2 is
    // "Synth 2" with part 1.
    o.edition.window = [](nep_gui::MainGUI_Base::Options& w) {
        w.keyboard_options.channels = { 1, 2 };
        w.keyboard_options.channel_names = { "Synth 1", "Synth 2" };
        w.keyboard_options.channel_parts = { 0, 1 };
    };
    auto program = start_on_page(std::move(o), "Keys");
    auto* keyboard = program->window().get_keyboard_component();
    if (keyboard == nullptr)
        return;
    auto& k = *keyboard;
    program->click(k.arp_button);
    program->click(k.hold_button);
    program->click(k.vel_sens_button);
    click_cell(*program, k.octave_selector, "3");
    // The four pads of a C major seventh chord are hit at different heights while velocity sensing
    // is on: with pads of equal height at the top edge, then a quarter, half and three quarters of
    // the way down. y moves on only when a pad was found.
    int y = 0;
    for (int note : { 60, 64, 67, 71 })
        if (auto* pad = tonvane_test::pad_playing(k, note))
        {
            program->click(*pad, {}, juce::Point<int>(pad->getWidth() / 2, y));
            y += pad->getHeight() / 4;
        }
    gallery.save("keyboard_arp_latched_pads", k);
}

void render_drum_pads(tonvane_gallery::Gallery& gallery)
{
    // An edition with the sixteen pads of the fixture.
    tonvane_test::Program::Options o;
    o.edition.window = [](nep_gui::MainGUI_Base::Options& w) {
        w.has_drumpads = true;
        w.drumpad_options = tonvane_test::sixteen_drum_pads();
    };
    auto program = start_on_page(std::move(o), "Drumpad");
    auto* pads = program->window().get_drumpad_component();
    if (pads == nullptr)
        return;
    gallery.save("drumpads_sixteen", *pads);

    // The kick repeating at 1/16, latched.
    auto& kick = *pads->pads[0];
    // The kick is clicked once before latch and repeat rate are set and twice after, with another
    // pad clicked in between. The fixture's sixteen pads make indexes 0 and 5 valid.
    program->click(kick);
    program->click(pads->latch_button);
    click_cell(*program, pads->repeat_selector, "1/16");
    program->click(kick);
    program->click(*pads->pads[5]);
    program->click(kick);
    gallery.save("drumpads_repeating_pad", *pads);
}

// The tool runs these in name order, not in this order: keyboard, keyboard_arp, keyboard_chords,
// keyboard_drumpads. The filter text "keyboard" matches all four, so the first cannot be picked
// alone.
tonvane_gallery::Gallery_Case keyboard_case{ "keyboard", render_keyboard_views };
tonvane_gallery::Gallery_Case drumpad_case{ "keyboard_drumpads", render_drum_pads };
tonvane_gallery::Gallery_Case chord_case{ "keyboard_chords", render_chord_slot_held };
tonvane_gallery::Gallery_Case arp_case{ "keyboard_arp", render_arp_latched_pads };
} // namespace
