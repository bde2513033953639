#include "gui/perform/VMods.h"

#include "gui/panels/LabeledControl.h"
#include "gui/perform/VMacros.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"

namespace nep_gui
{
namespace
{
const juce::Colour panel_fill{ 0xFF181818 };
const juce::Colour panel_frame{ 0xFF404040 };

void paint_panel(juce::Graphics& g, juce::Component& c, const juce::String& title)
{
    g.fillAll(panel_fill);
    g.setColour(panel_frame);
    g.drawRect(c.getLocalBounds());
    g.setColour(juce::Colours::white);
    g.setFont(15.0f);
    g.drawText(title, c.getLocalBounds().reduced(4).removeFromTop(20), juce::Justification::centredLeft);
}

/** Children side by side, `gap` pixels apart. */
template <typename Panel> void lay_out_row(juce::OwnedArray<Panel>& panels, juce::Rectangle<int> area, int gap)
{
    juce::FlexBox row;
    for (int i = 0; i < panels.size(); ++i)
        row.items.add(juce::FlexItem(*panels[i]).withFlex(1.0f).withMargin(
            { 0, i + 1 < panels.size() ? (float) gap : 0.0f, 0, 0 }));
    row.performLayout(area);
}
} // namespace

Modulator_Place::Modulator_Place(nep_app::AudioApp_Interface* app, const juce::String& name)
    : UIComponent_Base(app, name)
{
}

void Modulator_Place::paint(juce::Graphics& g)
{
    paint_panel(g, *this, getName());
}

Modulator_Places::Modulator_Places(nep_app::AudioApp_Interface* app, const juce::String& name)
    : UIComponent_Base(app, name)
{
}

void Modulator_Places::resized()
{
    lay_out_row(panels, getLocalBounds(), 5);
}

void Modulator_Places::build(const juce::String& place_name)
{
    for (int i = 0; i < 4; ++i)
        addAndMakeVisible(panels.add(new Modulator_Place(m_app, place_name + " " + juce::String(i + 1))));
}

//==============================================================================================

namespace
{
UIComponent_Section::Options row_options(int index)
{
    UIComponent_Section::Options o;
    o.text = "V-Mod ";
    o.index = index;
    o.space_before_number = false; // the title already ends in a space
    return o;
}
} // namespace

VMod::VMod(nep_app::AudioApp_Interface* app, VMods& o, int index, const juce::StringArray& names,
           nep_midi::MIDIProcessor* midi_proc)
    : UIComponent_Section(app, "/vmod", "V-Mod ", section_number, row_options(index)), owner(o),
      destinations(o.destinations), m_index(index)
{
    if (midi_proc != nullptr)
        init(get_main_gui(), midi_proc);
    const auto prefix = "/vmod" + juce::String::charToString((juce::juce_wchar) ('a' + index));
    m_section_key = prefix;
    if (auto* params = get_parameters())
        bound_count = set_parameters(*params, prefix + "/");
    if (bound_count != bound_parameters)
        dump();
    auto* source1 = get_param("/source1");
    auto* source2 = get_param("/source2");
    auto* dest = get_param("/dest");
    auto* depth = get_param("/depth");
    auto* bypass = get_param("/bypass");

    if (m_section_controls.size() >= 3)
        if (auto* combo = dynamic_cast<LabelMultiCombo*>(m_section_controls[2]))
            combo->m_combo.init(4, 10, names, SelectionComponent::Options{});
    if (dest != nullptr)
    {
        // Positions 1..N name parameters; N + 1 and beyond name nothing.
        dest->min = 0;
        dest->max = juce::jmax(0, names.size() - 1);
        dest->scale = 1.0;
        dest->keep_range = true;
    }

    auto add = [this](nep_midi::Parameter* p, std::function<void(int)> apply) {
        if (p == nullptr)
            return;
        p->add_value_updated_callback(&callbacks, [apply](int v) {
            apply(v);
            return true;
        });
        apply(p->get_current_val());
    };
    add(source1, [this](int v) { modulator.source1 = v; });
    add(source2, [this](int v) { modulator.source2 = v; });
    add(dest, [this](int v) {
        if (juce::MessageManager::existsAndIsCurrentThread())
            handleCommandMessage(v);
        else
            postCommandMessage(v);
    });
    add(depth, [this](int v) { modulator.depth = v; });
    add(bypass, [this](int v) { modulator.bypass = v == 1; });
}

VMod::~VMod() = default;

void VMod::handleCommandMessage(int value)
{
    for (int i : { 0, 1, 3 })
        if (auto* c = m_section_controls[i])
            c->setEnabled(value != 0);
    if (value == current_destination)
        return;
    if (value == 0)
        modulator.destination = nullptr;
    else if (juce::isPositiveAndBelow(value, destinations.size()))
        modulator.destination = destinations[value];
    else
        return;
    current_destination = value;
}

void VMod::resized()
{
    simple_layout(juce::FlexBox::Direction::row, { { 1.0f, 1.0f, 2.0f, 1.0f, 1.0f } }, {}, {}, {}, {});
}

//==============================================================================================

VMods::VMods(nep_app::AudioApp_Interface* app, int colour, nep_midi::MIDIProcessor* midi_proc)
    : UIComponent_Base(app, "VMods"), lfos(app, "LFOs"), envs(app, "Envs"), colour_index(colour), midi(midi_proc)
{
    setName("VMods");
}

VMods::~VMods()
{
    for (int i = rows.size(); --i >= 0;)
        rows.remove(i);
}

void VMods::build(const nep_midi::Parameters* params)
{
    if (!rows.isEmpty())
        return;
    lfos.build("LFO");
    envs.build("Env");

    destination_names.add("None");
    destinations.add(nullptr);
    if (params != nullptr)
        for (int i = 0; i < params->get_num_params(); ++i)
            if (auto* p = params->get_param(i))
            {
                destination_names.add(vmacro_rules::destination_name(*p, false, true));
                destinations.add(p);
            }
    addAndMakeVisible(lfos);
    addAndMakeVisible(envs);
    for (int i = 0; i < 8; ++i)
        addAndMakeVisible(rows.add(new VMod(m_app, *this, i, destination_names, midi)));
}

void VMods::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void VMods::resized()
{
    auto area = getLocalBounds();
    const int band = area.getHeight() / 4;
    lfos.setBounds(area.removeFromTop(band).withTrimmedBottom(5));
    envs.setBounds(area.removeFromTop(band).withTrimmedBottom(5));
    juce::FlexBox column, lines[2];
    column.flexDirection = juce::FlexBox::Direction::column;
    for (int r = 0; r < 2; ++r)
    {
        for (int c = 0; c < 4; ++c)
            if (auto* row = rows[r * 4 + c])
                lines[r].items.add(juce::FlexItem(*row).withFlex(1.0f).withMargin({ 0, c < 3 ? 5.0f : 0.0f, 0, 0 }));
        column.items.add(juce::FlexItem(lines[r]).withFlex(1.0f).withMargin({ 0, 0, r == 0 ? 5.0f : 0.0f, 0 }));
    }
    column.performLayout(area);
}
} // namespace nep_gui
