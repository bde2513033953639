#pragma once

// A SysEx layer and engine for tests: the edition's pure operations record their calls, the
// engine records what it sends, and a parameter collection with one registered image of a
// chosen size is wired in.
#include "midi/sysex/SysexProcessor.h"
#include "support/ParameterFixtures.h"
#include "support/TestMIDIProcessor.h"

#include <map>
#include <vector>

namespace tonvane_test
{
/** Records the SysEx messages the engine sends; the monitor is on. */
class Sysex_Recording_Engine : public TestMIDIProcessor
{
public:
    Sysex_Recording_Engine();
    bool output_sysex_msg(int port, const juce::uint8* data, int size, int interval, int last) override;

    struct Sent
    {
        int port;
        std::vector<juce::uint8> bytes;
    };
    std::vector<Sent> sent;

    /** The texts of the captured monitor records, in order. */
    std::vector<juce::String> monitor_texts();
};

/** The generic layer with recording stand-ins for the device protocol and the tuning slots. */
class Test_Sysex_Processor : public nep_midi::Sysex_Processor
{
public:
    using Sysex_Processor::Sysex_Processor;

    struct Incoming
    {
        int port;
        std::vector<juce::uint8> bytes; // the bytes after F0 up to, not including, F7
        bool from_file;
    };

    Incoming_Result handle_incoming_sysex(int port, const juce::uint8* data, int length,
                                          bool from_file) override;
    void send_sysex_buf(int, int, const juce::uint8*, int) override {}
    bool upload_sysex_buf(int, int, bool, int, int, const Bytes& image, bool, juce::WaitableEvent*, bool,
                          bool) override;
    TuningTable* find_tuning_table(int slot) override;
    TuningTable* get_live_tuning_table() override { return live.get(); }

    Incoming_Result answer; // what the protocol stand-in answers
    std::vector<Incoming> incoming;
    std::vector<Bytes> uploads;
    std::map<int, std::unique_ptr<TuningTable>> tuning_slots;
    std::unique_ptr<TuningTable> live;
};

/** Records the SysEx layer's listener calls. */
struct Recording_Sysex_Listener : nep_midi::Sysex_Processor::Listener
{
    void sl_set_preset_name(const juce::String& name) override { names.push_back(name); }
    void sl_tuning_table_received(int slot) override { tuning_slots.push_back(slot); }
    std::vector<juce::String> names;
    std::vector<int> tuning_slots;
};

/** A collection with the image of part 1, instance 0 (`size` bytes, name at byte 5, 17 wide)
    registered, an engine and a SysEx layer wired together. Call `finish` after adding the
    parameters, so the layer holds the image and the index map. */
struct Sysex_Rig
{
    explicit Sysex_Rig(int size = 64);
    void finish();
    nep_midi::Sysex_Buffer& image() { return sysex.buffers.at(0); }

    Parameter_Fixture fixture;
    Sysex_Recording_Engine engine;
    Test_Sysex_Processor sysex{ &engine };
};
/** A collection of a few plain fields: the name (bytes 5 to 21), level (byte 30), cutoff (word at
    32), a three-bit mode in byte 34 and a text of 8 bytes at 40. */
struct Plain_Fields_Rig : Sysex_Rig
{
    Plain_Fields_Rig()
    {
        level = fixture.add_current("/amp/level", [](nep_midi::Parameter& p) {
            p.sysex_offset = 30;
            p.value_type = nep_midi::Value_Type::byte;
        });
        cutoff = fixture.add_current("/filter/cutoff", [](nep_midi::Parameter& p) {
            p.sysex_offset = 32;
            p.value_type = nep_midi::Value_Type::u16_be;
            p.max = 1000;
        });
        mode = fixture.add_current("/filter/mode", [](nep_midi::Parameter& p) {
            p.sysex_offset = 34;
            p.value_type = nep_midi::Value_Type::byte;
            p.sysex_aux = 4;
            p.sysex_aux2 = 6;
            p.max = 7;
        });
        text = fixture.add_current("/patch/note", [](nep_midi::Parameter& p) {
            p.sysex_offset = 40;
            p.value_type = nep_midi::Value_Type::text;
            p.sysex_len = 8;
        });
        name = fixture.add_current("/patch/name", [](nep_midi::Parameter& p) {
            p.sysex_offset = 5;
            p.value_type = nep_midi::Value_Type::patch_name;
        });
        finish();
    }

    nep_midi::Parameter* level;
    nep_midi::Parameter* cutoff;
    nep_midi::Parameter* mode;
    nep_midi::Parameter* text;
    nep_midi::Parameter* name;
};
} // namespace tonvane_test
