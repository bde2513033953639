/*
 * Keeps an envelope drawing in step with the parameters that define it. A static table ties
 * parameter suffixes to display values for each envelope type; set_type walks the matching rows,
 * registers a callback on each parameter found and feeds in its current value. Callbacks end in
 * the update_env overloads, which move to the message thread before touching the display. In the
 * other direction, set_stage_slider and set_time_val move the bound sliders. The prefix must be
 * set through set_type before parameters can be resolved.
 */
#include "gui/perform/Envelope.h"

#include "gui/panels/LabeledControl.h"
#include "gui/panels/PanelRules.h"
#include "midi/params/Parameters.h"

namespace nep_gui
{
namespace envelope_rules
{
namespace
{
using T = Envelope_Type;
using V = Envelope_Value;

const std::vector<T> all_types{ T::ADSR, T::AHD, T::AHDSR, T::ADDSR, T::AD, T::DAHDSR, T::DADSR, T::AR };
const std::vector<T> with_delay{ T::DAHDSR, T::DADSR };
const std::vector<T> with_hold{ T::AHD, T::AHDSR, T::DAHDSR };
const std::vector<T> with_sustain{ T::ADSR, T::AHDSR, T::ADDSR, T::DAHDSR, T::DADSR };
const std::vector<T> with_release{ T::ADSR, T::AHDSR, T::ADDSR, T::DAHDSR, T::DADSR, T::AR };
const std::vector<T> addsr_only{ T::ADDSR };

constexpr int command_scale = 1024;
} // namespace

// Timed stages have two rows that write the same display value, one for free time and one for
// sync, and the when column decides which of them may act. Rows marked as curve are scaled to a
// fraction before display. The table is built on first use and lives until exit.
const std::vector<Binding_Row>& binding_rows()
{
    using W = Bind_When;
    // suffix, types, display value, curve, when, required
    static const std::vector<Binding_Row> rows{
        { "/delay", with_delay, (int) V::delay, false, W::not_synced, true },
        { "/delaysync", with_delay, (int) V::delay, false, W::synced, false },
        { "/attack", all_types, (int) V::attack, false, W::not_synced, true },
        { "/attacksync", all_types, (int) V::attack, false, W::synced, false },
        { "/attackcurve", all_types, (int) V::attack_curve, true, W::always, false },
        { "/attacklevel", addsr_only, (int) V::attack_level, false, W::always, true },
        { "/adtime", addsr_only, (int) V::ad_time, false, W::always, true },
        { "/adlevel", addsr_only, (int) V::ad_level, false, W::always, true },
        { "/hold", with_hold, (int) V::hold, false, W::not_synced, true },
        { "/holdsync", with_hold, (int) V::hold, false, W::synced, false },
        { "/decay", all_types, (int) V::decay, false, W::not_synced, true },
        { "/decaysync", all_types, (int) V::decay, false, W::synced, false },
        { "/decaycurve", all_types, (int) V::decay_curve, true, W::always, false },
        { "/sustain", with_sustain, (int) V::sustain, false, W::always, true },
        { "/release", with_release, (int) V::release, false, W::not_synced, true },
        { "/releasesync", with_release, (int) V::release, false, W::synced, false },
        { "/relcurve", with_release, (int) V::release_curve, true, W::always, false },
    };
    return rows;
}

// Returns pointers into the static table, valid because that table never changes after it is
// built. Table order is kept. For AD the result is six rows: attack and decay, each with its time,
// sync and curve entries.
std::vector<const Binding_Row*> rows_for(Envelope_Type type)
{
    std::vector<const Binding_Row*> out;
    for (auto& r : binding_rows())
        if (std::find(r.types.begin(), r.types.end(), type) != r.types.end())
            out.push_back(&r);
    return out;
}

// Packs both numbers into one int. The value must lie in 0 to 1023, or it spills into the index:
// index 3 with value 100 gives 3 * 1024 + 100 = 3172, which decodes to 3 and 100.
int command_id(int index, int value)
{
    return index * command_scale + value;
}

std::pair<int, int> decode_command(int id)
{
    return { id / command_scale, id % command_scale };
}
} // namespace envelope_rules

namespace
{
/** The slider inside a parameter's bound control (a labelled slider or a slider), or null. */
MySlider* bound_slider(const nep_midi::Parameter* p)
{
    // Null is accepted so that callers can pass a failed parameter lookup straight in.
    if (p == nullptr)
        return nullptr;
    if (auto* labelled = dynamic_cast<LabelSlider*>(p->control))
        return &labelled->m_slider;
    return dynamic_cast<MySlider*>(p->control);
}
} // namespace

Envelope::Envelope(nep_midi::Parameters& params, int)
    : UIComponent_Base(nullptr, "Envelope"), display(params), parameters(&params)
{
    display.listener = this;
}

Envelope::~Envelope()
{
    // The callbacks capture this, so their owner is released before any member goes away. The
    // display's raw listener pointer is then cleared.
    callbacks.reset();
    display.listener = nullptr;
}

void Envelope::set_type(EnvelopeDisplay::Type type, const juce::String& new_prefix, int)
{
    prefix = new_prefix;
    display.prefix = new_prefix;
    display.set_type(type);
    addAndMakeVisible(display);

    // Registrations below are tied to this owner, so every type change starts with a new one and
    // the count restarts from zero.
    callbacks = std::make_unique<nep_midi::Callback_Owner>();
    num_bound_params = 0;
    if (parameters == nullptr)
        return;
    juce::Component::SafePointer<Envelope> safe(this);
    for (auto* row : envelope_rules::rows_for(type))
    {
        auto* p = parameters->get_param_(prefix + row->suffix);
        // A row without a matching parameter is skipped and not counted in num_bound_params.
        if (p == nullptr)
            continue;
        const auto when = row->when;
        const int index = row->value_index;
        const bool curve = row->curve;
        // Row fields are copied into the lambda, while the sync state is read afresh on each call.
        // This gate stops the inactive half of a time/sync pair from overwriting the value both
        // share.
        auto callback = [this, when, index, curve](int v) {
            const bool synced = is_sync();
            if ((when == envelope_rules::Bind_When::not_synced && synced) ||
                (when == envelope_rules::Bind_When::synced && !synced))
                return true;
            // The argument type picks the overload: curves go through the double version, where 64
            // becomes 1.0 and 32 becomes 0.5.
            if (curve)
                update_env(index, (double) v / 64.0);
            else
                update_env(index, v);
            return true;
        };
        p->add_value_updated_callback(callbacks.get(), callback);
        ++num_bound_params;
        // Runs the callback once by hand so the display shows the present value without waiting
        // for a change.
        callback(p->get_current_val());
    }
    display.repaint();
}

void Envelope::update_env(int index, int value)
{
    // Off the message thread the call is posted and returns at once, so the display changes later.
    // The SafePointer drops the update if the component has been deleted by then.
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync([safe = juce::Component::SafePointer<Envelope>(this), index, value] {
            if (safe != nullptr)
                safe->update_env(index, value);
        });
        return;
    }
    auto& d = display;
    switch (index)
    {
    case (int) Envelope_Value::attack:
        d.attack = value;
        break;
    case (int) Envelope_Value::hold:
        d.hold = value;
        break;
    case (int) Envelope_Value::decay:
        d.decay = value;
        break;
    case (int) Envelope_Value::sustain:
        d.sustain = value;
        break;
    case (int) Envelope_Value::release:
        d.release = value;
        break;
    case (int) Envelope_Value::attack_level:
        d.attack_level = value;
        break;
    case (int) Envelope_Value::ad_level:
        d.ad_level = value;
        break;
    case (int) Envelope_Value::ad_time:
        d.ad_time = value;
        break;
    case (int) Envelope_Value::delay:
        d.delay = value;
        break;
    // Curve indices land here too, since only the double overload stores them; nothing is
    // repainted.
    default:
        return;
    }
    d.repaint();
}

void Envelope::update_env(int index, double value)
{
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync([safe = juce::Component::SafePointer<Envelope>(this), index, value] {
            if (safe != nullptr)
                safe->update_env(index, value);
        });
        return;
    }
    switch (index)
    {
    case (int) Envelope_Value::attack_curve:
        display.attack_curve = value;
        break;
    case (int) Envelope_Value::decay_curve:
        display.decay_curve = value;
        break;
    case (int) Envelope_Value::release_curve:
        display.release_curve = value;
        break;
    default:
        return;
    }
    display.repaint();
}

void Envelope::handleCommandMessage(int id)
{
    // Both decoded parts are ints, so this always reaches the int overload and a curve index has
    // no effect.
    const auto [index, value] = envelope_rules::decode_command(id);
    update_env(index, value);
}

// Returns true once the parameter exists, even if no slider is bound to it. The synchronous
// notification means slider listeners have run before this returns.
bool Envelope::set_stage_slider(const juce::String& suffix, int value)
{
    auto* p = parameters != nullptr ? parameters->get_param_(get_param_name(suffix)) : nullptr;
    if (p == nullptr)
        return false;
    if (auto* slider = bound_slider(p))
        slider->setValue((double) value, juce::sendNotificationSync);
    return true;
}

void Envelope::set_time_val(const juce::String& suffix, int value)
{
    if (parameters == nullptr)
        return;
    nep_midi::Parameter* target = nullptr;
    // With sync on, "/attack" first looks for "/attacksync" and falls back to "/attack" when that
    // parameter is absent.
    if (is_sync())
        target = parameters->get_param_(get_param_name(suffix + "sync"));
    if (target == nullptr)
        target = parameters->get_param_(get_param_name(suffix));
    if (auto* slider = bound_slider(target))
        slider->setValue((double) value, juce::sendNotificationSync);
}

void Envelope::set_font_size(const juce::String& suffix)
{
    auto* p = parameters != nullptr ? parameters->get_param_(get_param_name(suffix)) : nullptr;
    auto* slider = bound_slider(p);
    if (slider == nullptr)
        return;
    slider->label_text_size = font_size;
    // Only the label's font height passes through the limit; label_text_size keeps the
    // unrestricted font_size.
    if (auto* label = slider->get_label())
        label->setFont(juce::Font(panel_rules::limited_font_height((float) font_size)));
    slider->resized();
    slider->repaint();
}

void Envelope::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(fill_colour));
}

void Envelope::resized()
{
    display.setBounds(0, 0, getWidth(), getHeight());
    // Suffixes that the current type lacks are harmless here, because set_font_size returns early
    // when no slider is found.
    for (auto* suffix :
         { "/delay", "/delaysync", "/attack", "/attacksync", "/attacklevel", "/holdsync", "/decay",
           "/decaysync", "/adtime", "/adlevel", "/sustain", "/release", "/releasesync" })
        set_font_size(suffix);
}
} // namespace nep_gui
