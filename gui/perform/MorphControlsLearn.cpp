// MIDI learn on the morph bar, on the engine's learn port: "MIDI Learn" arms the port for the
// next controller, which then moves the morph parameter (and through it the bar); "Unmap"
// forgets it.
#include "gui/perform/MorphControls.h"

#include "app/AudioApp_Interface.h"
#include "gui/widgets/UIControl.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"

namespace nep_gui
{
namespace morph_rules
{
Learn_Menu_Item learn_menu_item(bool has_learn_port, int learned_id, const juce::String& learned_text)
{
    if (has_learn_port && learned_id != -1)
        return { unmap_item, "Unmap " + learned_text, true };
    return { learn_item, "MIDI Learn", has_learn_port };
}
} // namespace morph_rules

nep_midi::MIDIPort* MorphControls::learn_port()
{
    auto* engine = get_midi_proc();
    if (engine == nullptr || engine->get_num_ports() <= nep_midi::MIDIProcessor::control_port)
        return nullptr;
    return engine->get_port(nep_midi::MIDIProcessor::control_port);
}

void MorphControls::show_learn_menu()
{
    auto* port = learn_port();
    const int id = port != nullptr ? port->get_bound_id(&bar) : -1;
    const auto text = id != -1 ? get_midi_proc()->get_callback_id_str(id, -1) : juce::String();
    const auto entry = morph_rules::learn_menu_item(port != nullptr, id, text);
    juce::PopupMenu menu;
    menu.addItem(entry.id, entry.text, entry.enabled, false);
    juce::Component::SafePointer<MorphControls> safe(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&bar), [safe](int chosen) {
        if (safe != nullptr)
            safe->learn_menu_chosen(chosen);
    });
}

void MorphControls::learn_menu_chosen(int id)
{
    auto* port = learn_port();
    if (port == nullptr)
        return;
    if (id == morph_rules::learn_item)
        arm_learn();
    else if (id == morph_rules::unmap_item)
        unmap(port->get_bound_id(&bar));
}

void MorphControls::arm_learn()
{
    auto* engine = get_midi_proc();
    auto* port = learn_port();
    if (engine == nullptr || port == nullptr)
        return;
    // Runs on the MIDI input thread: it touches only the port's paged tables there and posts
    // the rest. The morph parameter is looked up by index, which any thread may do.
    auto watch = engine->get_alive_watch();
    const int index = morph_param != nullptr ? morph_param->index : -1;
    juce::Component::SafePointer<MorphControls> safe(this);
    port->set_learn_callback([engine, port, watch, index, safe](int, int controller) {
        if (watch.expired())
            return true;
        auto* params = engine->get_parameters();
        auto* p = params != nullptr && index != -1 ? params->get_param(index) : nullptr;
        if (p != nullptr && controller >= 0 && port->get_channel_controllers().contains(controller))
            port->set_ch_cc(controller, p); // also makes the value cache's page
        juce::MessageManager::callAsync([safe, controller] {
            if (safe != nullptr)
                safe->learnt(controller);
        });
        return true;
    });
    warn_if_learn_cannot_arrive(engine);
}

void MorphControls::learnt(int controller)
{
    if (auto* port = learn_port())
        port->set_ch_callback(controller, &bar);
    if (auto* app = get_app())
        app->do_auto_save(true, true, false);
}

void MorphControls::unmap(int controller)
{
    auto* port = learn_port();
    if (port == nullptr)
        return;
    port->set_ch_callback(controller, nullptr);
    if (controller >= 0 && port->get_channel_controllers().contains(controller))
        port->set_ch_cc(controller, nullptr);
    if (auto* app = get_app())
        app->do_auto_save(true, true, false);
}
} // namespace nep_gui
