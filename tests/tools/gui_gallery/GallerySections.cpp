// A demo section holding one control of every factory kind, built from the edition's
// parameters, at two sizes.
#include "Gallery.h"

#include "gui/panels/UIComponent_AutoSection.h"
#include "gui/panels/UIComponent_Section.h"
#include "gui/widgets/MyLabel.h"
#include "midi/params/Parameters.h"
#include "support/DeridAppStart.h"

namespace
{
/** A section that lays its controls out in two rows. The layout gives an editable text no
    cell, so the demo places it in the title strip, left of the title buttons. */
class Demo_Section : public nep_gui::UIComponent_Section
{
public:
    using UIComponent_Section::UIComponent_Section;

    void resized() override
    {
        simple_layout(juce::FlexBox::Direction::row, { { 1, 1, 1, 1, 1, 1 }, { 1.5f, 1, 1, 1, 1.5f } }, {},
                      {}, {}, {});
        for (auto* c : m_section_controls)
            if (auto* text = dynamic_cast<nep_gui::MyLabel*>(c))
                text->setBounds(m_label_right - 165, 2, 160, title_strip_size() - 4);
    }
};

/** A synth page that ignores header presses. */
struct Quiet_Page : nep_gui::SynthMain_Interface
{
    nep_app::AudioApp_Interface* get_app() override { return nullptr; }
    const nep_app::AudioApp_Interface* get_app() const override { return nullptr; }
    int get_instance(bool) const override { return -1; }
    void custom_button_pressed(const juce::String&, int, bool) override {}
};

/** An automatic section laid out like the demo. */
class Demo_Auto_Section : public nep_gui::UIComponent_AutoSection
{
public:
    Demo_Auto_Section(nep_gui::SynthMain_Interface& page, const Options& options)
        : UIComponent_AutoSection(page, "/voice", "Voice", 27, options, 4)
    {
    }
    void resized() override
    {
        simple_layout(juce::FlexBox::Direction::row, { { 1, 1, 1, 1, 1, 1 }, { 1.5f, 1, 1, 1, 1.5f } }, {},
                      {}, {}, {});
    }
};

/** The form switches for one picture. */
struct Form
{
    Form(bool phone, bool tablet) : phone(nep_app::AppState::m_phone), tablet(nep_app::AppState::m_tablet)
    {
        nep_app::AppState::m_phone = phone;
        nep_app::AppState::m_tablet = tablet;
    }
    ~Form()
    {
        nep_app::AppState::m_phone = phone;
        nep_app::AppState::m_tablet = tablet;
    }
    bool phone, tablet;
};

void render_custom_sections(tonvane_gallery::Gallery& gallery)
{
    const auto list = gallery.every_kind_parameters();

    // Custom buttons in the title bar, left of A/B and "Opt"; the second is twice as wide.
    {
        Demo_Section section(nullptr, "/voice", "Voice", 27, {});
        section.set_parameters(list, false, false, false);
        section.set_label_colour(juce::Colour(0xFF3A6EA5));
        section.setBounds(0, 0, 640, 260);
        section.set_custom_buttons({ "Osc", "Filter Env", "LFO" }, true, { 1.0f, 2.0f }, false, true, 0);
        gallery.save("section_custom_buttons_640x260", section);
    }

    // A top-left title: custom buttons and the title combo in the second row, A/B and "Opt" in
    // the first; the title is marked as left out while picking what randomising may change.
    {
        Demo_Section section(nullptr, "/voice", "Voice", 27, {});
        section.set_parameters(list, false, false, false);
        section.set_label_colour(juce::Colour(0xFF3A6EA5));
        section.m_label_top_left = true;
        section.setBounds(0, 0, 640, 260);
        section.set_custom_buttons({ "Osc", "Env", "LFO" }, false, {}, false, false, -1);
        section.set_combo_contents({ "1", "2", "3" }, 1, 3, true, 50);
        section.m_title_combo.setSelectedItemIndex(0, juce::dontSendNotification);
        section.resized();
        // As the window marks a section outside the randomise set.
        auto& title = section.m_title_label;
        title.normal_colours[1] = nep_gui::panel_rules::exclusion_title_colour(false);
        title.colour_index = 1;
        title.set_background(title.normal_colours[1]);
        gallery.save("section_two_row_title_left_out_640x260", section);
    }

    // An automatic section: "Auto" on, member 2 of 4 shown.
    {
        Quiet_Page page;
        nep_gui::Section_Options options;
        options.index = 1;
        Demo_Auto_Section section(page, options);
        section.set_parameters(list, false, false, false);
        section.set_label_colour(juce::Colour(0xFF6A8E3A));
        section.setBounds(0, 0, 640, 260);
        section.populate_custom_buttons(true);
        gallery.save("section_automatic_640x260", section);
    }

    // The options overlay of the tablet form: the custom buttons and "Rand" over the locked
    // controls.
    {
        Form tablet(false, true);
        Demo_Section section(nullptr, "/voice", "Voice", 27, {});
        section.set_parameters(list, false, false, false);
        section.set_label_colour(juce::Colour(0xFF3A6EA5));
        section.setBounds(0, 0, 640, 260);
        section.set_custom_buttons({ "Osc", "Env", "LFO" }, true, {}, false, false, -1);
        section.show_mobile_options(true, true);
        gallery.save("section_options_overlay_tablet_640x260", section);
        section.show_mobile_options(false, true);
    }
}

tonvane_gallery::Gallery_Case custom_sections_case{ "sections_custom", render_custom_sections };

void render_sections(tonvane_gallery::Gallery& gallery)
{
    const auto list = gallery.every_kind_parameters();

    for (auto size : { juce::Rectangle<int>(0, 0, 640, 260), juce::Rectangle<int>(0, 0, 960, 400) })
    {
        Demo_Section section(nullptr, "/voice", "Voice", 27, {});
        section.set_parameters(list, false, false, false);
        section.set_label_colour(juce::Colour(0xFF3A6EA5));
        section.setBounds(size);
        gallery.save("section_every_kind_" + juce::String(size.getWidth()) + "x" +
                         juce::String(size.getHeight()),
                     section);
    }

    // The title bar with the dirty mark and A/B on: the controls are locked while B is heard.
    {
        Demo_Section section(nullptr, "/voice", "Voice", 27, {});
        section.set_parameters(list, false, false, false);
        section.set_label_colour(juce::Colour(0xFF3A6EA5));
        section.setBounds(0, 0, 640, 260);
        if (auto* p = list.getFirst())
            p->set_val(p->patch_val.load() + 1, false);
        section.update_dirty_state(true, false);
        section.m_ab_button.setToggleState(true, juce::dontSendNotification);
        section.process_ab(true, true);
        gallery.save("section_title_dirty_ab_640x260", section);
    }
}

tonvane_gallery::Gallery_Case sections_case{ "sections", render_sections };
} // namespace
