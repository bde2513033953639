// The motion page: its buttons, the parameter list and the motion files.
#include "gui/perform/MotionLanes.h"

#include "midi/files/FileIO.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Preset.h"

namespace nep_gui
{
namespace
{
// Runs the motion page around its slot editor: turns the option names into selectable targets,
// answers the page's buttons and moves motion data to and from files. The slots live in the
// editor, and listeners copy them between the page and a temporary patch for loading and saving.
// Edits reported by the editor end in mark_edited, which changes the Send colour and marks the
// patch.
constexpr const char* motion_extension = "xml";
constexpr const char* motion_suffix = "_motion";
} // namespace

Motion::Motion(nep_app::AudioApp_Interface* app)
    : UIComponent_Base(app, "Motion"), bank(app, &shared_step_flags)
{
    setName("Motion");
    addAndMakeVisible(bank);
    bank.listeners.add(this);
}

Motion::~Motion()
{
    bank.listeners.remove(this);
}

// Keeps one list entry per option name, in the same order, because slots store their target as an
// index into this list. A name starting with a slash is looked up as a parameter path; other
// names, and paths not found, appear as their own text with the range 0 to 127.
void Motion::ui_post_create()
{
    auto* params = get_parameters();
    juce::Array<MultiSliderBank::Parameter> list;
    for (const auto& entry : options.param_names)
    {
        auto* p = entry.startsWith("/") && params != nullptr ? params->get_param_(entry) : nullptr;
        if (p != nullptr)
            list.add({ p->display_name, p->min, p->max, p->midi_min });
        else
            list.add({ entry, 0, 127, 0 });
    }
    bank.set_params(list);
}

void Motion::mark_edited()
{
    buttons.show_sent(false);
    lane_files::mark_patch_edited(get_app());
}

void Motion::buttonClicked(juce::Button* b)
{
    if (b == &buttons.send)
    {
        listeners.call([](Listener& l) { l.send_motion(); });
        buttons.show_sent(true);
    }
    else if (b == &buttons.copy)
    {
        // Copies the slots by value, so later edits leave the clipboard unchanged.
        bank.clipboard = bank.data;
        buttons.copied = true;
        buttons.enable(buttons.has_data);
    }
    else if (b == &buttons.paste)
    {
        if (!buttons.copied)
            return;
        bank.data = bank.clipboard;
        bank.update_bank_names();
        // Selecting the slot again loads the pasted range and values into the bars; replacing the
        // data alone would leave the old values on display.
        bank.select_slot(bank.current, false);
        bank.show_enable_row();
        mark_edited();
    }
    else if (b == &buttons.load)
        load();
    else if (b == &buttons.save)
        save();
}

void Motion::load()
{
    auto* patch = lane_files::temp_patch(get_app());
    if (patch == nullptr || patch->get_motion() == nullptr)
        return;
    // What the file leaves out keeps the page's contents.
    listeners.call([patch](Listener& l) { l.save_motion(*patch); });
    // Becomes null if the page is deleted before the callback runs.
    juce::Component::SafePointer<Motion> safe(this);
    nep_midi::FileIO::load_single_motion(motion_extension, patch, true, [safe, patch](bool ok) {
        if (!ok || safe == nullptr)
            return;
        safe->listeners.call([patch](Listener& l) { l.load_motion(*patch); });
        lane_files::mark_patch_edited(safe->get_app());
    });
}

void Motion::save()
{
    auto* patch = lane_files::temp_patch(get_app());
    if (patch == nullptr || patch->get_motion() == nullptr)
        return;
    listeners.call([patch](Listener& l) { l.save_motion(*patch); });
    nep_midi::FileIO::save_single_motion(motion_extension, patch, true, {},
                                         lane_files::proposed_name(get_app(), motion_suffix));
}

void Motion::resized()
{
    buttons.lay_out(getLocalBounds(), bank, touch);
}
} // namespace nep_gui
