#include "derid/gui/DeridMainGUI.h"

#include "app/AppState.h"
#include "app/Clock.h"
#include "app/Dialogs.h"
#include "app/Notices.h"
#include "derid/DeridApp.h"
#include "derid/DeridMIDIProcessor.h"
#include "derid/DeridPatchImage.h"
#include "derid/DeridSysexProcessor.h"
#include "derid/gui/DeridLFOWaveDisplay.h"
#include "gui/panels/PanelRules.h"
#include "gui/setup/TabletSetup.h"
#include "midi/patches/Presets.h"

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
    o.keyboard_options.show_mod = true;
    o.keyboard_options.show_bend = true;
    o.keyboard_options.show_after_touch = true;
    o.keyboard_options.pad_after_touch = true;
    return o;
}

MainGUI::MainGUI(App* app, const Options& options)
    : MainGUI_Base(app, options, app != nullptr ? app->get_app_version() : juce::String())
{
    // The part's colour first: the sections take their palette entries as they are built.
    set_up_part_colour();
    set_lfo_animation(state() != nullptr && state()->get_setting_bool("animate_lfo", false));
    help_title = help_title_text;
    presets_ui = std::make_unique<nep_gui::Presets_UI>(app != nullptr ? app->get_presets() : nullptr);
    // Wired here, before the status bar takes it in: binding its store reaches the engine (the
    // dirty marks, the names from the synth) and the storage (the attribute overrides file).
    presets_ui->UIComponent_Base::init(this, get_midi_proc());
    auto* synth_main = new SynthMain(app, this, nullptr);
    synth_mains.add(synth_main);
    own_status_bar = std::make_unique<StatusBar>(app, this, presets_ui.get());
    status_bar = own_status_bar.get(); // the base shows patch information through it
    // The settings page: the sub panel shows it; its port lists come from the engine.
    setup_page = std::make_unique<nep_gui::Setup>(app, make_setup_options());
    setup_page->track_pc_refresh_toggle.setButtonText(track_pc_refresh_caption);
    // The phone and tablet forms show the settings page inside their own page.
    if (nep_app::AppState::touch_form())
    {
        touch_setup = std::make_unique<nep_gui::TabletSetup>(app, setup_page.get(), touch_view_modes(),
                                                             touch_long_press_text);
        touch_setup->on_layout_chosen = [this](int layout) { set_mobile_layout(layout); };
        addChildComponent(*touch_setup);
    }
    setup_page->get_midi_outputs();
    setup_page->get_midi_inputs();
    setName(own_component_name);
    // One mixer channel, bound to nothing: this edition's page does not show the mixer.
    performance_mixer = std::make_unique<nep_gui::PerformanceMixer>(nep_gui::PerformanceMixer_Options{}, 1);
    const auto image = draw_logo(logo_image_size);
    logo.setImages(false, true, true, image, 1.0f, {}, image, 1.0f, {}, image, 1.0f, {});

    // The page's sections take their palette colours with the window's panels in `init`.
    for (auto* panel : synth_main->get_panel_list())
        post_create_panels.add(panel);
    if (auto* macros = synth_main->get_macros())
        for (auto* macro : macros->m_macros)
            post_create_panels.add(macro);
    if (auto* mods = synth_main->get_mods())
        for (auto* mod : mods->m_mods)
            post_create_panels.add(mod);
    own_status_bar->set_info_reference(synth_main->panel(SynthMain::Panel::mutant1));
    // The first time the bar places the patch panel as its strip, the panel takes its bar form.
    own_status_bar->strip_placed = [this](juce::Component&) {
        if (presets_ui == nullptr || presets_ui->bar_mode)
            return;
        presets_ui->bar_mode = true;
        presets_ui->perform_layout(-1);
    };
    status_bar_h = nep_app::AppState::m_tablet ? 30 : 20;
    addAndMakeVisible(*own_status_bar);
    own_status_bar->add_listener(&status_link);
    own_status_bar->version_label.setText(nep_app::AppState::m_vst3 ? get_title() + "(V3)" : get_title(),
                                      juce::dontSendNotification);
}

void MainGUI::set_up_part_colour()
{
    auto* s = state();
    if (s == nullptr)
        return;
    auto& list = s->edit_colours().list;
    auto colour = s->get_colours().default_part;
    const auto key = nep_gui::panel_rules::colour_setting_key(0);
    if (s->has_setting(key))
        colour = juce::Colour((juce::uint32)(int) s->get_setting(key));
    // Entry 0 is the part itself (selector button, macros); entry 1 is where the panels that
    // number parts from 1 find it (part 0 + 1: waves, envelope curves). One part: one colour.
    while (list.size() < part_colour_entries)
        list.add(colour);
    for (int i = 0; i < part_colour_entries; ++i)
        list.set(i, colour);
}

void MainGUI::lookAndFeelChanged()
{
    // A colour picked for the part lands in entry 0; the panels reading entry 1 follow it.
    if (auto* s = state())
    {
        auto& list = s->edit_colours().list;
        for (int i = 1; i < juce::jmin(part_colour_entries, list.size()); ++i)
            list.set(i, list[0]);
    }
    MainGUI_Base::lookAndFeelChanged();
}

void MainGUI::set_lfo_animation(bool on)
{
    nep_gui::LFOAnimation::set_enabled(on);
    MainGUI_Base::set_lfo_animation(on);
}

juce::StringArray MainGUI::touch_view_modes()
{
    return { "Default", "Osc", "Env & LFO", "FX", "Misc" };
}

MainGUI::~MainGUI()
{
    stopTimer();
    colour_binding.reset();
    name_binding.reset();
    category_binding.reset();
    status_bar = nullptr;
    if (own_status_bar != nullptr)
        own_status_bar->remove_listener(&status_link);
    // The status bar goes first (it refers to a panel of the page), then the page.
    own_status_bar.reset();
    synth_mains.clear();
}

SynthMain* MainGUI::own_page() const
{
    return synth_mains.isEmpty() ? nullptr : static_cast<SynthMain*>(synth_mains.getFirst());
}

nep_gui::Setup::Options MainGUI::make_setup_options()
{
    // One MIDI channel selector, the program-change row with its two switches.
    return {};
}

nep_gui::Presets_UI::Options MainGUI::make_patch_options(App* app)
{
    nep_gui::Presets_UI::Options o;
    // About sixteen of the synth's parameters travel only in the patch image: an edit of one
    // waits for "Send" (unless the setting "auto_send" sends it at once), and the button shows
    // that it waits.
    o.has_send = true;
    o.has_sysex_files = false;
    o.has_load_save = true;
    o.audition_xml_files = true;
    o.offer_burn = true;
    o.custom_bank_load_text = "Load Derid Bank";
    o.custom_bank_save_text = "Save Derid Bank";
    o.custom_bank_load_flag = true;
    o.custom_bank_save_flag = false;
    if (app != nullptr)
        o.custom_bank_loader = app->make_bank_load_command();
    o.custom_bank_saver = App::make_bank_save_command();
    return o;
}

void MainGUI::init(bool with_controls)
{
    // The patch panel first: the help tips and the settings page read its options.
    set_up_patch_panel();
    MainGUI_Base::init(with_controls);
    create_synth_main(true);
    bind_patch_colour();
    bind_patch_info();
    // The status bar now counts as shown, so the selector row is placed below it.
    set_child_visibility();
}

void MainGUI::bind_patch_info()
{
    name_binding.reset();
    category_binding.reset();
    auto* params = collection();
    if (params == nullptr || own_status_bar == nullptr)
        return;
    // Model to widget only: the bar's own choices reach the window as `category_updated`.
    if (auto* p = params->get_param_(patch_name_path))
    {
        name_binding = std::make_unique<nep_gui::Param_Binding>(*p, own_status_bar->name_label, nullptr);
        own_status_bar->name_label.setText(p->text_val.get(), juce::dontSendNotification);
    }
    if (auto* p = params->get_param_(patch_category_path))
    {
        category_binding = std::make_unique<nep_gui::Param_Binding>(*p, own_status_bar->category, nullptr);
        nep_gui::select_item_by_index(own_status_bar->category, p->get_current_val());
    }
}

void MainGUI::set_up_patch_panel()
{
    auto* app = get_app();
    if (presets_ui == nullptr || app == nullptr || !switch_on("has_presets"))
        return;
    auto* store = app->get_presets();
    auto options = make_patch_options(app);
    // The panel places its selectors' grids over this window and reaches the engine through it.
    presets_ui->UIComponent_Base::init(this, get_midi_proc());
    // The panel's own initialise question is left empty until the window asks for one.
    options.change_guard = nullptr;
    presets_ui->change_guard = nullptr;
    presets_ui->app_presets = store;
    presets_ui->set_use_banks(presets_ui->use_banks);
    presets_ui->tablet_button.setVisible(false);
    presets_ui->setup_flex(false);
    presets_ui->tablet_button.setClickingTogglesState(true);
    // The window hears what the panel loads (each patch's XY mapping), stores and renames (the
    // status bar's name).
    presets_ui->set_presets(this, true, store, 0, options, {});
}

std::vector<int> MainGUI::create_synth_main(bool)
{
    if (auto* synth_main = own_page())
    {
        synth_main->setVisible(true);
        addAndMakeVisible(*synth_main);
        // Behind the selectors and the status bar, which the layout places over its edges.
        synth_main->toBack();
    }
    show_synth(0, true, true);
    if (form().touch() && presets_ui != nullptr && !presets_ui->bar_mode)
        presets_ui->bar_mode = true;
    return { 1, 1 };
}

SynthMain* MainGUI::get_synth_page_of(int part)
{
    return dynamic_cast<SynthMain*>(get_synth_main(part));
}

void MainGUI::set_mobile_layout(int layout)
{
    if (auto* synth_main = own_page())
        synth_main->set_mobile_layout(layout);
}

juce::Component* MainGUI::get_synth_page()
{
    return get_synth_page_of(-1);
}

juce::Component* MainGUI::layout_child(Layout_Child c)
{
    switch (c)
    {
    case Layout_Child::status_bar:
        return own_status_bar.get();
    case Layout_Child::presets_ui:
        return presets_ui.get();
    case Layout_Child::setup:
        return setup_page.get();
    case Layout_Child::touch_setup:
        return touch_setup.get();
    default:
        return MainGUI_Base::layout_child(c);
    }
}

void MainGUI::main_gui_resized(const juce::Rectangle<int>& area)
{
    if (auto* synth_main = own_page())
        synth_main->setBounds(area);
    if (own_status_bar != nullptr)
    {
        own_status_bar->placed = true;
        own_status_bar->resized();
    }
}

void MainGUI::set_view_mode(MainViewMode mode)
{
    MainGUI_Base::set_view_mode(mode);
    show_synth(mode == nep_gui::main_rules::view_synth ? current_part : -1, false, true);
    set_child_visibility();
}

//==============================================================================================
// The edit-buffer notice.

juce::String MainGUI::edit_buffer_text(bool os2)
{
    return juce::String("The Vurarazevi does not contain an edit buffer and thus all changes involving sending "
                        "complete patches to the synth require a synth slot to occupy.\n\nThis is defaulted to ") +
           (os2 ? "1023" : "639") +
           " (i.e.the last slot on the synth) but can be changed via a setting in the properties file.\n\n"
           "Please refer to section 7 of the manual.";
}

void MainGUI::handleCommandMessage(int id)
{
    MainGUI_Base::handleCommandMessage(id);
    show_edit_buffer_notice();
}

void MainGUI::show_edit_buffer_notice()
{
    auto* s = state();
    if (s == nullptr || (bool) s->get_setting(edit_buffer_setting, false))
        return;
    nep_app::Notices::show(nep_app::Notices::Order::in_turn, nep_app::Dialogs::Icon::question, edit_buffer_title,
                           edit_buffer_text(s->get_switch("os_2.0")));
    s->set_setting(edit_buffer_setting, true, true);
}

//==============================================================================================
// The synth's arpeggiator key latch.

void MainGUI::stop_arp()
{
    auto* engine = get_midi_proc();
    auto* params = get_parameters();
    auto* page = get_synth_main(-1);
    if (engine == nullptr || params == nullptr || page == nullptr)
        return;
    auto* latch =
        params->get_param_(params->get_instance_param_name(key_latch_path, page->get_instance(true)));
    // Without a controller number of its own the value would go out as the whole stored patch.
    if (latch == nullptr || (latch->cc == -1 && latch->nrpn == -1))
        return;
    // Sent even when the synth was last sent the same value, and not stored in the parameter.
    const auto send = [&](int value) {
        engine->output_cc(0, -1, latch->index, latch->get_midi_val(value, false, false), true, false);
        nep_app::Clock::get().sleep(key_latch_gap_ms);
    };
    send(0);
    send(latch->get_current_val() != 0 ? 1 : 0);
}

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

void MainGUI::bind_patch_colour()
{
    colour_binding.reset();
    auto* params = collection();
    auto* p = params != nullptr ? params->get_param_(patch_colour_path) : nullptr;
    if (p == nullptr || own_status_bar == nullptr)
        return;
    auto& button = own_status_bar->colour_button;
    button.colours = nep_gui::asm_patch_colours();
    button.value_base = 1;
    button.repaint();
    own_status_bar->show_colour_button = !button.colours.isEmpty();
    own_status_bar->resized();
    // Values from the model (patch loads, the synth) reach the button through the binding; a
    // pick leaves through the value callback.
    colour_binding = std::make_unique<nep_gui::Param_Binding>(*p, button, nullptr);
    juce::Component::SafePointer<MainGUI> safe(this);
    button.value_callback = [safe](int value) {
        if (safe != nullptr)
            safe->patch_colour_picked(value);
    };
    button.ci_set_value(p->get_current_val(), false);
}

void MainGUI::patch_colour_picked(int value)
{
    auto* params = collection();
    auto* p = params != nullptr ? params->get_param_(patch_colour_path) : nullptr;
    if (p == nullptr)
        return;
    p->set_val(juce::jlimit(p->min, p->max, value), true);
    if (presets_ui != nullptr && !presets_ui->dirty_shown.load())
        presets_ui->postCommandMessage(nep_gui::Presets_UI::cmd_show_dirty);
}

void MainGUI::send_patch_image(nep_midi::Preset& patch, int category, int slot)
{
    auto* engine = dynamic_cast<MIDIProcessor*>(get_midi_proc());
    if (engine != nullptr && patch.to_sysex(false, false) >= 0)
        engine->send_preset_sysex_later(patch.get_sysex_buf(), category, slot);
}

void MainGUI::presets_ui_show_dirty(bool dirty)
{
    MainGUI_Base::presets_ui_show_dirty(dirty);
    if (presets_ui != nullptr)
        presets_ui->ask_dirty_mark(dirty);
}

void MainGUI::presets_ui_show_needs_send(bool needs)
{
    MainGUI_Base::presets_ui_show_needs_send(needs);
    if (presets_ui != nullptr)
        presets_ui->show_needs_send(needs);
}

void MainGUI::presets_ui_set_store_name(const juce::String& name, bool of_slot)
{
    MainGUI_Base::presets_ui_set_store_name(name, of_slot);
    if (presets_ui != nullptr)
        presets_ui->set_current_name(name, of_slot);
}

int MainGUI::presets_ui_current_index() const
{
    return presets_ui != nullptr ? presets_ui->current_index.load() : -1;
}

bool MainGUI::show_preset_renamed(int category, int index, const juce::String& name)
{
    if (!MainGUI_Base::show_preset_renamed(category, index, name))
        return false;
    auto* params = collection();
    if (auto* p = params != nullptr ? params->get_param_(patch_name_path) : nullptr)
        p->set_val(name, false);
    return true;
}

void MainGUI::presets_ui_set_preset_name(const juce::String& name)
{
    if (presets_ui != nullptr)
        presets_ui->sl_set_preset_name(name);
}

void MainGUI::pb_init_preset(bool all, int bank, const std::vector<int>& slots, std::function<void()> done)
{
    if (presets_ui != nullptr)
        presets_ui->init_patch(all, bank, slots, std::move(done));
}

void MainGUI::pb_upload_preset(bool all, int bank, const std::vector<int>& slots, bool, std::function<void()>)
{
    if (presets_ui != nullptr)
        presets_ui->upload_patch(all, -1, bank, -1, slots);
}

void MainGUI::update_macro_display(bool tabbed)
{
    // The flag first: the base lays out and rebuilds the buttons of these same macros.
    auto* page = own_page();
    auto* macros = page != nullptr ? page->get_macros() : nullptr;
    if (macros != nullptr)
        macros->m_show_tab_status = tabbed;
    MainGUI_Base::update_macro_display(tabbed);
    if (macros != nullptr)
        for (auto* macro : macros->m_macros)
            macro->refresh_tab_status();
}

nep_gui::SysexTesterTask::Fetch MainGUI::sysex_tester_fetch()
{
    auto* engine = dynamic_cast<MIDIProcessor*>(get_midi_proc());
    if (engine == nullptr)
        return {};
    return [engine](juce::WaitableEvent& arrived) {
        engine->get_sysex().fetch_sysex_buf(patch_image::image_type, patch_image::image_index, false, 0, &arrived);
    };
}
} // namespace nep_tv::Derid
