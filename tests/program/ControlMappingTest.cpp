// The controls of the synth page as a user meets them: the right-click mapping menu of every
// kind of control, its reset, learn, macro and modulation items, and right-clicks that change no
// value.
#include "gui/panels/LabeledControl.h"
#include "gui/panels/UIComponent_Section.h"
#include "gui/widgets/MyTextButton.h"
#include "gui/widgets/Radio.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "support/ProgramRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using tonvane_test::Program;
using tonvane_test::item_starting;

namespace
{
// Ties a shown control to its parameter and to the section that holds both. The pointers are
// borrowed from the running program and nothing here deletes them, so an entry must not be used
// after its Program has ended.
struct Section_Control
{
    nep_gui::UIComponent_Section* section = nullptr;
    juce::Component* control = nullptr;
    nep_midi::Parameter* param = nullptr;
};

/** Every control the synth page shows, with its parameter. */
std::vector<Section_Control> shown_controls(Program& program)
{
    std::vector<Section_Control> all;
    // The section's two lists run in parallel: control i belongs to parameter i, and the loop
    // stops at the end of the shorter one. Null, hidden and zero-sized controls are passed over,
    // as are controls without a parameter, so callers can use `control` and `param` of each entry
    // unchecked.
    for (auto* s : program.find_all<nep_gui::UIComponent_Section>())
        for (int i = 0; i < s->m_section_controls.size() && i < s->m_params.size(); ++i)
            if (auto* c = s->m_section_controls[i];
                c != nullptr && c->isShowing() && !c->getBounds().isEmpty() && s->m_params[i] != nullptr)
                all.push_back({ s, c, s->m_params[i] });
    return all;
}

/** Where a user points at a control: the widget that shows its value. */
juce::Component& face_of(juce::Component& control)
{
    // A labelled control wraps the widget that takes the mouse. Returning the inner widget also
    // lets the tests below cast the result to a slider or a combo box.
    if (auto* labelled = dynamic_cast<nep_gui::LabeledControl*>(&control))
        return *labelled->get_control();
    // A radio group is pointed at through its first button. One without buttons falls through and
    // is returned itself, since getFirst() would give null there.
    if (auto* radio = dynamic_cast<nep_gui::Radio*>(&control); radio != nullptr && !radio->buttons.isEmpty())
        return *radio->buttons.getFirst();
    return control;
}

// Matches an item's whole text, where item_starting is given only its beginning.
bool has(const std::vector<juce::String>& texts, const juce::String& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Looks for the two neighbouring messages that select an NRPN: controller 0x63 with the
// parameter's `nrpn`, then controller 0x62 with its `nrpn_ext`. The mask 0xF0 drops the channel,
// so 0xB0 and 0xB5 both match. The value sent afterwards is not looked at: a match shows which
// parameter was addressed, not what it was set to.
bool sent_nrpn_select(Program& program, const nep_midi::Parameter& p)
{
    const auto sent = program.device().sent_bytes();
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number when nothing
    // was sent.
    for (size_t i = 0; i + 1 < sent.size(); ++i)
        if (sent[i].size() == 3 && (sent[i][0] & 0xF0) == 0xB0 && sent[i][1] == 0x63 && sent[i][2] == p.nrpn &&
            sent[i + 1].size() == 3 && sent[i + 1][1] == 0x62 && sent[i + 1][2] == p.nrpn_ext)
            return true;
    return false;
}

// Reads one pixel, 3 from the left edge, where the mapping squares are drawn: y 3 falls in the
// macro square and y 9 in the modulation square.
juce::Colour square_colour(Program& program, juce::Component& labelled, int y)
{
    return program.snapshot(labelled).getPixelAt(3, y);
}
} // namespace

TEST(ControlMapping, EveryKindOfControlOpensTheMappingMenuAndARightClickChangesNothing)
{
    Program program;
    std::map<int, Section_Control> by_kind;
    // emplace keeps the first control found of each kind and ignores later ones, so the menu is
    // opened once per kind.
    for (auto& c : shown_controls(program))
        by_kind.emplace(c.param->control_type, c);
    ASSERT_GE(by_kind.size(), 5u); // knobs, faders, value lists, switches, sliders with lists

    for (auto& [kind, c] : by_kind)
    {
        SCOPED_TRACE(c.param->name + " kind " + juce::String(kind));
        const int before = c.param->get_current_val();
        program.right_click(face_of(*c.control));
        ASSERT_TRUE(program.menu_open());
        const auto texts = program.menu_texts();
        EXPECT_TRUE(item_starting(program, "Reset to default: ").isNotEmpty());
        EXPECT_TRUE(item_starting(program, "Reset to patch: ").isNotEmpty());
        EXPECT_TRUE(has(texts, "MIDI Learn"));
        // Comparing two truths checks both directions: the item must be there when the parameter
        // has a destination and must be missing when the index is -1.
        EXPECT_EQ(has(texts, "Map to Macro"), c.param->macro_dest_index != -1);
        EXPECT_EQ(has(texts, "Map to Mod"), c.param->mod_dest_index != -1);
        EXPECT_EQ(has(texts, "Map to custom"), c.param->xy_mappable);
        program.close_menus();
        EXPECT_EQ(c.param->get_current_val(), before);
    }
}

TEST(ControlMapping, ResetToDefaultSetsAndSendsTheDefault)
{
    Program program;
    auto* cutoff = program.parameter("/filter1/cutoff");
    auto& knob = face_of(*program.control_of("/filter1/cutoff"));
    const auto centre = knob.getLocalBounds().getCentre();
    // Dragging 40 pixels down takes the knob off its default. The check after it makes sure of
    // that, as a reset from the default would prove nothing.
    program.drag(knob, centre, centre + juce::Point<int>(0, 40));
    ASSERT_NE(cutoff->get_current_val(), cutoff->get_default());
    // Forgets what the drag sent, so that the select found at the end is not one recorded before
    // this point.
    program.device().clear_sent();

    program.right_click(knob);
    ASSERT_TRUE(program.choose(item_starting(program, "Reset to default: ")));

    EXPECT_EQ(cutoff->get_current_val(), cutoff->get_default());
    ASSERT_TRUE(program.wait_until([&] { return sent_nrpn_select(program, *cutoff); }));
}

TEST(ControlMapping, TheResetItemsShowValuesAsTheControlShowsThem)
{
    Program program;
    struct Case
    {
        const char* parameter;
        const char* default_text; // as the control shows the default
    };
    for (const auto& c : { Case{ "/filter1/cutoff", "128.0" }, Case{ "/filter1/type", "LP Ldr12" } })
    {
        SCOPED_TRACE(c.parameter);
        auto* param = program.parameter(c.parameter);
        auto& face = face_of(*program.control_of(c.parameter));
        // Gives the text the user sees: a slider formats its own value, a combo box has its
        // current text, and any other widget gives an empty string.
        auto shown = [&] {
            if (auto* slider = dynamic_cast<juce::Slider*>(&face))
                return slider->getTextFromValue(slider->getValue());
            auto* combo = dynamic_cast<juce::ComboBox*>(&face);
            return combo != nullptr ? combo->getText() : juce::String();
        };
        // Away from the default first: from the patch value, as the control shows it.
        program.right_click(face);
        ASSERT_TRUE(program.menu_open());
        const auto patch_item = item_starting(program, "Reset to patch: ");
        EXPECT_EQ(patch_item, "Reset to patch: " + shown());
        program.close_menus();

        program.right_click(face);
        ASSERT_TRUE(program.choose(juce::String("Reset to default: ") + c.default_text));
        EXPECT_EQ(param->get_current_val(), param->get_default());
        EXPECT_EQ(shown(), c.default_text);
    }
}

TEST(ControlMapping, LearnBindsTheControlTheMenuAsksAbout)
{
    Program::Options options;
    options.extra_devices = { "SURFACE" };
    // A user who chose the surface and switched MIDI In on in the settings page.
    options.settings = { { "midi_port_2", "SURFACE" }, { "midi_in", 1 }, { "midi_sets_dirty", 0 } };
    Program program(options);
    auto* cutoff = program.parameter("/filter1/cutoff");
    auto& knob = face_of(*program.control_of("/filter1/cutoff"));

    program.right_click(knob);
    ASSERT_TRUE(program.choose("MIDI Learn"));
    const int learnt_from = cutoff->get_current_val();
    program.device("SURFACE").inject({ 0xB0, 21, 5 }); // learnt, not applied
    // Lets the injected message be handled before the value is compared; otherwise an unchanged
    // value could just mean that nothing had arrived yet.
    program.flush_midi();
    EXPECT_EQ(cutoff->get_current_val(), learnt_from);
    program.right_click(knob);
    EXPECT_TRUE(item_starting(program, "Unmap ").contains("21")) << "no \"Unmap <controller>\" item";
    EXPECT_FALSE(has(program.menu_texts(), "MIDI Learn"));
    program.close_menus();

    // The controller now moves the knob's parameter over its range; after "Unmap" it no longer does.
    program.device("SURFACE").inject({ 0xB0, 21, 0 });
    program.flush_midi();
    ASSERT_TRUE(program.wait_until([&] { return cutoff->get_current_val() == cutoff->min; }));
    // The knob is waited for separately, because the parameter can hold the new value before the
    // widget shows it.
    ASSERT_TRUE(program.wait_until([&] { return (int) dynamic_cast<juce::Slider&>(knob).getValue() == cutoff->min; }));
    program.right_click(knob);
    ASSERT_TRUE(program.choose(item_starting(program, "Unmap ")));
    // 64 lies about midway in a controller's 0 to 127, so a binding still in force would lift the
    // cutoff off its minimum. Sending 0 again would not show the difference.
    program.device("SURFACE").inject({ 0xB0, 21, 64 });
    program.flush_midi();
    EXPECT_EQ(cutoff->get_current_val(), cutoff->min);
}

TEST(ControlMapping, MapToMacroAndModReachTheDestinationAndLightTheSquares)
{
    Program program;
    auto* cutoff = program.parameter("/filter1/cutoff");
    // The labelled control is kept as well as its face: the squares are read from the whole
    // control, while the right-clicks go to the widget inside it.
    auto* labelled = program.control_of("/filter1/cutoff");
    ASSERT_NE(cutoff->macro_dest_index, -1);
    ASSERT_NE(cutoff->mod_dest_index, -1);
    auto& params = *cutoff->owner;
    const juce::Colour red(0xFFFF0000), green(0xFF008000);
    EXPECT_EQ(square_colour(program, *labelled, 3), red);
    EXPECT_EQ(square_colour(program, *labelled, 9), red);

    program.right_click(face_of(*labelled));
    ASSERT_TRUE(program.choose("Map to Macro"));
    // Mapping takes two choices: the first leads on to the destinations, and the second takes an
    // item beginning "Map to ".
    ASSERT_TRUE(program.choose(item_starting(program, "Map to ")));
    EXPECT_TRUE(params.is_mapped_to_macro(cutoff));
    ASSERT_TRUE(program.wait_until([&] { return square_colour(program, *labelled, 3) == green; }));

    program.right_click(face_of(*labelled));
    ASSERT_TRUE(program.choose("Map to Mod"));
    ASSERT_TRUE(program.choose(item_starting(program, "Map to ")));
    EXPECT_TRUE(params.is_mapped_to_mod(cutoff));
    ASSERT_TRUE(program.wait_until([&] { return square_colour(program, *labelled, 9) == green; }));

    // Both now offer to unmap.
    program.right_click(face_of(*labelled));
    ASSERT_TRUE(program.choose("Unmap"));
    // One choice has to clear both mappings, which is why macro and modulation are checked after
    // it.
    EXPECT_TRUE(program.choose("Unmap all"));
    EXPECT_FALSE(params.is_mapped_to_macro(cutoff));
    EXPECT_FALSE(params.is_mapped_to_mod(cutoff));
}

TEST(ControlMapping, RightClicksOnSwitchesAndSlidersLeaveTheirValues)
{
    Program program;
    int clicked = 0;
    for (auto& c : shown_controls(program))
    {
        // Switches are recognised by their widget class, linear sliders by the parameter's control
        // type; controls that are neither are skipped.
        const bool toggle = dynamic_cast<nep_gui::MyTextButton*>(c.control) != nullptr ||
                            dynamic_cast<nep_gui::Radio*>(c.control) != nullptr;
        const bool linear = c.param->control_type == nep_midi::Control_Type::horizontal_slider ||
                            c.param->control_type == nep_midi::Control_Type::vertical_slider;
        if (!toggle && !linear)
            continue;
        SCOPED_TRACE(c.param->name);
        const int before = c.param->get_current_val();
        auto& face = face_of(*c.control);
        // Off the middle, where a press on a fader would move it.
        program.right_click(face, juce::Point<int>(face.getWidth() / 4, face.getHeight() / 4));
        program.close_menus();
        EXPECT_EQ(c.param->get_current_val(), before);
        if (auto* b = dynamic_cast<nep_gui::MyTextButton*>(c.control))
            EXPECT_EQ(b->getToggleState(), before != 0);
        ++clicked;
    }
    // Keeps the test from passing when the filter above lets few or no controls through.
    EXPECT_GE(clicked, 9);
}
