// The main window's entries in the application's properties file.
#include "gui/main/MainGUI_Base.h"

#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "midi/files/XmlInput.h"

#include <cmath>

namespace nep_gui
{
namespace
{
/** The element stored under `key`, or null when the key is absent or its text does not parse. */
std::unique_ptr<juce::XmlElement> stored_element(const juce::PropertiesFile& file, const juce::String& key)
{
    // An absent key is answered before any parsing, so both failures reach the caller as the same
    // null and the panel concerned keeps what it has.
    if (!file.containsKey(key))
        return nullptr;
    return nep_midi::xml_input::parse(file.getValue(key)).root;
}
} // namespace

// Rounds to the nearest 1/zoom_digits in double arithmetic. With a zoom_digits of 1000, for
// instance, 0.8f gives about 800.00001, rounds to 800 and comes back as 0.8.
double MainGUI_Base::stored_zoom(float z)
{
    // The float's own digits ("0.800000011920929") would be written otherwise.
    return std::round((double) z * zoom_digits) / zoom_digits;
}

// Each panel is written as XML text under its own element name, the same key restore_props looks
// up. A panel that is switched off or not built leaves its earlier entry untouched.
void MainGUI_Base::store_props(juce::PropertiesFile& file)
{
    if (!switch_on("tvcontrol"))
        file.setValue(nep_audio_app::AudioApp_Base::zoom_key(), stored_zoom(zoom));
    if (switch_on("has_xy") && xy_panel != nullptr)
    {
        juce::XmlElement e(XYPanel::element_name);
        xy_panel->store(e);
        file.setValue(XYPanel::element_name, e.toString());
    }
    if (switch_on("has_perf_controls") && perform_controls != nullptr)
    {
        juce::XmlElement e(PerformControls::element_name);
        perform_controls->store(e);
        file.setValue(PerformControls::element_name, e.toString());
    }
}

void MainGUI_Base::restore_props(const juce::PropertiesFile& file)
{
    if (auto* s = state())
    {
        const auto& colours = s->get_colours().list;
        auto colour_at = [&colours](int i) {
            // An empty colour list gives white, while an index outside a filled list gives
            // transparent black.
            if (colours.isEmpty())
                return juce::Colour(juce::Colours::white);
            return i >= 0 && i < colours.size() ? colours[i] : juce::Colour(juce::Colours::transparentBlack);
        };
        if (colour_synth_button)
            selector_button(Selector_Button::synth).set_colour(colour_at(0));
    }
    // The panel must already exist here, since its stored state is applied at once and not kept
    // for later.
    if (switch_on("has_xy") && xy_panel != nullptr)
        if (auto e = stored_element(file, XYPanel::element_name))
            xy_panel->restore(*e);
    if (switch_on("has_perf_controls") && perform_controls != nullptr)
        if (auto e = stored_element(file, PerformControls::element_name))
            perform_controls->restore(*e);
}
} // namespace nep_gui
