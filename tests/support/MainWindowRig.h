#pragma once

// A main window on the edition's application object, with a status bar stand-in whose rating
// selector reports to the window as the real bar does, and a record of what the window tells
// the patch manager.
#include "derid/DeridApp.h"
#include "gui/main/MainGUI_Base.h"
#include "midi/patches/Presets.h"
#include "support/DeridAppStart.h"

#include <memory>
#include <vector>

namespace tonvane_test
{
/** A status bar as the window sees it: the rating selector reports to the window like the
    real bar does. */
struct Test_Status_Bar : nep_gui::Patch_Info_Display, juce::ComboBox::Listener
{
    explicit Test_Status_Bar(nep_gui::MainGUI_Base& w) : window(w)
    {
        for (int i = 0; i < (int) nep_gui::rating_item_texts.size(); ++i)
            rating.addItem(nep_gui::rating_item_texts[(size_t) i], i + 1);
        for (int i = 0; i < 20; ++i)
        {
            category.addItem("Category " + juce::String(i), i + 1);
            genre.addItem("Genre " + juce::String(i), i + 1);
        }
        rating.addListener(this);
        window.status_bar = this;
    }
    ~Test_Status_Bar() override { window.status_bar = nullptr; }

    juce::Label& get_name_label() override { return name; }
    juce::Label& get_mode_label() override { return mode; }
    juce::ComboBox& get_category() override { return category; }
    juce::ComboBox& get_genre() override { return genre; }
    juce::ComboBox& get_rating() override { return rating; }
    void comboBoxChanged(juce::ComboBox* c) override
    {
        if (c == &rating)
            window.rating_updated(rating.getSelectedItemIndex());
    }

    nep_gui::MainGUI_Base& window;
    juce::Label name, mode;
    juce::ComboBox category, genre, rating;
};

/** A window that records what it tells the patch manager. */
class Patch_Window : public nep_gui::MainGUI_Base
{
public:
    using nep_gui::MainGUI_Base::MainGUI_Base;
    void presets_ui_show_dirty(bool dirty) override
    {
        nep_gui::MainGUI_Base::presets_ui_show_dirty(dirty);
        dirty_posts.push_back(dirty);
    }
    bool is_synth_view() const override { return synth_view; }

    std::vector<bool> dirty_posts;
    bool synth_view = true;
};

/** The least synth page an edition makes: it keeps the mobile layout it is given. */
class Test_Synth_Page : public nep_gui::SynthMain_Base
{
public:
    using nep_gui::SynthMain_Base::SynthMain_Base;
    void set_mobile_layout(int layout) override { mobile_layout = layout; }
    int mobile_layout = -1;
};

struct Patch_Rig
{
    Patch_Rig()
    {
        state().set_setting("show_sub_panel", false, false);
        window = std::make_unique<Patch_Window>(app.get(), nep_gui::MainGUI_Base::Options{}, "Test");
        bar = std::make_unique<Test_Status_Bar>(*window);
    }
    ~Patch_Rig()
    {
        bar.reset();
        window.reset();
    }

    nep_app::AppState& state() { return *app->get_app_state(); }
    nep_midi::Parameters& params() { return *app->get_params(); }
    nep_midi::Presets& set() { return *app->get_presets_in_use(); }

    std::unique_ptr<nep_tv::Derid::App> app = tonvane_test::start_without_processor(true);
    std::unique_ptr<Patch_Window> window;
    std::unique_ptr<Test_Status_Bar> bar;
};
} // namespace tonvane_test
