// The widgets bound to real parameters of the Vurarazevi table: sliders in every display kind,
// combo boxes, the grid popup on its second page, buttons, labels, radio group, note slider,
// indicator and the name-entry alert window.
#include "Gallery.h"

#include "app/AppState.h"
#include "app/AudioAppLookAndFeel.h"
#include "gui/widgets/LookAndFeel.h"
#include "gui/widgets/OrigSkin.h"
#include "gui/widgets/TabletSkin.h"

#include "gui/widgets/Indicator.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MyLabel.h"
#include "gui/widgets/MySlider.h"
#include "gui/widgets/MyTextButton.h"
#include "gui/widgets/MyToggleButton.h"
#include "gui/widgets/NoteSlider.h"
#include "gui/widgets/Radio.h"
#include "gui/widgets/TonvaneDynamicAlertWindow.h"

namespace tonvane_gallery
{
namespace
{
// Grid pitch in pixels. Sliders are cell - gap = 120 wide, so neighbours placed one cell apart
// keep 10 pixels between them.
constexpr int cell = 130;
constexpr int gap = 10;
const juce::Colour panel_colour{ 0xff2a2d31u };

/** The skin the pictures are drawn in, appended to every picture's name. */
juce::String skin_suffix;

/** A plain dark panel that owns what is put on it. */
struct Panel : juce::Component
{
    // The fill covers the whole panel, so no pixel behind the widgets is left undefined in a saved
    // picture.
    void paint(juce::Graphics& g) override { g.fillAll(panel_colour); }

    // Makes the widget a visible child, places it and keeps it alive as long as the panel. The
    // pointer must not be null. The returned reference stays valid when more widgets are added,
    // because growing the vector moves only the pointers. Bounds are set at once, so whatever a
    // caller configures afterwards happens on a widget that already has its size.
    template <typename T> T& own(std::unique_ptr<T> c, juce::Rectangle<int> bounds)
    {
        auto& ref = *c;
        addAndMakeVisible(ref);
        ref.setBounds(bounds);
        owned.push_back(std::move(c));
        return ref;
    }
    // Destroyed before the Component base of the panel, so the children go, and take themselves
    // off the panel, while it is still a valid parent.
    std::vector<std::unique_ptr<juce::Component>> owned;
};

/** A slider bound to the named parameter with the parameter's range and display fields. */
std::unique_ptr<nep_gui::MySlider> bound_slider(Gallery& gallery, const juce::String& name, int kind = -1)
{
    // Null when the table has no such parameter. The slider is then still returned, titled with
    // the raw path but unbound and with the range it was constructed with, so the picture can be
    // drawn anyway.
    auto* p = gallery.table().get(name);
    auto s = std::make_unique<nep_gui::MySlider>(p != nullptr ? p->display_name : name);
    s->setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    s->setTextBoxStyle(juce::Slider::TextBoxBelow, false, cell - 20, 18);
    if (p != nullptr)
    {
        // The range has to come before any setValue, which clamps to it. The interval of 1 keeps
        // the values whole.
        s->setRange(p->min, p->max, 1);
        // -1 means the parameter's own display mode. Any other value overrides it for this slider
        // only and leaves the table as it is.
        s->display_kind = kind == -1 ? p->display_mode : kind;
        s->display_min = p->display_a;
        s->display_max = p->display_b;
        s->bind(*p, {});
        s->setValue(p->get_current_val(), juce::dontSendNotification);
    }
    s->set_has_label(true, 14, {});
    // setValue leaves the text alone when the value does not change, so the text is refreshed
    // here, once the display fields are in place.
    s->updateText();
    return s;
}

// Saves two pictures: one row of sliders that differ in display kind, then a panel of other
// styles.
void sliders(Gallery& gallery)
{
    struct Row
    {
        const char* name;
        int kind;
        int value;
    };
    // The same parameter is repeated with different kinds: the three osc1fltroute rows all hold
    // 30, so only the way the value is displayed differs between them.
    const Row rows[] = {
        { "/osc1/semi", nep_gui::Display_Kind::automatic, 7 },
        { "/osc1/keytrack", nep_gui::Display_Kind::automatic, 100 },
        { "/filter1/cutoff", nep_gui::Display_Kind::tenths, 512 },
        { "/mixer/osc1fltroute", nep_gui::Display_Kind::split_rev, 30 },
        { "/mixer/osc1fltroute", nep_gui::Display_Kind::split, 30 },
        { "/mixer/osc1fltroute", nep_gui::Display_Kind::reversed, 30 },
        { "/filter1/cutoff", nep_gui::Display_Kind::hundredths, 1024 },
        { "/filter1/cutoff", nep_gui::Display_Kind::msb, 1000 },
    };
    Panel panel;
    int x = gap;
    for (const auto& r : rows)
    {
        auto& s = panel.own(bound_slider(gallery, r.name, r.kind), { x, gap, cell - gap, 130 });
        // Replaces the parameter's current value, which bound_slider has just put in, so the
        // picture does not depend on the state of the table.
        s.setValue(r.value, juce::dontSendNotification);
        // Shows the last part of the path with the kind's number: "/osc1/semi" becomes "semi (n)".
        // The label exists because bound_slider turned it on.
        s.get_label()->setText(juce::String(r.name).fromLastOccurrenceOf("/", false, false) + " (" +
                                   juce::String(r.kind) + ")",
                               juce::dontSendNotification);
        x += cell;
    }
    // Sized after the loop because x has by then passed the last slider: eight rows give 10 + 8 *
    // 130 = 1050 wide, and the height is 150.
    panel.setSize(x, 130 + 2 * gap);
    gallery.save(juce::String("widgets_sliders_display_kinds") + skin_suffix, panel);

    // Bar and linear styles, and the assignment highlight.
    Panel styles;
    auto& bar = styles.own(bound_slider(gallery, "/mixer/osc1pan"), { gap, gap, 200, 40 });
    bar.setSliderStyle(juce::Slider::LinearBar);
    bar.centred_bar = true;
    bar.set_has_label(false, -1, {});
    bar.setValue(-256, juce::dontSendNotification);
    auto& fader = styles.own(bound_slider(gallery, "/mixer/osc1"), { 215, gap, 70, 160 });
    fader.setSliderStyle(juce::Slider::LinearVertical);
    fader.set_has_label(true, 14, {});
    fader.get_label()->setText("Osc 1", juce::dontSendNotification);
    auto& mapped = styles.own(bound_slider(gallery, "/filter1/res"), { 290, gap, cell - gap, 130 });
    struct Target : nep_app::Mapping_Interface
    {
        bool control_selected(juce::Component*, MappingMode, int, int) override { return true; }
    };
    // Static so that the pointer given to the slider outlives it. It has no state, so the runs for
    // both skins can share it.
    static Target target;
    mapped.set_mapping_target(&target, nep_app::Mapping_Interface::mapping_assign, false);
    // Not made by bound_slider, as it has no parameter behind it, so style, text box, range and
    // label are set by hand.
    auto& note = styles.own(std::make_unique<nep_gui::NoteSlider>("Note"), { 400, gap, cell - gap, 130 });
    note.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    note.setTextBoxStyle(juce::Slider::TextBoxBelow, false, cell - 20, 18);
    // Runs one step below the MIDI notes 0 to 127, which makes 129 positions.
    note.setRange(-1, 127, 1);
    note.setValue(61, juce::dontSendNotification);
    note.set_has_label(true, 14, {});
    styles.setSize(520, 180);
    gallery.save(juce::String("widgets_slider_styles_mapping_note") + skin_suffix, styles);
}

// Saves the closed combo boxes, then the top level of the grouped menu written out as text.
void combos(Gallery& gallery)
{
    Panel panel;
    panel.setSize(560, 380);
    auto* mode = gallery.table().get("/filter1/type");
    auto& combo = panel.own(std::make_unique<nep_gui::MultiCombo>("Filter Type"), { gap, gap, 160, 24 });
    if (mode != nullptr)
    {
        // Item ids start at 1 because JUCE keeps 0 for "nothing selected". The selection below
        // goes by index instead, so a value of 0 picks the first text, whose id is 1.
        combo.addItemList(mode->value_texts, 1);
        combo.bind(*mode, {});
        combo.setSelectedItemIndex(mode->get_current_val(), juce::dontSendNotification);
    }

    auto* dest = gallery.table().get("/m1t1/dest");
    auto& grouped = panel.own(std::make_unique<nep_gui::MultiCombo>("Macro 1 Dest"), { 190, gap, 180, 24 });
    if (dest != nullptr)
    {
        grouped.choice_map = dest->value_map;
        // JUCE does not accept an empty item text, so a nameless entry becomes "-" rather than
        // being skipped. That keeps each item at the index of its entry. Ids are the item count
        // plus one: 1, 2, 3 and so on.
        for (const auto& e : dest->value_map.entries)
            grouped.addItem(e.name.isEmpty() ? juce::String("-") : e.name, grouped.getNumItems() + 1);
        grouped.bind(*dest, {});
        // A fixed choice, the fourth entry, whatever the parameter currently holds.
        grouped.setSelectedItemIndex(3, juce::dontSendNotification);
    }

    // (A value grid opens over the window that holds its combo: see the pictures of the
    // running program.)
    gallery.save(juce::String("widgets_combos") + skin_suffix, panel);

    // The grouped menu as it is built for the macro destination.
    if (dest != nullptr)
    {
        auto menu = nep_gui::MultiCombo::build_grouped_menu(dest->value_map);
        Panel list;
        juce::StringArray lines;
        // The iterator does not descend into submenus by default, so a submenu gives a single
        // line, marked with ">".
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            lines.add(it.getItem().subMenu != nullptr ? it.getItem().text + "  >" : it.getItem().text);
        // Allows 15 pixels a line: 4 lines make a label 70 high in a panel 90 high, with 10 pixels
        // free above and below.
        auto& text = list.own(std::make_unique<juce::Label>("menu", lines.joinIntoString("\n")),
                              { gap, gap, 260, 15 * lines.size() + 10 });
        text.setJustificationType(juce::Justification::topLeft);
        list.setSize(280, 15 * lines.size() + 30);
        gallery.save(juce::String("widgets_grouped_menu_top_level") + skin_suffix, list);
    }
}

// Saves one picture with the button states side by side. Only "Off" is bound to a parameter; the
// other states are set directly.
void buttons(Gallery& gallery)
{
    Panel panel;
    panel.setSize(560, 150);
    auto* sync = gallery.table().get("/osc1/wave1solo");
    auto& off = panel.own(std::make_unique<nep_gui::MyTextButton>("Off", nullptr), { gap, gap, 100, 28 });
    off.set_colour(juce::Colour(0xff3070c0u));
    off.setClickingTogglesState(true);
    if (sync != nullptr)
        off.bind(*sync, {});
    auto& on = panel.own(std::make_unique<nep_gui::MyTextButton>("On", nullptr), { 120, gap, 100, 28 });
    on.set_colour(juce::Colour(0xff3070c0u));
    on.setToggleState(true, juce::dontSendNotification);
    auto& pulsing =
        panel.own(std::make_unique<nep_gui::MyTextButton>("Pulsing", nullptr), { 230, gap, 100, 28 });
    pulsing.set_colour(juce::Colour(0xff3070c0u));
    // The pulse must be started before the steps below, which move it on by hand so that the still
    // picture catches it part of the way through.
    pulsing.pulse(true, juce::Colours::orange, 0.8f);
    for (int i = 0; i < 10; ++i)
        nep_gui::MyTextButton::pulse_step();
    auto& options =
        panel.own(std::make_unique<nep_gui::MyTextButton>("Options", nullptr), { 340, gap, 100, 28 });
    options.set_colour(juce::Colour(0xff508050u));
    options.set_options({ "Low", "Mid", "High" }, {}, false, {});
    auto& toggle = panel.own(std::make_unique<nep_gui::MyToggleButton>("Solo"), { 450, gap, 100, 28 });
    toggle.setToggleState(true, juce::dontSendNotification);

    auto& label =
        panel.own(std::make_unique<nep_gui::MyLabel>("Shift", "Copy", true, nullptr), { gap, 50, 100, 24 });
    label.modifier_texts[nep_gui::MyLabel::shift] = "Paste";
    label.modifier_colours[nep_gui::MyLabel::shift] = juce::Colour(0xffe0c040u);
    // The modifier state is built by hand, so the text for Shift can be drawn with no key held
    // down. It has to follow the modifier_texts entry it looks up.
    label.setText(label.get_text(juce::ModifierKeys(juce::ModifierKeys::shiftModifier), true),
                  juce::dontSendNotification);
    auto& plain =
        panel.own(std::make_unique<nep_gui::MyLabel>("Plain", "Copy", true, nullptr), { 120, 50, 100, 24 });
    plain.set_background(juce::Colour(0xff404850u));

    auto& radio = panel.own(std::make_unique<nep_gui::Radio>("Mode"), { 230, 50, 320, 60 });
    radio.caption_flag = true;
    radio.caption.setText("Osc 1 Mode", juce::dontSendNotification);
    radio.set_buttons({ "Single", "Wavescan", "Off" });
    // Comes after set_buttons, as it can only colour the buttons the radio already has.
    for (auto* b : radio.buttons)
        b->set_colour(juce::Colour(0xff3070c0u));
    radio.ci_set_value(1, false);

    auto& light = panel.own(std::make_unique<nep_gui::Indicator>(), { gap, 90, 10, 10 });
    light.flash();
    // Gets no flash, so the picture shows an idle indicator beside the flashed one.
    panel.own(std::make_unique<nep_gui::Indicator>(), { 30, 90, 10, 10 });
    gallery.save(juce::String("widgets_buttons_labels_radio_indicator") + skin_suffix, panel);
    // Stopped only after the picture is saved, and while the button still exists: the panel
    // destroys it on return.
    pulsing.pulse(false, juce::Colours::transparentBlack, 0.8f);
}

// Draws the window itself, without a Panel. It is never run as a dialog, so pre_launch is called
// directly once the editor and buttons are in, and the results 1 and 0 are not read.
void alert(Gallery& gallery)
{
    nep_app::TonvaneDynamicAlertWindow window("Store patch", "Name of the patch:");
    window.add_text_editor("name", "Init Pad", 16);
    window.add_button("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window.add_button("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    window.pre_launch();
    gallery.save(juce::String("widgets_name_entry_alert") + skin_suffix, window);
}
} // namespace

// Only the lambda is handed over during static initialisation; the look and feel and the widgets
// are created when it is called.
static Gallery_Case widgets_case{ "widgets", [](Gallery& g) {
                                     auto laf = std::make_unique<nep_gui::TonvaneLookAndFeel>();
                                     nep_audio_app::set_laf_colours(*laf);
                                     // JUCE does not take ownership of the default look and feel,
                                     // so laf has to outlive every widget drawn below.
                                     juce::LookAndFeel::setDefaultLookAndFeel(laf.get());
                                     const std::pair<const char*, std::shared_ptr<nep_app::Skin_Renderer>>
                                         skins[] = {
                                             { "_skin-0-orig", std::make_shared<nep_gui::Orig_Skin>() },
                                             { "_skin-1-tablet", std::make_shared<nep_gui::Tablet_Skin>() },
                                         };
                                     int id = 0;
                                     // Draws the full set once per skin. The suffix keeps the
                                     // second pass from reusing the picture names of the first.
                                     for (auto& [name, renderer] : skins)
                                     {
                                         // Set before the widgets are built, and each function
                                         // builds new ones, so none carries over from the previous
                                         // skin. The ids are 0 and 1, as in the suffixes.
                                         nep_app::AppState::m_current_skin = { id++, 0, renderer };
                                         skin_suffix = name;
                                         sliders(g);
                                         combos(g);
                                         buttons(g);
                                         alert(g);
                                     }
                                     // The skin is shared application state, so it is put back to
                                     // empty for whatever runs next.
                                     nep_app::AppState::m_current_skin = nep_app::Skin::empty();
                                     skin_suffix = {};
                                     // Must happen before laf is destroyed at the end of the
                                     // lambda, or JUCE would be left with a dangling default. Null
                                     // brings back its built-in one.
                                     juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
                                 } };
} // namespace tonvane_gallery
