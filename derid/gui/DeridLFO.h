#pragma once

// The editor panel of one of the five LFOs: the section's controls, a wave display that draws the
// chosen wave (animated when animation is on) and, for the step wave, a 64-bar step editor in its
// place with an animator marking the running step. Parameter changes reach the panel as command
// ids (`handleCommandMessage`): run at once on the message thread, posted from any other thread.
// Step values travel as 1024 + step x 1025 + (value + 512), the value clamped to -512..512 first.
#include "derid/gui/DeridLFOWaveDisplay.h"
#include "derid/gui/DeridSectionBases.h"
#include "gui/panels/UIComponent_Section.h"
#include "gui/perform/MultiSlider.h"

#include <array>

namespace nep_midi
{
class MIDIProcessor;
}

namespace nep_tv::Derid
{
namespace lfo_panel_rules
{
constexpr int step_count = 64;
constexpr int step_min = -512;
constexpr int step_max = 512;
constexpr int step_raw_range = 1024; // raw = value + 512

/** Command ids of the panel. */
constexpr int command_sync = 0;
constexpr int command_wave = 1;
constexpr int command_num_steps = 2;
constexpr int command_step_base = 1024;
constexpr int command_step_stride = 1025;

/** The command of step s (0 to 63) at value v, clamped to -512..512 first. */
int step_command(int step, int value);
/** Step index and raw value (0 to 1024) of a step command; false for an id below the base. */
bool decode_step_command(int id, int& step, int& raw);

/** The free rate in hertz: the rate text at index `value` read as a number, 0 outside. */
double free_rate(int value, const juce::StringArray& rate_texts);
/** The tempo-synced rate in hertz of a sync name ("1/4", "1/8T", "1/16.", "8'") at a tempo in
    tenths of a beat per minute; 0 for an unknown form or a tempo of 0. */
double synced_rate(const juce::String& sync_name, int tempo_tenths);

/** The step editor's second bar colour (x 0.625) and the wave display's colour (x 2/3). */
juce::Colour step_shade(juce::Colour title);
juce::Colour wave_colour(juce::Colour title);
} // namespace lfo_panel_rules

/** Message thread only; `handleCommandMessage` ids may be posted from any thread. */
class LFO : public UIComponent_AutoSection, public nep_gui::MultiSlider::Listener
{
public:
    static constexpr const char* family_prefix = "/lfo";
    static constexpr const char* family_title = "LFO";
    static constexpr int instance_count = 5;
    static constexpr int first_section_number = 10;
    static constexpr int values_slot = 10;
    static constexpr const char* wave_display_name = "LFO Wave";

    /** The engine is the page's; without a page, `midi_proc` (else the application's). */
    LFO(nep_app::AudioApp_Interface* app, SynthMain* page, int instance,
        nep_midi::MIDIProcessor* midi_proc = nullptr);
    ~LFO() override;

    void resized() override;
    void handleCommandMessage(int id) override;
    void set_child_visibility() override;
    void label_colour_changed() override;
    void slider_updated(nep_gui::MultiSlider* editor, int index, int value) override;
    void enabled_changed(nep_gui::MultiSlider*, bool, int, bool) override {}

    /** Recomputes the rate in hertz and hands it to the display and the animator. */
    void update_wave_rate();
    /** Refreshes all 64 bars from the step parameters, without notification. */
    void update_steps();

    juce::Component* control_for(const juce::String& name) const;

    nep_midi::Parameter* wave_param = nullptr;
    nep_midi::Parameter* bpmsync_param = nullptr;
    nep_midi::Parameter* numsteps_param = nullptr;
    nep_midi::Parameter* rate_param = nullptr;
    nep_midi::Parameter* ratesync_param = nullptr;
    nep_midi::Parameter* tempo_param = nullptr;
    bool sync = false;
    bool step_mode = false;
    int wave = 0;
    nep_gui::MultiSlider step_editor{ nullptr };
    nep_gui::LFOStepAnimator step_animator{ &step_editor };
    nep_gui::LFOWaveDisplay wave_display;
    std::array<nep_midi::Parameter*, lfo_panel_rules::step_count> step_params{};
    int bound_count = 0;

private:
    /** Runs a command at once on the message thread, posts it otherwise. */
    void report(int id);
    void set_up_step_editor();
    void install_callbacks();
    void build_dest_params();
    void show_wave();
    void show_num_steps();
    void show_step(int id);

    // Last: the value callbacks go first when the panel is destroyed.
    nep_midi::Callback_Owner callbacks;
};
} // namespace nep_tv::Derid
