/*
 * Builds a settings page from optional control groups, lays them out in one column and passes user
 * choices on to the settings component, the start-up properties, the MIDI port or a layout
 * callback. The constructor decides which controls become visible, and resized repeats the same
 * conditions when it fills the column, so the two must change together. Stored values flow the
 * other way through refresh_selectors, which runs at the end of construction and at each layout
 * without triggering the listeners.
 */
#include "gui/setup/TabletSetup.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "app/Dialogs.h"

namespace nep_gui
{
const char* const TabletSetup::default_long_press_text =
    "Change synth colour - SYNTH button\nSection options - SECTION button or macro headers\nUnmap XY control - MAP "
    "button\nUnmap custom control - MAP button\nToggle Patch/Global XY - XY button on the Synth screen\nRename "
    "patch - STORE button or patch in patches screen\nAutoreset values - hold AUTO whilst holding controls at "
    "required values\nRename User Layout - Page button\nStore & Name Snapshot - Snapshot button";

namespace
{
bool touch_form()
{
    return nep_app::AppState::m_phone || nep_app::AppState::m_tablet;
}

// Control-all targets the application offers; this program offers one.
constexpr int control_all_targets = 1;
} // namespace

// The setup pointer may be null; the groups that depend on its options are then left out. A
// non-null one is added as a child but not deleted here, so its owner has to keep it alive for as
// long as this page uses it.
TabletSetup::TabletSetup(nep_app::AudioApp_Interface* a, Setup* s, const juce::StringArray& names,
                         const juce::String& help)
    : UIComponent_Base(a, component_name), setup(s), layout_names(names)
{
    setName(component_name);
    for (auto* b : { &load_all_button, &save_all_button })
    {
        addAndMakeVisible(*b);
        b->addListener(this);
    }

    for (auto* l : { &view_mode_label, &control_all_label })
    {
        l->setFont(juce::Font(20.0f));
        l->setColour(juce::Label::textColourId, juce::Colours::white);
    }

    SelectionComponent::Options grid;
    if (has_layouts())
    {
        auto o = grid;
        o.columns = names.size();
        o.rows = 1;
        layouts.init(names, o);
        layouts.setName("Layouts");
        layouts.listener = this;
        addAndMakeVisible(view_mode_label);
        addAndMakeVisible(layouts);
    }

    const auto modes = setup != nullptr ? setup->get_options().modes : juce::StringArray();
    if (!modes.isEmpty())
    {
        mode_combo.init(modes.size(), 1, modes, grid);
        mode_combo.label_text = "Mode";
        mode_combo.set_has_label_top(true, 120, 20);
        mode_combo.addListener(this);
        addAndMakeVisible(mode_combo);
    }

    if (has_control_all())
    {
        auto o = grid;
        o.columns = control_all_targets;
        o.rows = 1;
        o.multi_select = true;
        control_all.init(o.columns, 1, o);
        control_all.setName("Control All");
        control_all.listener = this;
        addAndMakeVisible(control_all_label);
        addAndMakeVisible(control_all);
    }

    if (setup != nullptr && setup->get_options().part_channels)
    {
        const auto& o = setup->get_options();
        juce::StringArray channels;
        // Channel names start at 1 while item indices start at 0, so item 0 reads "1" and item 15
        // reads "16". The 4 by 4 grid below holds exactly these sixteen entries.
        for (int ch = 1; ch <= 16; ++ch)
            channels.add(juce::String(ch));
        for (int i = 0; i < o.num_parts; ++i)
        {
            juce::String caption = o.part_names[i];
            // A part without a name gets a numbered caption only when there are several parts: two
            // unnamed parts become "Midi Ch0" and "Midi Ch1", a single one is just "Midi Ch".
            if (caption.isEmpty())
                caption = o.num_parts >= 2 ? "Midi Ch" + juce::String(i) : juce::String("Midi Ch");
            auto* c = part_channel_combos.add(new MultiCombo(caption));
            c->init(4, 4, channels, grid);
            c->label_text = "MIDI Channel";
            c->set_has_label_top(true, 120, 20);
            c->addListener(this);
            addAndMakeVisible(*c);
        }
    }

    if (nep_app::AppState::m_tablet)
    {
        long_press_label.setFont(juce::Font(25.0f));
        long_press_text.setFont(juce::Font(20.0f));
        long_press_text.setText(help.isNotEmpty() ? help : juce::String(default_long_press_text),
                                juce::dontSendNotification);
        long_press_text.setJustificationType(juce::Justification::topLeft);
        addAndMakeVisible(long_press_label);
        addAndMakeVisible(long_press_text);
    }

    if (setup != nullptr)
    {
        setup->setVisible(true);
        addAndMakeVisible(setup);
    }
    // This comes last because it selects items in the combos, which must have been filled by then.
    refresh_selectors();
}

TabletSetup::~TabletSetup()
{
    // The parent is checked first because the settings component can have been moved to another
    // parent since construction, and must then be left where it is.
    if (setup != nullptr && setup->getParentComponent() == this)
        removeChildComponent(setup);
    for (auto* c : part_channel_combos)
        c->removeListener(this);
    mode_combo.removeListener(this);
}

// Read both at construction and at each layout. The null test on the application state lets the
// page be built without one, in which case there is no layouts row.
bool TabletSetup::has_layouts() const
{
    auto* s = nep_app::AppState::m_p_instance;
    return nep_app::AppState::m_tablet && s != nullptr && s->get_switch("has_custom_layouts");
}

bool TabletSetup::has_control_all() const
{
    auto* s = nep_app::AppState::m_p_instance;
    return touch_form() && s != nullptr && s->get_switch("has_control_all") && control_all_targets >= 3;
}

// An exact match in the list wins. Otherwise three known names fall back to item 1 and everything
// else, the empty string included, to item 0. With a list of "a" and "b", a stored "b" gives 1,
// "kem" gives 1 and "x" gives 0.
int TabletSetup::mode_index(const juce::StringArray& modes, const juce::String& stored)
{
    const int i = modes.indexOf(stored);
    if (i >= 0)
        return i;
    return stored == "vetch" || stored == "tamber" || stored == "kem" ? 1 : 0;
}

// The result tells whether the button was one of the two handled here, so it is true even when
// there is no settings component to act on. The component is fetched through the virtual getter,
// which lets a derived page supply a different one.
bool TabletSetup::selector_pressed(juce::Button* b)
{
    if (b != &load_all_button && b != &save_all_button)
        return false;
    if (auto* s = get_setup())
        s->load_save_all(b == &load_all_button, false);
    return true;
}

void TabletSetup::buttonClicked(juce::Button* b)
{
    selector_pressed(b);
}

void TabletSetup::comboBoxChanged(juce::ComboBox* c)
{
    if (c == &mode_combo)
    {
        if (auto* a = get_app())
            a->set_startup_property("startup", c->getText(), true);
        nep_app::Dialogs::get().show_message(nep_app::Dialogs::Icon::info, "Operation Mode",
                                             "Please restart the app.");
        return;
    }
    // The cast pointer is only compared with the stored ones. A combo that is not in the array
    // gives -1 and is ignored.
    const int part = part_channel_combos.indexOf(static_cast<MultiCombo*>(c));
    if (part < 0)
        return;
    // The array position is the part number, so combos must stay in part order. The item index is
    // shifted by one to give the channel: item 0 sends channel 1, item 15 sends channel 16.
    if (auto* engine = get_midi_proc())
        if (auto* p = engine->get_port(0))
            p->set_channel(part, c->getSelectedItemIndex() + 1, true);
}

void TabletSetup::selection_clicked(juce::Component* grid, int index, const juce::String&, int)
{
    if (grid == &layouts && index >= 0)
    {
        if (on_layout_chosen)
            on_layout_chosen(index);
    }
}

// Selections are set without notification. Otherwise each refresh would reach comboBoxChanged,
// which writes the values back and, for the mode combo, shows the restart message.
void TabletSetup::refresh_selectors()
{
    if (setup != nullptr && setup->get_options().part_channels)
        if (auto* engine = get_midi_proc())
            if (auto* p = engine->get_port(0))
                for (int i = 0; i < part_channel_combos.size(); ++i)
                {
                    const int entry = p->get_channel(i);
                    // An entry of -1 selects the item with the part's own index, so part 2 shows
                    // item 2, labelled "3". Other negative entries are raised to item 0.
                    part_channel_combos[i]->setSelectedItemIndex(entry == -1 ? i : juce::jmax(0, entry),
                                                                 juce::dontSendNotification);
                }
    if (setup != nullptr && !setup->get_options().modes.isEmpty())
    {
        auto* a = get_app();
        const auto stored = a != nullptr ? a->get_startup_property("startup", {}) : juce::String();
        mode_combo.setSelectedItemIndex(mode_index(setup->get_options().modes, stored), juce::dontSendNotification);
    }
}

void TabletSetup::resized()
{
    refresh_selectors();

    // The flex boxes are members that keep their items between calls, so they are emptied first;
    // otherwise each resize would add the same components again.
    column.items.clear();
    button_row.items.clear();
    channel_row.items.clear();
    column.flexDirection = juce::FlexBox::Direction::column;
    button_row.flexDirection = juce::FlexBox::Direction::row;
    channel_row.flexDirection = juce::FlexBox::Direction::row;

    // A zero basis with equal grow factors shares the height evenly until an item reaches its
    // maximum. On a tall page the items stop at their maxima and the remaining space stays empty
    // at the bottom.
    auto item = [](auto& c, float max_h, juce::FlexItem::Margin m) {
        return juce::FlexItem(c).withFlex(1.0f, 1.0f, 0.0f).withMaxHeight(max_h).withMargin(m);
    };
    // Margins run top, right, bottom, left. The 5 on the right here and the 5 on the left of the
    // next button make a gap of 10, equal to the outer margins.
    button_row.items.add(juce::FlexItem(load_all_button).withFlex(1.0f).withMargin({ 0, 5, 0, 10 }));
    button_row.items.add(juce::FlexItem(save_all_button).withFlex(1.0f).withMargin({ 0, 10, 0, 5 }));
    column.items.add(item(button_row, 50.0f, { 0, 0, 0, 0 }));
    if (has_layouts())
    {
        column.items.add(item(view_mode_label, 25.0f, { 10, 0, 5, 0 }));
        column.items.add(item(layouts, 35.0f, { 0, 10, 10, 10 }));
    }
    if (setup != nullptr && !setup->get_options().modes.isEmpty())
        column.items.add(item(mode_combo, 35.0f, { 0, 10, 10, 10 }));
    if (has_control_all())
    {
        column.items.add(item(control_all_label, 25.0f, { 10, 0, 5, 0 }));
        column.items.add(item(control_all, 35.0f, { 0, 10, 10, 10 }));
    }
    if (setup != nullptr && setup->get_options().part_channels && !part_channel_combos.isEmpty())
    {
        // The row is filled before the column is laid out, as the column item refers to this
        // member box and places its contents during performLayout.
        for (auto* c : part_channel_combos)
            channel_row.items.add(juce::FlexItem(*c).withFlex(1.0f).withMargin({ 0, 10, 0, 0 }));
        column.items.add(item(channel_row, 35.0f, { 10, 10, 10, 10 }));
    }
    if (setup != nullptr)
        column.items.add(item(*setup, 150.0f, { 0, 10, 0, 10 }));
    if (nep_app::AppState::m_tablet)
    {
        column.items.add(item(long_press_label, 30.0f, { 0, 0, 0, 0 }));
        column.items.add(item(long_press_text, 300.0f, { 0, 0, 0, 0 }));
    }
    column.performLayout(juce::Rectangle<float>(0.0f, 0.0f, (float) getWidth(), (float) getHeight()));
}
} // namespace nep_gui
