#pragma once

#include "app/SafeFile.h"
#include "midi/files/XmlInput.h"
#include "midi/sysex/SysexBuffer.h"

#include <atomic>
#include <functional>
#include <juce_core/juce_core.h>

namespace nep_app
{
class AudioApp_Interface;
class Sequencer_Interface;
class PatternSequencer_Interface;
} // namespace nep_app

namespace nep_midi
{
class MIDIProcessor;
class Preset;
class Presets;
/** Static functions through which the program's files are read and written. All of them run
    on the message thread: their messages are asynchronous alerts. */
class FileIO
{
public:
    FileIO() = delete;

    /** Receives whether an operation succeeded. */
    using Completion = std::function<void(bool)>;

    // ---- writing files --------------------------------------------------------------------

    /** How a write went (`nep_app::Safe_File`). */
    using WriteResult = nep_app::Write_Result;

    /** The program's safe write: `nep_app::Safe_File::write`. */
    static WriteResult write_file_safely(const juce::File& target, const void* data, size_t size,
                                         bool durable = true, bool replace = true);
    /** `nep_app::Safe_File::sync_to_disk`. */
    static bool sync_to_disk(const juce::File& folder);

    /** Title of the message about a write that found no room on the disk. */
    static constexpr const char* disk_full_title = "Disk Full";
    /** Title of the message about a file that could not be written for any other reason. */
    static constexpr const char* cannot_write_title = "Cannot open for writing";
    /** The title of the message about a failed write. */
    static juce::String write_failure_title(WriteResult why);
    /** What a failed write tells the user: that the disk is full and that `what` ("the
        favourites") could not be saved, with the file; for any other failure the file alone. */
    static juce::String write_failure_text(WriteResult why, const juce::File& file, const juce::String& what);
    /** The warning box of a failed write, unless one opened here is still showing. Any thread. */
    static void show_write_failure(WriteResult why, const juce::File& file, const juce::String& what);

    // ---- choosers ---------------------------------------------------------------------------

    using Load_Callback = std::function<void(juce::InputStream*, const juce::String&)>;
    using Writer = std::function<bool(const juce::File&)>;

    /** Where the dialogs of a kind (the file patterns they show) start until one of that kind
        was used in this run: the program's documents folder. Message thread. */
    static void set_documents_folder(const juce::File& folder);
    /** Extensions of the kinds of file the program reads and writes. */
    static constexpr const char* file_kind_extensions[] = { ".xml", ".syx", ".derid", ".scl", ".kbm" };
    /** The file a save dialog writes when the user typed `typed` in a dialog for files ending in
        `ext` (".xml"): the extension of another kind of file is replaced by `ext`, a name
        without `ext` gets it added. */
    static juce::File with_saver_extension(const juce::File& typed, const juce::String& ext);
    /** Where a dialog showing `patterns` starts (a folder dialog when `folders`): where the
        last one of its kind went in this run, else the program's documents folder. */
    static juce::File dialog_start(const juce::String& patterns, bool folders);
    /** Remembers where a dialog of that kind went (`chosen`: the file or folder picked). */
    static void dialog_used(const juce::String& patterns, bool folders, const juce::File& chosen);
    /** Asks for a folder (one to write into when `for_saving`); `callback` receives its full
        path, empty when cancelled. */
    static void choose_dir(const juce::String& title, const juce::String& patterns,
                           std::function<void(const juce::String&)> callback, bool for_saving = false);
    /** What a folder save reports: "Saved <count> files in <folder>". */
    static juce::String folder_saved_text(int count, const juce::String& folder);
    /** Hands `callback` an open stream on a file and its name: with `ask` the file the user
        picks (its bare name; `path_or_ext` is the pattern), else the file at `path_or_ext`
        (the path unchanged; nothing happens when it cannot be opened). The stream lives only
        during the callback. Cancel calls nothing. */
    static void choose_file_to_load(const juce::String& title, const juce::String& path_or_ext, bool ask,
                                    Load_Callback callback,
                                    std::function<bool(const juce::File&)> offers = {});
    /** What a load chooser offers of the XML files: those whose outer element is one of
        `roots` (case ignored), and those it cannot tell (their reader says what they are);
        the program's own other files (its database, its attribute overrides) are left out.
        Files of other extensions are offered. */
    static std::function<bool(const juce::File&)> offers_roots(const juce::StringArray& roots);
    /** Calls `writer` with the target file (`path_or_ext`, or the file the user picks starting
        at the folder of the kind with `default_name`; the picked name gets the pattern's
        extension, `with_saver_extension`) and `done` with its result. Cancel calls nothing. */
    static void choose_file_to_save(const juce::String& title, const juce::String& path_or_ext, bool ask,
                                    const juce::String& default_name, Completion done, Writer writer);
    /** A warning box (a file that could not be opened), unless one opened here is still
        showing. Any thread. */
    static void show_alert(const juce::String& title, const juce::String& message);
    /** A box saying that an operation failed: the warning icon. Message thread. */
    static void show_failure(const juce::String& title, const juce::String& message);
    /** A box saying what an operation did: the information icon. Message thread. */
    static void show_report(const juce::String& title, const juce::String& message);

    /** "xml" to "*.xml"; text that begins with "*." is kept. */
    static juce::String make_pattern(const juce::String& ext);
    /** Largest file a reader takes in whole. */
    static constexpr juce::int64 max_read_bytes = 64 * 1024 * 1024;
    /** Reads a whole stream when it is not larger than `max_read_bytes`. */
    static bool read_stream(juce::InputStream& in, juce::MemoryBlock& bytes);
    /** When `file` exists and cannot be read as XML, moves it aside to its name + ".bad"
        (replacing an older copy) and calls `log` with one line saying so; true when it did.
        The caller then starts from defaults, and its next save cannot overwrite the copy. */
    static bool keep_aside_if_unreadable(const juce::File& file,
                                         const std::function<void(const juce::String&)>& log);
    /** The text of a stream, or false when it is too large or not valid UTF-8. */
    static bool read_text(juce::InputStream& in, juce::String& text);
    /** Reads a whole stream and parses it (`xml_input::parse`); false, with nothing parsed, when
        the stream is too large. */
    static bool read_xml(juce::InputStream& in, xml_input::Parsed& parsed, xml_input::Limits limits = {});

    /** Title of the message about a file that is not a patch file of this program. */
    static constexpr const char* not_patch_title = "Not a Patch File";
    /** One sentence saying what the file `name` holds when its bytes are no XML: "x.syx is a
        SysEx file, not a patch file of this program." Empty for text that begins like XML (a
        damaged XML file: the parser's error says more). */
    static juce::String not_xml_text(const juce::MemoryBlock& bytes, const juce::String& name);
    /** The same sentence for an XML file whose outer element is not one of this program's. */
    static juce::String other_xml_text(const juce::String& name);
    /** The same for a patch file cut off: "x.xml is not a complete patch file: it ends before
        its last element." */
    static juce::String incomplete_xml_text(const juce::String& name);
    /** Reads a whole stream and parses it; when it gives no element, `foreign` is set to
        `not_xml_text`. False, with nothing parsed, when the stream is too large. */
    static bool read_xml(juce::InputStream& in, xml_input::Parsed& parsed, juce::String& foreign,
                         const juce::String& name);
    /** Tells the user why a chosen file gave no XML: `foreign` when set, a file cut off in one
        sentence, else the parser's error. Warning icon. */
    static void show_not_xml(const juce::String& name, const xml_input::Parsed& parsed,
                             const juce::String& foreign);

    // ---- single-patch XML files ---------------------------------------------------------------

    /** The outer elements a single-patch file of a set may have: "Tonvane-" + set name, as the
        program writes it, and "Tonvane-" + set name + "-" + patch word, as older files have it. */
    static juce::StringArray single_patch_roots(const juce::String& set_name, const juce::String& word);
    /** The Patch element of a document whose outer element is one of `roots` (any case) and
        holds exactly one element, a Patch; null for any other document. */
    static const juce::XmlElement* single_patch_element(const juce::XmlElement& root,
                                                        const juce::StringArray& roots);
    /** Reads the single-patch file into `preset`; false when missing, unparsable, of another
        set or not holding exactly one Patch element. */
    static bool load_single(const juce::File& file, Preset* preset, bool alert);
    static void load_single(const juce::String& ext, Preset* preset, bool messages, Completion done);
    static void save_single(const juce::String& path_or_ext, MIDIProcessor* midi, Preset* preset, bool ask,
                            Completion done = {});
    static void load_single_xml(const juce::String& ext, const juce::String& set_name,
                                const juce::String& word, bool messages,
                                std::function<void(juce::XmlElement*)> callback);
    static void save_single_xml(const juce::String& path_or_ext, const juce::String& what,
                                const juce::String& default_name, const juce::XmlElement& xml, bool ask,
                                Completion done = {});
    static void load_single_motion(const juce::String& ext, Preset* preset, bool messages, Completion done);
    static void load_single_synth_seq(const juce::String& ext, Preset* preset, bool messages,
                                      Completion done);
    /** The proposed name is `default_name`, or when empty the patch's number, "-", its name
        and "_motion" ("_seq"). */
    static void save_single_motion(const juce::String& path_or_ext, Preset* preset, bool ask,
                                   Completion done = {}, const juce::String& default_name = {});
    static void save_single_synth_seq(const juce::String& path_or_ext, Preset* preset, bool ask,
                                      Completion done = {}, const juce::String& default_name = {});
    /** Slot label + "-" + name with "/" and "\" made "_". */
    static juce::String default_patch_file_name(const Preset& preset);
    /** Writes the element as an XML document through a checked temporary file. */
    static WriteResult write_xml(const juce::File& file, const juce::XmlElement& xml);

    // ---- single-patch SysEx files ---------------------------------------------------------------

    using Decoder = Sysex_Buffer::Decoder;
    using Buffer = std::unique_ptr<juce::MemoryBlock>;

    /** What the file functions use of a patch image description. */
    struct Image_Layout
    {
        int header = 0;        // H
        int length = 0;        // L
        int message_size = -1; // declared whole size; -1: none
        std::vector<juce::uint8> pattern;
        Decoder decoder;

        int whole_size() const { return header + length + 1; }                             // R
        int file_size() const { return message_size != -1 ? message_size : whole_size(); } // S
    };

    /** The layout of a patch's image description. */
    static Image_Layout get_image_layout(const Preset& preset);
    /** 0xFF matches any byte, 0xFE ends the comparison as a match. */
    static bool matches_pattern(const juce::uint8* data, size_t size,
                                const std::vector<juce::uint8>& pattern);

    static Buffer load_single_sysex(juce::InputStream* stream, int size,
                                    std::vector<juce::uint8> header_pattern, int offset, Decoder decoder);
    static Buffer load_single_sysex(const juce::File& file, int size, std::vector<juce::uint8> header_pattern,
                                    bool messages, Decoder decoder);
    static void load_single_sysex(const juce::String& ext, Preset* preset, bool messages, Completion done);
    static bool save_single_sysex(const juce::File& file, const juce::uint8* data, int length);
    static void save_single_sysex(const juce::String& path_or_ext, MIDIProcessor* midi, Preset* preset,
                                  bool ask, Completion done = {});
    static void load_sysex_file(const juce::String& ext, MIDIProcessor* midi, bool ask,
                                std::function<void(std::unique_ptr<juce::uint8[]>, int)> callback);

    // ---- bank, folder and all-patch files -----------------------------------------------------

    static void load_bank(const juce::String& path_or_ext, nep_app::AudioApp_Interface* app, Presets* set,
                          bool folder, bool ask, int bank, Completion done, bool confirm);
    static void save_bank(const juce::String& path_or_ext, nep_app::AudioApp_Interface* app, Presets* set,
                          bool folder, bool ask, int first, int count, Completion done = {},
                          bool announce = true);
    static void load_folder(const juce::String& folder, Presets* set, Completion done);
    /** Writes the slots as numbered files into the folder; the number of files written. */
    static int save_folder(const juce::String& folder, Presets* set, int first, int count, Completion done);
    static void load_all(const juce::String& path_or_ext, nep_app::AudioApp_Interface* app,
                         bool with_settings, bool ask, Completion done = {});
    static void save_all(const juce::String& path_or_ext, nep_app::AudioApp_Interface* app,
                         bool with_settings, bool ask, bool = false, Completion done = {});
    static void load_presets(const juce::String& path, const juce::String& name, Presets* set, bool flag,
                             Completion done = {});
    static void save_presets(const juce::String& path, const juce::String& name, Presets* set, bool,
                             Completion done = {});

    /** "%d - %s" + ext made a legal plain file name: no separators, control characters or
        "..", cut to the file system's length on a character boundary. */
    static juce::String numbered_file_name(int number, const juce::String& name, const juce::String& ext);
    /** The leading decimal number of a file name (blanks and a sign allowed); 0 when none. */
    static int leading_number(const juce::String& file_name);

    // ---- set files several instances share ------------------------------------------------

    /** Records what `set` now holds as what it holds in `file` (`Presets::shared_base`): after
        the set was read from the file, or when it starts without one. */
    static void note_shared_base(const juce::File& file, Presets& set);
    /** Writes `set` into `file` (root `root_name`), a file other instances of the program write
        too (the favourites, a user bank), as it is on disk now: under the file's lock, the slots
        this instance changed since it last read or wrote the file replace theirs in it, and the
        others keep what the file holds, which the set then takes. Into any other file than the
        one it read, the set goes whole. Reports nothing. */
    static WriteResult save_shared_set(const juce::File& file, const juce::String& root_name, Presets& set);

    // ---- SysEx bank files and folders ---------------------------------------------------------

    static void load_sysex_bank(const juce::String& path_or_ext, Presets* set, bool folder,
                                MIDIProcessor* midi, bool, int bank, std::function<void(int)> done);
    static void save_sysex_bank(const juce::String& path_or_ext, Presets* set, bool folder,
                                MIDIProcessor* midi, bool, int first, int count, Completion done = {});
    /** Applies a bank file's bytes to the set (after the question); true unless a decoder
        refused an image. */
    static bool apply_sysex_bank(const juce::MemoryBlock& bytes, Presets& set, MIDIProcessor* midi, int bank);

    // ---- sequencer pattern files ----------------------------------------------------------

    static constexpr const char* seq_auto_save_name = "seq_auto_save.xml";

    /** Reads the pattern file `file` into the sequencer and the pattern sequencer (either may be
        null) and passes the outcome to `done`: false when the file cannot be opened; an
        unparsable file shows "Cannot parse XML" and calls nothing; a file whose root is not
        "Sequencer" is ignored and calls nothing. */
    static void load_seq(const juce::File& file, nep_app::Sequencer_Interface* seq,
                         nep_app::PatternSequencer_Interface* pseq, Completion done = {});

    /** Writes the state of the sequencer and the pattern sequencer (either may be null) to the
        pattern file `file` and passes the writer's result to `done`. */
    static void save_seq(const juce::File& file, nep_app::Sequencer_Interface* seq,
                         nep_app::PatternSequencer_Interface* pseq, Completion done = {});

    /** The pattern-file reader: what a load chooser hands its open stream (null: none) and the
        file's name or path to. */
    static void read_seq(juce::InputStream* stream, const juce::String& name,
                         nep_app::Sequencer_Interface* seq, nep_app::PatternSequencer_Interface* pseq,
                         const Completion& done);

    /** The pattern-file writer: what a save chooser calls with the target file. Shows "Cannot
        open for writing" and answers false when the file cannot be created; answers false
        when it could not be written completely. */
    static bool write_seq(const juce::File& file, nep_app::Sequencer_Interface* seq,
                          nep_app::PatternSequencer_Interface* pseq);

    /** The pattern file's XML: root "Sequencer" with a "Seq" child when there is a sequencer
        and a "PatternSeq" child when there is a pattern sequencer. */
    static std::unique_ptr<juce::XmlElement> seq_to_xml(nep_app::Sequencer_Interface* seq,
                                                        nep_app::PatternSequencer_Interface* pseq);

private:
    static std::atomic<bool> m_showing_alert;
};
} // namespace nep_midi
