// The editor panels as the synth page builds them on a MIDI engine with a fake synth: effect
// types from the synth, oscillator modes and wave displays, mutant modes, filter types, voice
// swaps, the delay's shared place, the mixer's strips and the line-layout panels.
#include "derid/gui/DeridEditorPanels.h"
#include "derid/gui/DeridSynthMain.h"

#include "app/AppState.h"
#include "gui/panels/LabeledControl.h"
#include "gui/widgets/MySlider.h"
#include "midi/params/Parameter.h"
#include "support/DeridPanelRig.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <climits>

using namespace nep_tv::Derid;
using synth_page::Panel;
using Bytes = std::vector<std::vector<juce::uint8>>;

namespace
{
// The marker the panels get in place of a real parameter value. It lies far below any range used
// here, so the tests pass it straight to type_changed, mode_changed and bits_changed to check that
// it is handled as a case of its own and not used as an index.
constexpr int no_value = INT_MIN + 1;

/** The panel rig with the synth page built over it. */
struct Rig : tonvane_test::Derid_Panel_Rig
{
    using Derid_Panel_Rig::Derid_Panel_Rig;
    // The page was built over the base rig's engine, so it has to go while that engine still
    // exists. The destructor body runs before any member or base is destroyed, which keeps this
    // order even if Rig gains more members.
    ~Rig() { page.reset(); }
    // Has to run before panel(), which dereferences the page. Both null arguments leave the page
    // with just the engine to work on, and the fixed size gives the page an area before a test
    // looks at its panels.
    SynthMain& build()
    {
        page = std::make_unique<SynthMain>(nullptr, nullptr, engine);
        page->setBounds(0, 0, 1700, 830);
        return *page;
    }
    // Feeds bytes in as if the device had sent them. Tests drain the message loop afterwards
    // before they read a panel, because the change does not have to be there when this returns.
    void from_synth(const Bytes& messages) { inject(messages); }
    /** Sets a parameter as a loaded patch would and lets the callbacks run. */
    void set(const juce::String& name, int v)
    {
        table.get(name)->set_val(v, true);
        tonvane_test::drain_messages();
    }
    // T must be the real class of the panel at p. The pointer form of dynamic_cast gives null on a
    // mismatch, and the result is dereferenced at once, so a new call needs the matching pair of
    // type and enum value.
    template <typename T> T& panel(Panel p) { return *dynamic_cast<T*>(page->panel(p)); }

    std::unique_ptr<SynthMain> page;
};

using tonvane_test::nrpn;

// The effect's redescribed controls count from 1 to 5, while control_at counts from 0 with the
// preset at index 1. So i = 1 reads index 2 and i = 5 reads index 6; an i outside 1 to 5 would
// reach a control of another kind.
nep_gui::LabelSlider& generic(PreFX& fx, int i)
{
    return *dynamic_cast<nep_gui::LabelSlider*>(control_at(fx, 1 + i));
}

// False means either hidden or not there at all, so a misspelt name also passes an EXPECT_FALSE.
// Names checked as hidden are worth checking as visible in another mode too. isVisible reads the
// control's own flag, so it does not matter whether the page is showing the panel at the time.
bool visible(const nep_gui::UIComponent_Section& s, const juce::String& name)
{
    auto* c = control_of(s, name);
    return c != nullptr && c->isVisible();
}
} // namespace

//==============================================================================================
// Effect slots.

TEST(DeridEditorPanels, EffectTypeFromTheSynthRedescribesTheFiveControls)
{
    // The type arrives as bytes, passes through the parameter and ends in the panel, which gives
    // the same five sliders new names, ranges and value lists. Going from one type straight to
    // another shows that nothing of the first is left behind.
    Rig r;
    r.build();
    auto& fx = r.panel<PreFX>(Panel::pre_fx);
    ASSERT_TRUE(fx.m_pre);

    // Lo-Fi (type 5 goes out as 40 on NRPN 59:127).
    r.from_synth(nrpn(59, 127, 40));
    tonvane_test::drain_messages();
    // The wire value is eight times the type: 40 / 8 = 5 here, and 72 / 8 = 9 for the second type
    // below.
    EXPECT_EQ(fx.m_type, 5);
    const char* names[] = { "Cutoff", "Res", "Filter Type", "Output", "Sampling" };
    for (int i = 1; i <= 5; ++i)
    {
        EXPECT_EQ(generic(fx, i).m_slider.getName(), names[i - 1]);
        EXPECT_EQ(generic(fx, i).m_label.getText(), names[i - 1]);
    }
    auto& output = generic(fx, 4).m_slider;
    EXPECT_EQ(output.getMinimum(), -6);
    EXPECT_EQ(output.getMaximum(), 36);
    // The reference stays good over the change of type because the slider object is kept and
    // described anew. The later checks on filter_type therefore look at the same object after it
    // has lost its combo.
    auto& filter_type = generic(fx, 3).m_slider;
    EXPECT_TRUE(filter_type.has_combo);
    // The maximum is the last index and not the number of names: 0 to 5 needs six names, and 0 to
    // 1024 for the cutoff needs 1025.
    EXPECT_EQ(filter_type.getMaximum(), 5);
    EXPECT_EQ(filter_type.value_names.size(), 6);
    EXPECT_EQ(generic(fx, 5).m_slider.value_names[7], "5513");
    EXPECT_EQ(generic(fx, 5).m_slider.getMaximum(), 15);
    EXPECT_EQ(generic(fx, 1).m_slider.value_names.size(), 1025);

    // The value goes out in the new range: 36 dB is the top of MIDI 464..800.
    r.synth->clear_sent();
    // One dB is eight MIDI steps, so 464 + (36 - (-6)) * 8 = 800. The synchronous notification
    // runs the slider's listeners before setValue returns, so the sent bytes can be compared
    // without draining the loop.
    output.setValue(36.0, juce::sendNotificationSync);
    EXPECT_EQ(r.synth->sent_bytes(), nrpn(59, 64, 800));

    // Distort: "Output" now runs -360..240 (MIDI 0..4800); the filter-type selector goes.
    r.from_synth(nrpn(59, 127, 72));
    tonvane_test::drain_messages();
    // "Output" has moved from the fourth control to the fifth, and its address follows the control
    // and not the name: 59:64 before, 59:80 now.
    EXPECT_EQ(generic(fx, 5).m_slider.getName(), "Output");
    auto& out9 = generic(fx, 5).m_slider;
    EXPECT_EQ(out9.getMinimum(), -360);
    EXPECT_EQ(out9.getMaximum(), 240);
    // A combo or name list kept from the previous type would show filter names for a plain number,
    // so both have to be cleared along with the range.
    EXPECT_FALSE(filter_type.has_combo);
    EXPECT_TRUE(filter_type.value_names.isEmpty());
    EXPECT_EQ(filter_type.getMaximum(), 128); // "Asym"
    r.synth->clear_sent();
    // The same factor of eight holds over the wider range: (240 - (-360)) * 8 = 4800.
    out9.setValue(240.0, juce::sendNotificationSync);
    EXPECT_EQ(r.synth->sent_bytes(), nrpn(59, 80, 4800));

    // The post slot is not touched by the pre slot's type.
    EXPECT_EQ(generic(r.panel<PreFX>(Panel::post_fx), 1).m_slider.getName(), "");
}

TEST(DeridEditorPanels, EffectVisibilityBypassCompressorAndNoValue)
{
    // type_changed is called directly here, which leaves out the synth and the parameter and
    // allows values that no type uses.
    Rig r;
    r.build();
    auto& fx = r.panel<PreFX>(Panel::post_fx);
    fx.setBounds(0, 0, 500, 200);
    auto* preset = control_at(fx, 1);
    auto* sidechain = control_at(fx, 8);

    fx.type_changed(8); // compressor: the sidechain takes the preset's place
    // The layout is run again after the type has changed, so the bounds compared below belong to
    // the compressor and not to an earlier type.
    fx.resized();
    EXPECT_FALSE(preset->isVisible());
    EXPECT_TRUE(sidechain->isVisible());
    EXPECT_EQ(sidechain->getBounds(), preset->getBounds());
    EXPECT_EQ(generic(fx, 5).m_slider.getMaximum(), 512);
    EXPECT_EQ(generic(fx, 1).m_slider.getMinimum(), 10); // "Ratio"

    // Leaving the compressor has to undo the swap, not just describe the new controls.
    fx.type_changed(6);
    EXPECT_TRUE(preset->isVisible());
    EXPECT_FALSE(sidechain->isVisible());
    EXPECT_TRUE(generic(fx, 3).m_slider.has_combo); // "LFO Shape"
    EXPECT_EQ(generic(fx, 3).m_slider.getMaximum(), 1);
    EXPECT_EQ(generic(fx, 2).m_slider.getMaximum(), 1024); // type 6's "Depth"

    // Bypass, the marker, a number above the list and one below it must all end the same way. The
    // first pass has to clear what type 6 set up, including its combo; the later passes start from
    // blank controls and show that a bad number fills nothing in.
    for (int v : { 0, no_value, 10, -3 })
    {
        fx.type_changed(v);
        EXPECT_FALSE(preset->isVisible()) << v;
        EXPECT_EQ(sidechain->isVisible(), false) << v;
        for (int i = 1; i <= 5; ++i)
        {
            EXPECT_EQ(generic(fx, i).m_slider.getName(), "") << v;
            EXPECT_EQ(generic(fx, i).m_slider.getMaximum(), 1024) << v;
            EXPECT_FALSE(generic(fx, i).m_slider.has_combo) << v;
            EXPECT_FALSE(generic(fx, i).isVisible()) << v; // outside the list: as bypass
        }
    }
}

TEST(DeridEditorPanels, DelaySyncedTimeSharesThePlaceOfTheTime)
{
    Rig r;
    r.build();
    auto& delay = *r.page->panel(Panel::delay);
    delay.setBounds(0, 0, 400, 160);
    // Asserted and not just expected, because the comparison below dereferences the result.
    ASSERT_NE(control_of(delay, "/timesync"), nullptr);
    // Two controls that were never laid out would have equal, empty bounds. This check makes the
    // equality on the next line mean a shared place.
    EXPECT_FALSE(control_of(delay, "/time")->getBounds().isEmpty());
    EXPECT_EQ(control_of(delay, "/timesync")->getBounds(), control_of(delay, "/time")->getBounds());
}

//==============================================================================================
// Oscillators.

TEST(DeridEditorPanels, OscillatorModesAndDisplays)
{
    // Mode 1 is the wavescan: eight wave selectors with their solo switches and small displays
    // stand in for the single type selector and its display. Mode 0 swaps them back. The third
    // oscillator has no mode parameter and so must come up in the single-wave state by itself.
    Rig r;
    r.build();
    auto& osc1 = r.panel<Osc>(Panel::osc1);
    osc1.setBounds(0, 0, 500, 200);
    ASSERT_NE(osc1.m_mode_param, nullptr);

    r.set("/osc1/mode", 1);
    EXPECT_FALSE(visible(osc1, "/type"));
    EXPECT_FALSE(osc1.m_wave_display.isVisible());
    EXPECT_TRUE(visible(osc1, "/wavescan"));
    for (int n = 1; n <= 8; ++n)
    {
        // Parameter names count from 1 and the display array from 0, so "/wave3" belongs to
        // m_scan_displays[2].
        EXPECT_TRUE(visible(osc1, "/wave" + juce::String(n)));
        EXPECT_TRUE(visible(osc1, "/wave" + juce::String(n) + "solo"));
        EXPECT_TRUE(osc1.m_scan_displays[(size_t) n - 1].isVisible());
        EXPECT_FALSE(osc1.m_scan_displays[(size_t) n - 1].getBounds().isEmpty());
    }
    r.set("/osc1/wave3", 4);
    EXPECT_EQ(osc1.m_scan_displays[2].m_wave, 4);

    // The way back is checked as well, since a handler that just shows controls and hides none
    // would pass the first half.
    r.set("/osc1/mode", 0);
    EXPECT_TRUE(visible(osc1, "/type"));
    EXPECT_TRUE(osc1.m_wave_display.isVisible());
    EXPECT_FALSE(visible(osc1, "/wave1"));
    EXPECT_FALSE(osc1.m_scan_displays[0].isVisible());

    r.set("/osc1/type", 3);
    EXPECT_EQ(osc1.m_wave_display.m_wave, 3);
    // The display takes its points from the table for the chosen wave, so a size equal to that of
    // wave 3 shows that the samples were exchanged along with the number.
    EXPECT_EQ(osc1.m_wave_display.m_samples.size(), panel_tables::wave_points(3).size());

    // Bit reduction: value 11 draws with 2 bits everywhere; out of range is full resolution.
    r.set("/osc1/bitredux", 11);
    EXPECT_EQ(osc1.m_wave_display.m_bits, 2);
    // The scan displays are hidden in mode 0 but still get the resolution, so they are right as
    // soon as the mode changes.
    EXPECT_EQ(osc1.m_scan_displays[7].m_bits, 2);
    // Called directly with the marker; -1 is the value that stands for full resolution in m_bits.
    osc1.bits_changed(no_value);
    EXPECT_EQ(osc1.m_wave_display.m_bits, -1);

    // The no-value marker: an empty display and not wavescan.
    osc1.type_changed(no_value);
    EXPECT_TRUE(osc1.m_wave_display.m_samples.empty());
    osc1.mode_changed(no_value);
    EXPECT_TRUE(visible(osc1, "/type"));

    auto& osc3 = r.panel<Osc>(Panel::osc3);
    // With no mode parameter there is no callback to set the visibility, so the checks below
    // depend on what construction and layout alone leave behind.
    EXPECT_EQ(osc3.m_mode_param, nullptr);
    EXPECT_EQ(osc3.get_param("/wavescan"), nullptr);
    osc3.setBounds(0, 0, 500, 200);
    EXPECT_TRUE(osc3.m_wave_display.isVisible());
    EXPECT_FALSE(osc3.m_scan_displays[0].isVisible());
}

TEST(DeridEditorPanels, WaveDisplayPaintsFourLevelsAtTwoBits)
{
    WaveDisplay d;
    d.set_wave(3); // the saw spans nearly the whole height
    // Written straight to the field after set_wave; make_path uses the value that is there when it
    // is called.
    d.m_bits = 2;
    const auto path = d.make_path(100.0f, 60.0f);
    // Two bits give four levels, and over a height of 60 they lie 60 / 3 = 20 apart: 0, 20, 40 and
    // 60. Collecting the rounded heights in a set drops repeats, so the order and number of points
    // do not matter.
    std::set<int> ys;
    juce::Path::Iterator it(path);
    while (it.next())
        ys.insert(juce::roundToInt(it.y1));
    EXPECT_EQ(ys, (std::set<int>{ 0, 20, 40, 60 }));
    // A wave number without points keeps its number but draws nothing, so make_path has to cope
    // with an empty sample list.
    d.set_wave(219);
    EXPECT_TRUE(d.make_path(100.0f, 60.0f).isEmpty());
    EXPECT_EQ(d.m_wave, 219);
}

//==============================================================================================
// Mutants, filters, voice.

TEST(DeridEditorPanels, MutantModeShowsItsControls)
{
    // Each mode leaves "/mode", "/depth" and "/drywet" in place and changes what stands around
    // them. The modes are set one after another on one panel, so controls shown for one must be
    // hidden again for the next.
    Rig r;
    r.build();
    auto& m = r.panel<Mutator>(Panel::mutant2);
    m.setBounds(0, 0, 500, 160);
    r.set("/mutant2/mode", 1);
    for (auto* n : { "/source1", "/source2", "/ratio", "/feedback", "/window", "/warp1" })
        EXPECT_FALSE(visible(m, n)) << n;
    for (auto* n : { "/mode", "/depth", "/drywet" })
        EXPECT_TRUE(visible(m, n)) << n;
    r.set("/mutant2/mode", 2);
    EXPECT_TRUE(visible(m, "/source2"));
    EXPECT_TRUE(visible(m, "/window"));
    // The two source selectors share one place, which is why at most one of them may be visible in
    // a mode.
    EXPECT_EQ(control_of(m, "/source2")->getBounds(), control_of(m, "/source1")->getBounds());
    r.set("/mutant2/mode", 5);
    EXPECT_TRUE(visible(m, "/warp8"));
    EXPECT_TRUE(visible(m, "/ratio"));
    EXPECT_FALSE(control_of(m, "/ratio")->getBounds().isEmpty());
    // getBottom is the first row below a component, so this allows the warp controls to touch the
    // depth control but not to overlap it.
    EXPECT_GT(control_of(m, "/warp1")->getY(), control_of(m, "/depth")->getBottom() - 1);
    // The marker follows mode 5 here, so the ratio that was just visible has to be hidden and the
    // feedback shown.
    m.mode_changed(no_value);
    EXPECT_TRUE(visible(m, "/feedback"));
    EXPECT_FALSE(visible(m, "/ratio"));
}

TEST(DeridEditorPanels, FilterVowelControlsFollowTheType)
{
    // The type list depends on the firmware switch: the vowel filter is 15 with it and 10 without
    // it. Type 10 with the switch is an ordinary filter, so a fixed number in the panel would fail
    // one of the two passes.
    for (bool os2 : { true, false })
    {
        Rig r(os2);
        r.build();
        auto& f1 = r.panel<Filter>(Panel::filter1);
        f1.setBounds(0, 0, 600, 200);
        r.set("/filter1/type", os2 ? 15 : 10);
        EXPECT_TRUE(visible(f1, "/control")) << os2;
        EXPECT_TRUE(visible(f1, "/vowels")) << os2;
        // The vowel controls need room, so "/velenv" moves to a lower row; for other types it
        // stands level with "/keytrack".
        EXPECT_GT(control_of(f1, "/velenv")->getY(), control_of(f1, "/keytrack")->getY());
        r.set("/filter1/type", os2 ? 10 : 3);
        EXPECT_FALSE(visible(f1, "/control")) << os2;
        EXPECT_EQ(control_of(f1, "/velenv")->getY(), control_of(f1, "/keytrack")->getY());
        f1.type_changed(no_value);
        EXPECT_FALSE(visible(f1, "/vowels"));
        // The second filter has no type parameter, so code that uses m_type_param has to allow for
        // null.
        EXPECT_EQ(r.panel<Filter>(Panel::filter2).m_type_param, nullptr);
    }
}

TEST(DeridEditorPanels, VoiceGlideAndVibratoSyncSwaps)
{
    Rig r;
    r.build();
    auto& v = r.panel<Voice>(Panel::voice);
    v.setBounds(0, 0, 900, 220);
    // With glide off its detail controls are hidden; switching it on has to show them and also
    // give them an area, which the bounds check below covers.
    r.set("/voice/glide", 0);
    EXPECT_FALSE(visible(v, "/glidetime"));
    EXPECT_FALSE(visible(v, "/glidelegato"));
    r.from_synth(nrpn(0, 0, 0)); // nothing for the panel
    r.set("/voice/glide", 1);
    EXPECT_TRUE(v.m_glide);
    EXPECT_TRUE(visible(v, "/glidetime"));
    EXPECT_TRUE(visible(v, "/glidecurve"));
    EXPECT_FALSE(control_of(v, "/glidetime")->getBounds().isEmpty());

    r.set("/voice/vibbpm", 1);
    EXPECT_FALSE(visible(v, "/vibrate"));
    EXPECT_TRUE(visible(v, "/vibratesync"));
    // The two vibrato rates stand in the same spot, so the BPM switch has to hide one whenever it
    // shows the other.
    EXPECT_EQ(control_of(v, "/vibratesync")->getBounds(), control_of(v, "/vibrate")->getBounds());
    r.set("/voice/vibbpm", 0);
    EXPECT_TRUE(visible(v, "/vibrate"));
    EXPECT_FALSE(visible(v, "/vibratesync"));
    EXPECT_GT(control_of(v, "/mod1")->getX(), control_of(v, "/pitchbend")->getX());
}

//==============================================================================================
// Mixer and the line-layout panels.

TEST(DeridEditorPanels, MixerStripsAndButtons)
{
    Rig r;
    auto& page = r.build();
    auto& mixer = *page.panel(Panel::mixer);
    mixer.setBounds(0, 0, 600, 240);
    for (int s = 1; s <= 5; ++s)
    {
        // The strip table numbers controls from 1 and control_at counts from 0, hence the - 1 on
        // each lookup.
        const auto strip = panel_tables::mixer_strip(s);
        auto* level = control_at(mixer, strip.level - 1);
        auto* pan = control_at(mixer, strip.pan - 1);
        auto* route = control_at(mixer, strip.route - 1);
        // getRight is the first column past the level control, so equality means that the pan
        // starts directly beside it with no gap.
        EXPECT_EQ(level->getRight(), pan->getX()) << s;
        EXPECT_EQ(pan->getX(), route->getX()) << s;
        EXPECT_EQ(route->getY() - pan->getBottom(), 20) << s;
    }
    auto& header = dynamic_cast<UIComponent_Section&>(mixer).m_header_buttons;
    EXPECT_EQ(header.names(), (juce::StringArray{ "Arp", "Voice", "Ribbon/System", "Macro/Mod" }));

    // triggerClick posts the click to the message loop, so nothing has happened until the loop is
    // drained. The call to custom_button_pressed further down runs directly and needs no draining.
    header.button(1)->triggerClick();
    tonvane_test::drain_messages();
    EXPECT_TRUE(page.panel(Panel::voice)->isVisible());
    EXPECT_FALSE(mixer.isVisible());
    // Button 0 of the voice panel leads back to the mixer, so the two panels take turns in one
    // place.
    dynamic_cast<UIComponent_Section&>(*page.panel(Panel::voice)).custom_button_pressed(0, true);
    EXPECT_TRUE(mixer.isVisible());
}

TEST(DeridEditorPanels, LinePanelsPlaceTheirControls)
{
    for (bool os2 : { false, true })
    {
        Rig r(os2);
        auto& page = r.build();
        auto& arp = *page.panel(Panel::arp);
        arp.setBounds(0, 0, 1000, 200);
        const int n = arp.m_section_controls.size();
        // The firmware switch adds one control to the arpeggiator. The loop below uses the real
        // count, so the last column is checked in both cases.
        EXPECT_EQ(n, os2 ? 16 : 15);
        // Controls 9 onwards stand one per column, left to right.
        for (int i = 8; i + 1 < n; ++i)
            EXPECT_LT(control_at(arp, i)->getX(), control_at(arp, i + 1)->getX()) << i;
        EXPECT_EQ(control_at(arp, 0)->getX(), control_at(arp, 3)->getX());
    }
    Rig r;
    auto& page = r.build();
    auto& ribbon = *page.panel(Panel::ribbon);
    ribbon.setBounds(0, 0, 600, 120);
    EXPECT_FALSE(control_at(ribbon, 5)->getBounds().isEmpty());
    auto& reverb = *page.panel(Panel::reverb);
    reverb.setBounds(0, 0, 400, 160);
    // The + 1 turns the strict comparison into "at most": the first control may end exactly where
    // the second begins.
    EXPECT_LT(control_at(reverb, 0)->getRight(), control_at(reverb, 1)->getX() + 1);
    EXPECT_EQ(control_at(reverb, 1)->getX(), control_at(reverb, 2)->getX());
    auto& ring = *page.panel(Panel::ring_noise);
    ring.setBounds(0, 0, 300, 160);
    EXPECT_EQ(control_at(ring, 0)->getX(), control_at(ring, 2)->getX());
    EXPECT_GT(control_at(ring, 3)->getX(), control_at(ring, 0)->getX());
}

TEST(DeridEditorPanels, OscillatorColourAndTheFirmwareSwitch)
{
    {
        Rig r(false);
        r.build();
        auto& osc1 = r.panel<Osc>(Panel::osc1);
        // Without the firmware switch there is no bit reduction parameter to bind, so the displays
        // have to stay at full resolution by default.
        EXPECT_EQ(osc1.get_param("/bitredux"), nullptr);
        EXPECT_EQ(osc1.m_wave_display.m_bits, -1);
        EXPECT_EQ(osc1.m_scan_displays[0].m_bits, -1);
    }
    Rig r;
    r.build();
    auto& osc = r.panel<Osc>(Panel::osc2);
    ASSERT_NE(nep_app::AppState::m_p_instance, nullptr);
    auto& colours = nep_app::AppState::m_p_instance->edit_colours().list;
    // A copy, while colours is a reference into the shared application state. The list has to be
    // put back at the end, or later tests in the same process would run with these colours.
    const auto saved = colours;
    colours = { juce::Colours::red, juce::Colours::green };
    // Changing the list tells no one. This call makes the panel and its children read their
    // colours again, and it does so before it returns.
    osc.sendLookAndFeelChange();
    EXPECT_EQ(osc.m_wave_display.m_colour, juce::Colours::green);
    EXPECT_EQ(osc.m_scan_displays[5].m_colour, juce::Colours::green);
    // The displays use the second colour of the list. With one entry there is no second, and white
    // takes its place.
    colours = { juce::Colours::red };
    osc.sendLookAndFeelChange();
    EXPECT_EQ(osc.m_wave_display.m_colour, juce::Colours::white);
    colours = saved;
}
