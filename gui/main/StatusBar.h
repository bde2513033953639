#pragma once

// The strip along the bottom of the main window: the patch panel's strip on the left, the
// patch information (colour, name, category, genre, rating) and the help button on the right.
// The bar turns its controls' changes into calls of its listeners (the main window); the
// edition derives it to size the information area. Its geometry is a pure function.
#include "gui/panels/UIComponent_Base.h"
#include "gui/main/PatchInfoDisplay.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MyLabel.h"
#include "gui/widgets/MySlider.h"
#include "gui/widgets/MyTextButton.h"
#include "gui/widgets/PatchColourButton.h"

#include <optional>

namespace nep_app
{
class MainGUI_Interface;
}

namespace nep_gui
{
/** Message thread only. */
class StatusBar : public UIComponent_Base,
                  public juce::Button::Listener,
                  public juce::ComboBox::Listener,
                  public Patch_Info_Display
{
public:
    juce::Label& get_name_label() override { return name_label; }
    juce::Label& get_mode_label() override { return mode_label; }
    juce::ComboBox& get_category() override { return category; }
    juce::ComboBox& get_genre() override { return genre; }
    juce::ComboBox& get_rating() override { return rating; }
    juce::Button* get_help_button() override { return &help; }

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void zoom_updated(float zoom) = 0;
        virtual void category_updated(int index) = 0;
        virtual void genre_updated(int index) = 0;
        virtual void rating_updated(int index) = 0;
        virtual void show_help(bool show) = 0;
    };

    static constexpr const char* component_name = "StatusBar";
    static constexpr int help_width = 60;
    static constexpr int strip_max_x = 25;
    static constexpr int info_gap = 2;
    /** Rating items, best first; "None" is index 5. */
    static const juce::StringArray rating_items;

    /** Where the outer layout puts things; empty rectangles for what it leaves alone. */
    struct Geometry
    {
        bool strip_shown = false;
        juce::Rectangle<int> strip;
        bool info_shown = false;
        juce::Rectangle<int> info;
        bool help_shown = false;
        juce::Rectangle<int> help;
    };
    /** The outer layout of a bar `w` x `h`; `touch` is the phone or tablet form, `beta` a beta
        build, `placed` whether the main window has laid the bar out. */
    static Geometry geometry(int w, int h, int info_w, bool touch, bool beta, bool placed);

    /** The patch-information row: one rectangle per item shown, none for the others. */
    struct Info_Row
    {
        std::optional<juce::Rectangle<int>> colour_button, name, category, mode_label, genre, rating;
    };
    static Info_Row info_row(juce::Rectangle<int> area, bool colour_button_shown, bool mode_label_shown);

    StatusBar(nep_app::AudioApp_Interface* app, nep_app::MainGUI_Interface* owner, juce::Component* presets_ui);
    ~StatusBar() override;

    void add_listener(Listener* l) { listeners.add(l); }
    void remove_listener(Listener* l) { listeners.remove(l); }

    void set_patch_categories(const juce::StringArray& categories) override;
    void set_patch_genres(const juce::StringArray& genres) override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged(juce::Slider*) override {}
    void sliderDragEnded(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    /** Lays the patch-information row out in `area`. */
    virtual void format_patch_info(const juce::Rectangle<int>& area);

    nep_app::MainGUI_Interface* owner = nullptr;
    juce::Component* presets_ui = nullptr; // the patch panel's strip; not owned
    MyLabel name_label{ "Name", nullptr };
    MyLabel version_label{ "Version", nullptr };
    MultiCombo category{ "Category" };
    PatchColourButton colour_button;
    MultiCombo genre{ "Genre" };
    MultiCombo rating{ "Rating" };
    MyTextButton help{ "Help", nullptr };
    MySlider zoom{ "Zoom" };
    juce::Label mode_label;
    juce::ListenerList<Listener> listeners;
    bool categories_present = false;
    bool show_colour_button = false;
    bool genres_present = false;
    bool placed = false;
    bool genre_shown = true;
    bool rating_shown = true;
    bool mode_label_shown = false;
    bool use_shown_name = false;
    int info_w = 0;
    /** Called once when the strip is first placed, so the patch panel can take its bar form. */
    std::function<void(juce::Component& strip)> strip_placed;

private:
    void fill_selector(MultiCombo& selector, const juce::StringArray& items);
    bool strip_formatted = false;
};
} // namespace nep_gui
