// The look-and-feel's controls in the vector skins and with no skin (the built-in drawing and
// the process-wide fallback): knobs, faders, buttons, toggles, labels, combo boxes and an alert
// window. Section titles and headers are drawn in the pictures of the running program.
#include "Gallery.h"

#include "app/AppState.h"
#include "app/AudioAppLookAndFeel.h"
#include "gui/widgets/LookAndFeel.h"
#include "gui/widgets/LookAndFeelKeys.h"
#include "gui/widgets/OrigSkin.h"
#include "gui/widgets/TabletSkin.h"

#include <iostream>

namespace tonvane_gallery
{
namespace
{
namespace keys = nep_gui::laf_keys;

// Fills one page with sliders, buttons, toggles, labels and a combo box and saves it under each of
// three skin settings, then saves an alert window drawn with the empty skin. The page's
// constructor creates the controls in a fixed order and resized() places them by their index in
// the arrays, so the two must change together. The look-and-feel is the process default and the
// skin is a static of AppState, both shared with whatever is drawn later; render() therefore sets
// the skin to the empty one and the default look-and-feel to null on each way out.
const juce::Colour panel_colour{ 0xff101012 };
const juce::Colour knob_colour{ 0xff4fa3ff };

/** A page of standard JUCE controls drawn by the look-and-feel. */
class Controls_Page : public juce::Component
{
public:
    Controls_Page()
    {
        add_knob("0..127 at 0", 0, 127, 0, false);
        add_knob("0..127 at 64", 0, 127, 64, false);
        add_knob("0..127 at 127", 0, 127, 127, false);
        add_knob("-64..63 at 0", -64, 63, 0, true);
        add_knob("-64..63 at 40", -64, 63, 40, true);
        // Zero is not in the middle of this range: it lies 24 steps up out of 124, about 19% of
        // the travel, unlike the -64..63 knobs above. It is also the one knob with the inner ring
        // property off.
        add_knob("-24..100 at 50", -24, 100, 50, true, false);

        add_fader("fader 0..127", juce::Slider::LinearVertical, 0, 127, 90, false);
        add_fader("bipolar at 0", juce::Slider::LinearVertical, -64, 64, 0, true);
        add_fader("-24..100 at 60", juce::Slider::LinearVertical, -24, 100, 60, true);
        auto& level = add_fader("level shown", juce::Slider::LinearVertical, 0, 127, 30, false);
        // The value is 30 and the level property 100, far enough apart to tell one from the other
        // in the picture.
        level.getProperties().set(keys::level_shown, true);
        level.getProperties().set(keys::level, 100);
        add_fader("three values", juce::Slider::ThreeValueVertical, 0, 127, 64, false);
        add_fader("bar centred", juce::Slider::LinearBarVertical, -64, 64, 30, true)
            .getProperties()
            .set(keys::centred_bar, true);

        add_fader("horizontal", juce::Slider::LinearHorizontal, 0, 127, 80, false);
        add_fader("two values", juce::Slider::TwoValueHorizontal, 0, 127, 64, false);
        add_fader("bar", juce::Slider::LinearBar, 0, 127, 50, false);
        add_fader("value box right", juce::Slider::LinearHorizontal, 0, 127, 20, false)
            .setTextBoxStyle(juce::Slider::TextBoxRight, false, 50, 20);

        for (auto* text : { "Off", "On", "Page", "Alert", "Disabled" })
        {
            auto* b = buttons.add(new juce::TextButton(text));
            b->setClickingTogglesState(true);
            section.addAndMakeVisible(b);
        }
        // The indices follow the list of texts above: 1 is "On", 2 "Page", 3 "Alert" and 4
        // "Disabled". A text inserted in the list shifts them, here and in resized().
        buttons[1]->setToggleState(true, juce::dontSendNotification);
        buttons[2]->setToggleState(true, juce::dontSendNotification);
        buttons[2]->getProperties().set(keys::page_button, true);
        buttons[3]->getProperties().set(keys::alert, true);
        buttons[4]->setToggleState(true, juce::dontSendNotification);
        buttons[4]->setEnabled(false);

        // The two arrow buttons have no text and become buttons 5 and 6, which resized() places
        // apart from the row of five.
        auto* arrow = buttons.add(new juce::TextButton());
        arrow->getProperties().set(keys::left_arrow, true);
        section.addAndMakeVisible(arrow);
        auto* right = buttons.add(new juce::TextButton());
        right->getProperties().set(keys::right_arrow, true);
        section.addAndMakeVisible(right);

        toggle_on.setButtonText("Toggle on");
        toggle_on.setToggleState(true, juce::dontSendNotification);
        toggle_off.setButtonText("Toggle off");
        section.addAndMakeVisible(toggle_on);
        section.addAndMakeVisible(toggle_off);

        caption.setText("Label text", juce::dontSendNotification);
        framed.setText("Framed", juce::dontSendNotification);
        framed.getProperties().set(keys::frame, true);
        framed.setJustificationType(juce::Justification::centred);
        section.addAndMakeVisible(caption);
        section.addAndMakeVisible(framed);

        // Item ids start at 1, since a combo box keeps 0 for "nothing selected"; id 2 is therefore
        // "Square".
        combo.addItemList({ "Saw", "Square", "Triangle" }, 1);
        combo.setSelectedId(2, juce::dontSendNotification);
        section.addAndMakeVisible(combo);

        addAndMakeVisible(section);
        // Must stay last: the change of size calls resized(), which indexes sixteen sliders and
        // seven buttons that have to exist by then.
        setSize(900, 560);
    }

    void paint(juce::Graphics& g) override { g.fillAll(panel_colour); }

    void resized() override
    {
        constexpr int knob = 90, gap = 10;
        int x = gap;
        // Sliders 0 to 5 are the knobs, 6 to 11 the upright faders and 12 to 15 the horizontal
        // ones, in the order the constructor adds them.
        for (int i = 0; i < 6; ++i, x += knob + gap)
            sliders[i]->setBounds(x, gap, knob, knob + 20);
        x = gap;
        for (int i = 6; i < 12; ++i, x += 60 + gap)
            sliders[i]->setBounds(x, 140, 60, 200);
        int y = 370;
        // A step of 46 is the slider's 30 plus its caption's 16. The last one starts at 508 and
        // its caption ends at 554, just inside the page height of 560.
        for (int i = 12; i < 16; ++i, y += 46)
            sliders[i]->setBounds(gap, y, 400, 30);
        // Each caption has the same index as its slider, and the sliders must already be placed
        // because its bounds are taken from theirs.
        for (int i = 0; i < sliders.size(); ++i)
            captions[i]->setBounds(sliders[i]->getX(), sliders[i]->getBottom(), sliders[i]->getWidth() + 8,
                                   16);

        // The enlarged snapshot in render() cuts out y 170 to 250 of the page, which is y 30 to
        // 110 in here. The button row (40 to 72) and the arrows (84 to 108) fit in it; if the
        // section or these rows move, that rectangle has to follow.
        section.setBounds(440, 140, 450, 400);
        int bx = 10;
        for (int i = 0; i < 5; ++i, bx += 86)
            buttons[i]->setBounds(bx, 40, 80, 32);
        buttons[5]->setBounds(10, 84, 40, 24);
        buttons[6]->setBounds(60, 84, 40, 24);
        toggle_on.setBounds(10, 120, 180, 28);
        toggle_off.setBounds(200, 120, 180, 28);
        caption.setBounds(10, 160, 200, 24);
        framed.setBounds(220, 160, 120, 28);
        combo.setBounds(10, 200, 200, 30);
    }

private:
    // Adds a slider and its caption together, which keeps the two arrays in step. The array owns
    // the slider, so the returned reference is good for the life of the page.
    juce::Slider& add_slider(const juce::String& text, juce::Slider::SliderStyle style, double min,
                             double max, double value, bool bipolar)
    {
        auto* s = sliders.add(new juce::Slider(style, juce::Slider::TextBoxBelow));
        s->setRange(min, max, 1);
        // A three-value slider keeps min <= value <= max: raise the max, set the value, then the min.
        const bool ranged =
            style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueVertical;
        // The outer handles are asked for at 80% and 20% of the range. For 0..127 that is 101.6
        // and 25.4, which the step of 1 snaps to 102 and 25.
        if (ranged)
            s->setMaxValue(min + (max - min) * 0.8, juce::dontSendNotification);
        s->setValue(value, juce::dontSendNotification);
        if (ranged)
            s->setMinValue(min + (max - min) * 0.2, juce::dontSendNotification);
        s->setColour(juce::Slider::rotarySliderFillColourId, knob_colour);
        s->setColour(juce::Slider::thumbColourId, knob_colour);
        s->getProperties().set(keys::bipolar, bipolar);
        addAndMakeVisible(s);
        auto* c = captions.add(new juce::Label({}, text));
        c->setFont(juce::Font(12.0f));
        c->setJustificationType(juce::Justification::centredLeft);
        addAndMakeVisible(c);
        return *s;
    }

    void add_knob(const juce::String& text, double min, double max, double value, bool bipolar,
                  bool inner = true)
    {
        add_slider(text, juce::Slider::RotaryVerticalDrag, min, max, value, bipolar)
            .getProperties()
            .set(keys::has_inner_ring, inner);
    }

    juce::Slider& add_fader(const juce::String& text, juce::Slider::SliderStyle style, double min, double max,
                            double value, bool bipolar)
    {
        auto& s = add_slider(text, style, min, max, value, bipolar);
        // One text box cannot show two or three values, so these styles go without the box that
        // add_slider() gave them.
        if (style == juce::Slider::ThreeValueVertical || style == juce::Slider::TwoValueHorizontal)
            s.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        return s;
    }

    juce::OwnedArray<juce::Slider> sliders;
    juce::OwnedArray<juce::Label> captions;
    // Parent of the buttons, toggles, labels and combo box, so their bounds are relative to it. It
    // does not own them: the members and the array below do.
    juce::Component section;
    juce::Label caption, framed;
    juce::OwnedArray<juce::TextButton> buttons;
    juce::ToggleButton toggle_on, toggle_off;
    juce::ComboBox combo;
};

void render(Gallery& gallery)
{
    auto laf = std::make_unique<nep_gui::TonvaneLookAndFeel>();
    nep_audio_app::set_laf_colours(*laf);
    juce::LookAndFeel::setDefaultLookAndFeel(laf.get());

    const std::pair<const char*, std::shared_ptr<nep_app::Skin_Renderer>> skins[] = {
        { "skin-0-orig", std::make_shared<nep_gui::Orig_Skin>() },
        { "skin-1-tablet", std::make_shared<nep_gui::Tablet_Skin>() },
        { "skin-none-builtin", nullptr },
    };
    for (auto& [name, renderer] : skins)
    {
        // Set before the page is built, and the page is built anew in each pass, so no control
        // carries anything over from the skin before. Without a renderer the first field is -1
        // instead of 0.
        nep_app::AppState::m_current_skin = { renderer != nullptr ? 0 : -1, 0, renderer };
        Controls_Page page;
        // Reaches the children too, so parts that a control makes through its look-and-feel, such
        // as a slider's text box, are made again.
        page.sendLookAndFeelChange();
        gallery.save(juce::String("controls-") + name, page);
        // The button row three times larger, to see LEDs, outlines and arrows.
        gallery.save(juce::String("buttons-x3-") + name,
                     page.createComponentSnapshot({ 440, 170, 450, 80 }, true, 3.0f));
    }

    nep_app::AppState::m_current_skin = nep_app::Skin::empty();
    // An alert window lays itself out in its monitor's area: with no display known to the
    // desktop there is none to ask.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << "alert-window: the desktop knows no display; not drawn\n";
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        return;
    }
    // The look-and-feel hands over a bare pointer that the caller must delete, hence the
    // unique_ptr.
    std::unique_ptr<juce::AlertWindow> alert(laf->createAlertWindow(
        "Save patch", "The patch has changes. Save them before loading another?", "Save", "Discard", "Cancel",
        juce::MessageBoxIconType::WarningIcon, 3, nullptr));
    gallery.save("alert-window", *alert);
    // The window goes while the look-and-feel that made it is still the default.
    alert.reset();

    // JUCE does not own the default look-and-feel, so it is cleared before laf is destroyed at the
    // end of the function.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

// Constructed during static initialisation with the case's name and function; nothing in this code
// calls render() directly.
static Gallery_Case skins_case{ "skins", render };
} // namespace
} // namespace tonvane_gallery
