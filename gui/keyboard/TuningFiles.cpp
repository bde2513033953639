/*
 * Moves tuning tables between disk, the page's rows and the tuning slots. Each menu action opens a
 * chooser through `choose_then`, whose callback runs a second method on the chosen files if the
 * page still exists. Both loads read through `read_table_file`, which reports failure in its error
 * text, so callers test that before they use the values. A single table then goes through
 * `set_rows` as ordinary edits, while a folder is written straight into the slots' own tables and
 * the panel is refreshed afterwards. The Scala save takes the row values, the sysex save the
 * engine's live table.
 */
#include "gui/keyboard/Tuning.h"

#include "app/Dialogs.h"
#include "gui/patches/Presets_UI.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/files/FileIO.h"
#include "midi/files/TuningFormats.h"
#include "midi/patches/Presets.h"
#include "midi/patches/Tuning.h"
#include "midi/sysex/SysexProcessor.h"

#include <algorithm>

// The page's file actions: reading any tuning file into 128 values, loading one into the rows
// or a folder into the slots, and writing the rows as a Scala scale or a bulk dump.
namespace nep_gui
{
using nep_midi::TuningFormats;
using Dialogs = nep_app::Dialogs;

namespace
{
// This text and the next three follow a file name directly, hence the leading space: "a.syx" gives
// "a.syx is too large".
constexpr const char* too_large_text = " is too large";
constexpr const char* no_dump_text = " doesn't contain a MIDI Tuning Standard bulk dump";
constexpr const char* not_table_text = " isn't a Tonvane tuning table";
constexpr const char* other_file_text = " isn't a tuning table file (.xml, .scl or .syx)";

constexpr const char* load_table_title = "Load Table";
constexpr const char* load_table_chooser =
    "Load Tuning Table (.xml, .scl with an optional .kbm, or MTS .syx)";
// Also the key under which `choose_then` looks up and remembers the dialog's starting place.
constexpr const char* load_table_patterns = "*.xml;*.scl;*.kbm;*.syx";
constexpr const char* mapping_alone_text = "Choose a .scl scale as well as the .kbm mapping.";
constexpr const char* load_folder_title = "Load Folder";
constexpr const char* load_folder_chooser = "Load Folder of Tuning Tables (.xml, .scl or .syx)";
// Ends in a space because the folder's path is appended; `write_failed_text` does the same for a
// file's path.
constexpr const char* empty_folder_text = "There are no tuning tables (.xml, .scl or .syx) in ";
constexpr const char* save_scala_chooser = "Save Scala scale";
constexpr const char* save_scala_title = "Save Scala";
constexpr const char* save_sysex_chooser = "Save Sysex Tuning Table";
constexpr const char* write_failed_text = "Couldn't write ";

/** "Couldn't write" and the file, or that the disk is full. */
juce::String write_failure(nep_midi::FileIO::WriteResult why, const juce::File& file)
{
    if (why == nep_midi::FileIO::WriteResult::disk_full)
        return nep_midi::FileIO::write_failure_text(why, file, "the tuning table");
    return write_failed_text + file.getFullPathName();
}

// `ext` comes without its dot, which is added here because JUCE's `getFileExtension` includes it.
// Case is ignored, so "A.SCL" matches "scl".
bool has_extension(const juce::File& f, const char* ext)
{
    return f.getFileExtension().equalsIgnoreCase(juce::String(".") + ext);
}

/** The whole file, when it is not larger than the formats' limit; an unreadable file reads as
    empty. */
bool read_capped(const juce::File& file, juce::MemoryBlock& data, juce::String& error)
{
    // Checked before opening, so an oversized file is turned away without being read into memory.
    if (file.getSize() > TuningFormats::max_file_bytes)
    {
        error = file.getFileName() + too_large_text;
        return false;
    }
    juce::FileInputStream in(file);
    // Asks for one byte more than the limit. If the file grew after the size check, that extra
    // byte pushes the block over the limit and the test below catches it; reading exactly the
    // limit would pass a cut-off file as a whole one.
    if (in.openedOk())
        in.readIntoMemoryBlock(data, (ssize_t) TuningFormats::max_file_bytes + 1);
    if ((juce::int64) data.getSize() > TuningFormats::max_file_bytes) // it grew meanwhile
    {
        error = file.getFileName() + too_large_text;
        return false;
    }
    return true;
}

/** Asks for files through the dialog seam; `step` runs on the page with a non-empty choice. */
void choose_then(Tuning& page, Dialogs::FileRequest::Mode mode, const char* title, const char* patterns,
                 std::function<void(Tuning&, const juce::Array<juce::File>&)> step)
{
    Dialogs::FileRequest request;
    request.mode = mode;
    request.title = title;
    request.patterns = patterns;
    request.warn_about_overwriting = true;
    const bool folders = mode == Dialogs::FileRequest::Mode::choose_folder;
    // Looked up with the same patterns and folder flag that `dialog_used` gets in the callback, so
    // each kind of dialog finds its own last place again.
    request.initial = nep_midi::FileIO::dialog_start(patterns, folders);
    // The page can be deleted before the dialog is answered, so the callback holds a pointer that
    // turns null instead of a plain reference.
    juce::Component::SafePointer<Tuning> safe(&page);
    const juce::String kind(patterns);
    Dialogs::get().choose_files(request, [safe, step, kind, folders](juce::Array<juce::File> chosen) {
        // An empty choice changes nothing. The place is remembered even when the page is gone,
        // since that needs no page; the step does.
        if (!chosen.isEmpty())
            nep_midi::FileIO::dialog_used(kind, folders, chosen.getFirst());
        if (safe != nullptr && !chosen.isEmpty())
            step(*safe, chosen);
    });
}

// Passes the length along with the bytes, because a file's block has no terminating zero to mark
// its end.
juce::String text_of(const juce::MemoryBlock& data)
{
    return TuningFormats::text_of_file(data.getData(), data.getSize());
}
} // namespace

//==============================================================================================
// Reading.

Tuning::LoadedTable Tuning::read_table_file(const juce::File& file, juce::File kbm, juce::String& error)
{
    // The file's name is the fallback. Scala tables keep it; a sysex or XML table replaces it when
    // it carries a name of its own.
    LoadedTable loaded{ {}, file.getFileNameWithoutExtension() };
    error.clear();
    juce::MemoryBlock data;

    if (has_extension(file, "scl"))
    {
        if (!read_capped(file, data, error))
            return {};
        const auto scale = TuningFormats::read_scale(text_of(data), file.getFileName(), error);
        if (error.isNotEmpty())
            return {};
        TuningFormats::Mapping mapping;
        // A mapping given by the caller wins. Without one, a file of the same name beside the
        // scale is used, so "just.scl" picks up "just.kbm"; this is also how a folder load gets
        // its mappings. With neither, the default `Mapping` applies.
        if (kbm.getFullPathName().isEmpty())
            if (auto beside = file.withFileExtension("kbm"); beside.existsAsFile())
                kbm = beside;
        if (kbm.getFullPathName().isNotEmpty())
        {
            // Has its own block so that the mapping's bytes don't mix with the scale's in `data`.
            juce::MemoryBlock map_data;
            if (!read_capped(kbm, map_data, error))
                return {};
            mapping = TuningFormats::read_mapping(text_of(map_data), kbm.getFileName(), error);
            if (error.isNotEmpty())
                return {};
        }
        loaded.cents = TuningFormats::scale_cents(scale, mapping, file.getFileName(), error);
        return error.isEmpty() ? loaded : LoadedTable{};
    }

    if (has_extension(file, "syx"))
    {
        if (!read_capped(file, data, error))
            return {};
        const auto* bytes = static_cast<const juce::uint8*>(data.getData());
        // The dump may start anywhere in the file, so other data can come before it.
        const int at = TuningFormats::find_tuning_dump(bytes, data.getSize());
        if (at < 0)
        {
            error = file.getFileName() + no_dump_text;
            return {};
        }
        nep_midi::TuningData::TuningTable table;
        // The parser gets what follows the byte at the found position. With `at` 10 in a 500-byte
        // file that is 489 bytes, from index 11 to the end.
        table.parse_sysex_buf(bytes + at + 1, (int) data.getSize() - at - 1);
        // Expresses the entries as cents in this page's fine range, the form the other two formats
        // return as well.
        loaded.cents = table_offsets(table);
        if (table.name.isNotEmpty())
            loaded.name = table.name;
        return loaded;
    }

    if (has_extension(file, "xml"))
    {
        // XML is loaded into the scratch tuning object rather than a slot, so a file that fails to
        // load leaves the slots as they were. Its table is overwritten by each XML read, so the
        // values are taken out before returning.
        auto* scratch = tuning_object(-1);
        if (scratch != nullptr)
            scratch->get_table().clear(); // a file without entries is the identity
        if (scratch == nullptr || !nep_midi::FileIO::load_single(file, scratch, false))
        {
            error = file.getFileName() + not_table_text;
            return {};
        }
        loaded.cents = table_offsets(scratch->get_table());
        if (const auto name = scratch->get_name(false, true); name.isNotEmpty())
            loaded.name = name;
        return loaded;
    }

    error = file.getFileName() + other_file_text;
    return {};
}

//==============================================================================================
// Load Table.

void Tuning::load_table()
{
    choose_then(*this, Dialogs::FileRequest::Mode::open_files, load_table_chooser, load_table_patterns,
                [](Tuning& page, const juce::Array<juce::File>& files) { page.load_table_files(files); });
}

// Sorts a mixed choice into one table and one mapping: the first file that isn't a .kbm is the
// table and further ones are ignored. Choosing "a.scl", "b.scl" and "c.kbm" loads "a.scl" with
// "c.kbm". On an error it returns before any row is touched.
void Tuning::load_table_files(const juce::Array<juce::File>& files)
{
    juce::File table_file, mapping;
    for (const auto& f : files)
    {
        if (has_extension(f, "kbm"))
            mapping = f; // the last one chosen
        else if (table_file.getFullPathName().isEmpty())
            table_file = f;
    }
    if (table_file.getFullPathName().isEmpty())
    {
        if (mapping.getFullPathName().isNotEmpty())
            Dialogs::get().show_message(Dialogs::Icon::warning, load_table_title, mapping_alone_text);
        return;
    }

    juce::String error;
    const auto loaded = read_table_file(table_file, mapping, error);
    if (error.isNotEmpty())
    {
        Dialogs::get().show_message(Dialogs::Icon::warning, load_table_title, error);
        return;
    }
    set_rows(loaded.cents);
    // Must follow `set_rows`, since the pattern copies its twelve values from the rows.
    if (pattern != nullptr)
        pattern->load_from_table();
    if (graph != nullptr)
        graph->repaint();
    // Changed rows start the delay themselves, but a table equal to the current rows changes none;
    // this makes sure a load is uploaded in that case too.
    if (auto_upload_button.getToggleState())
        restart_upload_delay();
    if (presets_ui != nullptr)
        presets_ui->set_current_name(loaded.name);
}

//==============================================================================================
// Load Folder.

juce::String Tuning::folder_question(int placed, int skipped)
{
    // With 1 placed and 2 skipped this reads "Load 1 table into the tuning slots, replacing what's
    // there?" followed by "2 more won't fit and will be skipped."
    auto text = "Load " + juce::String(placed) + " table" + (placed == 1 ? "" : "s") +
                " into the tuning slots, replacing what's there?";
    if (skipped > 0)
        text << "\n\n" << skipped << " more won't fit and will be skipped.";
    return text;
}

// `skipped` counts files that got no slot, `errors` those that had one but failed; the two are
// reported apart.
juce::String Tuning::folder_report(int loaded, int skipped, int slots, const juce::StringArray& errors)
{
    auto text = "Loaded " + juce::String(loaded) + " table" + (loaded == 1 ? "." : "s.");
    if (skipped > 0)
        text << "\n" << skipped << " skipped - only " << slots << " slots.";
    if (!errors.isEmpty())
        text << "\n\nNot loaded:\n" << errors.joinIntoString("\n");
    return text;
}

void Tuning::load_folder()
{
    choose_then(*this, Dialogs::FileRequest::Mode::choose_folder, load_folder_chooser, "",
                [](Tuning& page, const juce::Array<juce::File>& chosen) {
                    page.load_folder_from(chosen.getFirst());
                });
}

void Tuning::load_folder_from(const juce::File& folder)
{
    auto* set = tuning_set();
    if (!folder.isDirectory() || presets_ui == nullptr || set == nullptr)
        return;
    const int slots = set->size();

    // Takes the folder's own files, not those in subfolders. Mappings are left out of the list
    // because each is read along with the scale it sits beside.
    juce::Array<juce::File> files;
    for (const auto& f : folder.findChildFiles(juce::File::findFiles, false))
        if (has_extension(f, "xml") || has_extension(f, "scl") || has_extension(f, "syx"))
            files.add(f);
    // Directory listings come in no guaranteed order; sorting by path without regard to case makes
    // the slot placement repeatable.
    std::sort(files.begin(), files.end(), [](const juce::File& a, const juce::File& b) {
        return a.getFullPathName().compareIgnoreCase(b.getFullPathName()) < 0;
    });
    juce::StringArray names;
    for (const auto& f : files)
        names.add(f.getFileName());
    // Runs parallel to `files`: entry i is the slot for file i, negative when it gets none.
    const auto placed_at = TuningFormats::place_in_slots(names, slots);

    std::vector<std::pair<int, juce::File>> placed;
    for (int i = 0; i < files.size(); ++i)
        if (placed_at[(size_t) i] >= 0)
            placed.push_back({ placed_at[(size_t) i], files[i] });
    // Loading then runs in slot order, and so do the errors in the report.
    std::sort(placed.begin(), placed.end(), [](auto& a, auto& b) { return a.first < b.first; });
    // With 130 files of which 128 were placed, 2 are skipped.
    const int skipped = files.size() - (int) placed.size();

    if (placed.empty())
    {
        Dialogs::get().show_message(Dialogs::Icon::warning, load_folder_title,
                                    empty_folder_text + folder.getFullPathName());
        return;
    }

    // The question may be answered after the page is gone. The list of placed files is captured by
    // value, so it outlives this call.
    juce::Component::SafePointer<Tuning> safe(this);
    Dialogs::get().ask(Dialogs::Icon::question, load_folder_title,
                       folder_question((int) placed.size(), skipped), { "Ok", "Cancel" },
                       [safe, placed, skipped, slots](int answer) {
                           // The answer is the button's index: 0 is "Ok", and anything else leaves
                           // the slots unchanged.
                           if (safe == nullptr || answer != 0)
                               return;
                           safe->load_into_slots(placed, skipped, slots);
                       });
}

void Tuning::load_into_slots(const std::vector<std::pair<int, juce::File>>& placed, int skipped, int slots)
{
    const auto range = fine_range();
    juce::StringArray errors;
    std::vector<int> loaded;
    for (const auto& [index, file] : placed)
    {
        juce::String error;
        // Read before the slot's entries are touched, so a file that fails leaves its slot's table
        // intact and the loop goes on with the next one.
        const auto table = read_table_file(file, {}, error);
        auto* tuning = tuning_object(index);
        if (error.isNotEmpty() || tuning == nullptr)
        {
            errors.add(error);
            continue;
        }
        // Written directly into the slot's table, not through the rows, so loading a folder
        // doesn't send an edit for every note.
        auto& entries = tuning->get_table().entries;
        for (int i = 0; i < num_notes && i < (int) table.cents.size(); ++i)
        {
            // The inverse of `table_offsets`: the cents are relative to row i, so the row number
            // is needed to find the target note, and the same fine range must be used both ways.
            const auto t = nep_midi::TuningData::target_for_cents(table.cents[(size_t) i], i, range);
            entries[(size_t) i].note = t.note;
            entries[(size_t) i].fine = t.fine;
        }
        tuning->set_name(table.name, false);
        tuning->get_table().store();
        loaded.push_back(index);
    }

    if (presets_ui != nullptr)
    {
        // The slots changed behind the panel's back, so its names are refreshed first.
        presets_ui->set_preset_names(true);
        const int current = presets_ui->current_index;
        // The rows still show the selected slot's former table if that slot was among those
        // replaced, so it is loaded again. Otherwise the rows stay as they are.
        if (std::find(loaded.begin(), loaded.end(), current) != loaded.end())
            presets_ui->load_preset(current, false, false, false);
    }
    // A load without skipped files or errors ends silently.
    if (skipped > 0 || !errors.isEmpty())
        Dialogs::get().show_message(Dialogs::Icon::warning, load_folder_title,
                                    folder_report((int) loaded.size(), skipped, slots, errors));
}

//==============================================================================================
// Saving.

void Tuning::save_scala()
{
    choose_then(
        *this, Dialogs::FileRequest::Mode::save_file, save_scala_chooser, "*.scl",
        [](Tuning& page, const juce::Array<juce::File>& chosen) { page.save_scala_to(chosen.getFirst()); });
}

void Tuning::save_scala_to(juce::File file)
{
    // The chosen name gets the right extension whatever was typed: "just" and "just.txt" both
    // become "just.scl".
    file = file.withFileExtension("scl");
    auto description = presets_ui != nullptr ? presets_ui->get_current_name() : juce::String();
    // The description is the panel's current name, or the file's bare name when there is no panel
    // or its name is empty.
    if (description.isEmpty())
        description = file.getFileNameWithoutExtension();
    const auto text = TuningFormats::scala_text(file.getFileName(), description, row_values());
    // The length is in UTF-8 bytes, not characters, and leaves out the terminating zero. A name
    // with "é" needs two bytes for it, so a character count would cut off the end of the file.
    const auto written =
        nep_midi::FileIO::write_file_safely(file, text.toRawUTF8(), text.getNumBytesAsUTF8());
    if (written != nep_midi::FileIO::WriteResult::written)
        Dialogs::get().show_message(Dialogs::Icon::warning, save_scala_title, write_failure(written, file));
}

void Tuning::save_sysex()
{
    choose_then(
        *this, Dialogs::FileRequest::Mode::save_file, save_sysex_chooser, "*.syx",
        [](Tuning& page, const juce::Array<juce::File>& chosen) { page.save_sysex_to(chosen.getFirst()); });
}

void Tuning::save_sysex_to(juce::File file)
{
    file = file.withFileExtension("syx");
    // The table comes from the engine, so without one there is nothing to write.
    auto* proc = engine();
    if (proc == nullptr)
        return;
    // A copy, so that naming it for the dump leaves the live table's own name alone.
    auto table = proc->live_tuning_table;
    table.name = presets_ui != nullptr ? presets_ui->get_current_name() : juce::String();
    // The dump needs a program number, so an index of -1 becomes 0, as does a page without a
    // panel.
    const int program = presets_ui != nullptr ? juce::jmax(0, presets_ui->current_index.load()) : 0;
    const auto dump = nep_midi::Sysex_Processor::create_tuning_dump(table, program);
    const auto written = nep_midi::FileIO::write_file_safely(file, dump.data(), dump.size());
    if (written != nep_midi::FileIO::WriteResult::written)
        Dialogs::get().show_message(Dialogs::Icon::warning, save_sysex_chooser, write_failure(written, file));
}
} // namespace nep_gui
