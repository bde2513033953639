#pragma once

// The editor's look-and-feel. Every drawing a skin may take over goes through `skin_chain`:
// the current skin's renderer first, then its fallback, then the built-in drawing here. It
// keeps no drawing state: each decision reads the current skin (AppState::m_current_skin), the
// widget's component properties (LookAndFeelKeys.h) and the application state.
// Message thread.
#include "app/SkinRenderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_app
{
class AudioApp_Interface;
}

namespace nep_gui
{
class TonvaneLookAndFeel : public juce::LookAndFeel_V3
{
public:
    TonvaneLookAndFeel() = default;
    ~TonvaneLookAndFeel() override = default;

    /** Every default sans-serif font answers the embedded face; named faces the platform's. */
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;

    // Buttons
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& background,
                              bool highlighted, bool down) override;
    juce::Font getTextButtonFont(juce::TextButton&, int button_height) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawTickBox(juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                     bool enabled, bool highlighted, bool down) override;

    // Alerts, progress, bubbles, tooltips
    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType icon,
                                         int buttons, juce::Component* associated) override;
    /** The box, its icon inside the column the layout leaves for it, the text and the outline. */
    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& text_area,
                      juce::TextLayout&) override;
    int getAlertWindowButtonHeight() override;
    /** Menus, like alerts, have the windows under them paint again when they close. */
    void preparePopupMenuWindow(juce::Component& window) override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    void drawProgressBar(juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                         const juce::String& text) override;
    void drawBubble(juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                    const juce::Rectangle<float>& body) override;
    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;

    // Combo boxes and labels
    void drawComboBox(juce::Graphics&, int width, int height, bool down, int button_x, int button_y,
                      int button_w, int button_h, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;
    void drawLabel(juce::Graphics&, juce::Label&) override;
    /** The font, the area and the lines a label's text is drawn with. */
    struct Text_Fit
    {
        juce::Font font;
        juce::Rectangle<int> area;
        juce::String text;
    };
    static Text_Fit label_text_fit(juce::Label& label, const juce::String& text, const juce::Font& font);
    /** A caret that stops blinking while its box has no keyboard focus. */
    juce::CaretComponent* createCaretComponent(juce::Component* key_focus_owner) override;

    // File lists: the size and date take the row's text colour, so they read on any background.
    void drawFileBrowserRow(juce::Graphics&, int width, int height, const juce::File& file,
                            const juce::String& filename, juce::Image* icon, const juce::String& size_text,
                            const juce::String& time_text, bool is_directory, bool selected, int index,
                            juce::DirectoryContentsDisplayComponent& list) override;

    // Sliders
    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float pos, float min_pos,
                          float max_pos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderBackground(juce::Graphics&, int x, int y, int width, int height, float pos,
                                    float min_pos, float max_pos, juce::Slider::SliderStyle,
                                    juce::Slider&) override;
    void drawLinearSliderThumb(juce::Graphics&, int x, int y, int width, int height, float pos, float min_pos,
                               float max_pos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height, float pos, float start_angle,
                          float end_angle, juce::Slider&) override;
    int getSliderThumbRadius(juce::Slider&) override;
    juce::Label* createSliderTextBox(juce::Slider&) override;
    int getSliderPopupPlacement(juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout(juce::Slider&) override;

    /** Colours an option button from the application's option-button colour (white without one). */
    static void set_option_button_laf(nep_app::AudioApp_Interface* app, juce::TextButton* button,
                                      bool = false);

    /** The embedded sans-serif face, made on first use and kept for the process. */
    static juce::Typeface::Ptr embedded_typeface();
    /** The embedded monospaced face, plain or bold; fonts named `mono_typeface_name` get it. */
    static juce::Typeface::Ptr embedded_mono_typeface(bool bold);
    static constexpr const char* mono_typeface_name = "DejaVu Sans Mono";

    /** The current skin's renderer, or null. */
    static nep_app::Skin_Renderer* current_renderer();

    /** The one road of every skin drawing: asks the current renderer; when it declines (or
        there is none) and `fallback` is set, the fallback renderer draws instead. Returns
        whether a renderer drew; false leaves the drawing to the caller. */
    template <typename Draw> static bool skin_chain(bool fallback, Draw&& draw)
    {
        auto* current = current_renderer();
        if (current != nullptr && draw(*current))
            return true;
        if (!fallback)
            return false;
        draw(fallback_renderer());
        return true;
    }

    /** The current skin's fallback, else the process-wide vector skin. */
    static nep_app::Skin_Renderer& fallback_renderer();
};

/** The look-and-feel's two-layer button shape: flat fill, light inner edge, dark outline (left set). */
void drawButtonShape(juce::Graphics& g, const juce::Path& outline, juce::Colour base, float height,
                     bool = false);
} // namespace nep_gui
