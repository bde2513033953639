#pragma once

// The options of an edition with a tuning page: four tables of fine values 0..255 (256 steps
// per semitone), offered in the main selector. This edition has none. And a rig with those
// options, the window built, scripted dialogs, a test clock and a temporary folder.
#include "app/AudioApp_Interface.h"
#include "derid/DeridApp.h"
#include "gui/keyboard/Tuning.h"
#include "gui/main/MainGUI_Base.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/patches/Presets.h"
#include "midi/patches/Tuning.h"
#include "support/DeridAppStart.h"
#include "support/ManualClock.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"

namespace tonvane_test
{
inline void tuning_edition_options(nep_app::AudioApp_Interface::Options& o)
{
    o.motion_layout = true; // offers the "Tuning" selector button
    o.tuning_tables = 4;
    o.tuning_fine_min = 0;
    o.tuning_fine_max = 255;
}

/** A Scala scale of twelve pitches written by hand: `first` and `second` cents, then 300.0 to
    1200.0 in steps of 100. */
inline juce::String twelve_pitch_scale(double first, double second)
{
    juce::String t = "! Scale.scl\n!\nHand made\n 12\n!\n";
    t << " " << juce::String(first, 1) << "\n " << juce::String(second, 1) << "\n";
    for (int i = 3; i <= 12; ++i)
        t << " " << i * 100 << ".0\n";
    return t;
}

/** The application with an edition's tuning options, its window built: the page has its rows.
    The form flags in force when it is made decide the page's form. */
struct Tuning_Page_Rig
{
    Tuning_Page_Rig()
    {
        auto o = app->get_options();
        tuning_edition_options(o);
        app->set_options(o);
        app->post_create(nullptr, false);
        window = dynamic_cast<nep_gui::MainGUI_Base*>(app->get_main_window());
        page = window->tuning.get();
        drain_messages();
    }
    ~Tuning_Page_Rig() { drain_messages(); }

    juce::File file(const juce::String& name, const juce::String& text) const
    {
        auto f = folder.getChildFile(name);
        f.replaceWithText(text, false, false, nullptr);
        return f;
    }
    juce::File file(const juce::String& name, const std::vector<juce::uint8>& bytes) const
    {
        auto f = folder.getChildFile(name);
        f.replaceWithData(bytes.data(), bytes.size());
        return f;
    }
    nep_gui::Tuning::LoadedTable read(const juce::File& f, juce::String& error, juce::File kbm = {})
    {
        return page->read_table_file(f, kbm, error);
    }
    nep_midi::MIDIProcessor& engine() { return *app->get_midi_processor(); }
    nep_midi::Tuning& slot(int i)
    {
        return *dynamic_cast<nep_midi::Tuning*>(engine().get_tuning_presets()->get(i, false, false, false));
    }

    ManualClock clock;
    ScriptedDialogs dialogs;
    std::unique_ptr<nep_tv::Derid::App> app = start_without_processor(true);
    nep_gui::MainGUI_Base* window = nullptr;
    nep_gui::Tuning* page = nullptr;
    juce::TemporaryFile temp;
    juce::File folder = [this] {
        auto f = temp.getFile();
        f.createDirectory();
        return f;
    }();
};
} // namespace tonvane_test
