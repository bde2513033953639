/*
 * Arranges a section's controls as nested flex boxes: an inner box for each row and an outer one
 * that stacks the rows across the inner direction. simple_layout works out the free area,
 * simple_named_layout first turns parameter names into control indices, and both end in
 * place_grid. place_grid asks add_cell for each control's margins and height limits. Spacers and
 * null slots leave an empty cell, whereas a control that add_cell refuses leaves no gap at all.
 */
#include "gui/panels/UIComponent_Section.h"

#include "gui/widgets/MyTextButton.h"
#include "gui/widgets/Radio.h"
#include "midi/params/Parameter.h"

namespace nep_gui
{
namespace
{
constexpr float combo_side_margin = 3.0f;
constexpr float button_side_margin = 3.0f;
constexpr float row_gap = 2.0f;

/** A control takes a cell unless its parameter is hidden or of the plain (never shown) kind. */
bool takes_cell(const nep_midi::Parameter* p)
{
    // A control without a parameter does take a cell; only a known parameter can rule it out.
    return p == nullptr || (p->control_type != (int) Control_Kind::plain_slider && !p->hidden);
}

/** The parameter a section control stands for (inside a labelled control too). */
nep_midi::Parameter* bound_param_of(juce::Component* c)
{
    if (auto* labelled = dynamic_cast<LabeledControl*>(c))
        c = labelled->get_control();
    // A null component also ends up here and gives null, so empty slots can be passed in.
    auto* widget = dynamic_cast<UIControl*>(c);
    return widget != nullptr ? widget->param : nullptr;
}

// -1 means the property is absent, the same mark the factory uses for a font size that is not set.
int font_size_property(const juce::Component& c)
{
    const auto& v = c.getProperties()["font_size"];
    return v.isVoid() ? -1 : (int) v;
}
} // namespace

// Adds the control to the row and returns true, or adds nothing and returns false, in which case
// its neighbours share the space.
bool UIComponent_Section::add_cell(juce::FlexBox& row, juce::Component* control, float grow, int bottom)
{
    const float mc = (float) m_control_margin;
    // The sign of grow is a switch, its size the weight: 2 gives weight 2 with a fixed combo or
    // button height, -2 gives the same weight but lets the height stretch.
    const float g = std::abs(grow);
    // With a basis of 0 the space is split by weight alone: before margins, weights 1 and 3 get a
    // quarter and three quarters.
    auto item = [&](juce::Component& c) { return juce::FlexItem(c).withFlex(g, 1.0f, 0.0f); };
    auto fix_height = [&](juce::FlexItem& it, int h) {
        // Equal minimum and maximum pin the height.
        if (grow >= 0.0f)
            it.minHeight = it.maxHeight = (float) h;
    };

    if (auto* labelled = dynamic_cast<LabelMultiCombo*>(control))
    {
        if (!takes_cell(labelled->get_param()))
            return false;
        const int f = font_size_property(labelled->m_combo);
        // Margins run top, right, bottom, left, so this puts 3 pixels at each side.
        auto it = item(*labelled).withMargin({ 0.0f, combo_side_margin, 0.0f, combo_side_margin });
        fix_height(it, panel_rules::combo_cell_height(f, (int) labelled->m_label_size));
        // Changes the widget as well as its cell: the box inside gets a height from the same font
        // size, so the two have to be kept in step.
        labelled->m_combo.box_height = panel_rules::labelled_combo_box_height(f);
        row.items.add(it);
        return true;
    }
    if (auto* labelled = dynamic_cast<LabelSlider*>(control))
    {
        if (!takes_cell(labelled->get_param()))
            return false;
        row.items.add(item(*labelled).withMargin({ 0.0f, mc, (float) bottom, mc }));
        return true;
    }
    if (auto* labelled = dynamic_cast<LabelNoteSlider*>(control))
    {
        if (!takes_cell(labelled->get_param()))
            return false;
        row.items.add(item(*labelled).withMargin({ 0.0f, mc, (float) bottom, mc }));
        return true;
    }
    if (auto* radio = dynamic_cast<Radio*>(control))
    {
        row.items.add(item(*radio).withMargin({ 0.0f, mc, (float) bottom, mc }));
        return true;
    }
    if (auto* slider = dynamic_cast<MySlider*>(control))
    {
        auto* p = slider->param;
        if (!takes_cell(p))
            return false;
        // A slider with no parameter fills its cell without margins.
        row.items.add(p != nullptr ? item(*slider).withMargin({ 0.0f, mc, (float) bottom, mc })
                                   : item(*slider));
        return true;
    }
    if (auto* combo = dynamic_cast<MultiCombo*>(control))
    {
        if (!takes_cell(combo->param))
            return false;
        auto it = item(*combo).withMargin({ 0.0f, combo_side_margin, 0.0f, combo_side_margin });
        fix_height(it, panel_rules::combo_cell_height(font_size_property(*combo), combo->get_label_h()));
        row.items.add(it);
        return true;
    }
    if (auto* button = dynamic_cast<MyTextButton*>(control))
    {
        const float m = (float) m_button_margin;
        // The bottom margin adds to the button's own: a margin of 2 and a bottom of 5 leave 2
        // above and 7 below.
        auto it = item(*button).withMargin({ m, button_side_margin, m + (float) bottom, button_side_margin });
        // A font size of -1 sets no height limits, and the button then takes the height of its
        // row.
        if (button->font_size != -1)
        {
            it.minHeight = (float) panel_rules::text_button_height(button->font_size);
            if (grow >= 0.0f)
                it.maxHeight = it.minHeight;
        }
        row.items.add(it);
        return true;
    }
    return false;
}

void UIComponent_Section::simple_layout(juce::FlexBox::Direction direction,
                                        std::vector<std::vector<float>> rows, std::vector<float> row_sizes,
                                        std::vector<int> index_list, std::vector<int> bottom_margins,
                                        juce::Rectangle<int> area, bool, bool)
{
    const auto body = draw_label();
    // No room is left for controls, so they keep their old bounds.
    if (body.getWidth() == 0 || body.getHeight() == 0)
        return;
    // An area of zero width means "not given" and is replaced by the space draw_label returned.
    place_grid(direction, rows, row_sizes, index_list, bottom_margins, area.getWidth() != 0 ? area : body);
}

void UIComponent_Section::place_grid(juce::FlexBox::Direction direction,
                                     const std::vector<std::vector<float>>& rows,
                                     const std::vector<float>& row_sizes, const std::vector<int>& index_list,
                                     const std::vector<int>& bottom_margins, juce::Rectangle<int> area)
{
    const auto cells = panel_rules::grid_cells(rows, m_section_controls.size(), index_list);
    // The outer items refer to the row boxes by address. Holding each box through a pointer keeps
    // that address fixed while the vector grows, and the boxes must live until performLayout is
    // done.
    std::vector<std::unique_ptr<juce::FlexBox>> boxes;
    juce::FlexBox outer;
    outer.flexDirection = direction == juce::FlexBox::Direction::row ? juce::FlexBox::Direction::column
                                                                     : juce::FlexBox::Direction::row;

    for (size_t i = 0; i < cells.size(); ++i)
    {
        const auto& cell = cells[i];
        // A new box starts whenever the row number changes, which relies on the cells of one row
        // standing next to each other.
        if (i == 0 || cells[i - 1].row != cell.row)
        {
            boxes.push_back(std::make_unique<juce::FlexBox>());
            boxes.back()->flexDirection = direction;
        }
        auto& row = *boxes.back();
        // Margins are looked up by position; positions past the end of the list get 0.
        const int b =
            cell.position < (int) bottom_margins.size() ? bottom_margins[(size_t) cell.position] : 0;
        auto* control = cell.control >= 0 ? m_section_controls[cell.control] : nullptr;
        if (cell.spacer || control == nullptr || !add_cell(row, control, cell.grow, b))
        {
            if (cell.spacer || control == nullptr)
                row.items.add(
                    juce::FlexItem()
                        .withFlex(std::abs(cell.grow), 1.0f, 0.0f)
                        .withMargin({ 0.0f, (float) m_control_margin, (float) b, (float) m_control_margin }));
        }

        const bool row_ends = i + 1 == cells.size() || cells[i + 1].row != cell.row;
        if (row_ends)
        {
            // Rows without a given size weigh 1: sizes {2} for three rows give 2, 1, 1, so the
            // first takes about half.
            const float grow = cell.row < (int) row_sizes.size() ? row_sizes[(size_t) cell.row] : 1.0f;
            // Only rows that run sideways are set apart, and the last one has no gap below it.
            const bool gap = direction == juce::FlexBox::Direction::row && cell.row != (int) rows.size() - 1;
            outer.items.add(juce::FlexItem(row)
                                .withFlex(grow, 1.0f, 0.0f)
                                .withMargin({ 0.0f, 0.0f, gap ? row_gap : 0.0f, 0.0f }));
        }
    }
    // Lays out the nested row boxes too, and only now do the components get their bounds.
    outer.performLayout(area.toFloat());
}

void UIComponent_Section::simple_named_layout(juce::FlexBox::Direction, std::vector<std::vector<float>> rows,
                                              juce::StringArray names, std::vector<float>,
                                              std::vector<int> bottom_margins, juce::Rectangle<int> area,
                                              bool, bool)
{
    // Each name is completed with the section key and compared with the full parameter names; the
    // first match supplies the index, and a name without a match adds none.
    std::vector<int> index_list;
    for (auto& name : names)
    {
        const auto key = m_section_key + "/" + name;
        int count = 0;
        for (auto* c : m_section_controls)
        {
            auto* p = bound_param_of(c);
            if (p == nullptr)
                continue;
            if (p->name == key)
            {
                index_list.push_back(count);
                break;
            }
            ++count;
        }
    }
    // Row sizes are left empty, so place_grid gives each row the weight 1.
    simple_layout(juce::FlexBox::Direction::column, rows, {}, index_list, bottom_margins, area);
}
} // namespace nep_gui
