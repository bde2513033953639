#pragma once

// The editor panel of one of the five envelopes: the section's controls and an envelope editor
// over the same parameters. Three switching parameters keep controls and graph consistent:
// "/legato" (the reset switch), "/bpmsync" (free or tempo-synced times) and, with the switch
// "os_2.0", "/quantize" (the graph's level steps). Two settings let the graph take the place of
// the six time controls.
#include "derid/gui/DeridSectionBases.h"
#include "gui/perform/Envelope.h"

#include <memory>

namespace nep_midi
{
class MIDIProcessor;
}

namespace nep_tv::Derid
{
namespace env_rules
{
/** The display maxima of the time stages: 36 when synced; else delay 127 and the others 128. */
struct Time_Maxima
{
    double delay, attack, hold, decay, release, sustain;
};
Time_Maxima time_maxima(bool synced);
/** The graph's bounds over the first time control's bounds: 6 x width + 20 wide, height less 52
    with the control strip below it, else less 2. */
juce::Rectangle<int> graph_bounds(juce::Rectangle<int> first_time_control, bool with_controls);
/** The strip of a time control below the graph: its own x and width, bottom at the first time
    control's bottom, 50 high. */
juce::Rectangle<int> strip_bounds(juce::Rectangle<int> control, juce::Rectangle<int> first_time_control);
/** The modulation slots and filters whose rows an envelope or an LFO can aim at. */
constexpr int mod_slots = 32;
constexpr int filters = 2;
} // namespace env_rules

/** Message thread only. */
class Env : public UIComponent_AutoSection, public nep_gui::Envelope::Listener
{
public:
    static constexpr const char* family_prefix = "/env";
    static constexpr const char* family_title = "Env";
    static constexpr int instance_count = 5;
    static constexpr int first_section_number = 5;
    static constexpr int values_slot = 5;
    static constexpr int strip_height = 50;

    /** The engine is the page's; without a page, `midi_proc` (else the application's). */
    Env(nep_app::AudioApp_Interface* app, SynthMain* page, int instance,
        nep_midi::MIDIProcessor* midi_proc = nullptr);
    ~Env() override;

    void lookAndFeelChanged() override;
    void resized() override;
    bool is_sync() const override;

    /** The control bound to the parameter `name` under the panel's prefix ("/attack"), or null. */
    juce::Component* control_for(const juce::String& name) const;
    /** The curve colour: part colour p + 1 of the application state, white without one. */
    juce::Colour curve_colour();

    std::unique_ptr<nep_gui::Envelope> envelope;
    nep_midi::Parameter* legato_param = nullptr;
    nep_midi::Parameter* bpmsync_param = nullptr;
    int bound_count = 0;

private:
    void on_bpmsync(int value);
    void apply_curve_colour();
    void build_dest_params();

    // Last: the value callbacks go first when the panel is destroyed.
    nep_midi::Callback_Owner callbacks;
};
} // namespace nep_tv::Derid
