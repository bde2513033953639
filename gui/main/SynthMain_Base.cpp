/*
 * Keeps the view state of a synth page and of the two strips that can take the place of its
 * sections. The show methods store a flag, hand bounds and the single view to the strip, and end
 * in set_child_visibility, which turns the flags into visible components. resized passes the
 * geometry to the virtual layout methods. Dirty tests poll sections and strips, and preset
 * callbacks copy the name to the page and the status bar. main_gui may be null, so window queries
 * have a fallback.
 */
#include "gui/main/SynthMain_Base.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "gui/main/MainGUI_Base.h"

namespace nep_gui
{
//==============================================================================================
// Strips.

Section_Strip::Section_Strip(nep_app::AudioApp_Interface* app, const juce::String& name)
    : UIComponent_Base(app, name)
{
}

Section_Strip::~Section_Strip()
{
    items.clear();
}

UIComponent_Section* Section_Strip::add_item(std::unique_ptr<UIComponent_Section> panel)
{
    // Ownership passes to items here; the returned pointer is borrowed and lasts as long as the
    // strip keeps the panel.
    auto* p = items.add(panel.release());
    addAndMakeVisible(p);
    return p;
}

void Section_Strip::show_single(bool on)
{
    // Visibility is worked out from current on each call, so after changing current a caller must
    // call this again, even with the same flag. An index outside the items hides them all in the
    // single view.
    single = on;
    for (int i = 0; i < items.size(); ++i)
        items[i]->setVisible(!on || i == current);
    resized();
}

bool Section_Strip::is_component_dirty(bool) const
{
    for (auto* item : items)
        if (item->is_dirty(true))
            return true;
    return false;
}

void Section_Strip::resized()
{
    if (items.isEmpty())
        return;
    if (single)
    {
        if (auto* item = items[current])
            item->setBounds(getLocalBounds());
        return;
    }
    // Whole pixels: 100 wide with three items gives 33 each and leaves one pixel unused at the
    // right.
    const int w = getWidth() / items.size();
    for (int i = 0; i < items.size(); ++i)
        items[i]->setBounds(i * w, 0, w, getHeight());
}

void Macros::set_pages(int macro, const juce::Array<juce::Component*>& pages)
{
    if (macro < 0)
        return;
    // Both vectors grow together, so an index valid in one is valid in the other. Setting macro 3
    // first leaves macros 0 to 2 with no pages and page 0.
    if ((int) pages_of.size() <= macro)
    {
        pages_of.resize((size_t) macro + 1);
        current_page.resize((size_t) macro + 1, 0);
    }
    pages_of[(size_t) macro] = pages;
}

void Macros::select_dest_page(int macro, int tab)
{
    if (macro < 0 || macro >= (int) pages_of.size())
        return;
    const auto& pages = pages_of[(size_t) macro];
    // With several pages the tab is a destination number: at four per page, tab 5 gives page 1.
    // jmax keeps a zero dests_per_page from dividing by zero.
    const int page = pages.size() >= 2 ? tab / juce::jmax(1, dests_per_page) : tab;
    current_page[(size_t) macro] = page;
    for (int i = 0; i < pages.size(); ++i)
        if (pages[i] != nullptr)
            pages[i]->setVisible(i == page);
}

int Macros::get_current_page(int macro) const
{
    return macro >= 0 && macro < (int) current_page.size() ? current_page[(size_t) macro] : 0;
}

//==============================================================================================
// The page.

SynthMain_Base::SynthMain_Base(MainGUI_Base& window, const juce::String& name)
    : UIComponent_Paged(window.get_app(), name), main_gui(&window)
{
}

SynthMain_Base::SynthMain_Base(nep_app::AudioApp_Interface* app, MainGUI_Base* window, const juce::String& name)
    : UIComponent_Paged(window != nullptr ? window->get_app() : app, name), main_gui(window)
{
}

SynthMain_Base::~SynthMain_Base()
{
    // The strips are owned and deleted here; sections holds borrowed pointers, which are dropped
    // without deleting the panels.
    mods.reset();
    macros.reset();
    sections.clear();
}

nep_app::AudioApp_Interface* SynthMain_Base::get_app()
{
    return main_gui != nullptr ? main_gui->get_app() : UIComponent_Base::get_app();
}

const nep_app::AudioApp_Interface* SynthMain_Base::get_app() const
{
    return main_gui != nullptr ? main_gui->get_app() : const_cast<SynthMain_Base*>(this)->UIComponent_Base::get_app();
}

juce::Colour SynthMain_Base::get_colour() const
{
    // The shared state is the fallback; the application's own state replaces it when there is one.
    const nep_app::AppState* s = nep_app::AppState::m_p_instance;
    if (auto* a = get_app(); a != nullptr && a->get_app_state() != nullptr)
        s = a->get_app_state();
    if (s == nullptr)
        return juce::Colours::transparentBlack;
    const auto& list = s->get_colours().list;
    return instance >= 0 && instance < list.size() ? list[instance] : juce::Colours::transparentBlack;
}

void SynthMain_Base::refresh_dirty(bool show)
{
    // The scan stops at the first changed section, and the window is told even when the answer is
    // the same as before.
    dirty = false;
    for (auto* s : sections)
        if (s != nullptr && s->is_dirty(true))
        {
            dirty = true;
            break;
        }
    if (main_gui != nullptr)
        main_gui->show_dirty_state(show);
}

int SynthMain_Base::get_instance(bool single_as_none) const
{
    if (single_as_none && get_num_instances() == 1)
        return -1;
    // With first_part 4, instance 5 gives 1, and instance 3 gives -1 because it lies before the
    // window's first part.
    const int offset = instance - (main_gui != nullptr ? main_gui->get_options().first_part : 0);
    return offset < 0 ? -1 : offset;
}

int SynthMain_Base::get_num_instances() const
{
    return main_gui != nullptr ? main_gui->get_options().num_instances : 1;
}

bool SynthMain_Base::is_full_screen() const
{
    return main_gui != nullptr && main_gui->is_full_screen();
}

bool SynthMain_Base::layout_switch_on() const
{
    constexpr const char* key = "new_synthmain_resize";
    if (auto* s = nep_app::AppState::m_p_instance; s != nullptr && s->get_switch(key))
        return true;
    auto* a = get_app();
    return a != nullptr && a->get_app_state() != nullptr && a->get_app_state()->get_switch(key);
}

void SynthMain_Base::resized()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    // The strips get their bounds before the switch is tested, so they are placed even when the
    // layouts below are skipped.
    if (macros != nullptr)
        set_macro_bounds(single_macro);
    if (mods != nullptr)
        set_mod_bounds(single_mod);
    if (!layout_switch_on())
        return;
    const auto bounds = getLocalBounds();
    if (nep_app::AppState::m_tablet)
        perform_tablet_layout(bounds);
    else if (nep_app::AppState::m_phone)
        perform_phone_layout(bounds, -1);
    else
        perform_desktop_layout(bounds);
}

void SynthMain_Base::set_child_visibility()
{
    auto hide_children = [this] {
        for (auto* child : getChildren())
            child->setVisible(false);
    };
    if (macros != nullptr)
    {
        // The strip is a child too, so it is hidden with the rest and must be made visible
        // afterwards.
        if (macros_shown)
            hide_children();
        macros->setVisible(!mods_shown && (macros_shown || single_macro));
    }
    if (mods != nullptr)
    {
        if (mods_shown && (!macros_shown || macros == nullptr))
            hide_children();
        mods->setVisible(!macros_shown && (mods_shown || single_mod));
    }
}

void SynthMain_Base::show_macros(bool show)
{
    // Showing goes through show_single_macro, which also ends the single view; hiding leaves
    // single_macro as it stands.
    macros_shown = show;
    if (show)
        show_single_macro(false, -1, -1);
    else
        set_child_visibility();
}

void SynthMain_Base::show_mods(bool show)
{
    mods_shown = show;
    if (show)
        show_single_mod(false, 0, -1);
    else
        set_child_visibility();
}

void SynthMain_Base::show_single_macro(bool show, int macro, int tab)
{
    // While the page is still being built, asking for one single view cancels the other; once
    // created is set, both may be on.
    if (!created && show)
        single_mod = false;
    single_macro = show;
    if (macros != nullptr)
    {
        set_macro_bounds(show);
        macros->show_single(show);
        if (show && macro != -1)
        {
            macros->current = macro;
            macros->show_single(macros->single);
            if (tab != -1)
                macros->select_dest_page(macro, tab);
        }
    }
    set_child_visibility();
}

// Works as show_single_macro does, with slot as the item index and -1 keeping the current item;
// the destination argument is ignored.
void SynthMain_Base::show_single_mod(bool show, int, int slot)
{
    if (!created && show)
        single_macro = false;
    single_mod = show;
    if (mods != nullptr)
    {
        set_mod_bounds(show);
        mods->show_single(show);
        if (show && slot != -1)
        {
            mods->current = slot;
            mods->show_single(mods->single);
        }
    }
    set_child_visibility();
}

bool SynthMain_Base::is_dirty(bool deep) const
{
    for (auto* s : sections)
        if (s != nullptr && s->is_dirty(deep))
            return true;
    if (deep)
    {
        if (macros != nullptr && macros->is_component_dirty(true))
            return true;
        if (mods != nullptr && mods->is_component_dirty(true))
            return true;
    }
    return false;
}

void SynthMain_Base::update_envelope()
{
    // resized is called directly because setting unchanged bounds would not trigger a new layout.
    for (auto* s : sections)
        if (s != nullptr && s->m_is_envelope)
            s->resized();
}

bool SynthMain_Base::show_preset_changed(int, int, const juce::String& name, bool, bool name_pending)
{
    patch_name.setText(name, juce::dontSendNotification);
    if (auto* bar = main_gui != nullptr ? main_gui->status_bar : nullptr)
    {
        bar->get_name_label().setText(name, juce::dontSendNotification);
        bar->use_shown_name = name_pending;
    }
    return true;
}

bool SynthMain_Base::show_preset_renamed(int, int, const juce::String& name)
{
    patch_name.setText(name, juce::dontSendNotification);
    if (auto* bar = main_gui != nullptr ? main_gui->status_bar : nullptr)
    {
        bar->get_name_label().setText(name, juce::dontSendNotification);
        // Clears the flag that a pending preset name may have set.
        bar->use_shown_name = false;
    }
    return true;
}

void SynthMain_Base::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}
} // namespace nep_gui
