// The receiving side of the SysEx layer: incoming messages, fetch completion, payload
// comparison, ".syx" files and MIDI Tuning Standard dumps.
#include "midi/patches/Preset.h"
#include "midi/sysex/SysexProcessor.h"

#include "app/AppState.h"
#include "app/Clock.h"
#include "app/UserFolders.h"
#include "midi/files/FileIO.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Presets.h"
#include "midi/patches/Tuning.h"

#include <cstring>

namespace nep_midi
{
namespace
{
/** Offset of the checksum in a bulk tuning dump, counted from the byte after F0. */
constexpr int tuning_checksum_position = 405;

// Compares a message, given from the byte after F0, with the reply pattern. The pattern has its
// own F0 at index 0, so data[i] is held against reply[i + 1]. A pattern byte of 0xFF matches any
// value. A message shorter than the pattern is no match, while a longer one matches by its
// beginning, so handle_tuning_dump() still has to check that the dump is complete.
bool is_tuning_reply(const juce::uint8* data, int length)
{
    const auto& reply = Sysex_Processor::FETCH_TUNING_REPLY;
    const int count = (int) reply.size() - 1;
    if (length < count)
        return false;
    for (int i = 0; i < count; ++i)
        if (reply[(size_t) i + 1] != 0xFF && reply[(size_t) i + 1] != data[i])
            return false;
    return true;
}

// Pads to two digits and raises the digits alone to upper case: 10 becomes "0x0A".
juce::String hex_byte(int b)
{
    return "0x" + juce::String::toHexString(b).paddedLeft('0', 2).toUpperCase();
}

/** The double-click targets belong to the controls: set on the message thread, also when a
    patch arrives on the MIDI input thread. */
void update_doubleclick_on_message_thread(MIDIProcessor& engine)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        engine.update_doubleclick();
        return;
    }
    // The queued call holds the engine by reference and may run after the engine is gone, so it
    // asks the watch first and does nothing once that has expired.
    auto watch = engine.get_alive_watch();
    juce::MessageManager::callAsync([&engine, watch] {
        if (!watch.expired())
            engine.update_doubleclick();
    });
}
} // namespace

//==============================================================================
// Incoming messages

void Sysex_Processor::handle_incoming_sysex_internal(int port, const juce::uint8* data, int length,
                                                     bool from_file)
{
    if (data == nullptr || length < 0)
        return;

    // Tuning replies leave here, ahead of the payload capture. They therefore need no registered
    // patch image and do not replace the payload kept for the comparison.
    if (is_tuning_reply(data, length))
    {
        handle_tuning_dump(data, length);
        return;
    }

    auto image = buffers.find(0);
    if (image == buffers.end())
        return;

    // Message positions count the F0 as 0, so the byte at position p is data[p - 1] and the
    // F7 sits at position length + 1.
    const int start = image->second.payload_offset;
    // Copies the payload up to the byte before the F7. With start 6 and length 20, positions 6 to
    // 20 are data[5] to data[19], 15 bytes. With start 0 the F0 is put in by hand, because data
    // begins after it.
    if (start >= 0 && start + 1 < length)
    {
        payload.clear();
        for (int position = start; position <= length; ++position)
            payload.push_back(position == 0 ? (juce::uint8) 0xF0 : data[position - 1]);
    }

    const auto result = handle_incoming_sysex(port, data, length, from_file);

    // During a control scan one short line stands in for the whole message.
    if (result.log && midi != nullptr)
    {
        if (scan_path.isNotEmpty())
            add_monitor_line("scan: received " + juce::String(scan_value), false);
        else
        {
            const auto label = result.text.isNotEmpty()
                                   ? result.text
                                   : juce::String(result.handled ? "Processed" : "Ignored");
            // The copy takes length + 1 bytes to show the closing F7, so the caller's buffer must
            // be readable at data[length]. parse_sysex() meets this by passing a pointer into the
            // complete file contents.
            midi->add_sysex_monitor_message(true, Bytes(data, data + length + 1), label, -1, result.port,
                                            false);
        }
    }

    if (!(result.handled && result.keep))
        return;

    if (save_transfers && !payload.empty())
        save_sysex_file(fetch_file_name, payload.data(), (int) payload.size());

    // The comparison runs while the message monitor is paused. Each kept payload then becomes the
    // old side for the next one, and clearing it afterwards lets the empty check below notice that
    // no new payload was captured.
    if (midi != nullptr && midi->get_monitor_messages().paused.load())
    {
        if (payload.empty())
        {
            auto* params = get_parameters();
            auto* state = params != nullptr ? params->get_app_state() : nep_app::AppState::m_p_instance;
            if (state == nullptr || state->get_app_name() != "Tonvane-Lanthe")
                add_monitor_line("Sysex diff not enabled", true);
            return;
        }
        diff_msg(payload, prev_payload);
        log_diff_bytes();
        prev_payload = payload;
        payload.clear();
    }
}

// Finishes a fetch in one of two ways: with a patch, the patch takes its values from the image;
// without one, the registered image of key 0 is loaded into the controls. A running scan leaves
// either way early and records its step instead. The lock is taken over from the caller and given
// up before the listeners are called, so they do not run under it.
void Sysex_Processor::fetch_complete(Preset* patch, const juce::String& name,
                                     std::unique_lock<std::recursive_mutex> held)
{
    if (patch != nullptr)
    {
        // A caller that already holds the patch values hands its lock in; otherwise it is taken
        // here, before from_sysex() changes them.
        if (!held.owns_lock())
            if (auto* params = get_parameters())
                held = params->hold_patch_values();
        patch->from_sysex(true, false, -1);
        if (name.isNotEmpty())
            patch->set_name(name, false);
        if (scan_path.isNotEmpty())
        {
            // The next scan step sleeps and starts another fetch, so the patch values must not
            // stay locked across it.
            if (held.owns_lock())
                held.unlock();
            record_scan_step();
            return;
        }
        // The synth's patch is now the loaded patch: the values it gives are the ones the dirty
        // marks compare with.
        Preset::LoadGUIOptions options;
        options.force_changed = true;
        options.reset_preset_val = true;
        patch->load_gui(options);
        // The host's values follow before the patch values are let go: an editor opened
        // meanwhile takes the host's values, never the old ones beside the new patch.
        if (midi != nullptr)
            midi->update_host_all();
        // The name is copied while the lock is still held, because the listeners get it after the
        // release.
        const auto patch_name = patch->get_name(false, true);
        if (held.owns_lock())
            held.unlock();
        listeners.call([&patch_name](Listener& l) { l.sl_set_preset_name(patch_name); });
        if (midi != nullptr && midi->get_setting_int("dc_mode", 0) == 3)
            update_doubleclick_on_message_thread(*midi);
        return;
    }

    // Without a patch the fetched image is the registered image of key 0.
    auto it = buffers.find(0);
    if (it == buffers.end())
        return;
    auto& image = it->second;
    if (name.isNotEmpty())
        image.set_name(name, nullptr, 32);
    if (scan_path.isNotEmpty())
    {
        record_scan_step();
        return;
    }

    load_sysex_buffer_to_gui(get_parameters(), 0, nullptr, false, false, false, false);
    if (held.owns_lock())
        held.unlock();
    const auto patch_name = image.get_name();
    listeners.call([&patch_name](Listener& l) { l.sl_set_preset_name(patch_name); });
}

//==============================================================================
// Control scan

juce::File Sysex_Processor::scan_file_for(const juce::String& path)
{
    // One legal file name (no separator, never "." or "..") in a folder of the program's own.
    auto name = juce::File::createLegalFileName(path.replaceCharacters("/\\", "__").trimCharactersAtStart("_"));
    if (name.isEmpty())
        name = "scan";
    // Path "/osc/level" becomes "_osc_level", loses its leading underscore and ends as
    // "osc_level.txt".
    return get_scan_folder().getChildFile(name + ".txt");
}

juce::File Sysex_Processor::get_scan_folder()
{
    return nep_app::UserFolders::maker_folder().getChildFile("Scans");
}

// Gives an empty File unless a scan is set and its parameter exists, so callers have to be ready
// for a result that lies in no folder.
juce::File Sysex_Processor::get_scan_file() const
{
    auto* params = get_parameters();
    auto* p = params != nullptr && scan_path.isNotEmpty() ? params->get_param_(scan_path) : nullptr;
    if (p == nullptr)
        return {};
    return scan_file_for(scan_path);
}

// Starts a scan when given a path, and moves on by one value when given an empty string. A step
// outputs the value, waits and requests the synth's state; the finished fetch reaches
// record_scan_step(), which calls back here with an empty path. The chain covers the values 0 to
// 127 and ends itself at 128.
void Sysex_Processor::do_control_scan(const juce::String& path)
{
    if (path.isNotEmpty())
    {
        scan_path = path;
        scan_value = 0;
        const auto file = get_scan_file();
        // Results are appended later, so an earlier scan's file has to go first. The folder test
        // also stops the deletion when get_scan_file() returned an empty File for an unknown
        // parameter.
        if (file.isAChildOf(get_scan_folder()))
            file.deleteFile();
    }
    else
        ++scan_value;

    auto* params = get_parameters();
    auto* p = params != nullptr && scan_path.isNotEmpty() ? params->get_param_(scan_path) : nullptr;
    // One exit serves the regular end and the failures. Clearing scan_path is what ends scan mode,
    // since the other methods test it; -1 marks that no value is in progress.
    if (scan_value >= 128 || p == nullptr || midi == nullptr)
    {
        if (p == nullptr && scan_path.isNotEmpty())
            add_monitor_line("scan: no parameter " + scan_path, true);
        scan_path.clear();
        scan_value = -1;
        return;
    }

    // Channel 1 is the fallback when the parameter's port does not exist.
    int channel = 1;
    if (auto* port = midi->get_port(p->port))
        channel = port->get_channel(p->ch_slot) + 1;
    output_scan_value(*p, channel, scan_value);
    // The pause comes between the output and the request, giving the synth time to take the value
    // before its state is read back.
    nep_app::Clock::get().sleep(250);
    midi->fetch_full_synth_state(false);
}

void Sysex_Processor::output_scan_value(const Parameter&, int, int)
{
}

// Runs after a fetch has updated the values. It appends the parameter's current value and a comma
// to the scan file, so results of 0, 0 and 1 read "0,0,1,", and then starts the next step. The
// position in the file gives the scan value that was output.
void Sysex_Processor::record_scan_step()
{
    auto* params = get_parameters();
    auto* p = params != nullptr ? params->get_param_(scan_path) : nullptr;
    if (p == nullptr)
        return;
    const int value = p->get_current_val();
    add_monitor_line("fetch_complete: scan: " + juce::String(scan_value) + ", val: " + juce::String(value) +
                         ", midi: " + juce::String(p->get_midi_val(value, false, false)),
                     false);
    auto file = get_scan_file();
    file.getParentDirectory().createDirectory();
    file.appendText(juce::String(value) + ",");
    do_control_scan({});
}

//==============================================================================
// Payload comparison

void Sysex_Processor::diff_msg(const Bytes& new_bytes, const Bytes& old_bytes)
{
    if (old_bytes.empty())
        return;
    diff_list.clear();
    const size_t count = std::min(new_bytes.size(), old_bytes.size());
    for (size_t i = 0; i < count; ++i)
        if (new_bytes[i] != old_bytes[i])
        {
            diff_list.push_back(new_bytes[i]);
            diff_list.push_back(old_bytes[i]);
            diff_list.push_back((int) i);
        }
}

// Reads diff_list in the groups of three written by diff_msg() and names the parameter at each
// changed byte where one is found.
void Sysex_Processor::log_diff_bytes(bool)
{
    if (midi == nullptr)
        return;
    if (diff_list.size() < 3)
    {
        add_monitor_line("No differences", true);
        return;
    }

    auto image = buffers.find(0);
    for (size_t i = 0; i + 2 < diff_list.size(); i += 3)
    {
        // The stored index counts from the start of the payload; taking off diff_base puts it on
        // the same footing as the parameters' sysex_offset.
        const int byte_number = diff_list[i + 2] - diff_base;
        Parameter* at = nullptr;
        Parameter* before = nullptr;
        if (image != buffers.end())
            for (auto& entry : image->second.order_map)
                if (auto* p = find_param_by_index(entry.second))
                {
                    // A parameter starting exactly at the byte is preferred. One starting a byte
                    // earlier is the second choice, for values that take two bytes: a change at
                    // byte 13 is put down to offset 12 when nothing starts at 13.
                    if (p->sysex_offset == byte_number)
                        at = p;
                    else if (p->sysex_offset == byte_number - 1)
                        before = p;
                }
        auto* found = at != nullptr ? at : before;
        juce::String text = "Differed at byte " + juce::String(byte_number);
        if (found != nullptr)
            text << " (" << found->name << ")";
        midi->add_monitor_message(true, { (juce::uint8) diff_list[i], (juce::uint8) diff_list[i + 1] }, {},
                                  text, true);
    }
}

//==============================================================================
// Files

juce::File Sysex_Processor::get_sysex_file(const juce::String& path)
{
    if (path.isEmpty())
        return nep_app::UserFolders::documents().getChildFile(juce::String(fetch_file_name) + ".syx");
    return juce::File::isAbsolutePath(path) ? juce::File(path)
                                            : nep_app::UserFolders::documents().getChildFile(path);
}

// Accepts a file holding a single message: F0 first, F7 last and data bytes below 0x80 between
// them. Several messages in one file are refused, as the F7 of the first is not a data byte. On
// failure bytes is left empty and error holds the reason.
bool Sysex_Processor::read_sysex_file(const juce::File& file, Bytes& bytes, juce::String& error)
{
    bytes.clear();
    if (!file.existsAsFile())
    {
        error = "file not found";
        return false;
    }
    const auto size = file.getSize();
    // The size is checked before the load, so an oversized file is not read into memory.
    if (size > max_file_bytes)
    {
        error = "file larger than " + juce::String(max_file_bytes) + " bytes";
        return false;
    }
    if (size < 2)
    {
        error = "file too short";
        return false;
    }

    juce::MemoryBlock block;
    // Comparing the sizes catches a partial read and a file that changed after its size was taken.
    if (!file.loadFileAsData(block) || (juce::int64) block.getSize() != size)
    {
        error = "file cannot be read";
        return false;
    }
    const auto* b = static_cast<const juce::uint8*>(block.getData());
    const int count = (int) block.getSize();
    if (b[0] != 0xF0)
    {
        error = "no F0 at the start";
        return false;
    }
    if (b[count - 1] != 0xF7)
    {
        error = "no F7 at the end";
        return false;
    }
    for (int i = 1; i < count - 1; ++i)
        if (b[i] >= 0x80)
        {
            error = "byte " + hex_byte(b[i]) + " at position " + juce::String(i) + " is not a data byte";
            return false;
        }

    bytes.assign(b, b + count);
    return true;
}

// Writes the bytes as given, adding no F0 or F7, and creates the folder if needed. True means the
// write was reported as complete.
bool Sysex_Processor::save_sysex_file(const juce::String& name, const juce::uint8* data, int length, bool,
                                      const juce::String&, bool)
{
    if (data == nullptr || length < 0)
        return false;
    const auto file = nep_app::UserFolders::documents().getChildFile(name + ".syx");
    file.getParentDirectory().createDirectory();
    return FileIO::write_file_safely(file, data, (size_t) length) == FileIO::WriteResult::written;
}

bool Sysex_Processor::read_sysex_file_logged(const juce::String& path, Bytes& bytes) const
{
    juce::String error;
    const auto file = get_sysex_file(path);
    if (read_sysex_file(file, bytes, error))
        return true;
    add_monitor_line("Sysex file " + file.getFileName() + " refused: " + error, true);
    return false;
}

// Reads a file either as a simulated fetch, passing on the complete message with F0 and F7, or
// straight into the registered image of key 0. The second way ends in fetch_complete() without a
// patch, which brings the image to the controls.
bool Sysex_Processor::load_sysex(const juce::String& path, bool as_fetch)
{
    Bytes bytes;
    if (!read_sysex_file_logged(path, bytes))
        return false;

    if (as_fetch)
    {
        handle_test_fetch(bytes.data(), (int) bytes.size());
        return true;
    }

    auto it = buffers.find(0);
    if (it == buffers.end() || it->second.get_data() == nullptr)
    {
        add_monitor_line(
            "Sysex file " + get_sysex_file(path).getFileName() + " refused: no patch image registered", true);
        return false;
    }

    // A file shorter than the image leaves the rest of the image zero.
    auto& image = it->second;
    // The whole image is replaced, so marks for single changed bytes no longer apply.
    image.changed_bytes.clear();
    image.clear_data();
    // The smaller of the two sizes is copied, so a file longer than the image is cut at the
    // image's end.
    std::memcpy(image.get_data(), bytes.data(), std::min(bytes.size(), (size_t) image.size));
    fetch_complete(nullptr, {});
    return true;
}

bool Sysex_Processor::parse_sysex(const juce::String& path)
{
    Bytes bytes;
    if (!read_sysex_file_logged(path, bytes))
        return false;
    // The incoming path takes messages without F0 and F7: a file of 408 bytes is passed from its
    // second byte with length 406. The result tells that the file was read, not that the message
    // was recognised.
    handle_incoming_sysex_internal(0, bytes.data() + 1, (int) bytes.size() - 2, true);
    return true;
}

// Sends the message complete with its F0 and F7; the result is that of the upload.
bool Sysex_Processor::upload_sysex(const juce::String& path)
{
    Bytes bytes;
    if (!read_sysex_file_logged(path, bytes))
        return false;
    return upload_sysex_buf(-1, -1, false, -1, -1, bytes, false, nullptr, true, true);
}

//==============================================================================
// MIDI Tuning Standard

Sysex_Processor::Bytes Sysex_Processor::create_tuning_dump(const TuningTable& table, int program)
{
    Bytes dump(UPLOAD_TUNING);
    // The program byte is a data byte: it wraps at 256 and keeps seven bits.
    dump[5] = (juce::uint8)(((program + 1) % 256 + 256) % 256 & 0x7F);

    // Name: 16 blanks with the start of the name's UTF-8 form over them; bytes of 0x80 and
    // above would not be data bytes and become "?".
    Bytes name(16, ' ');
    const char* utf8 = table.name.toRawUTF8();
    // The limit is the number of characters, though bytes are copied. "Zoé" has three characters
    // in four bytes, so three bytes are taken and the result is "Zo?".
    const int count = juce::jmin(16, table.name.length(), (int) std::strlen(utf8));
    for (int i = 0; i < count; ++i)
    {
        const auto c = (juce::uint8) utf8[i];
        name[(size_t) i] = c < 0x80 ? c : (juce::uint8) '?';
    }
    dump.insert(dump.end(), name.begin(), name.end());

    for (auto& entry : table.entries)
    {
        const int note = juce::jlimit(0, 127, entry.note);
        const int fine = juce::jlimit(0, 255, entry.fine);
        dump.push_back((juce::uint8) note);
        // The eight-bit fraction is spread over two data bytes: the upper seven bits first, then
        // the lowest bit as the top bit of the next byte. A fine value of 129 gives 64 and 64.
        dump.push_back((juce::uint8)(fine >> 1));
        dump.push_back((juce::uint8)((fine & 1) * 64));
    }

    juce::uint8 checksum = 0;
    // Starts at 1 because the F0 is not part of the checksum; the receiving side sums the same
    // bytes.
    for (size_t i = 1; i < dump.size(); ++i)
        checksum ^= dump[i];
    dump.push_back((juce::uint8)(checksum & 0x7F));
    dump.push_back(0xF7);
    return dump;
}

TuningData::TuningTable* Sysex_Processor::get_live_tuning_table()
{
    return midi != nullptr ? &midi->live_tuning_table : nullptr;
}

// Gives null without an engine, without a set of tunings, or when the slot holds something other
// than a Tuning.
Tuning* Sysex_Processor::find_tuning(int slot) const
{
    auto* set = midi != nullptr ? midi->get_tuning_presets() : nullptr;
    return set != nullptr ? dynamic_cast<Tuning*>(set->get(slot, false, false, false)) : nullptr;
}

// The pointer leads into the Tuning itself, so changes through it change the stored tuning.
TuningData::TuningTable* Sysex_Processor::find_tuning_table(int slot)
{
    auto* tuning = find_tuning(slot);
    return tuning != nullptr ? &tuning->get_table() : nullptr;
}

// Sends a slot's tuning, or with live the entries of the live table under the slot's name. The
// slot must exist in both cases. A program of -1 stands for the slot's own number.
bool Sysex_Processor::upload_tuning(int slot, int program, bool live)
{
    auto* table = find_tuning_table(slot);
    if (table == nullptr || midi == nullptr)
        return false;
    if (program == -1)
        program = slot;

    Bytes dump;
    if (live)
    {
        auto* live_table = get_live_tuning_table();
        if (live_table == nullptr)
            return false;
        // A copy takes the slot's name, so the live table keeps its own.
        TuningTable sent(*live_table);
        sent.name = table->name;
        dump = create_tuning_dump(sent, program);
    }
    else
        dump = create_tuning_dump(*table, program);
    return midi->output_sysex_msg(0, dump.data(), (int) dump.size(), 0, 5);
}

void Sysex_Processor::handle_tuning_dump(const juce::uint8* data, int length)
{
    // Used only when complete: every entry and the checksum present and the checksum right.
    if (length <= tuning_checksum_position)
    {
        add_monitor_line("Tuning dump ignored: " + juce::String(length) + " bytes, incomplete", false);
        return;
    }
    juce::uint8 checksum = 0;
    for (int i = 0; i < tuning_checksum_position; ++i)
        checksum ^= data[i];
    if ((checksum & 0x7F) != data[tuning_checksum_position])
    {
        add_monitor_line("Tuning dump ignored: checksum " + hex_byte(data[tuning_checksum_position]) +
                             ", expected " + hex_byte(checksum & 0x7F),
                         false);
        return;
    }

    // The program byte counts from 1: a byte of 5 means slot 4, and 0 gives slot -1.
    const int slot = data[4] - 1;
    if (find_tuning_table(slot) == nullptr)
    {
        add_monitor_line("Tuning dump ignored: no tuning slot " + juce::String(slot), false);
        return;
    }
    // The dump is copied because the queued call can run after the caller's buffer is gone.
    Bytes dump(data, data + length);
    if (juce::MessageManager::existsAndIsCurrentThread())
        return apply_tuning_dump(slot, dump);
    std::weak_ptr<int> watch = alive;
    juce::MessageManager::callAsync([this, watch, slot, dump = std::move(dump)] {
        if (!watch.expired())
            apply_tuning_dump(slot, dump);
    });
}

// Runs on the message thread. The table is looked up again by slot, since the tunings may have
// changed between the check and a queued call.
void Sysex_Processor::apply_tuning_dump(int slot, const Bytes& dump)
{
    auto* table = find_tuning_table(slot);
    if (table == nullptr || !table->parse_sysex_buf(dump.data(), (int) dump.size()))
        return;
    if (auto* tuning = find_tuning(slot))
        tuning->set_name(table->name, false);

    // In a bulk fetch the table is stored at once and the waiting thread is woken. Otherwise the
    // listeners are told and the table is marked as received.
    if (bulk)
    {
        table->store();
        // The event belongs to the waiting side. Testing and signalling it under the lock that
        // end_fetch() takes keeps it from being withdrawn in between.
        std::lock_guard<std::mutex> guard(lock);
        if (tuning_event != nullptr)
            tuning_event->signal();
        return;
    }
    listeners.call([slot](Listener& l) { l.sl_tuning_table_received(slot); });
    table->received = true;
}

// Withdraws the event a fetch was waiting on. Nothing happens for null or when another event has
// been registered meanwhile, so an older fetch cannot cancel a newer one.
void Sysex_Processor::end_fetch(juce::WaitableEvent* event, bool arrived)
{
    std::lock_guard<std::mutex> guard(lock);
    if (event == nullptr || tuning_event != event)
        return;
    tuning_event = nullptr;
    // An abandoned tuning request: a late dump is no longer stored as part of the bulk fetch.
    if (!arrived)
        bulk = false;
}

void Sysex_Processor::set_transfer_abort(bool abort)
{
    // The flag is set before the wake-up, so a transfer that wakes finds it. Clearing the flag
    // wakes nobody.
    abort_transfers = abort;
    if (abort)
        wake_transfer();
}
} // namespace nep_midi
