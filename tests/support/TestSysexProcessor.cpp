/*
 * Replaces both ends of the SysEx path with recorders: the engine stores what would be sent, and
 * the processor stores what arrives or is uploaded. The rig links engine, processor and parameter
 * collection to one another, and `finish` then hands the collection's registration to the
 * processor.
 */
#include "support/TestSysexProcessor.h"

namespace tonvane_test
{
Sysex_Recording_Engine::Sysex_Recording_Engine()
{
    monitor_on = 1;
}

bool Sysex_Recording_Engine::output_sysex_msg(int port, const juce::uint8* data, int size, int, int)
{
    sent.push_back({ port, { data, data + size } });
    return true;
}

std::vector<juce::String> Sysex_Recording_Engine::monitor_texts()
{
    std::vector<juce::String> texts;
    for (auto& record : get_monitor_messages().snapshot())
        texts.push_back(record.text);
    return texts;
}

nep_midi::Sysex_Processor::Incoming_Result
Test_Sysex_Processor::handle_incoming_sysex(int port, const juce::uint8* data, int length, bool from_file)
{
    // The bytes are copied, so the record outlives the caller's buffer. The result is whatever the
    // test last put in `answer`.
    incoming.push_back({ port, { data, data + length }, from_file });
    return answer;
}

bool Test_Sysex_Processor::upload_sysex_buf(int, int, bool, int, int, const Bytes& image, bool,
                                            juce::WaitableEvent*, bool, bool)
{
    uploads.push_back(image);
    return true;
}

nep_midi::Sysex_Processor::TuningTable* Test_Sysex_Processor::find_tuning_table(int slot)
{
    // `find` leaves the map unchanged, where indexing would insert an empty entry for an unknown
    // slot.
    auto it = tuning_slots.find(slot);
    return it != tuning_slots.end() ? it->second.get() : nullptr;
}

Sysex_Rig::Sysex_Rig(int size)
{
    // The name field starts at byte 5 and is 17 wide, so it covers bytes 5 to 21.
    fixture.params.add_sysex_buffer(1, 0).set_payload(0, 1, 0, 0, size, 5, 17, -1, {}, {}, {}, {}, {});
    engine.set_parameters(&fixture.params, &fixture.params);
    engine.set_sysex_processor(&sysex);
    fixture.params.set_midi_processor(&engine);
}

void Sysex_Rig::finish()
{
    sysex.copy_registration(fixture.params);
}
} // namespace tonvane_test
