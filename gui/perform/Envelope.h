#pragma once

// The envelope editor: joins one envelope display to the parameters below one path prefix. It
// keeps the display's stage values equal to the parameters (through value callbacks registered
// with its own owner token, one set per binding) and turns handle drags into moves of the stage
// sliders the embedding panel created, so the panel's ordinary control path sends them.
#include "gui/perform/EnvelopeDisplay.h"

namespace nep_gui
{
/** Which display value a stage parameter feeds (`Envelope::update_env`). */
enum class Envelope_Value
{
    // Integer values.
    attack = 0,
    hold = 1,
    decay = 2,
    sustain = 3,
    release = 4,
    attack_level = 5,
    ad_level = 6,
    ad_time = 7,
    delay = 8,
    // Double values share the first indices.
    attack_curve = 0,
    decay_curve = 1,
    release_curve = 2
};

namespace envelope_rules
{
/** When a bound parameter acts. */
enum class Bind_When
{
    always,
    not_synced, // the plain time parameters
    synced      // their "sync" twins
};

/** One row of the binding table. */
struct Binding_Row
{
    const char* suffix;
    std::vector<Envelope_Type> types;
    int value_index;
    bool curve; // fed as value / 64 (a double value)
    Bind_When when;
    bool required;
};

/** The seventeen stage parameters, in binding order. */
const std::vector<Binding_Row>& binding_rows();
/** The rows that apply to a type, in table order. */
std::vector<const Binding_Row*> rows_for(Envelope_Type type);

/** Command message ids: index x 1024 + value. */
int command_id(int index, int value);
/** The index and value of a command id, division and remainder truncated toward zero. */
std::pair<int, int> decode_command(int id);
} // namespace envelope_rules

/** Message thread only; `update_env` may be called from any thread. */
class Envelope : public UIComponent_Base, public EnvelopeDisplay::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual bool is_sync() const = 0;
    };

    static constexpr juce::uint32 fill_colour = 0x40d08080;

    Envelope(nep_midi::Parameters& parameters, int = 0);
    ~Envelope() override;

    /** Binds the editor to the parameters under `prefix` for `type`; a repeated call replaces
        the callbacks of the previous binding. */
    void set_type(EnvelopeDisplay::Type type, const juce::String& prefix, int = 0);

    void update_env(int index, int value);
    void update_env(int index, double value);
    void handleCommandMessage(int id) override;

    void set_time_val(const juce::String& suffix, int value);
    juce::String get_param_name(const juce::String& suffix) const { return prefix + suffix; }
    void set_font_size(const juce::String& suffix);

    void paint(juce::Graphics& g) override;
    void resized() override;

    // EnvelopeDisplay::Listener
    void delay_updated(int value) override { set_time_val("/delay", value); }
    void attack_updated(int value) override { set_time_val("/attack", value); }
    bool attacklevel_updated(int value) override { return set_stage_slider("/attacklevel", value); }
    void attackdecay_updated(int value) override { set_stage_slider("/adtime", value); }
    bool attackdecaylevel_updated(int value) override { return set_stage_slider("/adlevel", value); }
    void hold_updated(int value) override { set_time_val("/hold", value); }
    void decay_updated(int value) override { set_time_val("/decay", value); }
    void sustain_updated(int value) override { set_stage_slider("/sustain", value); }
    void release_updated(int value) override { set_time_val("/release", value); }
    bool is_sync() const override { return listener != nullptr && listener->is_sync(); }

    /** How many parameters the current binding watches. */
    int num_bound() const { return num_bound_params; }

    EnvelopeDisplay display;
    nep_midi::Parameters* parameters = nullptr;
    juce::String prefix;
    int font_size = 15;
    Listener* listener = nullptr;

private:
    /** Moves the bound slider of the parameter named prefix + suffix, as the user would; true
        when that parameter exists. */
    bool set_stage_slider(const juce::String& suffix, int value);

    int num_bound_params = 0;
    // One owner per binding: a new binding drops the callbacks of the last by replacing it,
    // without following pointers into a collection that may have been rebuilt. Last member, so
    // the callbacks go first when the editor is destroyed.
    std::unique_ptr<nep_midi::Callback_Owner> callbacks;
};
} // namespace nep_gui
