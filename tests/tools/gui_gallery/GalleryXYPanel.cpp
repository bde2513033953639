// The XY pads in the sub panel of the running program, mapped through their right-click menus:
// two pads with both axes mapped and their points moved, a pad with only X mapped (inactive,
// dimmed, no point), a free pad, and a unit showing its range sliders.
#include "Gallery.h"

#include "gui/main/MainGUI_Base.h"
#include "gui/perform/XYPanel.h"
#include "support/ProgramRig.h"

namespace
{
void assign(tonvane_test::Program& program, nep_gui::XYPad& pad, const juce::String& path)
{
    program.right_click(pad);
    program.choose_path(path);
}

void render_xy_panel(tonvane_gallery::Gallery& gallery)
{
    tonvane_test::Program program;
    auto& window = program.window();
    program.click(window.sub_panel.xy_button);
    program.settle();
    if (window.xy_panel == nullptr)
        return;
    auto& panel = *window.xy_panel;
    auto& first = panel.pads[0]->pad;
    auto& second = panel.pads[1]->pad;
    auto& third = panel.pads[2]->pad;
    assign(program, first, "Assign X/Osc/Osc 1/Semi");
    assign(program, first, "Assign Y/Filter/Filter 1/Cutoff");
    assign(program, second, "Assign X/Filter/Filter 1/Res");
    assign(program, second, "Assign Y/Osc/Osc 1/Semi");
    assign(program, third, "Assign X/Filter/Filter 1/Cutoff");
    const auto centre = juce::Point<int>(first.side / 2, first.side / 2);
    program.drag(first, centre, { first.side / 4, first.side / 3 });
    program.drag(second, centre, { second.side * 3 / 4, second.side * 2 / 3 });
    program.settle();
    gallery.save("xy_panel_sub_panel_window", window);
    gallery.save("xy_panel_sub_panel", panel);

    // Range-edit mode is the performance page's switch; the sliders show over the mapped pad.
    auto& unit = *panel.pads[1];
    unit.range_mode = true;
    unit.resized();
    gallery.save("xy_panel_unit_range_edit", unit);
    unit.range_mode = false;
    unit.resized();
}

tonvane_gallery::Gallery_Case xy_case{ "xy_panel", render_xy_panel };
} // namespace
