/*
 * Gives widgets a common layer over a parameter: binding, assignment-mode selection, mapping
 * marks, long presses and the mapping menu. `show_map_rhm` gathers the listener's slot data and
 * the learned controller, `build_mapping_menu` turns them into numbered items, and
 * `handle_mapping_result` decodes the chosen number into a reset, a MIDI learn or a listener call,
 * so building and handling have to agree on the id layout. Menus and long presses finish after the
 * call that starts them, which is why both carry tokens or watches for objects that may be gone by
 * then.
 */
#include "gui/widgets/UIControl.h"

#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "app/Clock.h"
#include "app/Dialogs.h"
#include "gui/perform/XYPad.h"
#include "gui/widgets/ParamBinding.h"
#include "gui/widgets/XYSource.h"
#include "midi/engine/MIDIPort.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"

namespace nep_gui
{
namespace
{
// The mapping menu's texts.
namespace Map_Text
{
const juce::String empty = "<Empty>";
const juce::String reset_default = "Reset to default: ";
const juce::String reset_patch = "Reset to patch: ";
const juce::String map_to = "Map to ";
const juce::String unmap_from = "Unmap from ";
const juce::String macro_menu = "Map to Macro";
const juce::String mod_menu = "Map to Mod";
const juce::String global_xy = "global XY ";
const juce::String patch_xy = "XY ";
const juce::String global_xy_menu = "Map to global XY";
const juce::String patch_xy_menu = "Map to XY";
const juce::String custom = "custom ";
const juce::String custom_menu = "Map to custom";
const juce::String unmap_all = "Unmap all";
const juce::String unmap_menu = "Unmap";
const juce::String unlearn = "Unmap ";
const juce::String learn = "MIDI Learn";
} // namespace Map_Text
// Eight entries are four pads with two axes each, in the order X, Y, X, Y.
constexpr int xy_entries = 8;
constexpr int custom_entries = 16;
constexpr int indicator_width = 10;
constexpr int indicator_height = 6;
constexpr int indicator_top_alone = 1;
constexpr int indicator_top_below_macro = 7;

bool has_mod_destinations(const nep_midi::Parameters& params)
{
    if (params.mod_dest_maps.empty())
        return false;
    // Only the map under key 0 counts; if it is missing or empty, the answer is false whatever the
    // other keys hold.
    auto it = params.mod_dest_maps.find(0);
    return it != params.mod_dest_maps.end() && !it->second.empty();
}

juce::String mapping_label(const nep_midi::Parameter* p)
{
    if (p == nullptr)
        return Map_Text::empty;
    return p->label.isNotEmpty() ? p->label : p->display_name;
}

const nep_midi::Parameter* entry_at(const std::vector<const nep_midi::Parameter*>& list, int i)
{
    // The menu loops over fixed entry counts while the listener's lists may be shorter, so an
    // index past the end reads as an unmapped entry.
    return i >= 0 && i < (int) list.size() ? list[(size_t) i] : nullptr;
}

juce::String xy_name(int k)
{
    // Even numbers are X and odd ones Y: 0 gives "1-X" and 5 gives "3-Y".
    return juce::String(k / 2 + 1) + "-" + ((k & 1) == 0 ? "X" : "Y");
}
} // namespace

bool is_touch_form()
{
    return nep_app::AppState::m_phone || nep_app::AppState::m_tablet;
}

//==============================================================================
Touch_Base::Touch_Base(Listener* l, bool enabled) : long_press_listener(l), long_press_enabled(enabled)
{
}

void Touch_Base::timerCallback(int id)
{
    if (id == long_press_timer)
        long_press_due();
}

void Touch_Base::long_press_due()
{
    if (long_press_listener != nullptr)
    {
        // This class is not itself a component, so the cast goes across to the widget it is mixed
        // into; the listener gets null if there is none.
        long_press_listener->long_press_clicked(dynamic_cast<juce::Component*>(this));
        long_press_happened = true;
    }
}

bool Touch_Base::arm_long_press()
{
    if (!long_press_armed())
        return false;
    long_press_happened = false;
    // Each arming takes a new serial. If a second press is armed before the first falls due, the
    // first callback finds its number outdated and does nothing.
    const int armed = ++long_press_serial;
    // The weak token tells a late callback that this object is gone. It has to be tested first,
    // because reading `long_press_serial` already needs a living object.
    nep_app::Clock::get().call_after(long_press_ms, [this, armed, token = std::weak_ptr<bool>(alive)] {
        if (!token.expired() && armed == long_press_serial)
            long_press_due();
    });
    return true;
}

//==============================================================================
const juce::Colour UIControl::frame_colour_selected{ 0xa08080ffu };
const juce::Colour UIControl::frame_colour_unselected{ 0xb0404040u };

UIControl::UIControl() = default;

void UIControl::paint_assignment_frame(juce::Graphics& g, juce::Rectangle<float> area) const
{
    if (!in_assignment_mode())
        return;
    // Only randomise and morph dim an unselected control; in the other assignment modes the frame
    // has the selected colour whatever the flag says.
    const bool dim = (mapping_mode == nep_app::Mapping_Interface::mapping_randomise ||
                      mapping_mode == nep_app::Mapping_Interface::mapping_morph) &&
                     !mapping_target_selected;
    g.setColour(dim ? frame_colour_unselected : frame_colour_selected);
    g.fillRoundedRectangle(area, 5.0f);
}

UIControl::~UIControl()
{
    binding.reset();
    // A learn armed from this control ends with it.
    if (learn_engine != nullptr && !learn_engine_watch.expired())
        learn_engine->cancel_learn_of(learn_component);
}

void UIControl::bind(nep_midi::Parameter& p, std::function<void(nep_midi::Parameter&, int)> on_edit)
{
    // Dropping the old binding first keeps two from existing at once, since a plain assignment
    // would build the new one before destroying the old.
    binding.reset();
    if (auto* c = as_component())
        binding = std::make_unique<Param_Binding>(p, *c, std::move(on_edit));
    // The parameter is set even when there is no component and so no binding.
    set_param(&p);
}

void UIControl::unbind()
{
    // Only the binding goes; `param` still points at the parameter.
    binding.reset();
}

nep_app::AudioApp_Interface* UIControl::get_app(bool)
{
    if (app != nullptr)
        return app;
    auto* c = as_component();
    auto* parent = c != nullptr ? c->getParentComponent() : nullptr;
    // Looks at the parent and the grandparent only. The first `App_Source` found ends the search,
    // even if it returns null; a null result is not kept as an answer, so the next call searches
    // again.
    for (int level = 0; level < 2 && parent != nullptr; ++level)
    {
        if (auto* source = dynamic_cast<App_Source*>(parent))
        {
            app = source->source_app();
            return app;
        }
        parent = parent->getParentComponent();
    }
    return nullptr;
}

void UIControl::set_mapping_target(nep_app::Mapping_Interface* target,
                                   nep_app::Mapping_Interface::MappingMode mode, bool selected)
{
    mapping_target = target;
    mapping_mode = mode;
    mapping_target_selected = selected;
}

void UIControl::set_mapping_target_selected(bool selected)
{
    mapping_target_selected = selected;
}

void UIControl::set_param(nep_midi::Parameter* p)
{
    param = p;
}

void UIControl::update_mapping_status(bool repaint)
{
    auto* a = param != nullptr ? get_app() : nullptr;
    auto* state = a != nullptr ? a->get_app_state() : nullptr;
    // An index of -1 means the parameter is no destination of that kind; one of the two is enough
    // to go on. The owner is checked as well because the maps are read from it.
    if (state != nullptr && state->get_switch("has_extended_macro_mod_map") &&
        state->get_setting_bool("show_macro_mod_map", false) &&
        (param->macro_dest_index != -1 || param->mod_dest_index != -1) && param->owner != nullptr)
    {
        const auto& params = *param->owner;
        if (!params.macro_dest_map.empty())
            mapped_to_macro = params.is_mapped_to_macro(param);
        if (has_mod_destinations(params))
            mapped_to_mod = params.is_mapped_to_mod(param);
    }
    // Repaints just a strip of 8 by 16 pixels in the top left corner, clipped to the widget's
    // bounds, rather than the whole widget.
    if (repaint)
        if (auto* c = as_component())
            c->repaint(juce::Rectangle<int>(0, 0, 8, 16).getIntersection(c->getLocalBounds()));
}

bool UIControl::is_in_mod_indicator(const juce::Point<int>& p) const
{
    if (param == nullptr || param->owner == nullptr)
        return false;
    auto* c = as_component();
    // Walks all the ancestors, so one user layout marker at any depth above the widget turns the
    // hit test off.
    for (auto* a = c != nullptr ? c->getParentComponent() : nullptr; a != nullptr;
         a = a->getParentComponent())
        if (dynamic_cast<const User_Layout_Marker*>(a) != nullptr)
            return false;
    const auto& params = *param->owner;
    if (!has_mod_destinations(params))
        return false;
    // The indicator covers rows 1 to 6 when it stands alone and rows 7 to 12 when the owner has
    // macro mappings; the lower limit belongs to it and the upper one does not.
    const int top = params.macro_dest_map.empty() ? indicator_top_alone : indicator_top_below_macro;
    return p.x >= 0 && p.x < indicator_width && p.y >= top && p.y < top + indicator_height;
}

bool UIControl::is_map_request(const juce::MouseEvent& e)
{
    auto* a = get_app();
    auto* state = a != nullptr ? a->get_app_state() : nullptr;
    if (state == nullptr || !state->get_switch("has_control_rhm"))
        return false;
    // A touch form has no right button, so there the "select_map" option button decides whether a
    // press asks for the menu.
    if (is_touch_form())
        return state->get_option_button_val("select_map") == 1;
    return e.mods.isRightButtonDown();
}

void UIControl::mark_host_choice()
{
    if (param != nullptr && nep_app::AppState::plugin_build())
        param->host_writing = param->host_written = true;
}

void UIControl::ci_update_xy(nep_midi::Parameter::Control_Interface* source, int value)
{
    if (source == nullptr)
        return;
    // A source that is not an XY source, or one without a pad, is ignored.
    if (auto* xy = dynamic_cast<XYSource_Interface*>(source))
        if (xy->xy_pad != nullptr)
            xy->xy_pad->update_param(xy, value);
}

void UIControl::ci_repaint()
{
    if (auto* c = as_component())
        c->repaint();
}

void UIControl::toggle_mapping_selection(int modifiers)
{
    // The flag flips before the target is told, so the target hears the new state: 1 for selected,
    // 0 for not.
    mapping_target_selected = !mapping_target_selected;
    if (mapping_target != nullptr)
        mapping_target->control_selected(as_component(), mapping_mode, mapping_target_selected ? 1 : 0,
                                         modifiers);
    if (auto* c = as_component())
        c->repaint();
}

void UIControl::show_map_rhm()
{
    // The listener supplies the slot data and carries out the mappings, so without one no menu
    // opens.
    if (param == nullptr || listener == nullptr)
        return;
    const auto info = listener->uic_get_mapped_info(param);

    // Everything the choice needs is copied into the callback, because `showMenuAsync` returns at
    // once and these locals are gone when the user picks an item.
    Mapping_Result_Context context;
    context.control = as_component();
    context.param = param;
    context.listener = listener;
    context.app = get_app();
    // The engine is reachable only through `AudioApp_Base`; with another kind of app it stays null
    // and the menu is built without a learned controller.
    if (auto* base = dynamic_cast<nep_audio_app::AudioApp_Base*>(context.app))
        context.engine = base->get_midi_processor();
    juce::String learned_text;
    if (context.engine != nullptr)
    {
        context.engine_watch = context.engine->get_alive_watch();
        if (auto* port = context.engine->get_port(nep_midi::MIDIProcessor::control_port))
        {
            // An id of -1 means no controller is bound. The text then stays empty, and the menu
            // offers "MIDI Learn" instead of the unmap item.
            context.learned_id = port->get_bound_id(param->control);
            if (context.learned_id != -1)
                learned_text = context.engine->get_callback_id_str(context.learned_id);
        }
    }
    // The function that captures `this` is called only while the menu is being built; it does not
    // go into the asynchronous callback.
    auto built = build_mapping_menu(*param, info, learned_text, [this](int v) { return value_text(v); });
    context.mapped_macro_slots = built.mapped_macro_slots;
    context.mapped_mod_slots = built.mapped_mod_slots;
    built.menu.showMenuAsync(juce::PopupMenu::Options(),
                             [context](int id) { handle_mapping_result(id, context); });
}

//==============================================================================
Mapping_Menu build_mapping_menu(const nep_midi::Parameter& p, const UIControl::MappedInfo& info,
                                const juce::String& learned_text,
                                const std::function<juce::String(int)>& value_text)
{
    Mapping_Menu out;
    auto& menu = out.menu;
    juce::PopupMenu unmap;
    // An unset patch value has no text of its own: it shows as its number.
    auto shown = [&](int v) {
        return value_text && v != nep_midi::unset_value ? value_text(v) : juce::String(v);
    };
    menu.addItem(Map_Menu_Id::reset_default, Map_Text::reset_default + shown(p.get_default()));
    menu.addItem(Map_Menu_Id::reset_patch, Map_Text::reset_patch + shown(p.patch_val.load()));
    menu.addSeparator();

    // Macro and modulation slots: one "Map to" item per slot, "Unmap from" where it is this one.
    auto add_slots = [&](const juce::StringArray& names, const juce::StringArray& texts,
                         const std::vector<const nep_midi::Parameter*>& params,
                         const std::vector<bool>& ticks, int map_id, int unmap_id, std::vector<int>& mapped,
                         const juce::String& title) {
        juce::PopupMenu slots;
        for (int i = 0; i < names.size(); ++i)
        {
            if (entry_at(params, i) == &p)
            {
                unmap.addItem(unmap_id + i, Map_Text::unmap_from + names[i]);
                mapped.push_back(i);
            }
            else
            {
                // A slot beyond the end of `ticks` counts as not ticked.
                const bool tick = i < (int) ticks.size() && ticks[(size_t) i];
                // The id carries the slot number: slot 3 becomes `map_id + 3`, and the handler
                // subtracts the base to get 3 back.
                slots.addItem(map_id + i, Map_Text::map_to + names[i] + ": " + texts[i], true, tick);
            }
        }
        menu.addSubMenu(title, slots);
        menu.addSeparator();
    };
    if (p.macro_dest_index != -1)
        add_slots(info.macro_slot_names, info.macro_slot_texts, info.macro_slot_params, info.macro_slot_ticks,
                  Map_Menu_Id::macro, Map_Menu_Id::unmap_macro, out.mapped_macro_slots, Map_Text::macro_menu);
    if (p.mod_dest_index != -1)
        add_slots(info.mod_slot_names, info.mod_slot_texts, info.mod_slot_params, info.mod_slot_ticks,
                  Map_Menu_Id::mod, Map_Menu_Id::unmap_mod, out.mapped_mod_slots, Map_Text::mod_menu);

    if (p.xy_mappable)
    {
        auto add_xy = [&](const std::vector<const nep_midi::Parameter*>& list, const juce::String& word,
                          int map_id, int unmap_id, const juce::String& title) {
            juce::PopupMenu pads;
            for (int k = 0; k < xy_entries; ++k)
            {
                const auto* mapped = entry_at(list, k);
                // Joining with `|` needs a base whose low three bits are clear; entry 5 can then
                // be read back as `id & 7`.
                pads.addItem(map_id | k, Map_Text::map_to + word + xy_name(k) + ": " + mapping_label(mapped));
                if (mapped == &p)
                    unmap.addItem(unmap_id | k, Map_Text::unmap_from + word + xy_name(k));
            }
            menu.addSubMenu(title, pads);
            menu.addSeparator();
        };
        add_xy(info.global_xy, Map_Text::global_xy, Map_Menu_Id::global_xy, Map_Menu_Id::unmap_global_xy,
               Map_Text::global_xy_menu);
        add_xy(info.patch_xy, Map_Text::patch_xy, Map_Menu_Id::patch_xy, Map_Menu_Id::unmap_patch_xy,
               Map_Text::patch_xy_menu);

        juce::PopupMenu customs;
        for (int j = 0; j < custom_entries; ++j)
        {
            const auto* mapped = entry_at(info.custom, j);
            // Sixteen entries need the low four bits of the base clear. Entry 15 is shown as
            // "custom 16" and read back with `id & 0x0f`.
            customs.addItem(Map_Menu_Id::custom | j, Map_Text::map_to + Map_Text::custom +
                                                         juce::String(j + 1) + ": " + mapping_label(mapped));
            if (mapped == &p)
                unmap.addItem(Map_Menu_Id::unmap_custom | j,
                              Map_Text::unmap_from + Map_Text::custom + juce::String(j + 1));
        }
        menu.addSubMenu(Map_Text::custom_menu, customs);

        if (unmap.getNumItems() > 0)
        {
            unmap.addSeparator();
            unmap.addItem(Map_Menu_Id::unmap_all, Map_Text::unmap_all);
            menu.addSeparator();
            menu.addSubMenu(Map_Text::unmap_menu, unmap);
        }
    }

    menu.addSeparator();
    if (learned_text.isNotEmpty())
        menu.addItem(Map_Menu_Id::unlearn, Map_Text::unlearn + learned_text);
    else
        menu.addItem(Map_Menu_Id::learn, Map_Text::learn);
    return out;
}

void handle_mapping_result(int id, const Mapping_Result_Context& c)
{
    // Id 0 means the menu was dismissed without a choice. The control reads as null if the widget
    // was deleted while the menu was open.
    if (id == 0 || c.control == nullptr || c.param == nullptr)
        return;
    auto* p = c.param;
    // The raw engine pointer counts only while its watch is alive. Without an engine a reset still
    // changes the parameter, while learn and unlearn do nothing.
    auto* engine = c.engine_watch.expired() ? nullptr : c.engine;
    auto save_settings = [app = c.app] {
        if (app != nullptr)
            app->do_auto_save(true, true, false);
    };

    if (id == Map_Menu_Id::reset_default || id == Map_Menu_Id::reset_patch)
    {
        const int v = id == Map_Menu_Id::reset_default ? p->get_default() : p->patch_val.load();
        p->set_val_with_ui_update(v);
        if (engine != nullptr)
            engine->output_cc_with_val(*p, v);
        return;
    }
    if (id == Map_Menu_Id::learn)
    {
        // Learn binds the component the menu looks the controller up for: the one bound to the
        // parameter (a labelled control around this widget), else the widget itself.
        auto* learner = p->control != nullptr ? p->control : c.control.getComponent();
        // Arming only starts the learn, so the save is handed over as a callback instead of being
        // done here.
        if (engine != nullptr &&
            engine->arm_learn(p->index, learner, [save_settings](int) { save_settings(); }))
        {
            if (auto* control = dynamic_cast<UIControl*>(c.control.getComponent()))
            {
                // The control remembers the engine and the exact component it armed with, so that
                // its destructor can cancel this learn.
                control->learn_engine = engine;
                control->learn_engine_watch = c.engine_watch;
                control->learn_component = learner;
            }
            warn_if_learn_cannot_arrive(engine);
        }
        return;
    }
    if (id == Map_Menu_Id::unlearn)
    {
        if (engine != nullptr && c.learned_id != -1)
            if (auto* port = engine->get_port(nep_midi::MIDIProcessor::control_port))
            {
                // Both entries under the learned id are cleared before the settings are saved, so
                // the save already finds them empty.
                port->set_ch_callback(c.learned_id, nullptr);
                port->set_ch_cc(c.learned_id, nullptr);
                save_settings();
            }
        return;
    }
    // The branches above work without a listener; those below all call it.
    if (c.listener == nullptr)
        return;
    auto* l = c.listener;
    if (id == Map_Menu_Id::unmap_all)
    {
        for (int slot : c.mapped_macro_slots)
            l->uic_map_macro(p, slot, true);
        for (int slot : c.mapped_mod_slots)
            l->uic_map_mod(p, slot, true);
        return;
    }
    // The bases are tested from the highest down, so an id stops at the nearest base below it;
    // with the lowest first, that test would swallow every group above. A new group has to be
    // inserted at the place its value demands. In XY ids the low bits hold the entry: 5 gives pad
    // 2, counted from 0, and the Y axis. Unmapping an XY or custom entry passes null in place of
    // the parameter, whereas macro and mod slots pass the parameter and tell mapping from
    // unmapping by the last argument.
    if (id >= Map_Menu_Id::unmap_mod)
        l->uic_map_mod(p, id - Map_Menu_Id::unmap_mod, true);
    else if (id >= Map_Menu_Id::mod)
        l->uic_map_mod(p, id - Map_Menu_Id::mod, false);
    else if (id >= Map_Menu_Id::unmap_macro)
        l->uic_map_macro(p, id - Map_Menu_Id::unmap_macro, true);
    else if (id >= Map_Menu_Id::macro)
        l->uic_map_macro(p, id - Map_Menu_Id::macro, false);
    else if (id >= Map_Menu_Id::unmap_custom)
        l->uic_map_custom(nullptr, id & 0x0f, true);
    else if (id >= Map_Menu_Id::unmap_patch_xy)
        l->uic_map_xy(nullptr, false, (id & 7) >> 1, (id & 1) != 0, true);
    else if (id >= Map_Menu_Id::unmap_global_xy)
        l->uic_map_xy(nullptr, true, (id & 7) >> 1, (id & 1) != 0, true);
    else if (id >= Map_Menu_Id::custom)
        l->uic_map_custom(p, id & 0x0f, true);
    else if (id >= Map_Menu_Id::patch_xy)
        l->uic_map_xy(p, false, (id & 7) >> 1, (id & 1) != 0, true);
    else if (id >= Map_Menu_Id::global_xy)
        l->uic_map_xy(p, true, (id & 7) >> 1, (id & 1) != 0, true);
}

juce::PopupMenu build_mapped_slots_menu(const juce::StringArray& names,
                                        const std::vector<const nep_midi::Parameter*>& targets,
                                        const nep_midi::Parameter* p)
{
    juce::PopupMenu menu;
    // The two lists may differ in length; only the part they share is read.
    const int n = juce::jmin(names.size(), (int) targets.size());
    // Item ids start at 1 because 0 stands for a dismissed menu, so slot 0 gets id 1.
    for (int i = 0; i < n; ++i)
        if (targets[(size_t) i] == p)
            menu.addItem(i + 1, names[i], true, false);
    return menu;
}

void handle_mapped_slots_result(int r, const Mapped_Slots_Context& c)
{
    if (r == 0 || c.control == nullptr || c.listener == nullptr)
        return;
    // Taking 1 off restores the slot number: item 3 shows slot 2. Only the mod call needs `map_id`
    // as well.
    if (c.mod)
        c.listener->uic_show_mod(c.map_id, r - 1);
    else
        c.listener->uic_show_macro(r - 1);
}

void warn_if_learn_cannot_arrive(nep_midi::MIDIProcessor* engine)
{
    // Without an engine, or with too few ports to include the control port, no message appears.
    if (engine == nullptr || engine->get_num_ports() <= nep_midi::MIDIProcessor::control_port)
        return;
    // An open input on the control port ends the check quietly; a null port or a closed input
    // leads to the warning.
    if (auto* port = engine->get_port(nep_midi::MIDIProcessor::control_port);
        port != nullptr && port->is_input_open())
        return;
    nep_app::Dialogs::get().show_message(nep_app::Dialogs::Icon::warning, learn_title, no_learn_port_text);
}
} // namespace nep_gui
