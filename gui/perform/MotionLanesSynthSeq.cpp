// The step-sequencer page: its buttons and the sequence files.
#include "gui/perform/MotionLanes.h"

#include "midi/files/FileIO.h"
#include "midi/patches/Preset.h"

namespace nep_gui
{
namespace
{
// Both the load and the save pass this extension, so a file written here is looked for under the
// same one.
constexpr const char* seq_extension = "xml";
constexpr const char* seq_suffix = "_seq";
} // namespace

SynthSeq::SynthSeq(nep_app::AudioApp_Interface* app) : UIComponent_Base(app, "SynthSeq")
{
    setName("SynthSeq");
    addAndMakeVisible(bank);
    bank.listeners.add(this);
    bank.set_data(&seq);
}

SynthSeq::~SynthSeq()
{
    bank.listeners.remove(this);
}

void SynthSeq::mark_edited()
{
    buttons.show_sent(false);
    lane_files::mark_patch_edited(get_app());
}

void SynthSeq::buttonClicked(juce::Button* b)
{
    if (b == &buttons.send)
    {
        listeners.call([](Listener& l) { l.send_synth_seq(); });
        buttons.show_sent(true);
    }
    else if (b == &buttons.copy)
    {
        clipboard = seq;
        buttons.copied = true;
        buttons.enable(buttons.has_data);
    }
    else if (b == &buttons.paste)
    {
        // Until the first copy there is nothing of the user's in the clipboard, and pasting it
        // would overwrite the page.
        if (!buttons.copied)
            return;
        seq = clipboard;
        bank.set_data(&seq);
        mark_edited();
    }
    else if (b == &buttons.load)
        load();
    else if (b == &buttons.save)
        save();
}

// Goes through the scratch patch: the listeners write the page into it, the file is read over
// that, and on success the listeners take the result back.
void SynthSeq::load()
{
    auto* patch = lane_files::temp_patch(get_app());
    if (patch == nullptr || patch->get_seq() == nullptr)
        return;
    // What the file leaves out keeps the page's contents.
    listeners.call([patch](Listener& l) { l.save_synth_seq(*patch); });
    // The callback may run after the page is gone; the safe pointer then reads null. The patch is
    // captured as a plain pointer, so it has to live until the callback has run.
    juce::Component::SafePointer<SynthSeq> safe(this);
    nep_midi::FileIO::load_single_synth_seq(seq_extension, patch, true, [safe, patch](bool ok) {
        if (!ok || safe == nullptr)
            return;
        safe->mark_edited();
        safe->listeners.call([patch](Listener& l) { l.load_synth_seq(*patch); });
    });
}

void SynthSeq::save()
{
    auto* patch = lane_files::temp_patch(get_app());
    if (patch == nullptr || patch->get_seq() == nullptr)
        return;
    // The file is written from the scratch patch, so the listeners must put the page's present
    // contents there first.
    listeners.call([patch](Listener& l) { l.save_synth_seq(*patch); });
    nep_midi::FileIO::save_single_synth_seq(seq_extension, patch, true, {},
                                            lane_files::proposed_name(get_app(), seq_suffix));
}

void SynthSeq::resized()
{
    buttons.lay_out(getLocalBounds(), bank, touch);
}
} // namespace nep_gui
