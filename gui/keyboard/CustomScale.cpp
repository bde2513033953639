/*
 * Shows one scale of the shared custom-scale store and writes the user's changes back to it. A
 * choice in the scale selector goes through `load`, which copies the scale's values into the
 * interval selectors and sets `current`, the index every later edit works on. An interval change
 * takes the way back: all selectors are read into one value list, stored, saved and reported.
 * Adding, deleting and renaming change the list itself, save, and refill the scale selector.
 * Listeners hear of a changed scale after the store is saved. The methods that use the store test
 * for null and for an index out of range first.
 */
#include "gui/keyboard/CustomScale.h"

#include "app/AudioAppState.h"
#include "app/AudioApp_Base.h"
#include "app/CustomScales.h"
#include "app/Dialogs.h"
#include "gui/main/MainGUI_Base.h"

namespace nep_gui
{
namespace
{
constexpr int title_font_height = 24;
constexpr int row_gap = 5;
// Rows share the height below the title equally but stop growing here; see `resized`.
constexpr float row_max_height = 30;
constexpr float title_height = 26;

// The interval selectors' items: "N/A" (no value), then 0 to 12.
constexpr int not_set_item = 0;
const juce::StringArray& interval_items()
{
    // Built on the first call and then shared. An item's index is its value plus one, so "N/A" is
    // 0, "0" is 1 and "12" is 13.
    static const juce::StringArray items = [] {
        juce::StringArray list{ "N/A" };
        for (int v = 0; v <= 12; ++v)
            list.add(juce::String(v));
        return list;
    }();
    return items;
}

/** The interval popup: cells wide enough for "N/A" and "12". */
SelectionComponent::Options interval_grid()
{
    // Seven by two cells hold the 14 items exactly. A longer item list needs a larger grid here
    // and in the constructor's `init` call.
    auto o = CustomScale::popup_options(7, 2);
    o.auto_width = false;
    o.item_width = 40;
    return o;
}
} // namespace

// The title, the scale selector and "Edit" are visible at first; the rest are added hidden until
// editing starts. No scale is shown until `load` is called.
CustomScale::CustomScale(nep_app::AudioApp_Interface* a) : app(a)
{
    setName("CustomScale");
    title.setFont(juce::Font((float) title_font_height));
    title.setJustificationType(juce::Justification::centred);
    title.setColour(juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible(title);

    host_popup(scale_selector);
    scale_selector.addListener(this);
    addAndMakeVisible(scale_selector);

    // `buttonClicked` reads the editing state from this toggle, so each click must flip it.
    edit_button.setClickingTogglesState(true);
    for (auto* b : { &edit_button, &rename_button, &add_button, &delete_button })
    {
        b->addListener(this);
        addChildComponent(b);
    }
    edit_button.setVisible(true);

    for (int i = 0; i < num_intervals; ++i)
    {
        // The array owns the selector. Selector i edits entry i + 1 of a scale's values, because
        // entry 0 is the root.
        auto* c = interval_selectors.add(new MultiCombo("Interval " + juce::String(i)));
        c->init(7, 2, interval_items(), interval_grid());
        host_popup(*c);
        c->addListener(this);
        addChildComponent(c);
    }
}

CustomScale::~CustomScale()
{
    scale_selector.removeListener(this);
    for (auto* c : interval_selectors)
        c->removeListener(this);
}

//==============================================================================================
// The store.

nep_audio_app::CustomScales* CustomScale::store()
{
    using nep_audio_app::CustomScales;
    // The store is created on first need and reached through one static pointer. It may still be
    // null afterwards, so callers test the result.
    if (CustomScales::m_p_custom_scales == nullptr)
    {
        nep_app::AppState* state = app != nullptr ? app->get_app_state() : nep_app::AppState::m_p_instance;
        CustomScales::create_for(dynamic_cast<nep_audio_app::AppState*>(state));
    }
    return CustomScales::m_p_custom_scales;
}

void CustomScale::save()
{
    if (auto* s = store())
        s->store();
}

// Reads the static pointer rather than calling `store()`, so asking for values never creates the
// store. The result is the caller's own copy.
std::vector<int> CustomScale::current_values() const
{
    auto* s = nep_audio_app::CustomScales::m_p_custom_scales;
    if (s == nullptr || !juce::isPositiveAndBelow(current, s->get_scales().size()))
        return {};
    return s->get_scales().getReference(current).values;
}

SelectionComponent::Options CustomScale::popup_options(int columns, int rows)
{
    SelectionComponent::Options o;
    o.columns = columns;
    o.rows = rows;
    return o;
}

int CustomScale::scale_count() const
{
    auto* s = nep_audio_app::CustomScales::m_p_custom_scales;
    return s != nullptr ? s->get_scales().size() : 0;
}

std::vector<int> CustomScale::values_from_items(const std::vector<int>& items)
{
    // Items 5, 8, 0, 0, 0, 0 become 0, 4, 7, -1, -1, -1, -1 and are cut to 0, 4, 7. An "N/A"
    // between two values stays: 5, 0, 8, 0, 0, 0 gives 0, 4, -1, 7.
    std::vector<int> values{ 0 };
    for (int item : items)
        values.push_back(item - 1);
    while (values.size() > 1 && values.back() == -1)
        values.pop_back();
    return values;
}

juce::String CustomScale::stored_name(const juce::String& name)
{
    return name.removeCharacters(":");
}

std::vector<int> CustomScale::values_from_selectors() const
{
    std::vector<int> items;
    // A selector with nothing selected reports -1, which is raised to "N/A"; otherwise it would
    // turn into the value -2.
    for (auto* c : interval_selectors)
        items.push_back(juce::jmax(not_set_item, c->getSelectedItemIndex()));
    return values_from_items(items);
}

void CustomScale::set_interval_items(const std::vector<int>& values)
{
    for (int i = 0; i < num_intervals; ++i)
    {
        const size_t k = (size_t) i + 1;
        // The reverse of `values_from_items`: value 4 selects item 5, and a list that ends early
        // leaves the remaining selectors at "N/A". A stored value above 12 shows as "12".
        const int item = k < values.size()
                             ? juce::jlimit(not_set_item, interval_items().size() - 1, values[k] + 1)
                             : not_set_item;
        // Set silently, or each selector would call `comboBoxChanged` and store a half-filled
        // scale over the one being shown.
        interval_selectors[i]->setSelectedItemIndex(item, juce::dontSendNotification);
    }
}

//==============================================================================================
// Showing a scale.

void CustomScale::load(int index, bool refill)
{
    auto* s = store();
    if (s == nullptr)
        return;
    const auto& scales = s->get_scales();
    if (refill)
    {
        juce::StringArray names;
        for (auto& scale : scales)
            names.add(scale.name);
        if (!names.isEmpty())
        {
            scale_selector.clear(juce::dontSendNotification);
            scale_selector.init(4, 4, names, popup_options(4, 4));
            // Silent as well, since a notification would lead back into `load` and tell the
            // listeners of a change.
            scale_selector.setSelectedItemIndex(index, juce::dontSendNotification);
        }
    }
    if (juce::isPositiveAndBelow(index, scales.size()))
    {
        set_interval_items(scales.getReference(index).values);
        current = index;
    }
    // Runs for a rejected index too, because the number of scales may have changed.
    enable_buttons();
}

void CustomScale::enable_buttons()
{
    const int count = scale_count();
    // The same limits that `add_scale` and `delete_scale` test: at least one scale stays, and no
    // more than `max_scales` exist.
    delete_button.setEnabled(count > 1);
    add_button.setEnabled(count < max_scales);
}

//==============================================================================================
// Callbacks.

void CustomScale::comboBoxChanged(juce::ComboBox* c)
{
    if (c == &scale_selector)
    {
        const int index = scale_selector.getSelectedItemIndex();
        auto* s = store();
        if (s == nullptr || !juce::isPositiveAndBelow(index, s->get_scales().size()))
            return;
        // The names are unchanged, so the selector is not cleared and refilled inside its own
        // callback.
        load(index, false);
        listeners.call([index](Listener& l) { l.custom_scale_changed(index); });
        return;
    }
    auto* s = store();
    if (s == nullptr || !juce::isPositiveAndBelow(current, s->get_scales().size()))
        return; // no scale to change
    const auto values = values_from_selectors();
    s->get_scales().getReference(current).values = values;
    save();
    // Listeners get this copy and the local value list, so a listener that loads another scale
    // does not alter what the next one is told.
    const int index = current;
    listeners.call([index, &values](Listener& l) { l.custom_scale_update(index, values); });
}

void CustomScale::buttonClicked(juce::Button* b)
{
    if (b == &edit_button)
    {
        editing = edit_button.getToggleState();
        for (juce::Component* c : { (juce::Component*) &add_button, (juce::Component*) &delete_button,
                                    (juce::Component*) &rename_button })
            c->setVisible(editing);
        for (auto* c : interval_selectors)
            c->setVisible(editing);
        const bool now = editing;
        listeners.call([now](Listener& l) { l.custom_scale_editing(now); });
        // The editor's size need not change when editing is switched, so the rows must be laid out
        // by hand.
        resized();
    }
    else if (b == &add_button)
        add_scale();
    else if (b == &delete_button)
        delete_scale();
    else if (b == &rename_button)
        rename_scale();
}

void CustomScale::add_scale()
{
    auto* s = store();
    if (s == nullptr || s->get_scales().size() >= max_scales)
        return;
    // With three scales stored this gives "Custom 4" at index 3. The new scale starts with the
    // intervals the selectors show now.
    const int count = s->get_scales().size() + 1;
    s->get_scales().add({ new_scale_prefix + juce::String(count), values_from_selectors() });
    save();
    load(count - 1, true);
    // The new scale is the one shown, and so the one the keyboard plays.
    const int index = count - 1;
    listeners.call([index](Listener& l) { l.custom_scale_changed(index); });
}

void CustomScale::delete_scale()
{
    auto* s = store();
    if (s == nullptr)
        return;
    auto& scales = s->get_scales();
    if (!juce::isPositiveAndBelow(current, scales.size()) || scales.size() <= 1)
        return;
    // With five scales and `current` 1, key 4 is removed and keys 0 to 3 are written again. Both
    // numbers are taken before the list shrinks and `load` changes `current`.
    const int old_count = scales.size();
    const int removed = current;
    scales.remove(removed);
    // Storing writes keys 0 to count - 1 only: the last old key must go, or it would come back.
    if (auto* state = app != nullptr ? app->get_app_state() : nep_app::AppState::m_p_instance)
        state->remove_setting(nep_audio_app::CustomScales::key_prefix + juce::String(old_count - 1));
    save();
    // The next scale moves into the removed place; after removing index 4 of five scales, index 3
    // is shown.
    load(juce::jmin(removed, scales.size() - 1), true);
    listeners.call([removed](Listener& l) { l.custom_scale_removed(removed); });
    resized();
}

void CustomScale::rename_scale()
{
    auto* s = store();
    if (s == nullptr || !juce::isPositiveAndBelow(current, s->get_scales().size()))
        return;
    const int index = current;
    nep_app::Dialogs::TextField field;
    field.name = "name";
    field.initial = s->get_scales().getReference(index).name;
    // The answer can come after this editor is gone or the list has changed, so the callback
    // checks the editor, the store and the index again.
    juce::Component::SafePointer<CustomScale> safe(this);
    nep_app::Dialogs::get().ask_text(rename_title, rename_message, { field }, { "Ok", "Cancel" },
                                     [safe, index](int button, juce::StringArray texts) {
                                         if (safe == nullptr || button != 0)
                                             return;
                                         auto* store = safe->store();
                                         if (store == nullptr ||
                                             !juce::isPositiveAndBelow(index, store->get_scales().size()))
                                             return;
                                         store->get_scales().getReference(index).name = stored_name(texts[0]);
                                         safe->save();
                                         // Reloads `current`, not `index`, because another scale
                                         // may have been chosen while the dialog was open.
                                         safe->load(safe->current, true);
                                     });
}

//==============================================================================================
// Popups and layout.

juce::Component* CustomScale::popup_host()
{
    // A null `app` makes the cast null, and the search goes on through the parents.
    if (auto* base = dynamic_cast<nep_audio_app::AudioApp_Base*>(app))
        if (auto* window = dynamic_cast<juce::Component*>(base->get_main_gui_interface()))
            return window;
    if (auto* window = findParentComponentOfClass<MainGUI_Base>())
        return window;
    return this;
}

void CustomScale::host_popup(MultiCombo& combo)
{
    combo.owner = this;
    combo.grid_host = this;
    // The grid goes where it has room when it opens: the main window once the editor is in one.
    juce::Component::SafePointer<MultiCombo> safe_combo(&combo);
    combo.popup_request = [this, safe_combo](std::function<void(bool)> open) {
        if (safe_combo == nullptr)
            return;
        // Looked up at each opening, as the editor may have been placed in a window since the last
        // one. The grid must have its parent before `open` shows it.
        auto* host = popup_host();
        auto& g = safe_combo->grid_component();
        if (g.getParentComponent() != host)
        {
            if (auto* previous = g.getParentComponent())
                previous->removeChildComponent(&g);
            host->addChildComponent(g);
            safe_combo->grid_host = host;
        }
        open(true);
    };
}

void CustomScale::resized()
{
    using Margin = juce::FlexItem::Margin;
    std::vector<juce::FlexBox> rows(4);
    for (auto& r : rows)
        r.flexDirection = juce::FlexBox::Direction::row;
    // `g` is a share of the row's width: at 305 pixels the first row gives 5 to the margin, 200 to
    // the selector and 100 to "Edit".
    auto cell = [](juce::Component& c, float g, float right) {
        return juce::FlexItem(c).withFlex(g).withMargin(Margin(0, right, 0, 0));
    };
    rows[0].items.add(cell(scale_selector, 2, 5));
    rows[0].items.add(cell(edit_button, 1, 0));
    if (editing)
    {
        rows[1].items.add(cell(add_button, 1, 5));
        rows[1].items.add(cell(delete_button, 1, 5));
        rows[1].items.add(cell(rename_button, 2, 0));
        for (int i = 0; i < num_intervals; ++i)
            rows[two_rows && i >= 3 ? 3 : 2].items.add(cell(*interval_selectors[i], 1, 5));
    }

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add(juce::FlexItem(title).withHeight(title_height));
    const int used = editing ? (two_rows ? 4 : 3) : 1;
    // Each item refers to its row's FlexBox, so `rows` must keep its size and live until
    // `performLayout` returns. While editing, a height of 166 is used up exactly: 26 for the title
    // and four times 5 + 30.
    for (int r = 0; r < used; ++r)
        column.items.add(juce::FlexItem(rows[(size_t) r])
                             .withFlex(1)
                             .withMaxHeight(row_max_height)
                             .withMargin(Margin((float) row_gap, 0, 0, 0)));
    column.performLayout(getLocalBounds());
}
} // namespace nep_gui
