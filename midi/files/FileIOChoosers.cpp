// The file choosers and the single-instance alert every file operation goes through.
#include "midi/files/FileIO.h"

#include "app/Prompts.h"
#include "app/UserFolders.h"
#include "midi/patches/Presets.h"

#include <map>

#include <juce_events/juce_events.h>

namespace nep_midi
{
// True from the moment show_alert accepts a message until its box is dismissed. It is atomic
// because show_alert handles calls from threads other than the message thread.
std::atomic<bool> FileIO::m_showing_alert{ false };

namespace
{
using Request = nep_app::Prompts::FileRequest;

constexpr const char* replace_title = "File Already Exists";
constexpr const char* replace_text = " already exists. Do you want to replace it?";

/** The folder the dialogs of a kind start in when none of that kind was used yet. */
juce::File& documents_folder()
{
    // Starts as a default File, which start_folder takes to mean that set_documents_folder has not
    // supplied one.
    static juce::File folder;
    return folder;
}

/** The last folder used by a dialog of each kind, for this run. Message thread. */
std::map<juce::String, juce::File>& last_folders()
{
    // The keys are the strings from kind_of, with a "/" in front for folder dialogs, so a folder
    // dialog and a file dialog with equal patterns remember separate places.
    static std::map<juce::String, juce::File> folders;
    return folders;
}

/** Dialogs of one kind share a folder; the kind is the set of file patterns they show. */
juce::String kind_of(const juce::String& patterns)
{
    // Case, blanks, order and repeats must not split a kind: "*.XML; *.syx" and "*.syx;*.xml" both
    // end as "*.syx;*.xml". Lowering the case first lets the later steps compare exactly.
    auto list = juce::StringArray::fromTokens(patterns.toLowerCase(), ";", {});
    list.trim();
    list.removeEmptyStrings();
    list.removeDuplicates(false);
    list.sort(false);
    return list.joinIntoString(";");
}

// Tries the folder remembered for this kind, then the documents folder, then the home folder, so a
// dialog still has a place to start when the first two are unusable.
juce::File start_folder(const juce::String& kind)
{
    const auto it = last_folders().find(kind);
    // A remembered folder may have been deleted or unmounted since, so it is checked on each use.
    if (it != last_folders().end() && it->second.isDirectory())
        return it->second;
    auto folder = documents_folder();
    if (folder == juce::File())
        folder = nep_app::UserFolders::documents();
    // The documents folder is created on first need. If that fails, the test below falls through
    // to the home folder.
    if (!folder.isDirectory())
        folder.createDirectory();
    return folder.isDirectory() ? folder : nep_app::UserFolders::home();
}

/** The extension the first pattern names ("*.xml;*.syx" gives ".xml"); empty for wildcards. */
juce::String extension_of(const juce::String& patterns)
{
    // An empty pattern list yields no tokens, and indexing a StringArray out of range gives an
    // empty string, so this case ends in the return below.
    const auto first = juce::StringArray::fromTokens(patterns, ";", {})[0].trim();
    if (!first.startsWith("*.") || first.length() <= 2)
        return {};
    // Keeps the dot and drops only the star. A remaining wildcard, as in "*.x?l", names no single
    // extension and gives an empty result.
    const auto ext = first.substring(1);
    return ext.containsAnyOf("*?") ? juce::String() : ext;
}
} // namespace

// Makes a typed name end in the saver's extension. With ".xml", "Pad" becomes "Pad.xml" and
// "Pad.XML" stays as typed because case is ignored. An empty `ext` leaves the name alone.
juce::File FileIO::with_saver_extension(const juce::File& typed, const juce::String& ext)
{
    const auto own = typed.getFileExtension();
    if (ext.isEmpty() || own.equalsIgnoreCase(ext))
        return typed;
    // The extension of another kind of file is replaced; any other ending is part of the name.
    for (auto* other : file_kind_extensions)
        if (own.equalsIgnoreCase(other))
            return typed.withFileExtension(ext);
    // Appends instead of calling withFileExtension, which would cut at the last dot: "Lead v1.2"
    // becomes "Lead v1.2.xml" as long as ".2" is not one of file_kind_extensions.
    return typed.getSiblingFile(typed.getFileName() + ext);
}

// Gives access to the same remembered folders that the choosers below use. The "/" for folder
// dialogs has to match the one in choose_dir and dialog_used, or they would stop sharing a place.
juce::File FileIO::dialog_start(const juce::String& patterns, bool folders)
{
    return start_folder((folders ? "/" : "") + kind_of(patterns));
}

// Stores the parent of what was chosen: for a file, the folder it is in; for a folder, the one
// above it, so the next dialog shows that folder among its neighbours.
void FileIO::dialog_used(const juce::String& patterns, bool folders, const juce::File& chosen)
{
    last_folders()[(folders ? "/" : "") + kind_of(patterns)] = chosen.getParentDirectory();
}

// Affects only dialogs whose kind has no usable remembered folder yet, since start_folder looks
// there first.
void FileIO::set_documents_folder(const juce::File& folder)
{
    documents_folder() = folder;
}

// Expects an extension without its dot: "xml" gives "*.xml". Text that already starts with "*." is
// kept, including a whole list such as "*.syx;*.xml".
juce::String FileIO::make_pattern(const juce::String& ext)
{
    return ext.startsWith("*.") ? ext : "*." + ext;
}

// Reads the stream into `bytes`, replacing what was there, and refuses anything longer than
// max_read_bytes. The other readers in this class that take a stream go through it, so the limit
// holds for them too.
bool FileIO::read_stream(juce::InputStream& in, juce::MemoryBlock& bytes)
{
    // A stream that does not know its length reports -1 and passes this test; the bounded copy
    // below is what limits it.
    const auto total = in.getTotalLength();
    if (total > max_read_bytes)
        return false;
    bytes.reset();
    juce::MemoryOutputStream out(bytes, false);
    // Asks for one byte more than allowed, so that a stream of exactly the limit can be told from
    // a longer one.
    const auto copied = out.writeFromInputStream(in, max_read_bytes + 1);
    // MemoryOutputStream allocates ahead of its data; flushing trims the block to the bytes really
    // written, which is the size the readers go by.
    out.flush();
    return copied <= max_read_bytes;
}

// False covers two cases: a stream that read_stream refuses and bytes that text_from_utf8 does not
// accept.
bool FileIO::read_text(juce::InputStream& in, juce::String& text)
{
    juce::MemoryBlock bytes;
    if (!read_stream(in, bytes))
        return false;
    return xml_input::text_from_utf8(bytes.getData(), bytes.getSize(), text);
}

// Moves a file that does not parse out of the way under its own name plus Presets::bad_suffix.
// True means that it was moved; a missing file, a readable one and a failed move all give false,
// the last with a line in the log.
bool FileIO::keep_aside_if_unreadable(const juce::File& file,
                                      const std::function<void(const juce::String&)>& log)
{
    if (!file.existsAsFile())
        return false;
    // Only the document as a whole: a value that looks like XML is the text it is (a name a
    // user typed that begins with "<"), and whoever reads it as XML checks it then.
    auto parsed = xml_input::parse(file);
    if (parsed.root != nullptr)
        return false;
    const auto bad = file.getSiblingFile(file.getFileName() + Presets::bad_suffix);
    // Only the latest unreadable copy is kept; an earlier one makes room for the move.
    bad.deleteFile();
    const bool kept = file.moveFileTo(bad);
    if (log)
        log("Cannot read " + file.getFullPathName() + " (" + parsed.error + ")" +
            (kept ? ", kept as " + bad.getFileName() : ", left in place"));
    return kept;
}

// True means only that the bytes were read. Callers must still test parsed.root, which is null
// when the document did not parse, with the reason in parsed.error.
bool FileIO::read_xml(juce::InputStream& in, xml_input::Parsed& parsed, xml_input::Limits limits)
{
    juce::MemoryBlock bytes;
    if (!read_stream(in, bytes))
        return false;
    parsed = xml_input::parse(bytes, limits);
    return true;
}

// Says what a file that is not XML seems to be. An empty result means that it does begin like XML,
// and show_not_xml then reports a truncated or faulty document instead.
juce::String FileIO::not_xml_text(const juce::MemoryBlock& bytes, const juce::String& name)
{
    const auto* data = static_cast<const juce::uint8*>(bytes.getData());
    const auto size = bytes.getSize();
    // What begins like XML (after a byte order mark and blanks) is a damaged XML file.
    size_t start = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF ? 3 : 0;
    while (start < size && juce::CharacterFunctions::isWhitespace((juce::juce_wchar) data[start]))
        ++start;
    if (start < size && data[start] == '<')
        return {};
    juce::String text;
    juce::String what;
    // The order matters: the empty case comes before data[0] is looked at, and the SysEx start
    // byte 0xF0 is tested before the attempt to decode text, which would otherwise call such a
    // file binary.
    if (size == 0)
        what = "is empty";
    else if (data[0] == 0xF0)
        what = "is a SysEx file";
    else if (!xml_input::text_from_utf8(data, size, text))
        what = "is a binary file";
    else
        what = "is a text file";
    return name + " " + what + ", not a patch file of this program.";
}

juce::String FileIO::other_xml_text(const juce::String& name)
{
    return name + " is an XML file of another kind, not a patch file of this program.";
}

juce::String FileIO::incomplete_xml_text(const juce::String& name)
{
    return name + " is not a complete patch file: it ends before its last element.";
}

// Makes the filter that decides which files an open dialog offers. It hides a file only when an
// outer tag was found and is not among `roots`; another extension, a file that cannot be opened or
// a missing tag all leave it visible. The loader still checks the tag after a full parse.
std::function<bool(const juce::File&)> FileIO::offers_roots(const juce::StringArray& roots)
{
    // The list is copied because the dialog calls the filter after the caller's own list may be
    // gone.
    return [roots](const juce::File& file) {
        if (!file.hasFileExtension("xml"))
            return true;
        // The outer element stands near the start: that much is read, no more.
        constexpr int head_bytes = 4096;
        juce::MemoryBlock head;
        {
            juce::FileInputStream in(file);
            if (!in.openedOk())
                return true;
            in.readIntoMemoryBlock(head, head_bytes);
        }
        const auto tag = xml_input::first_element_name(head.getData(), head.getSize());
        // Ignores case, as load_bank does when it compares the tag, so the dialog does not hide a
        // file that would load.
        return tag.isEmpty() || roots.contains(tag, true);
    };
}

// Works out `foreign` here because the raw bytes are gone once this returns. It is emptied when
// the document parsed, so no text from an earlier file remains in it.
bool FileIO::read_xml(juce::InputStream& in, xml_input::Parsed& parsed, juce::String& foreign,
                      const juce::String& name)
{
    juce::MemoryBlock bytes;
    if (!read_stream(in, bytes))
        return false;
    parsed = xml_input::parse(bytes);
    foreign = parsed.root == nullptr ? not_xml_text(bytes, name) : juce::String();
    return true;
}

// Meant for a null parsed.root. A file that is not XML also carries a parser error, so `foreign`
// is tested first and the parser's own words are used last.
void FileIO::show_not_xml(const juce::String& name, const xml_input::Parsed& parsed, const juce::String& foreign)
{
    if (foreign.isNotEmpty())
        nep_app::Prompts::get().show_message(nep_app::Prompts::Icon::warning, not_patch_title, foreign);
    else if (parsed.truncated)
        nep_app::Prompts::get().show_message(nep_app::Prompts::Icon::warning, not_patch_title,
                                             incomplete_xml_text(name));
    else
        nep_app::Prompts::get().show_message(nep_app::Prompts::Icon::warning, "Cannot parse XML",
                                             name + ": " + parsed.error);
}

// The callback gets the full path of the chosen folder, or an empty string when the dialog was
// cancelled, so callers test for that before they use it.
void FileIO::choose_dir(const juce::String& title, const juce::String& patterns,
                        std::function<void(const juce::String&)> callback, bool for_saving)
{
    // Folder dialogs are a kind of their own whatever their patterns.
    const auto kind = "/" + kind_of(patterns);
    Request request;
    request.mode = for_saving ? Request::Mode::choose_folder_to_save : Request::Mode::choose_folder;
    request.title = title;
    request.patterns = patterns;
    request.initial = start_folder(kind);
    nep_app::Prompts::get().choose_files(request, [callback, kind](juce::Array<juce::File> files) {
        if (!files.isEmpty())
            last_folders()[kind] = files.getFirst().getParentDirectory();
        if (callback)
            callback(files.isEmpty() ? juce::String() : files.getFirst().getFullPathName());
    });
}

// Without `ask`, path_or_ext is a path and the callback runs before this returns; with it, it is
// an extension or pattern and the callback runs from the dialog's answer. Either way the stream is
// a local object here: the callback must finish with it and not keep the pointer.
void FileIO::choose_file_to_load(const juce::String& title, const juce::String& path_or_ext, bool ask,
                                 Load_Callback callback, std::function<bool(const juce::File&)> offers)
{
    if (!ask)
    {
        // The braces are needed: with parentheses this line would declare a function instead of
        // opening a stream.
        juce::FileInputStream in{ juce::File(path_or_ext) };
        if (in.openedOk() && callback)
            callback(&in, path_or_ext);
        return;
    }

    Request request;
    request.mode = Request::Mode::open_file;
    request.title = title;
    request.patterns = make_pattern(path_or_ext);
    request.offers = std::move(offers);
    const auto kind = kind_of(request.patterns);
    request.initial = start_folder(kind);
    nep_app::Prompts::get().choose_files(request, [callback, kind](juce::Array<juce::File> files) {
        if (files.isEmpty())
            return;
        const auto file = files.getFirst();
        // Remembered before the file is opened, so the next dialog returns here even if opening
        // fails.
        last_folders()[kind] = file.getParentDirectory();
        const auto name = file.getFileName();
        juce::FileInputStream in(file);
        if (!in.openedOk())
        {
            nep_app::Prompts::get().show_message(nep_app::Prompts::Icon::warning, "Cannot open for reading",
                                                 name);
            return;
        }
        if (callback)
            callback(&in, name);
    });
}

// Runs `writer` on the final file and hands its result to `done`. Without `ask` this happens at
// once on the path as given, with no change of extension and no question about replacing.
void FileIO::choose_file_to_save(const juce::String& title, const juce::String& path_or_ext, bool ask,
                                 const juce::String& default_name, Completion done, Writer writer)
{
    if (!ask)
    {
        // A missing writer counts as a failed save.
        const bool ok = writer ? writer(juce::File(path_or_ext)) : false;
        if (done)
            done(ok);
        return;
    }

    Request request;
    request.mode = Request::Mode::save_file;
    request.title = title;
    request.patterns = make_pattern(path_or_ext);
    const auto kind = kind_of(request.patterns);
    const auto ext = extension_of(request.patterns);
    // A proposed "live" becomes "live.xml". With no proposal the extension is left off too, as the
    // dialog would otherwise suggest a file called just ".xml".
    request.initial = start_folder(kind).getChildFile(default_name + (default_name.isEmpty() ? "" : ext));
    request.warn_about_overwriting = true;
    nep_app::Prompts::get().choose_files(request, [done, writer, kind, ext](juce::Array<juce::File> files) {
        if (files.isEmpty())
            return;
        // The file's extension says what it holds: the one its load dialog looks for.
        const auto typed = files.getFirst();
        const auto file = FileIO::with_saver_extension(typed, ext);
        // True when typing "Live" turned into "Live.xml", for example: the dialog has then not
        // asked about the file that will really be written.
        const bool extended = file != typed;
        last_folders()[kind] = file.getParentDirectory();
        // Holds copies, not references, since it may run from the answer to the question, after
        // this callback has returned.
        auto write = [done, writer, file] {
            const bool ok = writer ? writer(file) : false;
            if (done)
                done(ok);
        };
        // The dialog asked about the name as typed; the name with its extension is asked here.
        if (!extended || !file.exists())
            return write();
        nep_app::Prompts::get().ask(nep_app::Prompts::Icon::question, replace_title,
                                    file.getFileName() + replace_text, { "Replace", "Cancel" },
                                    [write](int button) {
                                        if (button == 0)
                                            write();
                                    });
    });
}

// Shows at most one alert at a time: while one is open or waiting to open, further messages are
// dropped, not queued.
void FileIO::show_alert(const juce::String& title, const juce::String& message)
{
    // Tests and sets the flag in one step, so of two threads arriving together only one goes on.
    if (m_showing_alert.exchange(true))
        return;
    // The flag is cleared in the callback handed to show_message, not after the call, because the
    // box may still be open when that call returns.
    auto open = [title, message] {
        nep_app::Prompts::get().show_message(nep_app::Prompts::Icon::warning, title, message,
                                             [] { m_showing_alert = false; });
    };
    // Message boxes belong to the message thread. From another thread the opening is posted there,
    // with title and message copied into the lambda because the caller's strings may be gone by
    // then.
    if (juce::MessageManager::existsAndIsCurrentThread())
        open();
    else
        juce::MessageManager::callAsync(open);
}

// Only a count of 1 takes the singular, so zero reads "Saved 0 files in".
juce::String FileIO::folder_saved_text(int count, const juce::String& folder)
{
    return "Saved " + juce::String(count) + (count == 1 ? " file in " : " files in ") + folder;
}

// Unlike show_alert, this neither looks at the alert flag nor changes thread, so two calls in a
// row, as load_all makes for a parse error, both reach the prompts.
void FileIO::show_failure(const juce::String& title, const juce::String& message)
{
    nep_app::Prompts::get().show_message(nep_app::Prompts::Icon::warning, title, message);
}

void FileIO::show_report(const juce::String& title, const juce::String& message)
{
    nep_app::Prompts::get().show_message(nep_app::Prompts::Icon::info, title, message);
}
} // namespace nep_midi
