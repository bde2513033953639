// The Vurarazevi main window as the program opens it, on the synth page with the status bar and
// its patch strip, in the default skin and in the first two; then what a user opens on it: a
// knob's mapping menu and its macro list, a section's value grid and a knob's value grid, the
// title menu, the Save list of a section, the name prompt, and a knob mapped to a macro and a
// modulation slot with a section in A/B.
#include "Gallery.h"

#include "gui/panels/LabeledControl.h"
#include "gui/panels/UIComponent_Section.h"
#include "gui/widgets/LookAndFeel.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/TonvaneDynamicAlertWindow.h"
#include "support/ProgramRig.h"

namespace
{
using tonvane_test::Program;
using Section = nep_gui::UIComponent_Section;

Program::Options in_skin(int skin)
{
    Program::Options o;
    o.settings = { { "skin", skin }, { "default_skin_set", 1 }, { "midi_sets_dirty", 0 } };
    return o;
}

Section* section_named(Program& program, const juce::String& name)
{
    return program.find<Section>([&](Section& s) { return s.getName() == name; });
}

/** The widget of a parameter's control that a user points at. */
juce::Component* face_of(Program& program, const juce::String& parameter)
{
    auto* control = program.control_of(parameter);
    if (auto* labelled = dynamic_cast<nep_gui::LabeledControl*>(control))
        return labelled->get_control();
    return control;
}

void save_menu(tonvane_gallery::Gallery& gallery, Program& program, const juce::String& name)
{
    if (auto* menu = program.menu_window())
        gallery.save(name, *menu);
}

void render_skins(tonvane_gallery::Gallery& gallery)
{
    const std::pair<int, const char*> cases[] = { { 4, "default" }, { 0, "skin-0" }, { 1, "skin-1" } };
    for (auto [skin, name] : cases)
    {
        Program program(in_skin(skin));
        gallery.save(juce::String("main_window_synth_page_") + name, program.window());
    }
}

void render_menus_and_grids(tonvane_gallery::Gallery& gallery)
{
    Program program(in_skin(4));
    auto& window = program.window();

    if (auto* knob = face_of(program, "/filter1/cutoff"))
    {
        program.right_click(*knob);
        save_menu(gallery, program, "main_window_mapping_menu");
        if (program.choose("Map to Macro"))
            save_menu(gallery, program, "main_window_mapping_menu_macros");
        program.close_menus();
    }

    if (auto* list = dynamic_cast<nep_gui::MultiCombo*>(face_of(program, "/filter1/type")))
    {
        program.click(*list);
        gallery.save("main_window_section_value_grid_open", window);
        program.key(juce::KeyPress(juce::KeyPress::escapeKey));
    }
    if (auto* knob = dynamic_cast<nep_gui::MySlider*>(face_of(program, "/osc1/type")))
        if (auto* list = knob->get_combo())
        {
            program.click(*list);
            gallery.save("main_window_knob_value_grid_open", window);
            program.key(juce::KeyPress(juce::KeyPress::escapeKey));
        }

    if (auto* filter = section_named(program, "Filter 1"))
    {
        program.click(filter->m_opt_button);
        save_menu(gallery, program, "main_window_section_title_menu");
        if (program.choose("Save"))
        {
            program.settle();
            gallery.save("main_window_section_save_list_open", window);
            program.key(juce::KeyPress(juce::KeyPress::escapeKey));
        }
        program.close_menus();
    }
}

void render_mapped_and_compared(tonvane_gallery::Gallery& gallery)
{
    Program program(in_skin(4));
    auto* filter = section_named(program, "Filter 1");
    auto* knob = face_of(program, "/filter1/cutoff");
    if (filter == nullptr || knob == nullptr)
        return;
    for (auto* menu : { "Map to Macro", "Map to Mod" })
    {
        program.right_click(*knob);
        if (program.choose(menu))
            program.choose(tonvane_test::item_starting(program, "Map to "));
        program.close_menus();
    }
    // An edit marks the section; a click on the title's mark switches A/B on.
    const auto centre = knob->getLocalBounds().getCentre();
    program.drag(*knob, centre, centre + juce::Point<int>(0, 30));
    gallery.save("main_window_section_mapped_and_edited", *filter);
    if (auto* renderer = nep_gui::TonvaneLookAndFeel::current_renderer())
    {
        auto& title = filter->m_title_label;
        const auto mark =
            renderer->get_section_ab_area(title.getLocalBounds().toFloat(), title.getText().substring(1),
                                          title.getFont(), title.getJustificationType());
        program.click(title, {}, mark.getCentre().roundToInt());
        gallery.save("main_window_section_ab_on", *filter);
        // The whole page: the section's controls show the stored values that now sound.
        gallery.save("main_window_synth_page_ab_on", program.snapshot());
    }
}

void render_name_prompt(tonvane_gallery::Gallery& gallery)
{
    auto o = in_skin(4);
    o.real_dialogs = true;
    Program program(o);
    auto* filter = section_named(program, "Filter 1");
    if (filter == nullptr)
        return;
    program.click(filter->m_opt_button);
    if (!program.choose("Save"))
        return;
    program.settle();
    if (auto* cell = filter->m_values_popup.get_cell(0))
        program.click(*cell);
    nep_app::TonvaneDynamicAlertWindow* prompt = nullptr;
    (void) program.wait_until(
        [&] { return (prompt = program.find<nep_app::TonvaneDynamicAlertWindow>()) != nullptr; });
    if (prompt == nullptr)
        return;
    program.type("Warm");
    gallery.save("main_window_save_section_name_prompt", *prompt);
    program.key(juce::KeyPress(juce::KeyPress::escapeKey));
}

void render_main_window_synth(tonvane_gallery::Gallery& gallery)
{
    render_skins(gallery);
    render_menus_and_grids(gallery);
    render_mapped_and_compared(gallery);
    render_name_prompt(gallery);
}

tonvane_gallery::Gallery_Case main_window_synth_case{ "main_window_synth_page", render_main_window_synth };
} // namespace
