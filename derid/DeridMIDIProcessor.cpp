/*
 * Carries the traffic between editor and synth: patch images, program changes and controller
 * messages. Queued images and message batches share one queue, which a single thread empties in
 * order, so a queued image cannot land inside a batch; direct transfers bypass the queue.
 * `send_lock` guards the queue and the count of open batches. Incoming program changes are handed
 * to the message thread, which may start a delayed fetch of the patch. Modulation destinations
 * share their NRPN numbers with the sources and are told apart by value.
 */
#include "derid/DeridMIDIProcessor.h"

#include "app/AudioApp_Interface.h"
#include "app/Clock.h"
#include "derid/DeridParameters.h"
#include "derid/DeridPatchImage.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"

namespace nep_tv::Derid
{
namespace
{
constexpr int cc_bank_lsb = 32;
constexpr int mod_dest_msb = Parameters::mod_dest_nrpn;
constexpr int mod_slot_msb = Parameters::mod_source_nrpn;
constexpr int mod_slots = Parameters::mod_slot_count;
constexpr int pc_repeat_guard_ms = 500;
// Used when no patch link supplies a count: 1024 slots are 8 banks of 128 programs.
constexpr int default_patch_count = 1024;
constexpr const char* track_refresh_setting = "track_pc_refresh";
} // namespace

MIDIProcessor::MIDIProcessor(nep_app::AudioApp_Interface* app_interface, int nrpn_msb_limit)
    : nep_midi::MIDIProcessor(app_interface), sysex(std::make_unique<Sysex_Processor>(this))
{
    nrpn = true;
    extension_limit = nrpn_msb_limit;
    // The base class gets a plain pointer; ownership stays with `sysex`, which is why the
    // destructor clears the pointer again.
    set_sysex_processor(sysex.get());
}

MIDIProcessor::~MIDIProcessor()
{
    // The send thread may be inside a SysEx transfer, so it is ended while `sysex` still exists.
    stop_send_thread();
    // The input thread must be out of the SysEx processor before it goes.
    stop_inputs();
    // A refresh still pending would call into `sysex`.
    pc_refresh.stop();
    set_sysex_processor(nullptr);
}

//==============================================================================
// Transfers

bool MIDIProcessor::sync_synth(bool bulk)
{
    const int slot = patch_link != nullptr ? patch_link->get_current_patch()
                                           : (app != nullptr ? app->get_current_preset() : -1);
    sysex->fetch_sysex_buf(patch_image::image_type, patch_image::image_index, bulk, slot, nullptr);
    return false;
}

bool MIDIProcessor::send_synth(const juce::uint8* image)
{
    clear_curr_cc_vals(synth_port);
    return sysex->send_image(patch_image::image_type, patch_image::image_index, image);
}

bool MIDIProcessor::upload_synth(int slot, const juce::uint8* image, bool from_temp, bool burn)
{
    // With -1 there is no slot to write: nothing is sent, and the call still counts as a success.
    if (slot == -1)
        return true;
    Sysex_Processor::Bytes bytes;
    // A given image must hold at least `patch_image::size` bytes; a null one is passed on as an
    // empty list.
    if (image != nullptr)
        bytes.assign(image, image + patch_image::size);
    return sysex->upload_sysex_buf(patch_image::image_type, patch_image::image_index, false, slot, -1, bytes,
                                   from_temp, nullptr, true, burn);
}

void MIDIProcessor::send_preset_sysex(const nep_midi::Sysex_Buffer& image, int category, int slot)
{
    if (image.get_data() == nullptr)
        return;
    // Category -1 goes out through `send_synth`, other categories to the given slot. Both run on
    // the calling thread, unlike `send_preset_sysex_later`.
    if (category == -1)
        send_synth(image.get_data());
    else
        sysex->send_sysex_buf(category, slot, image.get_data(), -1);
}

void MIDIProcessor::send_preset_sysex_later(const nep_midi::Sysex_Buffer& image, int category, int slot)
{
    if (image.get_data() == nullptr || image.size <= 0)
        return;
    // The bytes are copied, so the caller may change or drop its image straight away.
    queue_image({ image.get_data(), image.get_data() + image.size }, category, slot);
}

void MIDIProcessor::queue_image(std::vector<juce::uint8> image, int category, int slot)
{
    // `run_queued_sends` knows an image by its empty message list and passes its data on without a
    // size check, so empty images must stop here.
    if (image.empty())
        return;
    Queued_Send send;
    send.image = std::move(image);
    send.category = category;
    send.slot = slot;
    std::lock_guard<std::mutex> guard(send_lock);
    // A newer image replaces one still waiting right before it.
    if (!queued.empty() && queued.back().messages.empty())
        queued.back() = std::move(send);
    else
        queue_send(std::move(send));
}

void MIDIProcessor::send_batch(Send_Batch batch)
{
    Queued_Send send;
    send.messages = std::move(batch);
    std::lock_guard<std::mutex> guard(send_lock);
    // Counted from queueing until the last message is out, so that `queue_behind_batches` still
    // sees a batch that has already left the queue.
    ++batches_open;
    queue_send(std::move(send));
}

// Returns false when no batch is open, which leaves the message with the caller. Otherwise it
// joins the batch at the back of the queue or starts a new one: behind a batch and then an image,
// it becomes a batch after the image. The port's address is kept, so the port must exist until the
// message is sent.
bool MIDIProcessor::queue_behind_batches(nep_midi::MIDIPort& port, const juce::MidiMessage& message)
{
    std::lock_guard<std::mutex> guard(send_lock);
    if (batches_open == 0)
        return false;
    if (!queued.empty() && !queued.back().messages.empty())
        queued.back().messages.push_back({ &port, message });
    else
    {
        Queued_Send send;
        send.messages.push_back({ &port, message });
        ++batches_open;
        queue_send(std::move(send));
    }
    return true;
}

void MIDIProcessor::send_batch_patch()
{
    if (!get_setting_bool("auto_send"))
    {
        nep_midi::MIDIProcessor::send_batch_patch();
        return;
    }
    queue_image(edited_patch_image(), -1, -1);
    listeners.call([](Listener& l) { l.midi_update_needs_send(false); });
}

// Callers must hold `send_lock`, which protects both the queue and the creation of the thread on
// the first send.
void MIDIProcessor::queue_send(Queued_Send send)
{
    queued.push_back(std::move(send));
    ++sends_open;
    if (send_thread == nullptr)
    {
        send_thread = std::make_unique<Send_Thread>(*this);
        send_thread->startThread();
    }
    send_thread->wake.signal();
}

void MIDIProcessor::Send_Thread::run()
{
    while (!threadShouldExit())
    {
        // Several signals can merge into one wake-up; that is enough, because each run empties the
        // whole queue. The exit flag is tested again because stopping uses the same signal.
        wake.wait(-1);
        if (!threadShouldExit())
            engine.run_queued_sends();
    }
}

void MIDIProcessor::run_queued_sends()
{
    for (;;)
    {
        Queued_Send send;
        {
            // The lock covers only the removal, so other threads can queue more during a long
            // transfer.
            std::lock_guard<std::mutex> guard(send_lock);
            if (queued.empty())
                return;
            send = std::move(queued.front());
            queued.pop_front();
        }
        if (!send.messages.empty())
        {
            for (auto& m : send.messages)
                m.port->send(m.message);
            std::lock_guard<std::mutex> guard(send_lock);
            --batches_open;
        }
        else if (send.category == -1)
            send_synth(send.image.data());
        else
            sysex->send_sysex_buf(send.category, send.slot, send.image.data(), -1);
        --sends_open;
    }
}

void MIDIProcessor::stop_send_thread()
{
    std::unique_ptr<Send_Thread> thread;
    {
        std::lock_guard<std::mutex> guard(send_lock);
        // Taken out under the lock but stopped outside it: the thread needs `send_lock` to finish
        // its run, so waiting with the lock held would deadlock.
        thread = std::move(send_thread);
        // Only batches still waiting are taken off here; one being sent has left the queue and is
        // counted down by the thread itself.
        for (auto& send : queued)
            if (!send.messages.empty())
                --batches_open;
        sends_open -= (int) queued.size();
        queued.clear();
    }
    if (thread == nullptr)
        return;
    // A send in progress ends at its next wait.
    thread->signalThreadShouldExit();
    sysex->set_transfer_abort(true);
    thread->wake.signal();
    thread->stopThread(-1);
    // Cleared only once the thread has ended, so that later transfers are not aborted too.
    sysex->set_transfer_abort(false);
}

std::vector<juce::uint8> MIDIProcessor::edited_patch_image()
{
    auto* patch = presets != nullptr ? presets->get_temp_preset(0) : nullptr;
    if (patch == nullptr)
        return {};
    int instance = parameters != nullptr ? parameters->get_engine_state().current_instance.load() : -1;
    // Before any part was selected the values are those of the synth's one patch image.
    if (instance < 0)
        instance = patch_image::image_index;
    // The sound goes to the synth, not into the store: its marks stay until a store. A load
    // on another thread waits until the stored values are back and the image is made.
    const nep_midi::Parameters::Stored_Values kept(parameters);
    patch->save_gui(instance, false, false);
    kept.restore();
    // A negative result means that no image was made. The empty list returned for it is dropped by
    // `queue_image`.
    if (patch->to_sysex(false, true) < 0)
        return {};
    const auto& image = patch->get_sysex_buf();
    if (image.get_data() == nullptr || image.size <= 0)
        return {};
    return { image.get_data(), image.get_data() + image.size };
}

void MIDIProcessor::send_edited_patch()
{
    // On the send thread, so that it goes to the synth whole, never between the messages of a
    // batch still going out.
    queue_image(edited_patch_image(), -1, -1);
}

void MIDIProcessor::fetch_full_synth_state(bool skip)
{
    if (skip)
        return;
    if (patch_link != nullptr)
        patch_link->load_into_editor(0);
    sysex->fetch_sysex_buf(patch_image::image_type, patch_image::image_index, false, -1, nullptr);
}

//==============================================================================
// Program changes

void MIDIProcessor::handle_pc(const juce::MidiMessage& message, bool act)
{
    if (message.isController() && message.getControllerNumber() == cc_bank_lsb)
    {
        // Stored even when `act` is false, so that a later program change finds the right bank.
        pc_bank = message.getControllerValue();
        return;
    }
    if (!act || !message.isProgramChange())
        return;
    // Bank 3 with program 5 gives slot 389. With 1024 patches, bank 8 with program 0 is the first
    // to be ignored.
    const int slot = pc_bank.load() * 128 + message.getProgramChangeNumber();
    const int count = patch_link != nullptr ? patch_link->get_patch_count() : default_patch_count;
    if (slot >= count)
        return;
    pc_index.exchange(slot);

    // The patch list and the panels belong to the message thread.
    auto watch = alive.watch();
    juce::MessageManager::callAsync([this, watch, slot] {
        // The watch has expired if this object was destroyed before the call ran; `this` must not
        // be touched then.
        if (!watch.expired())
            program_changed_on_message_thread(slot);
    });
}

void MIDIProcessor::program_changed_on_message_thread(int slot)
{
    if (patch_link == nullptr)
        return;
    if (app != nullptr)
        app->set_current_preset(slot);
    patch_link->program_selected(slot);
    if (get_setting_bool(track_refresh_setting))
        pc_refresh.start(pc_refresh_ms, [this] { refresh_after_pc(); });
}

void MIDIProcessor::refresh_after_pc()
{
    // The slot is read when the refresh runs, so after several quick program changes the latest
    // one is fetched.
    sysex->fetch_sysex_buf(patch_image::image_type, patch_image::image_index, false, pc_index.load(),
                           nullptr);
}

void MIDIProcessor::timerCallback(int id)
{
    if (id == 1)
    {
        // Stopping the timer makes this a single refresh instead of a repeating one.
        stopTimer(1);
        refresh_after_pc();
        return;
    }
    nep_midi::MIDIProcessor::timerCallback(id);
}

bool MIDIProcessor::set_prog_change(int channel, int program, bool, bool send)
{
    const bool taken = nep_midi::MIDIProcessor::set_prog_change(channel, program, true, send);
    if (send && !taken)
    {
        // Channel and program share one number: channel 2 with program 5 gives 517. The same pair
        // within 500 ms is not sent again, while a different pair goes out at once.
        const int key = (channel << 8) | program;
        const auto now = nep_app::Clock::get().now_ms();
        if (last_sent_pc.load() != key || now - last_sent_pc_ms.load() >= pc_repeat_guard_ms)
        {
            output_pc(host_bank_msb.load() + 1, program, channel, false);
            last_sent_pc = key;
            last_sent_pc_ms = now;
        }
    }
    return true;
}

//==============================================================================
// Controllers

bool MIDIProcessor::process_incoming_midi_msg(const juce::MidiMessage&, nep_midi::Parameter&, int&)
{
    return !sysex->is_uploading();
}

bool MIDIProcessor::process_output_nrpn(int port_index, int channel, int index, int value)
{
    auto* p = parameters != nullptr ? parameters->get_param(index) : nullptr;
    if (p == nullptr || p->nrpn != mod_dest_msb || p->nrpn_ext < 0 || p->nrpn_ext >= mod_slots)
        return false;

    // The synth takes a slot's destination on the number of its source.
    channel = juce::jlimit(1, 16, channel);
    const int status = 0xb0 + channel - 1;
    // 99 and 98 select the number, then 6 and 38 carry the upper and lower seven bits of the
    // value, so the order matters. A value of 300 is sent as 2 and 44.
    const int numbers[4][2] = {
        { 99, mod_slot_msb }, { 98, p->nrpn_ext }, { 6, (value / 128) & 0x7f }, { 38, value % 128 }
    };
    std::vector<juce::uint8> bytes;
    for (const auto& n : numbers)
        bytes.insert(bytes.end(), { (juce::uint8) status, (juce::uint8) n[0], (juce::uint8) n[1] });
    add_monitor_message(false, bytes, p->get_name() + " " + juce::String(value),
                        get_callback_id_str(get_callback_id(channel, p->nrpn_ext, mod_slot_msb, -1)));
    for (const auto& n : numbers)
        output_cc_msg(port_index, juce::MidiMessage::controllerEvent(channel, n[0], n[1]), false, true, {});
    return true;
}

std::pair<bool, nep_midi::MIDIProcessor::Msg>
MIDIProcessor::process_incoming_midi(nep_midi::MIDIPort* port, const juce::MidiMessage& message, bool learn)
{
    auto result = nep_midi::MIDIProcessor::process_incoming_midi(port, message, learn);
    auto& event = result.second;
    if (!result.first || event.is_nrpn == 0 || event.nrpn_msb != mod_slot_msb || event.nrpn_lsb < 0 ||
        event.nrpn_lsb >= mod_slots || event.param == nullptr || parameters == nullptr)
        return result;
    // Source and destination arrive on the same number. A value found among the source's own is
    // taken as a source; any other goes to the parameter with "dest" in its name, if there is one.
    if (event.param->vals.contains(event.value))
        return result;
    if (auto* dest = parameters->get_param_(event.param->get_name().replace("source", "dest")))
    {
        event.param = dest;
        event.control = get_bound_control(dest);
    }
    return result;
}

void MIDIProcessor::restore(const juce::PropertiesFile& file)
{
    nep_midi::MIDIProcessor::restore(file);
    // Listeners are told after the base class has restored its settings, so they see the new
    // state.
    listeners.call([this](Listener& l) { l.midi_processor_state_changed(this); });
}
} // namespace nep_tv::Derid
