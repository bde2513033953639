/*
 * Shows one tool page at a time under a row of mode buttons and tells the window as the page
 * changes. A click goes through buttonClicked to set_mode, which stores the mode, informs the
 * browser hook and the listener, and has resized rebuild the flex boxes for that page.
 * set_child_visibility then shows or hides the children, and asks for another layout when panels
 * shared with the performance page are elsewhere. ui_post_create reads the switches that
 * row_buttons and resized test, so it belongs before the first layout that counts. Pages are
 * reached through pointers that may be null, which leaves their place empty.
 */
#include "gui/main/SubPanel.h"

#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/perform/MorphControls.h"
#include "gui/perform/PerformanceView.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"

namespace nep_gui
{
namespace
{
constexpr float label_font_height = 20.0f;
constexpr int settings_left_margin = 10;
constexpr int content_right_margin = 5;
constexpr int xy_right_margin = 10;
} // namespace

// A null window is accepted: the application is then null too, and the methods that need the
// window test for it.
SubPanel::SubPanel(MainGUI_Base* o)
    : UIComponent_Base(o != nullptr ? o->get_app() : nullptr, component_name), owner(o)
{
    setName(component_name);
    for (auto* label : { &randomise_label, &morph_label })
    {
        label->setJustificationType(juce::Justification::centred);
        label->setFont(juce::Font(label_font_height));
        addChildComponent(label);
    }
    for (auto* b : mode_buttons())
    {
        b->setClickingTogglesState(true);
        // One radio group for the buttons keeps at most one of them lit.
        b->setRadioGroupId(mode_group);
        b->addListener(this);
        addAndMakeVisible(b);
    }
    browse_button.setEnabled(false);
}

SubPanel::~SubPanel()
{
    for (auto* b : mode_buttons())
        b->removeListener(this);
}

// Without an application state each switch reads as false, which leaves only the "hide" and
// "settings" buttons in the row.
void SubPanel::ui_post_create()
{
    auto* state = get_app_state();
    auto on = [state](const char* name) { return state != nullptr && state->get_switch(name); };
    has_xy = on("has_xy");
    has_perf = on("has_perf");
    has_rand = on("has_rand");
    has_morph = on("has_morph");
    has_presets = on("has_presets");
    has_setup = on("has_setup");
    has_favourites = on("has_favourites");
    has_patch_browse = on("has_patch_browse");

    // The starting mode is assigned directly and the buttons are lit without notification, so
    // neither the listener nor browser_showing hears of it and no layout runs. Under "tvcontrol"
    // the panel starts hidden with no button lit by this code.
    if (on("tvcontrol"))
        mode = mode_hide;
    else if (state != nullptr && state->get_setting_bool("show_sub_panel", false))
    {
        settings_button.setToggleState(true, juce::dontSendNotification);
        mode = mode_settings;
    }
    else
    {
        hide_button.setToggleState(true, juce::dontSendNotification);
        mode = mode_hide;
    }
    if (auto* panel = dynamic_cast<UIComponent_Base*>(browser))
        panel->ui_post_create();
    if (auto* morph = dynamic_cast<MorphControls*>(morph_controls))
        morph->ui_post_create();
    if (has_rand)
        if (auto* rand = dynamic_cast<RandControls*>(rand_controls))
            rand->init(owner, get_midi_proc());
}

// Both the row's layout and the buttons' visibility come from this list, so the two agree. The
// MIDI monitor is asked for on each call and can come or go between layouts; randomise and morph
// share one button, which either switch brings in.
juce::Array<MyTextButton*> SubPanel::row_buttons()
{
    juce::Array<MyTextButton*> buttons{ &hide_button, &settings_button };
    if (has_xy)
        buttons.add(&xy_button);
    if (has_rand || has_morph)
        buttons.add(&rand_morph_button);
    if (has_favourites)
        buttons.add(&favourites_button);
    if (has_patch_browse)
        buttons.add(&browse_button);
    auto* app = get_app();
    if (app != nullptr && owner != nullptr && app->show_midi_monitor(owner->get_options().offer_midi_monitor))
        buttons.add(&midi_monitor_button);
    return buttons;
}

void SubPanel::buttonClicked(juce::Button* button)
{
    // The radio group can report the button it turns off as well as the one it turns on; acting on
    // the former would bring the old page back.
    if (!button->getToggleState())
        return;
    int chosen = -1;
    const std::pair<juce::Button*, int> modes[] = {
        { &hide_button, mode_hide },           { &settings_button, mode_settings },
        { &xy_button, mode_xy_perf },          { &rand_morph_button, mode_rand_morph },
        { &favourites_button, mode_favourites }, { &browse_button, mode_browser },
        { &midi_monitor_button, mode_midi_monitor },
    };
    for (auto& [b, m] : modes)
        if (b == button)
            chosen = m;
    if (chosen < 0)
        return;
    // Hands over both exclusion flags, on or off, before the page shows. Without parameters the
    // mode still changes.
    if (chosen == mode_rand_morph)
        if (auto* params = get_parameters())
        {
            params->map_control(params, rand_excluding, nep_app::Mapping_Interface::mapping_randomise);
            params->map_control(params, morph_excluding, nep_app::Mapping_Interface::mapping_morph);
        }
    set_mode(chosen);
}

// Keeps at most one of the two exclusions on. If morph is excluding and this is called with true,
// morph's flag is cleared and its panel told; a call with false touches only the randomise flag.
// exclude_morph mirrors this.
void SubPanel::exclude_rand(bool on)
{
    rand_excluding = on;
    if (!on || !morph_excluding)
        return;
    // Cleared before the panel is told, so a call back into exclude_morph(false) finds nothing
    // left to do.
    morph_excluding = false;
    if (auto* morph = dynamic_cast<MorphControls*>(morph_controls))
        morph->exclusion_taken_over();
}

void SubPanel::exclude_morph(bool on)
{
    morph_excluding = on;
    if (!on || !rand_excluding)
        return;
    rand_excluding = false;
    if (auto* rand = dynamic_cast<RandControls*>(rand_controls))
        rand->exclusion_taken_over();
}

// Does not light a button, so callers see to that themselves: a click has already done it, and
// show_tool_mode does it by hand. Asking for the current mode again repeats the whole sequence.
void SubPanel::set_mode(int new_mode)
{
    mode = new_mode;
    // The favourites page is built when first asked for, and ahead of resized, which can only
    // place a page that exists.
    if (mode == mode_favourites && favourites == nullptr && build_favourites)
        build_favourites();
    if (browser_showing)
        browser_showing(mode == mode_browser);
    if (listener != nullptr)
    {
        listener->sp_show_sub_panel(mode != mode_hide);
        if (mode == mode_hide)
            listener->sp_show_presets(true);
    }
    resized();
    set_child_visibility();
}

// Gives the window's own settings component, which resized moves into this panel; null without a
// window.
juce::Component* SubPanel::settings_page()
{
    if (owner == nullptr)
        return nullptr;
    auto* touch = owner->layout_child(MainGUI_Base::Layout_Child::touch_setup);
    if (nep_app::AppState::touch_form())
        return touch;
    return owner->layout_child(MainGUI_Base::Layout_Child::setup);
}

void SubPanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

// Rebuilds the boxes from nothing on each pass. A flex item made from a box keeps a pointer to it,
// so the nested boxes are members: they must still exist when performLayout runs at the end, after
// the switch has been left.
void SubPanel::resized()
{
    const bool touch = nep_app::AppState::touch_form();
    const int bar_h = owner != nullptr ? owner->get_button_bar_h() : 20;

    row = juce::FlexBox();
    for (auto* b : row_buttons())
        row.items.add(juce::FlexItem(*b).withFlex(1.0f));

    content = juce::FlexBox();
    rand_morph_column = juce::FlexBox();
    // A page may be sitting in another parent; adding it here takes it away from there.
    auto adopt = [this](juce::Component* c) {
        if (c->getParentComponent() != this)
            addAndMakeVisible(c);
        c->setVisible(true);
    };
    switch (mode)
    {
    case mode_settings:
        if (auto* page = settings_page())
        {
            adopt(page);
            content.items.add(juce::FlexItem(*page).withFlex(1.0f).withMargin(
                { 0, (float) content_right_margin, 0, (float) settings_left_margin }));
        }
        break;
    case mode_xy:
    case mode_perf:
    case mode_xy_perf:
        // mode_xy places the pads, mode_perf the controls and mode_xy_perf both side by side.
        // Either switch lets the whole case through; after that the pointers and the mode decide.
        if (has_xy || has_perf)
        {
            const bool rhm = get_app_state() != nullptr && get_app_state()->get_switch("has_control_rhm");
            // Only the pads are capped. When they reach the limit beside the controls, the
            // controls take the remaining width; on touch forms without the rhm switch there is no
            // limit.
            const float max_w = rhm ? (float) xy_width_with_rhm
                                    : (touch ? juce::FlexItem::notAssigned : (float) desktop_xy_width);
            if (xy_panel != nullptr && mode != mode_perf)
            {
                adopt(xy_panel);
                // The strip shows the pads with their map controls and no "Copy".
                if (auto* xy = dynamic_cast<XYPanel*>(xy_panel))
                    xy->show_map_copy(true, false);
                auto item = juce::FlexItem(*xy_panel).withFlex(1.0f).withMargin({ 0, (float) xy_right_margin, 0, 0 });
                item.maxWidth = max_w;
                content.items.add(item);
            }
            if (perform_controls != nullptr && mode != mode_xy)
            {
                adopt(perform_controls);
                content.items.add(
                    juce::FlexItem(*perform_controls).withFlex(1.0f).withMargin({ 0, (float) content_right_margin, 0, 0 }));
            }
        }
        break;
    case mode_rand_morph:
    {
        rand_morph_column.flexDirection = juce::FlexBox::Direction::column;
        // A missing panel still gets an empty item of the same weight, so the titles keep their
        // places. The weights add up to 6: in a height of 300 each title gets 30 and each panel
        // 120.
        auto panel_item = [](juce::Component* c) {
            return c != nullptr ? juce::FlexItem(*c).withFlex(2.4f) : juce::FlexItem().withFlex(2.4f);
        };
        // The panels' control rows carry captions over their sliders: the titles give them room.
        rand_morph_column.items.add(juce::FlexItem(randomise_label).withFlex(0.6f));
        rand_morph_column.items.add(panel_item(rand_controls));
        rand_morph_column.items.add(juce::FlexItem(morph_label).withFlex(0.6f));
        rand_morph_column.items.add(panel_item(morph_controls));
        content.items.add(juce::FlexItem(rand_morph_column).withFlex(1.0f));
        break;
    }
    case mode_favourites:
        if (favourites != nullptr)
            content.items.add(juce::FlexItem(*favourites).withFlex(1.0f));
        break;
    case mode_browser:
        if (browser != nullptr)
            content.items.add(juce::FlexItem(*browser).withFlex(1.0f));
        break;
    case mode_midi_monitor:
        if (owner != nullptr)
        {
            adopt(&owner->midi_monitor);
            content.items.add(juce::FlexItem(owner->midi_monitor).withFlex(1.0f));
        }
        break;
    default:
        break;
    }

    column = juce::FlexBox();
    column.flexDirection = juce::FlexBox::Direction::column;
    auto row_item = juce::FlexItem(row).withFlex(1.0f).withMargin({ 0, 0, (float) row_bottom_margin, 0 });
    // Row and content have equal weights, but the row stops at the bar height and the content
    // takes the rest. With a height of 200 and a bar of 20, the content gets 180 less the row's
    // bottom margin.
    row_item.maxHeight = (float) bar_h;
    column.items.add(row_item);
    column.items.add(juce::FlexItem(content).withFlex(1.0f));

    if (listener != nullptr)
        listener->sp_show_presets(true);
    column.performLayout(getLocalBounds().toFloat());
    // Buttons that the switches leave out of the row stay hidden.
    auto shown = row_buttons();
    for (auto* b : mode_buttons())
        b->setVisible(shown.contains(b));
    // Comes after the switch because adopt has made its components visible without asking the
    // performance page's rules.
    set_child_visibility();
}

// Ignores a mode outside mode_xy to mode_xy_perf.
void SubPanel::show_tool_mode(int tool_mode)
{
    if (tool_mode < mode_xy || tool_mode > mode_xy_perf)
        return;
    // Lit without notification, since a reported click would go through buttonClicked and choose
    // mode_xy_perf whatever `tool_mode` says.
    xy_button.setToggleState(true, juce::dontSendNotification);
    set_mode(tool_mode);
}

void SubPanel::set_child_visibility()
{
    // The performance page decides what the strip shows of the panels it shares with it.
    perf_view_rules::Visibility_Input in;
    in.sub_mode = mode;
    in.view_mode = owner != nullptr ? (int) owner->get_view_mode() : 0;
    const auto v = perf_view_rules::visibility(in);
    // True when a panel that should show here has another parent.
    const bool away = (v.xy && xy_panel != nullptr && xy_panel->getParentComponent() != this) ||
                      (v.perform && perform_controls != nullptr && perform_controls->getParentComponent() != this);
    const bool on_page = owner != nullptr && owner->performance_view != nullptr && owner->performance_view->is_page();
    // The settings page and the two shared panels are touched only while they are children of this
    // panel, so their visibility under another parent is left alone.
    if (auto* page = settings_page(); page != nullptr && page->getParentComponent() == this)
        page->setVisible(mode == mode_settings);
    for (auto [c, shown] : { std::pair{ xy_panel, v.xy }, std::pair{ perform_controls, v.perform } })
        if (c != nullptr && c->getParentComponent() == this)
            c->setVisible(shown);
    for (auto* c : { rand_controls, morph_controls, static_cast<juce::Component*>(&randomise_label),
                     static_cast<juce::Component*>(&morph_label) })
        if (c != nullptr)
            c->setVisible(mode == mode_rand_morph);
    if (favourites != nullptr)
        favourites->setVisible(mode == mode_favourites);
    if (browser != nullptr)
        browser->setVisible(mode == mode_browser);
    // The performance page had taken the panels: take them back.
    if (away && !on_page)
        resized();
}

//==============================================================================================
// Favourites.

void SubPanel::favourite_selected(int index, bool plugin)
{
    // The window loads the patch, sends it to the synth and names it in the patch panel.
    if (owner != nullptr)
        owner->favourite_selected(index, plugin);
}

// The preset argument is not used; the window gets null in its place and works from the index and
// the plugin flag.
void SubPanel::store_favourite(int index, bool plugin, nep_midi::Preset*)
{
    if (owner != nullptr)
        owner->store_favourite(index, plugin, nullptr);
}

void SubPanel::clear_favourite(int index, bool plugin)
{
    if (owner != nullptr)
        owner->clear_favourite(index, plugin);
}
} // namespace nep_gui
