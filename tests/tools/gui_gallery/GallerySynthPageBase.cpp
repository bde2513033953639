// The synth page base with a section of the edition's table and a macro strip: the normal view,
// one macro beside the section, and the full macro view.
#include "Gallery.h"

#include "derid/DeridApp.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/main/SynthMain_Base.h"
#include "midi/params/Parameters.h"
#include "support/DeridAppStart.h"
#include "support/MessageLoop.h"

namespace
{
/** A section that lays its controls out in rows of four. */
class Demo_Section : public nep_gui::UIComponent_Section
{
public:
    using UIComponent_Section::UIComponent_Section;
    void resized() override
    {
        std::vector<std::vector<float>> rows;
        for (int left = m_section_controls.size(); left > 0; left -= 4)
            rows.push_back(std::vector<float>((size_t) juce::jmin(4, left), 1.0f));
        simple_layout(juce::FlexBox::Direction::row, rows, {}, {}, {}, {});
    }
};

/** The edition's part of a page: the section on the left, the macro strip on the right (or over
    the whole page in the macro view). */
class Demo_Page : public nep_gui::SynthMain_Base
{
public:
    using SynthMain_Base::SynthMain_Base;
    void set_mobile_layout(int) override {}
    void perform_desktop_layout(const juce::Rectangle<int>& area) override
    {
        for (auto* s : sections)
            s->setBounds(area.withTrimmedRight(single_macro ? strip_w : 0));
    }
    void set_macro_bounds(bool single) const override
    {
        macros->setBounds(single ? getLocalBounds().removeFromRight(strip_w) : getLocalBounds());
    }
    void set_child_visibility() override
    {
        SynthMain_Base::set_child_visibility();
        for (auto* s : sections)
            s->setVisible(!macros_shown && !mods_shown);
        resized();
    }
    static constexpr int strip_w = 400;
};

void render_synth_page(tonvane_gallery::Gallery& gallery)
{
    auto app = tonvane_test::start_without_processor(true);
    auto& params = *app->get_params();
    nep_gui::MainGUI_Base window(app.get(), {}, "Gallery");
    Demo_Page page(window, "Synth");
    Demo_Section voice(app.get(), "/voice", "Voice", 27, {});
    auto list = nep_gui::UIComponent_Section::parameters_for_prefix(params, "/voice");
    list.removeRange(8, list.size());
    voice.set_parameters(list);
    voice.set_label_colour(juce::Colour(0xFF3A6EA5));
    page.addAndMakeVisible(voice);
    page.sections.add(&voice);
    page.macros = std::make_unique<nep_gui::Macros>(app.get());
    for (int i = 0; i < 3; ++i)
    {
        const auto prefix = "/m" + juce::String(i + 1);
        auto section = std::make_unique<Demo_Section>(app.get(), prefix, "Macro " + juce::String(i + 1),
                                                      29 + i, nep_gui::Section_Options{});
        section->set_parameters(params, prefix);
        section->set_label_colour(juce::Colour(0xFF7A4EA5));
        page.macros->add_item(std::move(section));
    }
    page.addChildComponent(*page.macros);
    page.created = true;
    page.setBounds(0, 0, 1100, 300);
    page.set_child_visibility();
    tonvane_test::drain_messages();
    gallery.save("synth_page_base_sections", page);

    page.show_single_macro(true, 1, -1);
    gallery.save("synth_page_base_single_macro", page);

    page.show_single_macro(false, -1, -1);
    page.show_macros(true);
    page.resized();
    gallery.save("synth_page_base_macro_view", page);
    page.macros.reset();
}

tonvane_gallery::Gallery_Case synth_page_base_case{ "synth_page_base", render_synth_page };
} // namespace
