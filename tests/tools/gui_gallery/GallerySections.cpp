// A demo section holding one control of every factory kind, built from the edition's
// parameters, at two sizes.
#include "Gallery.h"

#include "gui/panels/UIComponent_Section.h"
#include "gui/widgets/MyLabel.h"
#include "midi/params/Parameters.h"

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
