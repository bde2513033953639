#include "derid/gui/DeridMainGUI.h"

#include "app/AppState.h"
#include "derid/DeridApp.h"
#include "derid/DeridMIDIProcessor.h"

namespace nep_tv::Derid
{
namespace
{
/** Our own placeholder logo: a ring with a wave through it. */
juce::Image draw_logo(int size)
{
    juce::Image image(juce::Image::ARGB, size, size, true);
    juce::Graphics g(image);
    const auto ring = juce::Rectangle<float>(0.0f, 0.0f, (float) size, (float) size).reduced(1.5f);
    g.setColour(juce::Colour(0xFF3A6EA5));
    g.drawEllipse(ring, 1.5f);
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
    return image;
}
} // namespace

MainGUI::Options MainGUI::make_options()
{
    Options o;
    o.has_keyboard = true;
    o.has_drumpads = false;
    o.offer_control_all = false;
    o.offer_both = false;
    o.offer_midi_monitor = true;
    o.offer_macro = true;
    o.offer_mod = true;
    o.virtual_colour = 0;
    o.num_instances = 1;
    o.first_part = 0;
    o.keyboard_options.channels = { 1 };
    o.keyboard_options.channel_names = { "Synth 1" };
    o.keyboard_options.channel_parts = { 0 };
    return o;
}

MainGUI::MainGUI(App* app, const Options& options) : MainGUI_Base(app, options, "Tonvane-Derid")
{
    setName(own_component_name);
    const auto image = draw_logo(logo_image_size);
    logo.setImages(false, true, true, image, 1.0f, {}, image, 1.0f, {}, image, 1.0f, {});
}

MainGUI::~MainGUI() = default;

juce::Colour MainGUI::colour_table_entry(const juce::Array<juce::Colour>& table, int index)
{
    if (index == -1)
        index = 0;
    if (index < 0 || index >= table.size())
        return juce::Colours::transparentBlack;
    return table[index];
}

juce::Colour MainGUI::get_colour(int index) const
{
    const auto* app = get_app();
    const auto* state = app != nullptr ? app->get_app_state() : nullptr;
    return state != nullptr ? colour_table_entry(state->get_colours().list, index) : juce::Colours::transparentBlack;
}

App* MainGUI::get_app()
{
    return dynamic_cast<App*>(m_app);
}

const App* MainGUI::get_app() const
{
    return dynamic_cast<const App*>(m_app);
}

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
}

void MainGUI::resized()
{
    MainGUI_Base::resized();
}
} // namespace nep_tv::Derid
