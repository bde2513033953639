// The window a bulk transfer of the patch panel shows while it runs: JUCE's progress window
// (title, bar, Cancel) in the program's look, part-way through a fetch of the whole store.
#include "Gallery.h"

#include "app/AudioAppLookAndFeel.h"
#include "gui/widgets/LookAndFeel.h"

namespace
{
void render_transfer_progress(tonvane_gallery::Gallery& gallery)
{
    auto laf = std::make_unique<nep_gui::TonvaneLookAndFeel>();
    nep_audio_app::set_laf_colours(*laf);
    juce::LookAndFeel::setDefaultLookAndFeel(laf.get());

    struct Case
    {
        const char* name;
        const char* title;
        double progress;
    };
    const Case cases[] = {
        { "transfer_progress_fetch_all", "Fetching All Patches (1024)", 0.37 },
        { "transfer_progress_upload_bank", "Uploading patches (128)", 0.0 },
    };
    for (const auto& c : cases)
    {
        double progress = c.progress;
        // Built as the progress window builds its own.
        juce::AlertWindow window(c.title, {}, juce::MessageBoxIconType::NoIcon);
        window.addProgressBarComponent(progress);
        window.addButton("Cancel", 1, juce::KeyPress(juce::KeyPress::escapeKey));
        gallery.save(c.name, window);
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

tonvane_gallery::Gallery_Case transfer_progress_case{ "transfer_progress", render_transfer_progress };
} // namespace
