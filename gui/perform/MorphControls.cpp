/*
 * Builds the morph panel's widgets and turns a bar position into a blend of two patches. A
 * position reaches `do_morph` by three paths: a drag through `sliderValueChanged`, the parameter's
 * value callback, and `host_changed`. Each time the selectors, the noise slider and the dials
 * toggle are read afresh, so the widgets themselves hold the panel's settings. `ui_post_create`
 * attaches the panel to the morph parameter and `release_morph_param` undoes that, at the latest
 * in the destructor. For a callback panel set both switches: the bar goes by `morph_callback`,
 * while the selectors and the exclude button go by `callback_mode`.
 */
#include "gui/perform/MorphControls.h"

#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/perform/RandControls.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"

namespace nep_gui
{
namespace morph_rules
{
// The division counts rows of eight before the limit applies: 64 patches give 8 rows, while 128
// give 16, which is cut to 12.
int preset_rows(int n)
{
    // A set of fewer than eight patches still gets a row to show them in.
    return juce::jlimit(1, 12, n / preset_columns);
}
} // namespace morph_rules

namespace
{
constexpr int noise_box_width = 30;
constexpr int noise_box_height = 20;
} // namespace

MorphControls::MorphControls() : UIComponent_Base(nullptr, component_name)
{
    setName(component_name);
    noise.setSliderStyle(juce::Slider::LinearHorizontal);
    noise.setTextBoxStyle(juce::Slider::TextBoxLeft, false, noise_box_width, noise_box_height);
    // The range comes before the value, because a slider holds its value inside the range it has
    // at that moment.
    noise.setRange(-50, 50, 1);
    noise.setValue(0, juce::dontSendNotification);
    noise.setDoubleClickReturnValue(true, 0.0);
    noise.setTooltip(juce::translate("Noise"));
    if (!nep_app::AppState::touch_form())
        noise.set_has_label(true, RandControls::caption_size, juce::translate("Noise"));

    bar.setSliderStyle(juce::Slider::LinearHorizontal);
    bar.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    bar.setRange(0, 127, 1);
    bar.setValue(0, juce::dontSendNotification);
    bar.setTooltip(juce::translate("Morph %age"));
    bar.right_click_callback = [this] { show_learn_menu(); };

    preset_1.setTooltip(juce::translate("1st preset"));
    preset_2.setTooltip(juce::translate("2nd preset"));

    exclude_button.setButtonText(nep_app::AppState::m_phone ? juce::translate("Excl")
                                                            : juce::translate("Exclude Morph"));
    exclude_button.setTooltip(juce::translate("Exclude parameters"));
    // With this on, the button has already flipped when `buttonClicked` runs, so the handler reads
    // the new state and must not toggle it again.
    exclude_button.setClickingTogglesState(true);

    dials_toggle.setButtonText(juce::translate("Dials Only"));
    dials_toggle.setColour(juce::ToggleButton::textColourId, juce::Colours::white);
    dials_toggle.setToggleState(true, juce::dontSendNotification);

    // Only the bar reports: the noise slider is read when a morph is computed.
    bar.addListener(this);
    preset_1.addListener(this);
    preset_2.addListener(this);
    exclude_button.addListener(this);
    dials_toggle.addListener(this);

    // These bounds hold until `resized` places the widgets. The vertical layout leaves out the
    // noise slider and the dials toggle, so there they stay exactly where this table puts them.
    const std::pair<juce::Component*, juce::Rectangle<int>> starting[] = {
        { &noise, { 0, 0, 82, 20 } },
        { &bar, { 137, 0, 254, 20 } },
        { &preset_1, { 84, 0, 48, 20 } },
        { &preset_2, { 394, 0, 48, 20 } },
        { &exclude_button, { 548, 0, 52, 20 } },
        { &dials_toggle, { 448, 0, 88, 20 } },
    };
    for (auto& [c, bounds] : starting)
    {
        addAndMakeVisible(c);
        c->setBounds(bounds);
    }
}

// The body runs while the member widgets still exist, which `release_morph_param` needs because it
// unbinds `bar` and passes its address to the port.
MorphControls::~MorphControls()
{
    bar.removeListener(this);
    preset_1.removeListener(this);
    preset_2.removeListener(this);
    exclude_button.removeListener(this);
    dials_toggle.removeListener(this);
    release_morph_param();
}

//==============================================================================================
// The morph parameter.

nep_midi::Parameter* MorphControls::find_morph_param(const nep_midi::Parameters& params)
{
    // The table's row is found under the name the collection gave it, with or without the
    // closing slash.
    if (auto* p = params.get_param_(morph_path))
        return p;
    return params.get_param_(juce::String(morph_path) + "/");
}

// Needs both the engine and the parameter table. If either is missing it returns before touching
// anything, so an earlier binding stays as it was.
void MorphControls::ui_post_create()
{
    auto* engine = get_midi_proc();
    auto* params = get_parameters();
    auto* p = params != nullptr ? find_morph_param(*params) : nullptr;
    if (p == nullptr || engine == nullptr)
        return;
    // Dropping the old binding first lets this run more than once without the callbacks being
    // registered twice.
    release_morph_param();
    morph_param = p;
    // Only a weak reference is kept, so the panel does not prolong the engine's life but can tell
    // later whether `morph_param` may still be used.
    engine_watch = engine->get_alive_watch();
    bar.app = get_app();
    bar.bind(*p, {}); // the bar follows the parameter; its own moves do not set it

    juce::Component::SafePointer<MorphControls> safe(this);
    // The pointer is tested at each call, because the parameter can outlive the panel.
    p->add_value_updated_callback(&callbacks, [safe](int v) {
        if (safe != nullptr)
            safe->do_morph(v);
        return true;
    });
    p->set_host_updated_callback(&callbacks, [safe](int v) {
        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            if (safe != nullptr)
                safe->host_changed(v);
            return;
        }
        // The panel may be deleted between the posting and the call, so the test is made when the
        // message runs, not when it is posted.
        juce::MessageManager::callAsync([safe, v] {
            if (safe != nullptr)
                safe->host_changed(v);
        });
    });
}

// Does nothing when no parameter is bound, so it may be called again. If the engine has gone, the
// pointer is only cleared and never followed.
void MorphControls::release_morph_param()
{
    if (morph_param == nullptr)
        return;
    // The engine, and with it the parameter, may have gone first.
    if (!engine_watch.expired())
    {
        morph_param->remove_value_updated_callbacks(callbacks);
        morph_param->clear_host_updated_callback(callbacks);
        bar.unbind();
        // `learnt` gave the port the address of `bar`, so that entry has to go before the slider
        // does. Unlike `unmap`, this leaves the controller's link to the parameter alone.
        if (auto* port = learn_port())
            if (const int id = port->get_bound_id(&bar); id != -1)
                port->set_ch_callback(id, nullptr);
    }
    morph_param = nullptr;
}

// The bar is moved without notification. Otherwise `sliderValueChanged` would morph a second time
// and, in a plugin build, send the host's own value back to it.
void MorphControls::host_changed(int value)
{
    do_morph(value);
    bar.setValue(value, juce::dontSendNotification);
}

//==============================================================================================
// Morphing.

void MorphControls::do_morph(int amount)
{
    // The flag is raised before the checks below, so it is set even when no morph follows. It
    // stays untouched for values that came from the host, or when another control is the
    // parameter's current one.
    if (morph_param != nullptr && morph_param->control == &bar && !morph_param->is_update_from_host())
        morph_param->skip_host_change = true;
    // An index of -1 means that nothing is chosen in that selector, and then there is nothing to
    // blend.
    const int first = preset_1.getSelectedItemIndex();
    const int second = preset_2.getSelectedItemIndex();
    auto* app = dynamic_cast<nep_audio_app::AudioApp_Base*>(get_app());
    auto* set = app != nullptr ? app->get_presets_in_use() : nullptr;
    auto* params = get_parameters();
    if (first == -1 || second == -1 || set == nullptr || params == nullptr)
        return;
    // Loaded from their files when needed; the collection reads them through its view of the
    // set, whose entries stay put so that a drag reuses the pair's values.
    if (set->get(first, false, true, true) == nullptr || set->get(second, false, true, true) == nullptr)
        return;
    // The calls above serve to get both patches loaded; the pointers handed to `morph` come from
    // the collection's own view. Both lookups use the same indexes, so the two must number the
    // patches alike.
    auto* access = params->get_patches_in_use();
    auto* a = access != nullptr ? access->get(first) : nullptr;
    auto* b = access != nullptr ? access->get(second) : nullptr;
    if (a == nullptr || b == nullptr)
        return;
    params->morph(*a, *b, (float) amount, (int) noise.getValue(), dials_toggle.getToggleState() ? 1 : 0, true,
                  false);
}

// Hands the move either to the callback or to `do_morph`, never to both. The callback's result is
// not used, so a refusal does not fall back to a patch morph.
void MorphControls::sliderValueChanged(juce::Slider* s)
{
    if (s != &bar)
    {
        UIComponent_Base::sliderValueChanged(s);
        return;
    }
    const int v = (int) bar.getValue();
    if (morph_callback != nullptr)
        morph_callback->morph(callback_name, v, (int) noise.getValue());
    else
        do_morph(v);
    // This follows either route, but needs a bound parameter: a panel that never went through
    // `ui_post_create` reports nothing to the host.
    if (nep_app::AppState::plugin_build() && morph_param != nullptr)
        if (auto* params = get_parameters())
            params->update_host(*morph_param, v, false, true, false);
}

// Both selectors get the same grid, sized from the number of names: 64 names give 8 columns by 8
// rows.
void MorphControls::fill_presets(const juce::StringArray& names)
{
    selector_item_count = names.size();
    fill_preset_selectors(*this, preset_1, preset_2, names, morph_rules::preset_columns,
                          morph_rules::preset_rows(names.size()));
}

void MorphControls::comboBoxChanged(juce::ComboBox* c)
{
    // In callback mode the selectors choose what the callback morphs between (banks, not patches).
    if (callback_mode)
        return;
    // The cast is sound because `c` has just been matched against the two members, which are both
    // `MultiCombo`.
    if (c == &preset_1 || c == &preset_2)
        preset_chosen(*static_cast<MultiCombo*>(c));
}

void MorphControls::preset_chosen(MultiCombo& selector)
{
    load_chosen_patch(*this, selector);
}

//==============================================================================================
// Exclusion.

void MorphControls::buttonClicked(juce::Button* b)
{
    // The dials toggle also reports here but needs no action: its state is read at the next morph,
    // so switching it does not redo the present blend.
    if (b != &exclude_button)
        return;
    const bool on = exclude_button.getToggleState();
    // A callback panel stops here even without a callback, so it does not switch the exclusion
    // mapping or tell the listeners.
    if (callback_mode)
    {
        if (morph_callback != nullptr)
            morph_callback->show_exclude(on);
        return;
    }
    switch_exclusion(get_parameters(), get_main_gui(), get_app_state(), on,
                     nep_app::Mapping_Interface::mapping_morph, true);
    listeners.call([on](Listener& l) { l.exclude_morph(on); });
}

void MorphControls::exclusion_taken_over()
{
    if (!exclude_button.getToggleState())
        return;
    // Switched silently, since a notification would run `buttonClicked` and tell the listeners,
    // which this path must not do.
    exclude_button.setToggleState(false, juce::dontSendNotification);
    switch_exclusion(get_parameters(), get_main_gui(), get_app_state(), false,
                     nep_app::Mapping_Interface::mapping_morph, false);
}

//==============================================================================================
// Layout.

void MorphControls::resized()
{
    if (layout_style != layout_vertical)
    {
        lay_out_strip();
        return;
    }
    // The performance page's vertical bar; the noise slider and dials toggle keep their places.
    const int w = getWidth(), h = getHeight();
    // Room kept at the bottom for the exclude button. With a height of 300 in callback mode the
    // bar spans 20 to 252, the first selector 257 to 277 and the button 278 to 300; without it the
    // bar ends at 275 and the selector starts at 280.
    const int r = callback_mode ? 23 : 0;
    // The bar's bottom is the first selector's choice, its top the second's. The bar starts
    // below the top selector, so that at its maximum its value is not under that selector.
    preset_2.setBounds(0, 0, 50, 20);
    bar.setBounds(0, 20, w, h - 45 - r);
    preset_1.setBounds(0, h - 20 - r, 50, 20);
    if (callback_mode)
        exclude_button.setBounds(0, h - 22, 50, 22);
}

void MorphControls::lay_out_strip()
{
    using Dir = juce::FlexBox::Direction;
    const bool phone = nep_app::AppState::m_phone;
    const bool touch = nep_app::AppState::touch_form();
    constexpr float max_h = 25.0f;
    // A zero basis makes the grow factors alone share out the space, before margins and maximum
    // sizes: on a desktop the mode row splits 1.5 : 1 : 5 : 1.
    auto item = [](juce::Component& c, float grow) { return juce::FlexItem(c).withFlex(grow, 1.0f, 0.0f); };
    auto box = [](juce::FlexBox& b, float grow) { return juce::FlexItem(b).withFlex(grow, 1.0f, 0.0f); };
    auto selector = [&](MultiCombo& c) {
        auto i = item(c, 1.0f).withMaxWidth(100.0f).withMaxHeight(max_h);
        return touch ? i.withMargin({ 10, 0, 10, 0 }) : i;
    };

    // The boxes are members and are rebuilt from empty at each layout, or the items of earlier
    // passes would pile up.
    mode_row = juce::FlexBox();
    mode_row.items.add(item(noise, 1.5f).withMargin({ 0, 10, 0, 0 }));
    mode_row.items.add(selector(preset_1));
    mode_row.items.add(item(bar, phone ? 3.0f : 5.0f).withMargin({ 0, 10, 0, 10 }));
    mode_row.items.add(selector(preset_2));

    auto exclude = item(exclude_button, 1.2f).withMaxHeight(max_h).withMargin({ 0, 0, 0, 2 });
    if (touch)
        exclude = exclude.withMargin({ 10, 0, 10, 2 });
    second_row = juce::FlexBox();
    second_row.items.add(item(dials_toggle, 1.5f));
    second_row.items.add(exclude);

    // A flex item refers to its inner box instead of copying it, so the inner boxes must stay
    // alive until `performLayout`. A desktop stacks the two rows; touch forms put the toggles
    // beside the mode row, in a narrow column on a phone.
    whole = juce::FlexBox();
    if (!touch)
    {
        whole.flexDirection = Dir::column;
        whole.items.add(
            box(mode_row, 1.0f).withMaxHeight(max_h + RandControls::caption_size + 3).withMargin({ 0, 0, 5, 0 }));
        whole.items.add(box(second_row, 1.0f).withMaxHeight(max_h));
    }
    else if (phone)
    {
        side_column = juce::FlexBox();
        side_column.flexDirection = Dir::column;
        side_column.items.add(item(dials_toggle, 1.0f));
        side_column.items.add(item(exclude_button, 1.0f));
        whole.items.add(box(mode_row, 4.0f));
        whole.items.add(box(side_column, 1.0f).withMaxWidth(75.0f).withMargin({ 0, 0, 0, 5 }));
    }
    else
    {
        whole.items.add(box(mode_row, 4.0f));
        whole.items.add(box(second_row, 1.0f));
    }
    whole.performLayout(getLocalBounds().toFloat());
}
} // namespace nep_gui
