#pragma once

// The Vurarazevi editor panels that arrange their controls themselves: oscillators with their
// wave displays, mutants, filters, the voice, the effect slots and the delay, the mixer and the
// plain line-layout panels. The page binds each panel's parameters, then calls `attach`, which
// registers the panel's value callbacks under the panel's own owner token (they go with it).
//
// Message thread only. Every value callback checks the value's range before it indexes a table:
// a parameter without a value may report the no-value marker.
#include "derid/gui/DeridPanelTables.h"
#include "derid/gui/DeridSectionBases.h"
#include "midi/params/ParameterSupport.h"

namespace nep_tv::Derid
{
/** A panel that registers callbacks once its parameters are bound. */
class Bound_Panel
{
public:
    virtual ~Bound_Panel() = default;
    virtual void attach() = 0;
};

/** The control bound to the section's parameter `name` (after the prefix); null without one. */
juce::Component* control_of(const nep_gui::UIComponent_Section& section, const juce::String& name);
/** The section's control at `index` (from 0); null outside. */
juce::Component* control_at(const nep_gui::UIComponent_Section& section, int index);

class WaveDisplay : public juce::Component
{
public:
    WaveDisplay();
    void set_wave(int wave);
    void paint(juce::Graphics& g) override;
    /** The drawn path for a size (quantised by `m_bits`). */
    juce::Path make_path(float width, float height) const;

    std::vector<float> m_samples;
    juce::Colour m_colour{ juce::Colours::white };
    int m_wave = 0;
    int m_bits = -1;
};

class Osc : public UIComponent_AutoSection, public Bound_Panel
{
public:
    Osc(nep_app::AudioApp_Interface* app, SynthMain* page, int instance);
    ~Osc() override;
    void attach() override;
    void lookAndFeelChanged() override;
    void resized() override;

    void mode_changed(int v);
    void type_changed(int v);
    void bits_changed(int v);
    bool is_wavescan() const;

    nep_midi::Parameter* m_mode_param = nullptr;
    WaveDisplay m_wave_display;
    std::array<WaveDisplay, 8> m_scan_displays;
    int m_osc = 0; // 0..2

private:
    nep_midi::Callback_Owner callbacks;
};

class Mutator : public UIComponent_AutoSection, public Bound_Panel
{
public:
    Mutator(nep_app::AudioApp_Interface* app, SynthMain* page, int instance);
    ~Mutator() override;
    void attach() override;
    void resized() override;
    void mode_changed(int v);
    int layout_mode() const;

    nep_midi::Parameter* m_mode_param = nullptr;

private:
    nep_midi::Callback_Owner callbacks;
};

class Filter : public UIComponent_AutoSection, public Bound_Panel
{
public:
    Filter(nep_app::AudioApp_Interface* app, SynthMain* page, int instance);
    ~Filter() override;
    void attach() override;
    void resized() override;
    void type_changed(int v);
    bool is_vowel() const;

    nep_midi::Parameter* m_type_param = nullptr;
    int m_filter = 0;

private:
    nep_midi::Callback_Owner callbacks;
};

/** A section laid out by the generic line layout with fixed lines. */
class Line_Panel : public UIComponent_Section
{
public:
    using UIComponent_Section::UIComponent_Section;
    void resized() override;
    virtual juce::FlexBox::Direction direction() const = 0;
    virtual std::vector<std::vector<float>> lines() const = 0;
};

class Arp : public Line_Panel
{
public:
    using Line_Panel::Line_Panel;
    juce::FlexBox::Direction direction() const override { return juce::FlexBox::Direction::column; }
    std::vector<std::vector<float>> lines() const override;
};

class Amp : public Line_Panel
{
public:
    using Line_Panel::Line_Panel;
    juce::FlexBox::Direction direction() const override { return juce::FlexBox::Direction::row; }
    std::vector<std::vector<float>> lines() const override { return { { 1, 1, 1 } }; }
};

class Ribbon : public Line_Panel
{
public:
    using Line_Panel::Line_Panel;
    juce::FlexBox::Direction direction() const override { return juce::FlexBox::Direction::row; }
    std::vector<std::vector<float>> lines() const override { return { { 1, 1, 1, 1, 1, 1 } }; }
};

class RingNoise : public Line_Panel
{
public:
    using Line_Panel::Line_Panel;
    juce::FlexBox::Direction direction() const override { return juce::FlexBox::Direction::column; }
    std::vector<std::vector<float>> lines() const override { return { { -1, -1, -1 }, { 1 } }; }
};

class System : public Line_Panel
{
public:
    using Line_Panel::Line_Panel;
    juce::FlexBox::Direction direction() const override { return juce::FlexBox::Direction::row; }
    std::vector<std::vector<float>> lines() const override { return { { 1, 1, 1, 1, 1 } }; }
};

class Reverb : public Line_Panel
{
public:
    using Line_Panel::Line_Panel;
    juce::FlexBox::Direction direction() const override { return juce::FlexBox::Direction::column; }
    std::vector<std::vector<float>> lines() const override
    {
        return { { 1, 0 }, { 1, 1 }, { 1, 1 }, { 1, 1 } };
    }
};

/** The delay; the page swaps "/time" and "/timesync" by BPM sync, here they share one place. */
class Delay : public Line_Panel
{
public:
    using Line_Panel::Line_Panel;
    void resized() override;
    juce::FlexBox::Direction direction() const override { return juce::FlexBox::Direction::column; }
    std::vector<std::vector<float>> lines() const override
    {
        return { { 1, 0 }, { 1, 1 }, { 1, 1 }, { 1, 1 } };
    }
};

class Voice : public UIComponent_Section, public Bound_Panel
{
public:
    using UIComponent_Section::UIComponent_Section;
    ~Voice() override;
    void attach() override;
    void resized() override;

    bool m_glide = false;
    bool m_vib_bpm = false;

private:
    nep_midi::Callback_Owner callbacks;
};

class Mixer : public UIComponent_Section
{
public:
    using UIComponent_Section::UIComponent_Section;
    void resized() override;
};

/** One effect slot: pre (true) or post. */
class PreFX : public UIComponent_Section, public Bound_Panel
{
public:
    PreFX(nep_app::AudioApp_Interface* app, SynthMain* page, const juce::String& prefix,
          const juce::String& title, int section, const Options& options, bool pre);
    ~PreFX() override;
    void attach() override;
    void resized() override;
    void type_changed(int v);
    /** A type the user chose starts at its first preset, which goes to the synth with it. */
    bool control_changed(int index, int value) override;

    bool m_pre = true;
    int m_type = 0;

private:
    void describe(nep_gui::MySlider& slider, nep_midi::Parameter* p, const juce::String& name, int type);
    /** The preset selector shows the value its parameter holds. */
    void show_preset();

    nep_midi::Callback_Owner callbacks;
};

/** The page's panel of instance `instance` of `f`, or null where the generic section serves. */
std::unique_ptr<UIComponent_AutoSection>
make_instance_panel(nep_app::AudioApp_Interface* app, SynthMain* page, synth_page::Family f, int instance);
/** The page's own panel `p` with the catalogue's construction data, or null for the generic. */
std::unique_ptr<UIComponent_Section> make_own_panel(nep_app::AudioApp_Interface* app, SynthMain* page,
                                                    synth_page::Panel p, const juce::String& prefix,
                                                    const juce::String& title, int section,
                                                    const nep_gui::UIComponent_Section::Options& options);
} // namespace nep_tv::Derid
