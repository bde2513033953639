/*
 * Draws and runs a titled section: a header strip with the title, A/B, options, combo and custom
 * buttons, above or beside a body for the controls. set_options resolves the section's key and
 * number and enters it in the window's lists; the init, reset and random buttons then act on
 * parameters by that number. A colour travels from a palette index through set_label_colour to the
 * title and buttons, and as component properties to the look-and-feel. draw_label and paint derive
 * their offsets from the same strip size, so they have to change together.
 */
#include "gui/panels/UIComponent_Section.h"

#include "gui/widgets/Radio.h"

#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/widgets/LookAndFeel.h"
#include "gui/widgets/LookAndFeelKeys.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"

namespace nep_gui
{
namespace
{
const juce::Colour header_button_colour{ 0xFF303030 };
const juce::Colour default_section_colour{ 0xFF303030 };
const juce::Colour body_light{ 0xFF181818 };
const juce::Colour body_dark{ 0xFF101010 };
const juce::Colour dimmed_title{ 0xFF808080 };
const juce::Colour mobile_frame{ 0xFF404040 };
// Stands in when get_section_label_font_size reports -1.
constexpr int default_label_font_size = 20;
constexpr float dimmed_header_opacity = 0.6f;
} // namespace

// Shared by all sections and read when a colour is applied, so a new value shows in a section only
// after its set_label_colour has run again.
float UIComponent_Section::m_ui_dim = 1.0f;

UIComponent_Section::UIComponent_Section(nep_app::AudioApp_Interface* app, const juce::String& prefix,
                                         const juce::String& name, int section, const Options& options)
    : UIComponent_Base(app, name), m_display_name(name), m_title_label("Section:" + name, name, false, this)
{
    // This has to come before set_options: it resets both label colours to transparent and would
    // wipe the section colour that set_options applies.
    set_up_title_label();
    set_options(prefix, section, options);
}

UIComponent_Section::UIComponent_Section(SynthMain_Interface& synth, const juce::String& prefix,
                                         const juce::String& name, int section, const Options& options)
    : UIComponent_Base(synth.get_app(), name), m_synth_main(&synth), m_display_name(name),
      m_title_label("Section:" + name, name, false, this)
{
    set_up_title_label();
    set_options(prefix, section, options);
}

void UIComponent_Section::set_up_title_label()
{
    m_title_label.setEditable(false);
    m_title_label.setWantsKeyboardFocus(false);
    // Shift shows (and a click then does) "Rand Dials", Command "Rand All".
    m_title_label.modifier_texts[MyLabel::shift] = "Rand Dials";
    m_title_label.modifier_texts[MyLabel::command] = "Rand All";
    for (int slot : { MyLabel::shift, MyLabel::command, MyLabel::shift_command })
        m_title_label.modifier_colours[(size_t) slot] = juce::Colour(title_modifier_colour);
    // Slot 0 later receives the title colour in set_label_colour, slot 1 the exclusion colour in
    // label_clicked.
    m_title_label.normal_colours = { juce::Colours::transparentBlack, juce::Colours::transparentBlack };
    // The callback returns true only when the press toggled A/B.
    m_title_label.press_callback = [this](juce::Point<float> p) { return ab_area_pressed(p); };
    // The mark says what it is whether or not it answers yet.
    m_title_label.tooltip_at = [this](juce::Point<float> p) {
        // Outside the mark there is no tip. On it there are three: A/B on, A/B off with edits
        // present, and A/B off with none, the state in which a press does nothing.
        if (!ab_area_at(p))
            return juce::String();
        if (m_ab_active)
            return juce::String(ab_zone_tip_on);
        return juce::String(is_dirty(true) ? ab_zone_tip_off : ab_zone_tip_clean);
    };
}

// Copies the drawing state into component properties, where the look-and-feel can read it without
// knowing this class. A field added for drawing has to be copied here as well, or it stays at its
// old value there.
void UIComponent_Section::sync_look_properties()
{
    auto& props = getProperties();
    props.set(laf_keys::section, true);
    laf_keys::set_colour(*this, laf_keys::section_colour, m_section_colour);
    props.set(laf_keys::palette_index, m_palette_index);
    props.set(laf_keys::dimmed, m_dimmed);
    props.set(laf_keys::ab_active, m_ab_active);
    props.set(laf_keys::title_on_top, m_show_label && !m_vertical_label);
    props.set(laf_keys::title_options, true); // set once `set_options` has run
    m_title_label.getProperties().set(laf_keys::section_title, true);
}

// With A/B off and nothing edited the mark does not answer. Once A/B is on it answers even if the
// section is no longer dirty, so it can be switched off again.
bool UIComponent_Section::ab_area_answers(juce::Point<float> position)
{
    return ab_area_at(position) && (m_ab_active || is_dirty(true));
}

// Tests the point against the mark a skin draws inside the title. The area comes from the
// renderer, because under a skin the real A/B button is given empty bounds and cannot be hit. It
// is false without a renderer, without A/B, and for a hidden or vertical title.
bool UIComponent_Section::ab_area_at(juce::Point<float> position)
{
    auto* renderer = TonvaneLookAndFeel::current_renderer();
    if (!m_options.has_ab || !m_show_label || m_vertical_label || renderer == nullptr)
        return false;
    // While the titles pick sections for randomising or morphing, a click on one picks.
    if (auto* state = get_app_state();
        state != nullptr && (state->rand_exclusion_mapping || state->morph_exclusion_mapping))
        return false;
    auto text = m_title_label.getText();
    // The leading "*" marks edits. Measuring "*Filter" as "Filter" keeps the area in the same
    // place whether or not the section is dirty.
    if (text.startsWith("*"))
        text = text.substring(1);
    const auto area =
        renderer->get_section_ab_area(m_title_label.getLocalBounds().toFloat(), text, m_title_label.getFont(),
                                      m_title_label.getJustificationType());
    return area.contains(position);
}

bool UIComponent_Section::ab_area_pressed(juce::Point<float> position)
{
    // Shift and Command clicks on the title randomise; the right button opens no A/B.
    const auto mods = juce::ModifierKeys::currentModifiers;
    if (mods.isShiftDown() || mods.isCommandDown() || mods.isPopupMenu() || !ab_area_answers(position))
        return false;
    const bool on = !m_ab_active;
    // Set silently, since a notification would reach buttonClicked and run process_ab a second
    // time.
    m_ab_button.setToggleState(on, juce::dontSendNotification);
    process_ab(on, false);
    m_title_label.repaint();
    return true;
}

UIComponent_Section::~UIComponent_Section()
{
    // The popup is a member that may sit in another component, so its modal state is ended and it
    // is detached before it is destroyed.
    if (m_values_popup.isCurrentlyModal())
        m_values_popup.exitModalState(0);
    if (auto* host = m_values_popup.getParentComponent())
        host->removeChildComponent(&m_values_popup);
    // The section leaves the window's lists; its destination callbacks go with its listener token.
    if (m_main_gui != nullptr)
    {
        // The window's lists hold plain pointers that would dangle after this. If the window went
        // first, the watched pointer is null and there is nothing to leave.
        m_main_gui->m_sections.removeFirstMatchingValue(this);
        m_main_gui->m_section_labels.removeFirstMatchingValue(&m_title_label);
    }
    m_title_label.removeListener(this);
    for (int i = m_section_controls.size(); --i >= 0;)
        m_section_controls.remove(i);
}

bool UIComponent_Section::desktop() const
{
    return !nep_app::AppState::m_phone && !nep_app::AppState::m_tablet;
}

void UIComponent_Section::set_options(const juce::String& prefix, int section, const Options& options)
{
    m_options = options;
    m_plain_prefix = prefix;
    // Comes first because the instance handed to section_names below is read back from
    // m_synth_instance.
    set_synth_instance(options.instance);

    auto* window = get_main_gui();
    // With fewer than two instances -1 is passed on, whatever the options say; with two or more
    // the section's own number goes through.
    int instance = -1;
    if (window != nullptr && window->m_num_instances >= 2)
        instance = m_synth_instance;
    auto* params = get_parameters();
    const auto names = panel_rules::section_names(prefix, m_display_name, section, options,
                                                  window != nullptr ? window->m_num_instances : 1, instance,
                                                  params != nullptr ? params->part_path_base : juce::String(),
                                                  window != nullptr ? window->m_first_instance : 0);
    m_section_key = names.section_key;
    m_section = names.section;
    m_display_name = names.display_name;
    if (names.numbered)
    {
        // The label was built with the plain name, so the resolved one is written again. With the
        // title text hidden, a dirty section still shows a lone "*".
        m_title_label.setText((is_dirty(true) ? "*" : "") +
                                  (m_show_title_text ? m_display_name : juce::String()),
                              juce::dontSendNotification);
        setName(m_display_name);
    }
    if (options.has_load_save)
        m_values_index = names.values_index;
    // A result of -1 leaves the instance and the palette index at the values they already had.
    if (names.instance != -1)
    {
        m_instance = names.instance;
        m_palette_index = names.palette_index;
    }

    // All four are added hidden and shown case by case: the title just below, A/B if the options
    // ask for it, the combo once set_combo_contents gives it items.
    addChildComponent(m_title_label);
    addChildComponent(m_ab_button);
    addChildComponent(m_title_combo);
    addChildComponent(m_opt_button);
    m_title_combo.setColour(juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    m_show_label = true;
    m_title_label.setVisible(true);
    m_title_label.addListener(this);
    m_title_combo.addListener(this);

    if (!desktop())
        for (auto* b : { &m_rand_button, &m_init_button, &m_reset_button })
        {
            addAndMakeVisible(b);
            b->addListener(this);
            b->setColour(juce::TextButton::buttonColourId, juce::Colours::grey);
        }
    if (nep_app::AppState::m_phone)
        m_small_opt_button = true;
    if (options.has_ab)
    {
        m_ab_button.setVisible(true);
        m_ab_button.setClickingTogglesState(true);
        m_ab_button.addListener(this);
    }

    // The size in the options wins over the window's global one; -1 means unset, and if both are
    // unset the field keeps its value.
    if (options.label_font_size != -1)
        m_label_font_size = options.label_font_size;
    else if (window != nullptr && window->get_global_label_font_size() != -1)
        m_label_font_size = window->get_global_label_font_size();

    if (window != nullptr)
    {
        int height = get_section_label_font_size();
        if (height == -1)
            height = default_label_font_size;
        m_title_label.setFont(juce::Font(panel_rules::limited_font_height((float) height)));
        // Adding only when absent lets this run more than once, and the destructor can then remove
        // a single entry from each list.
        window->m_section_labels.addIfNotAlreadyThere(&m_title_label);
        window->m_sections.addIfNotAlreadyThere(this);
    }

    const auto button_colour = !desktop() && !m_title_buttons ? juce::Colours::grey : header_button_colour;
    m_ab_button.setColour(juce::TextButton::buttonColourId, button_colour);
    m_opt_button.setColour(juce::TextButton::buttonColourId, button_colour);
    // A provisional colour, in place until a palette index is applied, for instance by
    // ui_post_create.
    set_label_colour(default_section_colour);
    setup_label_menu();
    sync_look_properties();
}

// Stores a copy and has each parameter call back into this section. Entries with a null parameter
// stay in the list without a callback, so positions match those of the caller's vector.
void UIComponent_Section::set_dest_params(const std::vector<DestParam>& params)
{
    m_dest_params = params;
    for (auto& d : m_dest_params)
        if (d.param != nullptr)
            d.param->set_value_updated_callback(this, 1, true);
}

void UIComponent_Section::set_label_colour(juce::Colour colour, float)
{
    // Two forms are kept: the title colour, which takes m_ui_dim into account and fills the plain
    // header, and the colour as given, which goes to the renderer and the buttons.
    m_title_colour = panel_rules::title_background(colour, m_ui_dim);
    m_section_colour = colour;
    m_title_label.normal_colours[0] = m_title_colour;
    // The label shows its current colour slot (slot 1 is the mapping highlight).
    const auto shown = m_title_label.normal_colours[(size_t) (m_title_label.colour_index & 1)];
    // Only slot 0 was rewritten, so a title showing its exclusion highlight from slot 1 keeps it
    // through a change of section colour.
    m_title_label.set_background(shown);
    if (desktop())
    {
        m_ab_button.setColour(juce::TextButton::textColourOffId, juce::Colours::lightgrey);
        m_opt_button.setColour(juce::TextButton::textColourOffId, juce::Colours::lightgrey);
        m_ab_button.setColour(juce::TextButton::textColourOnId, juce::Colours::black);
        // On, A/B shows the section's colour behind its black text.
        m_ab_button.setColour(juce::TextButton::buttonOnColourId, colour.brighter(0.4f));
    }
    else
    {
        // On touch forms, A/B inside the title carries the section colour in its text; elsewhere
        // the button itself takes the colour.
        if (m_title_buttons && m_ab_in_title)
        {
            m_ab_button.setColour(juce::TextButton::textColourOffId, colour);
            m_ab_button.setColour(juce::TextButton::textColourOnId, juce::Colours::black);
        }
        else
            m_ab_button.set_colour(colour, panel_rules::button_off_factor);
        if (m_title_buttons)
            m_opt_button.setColour(juce::TextButton::textColourOffId, colour);
        if (m_title_buttons && !m_ab_in_title)
            m_ab_button.setColour(juce::TextButton::textColourOnId, juce::Colours::black);
        for (auto* b : { &m_rand_button, &m_init_button, &m_reset_button })
            b->set_colour(colour, panel_rules::button_off_factor);
    }
    // These read m_section_colour, so they follow its assignment above.
    for (auto* b : m_custom_buttons)
        colour_custom_button(*b);
    sync_look_properties();
    label_colour_changed();
}

void UIComponent_Section::colour_custom_button(MyTextButton& b) const
{
    // A button that is on shows the section's colour.
    b.setColour(juce::TextButton::buttonOnColourId, m_section_colour);
    b.setColour(juce::TextButton::textColourOnId, panel_rules::contrast_colour(m_section_colour));
}

// An index of -1 re-applies what is stored, and the dim argument is then ignored: a call with (-1,
// 0.5) on a section holding index 3 and dim 1.0 applies entry 3 with dim 1.0. If no index is
// stored either, entry 0 is used, unless the section has opted out of palette colours.
void UIComponent_Section::set_label_colour(int index, float dim)
{
    if (index == -1)
    {
        index = m_palette_index;
        dim = m_colour_dim;
        if (index == -1)
        {
            if (m_no_palette_colour)
                return;
            index = 0;
        }
    }
    // Stored before the state is looked up, so a choice made while no application state exists is
    // kept and a later call with -1 applies it.
    m_palette_index = index;
    m_colour_dim = dim;
    if (auto* state = get_app() != nullptr ? get_app_state() : nullptr)
    {
        set_label_colour(panel_rules::palette_entry(state->get_colours().list, index));
        update_control_colours(index);
    }
}

// Gives the section's buttons an on colour derived from the palette entry. A non-zero global
// toggle colour in the window takes precedence, and this then changes nothing.
void UIComponent_Section::update_control_colours(int index)
{
    auto* state = get_app() != nullptr ? get_app_state() : nullptr;
    auto* window = get_main_gui();
    if (state == nullptr || (window != nullptr && window->get_global_toggle_colour().getARGB() != 0))
        return;
    const auto d = panel_rules::scale_rgb(panel_rules::palette_entry(state->get_colours().list, index),
                                          panel_rules::control_colour_factor);
    // A radio is coloured through its individual buttons; controls of other types are passed over.
    for (auto* c : m_section_controls)
    {
        if (auto* b = dynamic_cast<MyTextButton*>(c))
            set_on_colour(*b, d);
        else if (auto* radio = dynamic_cast<Radio*>(c))
            for (auto* rb : radio->buttons)
                set_on_colour(*rb, d);
    }
}

void UIComponent_Section::set_combo_contents(const juce::StringArray& items, int, int, bool redraw,
                                             int combo_width)
{
    m_combo_width = combo_width;
    if (!items.isEmpty())
    {
        m_title_combo.clear(juce::dontSendNotification);
        // Item ids start at 1 because a JUCE combo box keeps 0 for no selection. comboBoxChanged
        // hands on the zero-based index instead, so the first item arrives as 0.
        m_title_combo.addItemList(items, 1);
    }
    // Has to precede draw_label, which gives a hidden combo no place. An empty list hides the
    // combo but leaves its old items in it.
    m_title_combo.setVisible(!items.isEmpty());
    if (redraw)
        draw_label();
}

// Looks up the section key joined to the name: key "flt_" and name "cut" ask for "flt_cut". Null
// without a parameter collection. The const_cast is needed because get_parameters is not const.
nep_midi::Parameter* UIComponent_Section::get_param(const juce::String& name) const
{
    auto* self = const_cast<UIComponent_Section*>(this);
    auto* params = self->get_parameters();
    return params != nullptr ? params->get_param_(m_section_key + name) : nullptr;
}

int UIComponent_Section::get_section_label_font_size() const
{
    return panel_rules::section_label_font_size(nep_app::AppState::m_tablet);
}

int UIComponent_Section::get_section_label_height_adjust() const
{
    return panel_rules::section_label_height_adjust();
}

int UIComponent_Section::get_button_font_size() const
{
    return panel_rules::section_button_font_size(nep_app::AppState::m_tablet, get_section_label_font_size());
}

int UIComponent_Section::get_button_width() const
{
    return panel_rules::section_button_width(nep_app::AppState::m_tablet, m_vertical_label,
                                             get_button_font_size());
}

// The thickness of one title row, or of the column for a vertical title. A label size of 20 and an
// adjustment of 6 give 26; an adjustment of -1 falls back to the general one.
int UIComponent_Section::title_strip_size() const
{
    return get_section_label_font_size() +
           (m_label_height_adjust != -1 ? m_label_height_adjust : get_section_label_height_adjust());
}

// With a strip of 26 this gives 52 for a top-left title and 26 for the others.
int UIComponent_Section::title_bar_height() const
{
    // A top-left title puts its custom buttons and combo in a second row. (Touch forms whose
    // custom buttons live in the options overlay keep one row: a second would stay empty.)
    return (m_label_top_left ? 2 : 1) * title_strip_size();
}

// Places the title and its buttons and returns the area left for the controls. For 200 by 100 with
// a strip of 26 on top and borders of 1, that is x 1, y 27, width 198, height 72. A vertical title
// takes its strip from the left instead.
juce::Rectangle<int> UIComponent_Section::draw_label()
{
    const int size = title_strip_size();
    const int w = getWidth();
    const int h = getHeight();
    int ox = 0, oy = 0;
    if (m_show_label)
    {
        const auto justification = m_label_top_left         ? juce::Justification::topLeft
                                   : m_label_left_justified ? juce::Justification::centredLeft
                                                            : juce::Justification::centred;
        if (m_title_label.getJustificationType() != justification)
            m_title_label.setJustificationType(justification);
        if (m_vertical_label)
        {
            ox = size;
            m_title_label.setBounds(0, 0, size, h);
        }
        else
        {
            // Capped at the height: a section 20 high with a bar of 26 gets an offset of 20, and
            // the result below is an empty rectangle.
            oy = juce::jmin(h, title_bar_height());
            const auto strip = juce::Rectangle<int>(m_flex_margin_x + 2, m_flex_margin_y,
                                                    w - 2 * m_flex_margin_x - 4, size - 2 * m_flex_margin_y);
            m_title_label.setBounds(strip);
            place_title_buttons(size);
        }
    }
    if (h - oy <= 0)
        return {};
    return { m_border_x + ox, m_border_y + oy, juce::jmax(0, w - ox - 2 * m_border_x),
             juce::jmax(0, h - oy - 2 * m_border_y) };
}

// Sorts the visible header items into three flex groups, lays each out on its own over the strip,
// and then records where the free span for the title begins and ends. The groups do not know of
// each other, so nothing here stops them overlapping in a narrow section.
void UIComponent_Section::place_title_buttons(int title_height)
{
    const int w = getWidth();
    const int b = m_button_width != -1 ? m_button_width : get_button_width();
    const juce::FlexItem::Margin button_margin(1.0f, 2.0f, 1.0f, 0.0f);
    juce::FlexBox middle, right;
    middle.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    right.justifyContent = juce::FlexBox::JustifyContent::flexEnd;
    auto fixed = [](juce::Component& c, float width, float grow) {
        juce::FlexItem item(c);
        item.flexGrow = grow;
        item.flexShrink = 1.0f;
        // Equal minimum and maximum pin the width, whatever the grow factor says.
        item.minWidth = item.maxWidth = width;
        return item;
    };

    // Custom buttons, then the combo: in the second row with a top-left title, else in the middle
    // group or at the right.
    juce::FlexBox left;
    left.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    auto& custom_group = m_label_top_left ? left : m_custom_buttons_middle ? middle : right;
    for (int i = 0; i < m_custom_buttons.size(); ++i)
    {
        auto* button = m_custom_buttons[i];
        if (button == nullptr || button->getParentComponent() != this || !custom_inline())
            continue;
        // A button without an entry in the width list counts as factor 1; with a base width of 40,
        // a factor of 1.5 gives 60.
        const float factor = i < m_custom_widths.size() ? m_custom_widths[i] : 1.0f;
        auto item = fixed(*button, factor * (float) b, 1.0f).withMargin(button_margin);
        item.flexBasis = 0.0f;
        custom_group.items.add(item);
    }
    if (m_title_combo.isVisible())
    {
        // Without a set width the combo takes one and a half button widths, rounded down: 45 gives
        // 67.
        const float width = m_combo_width != -1 ? (float) m_combo_width : std::floor(1.5f * (float) b);
        custom_group.items.add(fixed(m_title_combo, width, 1.0f).withMargin({ 3.0f, 2.0f, 3.0f, 2.0f }));
    }
    if (m_title_buttons)
    {
        // A skin draws A/B into the title, where a click on it toggles A/B.
        if (m_options.has_ab && TonvaneLookAndFeel::current_renderer() != nullptr)
            m_ab_button.setBounds({});
        else if (m_options.has_ab && m_ab_in_title)
            right.items.add(fixed(m_ab_button, 0.85f * (float) b, 1.0f).withMargin(button_margin));
        if (m_menu_has_items && m_show_opt_button)
        {
            // Rounded down after each factor: a base of 44 gives 30 for the small button on a
            // touch form and 52 for the full one on the desktop.
            const float s = m_small_opt_button ? 0.7f : 1.0f;
            const float m = desktop() ? 1.2f : 1.0f;
            const float width = std::floor(m * std::floor(s * (float) b));
            right.items.add(fixed(m_opt_button, width, 2.0f).withMargin(button_margin));
        }
    }
    const juce::Rectangle<float> area((float) (m_flex_margin_x + 4), (float) m_flex_margin_y,
                                      (float) (w - 2 * m_flex_margin_x - 8),
                                      (float) (title_height - 2 * m_flex_margin_y));
    if (!middle.items.isEmpty())
        middle.performLayout(area);
    if (!right.items.isEmpty())
        right.performLayout(area);
    // Shifted down by one strip, into the second row that title_bar_height allows for a top-left
    // title.
    if (!left.items.isEmpty())
        left.performLayout(area.translated(0.0f, (float) title_height));
    // The first item on the right is the leftmost of its group and the last in the middle the
    // rightmost. With an empty group the section's own edge is used.
    m_label_right = right.items.isEmpty() ? w : right.items.getFirst().associatedComponent->getX();
    m_label_left = middle.items.isEmpty() ? 0 : middle.items.getLast().associatedComponent->getRight();
    // A left-justified title starts after the custom buttons.
    if (m_label_left_justified && m_custom_buttons_middle)
        for (int i = m_custom_buttons.size(); --i >= 0;)
            if (auto* button = m_custom_buttons[i];
                button != nullptr && button->getParentComponent() == this && custom_inline())
            {
                // Counting down, the first button found is the last one placed, so its right edge
                // bounds the row. An edge at 80 with no margin starts the title at 92: 10 for the
                // gap and 2 for the inset.
                const int x0 = button->getRight() + 10;
                m_title_label.setBounds(x0 + m_flex_margin_x + 2, m_flex_margin_y,
                                        juce::jmax(0, w - x0 - 2 * m_flex_margin_x - 4),
                                        title_height - 2 * m_flex_margin_y);
                break;
            }
}

void UIComponent_Section::paint(juce::Graphics& g)
{
    // Fields set directly by the panels reach the look-and-feel before the children paint.
    sync_look_properties();
    // Everything is covered first, so the margins around the header and the borders of the body
    // show black.
    g.fillAll(juce::Colours::black);
    const int w = getWidth();
    const int h = getHeight();
    const int size = title_strip_size();
    const int bar = title_bar_height();
    auto* renderer = TonvaneLookAndFeel::current_renderer();
    if (m_show_label && !m_vertical_label)
    {
        // Spans the full bar, thus both rows of a top-left title, while the label itself covers
        // only the first.
        const juce::Rectangle<int> header(m_flex_margin_x + 2, m_flex_margin_y, w - 2 * m_flex_margin_x - 4,
                                          bar - 2 * m_flex_margin_y);
        bool drawn = false;
        if (renderer != nullptr)
        {
            // The layer fades all that the renderer draws for the header. Begin and end test the
            // same flag, so the layers stay paired even when the renderer draws nothing.
            if (m_dimmed)
                g.beginTransparencyLayer(dimmed_header_opacity);
            drawn = renderer->draw_section_header(g, header.toFloat(),
                                                  m_dimmed ? dimmed_title : m_section_colour);
            if (m_dimmed)
                g.endTransparencyLayer();
        }
        if (!drawn)
        {
            g.setColour(m_title_colour);
            g.fillRect(header);
        }
    }
    // The same offsets as in draw_label, so the body painted here lies under the area handed out
    // for the controls.
    const int ox = m_show_label && m_vertical_label ? size : 0;
    const int oy = m_show_label && !m_vertical_label ? juce::jmin(h, bar) : 0;
    if (h - oy <= 0)
        return;
    const juce::Rectangle<int> body(m_border_x + ox, m_border_y + oy, w - ox - 2 * m_border_x,
                                    h - oy - 2 * m_border_y);
    if (renderer == nullptr || !renderer->fill_panel(g, getLocalBounds(), body, true))
    {
        // Used without a skin, or when the renderer declines by returning false. The gradient runs
        // sideways, light at the right edge and dark at the left.
        g.setGradientFill(juce::ColourGradient(body_light, (float) w, (float) (h / 2), body_dark, 0.0f,
                                               (float) (h / 2), false));
        g.fillRect(body);
    }

    auto* state = get_app() != nullptr ? get_app_state() : nullptr;
    if (m_draw_frame && state != nullptr && m_palette_index != -1)
    {
        // The divisor is 1 plus m_frame_dim, so 0 passes 1.0 and 0.5 passes 1.5. Touch forms use
        // one fixed colour, though they too need a palette index to get a frame.
        const auto frame = desktop()
                               ? panel_rules::divide_rgb(
                                     panel_rules::palette_entry(state->get_colours().list, m_palette_index),
                                     1.0f + m_frame_dim)
                               : mobile_frame;
        g.setColour(frame);
        if (m_vertical_label)
            g.drawRect(ox + 2, 0, w - ox - 2, h, 1);
        else
            g.drawRect(0, oy, w, h - oy, 1);
    }
}

// Reads the palette again after a look-and-feel change. The colour picker sends that same change
// through its panel when it edits the palette directly, which is how sections inside the panel
// pick up the new colour.
void UIComponent_Section::lookAndFeelChanged()
{
    if (m_palette_index != -1)
    {
        set_label_colour(m_palette_index, m_colour_dim);
        update_control_colours(m_palette_index);
    }
    // With a skin or without one, the title row holds A/B or leaves it to the title.
    if (!getBounds().isEmpty())
        resized();
}

void UIComponent_Section::ui_post_create()
{
    int index = m_palette_index;
    if (index == -1)
    {
        if (m_no_palette_colour)
            return;
        index = 0;
    }
    // Kept even if the application is of another type and no colour is applied now, so a later
    // lookAndFeelChanged has an index to work with.
    m_palette_index = index;
    if (dynamic_cast<nep_audio_app::AudioApp_Base*>(get_app()) != nullptr)
    {
        set_label_colour(index, m_colour_dim);
        update_control_colours(index);
    }
}

void UIComponent_Section::comboBoxChanged(juce::ComboBox* combo)
{
    if (combo == &m_title_combo)
        combo_changed(combo->getSelectedItemIndex());
    else
        combo_box_changed(combo);
}

// Header buttons are recognised by address, then custom buttons by their position in the list.
// What remains is treated as a bound control and goes to the base class, which passes its value to
// the parameter.
void UIComponent_Section::buttonClicked(juce::Button* button)
{
    auto* params = get_parameters();
    // JUCE has already flipped the button when this runs, so the state read is the new one. A
    // press on a skin's A/B mark arrives through ab_area_pressed instead.
    if (button == &m_ab_button)
        process_ab(m_ab_button.getToggleState(), false);
    else if (button == &m_init_button || button == &m_reset_button)
    {
        // The header buttons act on the section's parameters by number, without the filter.
        if (params != nullptr && button == &m_init_button)
            params->set_defaults(true, true, juce::dontSendNotification, m_section, {});
        else if (params != nullptr)
            params->reset(true, true, juce::dontSendNotification, m_section, {});
        // The parameters were changed without notification, so the display is brought up to date
        // here.
        show_dirty();
        if (!desktop())
            show_mobile_options(false, false);
    }
    else if (button == &m_opt_button)
    {
        // The call returns before anything is chosen, and the section may be deleted while the
        // menu is open; the safe pointer then turns the late answer into nothing.
        m_title_menu.showMenuAsync(juce::PopupMenu::Options(),
                                   [safe = juce::Component::SafePointer<UIComponent_Section>(this)](int r) {
                                       if (safe != nullptr)
                                           safe->title_menu_chosen(r);
                                   });
    }
    else if (button == &m_rand_button)
    {
        // The header button passes no filter and leaves the dirty mark alone.
        if (params != nullptr && m_randomiser)
            m_randomiser(*params, m_section, {}, false, true);
    }
    else if (const int i = m_custom_buttons.indexOf(dynamic_cast<MyTextButton*>(button)); i >= 0)
        custom_button_pressed(i, button->getToggleState());
    else
        button_clicked(button);
}

void UIComponent_Section::labelTextChanged(juce::Label* label)
{
    // The title cannot be edited by the user and its text is set by code, so only other labels are
    // passed on as edits.
    if (label != &m_title_label)
        label_changed(label);
}

void UIComponent_Section::label_clicked(MyLabel* label, const juce::String& text, int, bool)
{
    // The text passed in decides the action, so it has to match the modifier texts given to the
    // title in set_up_title_label. Any other text counts as a plain click, which matters only
    // while sections are being picked.
    if (text == "Rand" || text == "Rand Dials")
        do_rand(false);
    else if (text == "Rand All")
        do_rand(true);
    else if (auto* state = get_app_state(); state != nullptr && label != nullptr)
    {
        auto* params = get_parameters();
        std::vector<bool>* flags = nullptr;
        // If both picking modes are on, the one for randomising wins.
        if (params != nullptr && state->rand_exclusion_mapping)
            flags = &params->rand_sections;
        else if (params != nullptr && state->morph_exclusion_mapping)
            flags = &params->morph_sections;
        // A result of -1 means the flag list is not read, so m_section is used as an index only
        // after the toggle has taken place.
        if (flags != nullptr && panel_rules::toggle_section_flag(*flags, m_section) != -1)
        {
            const bool on = (*flags)[(size_t) m_section];
            const auto colour = panel_rules::exclusion_title_colour(on);
            // Written to slot 1 and made current, so a later set_label_colour shows this highlight
            // again instead of the section colour.
            label->normal_colours[1] = colour;
            label->colour_index = 1;
            label->set_background(colour);
        }
    }
    update_dirty_state(true, false);
}
} // namespace nep_gui
