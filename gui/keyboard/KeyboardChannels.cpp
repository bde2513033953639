// The keyboard's channels: their names in the channel selector and the settings, the channel
// dialog a long press opens (name, and colour in an external application), and the
// custom-scale editor's reports. Message thread.
#include "gui/keyboard/Keyboard.h"

#include "app/AudioApp_Base.h"
#include "app/Dialogs.h"
#include "app/MainGUI_Interface.h"
#include "midi/params/UserLayout.h"

namespace nep_gui
{
namespace
{
constexpr const char* name_field = "Name";
// The dialog's buttons, by index.
constexpr int button_ok = 0;
// Follows the order in which long_press_clicked adds the buttons: "Ok" is 0, "Cancel" 1 and
// "Colour" 2. "Cancel" needs no constant because its answer is ignored.
constexpr int button_colour = 2;

// Where the colour selector opens in the main window.
const juce::Rectangle<int> colour_selector_area{ 0, 50, 500, 350 };
} // namespace

// A channel without a name of its own shows the one from the options at the same index. The result
// has one entry per channel, so current_channel can index it.
juce::StringArray Keyboard::shown_channel_names() const
{
    juce::StringArray names;
    for (size_t i = 0; i < channel_states.size(); ++i)
    {
        const auto& name = channel_states[i].name;
        names.add(name.isNotEmpty() ? name : options.channel_names[(int) i]);
    }
    return names;
}

// Always refreshes the selector, and writes the setting only when store is true.
void Keyboard::update_channel_names(bool store)
{
    channel_selector.set_items(shown_channel_names(), false, false, {});
    if (!store)
        return;
    // Escaped as user layouts escape names, so that a name with "," reads back whole; an empty
    // name stays an empty entry.
    juce::StringArray names;
    // The channels' own names are stored, not the shown ones, so an unnamed channel keeps
    // following the options' names.
    for (auto& c : channel_states)
        names.add(c.name);
    store_setting(channel_names_key, nep_midi::UserLayout::join_names(names));
}

bool Keyboard::long_press_clicked(juce::Component*)
{
    // The field starts with the shown name, which may come from the options. Confirming it
    // unchanged makes it the channel's own name.
    nep_app::Dialogs::TextField field;
    field.name = name_field;
    if (auto* state = current_channel_state())
        field.initial = shown_channel_names()[current_channel];
    juce::StringArray buttons{ "Ok", "Cancel" };
    if (get_app() != nullptr && get_app()->is_ext_app())
        buttons.add("Colour");
    // The answer comes through a callback that may run after the keyboard is gone, so the callback
    // holds a SafePointer and tests it before touching anything.
    juce::Component::SafePointer<Keyboard> safe(this);
    nep_app::Dialogs::get().ask_text(channel_dialog_title, channel_dialog_message, { field }, buttons,
                                     [safe](int button, juce::StringArray texts) {
                                         if (safe == nullptr)
                                             return;
                                         if (button == button_ok)
                                             safe->channel_renamed(texts[0]);
                                         else if (button == button_colour)
                                             safe->choose_channel_colour();
                                     });
    return true;
}

// An empty text is accepted: it clears the channel's own name, and the options' name shows again.
void Keyboard::channel_renamed(const juce::String& name)
{
    if (auto* state = current_channel_state())
        state->name = name;
    update_channel_names(true);
}

// Works only when the application is an AudioApp_Base whose main interface is also a
// UIComponent_Base. Otherwise it returns without opening anything.
void Keyboard::choose_channel_colour()
{
    auto* base = dynamic_cast<nep_audio_app::AudioApp_Base*>(get_app());
    auto* window =
        base != nullptr ? dynamic_cast<UIComponent_Base*>(base->get_main_gui_interface()) : nullptr;
    if (window == nullptr)
        return;
    juce::Component::SafePointer<Keyboard> safe(this);
    // The first callback applies a colour to the channel and the view without storing it, and the
    // second writes the setting. Both look at the keyboard's state when they run, so the colour
    // goes to the channel that is current at that moment.
    window->show_colour_selector(
        juce::Colours::red, -1, colour_selector_area,
        [safe](int, juce::Colour colour) {
            if (safe == nullptr)
                return;
            if (auto* state = safe->current_channel_state())
                state->colour = colour;
            safe->channel_selector.refresh_colour_map(true);
            safe->populate_cells(false);
        },
        [safe](int, juce::Colour) {
            if (safe == nullptr)
                return;
            // All channels' colours are written in channel order as decimal ARGB values. The
            // 64-bit type keeps them positive: opaque red, 0xffff0000, becomes 4294901760, where a
            // signed 32-bit value would be negative. Digits need no escaping, so a plain comma
            // join is enough.
            juce::StringArray colours;
            for (auto& c : safe->channel_states)
                colours.add(juce::String((juce::int64) c.colour.getARGB()));
            safe->store_setting(channel_colours_key, colours.joinIntoString(","));
        });
}

//==============================================================================================
// The custom-scale editor.

void Keyboard::custom_scale_changed(int index)
{
    // Channel numbers start at 1 and the setting keys at 0, so channel 1 is stored under key index
    // 0.
    if (auto* state = current_channel_state())
        store_setting(channel_key(custom_scale_key, state->channel - 1), index);
    resized();
}

void Keyboard::custom_scale_editing(bool)
{
    // Only the arrangement is renewed when editing starts or ends, so the flag is not looked at.
    resized();
}

void Keyboard::custom_scale_update(int, const std::vector<int>&)
{
    resized();
}

void Keyboard::custom_scale_removed(int)
{
    resized();
}
} // namespace nep_gui
