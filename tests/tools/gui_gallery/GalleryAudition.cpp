// The audition overlay as the patch panel opens it over the synth's store, with its preview
// browser on a folder of patch files.
#include "Gallery.h"

#include "app/AudioAppLookAndFeel.h"
#include "derid/DeridApp.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/patches/Audition.h"
#include "gui/widgets/LookAndFeel.h"
#include "support/DeridAppStart.h"
#include "support/MessageLoop.h"

namespace
{
void render_audition(tonvane_gallery::Gallery& gallery)
{
    auto laf = std::make_unique<nep_gui::TonvaneLookAndFeel>();
    nep_audio_app::set_laf_colours(*laf);
    juce::LookAndFeel::setDefaultLookAndFeel(laf.get());

    auto app = tonvane_test::start_without_processor(true);
    const auto folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("gallery_audition");
    folder.createDirectory();
    folder.getChildFile("Warm Pad.xml")
        .replaceWithText("<Tonvane-DeridPatches-Patch><Patch/></Tonvane-DeridPatches-Patch>");
    folder.getChildFile("Other.xml").replaceWithText("<Tonvane-Other-Patch/>");
    folder.getChildFile("Bass Sub").createDirectory();

    nep_gui::Audition audition;
    audition.setSize(960, 380);
    audition.open(app->get_presets(), nullptr, 0, 0, "DeridPatches-Patch", folder);
    tonvane_test::drain_messages(200);
    gallery.save("audition_960x380", audition);
    folder.deleteRecursively();
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

tonvane_gallery::Gallery_Case audition_case{ "audition", render_audition };
} // namespace
