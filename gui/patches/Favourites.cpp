/*
 * Builds the strip's slots, fills their names from the application's favourites stores and turns
 * button presses into listener calls. After construction, ui_post_create reads the names through
 * populate, which also sets a watch on the store so that later name changes run populate again. A
 * press travels from the slot's buttonClicked to pressed in the strip, then to the listeners, and
 * ends in another populate. Nothing here writes to a store; the slots only mirror what the stores
 * report.
 */
#include "gui/patches/Favourites.h"

#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "midi/patches/Presets.h"

namespace nep_gui
{
//==============================================================================================
// One slot.

Favourites::Favourite::Favourite(Favourites& o, int i, bool p) : owner(o), index(i), plugin(p)
{
    // The index counts from 0 and the label from 1, so slot 0 shows "1" and slot 15 shows "16".
    // Listeners get the zero-based index.
    index_label.setText(juce::String(index + 1), juce::dontSendNotification);
    index_label.setJustificationType(juce::Justification::centred);
    for (juce::Component* c : { (juce::Component*) &index_label, (juce::Component*) &store_button,
                                (juce::Component*) &name_button, (juce::Component*) &clear_button })
        addAndMakeVisible(c);
    for (auto* b : { &store_button, &name_button, &clear_button })
        b->addListener(this);
}

Favourites::Favourite::~Favourite()
{
    for (auto* b : { &store_button, &name_button, &clear_button })
        b->removeListener(this);
}

void Favourites::Favourite::resized()
{
    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.alignItems = juce::FlexBox::AlignItems::stretch;
    for (juce::Component* c : { (juce::Component*) &index_label, (juce::Component*) &store_button,
                                (juce::Component*) &name_button, (juce::Component*) &clear_button })
    {
        juce::FlexItem item(*c);
        item.flexGrow = 1.0f;
        // The name cell is the only one without a maximum, so it takes what the three capped cells
        // leave: a slot 200 wide gives them 90 together and the name 110.
        if (c != &name_button)
        {
            // Thirty pixels each, shrinking equally only when the slot leaves the name no width.
            item.width = (float) max_side_w;
            item.maxWidth = (float) max_side_w;
        }
        row.items.add(item);
    }
    row.performLayout(getLocalBounds());
}

void Favourites::Favourite::buttonClicked(juce::Button* b)
{
    owner.pressed(*this, b);
}

//==============================================================================================
// The strip.

bool Favourites::plugin_build()
{
    return nep_app::AppState::plugin_build();
}

Favourites::Favourites() : UIComponent_Base(nullptr, component_name)
{
    // Both groups are created in every build, so slot and populate can index either one. Without
    // the plug-in layout, resized gives the second group no bounds and it stays at zero size. The
    // add order makes a slot's array position equal its index, which populate relies on.
    for (bool plugin : { false, true })
        for (int i = 0; i < num_slots; ++i)
            addAndMakeVisible((plugin ? plugin_slots : global_slots).add(new Favourite(*this, i, plugin)));
    if (plugin_build())
        for (auto* caption : { &global_caption, &plugin_caption })
        {
            addAndMakeVisible(caption);
            caption->setJustificationType(juce::Justification::centred);
        }
}

Favourites::~Favourites()
{
    // Plug-in group first, last slot first.
    for (auto* group : { &plugin_slots, &global_slots })
        while (!group->isEmpty())
            group->removeLast();
}

void Favourites::ui_post_create()
{
    populate(false);
    if (plugin_build())
        populate(true);
}

void Favourites::populate(bool plugin)
{
    // With no application, or one of another type, the cast gives null. The store is then null
    // too, the loop below runs zero times and the slots keep their present text and states.
    auto* app = dynamic_cast<nep_audio_app::AudioApp_Base*>(get_app());
    auto* store = app == nullptr ? nullptr : plugin ? app->get_plugin_favourites() : app->get_favourites();
    (plugin ? plugin_names : global_names).watch(store);
    const int n = store != nullptr ? store->size() : 0;
    auto& group = plugin ? plugin_slots : global_slots;
    // Both limits matter: a store of 20 patches shows its first 16, and a store of 10 leaves the
    // last six slots untouched.
    for (int i = 0; i < n && i < num_slots; ++i)
    {
        const auto* patch = store->get(i, false, true, true);
        const auto name = patch != nullptr ? patch->get_name(false, true) : juce::String();
        auto& name_button = group[i]->name_button;
        name_button.base_text = name;
        // Text is set and repainted only on a real change, since populate runs after every handled
        // press and every watched name change, mostly with the same names.
        if (name_button.getButtonText() != name)
        {
            name_button.setButtonText(name);
            name_button.repaint();
        }
        const bool named = name != empty_text;
        // An empty slot can be neither loaded nor cleared. Its "+" is left enabled, as that is how
        // the slot gets filled.
        name_button.setEnabled(named);
        group[i]->clear_button.setEnabled(named);
    }
}

void Favourites::pressed(const Favourite& s, juce::Button* b)
{
    // The lambdas capture these two values rather than the slot, so a listener call does not
    // depend on the slot reference. A button that is none of the three returns early, without a
    // refresh.
    const int index = s.index;
    const bool plugin = s.plugin;
    if (b == &s.store_button)
        listeners.call([index, plugin](Listener& l) { l.store_favourite(index, plugin, nullptr); });
    else if (b == &s.clear_button)
        listeners.call([index, plugin](Listener& l) { l.clear_favourite(index, plugin); });
    else if (b == &s.name_button)
        listeners.call([index, plugin](Listener& l) { l.favourite_selected(index, plugin); });
    else
        return;
    // A strip without the window as listener (tests) still shows its own change.
    populate(plugin);
}

void Favourites::paint(juce::Graphics& g)
{
    g.fillAll(ground);
}

void Favourites::resized()
{
    const bool plugins = plugin_build();
    juce::FlexBox outer;
    outer.flexDirection = juce::FlexBox::Direction::column;
    juce::FlexBox captions;
    captions.flexDirection = juce::FlexBox::Direction::row;
    if (plugins)
    {
        // The caption row is capped at caption_max_h and the slots take the rest: a strip 215 high
        // gives 15 to the captions and 200 to the columns, so 25 to each of the eight slots.
        for (auto* caption : { &global_caption, &plugin_caption })
            captions.items.add(juce::FlexItem(*caption).withFlex(1.0f));
        outer.items.add(juce::FlexItem(captions).withFlex(1.0f).withMaxHeight((float) caption_max_h));
    }

    // Columns of eight slots: global 1-8, 9-16, then in plug-in builds plug-in 1-8, 9-16.
    std::vector<juce::FlexBox> columns;
    columns.reserve(4);
    for (auto* group : { &global_slots, &plugin_slots })
    {
        if (group == &plugin_slots && !plugins)
            break;
        for (int half = 0; half < 2; ++half)
        {
            juce::FlexBox column;
            column.flexDirection = juce::FlexBox::Direction::column;
            // With sixteen slots, half 0 covers indices 0 to 7 and half 1 covers 8 to 15.
            for (int i = half * (num_slots / 2); i < (half + 1) * (num_slots / 2); ++i)
                column.items.add(juce::FlexItem(*(*group)[i]).withFlex(1.0f));
            columns.push_back(std::move(column));
        }
    }
    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    // A flex item made from a box keeps a pointer to it, so the row is filled only after the last
    // push_back, when the vector no longer moves its elements. The nested boxes must also stay
    // alive until performLayout has run.
    for (auto& column : columns)
        row.items.add(juce::FlexItem(column).withFlex(1.0f));
    outer.items.add(juce::FlexItem(row).withFlex(1.0f));
    outer.performLayout(getLocalBounds());
}
} // namespace nep_gui
