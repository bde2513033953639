#include "gui/perform/MotionLanes.h"

namespace nep_gui
{
namespace lane_rules
{
SelectionComponent::Options grid_options(bool touch, bool multi_select)
{
    SelectionComponent::Options o;
    o.item_width = cell_width;
    if (!touch)
        o.font_size = desktop_font_height;
    o.multi_select = multi_select;
    return o;
}

void place_cells(SelectionComponent::Options& o, int count, bool touch)
{
    const int n = juce::jmax(1, count);
    o.columns = touch ? n : 1;
    o.rows = touch ? 1 : n;
}

std::array<juce::Colour, 3> text_lane_colours()
{
    const auto green = juce::Colours::darkgreen;
    const auto scaled = juce::Colour((juce::uint8) (green.getRed() * 2 / 3), (juce::uint8) (green.getGreen() * 2 / 3),
                                     (juce::uint8) (green.getBlue() * 2 / 3), green.getAlpha());
    return { off_cell, scaled, juce::Colours::black };
}
} // namespace lane_rules

namespace
{
/** `count` cells of `text` in one row. */
void init_row(SelectionComponent& grid, const juce::String& text, int count, bool touch)
{
    juce::StringArray items;
    for (int i = 0; i < count; ++i)
        items.add(text);
    auto o = lane_rules::grid_options(touch, true);
    o.columns = juce::jmax(1, count);
    o.rows = 1;
    grid.init(items, o);
}

/** Children side by side. */
void lay_out_row(juce::Component& parent)
{
    juce::FlexBox row;
    for (auto* c : parent.getChildren())
        if (c->isVisible())
            row.items.add(juce::FlexItem(*c).withFlex(1.0f));
    row.performLayout(parent.getLocalBounds());
}
} // namespace

void StepContainer::resized()
{
    lay_out_row(*this);
}

Captioned_Slider::Captioned_Slider(const juce::String& name)
{
    setName(name);
    caption.setText(name, juce::dontSendNotification);
    caption.setJustificationType(juce::Justification::centred);
    slider.setName(name);
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    addAndMakeVisible(caption);
    addAndMakeVisible(slider);
}

void Captioned_Slider::resized()
{
    auto area = getLocalBounds();
    caption.setBounds(area.removeFromTop(20));
    slider.setBounds(area);
}

//==============================================================================================

MultiSliderBank::MultiSliderBank()
{
    setName("MultiSliderBank");
    banks.setName("Banks");
    enable_banks.setName("EnableBanks");
    params.setName("Params");
    enable_steps.setName("EnableSteps");
    second_enable_row.setName("Enable");
    addAndMakeVisible(sliders);
    sliders.listeners.add(this);
    for (auto* c : std::initializer_list<juce::Component*>{ &banks, &enable_banks, &params, &enable_steps, &smooth,
                                                             &global })
        addChildComponent(c);
    addChildComponent(second_enable_row);
}

MultiSliderBank::~MultiSliderBank()
{
    sliders.listeners.remove(this);
}

void MultiSliderBank::set_params(const juce::StringArray& names)
{
    param_list = names;
    for (auto* combo : param_combos)
    {
        combo->clear(juce::dontSendNotification);
        combo->addItemList(names, 1);
    }
}

void MultiSliderBank::update_bank_names()
{
    banks.set_items(bank_names, false, true, {});
}

void MultiSliderBank::resized()
{
    auto area = getLocalBounds();
    auto side = area.removeFromLeft(lane_rules::cell_width + 10);
    banks.setBounds(side.removeFromTop(side.getHeight() / 2));
    if (enable_banks.isVisible())
        enable_banks.setBounds(side);
    auto top = area.removeFromTop(30);
    for (auto* c : param_combos)
        c->setBounds(top.removeFromLeft(lane_rules::cell_width).reduced(2));
    smooth.setBounds(top.removeFromLeft(80).reduced(2));
    global.setBounds(top.removeFromLeft(80).reduced(2));
    if (enable_steps.isVisible())
        enable_steps.setBounds(area.removeFromBottom(30));
    sliders.setBounds(area);
}

//==============================================================================================

MultiStepBank::MultiStepBank(int, int)
{
    setName("MultiStepBank");
    lane_container.setName("MultiStep");
    bank.setName("Bank");
    enable_banks.setName("EnableBanks");
    enable_steps.setName("EnableSteps");
    activate_steps.setName("ActivateSteps");
    params.setName("Params");
    addAndMakeVisible(lane_container);
    for (auto* c : std::initializer_list<juce::Component*>{ &bank, &enable_banks, &params, &len })
        addAndMakeVisible(c);
    for (auto* c :
         std::initializer_list<juce::Component*>{ &enable_steps, &activate_steps, &gate, &swing, &bpm, &res })
        addChildComponent(c);
}

MultiStepBank::~MultiStepBank()
{
    for (auto* s : step_sliders)
        s->setLookAndFeel(nullptr);
}

Captioned_Slider* MultiStepBank::control(const juce::String& name)
{
    for (auto* c : { &len, &gate, &swing, &bpm })
        if (c->getName() == name)
            return c;
    return nullptr;
}

void MultiStepBank::resized()
{
    auto area = getLocalBounds();
    bank.setBounds(area.removeFromLeft(lane_rules::cell_width + 10));
    auto top = area.removeFromTop(50);
    for (juce::Component* c : { (juce::Component*) &len, (juce::Component*) &gate, (juce::Component*) &swing,
                                (juce::Component*) &bpm, (juce::Component*) &res })
        if (c->isVisible())
            c->setBounds(top.removeFromLeft(120).reduced(2));
    for (auto* grid : { &enable_steps, &activate_steps })
        if (grid->isVisible())
            grid->setBounds(area.removeFromBottom(30));
    lane_container.setBounds(area);
    auto lanes_area = lane_container.getLocalBounds();
    if (!value_labels.isEmpty())
    {
        juce::FlexBox row;
        for (auto* l : value_labels)
            row.items.add(juce::FlexItem(*l).withFlex(1.0f));
        row.performLayout(lanes_area.removeFromTop(20));
    }
    const int h = lanes.isEmpty() ? 0 : lanes_area.getHeight() / lanes.size();
    for (auto* lane : lanes)
        lane->setBounds(lanes_area.removeFromTop(h));
}

//==============================================================================================

Motion::Motion(nep_app::AudioApp_Interface* app) : UIComponent_Base(app, "Motion")
{
    addAndMakeVisible(bank);
}

void Motion::resized()
{
    bank.setBounds(getLocalBounds());
}

SynthSeq::SynthSeq(nep_app::AudioApp_Interface* app) : UIComponent_Base(app, "SynthSeq")
{
    addAndMakeVisible(bank);
}

void SynthSeq::resized()
{
    bank.setBounds(getLocalBounds());
}

//==============================================================================================

void set_up_motion(Motion& motion, const Motion_Options& o, bool touch)
{
    if (o.num_sliders == 0)
        return;
    auto& b = motion.bank;

    b.enable_banks.setVisible(o.bank_enables);
    b.enable_steps.setVisible(o.global_step_enables);
    b.global.setVisible(o.slot_step_enables && o.global_step_enables);

    // Two rows of step switches on the slider row: its own, shown with per-bank switches, and a
    // second one that stays hidden.
    auto& row = b.sliders;
    row.show_enable_row = o.slot_step_enables;
    init_row(row.enable_row, "On", row.bar_count, touch);
    row.enable_row.listener = &row;
    row.enable_row.setVisible(o.slot_step_enables);
    init_row(b.second_enable_row, "On", row.bar_count, touch);
    b.second_enable_row.listener = &row;
    b.second_enable_row.setVisible(false);
    row.resized();
    b.resized();

    b.data.clear();
    b.bank_names.clear();
    b.param_combos.clear();
    juce::StringArray on_items;
    for (int i = 0; i < o.num_banks; ++i)
    {
        MultiSliderBank::Data d;
        d.index = i;
        d.num_sliders = o.num_sliders;
        d.values_per_slider = o.values_per_slider;
        d.values.assign((size_t) juce::jmax(0, o.num_sliders * o.values_per_slider), 0);
        b.data.push_back(std::move(d));
        b.bank_names.add("Bank " + juce::String(i + 1));
        if (o.bank_enables)
            on_items.add("On");
        auto* combo = b.param_combos.add(new MultiCombo("Param" + juce::String(i)));
        b.addAndMakeVisible(combo);
    }

    auto grid = lane_rules::grid_options(touch, false);
    lane_rules::place_cells(grid, o.num_banks, touch);
    b.banks.init(b.bank_names, grid);
    b.banks.listener = &b;
    auto on_grid = lane_rules::grid_options(touch, true);
    lane_rules::place_cells(on_grid, on_items.size(), touch);
    b.enable_banks.init(on_items, on_grid);
    b.enable_banks.listener = &b;

    row.set_num_sliders(o.num_sliders);
    row.panel.maximum = o.max_value;
    b.set_params(o.param_names);
    b.update_bank_names();
    // Every bank cell reads "Select" while Shift is held.
    for (int i = 0; i < b.banks.get_cell_count(); ++i)
        if (auto* cell = b.banks.get_cell(i))
        {
            cell->modifier_texts[MyLabel::shift] = "Select";
            cell->modifier_colours[MyLabel::shift] = juce::Colours::transparentBlack;
        }
    motion.options = o;
}

void set_up_synth_seq(SynthSeq& seq, const Seq_Options& o, bool touch)
{
    auto& b = seq.bank;
    b.options = o;

    for (auto* s : b.step_sliders)
        s->setLookAndFeel(nullptr);
    b.step_sliders.clear();
    b.lanes.clear();
    b.note_lafs.clear();
    const auto colours = lane_rules::text_lane_colours();
    for (int i = 0; i < o.lanes.size(); ++i)
    {
        const auto lane = o.get_lane(i);
        const auto name = "Lane " + juce::String(i);
        std::unique_ptr<juce::Component> c;
        if (lane.kind == 0)
        {
            auto grid = std::make_unique<SelectionComponent>();
            grid->setName(name);
            init_row(*grid, lane.name, o.num_steps, touch);
            grid->listener = &b;
            grid->selected_colour = colours[0];
            grid->page_button_colour = colours[1];
            grid->normal_colour = colours[2];
            c = std::move(grid);
        }
        else if (lane.kind == 2)
        {
            auto row = std::make_unique<StepContainer>(name);
            for (int s = 0; s < o.num_steps; ++s)
            {
                auto* slider = new NoteSlider(name, o.octave_offset);
                auto* laf = b.note_lafs.add(new NoteSliderLAF(*slider, s));
                slider->setLookAndFeel(laf);
                slider->setRange((double) o.note_min, (double) o.note_max, 1.0);
                slider->setSliderStyle(juce::Slider::IncDecButtons);
                slider->setIncDecButtonsMode(juce::Slider::incDecButtonsDraggable_Vertical);
                slider->setTextBoxStyle(juce::Slider::TextBoxAbove, false, 60, 30);
                slider->setColour(juce::Slider::textBoxTextColourId, juce::Colours::white);
                slider->setColour(juce::Slider::textBoxBackgroundColourId, juce::Colours::black);
                slider->addListener(&b);
                slider->setValue(36.0, juce::dontSendNotification);
                row->addAndMakeVisible(slider);
                b.step_sliders.add(slider);
            }
            c = std::move(row);
        }
        else if (lane.kind == 3)
        {
            auto bars = std::make_unique<MultiSlider>(nullptr);
            bars->setName(name);
            bars->set_num_sliders(o.num_steps);
            bars->panel.minimum = 0;
            bars->panel.maximum = 127;
            bars->listeners.add(&b);
            c = std::move(bars);
        }
        else
            continue; // no component; the next lanes keep their own numbers
        c->setVisible(true);
        b.lane_container.addAndMakeVisible(*c);
        b.lanes.add(c.release());
    }

    b.tracks.clear();
    b.track_names.clear();
    for (int t = 0; t < o.track_count; ++t)
    {
        b.tracks.push_back({ t, 127, true, std::vector<int>((size_t) juce::jmax(0, o.num_steps), 0) });
        b.track_names.add("Track " + juce::String(t + 1));
    }
    auto grid = lane_rules::grid_options(touch, false);
    lane_rules::place_cells(grid, o.track_count, touch);
    b.bank.init(b.track_names, grid);
    b.bank.listener = &b;
    auto on_grid = lane_rules::grid_options(touch, true);
    lane_rules::place_cells(on_grid, 0, touch);
    b.enable_banks.init(juce::StringArray(), on_grid);

    b.num_steps = o.num_steps;
    b.value_labels.clear();
    if (b.show_value_labels)
        for (int s = 0; s < o.num_steps; ++s)
        {
            auto* label = b.value_labels.add(new MyLabel("Val" + juce::String(s), nullptr));
            label->setJustificationType(juce::Justification::centred);
            label->setEditable(true, true, true);
            label->addListener(&b);
            b.lane_container.addAndMakeVisible(label);
        }

    if (o.has_step_enables)
        init_row(b.enable_steps, "On", o.num_steps, touch);
    if (o.has_step_activation)
        init_row(b.activate_steps, "Active", o.num_steps, touch);
    b.enable_steps.listener = b.activate_steps.listener = &b;

    b.enable_steps.setVisible(o.has_step_enables);
    b.activate_steps.setVisible(o.has_step_activation);
    b.gate.setVisible(o.has_gate);
    b.swing.setVisible(o.has_swing);
    b.bpm.setVisible(o.has_bpm);
    b.res.setVisible(o.has_res);
    if (o.has_bpm)
        b.bpm.slider.setRange((double) o.bpm_min, (double) o.bpm_max, 1.0);
    if (o.has_swing)
        b.swing.slider.setRange((double) o.swing_min, (double) o.swing_max, 1.0);
    if (o.has_res)
    {
        SelectionComponent::Options res_options;
        res_options.item_width = 50;
        b.res.init(1, juce::jmax(1, o.res_names.size()), o.res_names, res_options);
    }
    b.resized();
    seq.options = o;
}
} // namespace nep_gui
