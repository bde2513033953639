// The performance page of the running program, opened from the touch-style selector ("desktop_touch"
// in the settings) as a user opens it: two custom controls and two XY pads mapped through their
// menus, then the page with each content choice ("All", "Slider", "XY"), with the morph bar, and in
// "Range" mode. Then the sub panel's Perf and XY Perf modes under the synth view, and the
// performance mixer, which no view shows, on its own.
#include "Gallery.h"

#include "gui/main/MainGUI_Base.h"
#include "gui/perform/PerformanceView.h"
#include "support/ProgramRig.h"

#include <iostream>

namespace
{
using tonvane_test::Program;

juce::Button* button(Program& p, const char* text)
{
    return dynamic_cast<juce::Button*>(p.find_text(text));
}

void map_panels(Program& p)
{
    auto& w = p.window();
    auto& perform = *w.perform_controls;
    for (auto [i, path] :
         { std::pair{ 0, "Assign/Filter/Filter 1/Cutoff" }, std::pair{ 1, "Assign/Filter/Filter 1/Res" } })
    {
        p.right_click(*perform.slider_of(i));
        p.choose_path(path);
    }
    auto& first = w.xy_panel->pads[0]->pad;
    auto& second = w.xy_panel->pads[1]->pad;
    for (auto [pad, path] : { std::pair{ &first, "Assign X/Osc/Osc 1/Semi" },
                              std::pair{ &first, "Assign Y/Filter/Filter 1/Cutoff" },
                              std::pair{ &second, "Assign X/Filter/Filter 1/Res" },
                              std::pair{ &second, "Assign Y/Osc/Osc 1/Semi" } })
    {
        p.right_click(*pad);
        p.choose_path(path);
    }
    p.settle();
}

void move_things(Program& p)
{
    auto& w = p.window();
    for (auto* unit : w.xy_panel->pads)
        if (unit->pad.is_active() && unit->pad.isShowing())
        {
            const int s = unit->pad.side;
            p.drag(unit->pad, { s / 2, s / 2 }, { s / 3, 2 * s / 3 });
        }
    auto* vmacro = w.performance_view != nullptr
                       ? w.performance_view->get_set(nep_gui::perf_view_rules::set_vmacro)
                       : nullptr;
    for (auto* slider :
         { w.perform_controls->slider_of(0), vmacro != nullptr ? vmacro->slider_of(0) : nullptr })
        if (slider != nullptr && slider->isShowing())
        {
            const auto c = slider->getLocalBounds().getCentre();
            p.drag(*slider, { c.x, slider->getHeight() - 4 }, { c.x, slider->getHeight() / 3 });
        }
    p.settle();
}

void render_performance_view(tonvane_gallery::Gallery& gallery)
{
    Program::Options options;
    options.settings = { { "desktop_touch", true } };
    Program p(options);
    auto& w = p.window();
    auto save = [&](const char* name) {
        p.settle();
        gallery.save(name, p.snapshot());
    };
    if (w.performance_view == nullptr || w.xy_panel == nullptr || w.perform_controls == nullptr)
        return;
    auto& page = *w.performance_view;

    // The sub panel's XY Perf mode under the synth view, from its "XY / Performance" button.
    p.click(w.sub_panel.xy_button);
    if (!p.wait_until([&] { return w.perform_controls->isShowing() && w.xy_panel->isShowing(); }))
        return;
    map_panels(p);
    move_things(p);
    save("performance_sub_panel_xy_perf");

    // The Perf mode, from the selector's "Perf" where the form shows it, else from the extra
    // list's "Perf" item (the desktop places neither: the list reports the choice as it would).
    auto& perf = w.selector_button(nep_gui::MainGUI_Base::Selector_Button::perf);
    if (perf.isShowing())
        p.click(perf);
    else
        for (int i = 0; i < w.extra_combo.getNumItems(); ++i)
            if (w.extra_combo.getItemText(i) == "Perf")
            {
                if (w.extra_combo.isShowing())
                    p.pick(w.extra_combo, i);
                else
                    w.extra_combo.setSelectedItemIndex(i, juce::sendNotificationSync);
            }
    if (p.wait_until([&] { return w.perform_controls->isShowing() && !w.xy_panel->isShowing(); }, 2000))
        save("performance_sub_panel_perf");
    else
        std::cerr << "performance_view: no \"Perf\" reached the sub panel's Perf mode; no picture\n";

    // The page, from the selector's "Perform".
    auto& perform_button = w.selector_button(nep_gui::MainGUI_Base::Selector_Button::perform);
    if (!perform_button.isShowing())
        return;
    p.click(perform_button);
    if (!p.wait_until([&] { return page.isShowing(); }))
        return;
    move_things(p);
    save("performance_view_all");
    for (auto [option, name] :
         { std::pair{ "All", "performance_view_slider" }, std::pair{ "Slider", "performance_view_xy" } })
        if (auto* b = button(p, option))
        {
            p.click(*b);
            save(name);
        }
    if (auto* b = button(p, "XY")) // back to "All"
        p.click(*b);

    if (auto* morph = button(p, "Morph"))
    {
        p.click(*morph);
        save("performance_view_morph_bar");
        p.click(*morph);
    }
    if (auto* range = button(p, "Range"))
    {
        p.click(*range);
        save("performance_view_range");
        p.click(*range);
    }
    if (auto* banks = button(p, "Banks"))
    {
        p.click(*banks);
        save("performance_view_banks");
        p.click(*banks);
    }

    // The mixer: built by the window, never shown by a view.
    if (auto* mixer = w.performance_mixer.get())
    {
        // Drawn over black, as the page (which fills black) would show it.
        mixer->setBounds(0, 0, 160, 480);
        mixer->setVisible(true);
        juce::Image image(juce::Image::ARGB, mixer->getWidth(), mixer->getHeight(), true);
        {
            juce::Graphics g(image);
            g.fillAll(juce::Colours::black);
            mixer->paintEntireComponent(g, true);
        }
        gallery.save("performance_mixer", image);
        mixer->setVisible(false);
    }
}

const tonvane_gallery::Gallery_Case performance_view_case{ "performance_view", render_performance_view };
} // namespace
