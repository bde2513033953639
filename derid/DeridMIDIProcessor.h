#pragma once

#include "derid/DeridSysexProcessor.h"
#include "midi/engine/MIDIProcessor.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace nep_tv::Derid
{
/** What the engine needs of the patch store and the patch list while the patch model is not
    attached. All calls come on the message thread. */
class Patch_Store_Link
{
public:
    virtual ~Patch_Store_Link() = default;
    /** Patches in the set in use (a program change at or past it is ignored). */
    virtual int get_patch_count() const = 0;
    /** The application's current patch. */
    virtual int get_current_patch() const = 0;
    /** The synth switched to `slot`: make it current and select it in the list. */
    virtual void program_selected(int slot) = 0;
    /** Loads a stored patch into the editor (the full fetch starts from patch 0). */
    virtual void load_into_editor(int slot) = 0;
};

/** The Vurarazevi MIDI engine: the generic engine with the patch transfers of the edition's
    SysEx processor (owned), program-change following and the modulation-slot NRPN.

    Threads: `handle_pc` and the input hooks run on the MIDI input thread; what a program change
    does to the patch list and the refresh fetch runs on the message thread. `sync_synth`,
    `send_synth` and `upload_synth` block their caller for the transfer. */
class MIDIProcessor : public nep_midi::MIDIProcessor
{
public:
    /** `nrpn_msb_limit`: the highest NRPN MSB the controller tables cover (113 with firmware 2,
        76 without); an NRPN above it maps to no parameter. */
    explicit MIDIProcessor(nep_app::AudioApp_Interface* app, int nrpn_msb_limit = 113);
    ~MIDIProcessor() override;

    Sysex_Processor& get_sysex() { return *sysex; }

    /** Fetches the synth's current patch into the temporary patch (`bulk`: into its slot). */
    bool sync_synth(bool bulk);
    /** Makes the synth play the image; true when the synth confirmed the transfer. */
    bool send_synth(const juce::uint8* image);
    /** Stores an image in a synth slot; slot -1 does nothing. True when confirmed (or -1). */
    bool upload_synth(int slot, const juce::uint8* image, bool from_temp, bool burn);

    void fetch_full_synth_state(bool skip) override;
    void handle_pc(const juce::MidiMessage& message, bool act) override;
    bool set_prog_change(int channel, int program, bool no_direct_send, bool send) override;
    bool process_incoming_midi_msg(const juce::MidiMessage&, nep_midi::Parameter&, int&) override;
    bool process_output_nrpn(int port, int channel, int index, int value) override;
    /** The generic decoding; a modulation slot's value that is not one of its source's values
        goes to the slot's destination (the synth sends both on the source's number). */
    std::pair<bool, Msg> process_incoming_midi(nep_midi::MIDIPort* port, const juce::MidiMessage& message,
                                               bool learn) override;
    void restore(const juce::PropertiesFile& file) override;
    void store(juce::PropertiesFile& file) override { nep_midi::MIDIProcessor::store(file); }
    using nep_midi::MIDIProcessor::restore;
    using nep_midi::MIDIProcessor::store;
    bool can_upload_all() override { return true; }
    bool init_synth() override { return sysex->init_synth(); }

    void set_patch_link(Patch_Store_Link* link) { patch_link = link; }

    int get_pc_index() const { return pc_index.load(); }
    int get_pc_bank() const { return pc_bank.load(); }

    /** The patch store whose patches the transfers fill and send; null until one is set. */
    nep_midi::Presets* get_patch_store() const { return presets; }
    /** Sends a patch image: with category -1 to the synth's edit slot (`send_synth`), else to
        the SysEx layer's `send_sysex_buf(category, slot, ...)`. Blocks for the transfer. */
    void send_preset_sysex(const nep_midi::Sysex_Buffer& image, int category, int slot);
    /** The same on the engine's send thread: the image is copied and the call returns at once.
        A newer image replaces one still waiting last in the queue; sends and batches run one at
        a time, in order. Any thread. */
    void send_preset_sysex_later(const nep_midi::Sysex_Buffer& image, int category, int slot);
    /** Whether a send queued by `send_preset_sysex_later` or a batch of messages has not
        finished yet. */
    bool is_sending() const { return sends_open.load() > 0; }

    /** Delay from the last program change of the synth to its refresh fetch. */
    int pc_refresh_ms = 200;

protected:
    void timerCallback(int id) override;
    /** The automatic send: the editor's values go into the store's temporary patch, whose image
        is built and queued for the synth's edit slot on the send thread, behind the batches and
        sends before it. Nothing without a patch store. */
    void send_edited_patch() override;
    /** Batches go out on the send thread, behind the sends queued before them; a message sent
        while batches wait goes behind them. */
    void send_batch(Send_Batch batch) override;
    bool queue_behind_batches(nep_midi::MIDIPort& port, const juce::MidiMessage& message) override;
    /** With "auto_send", the patch goes out on the send thread after the batch. */
    void send_batch_patch() override;

private:
    /** The thread that runs queued sends. */
    class Send_Thread : public juce::Thread
    {
    public:
        explicit Send_Thread(MIDIProcessor& e) : juce::Thread("Patch send"), engine(e) {}
        void run() override;
        juce::WaitableEvent wake;

    private:
        MIDIProcessor& engine;
    };

    /** A patch image, or a batch of short messages when `messages` is not empty. */
    struct Queued_Send
    {
        std::vector<juce::uint8> image;
        int category = -1;
        int slot = -1;
        Send_Batch messages;
    };

    /** The temporary patch filled with the editor's values and a copy of its image, made while
        the patch values are held (a fetch on the input thread may refill the patch as soon as
        they are let go); empty without a patch store or an image. Message thread. */
    std::vector<juce::uint8> edited_patch_image();
    /** Queues an image for the send thread; a newer image replaces one still waiting last. */
    void queue_image(std::vector<juce::uint8> image, int category, int slot);
    void queue_send(Queued_Send send); // under send_lock
    void run_queued_sends();
    void stop_send_thread();

    void program_changed_on_message_thread(int slot);
    void refresh_after_pc();

    std::unique_ptr<Sysex_Processor> sysex;
    Patch_Store_Link* patch_link = nullptr;
    std::atomic<int> pc_bank{ 0 };
    std::atomic<int> pc_index{ 0 };
    std::atomic<int> last_sent_pc{ -1 }; // (channel << 8) | program
    std::atomic<juce::int64> last_sent_pc_ms{ 0 };
    nep_midi::MyLambdaInvoker pc_refresh; // message thread
    nep_midi::Alive_Token alive;
    std::mutex send_lock;               // guards `queued`, `batches_open` and the thread's start
    std::deque<Queued_Send> queued;     // the sends to run, in order
    int batches_open = 0;               // batches queued or running
    std::atomic<int> sends_open{ 0 };   // queued or running sends
    std::unique_ptr<Send_Thread> send_thread;
};
} // namespace nep_tv::Derid
