// Section panels built from the edition's parameters: the factory keeps control i at parameter
// i, the prefix lookup falls back, the grid places the controls, and a section joins and leaves
// the main window's lists.
#include "gui/main/MainGUI_Base.h"
#include "gui/panels/UIComponent_Section.h"
#include "gui/widgets/MyTextButton.h"
#include "midi/params/Parameters.h"
#include "support/DeridAppStart.h"
#include "support/DeridTable.h"

#include <gtest/gtest.h>

using nep_gui::LabelSlider;
using nep_gui::UIComponent_Section;

namespace
{
struct Panel_Section_Rig
{
    nep_midi::Parameter* get(const char* name)
    {
        auto* p = table.get(name);
        if (p == nullptr)
            throw std::runtime_error(std::string("no parameter ") + name);
        return p;
    }

    tonvane_test::Derid_Table table;
};
} // namespace

TEST(SectionPanel, ControlsStayAlignedWithTheirParameters)
{
    Panel_Section_Rig r;
    auto* density = r.get("/voice/density");
    auto* detune = r.get("/voice/detune");
    auto* width = r.get("/voice/stwidth");
    nep_midi::Parameter unknown_kind(*width);
    unknown_kind.control_type = nep_midi::Control_Type::note_slider + 1; // no such kind

    UIComponent_Section section(nullptr, "/voice", "Voice", 27, {});
    const int count =
        section.set_parameters({ density, nullptr, &unknown_kind, detune }, false, false, false);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(section.m_section_controls.size(), 4);
    EXPECT_NE(dynamic_cast<LabelSlider*>(section.m_section_controls[0]), nullptr);
    EXPECT_EQ(section.m_section_controls[1], nullptr);
    // A kind outside the factory's range keeps an empty slot, so control 3 is parameter 3.
    EXPECT_EQ(section.m_section_controls[2], nullptr);
    auto* last = dynamic_cast<LabelSlider*>(section.m_section_controls[3]);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->m_slider.param, detune);
    EXPECT_EQ(last->getName(), "Detune");
}

TEST(SectionPanel, PrefixLookupFallsBack)
{
    Panel_Section_Rig r;
    auto& params = r.table.params;
    const auto exact = UIComponent_Section::parameters_for_prefix(params, "/voice");
    ASSERT_FALSE(exact.isEmpty());
    // "/voice/" is no group of its own: the group without the slash is taken.
    EXPECT_EQ(UIComponent_Section::parameters_for_prefix(params, "/voice/"), exact);
    // No group at all: every name starting with the text, in collection order.
    const auto started = UIComponent_Section::parameters_for_prefix(params, "/voice/scalenote");
    ASSERT_EQ(started.size(), 11);
    EXPECT_EQ(started[0]->name, "/voice/scalenote1");
    EXPECT_TRUE(UIComponent_Section::parameters_for_prefix(params, "/nothing").isEmpty());
}

TEST(SectionPanel, TheGridPlacesLabelledSlidersWithTheirMargins)
{
    Panel_Section_Rig r;
    juce::Array<nep_midi::Parameter*> list;
    for (auto* name :
         { "/voice/density", "/voice/detune", "/voice/stwidth", "/voice/analogfeel", "/voice/vibamount" })
    {
        auto* p = r.get(name);
        p->control_type = nep_midi::Control_Type::knob;
        list.add(p);
    }
    UIComponent_Section section(nullptr, "/voice", "Voice", 27, {});
    section.set_parameters(list, false, false, false);
    section.setBounds(0, 0, 302, 223);
    // Title strip 21; body (1, 22, 300, 200).
    ASSERT_EQ(section.draw_label(), juce::Rectangle<int>(1, 22, 300, 200));
    section.simple_layout(juce::FlexBox::Direction::row, { { 1, 1, 1 }, { 1, 1 } }, {}, {}, {}, {});

    auto bounds = [&](int i) { return section.m_section_controls[i]->getBounds(); };
    // Rows of 99 and 99 pixels with a 2-pixel gap; each cell 100 wide less 2 at each side.
    EXPECT_EQ(bounds(0), juce::Rectangle<int>(3, 22, 96, 99));
    EXPECT_EQ(bounds(1), juce::Rectangle<int>(103, 22, 96, 99));
    EXPECT_EQ(bounds(2), juce::Rectangle<int>(203, 22, 96, 99));
    EXPECT_EQ(bounds(3), juce::Rectangle<int>(3, 123, 146, 99));
    EXPECT_EQ(bounds(4), juce::Rectangle<int>(153, 123, 146, 99));

    // A hidden control consumes its cell but adds no item: the row shares its width among the
    // others.
    list[1]->hidden = true;
    section.set_parameters(list, false, false, false);
    section.simple_layout(juce::FlexBox::Direction::row, { { 1, 1, 1 } }, {}, {}, {}, {});
    EXPECT_EQ(bounds(0), juce::Rectangle<int>(3, 22, 146, 200));
    EXPECT_EQ(bounds(2), juce::Rectangle<int>(153, 22, 146, 200));
    list[1]->hidden = false;
}

TEST(SectionPanel, ASectionJoinsAndLeavesTheWindowsLists)
{
    auto app = tonvane_test::start_without_processor(true);
    nep_gui::MainGUI_Base window(app.get());
    app->set_main_gui(&window);
    window.m_num_instances = 2;
    window.m_first_instance = 1;
    // The window's own pages (the motion and sequencer pages among them) are panels already.
    const auto panels_before = window.m_panels;
    {
        nep_gui::UIComponent_Section::Options options;
        options.index = 0;
        options.instance = 1;
        UIComponent_Section section(app.get(), "/osc", "Osc", 5, options);
        EXPECT_EQ(section.getName(), "Osc 1");
        EXPECT_EQ(section.m_section, 205);
        EXPECT_EQ(section.m_palette_index, 2);
        EXPECT_EQ(section.m_values_index, 5);
        EXPECT_TRUE(window.m_panels.contains(&section));
        EXPECT_TRUE(window.m_sections.contains(&section));
        EXPECT_TRUE(window.m_section_labels.contains(&section.m_title_label));
    }
    EXPECT_EQ(window.m_panels, panels_before);
    EXPECT_TRUE(window.m_sections.isEmpty());
    EXPECT_TRUE(window.m_section_labels.isEmpty());
    app->set_main_gui(nullptr);
}

TEST(SectionPanel, DestinationUpdatesStopWithTheSection)
{
    Panel_Section_Rig r;
    auto* detune = r.get("/voice/detune");
    struct Following : UIComponent_Section
    {
        Following(std::vector<int>& heard)
            : UIComponent_Section(nullptr, "/voice", "Voice", 27, {}), values(heard)
        {
        }
        void parameter_updated(int id, const nep_midi::Parameter&, int value) override
        {
            EXPECT_EQ(id, 1);
            values.push_back(value);
        }
        std::vector<int>& values;
    };
    std::vector<int> heard;
    {
        Following section(heard);
        section.set_dest_params({ { detune, -1, false }, { nullptr, -1, false } });
        detune->set_val(9, false);
        // The current value at once, then each change.
        EXPECT_EQ(heard, (std::vector<int>{ 0, 9 }));
    }
    detune->set_val(10, false);
    EXPECT_EQ(heard.size(), 2u);
}

TEST(SectionPanel, TheWindowsOverridesReachTogglesAndCombos)
{
    Panel_Section_Rig r;
    auto app = tonvane_test::start_without_processor(true);
    app->get_app_state()->edit_colours().list = { juce::Colour(0xFF0070FF) };
    nep_gui::MainGUI_Base window(app.get());
    app->set_main_gui(&window);
    window.m_global_toggle_colour = juce::Colour(0xFF00FF00);
    window.m_global_toggle_font_size = 13;
    window.m_global_combo_font_size = 18;
    {
        UIComponent_Section section(app.get(), "/voice", "Voice", 27, {});
        section.set_parameters({ r.get("/voice/warmmode"), r.get("/voice/scale") }, false, false, false);
        auto* toggle = dynamic_cast<nep_gui::MyTextButton*>(section.m_section_controls[0]);
        auto* combo = dynamic_cast<nep_gui::LabelMultiCombo*>(section.m_section_controls[1]);
        ASSERT_NE(toggle, nullptr);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(toggle->font_size, 13);
        EXPECT_EQ(toggle->findColour(juce::TextButton::buttonOnColourId).getARGB(), 0xFF00FF00u);
        EXPECT_EQ(toggle->findColour(juce::TextButton::textColourOnId), juce::Colours::black);
        EXPECT_EQ((int) combo->m_combo.getProperties()["font_size"], 18);

        // The palette colouring leaves toggles alone while the window has a toggle colour.
        section.ui_post_create();
        EXPECT_EQ(section.m_palette_index, 0);
        EXPECT_EQ(toggle->findColour(juce::TextButton::buttonOnColourId).getARGB(), 0xFF00FF00u);
        // The title takes palette entry 0, halved, at alpha 0xBF.
        EXPECT_EQ(section.m_title_label.findColour(juce::Label::backgroundColourId).getARGB(), 0xBF00387Fu);

        // Combo cell: font 18 + caption 20 + 4; its box 18 + 4.
        section.setBounds(0, 0, 200, 121);
        section.simple_layout(juce::FlexBox::Direction::row, { { 1, 1 } }, {}, {}, {}, {});
        EXPECT_EQ(combo->getHeight(), 42);
        EXPECT_EQ(combo->m_combo.box_height, 22);
    }
    app->set_main_gui(nullptr);
}
