// The Perform panel: its widgets, the value flow of its custom controls, banks, bank morph,
// exclusion, snapshot, reset, zoom selection, range sliders and layout.
#include "gui/perform/PerformControls.h"

#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/widgets/LookAndFeel.h"
#include "gui/widgets/WidgetView.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"

#include <cmath>

namespace nep_gui
{
namespace perform_rules
{
int morph_value(int a, int b, int amount)
{
    // In 64 bits: the difference of two ints needs 33. With the amount at most 126 the result
    // lies between a and b.
    const juce::int64 d = (juce::int64) b - a;
    const juce::int64 s = d > 0 ? 1 : (d < 0 ? -1 : 0);
    const int t = juce::jlimit(0, 126, amount); // 127 counts as 126
    return (int) (a + (juce::int64)((t / 127.0) * (double) (d + s)));
}

// Takes percentages of the span, cuts them to whole steps and adds them to the minimum. For 0 to
// 127, 25 and 75 percent give 31 and 95; for -64 to 63, 50 percent gives -64 + 63 = -1.
// juce::Range lifts an end below the start to the start, so crossed percentages give an empty
// range.
juce::Range<int> mapped_range(int pmin, int pmax, int min_pct, int max_pct)
{
    const double span = (double) pmax - (double) pmin;
    auto at = [&](int pct) {
        // The share of a span wider than an int is truncated in 64 bits; the sum is in range.
        return (int) (pmin + (juce::int64)(juce::jlimit(min_percent, max_percent, pct) / 100.0 * span));
    };
    return { at(min_pct), at(max_pct) };
}

double range_fraction(int v, int pmin, int pmax)
{
    if (v == pmin || pmax == pmin)
        return 0.0;
    const double x = ((double) v - pmin) / ((double) pmax - pmin);
    return x < 0.0 || x > 1.0 ? 0.0 : x;
}

// Outside the page layout the perform panel ignores the zoom selection. Elsewhere a control is
// shown while the user is still selecting, so that it can be picked, and also when nothing is
// selected, so that an empty selection does not leave an empty panel; otherwise it has to be
// selected.
bool control_visible(bool is_perform, bool page_layout, bool zoom_select, bool any_selected, bool selected)
{
    if (is_perform && !page_layout)
        return true;
    return zoom_select || !any_selected || selected;
}

// The page layout wins over frameless, and touch makes a difference for a frameless panel alone.
Layout choose_layout(bool page_layout, bool frameless, bool touch)
{
    if (page_layout)
        return Layout::page;
    if (frameless)
        return touch ? Layout::main_touch : Layout::main_desktop;
    return Layout::plain;
}
} // namespace perform_rules

namespace
{
constexpr int unipolar_min = 0, unipolar_max = 127;
constexpr int bipolar_min = -64, bipolar_max = 63;
constexpr int label_height_phone = 14, label_height = 20;
constexpr float caption_min_scale = 0.5f;
constexpr int bank_column_width = 70, bank_column_margin = 5, bank_selector_height = 24;
constexpr int range_offset_x = 25, range_width = 20;
constexpr int map_view_w = 70, map_view_h = 46, touch_left_margin = 80;
const juce::Colour frame_colour(0xff808080);
const juce::String map_text = "Map", unmap_text = "Unmap", invert_text = "Invert";
} // namespace

PerformControls::PerformControls(const juce::String& name)
    : UIComponent_Base(nullptr, component_name), Storage_Base(perform_tag), instance_name(name)
{
    min_pct.fill(0);
    max_pct.fill(100);
    excluded.fill(false);
    zoom_selection.fill(false);

    juce::StringArray bank_names;
    for (int b = 1; b <= num_banks; ++b)
        bank_names.add(juce::String(b));
    SelectionComponent::Options options;
    bank_selector.init(4, 4, bank_names, options);
    bank_selector.owner = bank_selector.grid_host = this;
    bank_selector.setTooltip(juce::translate("1st preset"));
    addChildComponent(bank_selector.grid_component());
    bank_selector.addListener(this);
    // Every click on a bank counts, also on the bank already shown.
    bank_selector.item_changed_callback = [this](int index, const juce::String& text) {
        selection_clicked(&bank_selector, index, text, 0);
        return false;
    };
    addChildComponent(bank_selector);

    store_button.setTooltip(juce::translate("Store current patch at selected slot"));
    store_to_button.setTooltip(juce::translate("Store current buffer to another slot"));
    store_to_button.setClickingTogglesState(true);
    init_button.setTooltip(juce::translate("Initialise patch"));
    for (juce::Button* b :
         { (juce::Button*) &store_button, (juce::Button*) &store_to_button, (juce::Button*) &init_button })
    {
        b->addListener(this);
        addChildComponent(b);
    }
    // The first pass of the message loop loads bank 1.
    bank_selector.setSelectedItemIndex(0, juce::sendNotificationAsync);
}

PerformControls::~PerformControls()
{
    if (mapping_active)
        if (auto* p = params())
            p->map_control(this, false, mapping_assign);
    // The mapped choices may outlive this panel; a listener left on one would be called after the
    // panel is destroyed.
    for (auto& combo : target_combos)
        if (combo != nullptr)
            combo->removeListener(this);
    // The custom parameters stop pointing at the controls before they go; their remote targets
    // stay, as parameters outlive the window.
    if (get_midi_proc() == nullptr)
        for (int i = 0; i < count; ++i)
            if (auto* c = custom_param(i))
                if (c->control == custom_controls[i])
                    c->control = nullptr;
    release_bindings();
    bank_selector.removeListener(this);
}

// Access -------------------------------------------------------------------------------------------

nep_midi::Parameters* PerformControls::params()
{
    if (auto* p = get_parameters())
        return p;
    return own_params;
}

nep_app::AudioApp_Interface* PerformControls::app_of()
{
    if (auto* a = get_app())
        return a;
    return m_main_gui != nullptr ? m_main_gui->get_app() : nullptr;
}

// A control is either a labelled wrapper with the slider inside or a bare slider; callers get the
// slider in both cases. An index outside the list gives null, so loops up to count stay harmless
// before the controls are built.
MySlider* PerformControls::slider_of(int i) const
{
    if (i < 0 || i >= custom_controls.size())
        return nullptr;
    auto* c = custom_controls[i];
    if (auto* labelled = dynamic_cast<LabelSlider*>(c))
        return &labelled->m_slider;
    return dynamic_cast<MySlider*>(c);
}

// The wrapper and the slider inside it give the same index, since listeners are handed the slider
// while the list holds the wrapper.
int PerformControls::index_of_control(const juce::Component* c) const
{
    if (c == nullptr)
        return -1;
    for (int i = 0; i < custom_controls.size(); ++i)
        if (custom_controls[i] == c || slider_of(i) == c)
            return i;
    return -1;
}

// Finds the parameter by comparing control pointers. The parent is compared too, because a
// labelled wrapper is what gets registered while callers such as custom_param ask with the slider
// inside it. Parameters without a control must be skipped first: a component without a parent
// would otherwise match them, null against null.
nep_midi::Parameter* PerformControls::param_bound_to(const juce::Component* c)
{
    auto* collection = params();
    if (collection == nullptr || c == nullptr)
        return nullptr;
    auto* parent = c->getParentComponent();
    for (auto& p : collection->get_params())
        if (p != nullptr && p->control != nullptr && (p->control == c || p->control == parent))
            return p.get();
    return nullptr;
}

nep_midi::Parameter* PerformControls::custom_param(int i)
{
    return param_bound_to(slider_of(i));
}

// The component is fetched anew on each call and can be null, for an index out of range, for a
// control that is not mapped or for a target that has gone.
juce::Component* PerformControls::get_target(int i) const
{
    return i >= 0 && i < (int) targets.size() ? targets[(size_t) i].getComponent() : nullptr;
}

// Building -----------------------------------------------------------------------------------------

void PerformControls::init(MainGUI_Base* main, nep_midi::MIDIProcessor* midi)
{
    init(main, midi, num_custom, false, {});
}

// The count, the names, the range kind and is_perform have to be set before the loop, because
// build_control reads them, and the labels come last because they are written into the finished
// controls. build_control appends to its lists, so a second call would add a second set of
// controls.
void PerformControls::init(MainGUI_Base* main, nep_midi::MIDIProcessor* midi, int n, bool bipolar_range,
                           const juce::StringArray& param_names)
{
    UIComponent_Base::init(main, midi);
    if (m_app == nullptr && main != nullptr)
        m_app = main->get_app();
    count = juce::jlimit(0, (int) num_custom, n);
    bipolar = bipolar_range;
    names = param_names;
    is_perform = instance_name == perform_name;
    // One flat list, bank after bank: control i of bank b is at b * count + i, so with 16
    // controls, control 3 of bank 2 is at 35.
    banks.assign((size_t) (count * num_banks), 0);
    snapshot.assign((size_t) count, 0);
    inverted.assign((size_t) count, false);
    targets.assign((size_t) count, nullptr);
    target_combos.assign((size_t) count, nullptr);

    auto* a = app_of();
    for (juce::TextButton* b : { &store_button, &store_to_button, (juce::TextButton*) &init_button })
        TonvaneLookAndFeel::set_option_button_laf(a, b);
    for (int i = 0; i < count; ++i)
        build_control(i);
    if (nep_app::AppState::touch_form() && map_view_button == nullptr)
    {
        map_view_button = std::make_unique<juce::TextButton>("Map View");
        map_view_button->setButtonText("1 - 8");
        map_view_button->setClickingTogglesState(true);
        TonvaneLookAndFeel::set_option_button_laf(a, map_view_button.get());
        map_view_button->setBounds(2, 0, map_view_w, map_view_h);
        map_view_button->addListener(this);
        addChildComponent(map_view_button.get());
    }
    set_labels(display_labels);
}

// Without names the control is a labelled slider, tied on the perform panel to the parameter
// "/custom/1" for control 0 and so on; with names it is a bare bar following the named parameter.
// The controls, map buttons and exclude buttons get one entry per call, so position i in each
// belongs to control i. Learn buttons and mapping labels exist on touch devices alone, range
// sliders on the perform panel alone, so these lists can be empty.
void PerformControls::build_control(int i)
{
    const bool touch = nep_app::AppState::touch_form();
    const auto control_name = instance_name + " " + juce::String(i + 1);
    MySlider* slider = nullptr;
    if (names.isEmpty())
    {
        auto* labelled = new LabelSlider(control_name, bipolar);
        labelled->set_has_label(true, LabeledControl::Pos::top, -1,
                                nep_app::AppState::m_phone ? label_height_phone : label_height, -1, -1, {});
        // Sixteen captions share the strip: a long name squeezes rather than being cut.
        labelled->m_label.setMinimumHorizontalScale(caption_min_scale);
        slider = &labelled->m_slider;
        slider->setSliderStyle(juce::Slider::LinearVertical);
        custom_controls.add(labelled);
        addChildComponent(labelled);
        if (is_perform)
        {
            const auto path = "/custom/" + juce::String(i + 1);
            auto* collection = params();
            if (auto* c = collection != nullptr ? collection->get_param_(path) : nullptr)
            {
                slider->set_param(c);
                if (get_midi_proc() != nullptr)
                    add_control_component(labelled, c->index, 0, c->port);
                else if (c->control == nullptr)
                {
                    Widget_View::install(c->owner);
                    c->control = labelled;
                }
            }
            slider->can_map = false;
            slider->app = app_of();
        }
        labelled->setEnabled(false);
    }
    else
    {
        slider = new MySlider(control_name, bipolar);
        slider->setSliderStyle(juce::Slider::LinearBarVertical);
        custom_controls.add(slider);
        addChildComponent(slider);
        if (auto* p = params() != nullptr ? params()->get_param_(names[i]) : nullptr)
        {
            if (p->control != nullptr)
            {
                juce::Slider* source = nullptr;
                if (auto* labelled = dynamic_cast<LabelSlider*>(p->control))
                    source = &labelled->m_slider;
                else
                    source = dynamic_cast<MySlider*>(p->control);
                // Sharing the value object makes the bar and the page's slider one value: moving
                // either moves the other, and the parameter needs no second control. A parameter
                // shown by something other than a slider leaves the bar unlinked.
                if (source != nullptr)
                    slider->getValueObject().referTo(source->getValueObject());
            }
            else if (get_midi_proc() != nullptr)
            {
                // No page shows the parameter yet (one built on its first show): the bar is its
                // control until such a page takes the bar's value as its own.
                slider->set_param(p);
                add_control_component(slider, p->index, 0, p->port);
            }
        }
        slider->can_map = false;
    }
    // Comes after the binding above, so the panel's own range stands whatever the binding has set.
    set_own_range(*slider);
    slider->setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    slider->setColour(juce::Slider::thumbColourId, juce::Colours::darkgrey);
    slider->centred_bar = bipolar;
    slider->addListener(this);
    // The callback belongs to the slider and holds the panel by a safe pointer, so it does nothing
    // once the panel is gone.
    slider->right_click_callback = [safe = juce::Component::SafePointer<PerformControls>(this), i] {
        if (safe != nullptr)
            safe->show_menu(i);
    };

    auto* map = map_buttons.add(new MyTextButton(touch ? "M" + juce::String(i + 1) : map_text, nullptr));
    map->setClickingTogglesState(true);
    TonvaneLookAndFeel::set_option_button_laf(app_of(), map);
    if (!touch)
    {
        map->shift_text = unmap_text;
        map->command_text = invert_text;
        map->set_colour(juce::Colour((juce::uint32) map_button_colour));
    }
    else if (nep_app::AppState::m_phone)
        map->font_size = 15;
    map->long_press_enabled = touch;
    map->addListener(this);
    addChildComponent(map);

    if (touch)
    {
        auto* learn = learn_buttons.add(new MyTextButton("L", nullptr));
        learn->setClickingTogglesState(true);
        TonvaneLookAndFeel::set_option_button_laf(app_of(), learn);
        learn->addListener(this);
        addChildComponent(learn);
        auto* label = mapping_labels.add(new juce::Label("Label", "[None]"));
        addChildComponent(label);
    }

    auto* exclude =
        exclude_buttons.add(new MyTextButton(nep_app::AppState::m_tablet ? "Excl" : "Exclude", nullptr));
    exclude->setClickingTogglesState(true);
    TonvaneLookAndFeel::set_option_button_laf(app_of(), exclude);
    exclude->setColour(juce::TextButton::buttonOnColourId, juce::Colours::white);
    exclude->addListener(this);
    addChildComponent(exclude);

    if (is_perform)
    {
        auto* range = range_sliders.add(new juce::Slider("Range"));
        range->setSliderStyle(juce::Slider::TwoValueVertical);
        range->setRange(0.0, 100.0, 0.0);
        range->setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
        range->setColour(juce::Slider::thumbColourId, juce::Colours::white);
        // The notification does no work here: sliderValueChanged drops plain sliders, and the
        // percentages are read back when a drag ends.
        range->setMinAndMaxValues(min_pct[(size_t) i], max_pct[(size_t) i], juce::sendNotificationAsync);
        range->addListener(this);
        addChildComponent(range);
    }
}

// The caption is kept twice, in the label above the slider and in the slider's own text, so that
// set_slider_style can switch to a caption inside the bar without asking for the labels again.
// Controls beyond the end of the list get an empty text.
void PerformControls::set_labels(const juce::StringArray& labels)
{
    display_labels = labels;
    for (int i = 0; i < custom_controls.size(); ++i)
    {
        const auto text = i < labels.size() ? labels[i] : juce::String();
        if (auto* labelled = dynamic_cast<LabelSlider*>(custom_controls[i]))
        {
            const auto shown = perform_rules::caption_or_unmapped(text);
            labelled->m_label.setText(shown, juce::dontSendNotification);
            labelled->m_slider.text = shown;
            show_bar_caption(i);
        }
        else if (auto* slider = slider_of(i))
        {
            slider->text = text;
            slider->set_has_label(text.isNotEmpty(), -1, text);
        }
    }
}

void PerformControls::set_colours(const juce::Array<juce::Colour>& colours)
{
    for (int i = 0; i < custom_controls.size(); ++i)
    {
        const auto colour = i < colours.size() ? colours[i] : juce::Colours::white;
        if (auto* slider = slider_of(i))
            slider->setColour(juce::Slider::thumbColourId, colour);
        if (auto* labelled = dynamic_cast<LabelSlider*>(custom_controls[i]))
        {
            labelled->m_label.setColour(juce::Label::textColourId, colour);
            labelled->m_frame_colour = colour;
        }
    }
}

void PerformControls::set_slider_style(bool compact)
{
    for (auto* c : custom_controls)
        if (auto* labelled = dynamic_cast<LabelSlider*>(c))
        {
            labelled->m_slider.setSliderStyle(compact ? juce::Slider::LinearBarVertical
                                                      : juce::Slider::LinearVertical);
            labelled->m_slider.label_shown = compact;
            labelled->set_label_visible(!compact);
        }
    // Must be set before the loop, because show_bar_caption reads it to decide where the caption
    // goes.
    compact_style = compact;
    for (int i = 0; i < custom_controls.size(); ++i)
        show_bar_caption(i);
}

void PerformControls::show_bar_caption(int i)
{
    // The compact bar hides the control's own label: the caption goes inside the bar.
    auto* labelled = dynamic_cast<LabelSlider*>(custom_controls[i]);
    if (labelled == nullptr)
        return;
    auto& slider = labelled->m_slider;
    const bool shown = compact_style && slider.text.isNotEmpty();
    // The second test takes away a caption shown earlier. A slider that has no caption and needs
    // none is left alone.
    if (shown || slider.get_label() != nullptr)
        slider.set_has_label(shown, -1, slider.text);
}

void PerformControls::set_own_range(MySlider& slider)
{
    slider.setRange(bipolar ? bipolar_min : unipolar_min, bipolar ? bipolar_max : unipolar_max, 1.0);
}

// Clamps to the range the slider has now, which sliderDragEnded may have narrowed: a stored 120 on
// a control narrowed to 31 to 95 is set to 95. The stored number itself stays as it is.
void PerformControls::set_control(int i, int v, juce::NotificationType n)
{
    if (auto* s = slider_of(i))
        s->setValue(juce::jlimit(s->getMinimum(), s->getMaximum(), (double) v), n);
}

void PerformControls::auto_save()
{
    if (auto* a = app_of())
        a->do_auto_save(true, true, false);
}

// Value flow --------------------------------------------------------------------------------------

void PerformControls::sliderValueChanged(juce::Slider* slider)
{
    // Three kinds of slider arrive here. A range slider is no MySlider and is dropped. A slider
    // that is not one of the panel's own is a mapped target, whose move is carried back by
    // target_moved. One of the panel's own goes on: a mapped choice is set directly, and the base
    // class passes the value to the custom parameter.
    auto* moved = dynamic_cast<MySlider*>(slider);
    if (moved == nullptr)
        return;
    const int i = index_of_control(moved);
    if (i < 0)
    {
        target_moved(slider);
        return;
    }
    if (auto* target = get_target(i))
    {
        int v = (int) moved->getValue();
        // Turned round against the slider's maximum: with 0 to 127, a position of 100 becomes 27.
        if (is_inverted(i))
            v = (int) moved->getMaximum() - v;
        auto* p = param_bound_to(target);
        juce::ComboBox* combo = dynamic_cast<juce::ComboBox*>(target);
        if (auto* labelled = dynamic_cast<LabelMultiCombo*>(target))
            combo = &labelled->m_combo;
        // While the choice follows, neither its own panel nor this panel's following of it acts:
        // the custom parameter alone passes the value on to the target.
        if (p != nullptr)
            p->driven = true;
        // Has to be synchronous: the choice's listeners must run while driven is still set. A
        // delayed message would arrive after it is cleared and be taken for a move by the user.
        if (combo != nullptr)
            combo->setSelectedItemIndex(v, juce::sendNotificationSync);
        if (p != nullptr)
            p->driven = false;
        if (p != nullptr && osc_on())
            send_osc(i, "val",
                     (float) p->get_normalised_val(nep_midi::unset_value, nep_midi::unset_value,
                                                   nep_midi::unset_value));
        // The custom parameter carries the item the choice shows, which an inverted control
        // has turned round.
        if (combo != nullptr && v != (int) moved->getValue())
        {
            widget_changed(slider, Widget_Kind::slider, (double) v, 0, false);
            // The slider shows the position for that item already: no refresh turns it round.
            if (auto* c_param = custom_param(i))
                c_param->awaiting_update = false;
            // Going on to the base class would send the unturned position after the item just
            // sent.
            return;
        }
    }
    UIComponent_Base::sliderValueChanged(slider);
}

// The way back: a mapped target was moved, and the custom control and its parameter follow. The
// list may hold a labelled wrapper while the change comes from the slider or combo inside it, so
// both are compared. The search ends at the first match, so of several controls mapped to one
// target the first one follows.
void PerformControls::target_moved(juce::Component* c)
{
    if (c == nullptr)
        return;
    int i = -1;
    for (int k = 0; k < (int) targets.size() && i < 0; ++k)
    {
        auto* t = targets[(size_t) k].getComponent();
        if (t == nullptr)
            continue;
        if (t == c)
            i = k;
        else if (auto* labelled = dynamic_cast<LabelSlider*>(t);
                 labelled != nullptr && &labelled->m_slider == c)
            i = k;
        else if (auto* combo = dynamic_cast<LabelMultiCombo*>(t); combo != nullptr && &combo->m_combo == c)
            i = k;
    }
    if (i < 0)
        return;
    // A custom control driving the target right now: its own move coming back.
    auto* target = get_mapped(i);
    if (target != nullptr && target->driven)
        return;

    // v is the target's value and m its highest one, counted in items for a choice and as 0 or 1
    // for a button. An inverted control mirrors v at m: item 1 of 5 has m = 4 and puts the control
    // at 3.
    int v = 0, m = 0;
    if (auto* s = dynamic_cast<juce::Slider*>(c))
        v = (int) s->getValue(), m = (int) s->getMaximum();
    else if (auto* combo = dynamic_cast<juce::ComboBox*>(c))
        v = combo->getSelectedItemIndex(), m = combo->getNumItems() - 1;
    else if (auto* b = dynamic_cast<juce::Button*>(c))
        v = b->getToggleState() ? 1 : 0, m = 1;
    else
        return;
    const int position = is_inverted(i) ? m - v : v;
    auto* c_param = custom_param(i);
    if (c_param == nullptr)
        return;
    // The custom parameter passes the value back to the target, which has it already. A choice's
    // custom parameter carries the item (see `sliderValueChanged`).
    const bool choice = dynamic_cast<juce::ComboBox*>(c) != nullptr;
    if (target != nullptr)
        target->driven = true;
    c_param->set_val(choice ? v : position, false);
    // An unchanged custom value passes nothing on: the mark must not outlive this move.
    if (target != nullptr)
        target->driven = false;
    // Synchronous, so that what sliderValueChanged does in answer is over before awaiting_update
    // is cleared for a choice below.
    set_control(i, position, juce::sendNotificationSync);
    // The control shows the position; for a choice the parameter holds the item, which a
    // refresh must not put on the control.
    if (choice)
        c_param->awaiting_update = false;
}

void PerformControls::comboBoxChanged(juce::ComboBox* c)
{
    if (c == &bank_selector)
    {
        selection_clicked(c, c->getSelectedItemIndex(), c->getText(), 0);
        return;
    }
    target_moved(c);
}

// Banks and morph ---------------------------------------------------------------------------------

int PerformControls::get_bank_value(int bank, int i) const
{
    if (!juce::isPositiveAndBelow(bank, (int) num_banks) || !juce::isPositiveAndBelow(i, count))
        return 0;
    return banks[(size_t) (bank * count + i)];
}

void PerformControls::set_bank_value(int bank, int i, int v)
{
    if (juce::isPositiveAndBelow(bank, (int) num_banks) && juce::isPositiveAndBelow(i, count))
        banks[(size_t) (bank * count + i)] = v;
}

// Takes the values from the sliders as they stand, and -1 stands for the bank in use. current_bank
// is not changed here; selection_clicked does that after storing to another slot.
void PerformControls::store_bank(int bank)
{
    const int b = bank == -1 ? current_bank : bank;
    if (!juce::isPositiveAndBelow(b, (int) num_banks))
        return;
    for (int i = 0; i < count; ++i)
        if (auto* s = slider_of(i))
            banks[(size_t) (b * count + i)] = (int) s->getValue();
    if (auto* a = app_of())
        a->do_auto_save_new(-1, false, true, false);
}

// Puts the stored values on the controls; the change messages follow later from the message loop
// and then take the usual way to the parameters. Excluded controls are loaded too, as exclusion
// counts for the morph alone.
void PerformControls::load_bank(int bank)
{
    if (!juce::isPositiveAndBelow(bank, (int) num_banks))
        return;
    for (int i = 0; i < count; ++i)
        set_control(i, banks[(size_t) (bank * count + i)], juce::sendNotificationAsync);
}

// Sets each control between its values in two banks, reading the banks afresh on each call. Moving
// the amount back and forth therefore ends at the same positions, and neither bank is altered.
void PerformControls::morph(int bank_a, int bank_b, int amount, int force)
{
    if (!juce::isPositiveAndBelow(bank_a, (int) num_banks) ||
        !juce::isPositiveAndBelow(bank_b, (int) num_banks))
        return;
    for (int i = 0; i < count; ++i)
    {
        const int a = banks[(size_t) (bank_a * count + i)];
        const int b = banks[(size_t) (bank_b * count + i)];
        // A control whose two banks agree is left where the user has put it, unless force asks for
        // it to be set to the common value. An excluded control stays put even with force.
        if (excluded[(size_t) i] || (a == b && force == 0))
            continue;
        set_control(i, perform_rules::morph_value(a, b, amount), juce::sendNotificationAsync);
    }
}

// Clicking a bank loads it, or stores into it when store_to is armed. An index of -1, which a
// selector without a selection gives, is ignored.
void PerformControls::selection_clicked(juce::Component*, int index, const juce::String&, int)
{
    if (!juce::isPositiveAndBelow(index, (int) num_banks))
        return;
    if (store_to)
    {
        store_bank(index);
        // Storing to a slot works for one click. The button is reset without a notification, so
        // buttonClicked does not run, and store_to has to be cleared by hand on the next line.
        store_to_button.setToggleState(false, juce::dontSendNotification);
        store_to = false;
    }
    else
        load_bank(index);
    current_bank = index;
}

// Modes ---------------------------------------------------------------------------------------------

void PerformControls::show_exclude(bool on)
{
    // Turning the row on copies the flags into the buttons, turning it off copies the buttons into
    // the flags. Either way the flags are what morph reads. The layout is redone because the page
    // layout gives the buttons a row of their own.
    exclude_shown = on;
    for (int i = 0; i < exclude_buttons.size(); ++i)
    {
        auto* b = exclude_buttons[i];
        if (on)
            b->setToggleState(excluded[(size_t) i], juce::dontSendNotification);
        else
            excluded[(size_t) i] = b->getToggleState();
        b->setVisible(on);
    }
    resized();
}

// On takes the snapshot and off puts it back. The entries start at 0, so an off without an earlier
// on would move the controls to 0, as far as their range allows.
void PerformControls::snapshot_mode(bool on)
{
    for (int i = 0; i < count; ++i)
        if (auto* s = slider_of(i))
        {
            if (on)
                snapshot[(size_t) i] = (int) s->getValue();
            else
                set_control(i, snapshot[(size_t) i], juce::sendNotificationSync);
        }
}

void PerformControls::reset_mode(bool on)
{
    for (int i = 0; i < count; ++i)
        if (auto* s = slider_of(i))
            s->reset_on_release = on;
}

void PerformControls::set_reset_vals()
{
    for (int i = 0; i < count; ++i)
        if (auto* s = slider_of(i))
            s->reset_value = (int) s->getValue();
}

// The new state has to be stored first, as show_sliders reads it through visible_control. On
// leaving the mode the controls that were not picked disappear where the layout honours the
// selection, and the rest share the space.
void PerformControls::select_zoom(bool on)
{
    zoom_select = on;
    for (int i = 0; i < count; ++i)
        if (auto* s = slider_of(i))
        {
            s->set_mapping_target(on ? this : nullptr, (MappingMode) UIControl::mode_select_3,
                                  zoom_selection[(size_t) i]);
            s->repaint();
        }
    show_sliders(true);
}

void PerformControls::show_sliders(bool layout, bool, bool)
{
    for (int i = 0; i < custom_controls.size(); ++i)
        custom_controls[i]->setVisible(visible_control(i));
    // resized itself calls show_sliders with false; passing true there would make the two call
    // each other without end.
    if (layout)
        resized();
}

bool PerformControls::visible_control(int i) const
{
    bool any = false;
    for (int k = 0; k < count; ++k)
        any = any || zoom_selection[(size_t) k];
    return perform_rules::control_visible(is_perform, page_layout, zoom_select, any,
                                          zoom_selection[(size_t) i]);
}

// Buttons -----------------------------------------------------------------------------------------

void PerformControls::buttonClicked(juce::Button* b)
{
    if (b == &store_button)
        return store_bank(-1);
    if (b == &store_to_button)
    {
        store_to = store_to_button.getToggleState();
        return;
    }
    if (b == &init_button)
    {
        for (int i = 0; i < count; ++i)
            set_control(i, 0, juce::sendNotificationAsync);
        // Setting a slider changes its value at once and delays just the message to its listeners,
        // so the bank in use already receives the new zeros here.
        store_bank(-1);
        return;
    }
    if (b == map_view_button.get())
    {
        map_view_button->setButtonText(map_view_button->getToggleState() ? "9 - 16" : "1 - 8");
        perform_layout(-1);
        return;
    }
    // A button of another class casts to null, which is not in the list and gives -1, so the tests
    // below still get their turn.
    if (const int e = exclude_buttons.indexOf(dynamic_cast<MyTextButton*>(b)); e >= 0)
    {
        if (exclude_shown)
            excluded[(size_t) e] = b->getToggleState();
        return;
    }
    const int map = map_buttons.indexOf(dynamic_cast<MyTextButton*>(b));
    const int learn = learn_buttons.indexOf(dynamic_cast<MyTextButton*>(b));
    if (learn >= 0)
    {
        mapping_index = -1;
        // Shift with a click forgets what was learnt, whichever way the button toggles. Otherwise
        // on starts learning, and off takes the callback away from the control port, so that a
        // later message is not learnt.
        if (juce::ModifierKeys::currentModifiers.isShiftDown())
            forget_learn(learn, true);
        else if (b->getToggleState())
            arm_learn(learn, true);
        else if (has_learn_port())
            if (auto* port = get_midi_proc()->get_port(nep_midi::MIDIProcessor::control_port))
                port->set_learn_callback(nullptr);
        return;
    }
    if (map >= 0)
        map_button_clicked(map, b->getToggleState());
}

// Range sliders -----------------------------------------------------------------------------------

void PerformControls::sliderDragEnded(juce::Slider* slider)
{
    const int k = range_sliders.indexOf(slider);
    if (k < 0)
        return;
    // The percentages are kept even without a target. With one, they are applied to its parameter:
    // a range of 0 to 127 at 25 and 75 percent narrows the custom control to 31 to 95.
    min_pct[(size_t) k] = (int) slider->getMinValue();
    max_pct[(size_t) k] = (int) slider->getMaxValue();
    auto* target = get_target(k);
    auto* p = target != nullptr ? param_bound_to(target) : nullptr;
    if (p == nullptr)
        return;
    const auto r = perform_rules::mapped_range(p->min, p->max, min_pct[(size_t) k], max_pct[(size_t) k]);
    if (auto* s = slider_of(k))
    {
        // Noted beforehand because the new range may clip the value, and comparing the two is how
        // that is noticed.
        const double before = s->getValue();
        s->setRange(r.getStart(), r.getEnd(), 0.0);
        // A value the narrowed range cut moved the target's control with it: the target's
        // parameter follows, as after a move of the control.
        if (s->getValue() != before)
            sliderValueChanged(s);
    }
}

// Painting and layout -----------------------------------------------------------------------------

void PerformControls::lookAndFeelChanged()
{
    // Mapped controls take their colour from the target's parameter, with white for a colour index
    // of -1. Controls without a target or a bound parameter keep the colour they have.
    for (int i = 0; i < count; ++i)
        if (auto* target = get_target(i))
            if (auto* p = param_bound_to(target))
                if (auto* s = slider_of(i))
                    s->setColour(juce::Slider::thumbColourId, p->colour_index != -1 && params() != nullptr
                                                                  ? params()->get_colour(p->colour_index)
                                                                  : juce::Colours::white);
}

void PerformControls::paint(juce::Graphics& g)
{
    // The line is one pixel wide, and resized keeps the children off that pixel when there is a
    // frame.
    if (frameless)
        return;
    g.setColour(frame_colour);
    g.drawRect(getLocalBounds(), 1);
}

std::vector<int> PerformControls::perform_layout(int)
{
    resized();
    return { 0, 0, 1, 1 };
}

void PerformControls::layout_main_desktop(juce::FlexBox& box)
{
    auto* state = get_app_state();
    const bool learn = state != nullptr && state->get_switch("has_midi_learn");
    const bool rhm = state != nullptr && state->get_switch("has_control_rhm");
    for (int i = 0; i < count; ++i)
        top_row.items.add(juce::FlexItem(*custom_controls[i]).withFlex(1.0f));
    // The controls get 0.8 or 0.9 of a flex share against 0.1 for the map buttons. With
    // "has_control_rhm" on there is no button row, and the controls take the full height.
    box.items.add(juce::FlexItem(top_row).withFlex(learn ? 0.8f : 0.9f));
    for (auto* m : map_buttons)
        m->setVisible(true);
    if (!rhm)
    {
        for (int i = 0; i < map_buttons.size(); ++i)
            lower_row.items.add(juce::FlexItem(*map_buttons[i])
                                    .withFlex(1.0f)
                                    .withMargin({ 0, i + 1 < map_buttons.size() ? 1.0f : 0.0f, 0, 0 }));
        box.items.add(juce::FlexItem(lower_row).withFlex(0.1f));
    }
}

void PerformControls::layout_main_touch(juce::FlexBox& box)
{
    // Eight controls fit at a time: the toggle chooses between indexes 0 to 7 and 8 to 15. The
    // sliders themselves are hidden here, leaving map buttons, learn buttons and labels.
    const bool second = map_view_button != nullptr && map_view_button->getToggleState();
    const int first = second ? 8 : 0;
    for (auto* c : custom_controls)
        c->setVisible(false);
    for (int i = 0; i < count; ++i)
    {
        const bool shown = i >= first && i < first + 8;
        for (juce::Component* c : { (juce::Component*) map_buttons[i], (juce::Component*) learn_buttons[i],
                                    (juce::Component*) mapping_labels[i] })
            if (c != nullptr)
                c->setVisible(shown);
    }
    // A flex item refers to its nested box, and performLayout runs in resized after this method
    // has returned. The boxes are therefore kept in m_flex_boxes; as locals they would be gone by
    // then.
    auto* rows = m_flex_boxes.add(new juce::FlexBox());
    rows->flexDirection = juce::FlexBox::Direction::column;
    for (int r = 0; r < 2; ++r)
    {
        auto* row = m_flex_boxes.add(new juce::FlexBox());
        for (int k = 0; k < 4; ++k)
        {
            // In the second view, row 1 and column 2 give 8 + 4 + 2 = 14. Places past count are
            // left out, and the remaining cells widen.
            const int i = first + r * 4 + k;
            if (i >= count)
                continue;
            auto* cell = m_flex_boxes.add(new juce::FlexBox());
            cell->flexDirection = juce::FlexBox::Direction::column;
            cell->items.add(juce::FlexItem(*map_buttons[i]).withFlex(0.2f));
            if (i < learn_buttons.size())
                cell->items.add(juce::FlexItem(*learn_buttons[i]).withFlex(0.1f));
            if (i < mapping_labels.size())
                cell->items.add(juce::FlexItem(*mapping_labels[i]).withFlex(0.7f));
            row->items.add(juce::FlexItem(*cell).withFlex(1.0f));
        }
        rows->items.add(juce::FlexItem(*row).withFlex(1.0f));
    }
    // The left margin clears the map view button, which starts at x 2 and is 70 wide, so it ends
    // at 72, within the 80 pixels kept free.
    box.items.add(juce::FlexItem(*rows).withFlex(1.0f).withMargin({ 0, 0, 0, (float) touch_left_margin }));
}

void PerformControls::layout_page(juce::FlexBox& box)
{
    if (bank_column)
    {
        bank_col.flexDirection = juce::FlexBox::Direction::column;
        auto selector = juce::FlexItem(bank_selector).withFlex(1.0f).withMargin({ 0, 0, 5, 0 });
        selector.maxHeight = (float) bank_selector_height;
        bank_col.items.add(selector);
        bank_col.items.add(juce::FlexItem(init_button).withFlex(1.0f).withMargin({ 0, 0, 5, 0 }));
        bank_col.items.add(juce::FlexItem(store_button).withFlex(1.0f).withMargin({ 0, 0, 5, 0 }));
        bank_col.items.add(juce::FlexItem(store_to_button).withFlex(1.0f));
        auto column =
            juce::FlexItem(bank_col).withFlex(1.0f).withMargin({ 0, (float) bank_column_margin, 0, 0 });
        column.maxWidth = (float) bank_column_width;
        top_row.items.add(column);
    }
    for (int i = 0; i < count; ++i)
        if (visible_control(i))
            top_row.items.add(juce::FlexItem(*custom_controls[i]).withFlex(1.0f));
    box.items.add(juce::FlexItem(top_row).withFlex(1.0f));
    if (exclude_shown)
    {
        // An empty item with the size limits of the bank column keeps each exclude button under
        // its control; without it the row would start at the left edge.
        if (bank_column)
            lower_row.items.add(juce::FlexItem()
                                    .withFlex(1.0f)
                                    .withMaxWidth((float) bank_column_width)
                                    .withMargin({ 0, (float) bank_column_margin, 0, 0 }));
        for (int i = 0; i < count; ++i)
            if (visible_control(i))
                lower_row.items.add(juce::FlexItem(*exclude_buttons[i]).withFlex(1.0f));
        box.items.add(juce::FlexItem(lower_row).withFlex(0.1f));
    }
}

void PerformControls::layout_plain(juce::FlexBox& box)
{
    for (int i = 0; i < count; ++i)
        if (visible_control(i))
            top_row.items.add(juce::FlexItem(*custom_controls[i]).withFlex(1.0f));
    box.items.add(juce::FlexItem(top_row).withFlex(1.0f));
}

// Rebuilds the whole layout each time: the boxes are emptied, one helper fills them for the chosen
// layout, and performLayout then sets the bounds. The nested boxes are members, as they have to
// outlast the helpers. Items left over from an earlier pass would place controls twice.
void PerformControls::resized()
{
    clear_flex();
    top_row = juce::FlexBox();
    bank_col = juce::FlexBox();
    lower_row = juce::FlexBox();
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;
    // The mapping widgets start hidden, and the main layouts show again the ones they use. Without
    // this, widgets of an earlier layout would stay on screen.
    for (auto* m : map_buttons)
        m->setVisible(false);
    for (auto* l : learn_buttons)
        l->setVisible(false);
    for (auto* l : mapping_labels)
        l->setVisible(false);
    const bool touch = nep_app::AppState::touch_form();
    const auto layout = perform_rules::choose_layout(page_layout, frameless, touch);
    // Must pass false, since true would call resized again. The touch layout is left out because
    // it hides the controls itself.
    if (layout != perform_rules::Layout::main_touch)
        show_sliders(false);
    switch (layout)
    {
    case perform_rules::Layout::main_desktop:
        layout_main_desktop(box);
        break;
    case perform_rules::Layout::main_touch:
        layout_main_touch(box);
        break;
    case perform_rules::Layout::page:
        layout_page(box);
        break;
    case perform_rules::Layout::plain:
        layout_plain(box);
        break;
    }
    for (int i = 0; i < exclude_buttons.size(); ++i)
        if (exclude_shown && layout == perform_rules::Layout::page)
            exclude_buttons[i]->setVisible(visible_control(i));
    box.performLayout(getLocalBounds().reduced(frameless ? 0 : 1).toFloat());

    if (layout != perform_rules::Layout::main_touch)
        for (int i = 0; i < range_sliders.size(); ++i)
        {
            // Read after performLayout, when the control has its new bounds: the range slider is
            // laid over it at the same height, 25 pixels from its left edge.
            const auto b = custom_controls[i]->getBounds();
            range_sliders[i]->setBounds(b.getX() + range_offset_x, b.getY(), range_width, b.getHeight());
        }
    for (juce::Component* c : { (juce::Component*) &bank_selector, (juce::Component*) &init_button,
                                (juce::Component*) &store_button, (juce::Component*) &store_to_button })
        c->setVisible(bank_column);
    if (map_view_button != nullptr)
        map_view_button->setVisible(touch && frameless);
}
} // namespace nep_gui
