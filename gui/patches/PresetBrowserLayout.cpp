/*
 * Gathers the panel's state into plain input structures, lets panel_visibility() and
 * panel_layout() decide, and applies the answers to the child components. Visibility and position
 * are separate passes: resized() places children whether or not they are shown, and
 * set_child_visibility() moves nothing. Both read the same category, genre and rating
 * availability, so a change in any of these needs both to run.
 */
#include "gui/patches/PresetBrowser.h"

#include "app/AppState.h"
#include "gui/patches/BrowserRules.h"

// What the panel shows and where.
namespace nep_gui
{
using namespace browser_rules;

void PresetBrowser::set_child_visibility()
{
    Panel_Visibility_Input in;
    in.db_mode = m_db_mode;
    in.source = m_mode.getText();
    in.categories = categories_available();
    in.genres = genres_available();
    in.show_category = m_show_category;
    in.show_genre = m_show_genre;
    in.show_rating = m_show_rating;
    auto* state = get_app_state();
    // Without an application state the rating filter counts as switched off.
    in.rating_switch = state != nullptr && state->get_switch("browser_has_rating");
    const auto v = panel_visibility(in);

    m_left.setVisible(v.left_pane);
    m_path_list.setVisible(v.path_list);
    m_mode.setVisible(true);
    m_db.setVisible(true);
    m_category.setVisible(v.category);
    m_genre.setVisible(v.genre);
    m_rating.setVisible(v.rating);
    // The pack list, colour list, search field and its caption appear and vanish together.
    for (juce::Component* c : { (juce::Component*) &m_pack, (juce::Component*) &m_colour,
                                (juce::Component*) &m_filter, (juce::Component*) &m_filter_label })
        c->setVisible(v.pack);
}

void PresetBrowser::resized()
{
    Panel_Layout_Input in;
    in.bounds = getLocalBounds();
    in.organiser = m_organiser;
    in.categories = categories_available();
    in.genres = genres_available();
    auto* state = get_app_state();
    in.rating = state != nullptr && state->get_switch("browser_has_rating");
    in.custom_filters = m_custom_filters.size();
    const auto l = panel_layout(in);

    const std::pair<juce::Component*, juce::Rectangle<int>> placed[] = {
        { &m_mode, l.mode },
        { &m_db, l.db },
        { &m_organise, l.organise },
        { &m_category, l.category },
        { &m_genre, l.genre },
        { &m_pack, l.pack },
        { &m_filter_label, l.caption },
        { &m_filter, l.search },
        { &m_rating, l.rating },
        { &m_colour, l.colour },
        { &m_left, l.left },
        { &m_right, l.right },
        { &m_selection_hint, l.selection_hint },
        { &m_drag_hint, l.drag_hint },
    };
    // Hidden children get their bounds too, so showing one later needs no new layout.
    for (const auto& [c, r] : placed)
        c->setBounds(r);
    // Both counts limit the loop, so a filter without a computed place keeps its old bounds and a
    // spare place is ignored.
    for (int k = 0; k < m_custom_filters.size() && k < (int) l.custom.size(); ++k)
        m_custom_filters[k]->setBounds(l.custom[(size_t) k]);
    // The folder list takes the left pane's place.
    m_path_list.setBounds(l.left);
}

void PresetBrowser::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}
} // namespace nep_gui
