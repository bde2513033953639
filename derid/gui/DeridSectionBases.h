#pragma once

// The two bases of the Vurarazevi section panels: the edition's title and button metrics, the
// firmware switch "os_2.0" recorded once, the compact title of the phone form, and the header
// buttons by which the panels talk to the synth page. `UIComponent_AutoSection` is one instance
// of a type that comes in several (oscillators, filters, envelopes, LFOs, mutants): it numbers
// itself, shows "Auto", the instance numbers and "Ex" (or "X" while its type is expanded), and
// reports presses as (group, button position - 1).
#include "derid/gui/DeridSynthLayout.h"
#include "gui/panels/UIComponent_Section.h"
#include "gui/widgets/MyTextButton.h"

namespace nep_tv::Derid
{
class SynthMain;

/** The header buttons of a Vurarazevi section, right-aligned in its title strip. Message
    thread only. */
class Header_Buttons : private juce::Button::Listener
{
public:
    using Pressed = std::function<void(int index, bool state)>;

    Header_Buttons(juce::Component& owner, Pressed pressed);
    ~Header_Buttons() override;
    /** Replaces the buttons; `widths` are relative to the button width (1 when missing). */
    void set(const juce::StringArray& names, const juce::Array<float>& widths, int font_size);
    /** Places the buttons so that the last one ends at `right`. */
    void place(int right, int top, int height, int button_width);
    int size() const { return buttons.size(); }
    nep_gui::MyTextButton* button(int i) { return buttons[i]; }
    const juce::StringArray& names() const { return m_names; }
    /** The left edge of the first button after `place`; `right` without buttons. */
    int left() const { return m_left; }

private:
    void buttonClicked(juce::Button* b) override;

    juce::Component& owner;
    Pressed pressed;
    juce::StringArray m_names;
    juce::Array<float> widths;
    juce::OwnedArray<nep_gui::MyTextButton> buttons;
    int m_left = 0;
};

/** The base of the single-instance sections. Built with the generic section's arguments, then
    `init_section()` completes it before the panel builds its controls. */
class UIComponent_Section : public nep_gui::UIComponent_Section
{
public:
    UIComponent_Section(nep_app::AudioApp_Interface* app, SynthMain* page, const juce::String& prefix,
                        const juce::String& title, int section, const Options& options);
    ~UIComponent_Section() override;

    /** Records "os_2.0" and applies the phone title; once, right after construction. */
    void init_section();

    int get_section_label_font_size() const override;
    int get_section_label_height_adjust() const override;
    int get_button_font_size() const override;
    int get_button_width() const override;

    void set_header_buttons(const juce::StringArray& names, const juce::Array<float>& widths);
    /** A header button was pressed: the page hears (prefix, index, state). */
    virtual void custom_button_pressed(int index, bool state);
    juce::Rectangle<int> draw_label() override;
    /** A plain grid of the controls until the panel lays them out itself. */
    void resized() override;

    bool m_os2 = false;
    SynthMain* m_page = nullptr;
    Header_Buttons m_header_buttons;
};

/** The base of the instance sections. */
class UIComponent_AutoSection : public nep_gui::UIComponent_Section
{
public:
    UIComponent_AutoSection(nep_app::AudioApp_Interface* app, SynthMain* page, const juce::String& family_prefix,
                            int instance, int instance_count, const juce::String& title, int first_section_number,
                            const Options& options);
    ~UIComponent_AutoSection() override;

    int get_section_label_font_size() const override;
    int get_section_label_height_adjust() const override;
    int get_button_font_size() const override;
    int get_button_width() const override;

    /** "X" while the page has this type expanded, else "Auto", the numbers and "Ex". */
    virtual void populate_custom_buttons(bool redraw);
    /** Reports (family prefix, index - 1, state) to the page. */
    virtual void custom_button_pressed(int index, bool state);
    /** Brings the parameter's section into view, then flashes its control. */
    virtual void ping_param(nep_midi::Parameter* parameter);
    /** Sets the follow flag and shows it on the "Auto" button (no notification). */
    void set_auto(bool on);
    juce::Rectangle<int> draw_label() override;
    void resized() override;

    bool m_os2 = false;
    int m_page_count = 0; // instances of the type
    bool m_auto = true;   // follow the synth
    SynthMain* m_page = nullptr;
    Header_Buttons m_header_buttons;

private:
    static Options numbered(const Options& options, int instance);
};

/** Both bases apply these on the phone form: no title-bar buttons, grey A/B and "Opt", the
    title only when it has text, at the left edge. */
void apply_phone_title(nep_gui::UIComponent_Section& section);
/** The title bar's "A/B" and "Opt" take the section's button font size; the section lays its
    title row out itself, so the skins count no button as one of the title row's. */
void apply_title_row(nep_gui::UIComponent_Section& section);
/** Lays the section's controls out on `control_grid` in its body. */
void grid_layout(nep_gui::UIComponent_Section& section);
/** Takes the page's engine (or `midi_proc` without a page) before the section binds. */
void attach_engine(nep_gui::UIComponent_Section& section, SynthMain* page, nep_midi::MIDIProcessor* midi_proc);
/** Whether the application state says "os_2.0": the page's when the section has one, else the
    section's own (false without any). */
bool read_os2(nep_gui::UIComponent_Section& section, nep_gui::UIComponent_Base* page);

/** Lays out the macro or mod strip: in the single view only `items[selected]` shows and fills
    `area`; otherwise `rows` × `columns` cells with `gap` pixels right of and below each cell
    (only between cells when `gaps_between_only`). */
void layout_strip(const juce::Array<juce::Component*>& items, juce::Rectangle<int> area, bool single, int selected,
                  int rows, int columns, int gap, bool gaps_between_only);

/** The single view of the macro or mod strip: with `single` only `list[selected]` shows, fills
    the strip and takes its own single view; otherwise every item shows in its strip view. */
template <typename Item>
void show_strip_single(juce::Component& strip, const juce::Array<Item*>& list, bool single, int selected)
{
    for (int i = 0; i < list.size(); ++i)
    {
        auto* item = list[i];
        item->setVisible(!single || i == selected);
        if (!single)
            item->show_single(false);
        else if (i == selected)
        {
            item->setBounds(strip.getLocalBounds());
            item->show_single(true);
        }
    }
}

/** Empties a strip last item first, each leaving `list` before it is deleted, while the strip
    is still whole (an item's destructor may still reach its strip). */
template <typename Item>
void release_strip_items(juce::OwnedArray<nep_gui::UIComponent_Section>& items, juce::Array<Item*>& list)
{
    for (int i = items.size(); --i >= 0;)
    {
        list.removeLast();
        items.remove(i);
    }
}
} // namespace nep_tv::Derid
