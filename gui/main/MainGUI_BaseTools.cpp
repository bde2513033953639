// The tool panels the window builds: the sub panel's tools, the browsers, the favourites strips
// and the audition.
#include "gui/main/MainGUI_Base.h"
#include "gui/patches/Presets_UI.h"

#include "app/AudioApp_Base.h"
#include "midi/engine/MIDIProcessor.h"

namespace nep_gui
{
void MainGUI_Base::build_tool_panels()
{
    // No application pointer: the page finds it through the window. It builds its rows in its
    // second phase, after the window's own, once the application has made the tuning set.
    tuning = std::make_unique<Tuning>(nullptr, get_midi_proc());
    addChildComponent(*tuning);
    post_create_panels.add(tuning.get());

    rand_controls = std::make_unique<RandControls>();
    morph_controls = std::make_unique<MorphControls>();
    browser = std::make_unique<PresetBrowser>(PresetBrowser::browser_name, false);
    for (juce::Component* c : { (juce::Component*) rand_controls.get(), (juce::Component*) morph_controls.get(),
                                (juce::Component*) browser.get() })
        sub_panel.addChildComponent(c);
    rand_controls->add_listener(&tool_link);
    morph_controls->add_listener(&tool_link);
    sub_panel.rand_controls = rand_controls.get();
    sub_panel.morph_controls = morph_controls.get();
    sub_panel.browser = browser.get();
    // The favourites strips and the organiser are built when first shown.
    sub_panel.build_favourites = [this] { build_sub_favourites(); };
    wire_browser(*browser);
    sub_panel.browser_showing = [this](bool on) { browser_showing(on); };
}

void MainGUI_Base::build_sub_favourites()
{
    if (sub_favourites != nullptr)
        return;
    sub_favourites = std::make_unique<Favourites>();
    sub_panel.addChildComponent(*sub_favourites);
    sub_favourites->add_listener(&tool_link);
    sub_panel.favourites = sub_favourites.get();
    sub_favourites->ui_post_create();
}

void MainGUI_Base::build_organiser()
{
    if (organiser != nullptr)
        return;
    organiser_favourites = std::make_unique<Favourites>();
    organiser = std::make_unique<PresetBrowser>(PresetBrowser::organiser_name, true);
    addChildComponent(*organiser_favourites);
    addChildComponent(*organiser);
    organiser_favourites->add_listener(&organiser_favourites_link);
    wire_browser(*organiser);
    // The organiser takes over the user bank the window read at start.
    organiser->m_user_bank = std::move(organiser_user_bank);
    organiser->m_user_bank_read = organiser_user_bank_name;
    organiser_favourites->ui_post_create();
    organiser->ui_post_create();
    organiser->m_showing = organiser_shown || (browser != nullptr && browser->m_showing);
}

void MainGUI_Base::prepare_organiser_user_bank()
{
    auto* app = dynamic_cast<nep_audio_app::AudioApp_Base*>(get_app());
    organiser_user_bank = PresetBrowser::make_user_bank(app);
    organiser_user_bank_name = PresetBrowserSelectionComponent::read_first_user_bank(app, organiser_user_bank.get());
}

nep_midi::Presets* MainGUI_Base::get_organiser_user_bank()
{
    return organiser != nullptr ? organiser->m_user_bank.get() : organiser_user_bank.get();
}

void MainGUI_Base::wire_browser(PresetBrowser& panel)
{
    // One record for both panels and all four panes: browser panes of 10 x 10 cells, organiser
    // panes of 8 x 16 wrapped at 11 characters; patches carry a category.
    PresetBrowserSelectionComponent::Options o;
    o.rows = 10;
    o.columns = 10;
    o.organiser_rows = 8;
    o.organiser_columns = 16;
    o.cell_font_height = -1;
    o.organiser_wrap_width = 11;
    o.has_categories = true;
    o.has_genres = false;
    panel.m_listener = &browser_link;
    panel.m_pane_options = o;
    for (auto* pane : { &panel.m_left, &panel.m_right })
    {
        pane->listener = &browser_link;
        pane->options = o;
    }
}

void MainGUI_Base::link_user_bank()
{
    // The patch panel belongs to the edition's window and goes before the organiser does.
    auto* panel = get_patch_panel();
    if (panel == nullptr || get_organiser_user_bank() == nullptr)
        return;
    panel->user_bank = get_organiser_user_bank();
    juce::Component::SafePointer<MainGUI_Base> safe(this);
    panel->store_user_bank = [safe] {
        if (safe == nullptr)
            return;
        // The organiser's right pane writes under its name field; unbuilt, under the name the
        // field would show: the bank read at start ("Bank 1" when none was).
        if (safe->organiser != nullptr)
            safe->organiser->m_right.store_user_bank(false);
        else if (auto* bank = safe->organiser_user_bank.get())
            PresetBrowserSelectionComponent::write_user_bank(
                dynamic_cast<nep_audio_app::AudioApp_Base*>(safe->get_app()), bank, safe->organiser_user_bank_name,
                false);
    };
}

void MainGUI_Base::browser_showing(bool on)
{
    if (browser == nullptr)
        return;
    browser->m_showing = on;
    if (organiser != nullptr)
        organiser->m_showing = on || organiser_shown;
    if (!on)
        return;
    if (!browser->m_populated)
        browser->populate(true);
    else
        browser->refresh_if_stale();
    browser->resized();
    browser->set_child_visibility();
}

void MainGUI_Base::refresh_browsers()
{
    for (auto* panel : { browser.get(), organiser.get() })
        if (panel != nullptr)
            panel->refresh();
}

void MainGUI_Base::release_tool_panels()
{
    hover_arrow_keys.attach(nullptr);
    sub_panel.rand_controls = sub_panel.morph_controls = sub_panel.favourites = sub_panel.browser = nullptr;
    post_create_panels.removeFirstMatchingValue(tuning.get());
    sub_panel.browser_showing = nullptr;
    sub_panel.build_favourites = nullptr;
    if (organiser_favourites != nullptr)
        organiser_favourites->remove_listener(&organiser_favourites_link);
}

void MainGUI_Base::parentHierarchyChanged()
{
    auto* top = getParentComponent() != nullptr || isOnDesktop() ? getTopLevelComponent() : nullptr;
    hover_arrow_keys.attach(top);
    top_level_keys.attach(top == this ? nullptr : top);
    // Off the screen no vertical blank comes: the timer takes the housekeeping back.
    if (getPeer() == nullptr && !isTimerRunning())
        startTimer(timer_period_ms);
}

void MainGUI_Base::Top_Level_Keys::attach(juce::Component* top)
{
    if (watched != nullptr)
        watched->removeKeyListener(this);
    watched = top;
    if (top != nullptr)
        top->addKeyListener(this);
}

bool MainGUI_Base::Top_Level_Keys::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    return window.keyPressed(key);
}
} // namespace nep_gui
