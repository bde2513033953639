/*
 * Turns changes made by the host into normalised values for the synth parameter collection. JUCE
 * calls `valueChanged` on a bool, int or choice parameter; that scales the plain value with
 * `normalise` and passes it through `forward` to the linked parameter's owner. The ranges built at
 * the top do the conversion between the host's 0..1 and plain values. A parameter without a link
 * or without an owner keeps its host value, but nothing is passed on.
 */
#include "midi/params/HostParameters.h"

#include "midi/params/Parameters.h"

namespace nep_midi
{
namespace
{
juce::NormalisableRange<float> int_range(float start, float end)
{
    auto from01 = [](float s, float e, float v) { return juce::jlimit(s, e, s + v * (e - s)); };
    auto to01 = [](float s, float e, float v) {
        // A range with equal ends would divide by zero, so it maps to 0.
        return e == s ? 0.0f : juce::jlimit(0.0f, 1.0f, (v - s) / (e - s));
    };
    auto snap = [](float s, float e, float v) { return (float) juce::roundToInt(juce::jlimit(s, e, v)); };
    juce::NormalisableRange<float> r(start, end, from01, to01, snap);
    r.interval = 1.0f;
    return r;
}

// Same idea as `int_range`, but the start is fixed at 0, so the callbacks ignore it. With one
// choice `end` is 0 and each conversion gives 0.
juce::NormalisableRange<float> choice_range(float end)
{
    auto from01 = [](float, float e, float v) { return juce::jlimit(0.0f, e, v * e); };
    auto to01 = [](float, float e, float v) { return e == 0.0f ? 0.0f : juce::jlimit(0.0f, 1.0f, v / e); };
    auto snap = [](float, float e, float v) { return (float) juce::roundToInt(juce::jlimit(0.0f, e, v)); };
    juce::NormalisableRange<float> r(0.0f, end, from01, to01, snap);
    r.interval = 1.0f;
    return r;
}

juce::ParameterID id_of(const juce::String& name)
{
    return juce::ParameterID(name, 0);
}
} // namespace

//==============================================================================
juce::String TonvaneHostParameter::short_name(int maximum_length) const
{
    if (param == nullptr || maximum_length <= 0)
        return {};
    return param->display_name.substring(0, maximum_length);
}

void TonvaneHostParameter::forward(int juce_index, float normalised) const
{
    // The collection gets the change through its listener method with a null processor; the index
    // tells it which parameter changed.
    if (param != nullptr && param->owner != nullptr)
        param->owner->audioProcessorParameterChanged(nullptr, juce_index, normalised);
}

// The subtraction is done in double, so wide integer limits cannot overflow. A value outside the
// range gives 0 rather than the nearer end: with 0..100, 25 gives 0.25 and 120 gives 0.
float TonvaneHostParameter::normalise(int v) const
{
    if (param == nullptr || param->max == param->min)
        return 0.0f;
    const double r = ((double) v - param->min) / ((double) param->max - param->min);
    return r < 0.0 || r > 1.0 ? 0.0f : (float) r;
}

//==============================================================================
TonvaneHostBool::TonvaneHostBool(Parameter* p, const juce::String& name, bool default_value)
    : juce::AudioParameterBool(id_of(name), name, default_value), TonvaneHostParameter(p)
{
}

TonvaneHostBool::~TonvaneHostBool() = default;

void TonvaneHostBool::valueChanged(bool value)
{
    if (param == nullptr || param->owner == nullptr)
        return;
    forward(getParameterIndex(), normalise(value ? 1 : 0));
}

//==============================================================================
TonvaneHostInt::TonvaneHostInt(Parameter* p, const juce::String& name, int min, int max, int default_value)
    : juce::AudioParameterInt(id_of(name), name, min, max, juce::jlimit(min, max, default_value)),
      TonvaneHostParameter(p)
{
    set_range(min, max);
}

TonvaneHostInt::~TonvaneHostInt() = default;

// Replaces only the range that `getNormalisableRange` returns; the linked parameter's `min` and
// `max` are not touched.
void TonvaneHostInt::set_range(int min, int max)
{
    range = int_range((float) min, (float) max);
}

void TonvaneHostInt::valueChanged(int v)
{
    if (param == nullptr || param->owner == nullptr)
        return;
    // An `aux_lo` other than -1 means the host works on the scale `aux_lo`..`aux_hi`, which is
    // stretched onto the parameter's own range. With 10..20 onto 0..100, 15 becomes 50. Values off
    // that scale, or a scale of zero width, become 0.
    if (param->aux_lo != -1)
    {
        const int lo = param->aux_lo, hi = param->aux_hi;
        if (v < lo || v > hi || hi == lo)
            v = 0;
        else
            v = (int) (param->min +
                       ((double) v - lo) / ((double) hi - lo) * ((double) param->max - param->min));
    }
    // Catches the 0 set above too: when the parameter's range does not include 0, nothing is
    // forwarded.
    if (v < param->min || v > param->max)
        return;
    forward(getParameterIndex(), normalise(v));
}

//==============================================================================
TonvaneHostChoice::TonvaneHostChoice(Parameter* p, const juce::String& name, const juce::StringArray& choices,
                                     int default_index)
    : juce::AudioParameterChoice(
          id_of(name), name, choices, juce::jlimit(0, juce::jmax(0, choices.size() - 1), default_index),
          juce::AudioParameterChoiceAttributes()
              .withStringFromValueFunction([choices](int index, int) {
                  // The lambdas hold their own copy of the list, because the base class is built
                  // before `names`.
                  return juce::isPositiveAndBelow(index, choices.size()) ? choices[index] : juce::String();
              })
              .withValueFromStringFunction(
                  [choices](const juce::String& text) { return choices.indexOf(text); })),
      TonvaneHostParameter(p), names(choices)
{
    set_range();
}

TonvaneHostChoice::~TonvaneHostChoice() = default;

void TonvaneHostChoice::set_range()
{
    // An empty list would give -1; the lower limit keeps the end at 0.
    range = choice_range((float) juce::jmax(0, names.size() - 1));
}

juce::String TonvaneHostChoice::text_for_index(int index) const
{
    return juce::isPositiveAndBelow(index, names.size()) ? names[index] : juce::String();
}

int TonvaneHostChoice::index_for_text(const juce::String& text) const
{
    return names.indexOf(text);
}

void TonvaneHostChoice::valueChanged(int index)
{
    if (param == nullptr || param->owner == nullptr)
        return;
    forward(getParameterIndex(), normalise(index));
}
} // namespace nep_midi
