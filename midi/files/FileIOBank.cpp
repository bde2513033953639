// Bank files, folders of patch files, the whole-state file and named set files.
#include "midi/files/FileIO.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "app/Prompts.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"

namespace nep_midi
{
namespace
{
// A Completion may be empty, so outcomes are reported through this test and an absent one is
// skipped.
void call(const FileIO::Completion& done, bool ok)
{
    if (done)
        done(ok);
}

// Cuts at the last dot and drops it: "a.b.xml" gives "a.b", and a name without a dot comes back
// whole.
juce::String without_extension(const juce::String& name)
{
    return name.containsChar('.') ? name.upToLastOccurrenceOf(".", false, false) : name;
}

/** Writes the document; false, with a message saying why and that `what` was not saved, when
    it could not be written. */
bool write_document(const juce::File& file, const juce::XmlElement& xml, const juce::String& what)
{
    // Title and text are both chosen from the same result, so they always describe one cause. The
    // false returned below travels through choose_file_to_save to the caller's Completion.
    if (const auto result = FileIO::write_xml(file, xml); result != FileIO::WriteResult::written)
    {
        FileIO::show_failure(FileIO::write_failure_title(result),
                             FileIO::write_failure_text(result, file, what));
        return false;
    }
    return true;
}

// The application's name doubles as the tag of the outer element in the whole-state file: save_all
// writes it and load_all compares against it. It is empty when the app or its state is null, and
// save_all refuses to write in that case.
juce::String app_root_name(nep_app::AudioApp_Interface* app)
{
    const auto* state = app != nullptr ? app->get_app_state() : nullptr;
    return state != nullptr ? state->get_app_name() : juce::String();
}
} // namespace

// Builds names whose number leading_number can read back: 3, "Bass/Lead" and ".xml" give "3 -
// Bass_Lead.xml". save_folder and load_folder depend on the two staying in step, so the number has
// to remain at the front.
juce::String FileIO::numbered_file_name(int number, const juce::String& name, const juce::String& ext)
{
    juce::String clean;
    for (auto p = name.getCharPointer(); !p.isEmpty();)
    {
        // Steps over a whole character, not a byte, so letters outside ASCII are copied intact.
        const auto c = p.getAndAdvance();
        // Both kinds of slash are replaced on every platform, so a preset name cannot add a
        // directory level to the path. Control characters go the same way.
        clean += (c < 0x20 || c == 0x7f || c == '/' || c == '\\') ? juce::juce_wchar('_') : c;
    }
    // Removes each pair of dots, the parent folder notation, while single dots stay: "a...b"
    // becomes "a__.b".
    while (clean.contains(".."))
        clean = clean.replace("..", "__");

    auto result = juce::String(number) + " - " + clean;
    // Cut on a character boundary so that the whole name, extension included, fits in the file
    // system's 255 bytes with room left for the safe writer's temporary name beside it.
    constexpr int max_bytes = 255 - 32;
    // The limit counts UTF-8 bytes, not characters. With ".xml", 223 - 4 leaves 219 bytes for the
    // number and the name; only the end of the name is dropped, and the extension is added whole
    // afterwards.
    const int room = max_bytes - (int) ext.getNumBytesAsUTF8();
    while ((int) result.getNumBytesAsUTF8() > room)
        result = result.dropLastCharacters(1);
    return result + ext;
}

// Reads the number that numbered_file_name puts in front: "12 - Pad.xml" gives 12, since reading
// stops at the first character that is not a digit. A name that starts with no number gives 0 and
// "-3 x" gives -3; load_folder skips both because its numbers begin at 1.
int FileIO::leading_number(const juce::String& file_name)
{
    const auto text = file_name.trimStart();
    auto p = text.getCharPointer();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = p.getAndAdvance() == '-';
    juce::int64 n = 0;
    bool any = false;
    // The bound keeps the result within an int: the last digit is taken while n is at most
    // 99999999, so the largest value is 999999999. Further digits are ignored.
    while (juce::CharacterFunctions::isDigit(*p) && n < 100000000)
    {
        n = n * 10 + (p.getAndAdvance() - '0');
        any = true;
    }
    return any ? (int) (negative ? -n : n) : 0;
}

// With `ask`, path_or_ext is an extension or pattern for the dialog; without it, the path itself.
// The callbacks hold the raw set pointer, so the set has to outlive an open dialog or question.
void FileIO::load_bank(const juce::String& path_or_ext, nep_app::AudioApp_Interface*, Presets* set,
                       bool folder, bool ask, int bank, Completion done, bool confirm)
{
    if (set == nullptr)
        return;

    const auto pattern = make_pattern(path_or_ext);
    if (folder)
    {
        if (!ask)
            return load_folder(path_or_ext, set, done);
        return choose_dir("Load Folder", pattern, [set, done](const juce::String& path) {
            if (path.isEmpty())
                return call(done, false);
            load_folder(path, set, done);
        });
    }

    const auto word = set->bank_word;
    // The combined pattern begins with "*." and therefore passes through make_pattern unchanged.
    choose_file_to_load(
        "Load " + word, ask ? pattern + ";*.xml" : path_or_ext, ask,
        [set, bank, done, confirm, word](juce::InputStream* in, const juce::String& name) {
            // The answer to the question may come after this callback has returned and the stream
            // is gone. Shared ownership keeps the parsed document alive for every copy of `apply`.
            auto parsed = std::make_shared<xml_input::Parsed>();
            juce::String foreign;
            // False here means the bytes could not be taken in. A document that was read but did
            // not parse gives true with a null root, which `apply` deals with.
            if (in == nullptr || !read_xml(*in, *parsed, foreign, name))
                return call(done, false);

            // The argument is the index into the button list given to the prompt below, so 0 has
            // to stay "Ok".
            auto apply = [set, bank, done, confirm, word, parsed, name, foreign](int button) {
                if (button != 0)
                    return call(done, false);
                const auto& root = parsed->root;
                if (root == nullptr)
                    return show_not_xml(name, *parsed, foreign);
                // The tag names the set the bank was saved from, as save_bank writes it. Comparing
                // it first keeps the bank of another set from being restored into this one.
                if (!root->getTagName().equalsIgnoreCase(Presets::root_prefix + set->get_set_name()))
                {
                    FileIO::show_failure("Invalid Patch File", name + " (" + set->get_set_name() + ")");
                    return;
                }
                // These two fields carry extra arguments to restore, which itself takes only the
                // element. They are put back to -1 and false right after, so that a later plain
                // restore, such as the one in load_presets, does not inherit this bank.
                set->restore_bank = bank;
                set->restore_auto_save = confirm;
                set->restore(*root);
                set->restore_bank = -1;
                set->restore_auto_save = false;
                // save_bank proposes this name the next time: loading "Live.xml" makes it offer
                // "Live".
                set->bank_file_name = without_extension(name);
                if (confirm)
                    FileIO::show_report("Load " + word, "Loaded " + name + " successfully");
                call(done, true);
            };

            // Without a question, the load takes the same path as a press on "Ok".
            if (!confirm)
                return apply(0);
            // A bank of -1 stands for no particular bank, so the question then leaves the bank
            // out.
            auto question = "Load " + name;
            if (bank != -1)
                question += " into bank " + set->get_bank_name(bank);
            nep_app::Prompts::get().ask(nep_app::Prompts::Icon::question, "Load " + word, question + "?",
                                        { "Ok", "Cancel" }, apply);
        },
        offers_roots({ Presets::root_prefix + set->get_set_name() }));
}

// Saves `count` presets from index `first`. A `first` of -1 means the start and a `count` of -1
// means the size of the set.
void FileIO::save_bank(const juce::String& path_or_ext, nep_app::AudioApp_Interface*, Presets* set,
                       bool folder, bool ask, int first, int count, Completion done, bool announce)
{
    if (set == nullptr)
        return;
    if (first == -1)
        first = 0;
    if (count == -1)
        count = set->size();
    // Tested after the defaults are filled in: in a set of 128, first 120 with count 8 reaches
    // exactly 128 and passes, while count 9 is refused.
    if (first < 0 || count < 0 || first + count > set->size())
        return call(done, false);

    if (folder)
    {
        if (!ask)
        {
            save_folder(path_or_ext, set, first, count, done);
            return;
        }
        return choose_dir(
            "Save Folder", make_pattern(path_or_ext),
            [set, first, count, done](const juce::String& path) {
                if (path.isEmpty())
                    return call(done, false);
                // save_folder runs `done` itself, so the caller has its answer before the report
                // is shown.
                const int written = save_folder(path, set, first, count, done);
                FileIO::show_report("Save Folder", folder_saved_text(written, path));
            },
            true);
    }

    const auto word = set->bank_word;
    // A set that has not used a bank file yet proposes its name in lower case.
    const auto proposed =
        set->bank_file_name.isNotEmpty() ? set->bank_file_name : set->get_set_name().toLowerCase();
    // The writer only returns whether it succeeded; choose_file_to_save passes that on to `done`,
    // which is why `done` is handed over and not captured.
    choose_file_to_save("Save " + word, path_or_ext, ask, proposed, std::move(done),
                        [set, first, count, announce, word](const juce::File& file) {
                            // load_bank accepts a file only under this same tag, so the two
                            // expressions must change together.
                            juce::XmlElement root(Presets::root_prefix + set->get_set_name());
                            set->store(root, first, count);
                            set->bank_file_name = file.getFileNameWithoutExtension();
                            if (!write_document(file, root, "the " + word.toLowerCase()))
                                return false;
                            if (announce)
                                FileIO::show_report("Save " + word,
                                                    "Saved " + file.getFileName() + " successfully");
                            return true;
                        });
}

// The number in front of a file name, not the order of the files, picks the slot: "7 - Pad.xml"
// goes to index 6. Subfolders are not searched. `done` gets true as soon as one file was loaded.
void FileIO::load_folder(const juce::String& folder, Presets* set, Completion done)
{
    if (set == nullptr)
        return call(done, false);
    int loaded = 0;
    const juce::File dir(folder);
    if (dir.isDirectory())
        for (const auto& entry : juce::RangedDirectoryIterator(dir, false, "*.xml", juce::File::findFiles))
        {
            const auto n = leading_number(entry.getFile().getFileName());
            // Also drops files without a number, for which leading_number gives 0.
            if (n < 1 || n > set->size())
                continue;
            if (auto* slot = set->get(n - 1, false, true, true))
                if (load_single(entry.getFile(), slot, true))
                    ++loaded;
        }
    call(done, loaded != 0);
}

// Writes one numbered file per slot, which load_folder can put back in place. The return value,
// not `done`, tells how many files were written.
int FileIO::save_folder(const juce::String& folder, Presets* set, int first, int count, Completion done)
{
    if (set == nullptr)
    {
        call(done, false);
        return 0;
    }
    int written = 0;
    const juce::File dir(folder);
    // The range is clipped here, not refused: with 128 presets, first 120 and count 16 write
    // indexes 120 to 127.
    for (int i = std::max(0, first); i < std::min(set->size(), first + count); ++i)
    {
        auto* slot = set->get(i, false, true, true);
        if (slot == nullptr)
            continue;
        // Indexes count from 0 and file numbers from 1; load_folder subtracts the 1 again.
        const auto file =
            dir.getChildFile(numbered_file_name(slot->get_index() + 1, slot->get_name(false, true), ".xml"));
        // Checks the finished path, whatever the preset's name contributed: a file that would not
        // land inside the chosen folder is skipped and not counted.
        if (!file.isAChildOf(dir))
            continue;
        // The lambda refers to the local counter, so save_single has to run it before returning.
        save_single(file.getFullPathName(), nullptr, slot, false,
                    [&written](bool ok) { written += ok ? 1 : 0; });
    }
    call(done, true);
    return written;
}

// Restores the whole application from one file. The document must parse and its outer tag must be
// the application's name, ignoring case, before anything in the app is touched.
void FileIO::load_all(const juce::String& path_or_ext, nep_app::AudioApp_Interface* app, bool with_settings,
                      bool ask, Completion done)
{
    choose_file_to_load("Load All", path_or_ext, ask,
                        [app, with_settings, done](juce::InputStream* in, const juce::String& name) {
                            xml_input::Parsed parsed;
                            if (in == nullptr || app == nullptr || !read_xml(*in, parsed))
                                return call(done, false);
                            const auto& root = parsed.root;
                            if (root == nullptr)
                            {
                                FileIO::show_failure("Cannot parse XML", name + ": " + parsed.error);
                                FileIO::show_failure("Cannot Load", name);
                                return call(done, false);
                            }
                            if (!root->getTagName().equalsIgnoreCase(app_root_name(app)))
                            {
                                FileIO::show_failure("Cannot Load", name);
                                return call(done, false);
                            }
                            // restore takes only the element, so the choice about settings has to
                            // be made on the app beforehand.
                            app->set_include_settings_on_load(with_settings);
                            app->restore(*root);
                            call(done, true);
                        });
}

void FileIO::save_all(const juce::String& path_or_ext, nep_app::AudioApp_Interface* app, bool with_settings,
                      bool ask, bool, Completion done)
{
    choose_file_to_save("Save All", path_or_ext, ask, {}, std::move(done),
                        [app, with_settings](const juce::File& file) {
                            // Without a name there is no tag for the outer element, so nothing is
                            // written and `done` gets false.
                            if (app == nullptr || app_root_name(app).isEmpty())
                                return false;
                            juce::XmlElement root(app_root_name(app));
                            // Has to come before store, which is not told about the settings in
                            // any other way.
                            app->set_include_settings(with_settings);
                            app->store(root);
                            return write_document(file, root, "the program's state");
                        });
}

// Opens `path` directly, with no dialog. `name` is both the word in the title and the outer tag
// the file must have, so it has to match, apart from case, the name given to save_presets.
void FileIO::load_presets(const juce::String& path, const juce::String& name, Presets* set, bool,
                          Completion done)
{
    choose_file_to_load("Load " + name, path, false,
                        [name, set, done](juce::InputStream* in, const juce::String& file_name) {
                            xml_input::Parsed parsed;
                            if (in == nullptr || set == nullptr || !read_xml(*in, parsed))
                                return call(done, false);
                            const auto& root = parsed.root;
                            if (root == nullptr)
                            {
                                FileIO::show_failure("Cannot parse XML", file_name + ": " + parsed.error);
                                FileIO::show_failure("Cannot Load", file_name);
                                return call(done, false);
                            }
                            if (!root->getTagName().equalsIgnoreCase(name))
                            {
                                FileIO::show_failure("Cannot Load", file_name);
                                return call(done, false);
                            }
                            set->restore(*root);
                            call(done, true);
                        });
}

// The counterpart of load_presets: stores the set with no range given, under an outer tag equal to
// `name`, at exactly the path given.
void FileIO::save_presets(const juce::String& path, const juce::String& name, Presets* set, bool,
                          Completion done)
{
    choose_file_to_save("Save " + name, path, false, {}, std::move(done),
                        [name, set](const juce::File& file) {
                            if (set == nullptr)
                                return false;
                            juce::XmlElement root(name);
                            set->store(root);
                            return write_document(file, root, "the " + name.toLowerCase());
                        });
}
} // namespace nep_midi
