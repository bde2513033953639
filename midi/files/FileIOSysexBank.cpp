// SysEx bank files (every slot's image back to back) and folders of single-image files.
#include "midi/files/FileIO.h"

#include "app/AudioApp_Interface.h"
#include "app/Prompts.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"
#include "midi/sysex/SysexProcessor.h"

#include <cstring>

namespace nep_midi
{
namespace
{
/** Copies `length` payload bytes into the slot's image. */
void copy_payload(Preset& slot, const juce::uint8* src, int length)
{
    // The image keeps its size: a longer payload is cut to fit and a shorter one leaves the tail
    // as it was. `src` must hold `length` bytes, which each caller checks first. The marks of
    // changed bytes are dropped even when there is no image to copy into.
    auto& image = slot.get_sysex_buf();
    image.changed_bytes.clear();
    if (image.get_data() != nullptr && length > 0)
        std::memcpy(image.get_data(), src, (size_t) std::min(length, image.size));
}

// Does nothing when there is no processor or no app behind it, so a bank can also be applied with
// `midi` null.
void auto_save(MIDIProcessor* midi, const Preset& slot)
{
    if (midi != nullptr)
        if (auto* app = midi->get_app())
            app->do_auto_save_new(slot.get_index(), false, true, false);
}
} // namespace

// Walks bytes and slots in step: round k reads the image at `p`, fills a slot from it and moves
// `p` on. An empty set, an empty block or a missing first slot counts as success with nothing
// done. False comes only from a decoder that gives no image; slots filled in earlier rounds then
// keep their new contents.
bool FileIO::apply_sysex_bank(const juce::MemoryBlock& bytes, Presets& set, MIDIProcessor* midi, int bank)
{
    const auto* data = static_cast<const juce::uint8*>(bytes.getData());
    const auto total = (juce::int64) bytes.getSize();
    if (set.size() == 0 || total == 0)
        return true;
    auto* first = set.get(0, false, true, true);
    if (first == nullptr)
        return true;
    // The first slot's file size is the distance from one image to the next unless a decoder
    // reports another, and the most bytes a decoder is handed at once.
    const auto S = get_image_layout(*first).file_size();
    const int per_bank = set.get_per_bank_size();

    juce::int64 p = 0;
    // Lives outside the loop, so a length reported in one round stays in force until another
    // replaces it; -1 means none was reported.
    int consumed = -1;
    bool stop = false;
    for (int k = 0; p < total; ++k)
    {
        auto* slot_k = set.get(k, false, true, true);
        if (slot_k == nullptr)
            break;
        const auto layout = get_image_layout(*slot_k);
        Preset* slot = nullptr;
        juce::String name;

        if (layout.decoder)
        {
            // `target` starts as the running index and the decoder may name another slot; if it
            // comes back as -1, the running slot is filled.
            int unused = -1, target = k;
            juce::String decoded_name;
            // The last span may be shorter than S: with S = 100 and 250 bytes in all, the round at
            // p = 200 hands over 50.
            auto image = layout.decoder(data + p, (int) std::min<juce::int64>(S, total - p), true, unused,
                                        target, consumed, stop, decoded_name);
            if (image == nullptr)
                return false;
            // Targets count from the start of a bank, so the chosen bank shifts them: with 128
            // slots per bank, target 5 in bank 2 becomes 261. A `bank` of -1 leaves them as they
            // are.
            if (bank != -1 && target != -1)
                target += bank * per_bank;
            slot = (target == -1 || target == k) ? slot_k : set.get(target, false, true, true);
            // A target the set can't give, or an image too short for header and payload, skips
            // this one slot; the walk itself goes on with the next image.
            if (slot != nullptr && image->getSize() >= (size_t) (layout.header + layout.length))
            {
                copy_payload(*slot, static_cast<const juce::uint8*>(image->getData()) + layout.header,
                             layout.length);
                // The fallback name is read out of the image, so this has to follow the copy.
                name = decoded_name.isNotEmpty() ? decoded_name : slot->get_sysex_buf().get_name();
            }
            else
                slot = nullptr;
        }
        else if (p + layout.header + layout.length <= total)
        {
            // Without a decoder the payload is taken straight from the block and must fit in it
            // whole. With S = 100, header 6 and length 90, a block of 250 bytes fills slots from 0
            // and 100; at 200 the payload would end at 296, so the walk ends there.
            slot = slot_k;
            copy_payload(*slot, data + p + layout.header, layout.length);
            name = slot->get_sysex_buf().get_name();
        }
        else
            break;

        if (slot != nullptr)
        {
            // The image has to be filled before this point, since the patch is rebuilt from it.
            // The save comes last so that it finds the slot with its new contents and name.
            slot->clear_for_read();
            slot->from_sysex(true, false, -1);
            slot->set_name(name, false);
            auto_save(midi, *slot);
        }

        const auto step = consumed != -1 ? consumed : S;
        // A step of zero or less would hand the same bytes to every later slot, so it ends the
        // walk, as do the last slot and the decoder's own stop signal.
        if (k + 1 >= set.size() || stop || step <= 0)
            break;
        p += step;
    }
    return true;
}

// `set` is captured by the callbacks as a bare pointer, so it has to outlive the chooser and the
// prompt. `done` receives 1 when something was loaded and 0 when a step failed or nothing was
// chosen.
void FileIO::load_sysex_bank(const juce::String& path_or_ext, Presets* set, bool folder, MIDIProcessor* midi,
                             bool, int bank, std::function<void(int)> done)
{
    if (set == nullptr)
        return;
    auto answer = [done](int result) {
        if (done)
            done(result);
    };
    auto* first = set->get(0, false, true, true);
    if (first == nullptr)
        return answer(0);
    const auto S = get_image_layout(*first).file_size();

    if (folder)
    {
        return choose_dir("Load Sysex Folder", path_or_ext, [set, S, answer](const juce::String& path) {
            if (path.isEmpty())
                return answer(0);
            int loaded = 0;
            for (const auto& entry :
                 juce::RangedDirectoryIterator(juce::File(path), false, "*.syx", juce::File::findFiles))
            {
                // Files are placed by the number in their name, not by the order of the listing.
                // It counts from 1, so 7 goes to slot index 6; names without a number in range are
                // passed over. If two files carry the same number, the one listed later stays in
                // the slot.
                const auto n = leading_number(entry.getFile().getFileName());
                if (n < 1 || n > set->size())
                    continue;
                auto* slot = set->get(n - 1, false, true, true);
                if (slot == nullptr)
                    continue;
                // Pattern, decoder and lengths come from the slot being filled, while S is still
                // that of the first slot. A file that doesn't yield header and payload in full is
                // skipped, and the slot keeps its patch.
                const auto layout = get_image_layout(*slot);
                auto image = load_single_sysex(entry.getFile(), S, layout.pattern, true, layout.decoder);
                if (image == nullptr || image->getSize() < (size_t) (layout.header + layout.length))
                    continue;
                copy_payload(*slot, static_cast<const juce::uint8*>(image->getData()) + layout.header,
                             layout.length);
                slot->set_name(slot->get_sysex_buf().get_name(), false);
                slot->clear_for_read();
                slot->from_sysex(true, false, -1);
                ++loaded;
            }
            // One loaded file is enough for success; skipped files are not reported.
            answer(loaded > 0 ? 1 : 0);
        });
    }

    choose_file_to_load(
        "Load Sysex Bank", path_or_ext, true,
        [set, midi, bank, S, answer](juce::InputStream* in, const juce::String& name) {
            // Shared, because the prompt's callback needs the bytes after this one has returned;
            // its closure then holds a reference instead of a copy of the block.
            auto bytes = std::make_shared<juce::MemoryBlock>();
            if (in == nullptr || !read_stream(*in, *bytes))
                return answer(0);
            auto* first_slot = set->get(0, false, true, true);
            const auto pattern =
                first_slot != nullptr ? get_image_layout(*first_slot).pattern : std::vector<juce::uint8>();
            const auto n = (juce::int64) bytes->getSize();
            const auto required = (juce::int64) set->size() * S;
            // With a pattern, the bytes are matched against it and the size is left open, so a
            // bank may be shorter than the set. Without one the size is the only evidence and must
            // match exactly: 128 slots of 100 bytes need 12800.
            const bool is_bank =
                pattern.empty() ? n == required
                                : n > 0 && matches_pattern(static_cast<const juce::uint8*>(bytes->getData()),
                                                           bytes->getSize(), pattern);
            if (!is_bank)
            {
                FileIO::show_failure("Not a valid sysex bank file",
                                     pattern.empty() ? name + "\n(required size: " + juce::String(required) +
                                                           ", actual size: " + juce::String(n) + ")"
                                                     : name);
                return answer(0);
            }
            auto question = "Load " + name;
            if (bank != -1)
                question += " into bank " + set->get_bank_name(bank);
            nep_app::Prompts::get().ask(
                nep_app::Prompts::Icon::question, "Load Sysex Bank", question + "?", { "Ok", "Cancel" },
                [set, midi, bank, bytes, name, answer](int button) {
                    // Button 0 is "Ok", the first label in the list above; with any other the set
                    // stays untouched.
                    if (button != 0)
                        return;
                    if (!apply_sysex_bank(*bytes, *set, midi, bank))
                        return answer(0);
                    // Only the last extension goes, so "Live.2.syx" is remembered as "Live.2". The
                    // name is proposed when the bank is next saved.
                    set->bank_file_name =
                        name.containsChar('.') ? name.upToLastOccurrenceOf(".", false, false) : name;
                    FileIO::show_report("Load Sysex Bank", "Loaded " + name);
                    answer(1);
                });
        });
}

void FileIO::save_sysex_bank(const juce::String& path_or_ext, Presets* set, bool folder, MIDIProcessor* midi,
                             bool, int first, int count, Completion done)
{
    // Holds its own copy of `done`, so it stays usable although `done` itself is moved into the
    // file chooser further down.
    auto call = [done](bool ok) {
        if (done)
            done(ok);
    };
    auto* sysex = midi != nullptr ? midi->get_sysex_processor() : nullptr;
    if (set == nullptr || sysex == nullptr)
        return call(false);
    if (first == -1)
        first = 0;
    if (count == -1)
        count = set->size();
    // The range must lie inside the set: of 16 slots, first 10 with count 5 ends at 15 and passes,
    // while count 7 would end at 17 and is refused.
    if (first < 0 || count < 0 || first + count > set->size())
        return call(false);

    // The bytes the SysEx layer saves for one slot; empty when it gives none.
    auto slot_bytes = [set, sysex](int i, bool for_folder, Preset*& slot) {
        Sysex_Processor::Bytes bytes;
        slot = set->get(i, false, true, true);
        if (slot == nullptr || slot->get_sysex_buf().get_data() == nullptr)
            return bytes;
        // Brings the image up to date with the patch first, because the bytes to save are made
        // from the image.
        slot->to_sysex(false, false);
        int length = -1;
        bytes = sysex->get_preset_sysex_save_data(slot->get_sysex_buf().get_data(), slot->get_index(),
                                                  for_folder, length);
        // A length still at -1 means the SysEx layer gave none, so the layout's whole size is
        // used. The limit below keeps it within the bytes there are: 120 asked of 100 gives 100,
        // and 80 gives 80.
        if (length == -1)
            length = get_image_layout(*slot).whole_size();
        bytes.resize((size_t) juce::jlimit(0, (int) bytes.size(), length));
        return bytes;
    };

    if (folder)
    {
        return choose_dir(
            "Save Sysex Folder", make_pattern(path_or_ext),
            [first, count, call, slot_bytes](const juce::String& path) {
                if (path.isEmpty())
                    return call(false);
                int written = 0;
                const juce::File dir(path);
                for (int i = first; i < first + count; ++i)
                {
                    // Handed back by `slot_bytes` for the file name; it stays null when the set
                    // has no such slot.
                    Preset* slot = nullptr;
                    const auto bytes = slot_bytes(i, true, slot);
                    if (slot == nullptr || bytes.empty())
                    {
                        call(false);
                        continue;
                    }
                    const auto file = dir.getChildFile(
                        numbered_file_name(slot->get_index() + 1, slot->get_name(false, true), ".syx"));
                    // The patch name is part of the file name, and a name with ".." or a path in
                    // it could lead out of the chosen folder; such a file is not written. One
                    // failed slot doesn't end the run, and `written` counts only the files that
                    // were saved.
                    if (!file.isAChildOf(dir) || !save_single_sysex(file, bytes.data(), (int) bytes.size()))
                        call(false);
                    else
                        ++written;
                }
                call(true);
                FileIO::show_report("Save Sysex Folder", folder_saved_text(written, path));
            },
            true);
    }

    // The name of the bank last loaded or saved comes first; the set's own name serves until there
    // is one.
    const auto proposed =
        set->bank_file_name.isNotEmpty() ? set->bank_file_name : set->get_set_name().toLowerCase();
    choose_file_to_save("Save Sysex Bank", path_or_ext, true, proposed, std::move(done),
                        [set, first, count, slot_bytes](const juce::File& file) {
                            // The whole bank is gathered in memory before the file is touched, so
                            // it goes out in a single write.
                            Sysex_Processor::Bytes all;
                            for (int i = first; i < first + count; ++i)
                            {
                                Preset* slot = nullptr;
                                const auto bytes = slot_bytes(i, false, slot);
                                all.insert(all.end(), bytes.begin(), bytes.end());
                            }
                            // Nothing is written, and an existing file is kept, when there is
                            // nothing to save.
                            if (all.empty())
                            {
                                FileIO::show_failure("Save Sysex Bank", "Failed to save sysex bank.");
                                return false;
                            }
                            // A folder that is gone is treated like a file that can't be opened,
                            // without trying to write.
                            const auto result = file.getParentDirectory().isDirectory()
                                                    ? write_file_safely(file, all.data(), all.size())
                                                    : WriteResult::cannot_open;
                            if (result != WriteResult::written)
                            {
                                // For results other than a full disk `write_failure_text` gives
                                // just the path, so the sentence around it is made here.
                                FileIO::show_failure("Save Sysex Bank",
                                                     result == WriteResult::disk_full
                                                         ? write_failure_text(result, file, "the bank")
                                                         : "Cannot open for writing:\n\n" +
                                                               file.getFullPathName());
                                return false;
                            }
                            FileIO::show_report("Save Sysex Bank",
                                                "Saved " + file.getFileName() + " successfully");
                            // Taken over only after a successful write, so a failed save leaves
                            // the proposed name unchanged.
                            set->bank_file_name = file.getFileNameWithoutExtension();
                            return true;
                        });
}
} // namespace nep_midi
