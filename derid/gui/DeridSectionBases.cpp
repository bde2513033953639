/*
 * Carries what the single-instance and the numbered section panels share: title metrics, the row
 * of header buttons and two ways of placing controls. A header press runs from
 * `Header_Buttons::buttonClicked` through the section's virtual `custom_button_pressed` to the
 * synth page, which receives the section's plain prefix, an index and the toggle state. Setting
 * buttons only creates them; they get their bounds when `draw_label` runs, which `grid_layout`
 * calls first on each resize. The phone title sets the vertical label flag, and with it
 * `draw_label` no longer places the header buttons.
 */
#include "derid/gui/DeridSectionBases.h"

#include <vector>

#include "app/AppState.h"
#include "derid/gui/DeridSynthMain.h"
#include "gui/panels/LabeledControl.h"
#include "gui/widgets/LookAndFeelKeys.h"
#include "midi/params/Parameter.h"

namespace nep_tv::Derid
{
namespace
{
const juce::Colour header_button_colour{ 0xFF303030 };

// Asks for the touch form on each call instead of caching it, so the size getters below follow its
// current value.
synth_page::Header_Metrics metrics()
{
    return synth_page::header_metrics(nep_app::AppState::touch_form());
}
} // namespace

void apply_title_row(nep_gui::UIComponent_Section& s)
{
    // The casts give both list elements one type, which the braced list needs for `auto*`
    // iteration.
    for (auto* b : { static_cast<juce::Button*>(&s.m_ab_button), static_cast<juce::Button*>(&s.m_opt_button) })
        b->getProperties().set(nep_gui::laf_keys::button_font_size, s.get_button_font_size());
    s.getProperties().set(nep_gui::laf_keys::own_title_row, true);
}

void attach_engine(nep_gui::UIComponent_Section& s, SynthMain* page, nep_midi::MIDIProcessor* midi_proc)
{
    // The page takes precedence and `midi_proc` is then ignored. Without a page the section keeps
    // its own main GUI, and with neither argument it is left as it was.
    if (page != nullptr)
        s.init(page->get_main_gui(), page->get_midi_proc());
    else if (midi_proc != nullptr)
        s.init(s.get_main_gui(), midi_proc);
}

bool read_os2(nep_gui::UIComponent_Section& section, nep_gui::UIComponent_Base* page)
{
    // The choice depends on the page's presence alone: a page without a state yields false and
    // does not fall back to the section's state.
    auto* state = page != nullptr ? page->get_app_state() : section.get_app_state();
    return state != nullptr && state->get_switch("os_2.0");
}

void grid_layout(nep_gui::UIComponent_Section& s)
{
    // Has to come first: it returns the body that the grid is measured against, and through the
    // overrides below it also places the header buttons.
    const auto body = s.draw_label();
    int n = 0;
    for (int i = 0; i < s.m_section_controls.size(); ++i)
    {
        // Parameters and controls are matched by index. A control without a parameter still counts
        // as a cell, while plain sliders and hidden parameters do not, so the grid is sized
        // without them.
        auto* p = i < s.m_params.size() ? s.m_params[i] : nullptr;
        if (s.m_section_controls[i] != nullptr &&
            (p == nullptr || (p->control_type != (int) nep_gui::Control_Kind::plain_slider && !p->hidden)))
            ++n;
    }
    const auto rows = synth_page::control_grid(n, body.getWidth(), body.getHeight());
    if (!rows.empty())
        s.simple_layout(juce::FlexBox::Direction::row, rows, {}, {}, {}, {});
}

void apply_phone_title(nep_gui::UIComponent_Section& s)
{
    s.m_title_buttons = false;
    s.m_ab_button.setColour(juce::TextButton::buttonColourId, juce::Colours::grey);
    s.m_opt_button.setColour(juce::TextButton::buttonColourId, juce::Colours::grey);
    const bool has_title = s.m_title_label.getText().isNotEmpty();
    s.m_show_label = has_title;
    s.m_title_label.setVisible(has_title);
    s.m_vertical_label = true;
}

//==============================================================================================

Header_Buttons::Header_Buttons(juce::Component& o, Pressed p) : owner(o), pressed(std::move(p)) {}

Header_Buttons::~Header_Buttons() = default;

// Old buttons are deleted here, so pointers from `button()` and any toggle states are lost with
// each call. The new ones have no bounds until `place` runs.
void Header_Buttons::set(const juce::StringArray& names, const juce::Array<float>& w, int font_size)
{
    m_names = names;
    widths = w;
    buttons.clear();
    for (const auto& name : names)
    {
        auto* b = buttons.add(new nep_gui::MyTextButton(name, nullptr));
        b->setButtonText(name);
        b->setColour(juce::TextButton::buttonColourId, header_button_colour);
        b->font_size = font_size;
        b->setWantsKeyboardFocus(false);
        b->addListener(this);
        // A nameless entry still gets a button, kept out of the owner and disabled, so that it
        // takes up its width as a gap and the indices of the others still match `names`.
        if (name.isNotEmpty())
            owner.addAndMakeVisible(b);
        else
            b->setEnabled(false);
    }
}

// Walks from the last button to the first, leaving 2 pixels to the right of each. With right 200,
// button width 30 and widths {1, 1.5}, the last is 45 wide at x 153, the first 30 wide at x 121,
// and `left()` gives 121.
void Header_Buttons::place(int right, int top, int height, int button_width)
{
    int x = right;
    for (int i = buttons.size(); --i >= 0;)
    {
        const float rel = i < widths.size() ? widths[i] : 1.0f;
        const int w = (int) (rel * (float) button_width);
        x -= w + 2;
        buttons[i]->setBounds(x, top, w, height);
    }
    m_left = x;
}

void Header_Buttons::buttonClicked(juce::Button* b)
{
    const int index = buttons.indexOf(static_cast<nep_gui::MyTextButton*>(b));
    if (index >= 0 && pressed)
        pressed(index, b->getToggleState());
}

//==============================================================================================

UIComponent_Section::UIComponent_Section(nep_app::AudioApp_Interface* app, SynthMain* page,
                                         const juce::String& prefix, const juce::String& title, int section,
                                         const Options& options)
    : nep_gui::UIComponent_Section(app, prefix, title, section, options), m_page(page),
      m_header_buttons(*this, [this](int index, bool state) { custom_button_pressed(index, state); })
{
    // During construction the virtual font size getter resolves to this class's version, so a
    // panel's own override has no effect on this call.
    apply_title_row(*this);
}

UIComponent_Section::~UIComponent_Section() = default;

void UIComponent_Section::init_section()
{
    m_os2 = read_os2(*this, m_page);
    if (nep_app::AppState::m_phone)
        apply_phone_title(*this);
}

int UIComponent_Section::get_section_label_font_size() const
{
    return metrics().label_font_size;
}

int UIComponent_Section::get_section_label_height_adjust() const
{
    return metrics().label_height_adjust;
}

int UIComponent_Section::get_button_font_size() const
{
    return metrics().button_font_size;
}

int UIComponent_Section::get_button_width() const
{
    return metrics().button_width;
}

void UIComponent_Section::set_header_buttons(const juce::StringArray& names, const juce::Array<float>& widths)
{
    m_header_buttons.set(names, widths, get_button_font_size());
}

void UIComponent_Section::custom_button_pressed(int index, bool state)
{
    // Passes the button position unchanged, unlike the numbered sections, which subtract 1.
    if (m_page != nullptr)
        m_page->custom_button_pressed(m_plain_prefix, index, state);
}

juce::Rectangle<int> UIComponent_Section::draw_label()
{
    const auto body = nep_gui::UIComponent_Section::draw_label();
    // One pixel more than the margin stays free above and below: a strip of 24 with margin 2 gives
    // top 3 and height 18.
    if (m_show_label && !m_vertical_label)
        m_header_buttons.place(m_label_right - 2, m_flex_margin_y + 1, title_strip_size() - 2 * m_flex_margin_y - 2,
                               get_button_width());
    return body;
}

void UIComponent_Section::resized()
{
    grid_layout(*this);
}

//==============================================================================================

UIComponent_Section::Options UIComponent_AutoSection::numbered(const Options& options, int instance)
{
    // Works on a copy, so the caller's options stay unchanged. `instance` counts from 0, and the
    // base of 1 makes instance 0 show as number 1.
    auto o = options;
    o.index = instance;
    o.number_base = 1;
    o.number_in_name = true;
    o.space_before_number = true;
    o.number_in_prefix = true;
    return o;
}

UIComponent_AutoSection::UIComponent_AutoSection(nep_app::AudioApp_Interface* app, SynthMain* page,
                                                 const juce::String& family_prefix, int instance,
                                                 int instance_count, const juce::String& title,
                                                 int first_section_number, const Options& options)
    : nep_gui::UIComponent_Section(app, family_prefix, title, first_section_number, numbered(options, instance)),
      m_page_count(instance_count), m_page(page),
      m_header_buttons(*this, [this](int index, bool state) { custom_button_pressed(index, state); })
{
    apply_title_row(*this);
    m_os2 = read_os2(*this, m_page);
    if (nep_app::AppState::m_phone)
        apply_phone_title(*this);
}

UIComponent_AutoSection::~UIComponent_AutoSection() = default;

int UIComponent_AutoSection::get_section_label_font_size() const
{
    return metrics().label_font_size;
}

int UIComponent_AutoSection::get_section_label_height_adjust() const
{
    return metrics().label_height_adjust;
}

int UIComponent_AutoSection::get_button_font_size() const
{
    return metrics().button_font_size;
}

int UIComponent_AutoSection::get_button_width() const
{
    return metrics().button_width;
}

void UIComponent_AutoSection::populate_custom_buttons(bool redraw)
{
    const auto family = synth_page::family_of_group(m_plain_prefix);
    const bool expanded = m_page != nullptr && family.has_value() && m_page->is_expanded(*family);
    // The rebuild drops the toggle states, hence they are set again below.
    m_header_buttons.set(synth_page::instance_header_buttons(expanded, m_page_count), {}, get_button_font_size());
    if (!expanded)
    {
        // Button 0 is "Auto", so instance index 2 owns button 3. The check above 0 keeps an index
        // of -1 from marking "Auto" as the instance's own button.
        if (auto* own = m_header_buttons.button(m_options.index + 1); own != nullptr && m_options.index + 1 > 0)
            own->setToggleState(true, juce::dontSendNotification);
        auto* automatic = m_header_buttons.button(0);
        automatic->setClickingTogglesState(true);
        automatic->setToggleState(m_auto, juce::dontSendNotification);
    }
    // Gives the newly made buttons their bounds; a caller passing false has to get `draw_label`
    // run later.
    if (redraw)
        draw_label();
}

void UIComponent_AutoSection::set_auto(bool on)
{
    m_auto = on;
    // The name check leaves the first button alone when it is not "Auto", as in the expanded view.
    // `m_auto` is stored regardless, and `populate_custom_buttons` shows it after the type
    // collapses.
    if (m_header_buttons.size() > 0 && m_header_buttons.names()[0] == "Auto")
        m_header_buttons.button(0)->setToggleState(on, juce::dontSendNotification);
}

void UIComponent_AutoSection::custom_button_pressed(int index, bool state)
{
    // Shifts past "Auto", which reports -1, so that number button 1 reports instance 0.
    if (m_page != nullptr)
        m_page->custom_button_pressed(m_plain_prefix, index - 1, state);
}

void UIComponent_AutoSection::ping_param(nep_midi::Parameter* parameter)
{
    if (parameter == nullptr)
        return;
    const auto target = synth_page::ping_target(parameter->name);
    if (m_page != nullptr)
    {
        // A modulation slot is shown through the page's single mod view; any other target goes the
        // way of a header press with state true, using the target's group and not this section's
        // prefix.
        if (target.mod_slot)
            m_page->show_single_mod(true, -1, target.index);
        else
            m_page->custom_button_pressed(target.group, target.index, true);
    }
    // The index is -1 for a parameter of another section: the page has then still switched its
    // view, but nothing flashes here.
    const int i = m_params.indexOf(parameter);
    if (i >= 0 && i < m_section_controls.size())
        if (auto* labelled = dynamic_cast<nep_gui::LabeledControl*>(m_section_controls[i]))
            labelled->ping();
}

void UIComponent_AutoSection::resized()
{
    grid_layout(*this);
}

juce::Rectangle<int> UIComponent_AutoSection::draw_label()
{
    const auto body = nep_gui::UIComponent_Section::draw_label();
    if (m_show_label && !m_vertical_label)
        m_header_buttons.place(m_label_right - 2, m_flex_margin_y + 1, title_strip_size() - 2 * m_flex_margin_y - 2,
                               get_button_width());
    return body;
}

void layout_strip(const juce::Array<juce::Component*>& items, juce::Rectangle<int> area, bool single, int selected,
                  int rows, int columns, int gap, bool gaps_between_only)
{
    if (single)
    {
        // A `selected` outside the list hides every item. Hidden items keep their old bounds.
        for (int i = 0; i < items.size(); ++i)
        {
            items[i]->setVisible(i == selected);
            if (i == selected)
                items[i]->setBounds(area);
        }
        return;
    }
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    // Sized up front because each `FlexItem` made from a row refers to that box by address;
    // growing the vector later would leave the column pointing at moved rows.
    std::vector<juce::FlexBox> row_boxes((size_t) rows);
    for (int r = 0; r < rows; ++r)
    {
        row_boxes[(size_t) r].flexDirection = juce::FlexBox::Direction::row;
        // Cells run row by row. JUCE's array yields null past its end, so a short list just leaves
        // cells out and the remaining items of that row widen: three items on 2 × 2 give the third
        // a full row. Items beyond `rows * columns` are not touched.
        for (int c = 0; c < columns; ++c)
            if (auto* item = items[r * columns + c])
            {
                const bool last_column = c == columns - 1, last_row = r == rows - 1;
                // With gaps only between cells, three columns and a gap of 4 in a width of 308
                // give 100 pixels each, the last ending flush with the area.
                const float right = gaps_between_only && last_column ? 0.0f : (float) gap;
                const float bottom = gaps_between_only && last_row ? 0.0f : (float) gap;
                row_boxes[(size_t) r].items.add(
                    juce::FlexItem(*item).withFlex(1.0f, 1.0f, 0.0f).withMargin({ 0, right, bottom, 0 }));
                item->setVisible(true);
            }
        column.items.add(juce::FlexItem(row_boxes[(size_t) r]).withFlex(1.0f));
    }
    column.performLayout(area);
}

} // namespace nep_tv::Derid
