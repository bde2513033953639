/*
 * Reads a bank of patches from a zip archive into a store or the browser database, and writes a
 * bank of the store as such an archive. read does the name and size checks and returns either
 * patches or an error text, so scan and load start from checked contents. Two numbers identify an
 * entry: the two hex digits that open its name give the slot within the bank, and its place in the
 * archive lets the browser find it again. make_writer and make_scan_fn return callbacks that hold
 * references to the store and the database, which therefore have to outlive them.
 */
#include "derid/DeridZipBank.h"

#include "app/AudioApp_Interface.h"
#include "app/Clock.h"
#include "app/Prompts.h"
#include "midi/db/BrowserDBReader.h"
#include "midi/files/FileIO.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"
#include "midi/sysex/SysexProcessor.h"

#include <cstring>

namespace nep_tv::Derid::zip_bank
{
namespace
{
// Slash and backslash are left out on purpose: a patch name that held one would make an entry name
// that read refuses.
bool is_safe_char(juce::juce_wchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           juce::String(" -_.()+#&!,").containsChar(c);
}

// Accepts lower-case letters only, the form entry_stem writes, so a name that starts with "0A"
// counts as having no number.
int hex_digit(juce::juce_wchar c)
{
    if (c >= '0' && c <= '9')
        return (int) (c - '0');
    if (c >= 'a' && c <= 'f')
        return (int) (c - 'a') + 10;
    return -1;
}

bool holds_path_or_control(const juce::String& name)
{
    for (auto p = name.getCharPointer(); !p.isEmpty(); ++p)
        if (*p == '/' || *p == '\\' || *p < 0x20 || *p == 0x7f)
            return true;
    return false;
}

Contents refused(const juce::String& reason)
{
    Contents c;
    c.error = reason;
    return c;
}

// Reads at most `limit` + 1 bytes, so that a stream longer than allowed is noticed.
bool read_bounded(juce::InputStream& in, juce::int64 limit, juce::MemoryBlock& out)
{
    out.reset();
    juce::MemoryOutputStream sink(out, false);
    char buffer[8192];
    juce::int64 total = 0;
    // While total is within the limit, want is at least 1, so one byte too many can still arrive.
    // With a limit of 10 the first request is for 11 bytes; if all 11 come, the loop ends and the
    // result is false. A read error ends the loop in the same way as the end of the stream.
    while (total <= limit)
    {
        const int want = (int) juce::jmin((juce::int64) sizeof(buffer), limit + 1 - total);
        const int got = in.read(buffer, want);
        if (got <= 0)
            break;
        sink.write(buffer, (size_t) got);
        total += got;
    }
    // The sink may reserve more room than it has used, so it is flushed and the block then set to
    // the exact number of bytes read.
    sink.flush();
    out.setSize((size_t) total);
    return total <= limit;
}

// The archive reader turns entry names into text as UTF-8 without checking them, so the raw
// names are looked at first, found the way the reader finds them: the last end-of-directory
// record within the file's final megabyte, then the directory's headers one after the other.
constexpr juce::uint32 end_of_directory_signature = 0x06054b50;
constexpr juce::uint32 directory_header_signature = 0x02014b50;
constexpr juce::int64 directory_search_bytes = 1048576;
// The length of the end record without its comment, and also the step by which directory_start
// moves backwards through the file.
constexpr size_t end_record_bytes = 22;
// The fixed part of a directory header; the entry's name, extra field and comment follow it, each
// with its own length.
constexpr size_t directory_header_bytes = 46;

// Put together byte by byte, so neither the machine's byte order nor the alignment of p matters.
juce::uint32 le32(const juce::uint8* p)
{
    return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) |
           ((juce::uint32) p[3] << 24);
}

int le16(const juce::uint8* p)
{
    return (int) p[0] | ((int) p[1] << 8);
}

// Where the reader takes the directory to start (0 when it finds no record) and its entry count.
juce::int64 directory_start(const juce::uint8* data, juce::int64 total, int& entries)
{
    // Reads as a buffered stream does: a short read keeps the buffer's older bytes.
    auto read_at = [&](juce::int64 at, juce::uint8* into, size_t want) {
        // Clamped to what the file still holds, so a position at or past the end copies nothing
        // and returns 0.
        const auto n = (size_t) juce::jlimit((juce::int64) 0, (juce::int64) want, total - at);
        if (at >= 0 && n > 0)
            std::memcpy(into, data + at, n);
        return n;
    };
    // Holds the 22 bytes of one step plus 4 carried over from the step before. The signature test
    // at index 21 reads up to byte 24.
    juce::uint8 buffer[32] = {};
    juce::int64 pos = total;
    const auto lowest = juce::jmax((juce::int64) 0, pos - directory_search_bytes);
    while (pos > lowest)
    {
        pos = juce::jmax((juce::int64) 0, pos - (juce::int64) end_record_bytes);
        // Keeps the first four bytes of the block read before, which follow the new block in the
        // file. Without them a signature split across two steps would be missed.
        std::memmove(buffer + end_record_bytes, buffer, 4);
        // A file shorter than one record ends the search here, with entries still 0.
        if (read_at(pos, buffer, end_record_bytes) != end_record_bytes)
            return 0;
        for (int i = 0; i < (int) end_record_bytes; ++i)
        {
            if (le32(buffer + i) != end_of_directory_signature)
                continue;
            // Read again from the match, so that the fields sit at their fixed places: the entry
            // count at 10 and the directory's offset at 16.
            read_at(pos + i, buffer, end_record_bytes);
            entries = le16(buffer + 10);
            auto offset = (juce::int64) le32(buffer + 16);
            auto header_at = [&](juce::int64 at) {
                return at >= 0 && at + 4 <= total && le32(data + at) == directory_header_signature;
            };
            // Allows for an offset that is four bytes too high. If the record says 104 but a
            // header starts at 100 and none at 104, the directory is taken to start at 100.
            if (offset >= 4 && !header_at(offset) && header_at(offset - 4))
                offset -= 4;
            return offset;
        }
    }
    return 0;
}

bool entry_names_are_ascii(const juce::MemoryBlock& whole)
{
    const auto* data = static_cast<const juce::uint8*>(whole.getData());
    const auto total = (juce::int64) whole.getSize();
    int entries = 0;
    const auto start = directory_start(data, total, entries);
    if (start < 0 || start >= total)
        return true; // the reader finds no entries
    const auto size = (size_t) (total - start);
    const auto* dir = data + start;
    size_t pos = 0;
    // The count comes from the file and is only an upper bound; the two size tests in the loop
    // stop the walk where the data ends.
    for (int i = 0; i < entries; ++i)
    {
        if (pos + directory_header_bytes > size)
            break;
        const auto* header = dir + pos;
        const auto name_len = (size_t) le16(header + 28);
        if (pos + directory_header_bytes + name_len > size)
            break;
        for (size_t k = 0; k < name_len; ++k)
            if (header[directory_header_bytes + k] >= 0x80)
                return false;
        // Steps over the fixed part, name, extra field and comment. A ten-letter name with neither
        // of the last two puts the next header 56 bytes on.
        pos += directory_header_bytes + name_len + (size_t) le16(header + 30) + (size_t) le16(header + 32);
    }
    return true;
}

void alert(const juce::String& title, const juce::String& message)
{
    nep_app::Prompts::get().show_message(nep_app::Prompts::Icon::warning, title, message);
}

// Takes the category straight from the patch's image, without reading in the whole patch.
// unset_value comes back when the processor or the parameter is missing or the parameter has no
// place in the image.
int read_category(nep_midi::Preset& patch, const juce::String& category_name)
{
    auto* params = patch.get_parameters();
    auto* midi = patch.get_midi_processor();
    auto* sysex = midi != nullptr ? midi->get_sysex_processor() : nullptr;
    const auto* p = params != nullptr ? params->get_param_(category_name) : nullptr;
    if (sysex == nullptr || p == nullptr || p->sysex_offset < 0)
        return nep_midi::Sysex_Processor::unset_value;
    return sysex->get_sysex_buf(patch.get_sysex_category(), 0, p->sysex_offset, nep_midi::Value_Type::byte,
                                "Category", patch.get_sysex_buf().get_data(), 0, 0, {}, {}, -1, -1, false,
                                true);
}

juce::String category_param_name(const nep_midi::Preset& patch)
{
    if (auto* set = dynamic_cast<nep_midi::Presets*>(patch.get_owner()))
        return set->get_category_param_name();
    return "/patch/category";
}

// Copies the bytes into the patch's image: the image keeps its size, the rest is zero.
void fill_image(nep_midi::Preset& patch, const juce::MemoryBlock& bytes)
{
    auto& image = patch.get_sysex_buf();
    if (image.get_data() == nullptr || image.size <= 0)
        return;
    const auto n = juce::jmin((size_t) image.size, bytes.getSize());
    // Cleared first, because scan puts one entry after another into the same patch: a short entry
    // would otherwise keep the tail of the one before. Bytes beyond the image's size are dropped.
    std::memset(image.get_data(), 0, (size_t) image.size);
    if (n > 0)
        std::memcpy(image.get_data(), bytes.getData(), n);
}
} // namespace

// Replaces one character by one, so "Lead/1*" becomes "Lead_1_". Different patch names can end up
// the same; within a bank the number that entry_stem puts in front keeps the entries apart.
juce::String safe_name(const juce::String& patch_name)
{
    juce::String out;
    out.preallocateBytes((size_t) patch_name.length());
    for (auto p = patch_name.getCharPointer(); !p.isEmpty(); ++p)
        out += is_safe_char(*p) ? juce::String::charToString(*p) : juce::String("_");
    return out;
}

// Patch 10 named "Bass" becomes "0aBass", which entry_number turns back into 10.
juce::String entry_stem(int k, const juce::String& patch_name)
{
    return juce::String::toHexString(k).paddedLeft('0', 2) + safe_name(patch_name);
}

int entry_number(const juce::String& entry_name)
{
    if (entry_name.length() < 2 || holds_path_or_control(entry_name))
        return -1;
    const int high = hex_digit(entry_name[0]);
    const int low = hex_digit(entry_name[1]);
    if (high < 0 || low < 0)
        return -1;
    const int number = high * 16 + low;
    // Two hex digits reach 255, so a number beyond the bank is turned down here.
    return number < patches_per_bank ? number : -1;
}

Contents read(juce::InputStream& in)
{
    // A stream of unknown length reports -1 and passes this test, so the bounded read below is
    // what enforces the limit.
    const auto declared = in.getTotalLength();
    if (declared > max_file_bytes)
        return refused(too_large_text);
    juce::MemoryBlock whole;
    if (!read_bounded(in, max_file_bytes, whole))
        return refused(too_large_text);

    // Has to come before the ZipFile is made, since its constructor already turns the names into
    // text.
    if (!entry_names_are_ascii(whole))
        return refused(bad_name_text);

    // The source reads from whole without copying it, so whole has to stay alive and unchanged as
    // long as zip is in use.
    juce::MemoryInputStream source(whole, false);
    juce::ZipFile zip(source);
    const int count = zip.getNumEntries();
    if (count > max_entries)
        return refused(not_a_bank_text);

    // Every name and declared size first: nothing is decompressed from a file with a bad one.
    for (int i = 0; i < count; ++i)
    {
        const auto* e = zip.getEntry(i);
        if (e == nullptr || e->filename.isEmpty() || holds_path_or_control(e->filename))
            return refused(bad_name_text);
        // Other entries, such as the index, are passed over, but only after their names have gone
        // through the test above.
        if (!e->filename.endsWith(entry_suffix))
            continue;
        if (entry_number(e->filename) < 0)
            return refused(bad_name_text);
        if (e->uncompressedSize > max_entry_bytes)
            return refused(entry_too_large_text);
    }

    Contents contents;
    for (int i = 0; i < count; ++i)
    {
        const auto* e = zip.getEntry(i);
        if (!e->filename.endsWith(entry_suffix))
            continue;
        std::unique_ptr<juce::InputStream> stream(zip.createStreamForEntry(i));
        if (stream == nullptr)
            return refused(unreadable_entry_text);
        Patch_Entry entry;
        // The position counts entries of other kinds too, so it can differ from the index in
        // patches. The number is not checked for repeats: when two entries share one, load lets
        // the later entry win.
        entry.position = i;
        entry.number = entry_number(e->filename);
        // The declared size may understate what the data inflates to.
        if (!read_bounded(*stream, juce::jmin(max_entry_bytes, e->uncompressedSize), entry.bytes))
            return refused(entry_too_large_text);
        contents.patches.push_back(std::move(entry));
    }
    if (contents.patches.empty())
        return refused(not_a_bank_text);
    return contents;
}

Contents read(const juce::File& file)
{
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return refused(cannot_read_text);
    return read(in);
}

// Returns an empty block when the bank does not lie wholly inside the store, a patch is missing or
// the archive cannot be written; write takes an empty block as failure.
juce::MemoryBlock build(nep_midi::Presets& store, int bank)
{
    juce::MemoryBlock out;
    if (bank < 0 || (bank + 1) * patches_per_bank > store.size())
        return out;

    const auto stamp = nep_app::Clock::get().now_time();
    juce::XmlElement index(index_root_tag);
    juce::ZipFile::Builder builder;
    for (int k = 0; k < patches_per_bank; ++k)
    {
        const int slot = bank * patches_per_bank + k;
        auto* patch = store.get(slot, false, true, true);
        if (patch == nullptr)
            return {};
        const auto stem = entry_stem(k, patch->get_name(false, true));
        auto* item = index.createNewChildElement(index_item_tag);
        item->setAttribute("name", stem);
        item->setAttribute("id", k);

        patch->to_sysex(false, false);
        const auto& image = patch->get_sysex_buf();
        // A copy, so that the new first byte goes into the archive only and the patch's own image
        // stays as it is.
        juce::MemoryBlock bytes(image.get_data(), image.get_data() != nullptr ? (size_t) image.size : 0);
        if (bytes.getSize() > 0)
            bytes[0] = (char) stored_first_byte;
        // The builder takes over the stream, and the stream takes over the bytes, so nothing here
        // needs to be freed or kept.
        builder.addEntry(new juce::MemoryInputStream(std::move(bytes)), compression_level,
                         stem + entry_suffix, stamp);
    }
    const auto text = index.toString();
    // Added after the patches, so these come first in the archive, in slot order. The text is
    // copied into the stream.
    builder.addEntry(new juce::MemoryInputStream(text.toRawUTF8(), text.getNumBytesAsUTF8(), true),
                     compression_level, index_entry, stamp);

    juce::MemoryOutputStream sink(out, false);
    if (!builder.writeToStream(sink, nullptr))
        return {};
    sink.flush();
    return out;
}

bool write(nep_midi::Presets& store, int bank, const juce::File& target)
{
    // The archive is complete in memory before the target is touched, so a failed build leaves an
    // existing file alone.
    const auto bytes = build(store, bank);
    if (bytes.isEmpty())
    {
        alert(save_title, juce::String(cannot_write_text) + "\n" + target.getFullPathName());
        return false;
    }
    switch (nep_midi::FileIO::write_file_safely(target, bytes.getData(), bytes.getSize()))
    {
    case nep_midi::FileIO::WriteResult::written:
        nep_app::Prompts::get().show_message(nep_app::Prompts::Icon::info, save_title,
                                             "Saved " + target.getFileName() + " successfully");
        return true;
    case nep_midi::FileIO::WriteResult::cannot_open:
        alert(cannot_open_text, target.getFullPathName());
        return false;
    case nep_midi::FileIO::WriteResult::disk_full:
        alert(nep_midi::FileIO::disk_full_title,
              nep_midi::FileIO::write_failure_text(nep_midi::FileIO::WriteResult::disk_full, target,
                                                   "the bank"));
        return false;
    case nep_midi::FileIO::WriteResult::failed:
        // Leaves the switch for the general message below; the other outcomes have shown their own
        // message and returned.
        break;
    }
    alert(save_title, juce::String(cannot_write_text) + "\n" + target.getFullPathName());
    return false;
}

std::function<bool(const juce::File&)> make_writer(nep_midi::Presets& store, int bank)
{
    return [&store, bank](const juce::File& target) { return write(store, bank, target); };
}

// The image is filled first because from_sysex is given no bytes of its own. scan does without
// this full read and fills only the image and the category.
void take_image(nep_midi::Preset& patch, const juce::MemoryBlock& bytes)
{
    fill_image(patch, bytes);
    patch.clear_for_read();
    patch.set_name({}, false);
    // -1: the set's own SysEx category; the slot is not a category.
    patch.from_sysex(true, false, -1);
}

int scan(const Contents& contents, const juce::File& file, int source, nep_midi::Preset& scratch,
         nep_app::BrowserDB_Interface& db)
{
    const auto category_name = category_param_name(scratch);
    int accepted = 0;
    for (const auto& entry : contents.patches)
    {
        fill_image(scratch, entry.bytes);
        const int category = read_category(scratch, category_name);
        if (category != nep_midi::Sysex_Processor::unset_value)
            scratch.set_val(category_name, category, false);
        const auto name = scratch.get_sysex_buf().get_name();
        // Made from the entry's own bytes and not from the scratch image, which may have been cut
        // or padded with zeros.
        const auto id = nep_audio_app::browser_db::image_id(entry.bytes.getData(), entry.bytes.getSize());
        // An entry that the database turns down is left out of the count but does not stop the
        // scan. The position stored here is what make_load_fn later searches for.
        if (db.store_entry(&scratch, source, file, name, entry.position, id))
            ++accepted;
    }
    return accepted;
}

bool load(const Contents& contents, nep_midi::Presets& store, int bank, nep_app::AudioApp_Interface* app,
          juce::String& error)
{
    // Checks the slots of the whole bank before the first patch is changed, so a refused bank
    // leaves the store as it was. The sum is done in 64 bits so that a large bank number cannot
    // overflow; the loop below can then use int.
    for (const auto& entry : contents.patches)
    {
        const auto slot = (juce::int64) bank * patches_per_bank + entry.number;
        if (bank < 0 || slot >= store.size())
        {
            error = outside_store_text;
            return false;
        }
    }
    for (const auto& entry : contents.patches)
    {
        const int slot = bank * patches_per_bank + entry.number;
        auto* patch = store.get(slot, false, true, true);
        if (patch == nullptr)
            continue;
        take_image(*patch, entry.bytes);
        if (app != nullptr)
            app->do_auto_save_new(slot, false, true, false);
    }
    return true;
}

// The two modes fail differently: a scan shows no message and returns -1, while a load shows an
// alert and returns 0. In scan mode store and bank are not used, and a stream that is null counts
// as not being a bank.
int load_or_scan_lib(const Lib_Context& context, bool scan_mode, const juce::File& file,
                     juce::InputStream* in, int source, nep_midi::Presets* store, int bank)
{
    const auto contents = in != nullptr ? read(*in) : refused(not_a_bank_text);
    if (scan_mode)
    {
        if (!contents.ok() || context.scratch == nullptr || context.db == nullptr)
            return -1;
        return scan(contents, file, source, *context.scratch, *context.db);
    }

    juce::String error = contents.error;
    if (contents.ok() && store == nullptr)
        error = outside_store_text;
    // The order of the tests matters: store is dereferenced only when error is empty, and a null
    // store has set it above. load fills error itself when it fails, so the alert below has a
    // reason to show.
    if (error.isEmpty() && load(contents, *store, bank, context.app, error))
        return (int) contents.patches.size();
    alert(load_title, error + (file != juce::File() ? "\n" + file.getFullPathName() : juce::String()));
    return 0;
}

nep_app::BrowserDB_Interface::ScanFn make_scan_fn(nep_app::BrowserDB_Interface& db)
{
    return [&db](const juce::File& file, nep_app::Preset_Interface* scratch,
                 int source) -> std::pair<bool, int> {
        auto* patch = dynamic_cast<nep_midi::Preset*>(scratch);
        juce::FileInputStream in(file);
        if (patch == nullptr || !in.openedOk())
            return { false, 0 };
        const int accepted = load_or_scan_lib({ patch, &db, nullptr }, true, file, &in, source, nullptr, -1);
        // Only a negative result is a failure; 0 means that the archive was read but the database
        // took none of its patches.
        if (accepted < 0)
            return { false, 0 };
        return { true, accepted };
    };
}

nep_app::BrowserDB_Interface::LoadFn make_load_fn()
{
    return [](const nep_app::BrowserDB_Interface::Entry* entry, nep_app::Preset_Interface* target,
              int position) {
        auto* patch = dynamic_cast<nep_midi::Preset*>(target);
        // The path comes from a database entry, and juce::File expects an absolute one, so others
        // are refused before a File is made.
        if (entry == nullptr || patch == nullptr || position < 0 || !juce::File::isAbsolutePath(entry->path))
            return false;
        const auto contents = read(juce::File(entry->path));
        if (!contents.ok())
            return false;
        // The whole archive is read and checked again to fetch one patch. The search goes by
        // position and not by index: if a text file stands first in the archive, the patch at
        // position 1 is patches[0].
        for (const auto& e : contents.patches)
            if (e.position == position)
            {
                take_image(*patch, e.bytes);
                return true;
            }
        return false;
    };
}
} // namespace nep_tv::Derid::zip_bank
