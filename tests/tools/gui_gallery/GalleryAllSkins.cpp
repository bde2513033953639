// One section's controls, built from the edition's parameters, in each of the seven skins, with
// skin 4's pictures where its loader looks.
#include "Gallery.h"

#include "app/AppState.h"
#include "app/AudioAppLookAndFeel.h"
#include "app/SkinImages.h"
#include "gui/widgets/MyLabel.h"
#include "gui/panels/UIComponent_Section.h"
#include "gui/widgets/LookAndFeel.h"
#include "gui/widgets/SkinRegistry.h"
#include "gui/widgets/skins/MoonlightArt.h"
#include "midi/params/Parameters.h"

namespace
{
// Lays out its controls itself and keeps the text label at the right end of the title strip.
class Skins_Section : public nep_gui::UIComponent_Section
{
public:
    using UIComponent_Section::UIComponent_Section;

    void resized() override
    {
        simple_layout(juce::FlexBox::Direction::row, { { 1, 1, 1, 1, 1, 1 }, { 1.5f, 1, 1, 1, 1.5f } }, {},
                      {}, {}, {});
        // Runs after simple_layout, so these bounds are the last the label gets: at width 800 it
        // spans x 630 to 790.
        for (auto* c : m_section_controls)
            if (auto* text = dynamic_cast<nep_gui::MyLabel*>(c))
                text->setBounds(getWidth() - 170, 2, 160, title_strip_size() - 4);
    }
};

void render_all_skins(tonvane_gallery::Gallery& gallery)
{
    nep_gui::write_moonlight_pictures(nep_app::Skin_Images::assets_root().getChildFile("Moonlight"));

    // setDefaultLookAndFeel keeps only a pointer, so laf has to live until the default is reset at
    // the end of this function.
    auto laf = std::make_unique<nep_gui::TonvaneLookAndFeel>();
    nep_audio_app::set_laf_colours(*laf);
    juce::LookAndFeel::setDefaultLookAndFeel(laf.get());

    const auto list = gallery.every_kind_parameters();

    juce::Array<nep_app::Skin> skins;
    nep_gui::add_skins(skins, false, 0);
    // File name parts by position: there must be an entry, in the same order, for each skin that
    // add_skins appends.
    const char* names[] = { "orig", "tablet", "real1", "real2", "bitmap", "vurarazevi", "dodazuriri" };
    for (int i = 0; i < skins.size(); ++i)
    {
        // Set before the section is built, so its constructor and set_parameters already run under
        // this skin.
        nep_app::AppState::m_current_skin = skins[i];
        Skins_Section section(nullptr, "/voice", "Voice", 27, {});
        section.set_parameters(list, false, false, false);
        section.set_label_colour(juce::Colour(0xFF3A6EA5));
        section.setBounds(0, 0, 800, 340);
        section.sendLookAndFeelChange();
        gallery.save("all_skins_section_skin-" + juce::String(i) + "-" + names[i], section);
    }

    // Both settings are global and outlive this case, so they are put back for the cases that run
    // after it.
    nep_app::AppState::m_current_skin = nep_app::Skin::empty();
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

tonvane_gallery::Gallery_Case all_skins_case{ "all_skins", render_all_skins };
} // namespace
