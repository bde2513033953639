// Single-patch SysEx files and whole SysEx files.
#include "midi/files/FileIO.h"

#include "midi/db/BrowserDBReader.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"
#include "midi/sysex/SysexProcessor.h"

#include <cstring>

namespace nep_midi
{
namespace
{
} // namespace

FileIO::Image_Layout FileIO::get_image_layout(const Preset& preset)
{
    const auto& image = preset.get_sysex_buf();
    Image_Layout layout;
    // A negative payload offset counts as no header, so the payload then starts at byte 0.
    layout.header = std::max(0, image.payload_offset);
    layout.length = image.size;
    layout.pattern = image.header_bytes;
    layout.decoder = image.decoder;
    return layout;
}

bool FileIO::matches_pattern(const juce::uint8* data, size_t size, const std::vector<juce::uint8>& pattern)
{
    // The rule for what counts as a match is kept in browser_db, not here.
    return nep_audio_app::browser_db::header_matches(data, size, pattern);
}

// Returns the bytes of one patch dump, or null. A header pattern, if given, must match; with
// neither pattern nor decoder, the length must be exactly size. A decoder then receives the whole
// file and its result is returned as it is; otherwise size bytes are cut out at offset.
FileIO::Buffer FileIO::load_single_sysex(juce::InputStream* stream, int size,
                                         std::vector<juce::uint8> header_pattern, int offset, Decoder decoder)
{
    juce::MemoryBlock bytes;
    if (stream == nullptr || size <= 0 || !read_stream(*stream, bytes))
        return nullptr;
    const auto* data = static_cast<const juce::uint8*>(bytes.getData());
    const auto n = bytes.getSize();

    // A matching header stands in for the exact length test. With size 100, a file of 120 bytes
    // whose header matches passes and yields its first 100 bytes at offset -1; without pattern and
    // decoder it is refused.
    if (!header_pattern.empty())
    {
        if (!matches_pattern(data, n, header_pattern))
            return nullptr;
    }
    else if (n != (size_t) size && !decoder)
        return nullptr;

    if (decoder)
    {
        // The decoder call needs these arguments, but nothing reads them afterwards: only the
        // returned buffer counts.
        int a = -1, b = -1, c = -1;
        bool stop = false;
        juce::String name;
        return decoder(data, (int) n, false, a, b, c, stop, name);
    }

    // An offset of -1 means the start of the file, and other negative values are raised to 0 as
    // well.
    const size_t start = offset == -1 ? 0 : (size_t) std::max(0, offset);
    // Keeps the copy inside the data: offset 10 with size 100 needs 110 bytes, so a file of 105
    // gives null.
    if (start + (size_t) size > n)
        return nullptr;
    return std::make_unique<juce::MemoryBlock>(data + start, (size_t) size);
}

FileIO::Buffer FileIO::load_single_sysex(const juce::File& file, int size,
                                         std::vector<juce::uint8> header_pattern, bool messages,
                                         Decoder decoder)
{
    juce::FileInputStream in(file);
    // Stricter than the stream overload it calls: the file must be exactly size bytes long even
    // when a pattern or decoder is given. The message covers only this step; a header mismatch
    // later just returns null.
    if (file.getSize() != (juce::int64) size || !in.openedOk())
    {
        if (messages)
            FileIO::show_failure("Cannot open for reading", file.getFullPathName());
        return nullptr;
    }
    return load_single_sysex(&in, size, std::move(header_pattern), -1, std::move(decoder));
}

void FileIO::load_single_sysex(const juce::String& ext, Preset* preset, bool messages, Completion done)
{
    // The preset is held by bare pointer and must outlive the callback.
    choose_file_to_load(
        "Load Sysex", ext, true, [preset, messages, done](juce::InputStream* in, const juce::String& name) {
            if (in == nullptr || preset == nullptr)
            {
                if (done)
                    done(false);
                return;
            }
            const auto layout = get_image_layout(*preset);
            // Used only for the failure message below.
            const auto total = in->getTotalLength();
            // Offset -1 keeps the header in the result, which is why the copy below has to skip
            // layout.header bytes.
            auto buffer = load_single_sysex(in, layout.whole_size(), layout.pattern, -1, layout.decoder);
            auto& image = preset->get_sysex_buf();
            // A decoder may return a buffer of another size, so the length is tested before
            // copying. A header of 8 and a length of 100 need at least 108 bytes, of which bytes 8
            // to 107 are copied.
            if (buffer != nullptr && image.get_data() != nullptr &&
                buffer->getSize() >= (size_t) (layout.header + layout.length))
            {
                // Only the payload goes into the preset's image; the header bytes of the file are
                // left behind.
                std::memcpy(image.get_data(),
                            static_cast<const juce::uint8*>(buffer->getData()) + layout.header,
                            (size_t) layout.length);
                buffer.reset();
                // The dump is the whole patch: nothing of the one read before stays.
                preset->clear_for_read();
                // Takes no data argument, so the image has to be filled and the old contents
                // cleared before this call.
                preset->from_sysex(true, false, -1);
                if (messages)
                    FileIO::show_report("Load Single Sysex", "Loaded " + name + " successfully");
                if (done)
                    done(true);
                return;
            }
            // Sizes are shown only when there is no header pattern, since a file with one is not
            // judged by its exact length.
            if (messages)
                FileIO::show_failure("Not a valid sysex patch file",
                                     layout.pattern.empty()
                                         ? name + "\n(required size: " + juce::String(layout.whole_size()) +
                                               ", actual size: " + juce::String(total) + ")"
                                         : name);
            if (done)
                done(false);
        });
}

bool FileIO::save_single_sysex(const juce::File& file, const juce::uint8* data, int length)
{
    // Written next to the target and moved into place: the old file stays until the new one
    // is complete.
    const auto result = file.getParentDirectory().isDirectory()
                            ? write_file_safely(file, data, (size_t) std::max(0, length))
                            : WriteResult::cannot_open;
    // This overload shows the failure itself, so callers need only pass the false on.
    if (result != WriteResult::written)
    {
        show_write_failure(result, file, "the patch");
        return false;
    }
    return true;
}

void FileIO::save_single_sysex(const juce::String& path_or_ext, MIDIProcessor* midi, Preset* preset, bool ask,
                               Completion done)
{
    if (preset == nullptr)
    {
        if (done)
            done(false);
        return;
    }
    choose_file_to_save(
        "Save Sysex", path_or_ext, ask, default_patch_file_name(*preset), std::move(done),
        [midi, preset](const juce::File& file) {
            // Has to come before the image is read below, so that the saved bytes reflect the
            // preset as it is now.
            preset->to_sysex(false, false);
            // Without a MIDI processor, bytes stays empty and the save ends in the failure
            // message, with no file written.
            auto* sysex = midi != nullptr ? midi->get_sysex_processor() : nullptr;
            // The value -1 means that no length was reported; the layout's whole size is then
            // used.
            int length = -1;
            Sysex_Processor::Bytes bytes;
            if (sysex != nullptr && preset->get_sysex_buf().get_data() != nullptr)
                bytes =
                    sysex->get_preset_sysex_save_data(preset->get_sysex_buf().get_data(), -1, false, length);
            if (bytes.empty())
            {
                FileIO::show_failure("Save Single Sysex", "Failed to save sysex file.");
                return false;
            }
            if (length == -1)
                length = get_image_layout(*preset).whole_size();
            // Keeps the write within the bytes at hand: a length of 120 with 100 bytes becomes
            // 100.
            length = juce::jlimit(0, (int) bytes.size(), length);
            if (!save_single_sysex(file, bytes.data(), length))
                return false;
            FileIO::show_report("Save Single Sysex", "Saved " + file.getFileName() + " successfully");
            return true;
        });
}

// Reads a whole SysEx file and passes ownership of its bytes to callback, together with their
// count. A file that cannot be read or has the wrong header is answered with null and 0.
void FileIO::load_sysex_file(const juce::String& ext, MIDIProcessor* midi, bool ask,
                             std::function<void(std::unique_ptr<juce::uint8[]>, int)> callback)
{
    choose_file_to_load(
        "Load Sysex Bank", ext, ask, [midi, callback](juce::InputStream* in, const juce::String& name) {
            auto answer = [&callback](std::unique_ptr<juce::uint8[]> data, int n) {
                if (callback)
                    callback(std::move(data), n);
            };
            juce::MemoryBlock bytes;
            if (in == nullptr || !read_stream(*in, bytes))
                return answer(nullptr, 0);
            std::vector<juce::uint8> pattern;
            // Uses find because operator[] would add an empty entry to the map. Without a
            // processor or an entry for 0 the pattern stays empty, and the file is accepted
            // whatever its header.
            if (auto* sysex = midi != nullptr ? midi->get_sysex_processor() : nullptr)
                if (auto it = sysex->buffers.find(0); it != sysex->buffers.end())
                    pattern = it->second.header_bytes;
            if (!pattern.empty() &&
                !matches_pattern(static_cast<const juce::uint8*>(bytes.getData()), bytes.getSize(), pattern))
            {
                FileIO::show_failure("Not a valid sysex file", name);
                return answer(nullptr, 0);
            }
            // Allocates at least one byte, so an empty file that was read gives a valid pointer
            // with count 0, distinct from the null of a failure.
            auto copy = std::make_unique<juce::uint8[]>(std::max<size_t>(1, bytes.getSize()));
            // With no bytes the source pointer may be null, which memcpy does not allow even for a
            // length of 0.
            if (bytes.getSize() > 0)
                std::memcpy(copy.get(), bytes.getData(), bytes.getSize());
            answer(std::move(copy), (int) bytes.getSize());
        });
}
} // namespace nep_midi
