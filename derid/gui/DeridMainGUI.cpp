#include "derid/gui/DeridMainGUI.h"

#include "derid/DeridApp.h"
#include "derid/DeridMIDIProcessor.h"

namespace nep_tv::Derid
{
namespace
{
/** Our own placeholder logo: a ring with a wave through it and the program's name. */
void draw_logo(juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto ring = area.withWidth(area.getHeight()).reduced(2.0f);
    g.setColour(juce::Colour(0xFF3A6EA5));
    g.drawEllipse(ring, 2.0f);
    juce::Path wave;
    const int steps = 24;
    for (int i = 0; i <= steps; ++i)
    {
        const float x = ring.getX() + ring.getWidth() * (float) i / steps;
        const float y =
            ring.getCentreY() -
            ring.getHeight() * 0.25f * std::sin(juce::MathConstants<float>::twoPi * (float) i / steps);
        if (i == 0)
            wave.startNewSubPath(x, y);
        else
            wave.lineTo(x, y);
    }
    g.strokePath(wave, juce::PathStrokeType(1.5f));
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(area.getHeight() * 0.6f, juce::Font::bold));
    g.drawText("TONVANE DERID", area.withTrimmedLeft(ring.getWidth() + 8.0f),
               juce::Justification::centredLeft);
}
} // namespace

MainGUI::Options MainGUI::make_options()
{
    Options o;
    o.has_keyboard = false;
    o.has_drumpads = false;
    o.offer_control_all = true;
    o.num_instances = 1;
    o.part_names = { "Vurarazevi" };
    return o;
}

MainGUI::MainGUI(App* app, const Options& options) : MainGUI_Base(app, options, "Tonvane-Derid")
{
    setName(own_component_name);
}

MainGUI::~MainGUI() = default;

bool MainGUI::show_preset_changed(int category, int index, const juce::String& name, bool flag,
                                  bool use_shown_name)
{
    MainGUI_Base::show_preset_changed(category, index, name, flag, use_shown_name);
    update_dirty_state(true, true);
    presets_ui_show_needs_send(false);
    return true;
}

void MainGUI::send_patch_image(nep_midi::Preset& patch, int category, int slot)
{
    auto* engine = dynamic_cast<MIDIProcessor*>(get_midi_proc());
    if (engine != nullptr && patch.to_sysex(false, false) >= 0)
        engine->send_preset_sysex(patch.get_sysex_buf(), category, slot);
}

void MainGUI::paint(juce::Graphics& g)
{
    MainGUI_Base::paint(g);
    draw_logo(g, { 10.0f, 4.0f, 300.0f, 28.0f });
}

void MainGUI::resized()
{
    MainGUI_Base::resized();
}
} // namespace nep_tv::Derid
