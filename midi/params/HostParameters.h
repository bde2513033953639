#pragma once

// The host's view of synth parameters in the plug-in builds: one JUCE parameter per host slot,
// each linked to the synth parameter (or reserved placeholder) it stands for.
#include <juce_audio_processors/juce_audio_processors.h>

namespace nep_midi
{
class Parameter;

/** The link from a host parameter to its synth parameter (not owned). */
class TonvaneHostParameter
{
public:
    explicit TonvaneHostParameter(Parameter* p) : param(p) {}

    Parameter* param;

protected:
    /** The linked parameter's display name, cut to `maximum_length` characters. */
    juce::String short_name(int maximum_length) const;
    /** Hands a host change on to the linked parameter's collection. */
    void forward(int juce_index, float normalised) const;
    /** (v - min) / (max - min) of the linked parameter, 0 outside 0..1. */
    float normalise(int v) const;
};

class TonvaneHostBool : public juce::AudioParameterBool, public TonvaneHostParameter
{
public:
    TonvaneHostBool(Parameter* p, const juce::String& name, bool default_value);
    ~TonvaneHostBool() override;

    juce::String getName(int maximum_length) const override { return short_name(maximum_length); }

protected:
    void valueChanged(bool value) override;
};

class TonvaneHostInt : public juce::AudioParameterInt, public TonvaneHostParameter
{
public:
    TonvaneHostInt(Parameter* p, const juce::String& name, int min, int max, int default_value);
    ~TonvaneHostInt() override;

    juce::String getName(int maximum_length) const override { return short_name(maximum_length); }
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    void set_range(int min, int max);

protected:
    void valueChanged(int value) override;

private:
    juce::NormalisableRange<float> range;
};

class TonvaneHostChoice : public juce::AudioParameterChoice, public TonvaneHostParameter
{
public:
    TonvaneHostChoice(Parameter* p, const juce::String& name, const juce::StringArray& choices,
                      int default_index);
    ~TonvaneHostChoice() override;

    juce::String getName(int maximum_length) const override { return short_name(maximum_length); }
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    void set_range();

    /** The choice text at `index`, empty outside the list. */
    juce::String text_for_index(int index) const;
    /** The index of the first choice equal to `text`, or -1. */
    int index_for_text(const juce::String& text) const;

protected:
    void valueChanged(int index) override;

private:
    juce::NormalisableRange<float> range;
    juce::StringArray names;
};
} // namespace nep_midi
