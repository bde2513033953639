// The patch panel bound to the synth's store: the desktop block of the sub panel (clean and
// with the dirty mark), and the single row the status bar shows.
#include "Gallery.h"

#include "app/AudioAppLookAndFeel.h"
#include "derid/DeridApp.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/patches/Presets_UI.h"
#include "gui/widgets/LookAndFeel.h"
#include "support/DeridAppStart.h"
#include "support/MessageLoop.h"

namespace
{
void render_patch_panel(tonvane_gallery::Gallery& gallery)
{
    // The program's own look, which reads the buttons' "alert" marks.
    auto laf = std::make_unique<nep_gui::TonvaneLookAndFeel>();
    nep_audio_app::set_laf_colours(*laf);
    juce::LookAndFeel::setDefaultLookAndFeel(laf.get());

    auto app = tonvane_test::start_without_processor(true);
    nep_gui::MainGUI_Base window(app.get(), {}, "Gallery");
    window.setSize(1200, 800);

    // The main window's options: no SysEx files, patch load and save on.
    nep_gui::Presets_UI::Options options;
    options.has_sysex_files = false;
    options.has_load_save = true;
    options.audition_xml_files = true;
    options.offer_burn = true;

    struct Case
    {
        const char* name;
        bool bar;
        int w, h;
        int slot;
        bool dirty;
    };
    const Case cases[] = {
        { "patch_panel_block_260x200", false, 260, 200, 130, false },
        { "patch_panel_block_dirty_260x200", false, 260, 200, 130, true },
        { "patch_panel_block_200x170", false, 200, 170, 0, false },
        { "patch_panel_bar_760x26", true, 760, 26, 1023, false },
        { "patch_panel_bar_620x24", true, 620, 24, 5, true },
    };
    for (const auto& c : cases)
    {
        nep_gui::Presets_UI panel(app->get_presets());
        window.addAndMakeVisible(panel);
        panel.set_presets(nullptr, true, app->get_presets(), 0, options);
        panel.bar_mode = c.bar;
        panel.setBounds(0, 0, c.w, c.h);
        panel.perform_layout(-1);
        panel.load_preset(c.slot, false, false, true);
        if (c.dirty)
            panel.handleCommandMessage(nep_gui::Presets_UI::cmd_show_dirty);
        gallery.save(c.name, panel);
        window.removeChildComponent(&panel);
    }
    tonvane_test::drain_messages();
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

tonvane_gallery::Gallery_Case patch_panel_case{ "patch_panel", render_patch_panel };
} // namespace
