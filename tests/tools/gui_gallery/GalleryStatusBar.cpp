// The Vurarazevi status bar at the window's width with a stand-in patch strip, with and without
// the information label, and the patch colour picker.
#include "Gallery.h"

#include "app/AudioAppLookAndFeel.h"
#include "derid/gui/DeridStatusBar.h"
#include "gui/widgets/LookAndFeel.h"

namespace
{
/** Stands where the patch panel's strip goes. */
class Strip_Stand_In : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xFF2A2A2A));
        g.setColour(juce::Colours::lightgrey);
        g.drawText("patch strip", getLocalBounds(), juce::Justification::centred);
    }
};

// Saves the bar twice and the colour picker once under a temporary default look-and-feel. The
// inner blocks destroy their components before the default is cleared and laf goes.
void render_status_bar(tonvane_gallery::Gallery& gallery)
{
    auto laf = std::make_unique<nep_gui::TonvaneLookAndFeel>();
    nep_audio_app::set_laf_colours(*laf);
    juce::LookAndFeel::setDefaultLookAndFeel(laf.get());
    {
        // The window, strip and mutant are declared ahead of the bar, which is a child of the
        // first and is given the addresses of the other two. Locals are destroyed in reverse
        // order, so the bar goes first.
        juce::Component window;
        window.setSize(1700, 20);
        Strip_Stand_In strip;
        juce::Component mutant;
        mutant.setSize(505, 200);
        nep_tv::Derid::StatusBar bar(nullptr, nullptr, &strip);
        window.addAndMakeVisible(bar);
        bar.set_info_reference(&mutant);
        bar.set_patch_categories({ "Bass", "Lead", "Pad" });
        bar.set_patch_genres({ "Ambient", "Techno" });
        bar.colour_button.colours = nep_gui::asm_patch_colours();
        bar.colour_button.ci_set_value(18, false);
        bar.show_colour_button = true;
        bar.placed = true;
        bar.name_label.setText("Init Patch", juce::dontSendNotification);
        bar.category.setSelectedItemIndex(1, juce::dontSendNotification);
        bar.genre.setSelectedItemIndex(0, juce::dontSendNotification);
        bar.rating.setSelectedItemIndex(2, juce::dontSendNotification);
        bar.setBounds(0, 0, 1700, 20);
        bar.resized();
        gallery.save("status_bar_1700", bar);
        bar.mode_label_shown = true;
        bar.mode_label.setText("Multi", juce::dontSendNotification);
        // The bar's size has not changed since the first picture, so setBounds() would not lay it
        // out again. The direct call does, with the label now switched on.
        bar.resized();
        gallery.save("status_bar_1700_information_label", bar);
    }
    {
        nep_gui::PatchColourButton button;
        button.colours = nep_gui::asm_patch_colours();
        button.ci_set_value(5, false);
        auto picker = button.make_picker();
        // On the call-out box's dark background, which the picker leaves to its box.
        juce::Image image(juce::Image::ARGB, picker->getWidth(), picker->getHeight(), true);
        juce::Graphics g(image);
        // Filled before the picker is painted, as later drawing goes on top.
        g.fillAll(juce::Colour(0xFF202020));
        // Paints the picker and its children straight into the image, so it needs no window or
        // parent. The image takes its size from the picker, which therefore has to have its size
        // when make_picker() returns.
        picker->paintEntireComponent(g, false);
        gallery.save("patch_colour_picker", image);
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

tonvane_gallery::Gallery_Case status_bar_case{ "status_bar", render_status_bar };
} // namespace
