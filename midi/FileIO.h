#pragma once

#include <functional>
#include <juce_core/juce_core.h>

namespace nep_app
{
class Sequencer_Interface;
class PatternSequencer_Interface;
} // namespace nep_app

namespace nep_midi
{
/** Static functions through which the program's files are read and written. All of them run
    on the message thread: their messages are asynchronous alerts. */
class FileIO
{
public:
    FileIO() = delete;

    /** Receives whether an operation succeeded. */
    using Completion = std::function<void(bool)>;

    // ---- writing files --------------------------------------------------------------------

    enum class WriteResult
    {
        written,
        cannot_open, // no temporary file could be created next to the target
        failed       // writing, flushing or moving into place failed; the target is untouched
    };

    /** Writes `size` bytes to `target` without ever leaving a half-written file: the bytes go to
        a temporary file in the target's folder, which is checked and then moved into place.
        `buffer_bytes` is the output stream's buffer size. */
    static WriteResult write_file_safely(const juce::File& target, const void* data, size_t size,
                                         size_t buffer_bytes = 16384);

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
};
} // namespace nep_midi
