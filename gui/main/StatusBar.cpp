/*
 * Lays out the controls along the window's bottom edge and passes what the user changes there to
 * the registered listeners. The work centres on resized, which empties the bar, asks geometry for
 * the outer rectangles and adds back only what those show; format_patch_info does the same for the
 * inner row with the rectangles from info_row. The selectors report changes only once
 * set_patch_categories and set_patch_genres have filled them. The layout reads placed, info_w and
 * the two show flags as they are at that moment, so a change to one of them needs another resized
 * to take effect.
 */
#include "gui/main/StatusBar.h"

#include "app/AppState.h"
#include "gui/main/MainGUI_Base.h"

namespace nep_gui
{
namespace
{
const juce::Colour name_background{ 0xFF202020 };

// The zero basis makes the items share the width by `grow` alone, whatever size the components
// have.
juce::FlexItem info_item(juce::Component& c, float grow, float margin_right)
{
    juce::FlexItem item(c);
    item.flexGrow = grow;
    item.flexShrink = 1.0f;
    item.flexBasis = 0.0f;
    item.margin.right = margin_right;
    return item;
}

// Casts the edges rather than the size, so neighbours that share an edge round it alike: 10.6 to
// 20.5 becomes 10 to 20, 10 wide, where casting the width of 9.9 would give 9.
juce::Rectangle<int> bounds_of(const juce::FlexItem& item)
{
    return juce::Rectangle<int>::leftTopRightBottom((int) item.currentBounds.getX(), (int) item.currentBounds.getY(),
                                                    (int) item.currentBounds.getRight(),
                                                    (int) item.currentBounds.getBottom());
}
} // namespace

// Holds the same texts in the same order as rating_item_texts, so rating_from_index can read an
// index into this list: 0 gives 4 and 5 gives -1.
const juce::StringArray StatusBar::rating_items{ "*****", "****", "***", "**", "*", "None" };

StatusBar::Geometry StatusBar::geometry(int w, int h, int info, bool touch, bool beta, bool is_placed)
{
    Geometry g;
    const int right = touch || beta ? w : w - help_width;
    if (touch)
    {
        if (is_placed)
        {
            g.strip_shown = true;
            g.strip = { 0, 0, w, h };
        }
        return g;
    }
    // With w 800, info 400 and a help button, right is 740 and a is 336: the strip runs from 25 to
    // 336, the information from 338 to 738 and help from 740 to 800. When a falls below
    // strip_max_x, x follows it and the strip's width is 0, never negative.
    const int a = right - info - 4;
    if (is_placed)
    {
        const int x = juce::jmin(a, strip_max_x);
        g.strip_shown = true;
        g.strip = { x, 0, a - x, h };
    }
    g.info_shown = true;
    g.info = { right - info - info_gap, 0, juce::jmax(info, 0), h };
    if (!beta)
    {
        g.help_shown = true;
        g.help = { right, 0, help_width, h };
    }
    return g;
}

// Shares the width by the grow factors after the margins are taken off. An area 506 wide with
// neither colour nor mode leaves 500 for five shares: name 200, category, genre and rating 100
// each. The mode label takes the place of genre and rating, whose rectangles then stay empty.
StatusBar::Info_Row StatusBar::info_row(juce::Rectangle<int> area, bool colour_shown, bool mode_shown)
{
    // Placeholder components: the flex items only need something to point at.
    juce::Component colour, name, cat, mode, gen, rat;
    juce::FlexBox row;
    if (colour_shown)
    {
        auto item = info_item(colour, 0.0f, 2.0f);
        item.width = (float) area.getHeight();
        item.flexBasis = (float) area.getHeight();
        row.items.add(item);
    }
    row.items.add(info_item(name, 2.0f, 2.0f));
    row.items.add(info_item(cat, 1.0f, 2.0f));
    if (mode_shown)
        row.items.add(info_item(mode, 2.0f, 0.0f));
    else
    {
        row.items.add(info_item(gen, 1.0f, 2.0f));
        row.items.add(info_item(rat, 1.0f, 0.0f));
    }
    row.performLayout(area.toFloat());
    Info_Row out;
    for (const auto& item : row.items)
    {
        const auto b = bounds_of(item);
        if (item.associatedComponent == &colour)
            out.colour_button = b;
        else if (item.associatedComponent == &name)
            out.name = b;
        else if (item.associatedComponent == &cat)
            out.category = b;
        else if (item.associatedComponent == &mode)
            out.mode_label = b;
        else if (item.associatedComponent == &gen)
            out.genre = b;
        else if (item.associatedComponent == &rat)
            out.rating = b;
    }
    return out;
}

StatusBar::StatusBar(nep_app::AudioApp_Interface* app, nep_app::MainGUI_Interface* main_window,
                     juce::Component* strip)
    : UIComponent_Base(app, component_name), owner(main_window), presets_ui(strip)
{
    version_label.setJustificationType(juce::Justification::centredRight);
    name_label.setColour(juce::Label::backgroundColourId, name_background);
    help.setClickingTogglesState(true);
    help.addListener(this);
    category.setTooltip("Category");
    genre.setTooltip("Genre");
    rating.setTooltip("Rating");
    colour_button.setTooltip("Patch colour");
    zoom.setRange(MainGUI_Base::min_zoom, MainGUI_Base::max_zoom, 0.01);
    zoom.addListener(this);
}

StatusBar::~StatusBar()
{
    // The selectors' grids live in the host (the main window) while the bar does.
    for (auto* c : { &category, &genre, &rating })
        if (auto* host = c->grid_component().getParentComponent())
            host->removeChildComponent(&c->grid_component());
    zoom.removeListener(this);
}

// Puts the selector's grid into the bar's parent, or into the bar itself while it has no parent. A
// later fill moves the grid to whichever host applies by then.
void StatusBar::fill_selector(MultiCombo& selector, const juce::StringArray& items)
{
    auto* host = getParentComponent() != nullptr ? getParentComponent() : static_cast<juce::Component*>(this);
    auto& grid = selector.grid_component();
    if (auto* previous = grid.getParentComponent())
        previous->removeChildComponent(&grid);
    selector.owner = this;
    host->addChildComponent(grid);
    selector.grid_host = host;
    SelectionComponent::Options options;
    selector.init(1, items.size(), items, options);
    // Removing first keeps a single registration when the selector is filled again.
    selector.removeListener(this);
    selector.addListener(this);
}

void StatusBar::set_patch_categories(const juce::StringArray& categories)
{
    if (!categories.isEmpty())
    {
        fill_selector(category, categories);
        categories_present = true;
    }
    // The rating list does not depend on the categories, so it is filled even when they are empty.
    fill_selector(rating, rating_items);
}

void StatusBar::set_patch_genres(const juce::StringArray& genres)
{
    if (genres.isEmpty())
        return;
    fill_selector(genre, genres);
    genres_present = true;
}

void StatusBar::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void StatusBar::resized()
{
    // Starting from no children means that a control which the new geometry leaves out is gone
    // without being hidden by name.
    removeAllChildren();
    const bool touch = nep_app::AppState::touch_form();
    const auto g = geometry(getWidth(), getHeight(), info_w, touch, nep_app::AppState::m_beta_version != 0, placed);
    if (g.strip_shown && presets_ui != nullptr)
    {
        presets_ui->setBounds(g.strip);
        presets_ui->setVisible(true);
        addAndMakeVisible(presets_ui);
        if (!strip_formatted)
        {
            // Set before the callback runs, so a layout that the callback triggers does not call
            // it a second time.
            strip_formatted = true;
            if (strip_placed)
                strip_placed(*presets_ui);
        }
    }
    if (g.info_shown)
        format_patch_info(g.info);
    if (g.help_shown)
    {
        help.setBounds(g.help);
        addAndMakeVisible(help);
    }
}

void StatusBar::format_patch_info(const juce::Rectangle<int>& area)
{
    const auto row = info_row(area, show_colour_button, mode_label_shown);
    // An item without a rectangle is skipped; it is off the bar because resized removed it
    // beforehand.
    auto place = [this](juce::Component& c, const std::optional<juce::Rectangle<int>>& b) {
        if (!b)
            return;
        addAndMakeVisible(c);
        c.setBounds(*b);
    };
    place(colour_button, row.colour_button);
    place(name_label, row.name);
    place(category, row.category);
    place(mode_label, row.mode_label);
    place(genre, row.genre);
    place(rating, row.rating);
}

// Listeners hear of a zoom once per drag, with the final value, as sliderValueChanged does
// nothing.
void StatusBar::sliderDragEnded(juce::Slider* slider)
{
    const float value = (float) slider->getValue();
    listeners.call([value](Listener& l) { l.zoom_updated(value); });
}

// Help toggles on a click, so the state read here is already the new one.
void StatusBar::buttonClicked(juce::Button* button)
{
    const bool on = button->getToggleState();
    listeners.call([on](Listener& l) { l.show_help(on); });
}

// Listeners get the position in the list, -1 for no selection, and not a rating. The last branch
// takes any box other than category and genre, so a fourth selector would need its own test.
void StatusBar::comboBoxChanged(juce::ComboBox* box)
{
    const int index = box->getSelectedItemIndex();
    if (box == &category)
        listeners.call([index](Listener& l) { l.category_updated(index); });
    else if (box == &genre)
        listeners.call([index](Listener& l) { l.genre_updated(index); });
    else
        listeners.call([index](Listener& l) { l.rating_updated(index); });
}
} // namespace nep_gui
