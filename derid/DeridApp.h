#pragma once

#include "app/AudioApp_Base.h"
#include "midi/patches/Presets.h"

namespace nep_app
{
class Presets_Interface;
}

namespace nep_tv::Derid
{
class AppState;
class MIDIProcessor;
class Parameters;

/** The edition's main patch store: the generic patch set. */
class Presets : public nep_midi::Presets
{
public:
    using nep_midi::Presets::Presets;
};

/** The edition's application object and composition root: builds the Vurarazevi parameter
    collection, MIDI engine and SysEx processor, wires them to the patch stores and runs the
    start-up. Message thread. */
class App : public nep_audio_app::AudioApp_Base
{
public:
    static constexpr const char* version_text = "2.1.1";
    static constexpr const char* main_set_name = "DeridPatches";
    static constexpr int nrpn_msb_limit_os2 = 113;
    static constexpr int nrpn_msb_limit = 76;

    App(nep_audio_app::AudioProcessor_Base* processor, const juce::String& version);
    /** With an application state of the caller's; its switches decide the store sizes. */
    App(nep_audio_app::AudioProcessor_Base* processor, const juce::String& version,
        std::unique_ptr<AppState> own_state);
    ~App() override;

    void init_app(bool) override;
    std::unique_ptr<juce::LookAndFeel> create_laf(int skin) override;
    void complete_synth_setup(bool force) override;
    /** The patch database of bank files, decoding into the main set's temporary patch 0. */
    std::unique_ptr<nep_audio_app::BrowserDB> make_browser_db() override;
    nep_midi::Preset* create_new_preset(int slot, const juce::String& name, bool select) override;
    using nep_audio_app::AudioApp_Base::load_plugin_state;
    bool load_plugin_state(bool send) override;
    /** Builds the Vurarazevi main window in the first phase. */
    void create_gui(bool first_phase) override;

    /** The patch manager's bank commands: a store and a bank in, true once the chooser is
        open (false without a store). The store must outlive the chooser. Message thread. */
    using Bank_Command = std::function<bool(nep_midi::Presets* store, int bank)>;
    static constexpr const char* bank_load_label = "Load Derid Bank";
    static constexpr const char* bank_save_label = "Save Derid Bank";
    static constexpr const char* bank_extension = "derid";
    static constexpr const char* bank_default_name = "patches";
    /** Reads a chosen bank file into the bank and auto-saves each slot. */
    Bank_Command make_bank_load_command();
    /** Writes the bank to a chosen file. */
    static Bank_Command make_bank_save_command();
    bool host_update(nep_midi::Parameter&, double) override { return false; }
    void export_user_bank(const juce::String&, nep_app::Presets_Interface*) {}

    /** The edition's MIDI engine, null before `init_app`. */
    MIDIProcessor* get_derid_midi() const;

protected:
    /** The parameter collection `init_app` builds; an edition built on this one may return a
        collection of its own. */
    virtual std::unique_ptr<Parameters> make_parameters();

private:
    class Store_Link;
    std::unique_ptr<Store_Link> store_link;
};
} // namespace nep_tv::Derid
