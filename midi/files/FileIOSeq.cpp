/*
 * Keeps the two sequencers in one XML document, with each one under its own child element of a
 * common root. Saving goes from save_seq through write_seq to seq_to_xml, which builds the tree,
 * and then to write_file_safely. Loading goes from load_seq, which opens the file, to read_seq,
 * which parses it and hands each child to its sequencer. Either sequencer may be null, and its
 * part is then left out in both directions.
 */
#include "midi/files/FileIO.h"
#include "midi/files/XmlInput.h"

#include "app/PatternSequencer_Interface.h"
#include "app/Sequencer_Interface.h"

namespace nep_midi
{
namespace
{
// These tags are the file format: seq_to_xml writes them and read_seq looks them up. With a
// changed root tag, read_seq would turn away files saved before.
const juce::String root_tag{ "Sequencer" };
const juce::String seq_tag{ "Seq" };
const juce::String pattern_seq_tag{ "PatternSeq" };
const juce::String parse_error_title{ "Cannot parse XML" };
const juce::String open_error_title{ "Cannot open for writing" };

using nep_midi::xml_input::first_child;

} // namespace

std::unique_ptr<juce::XmlElement> FileIO::seq_to_xml(nep_app::Sequencer_Interface* seq,
                                                     nep_app::PatternSequencer_Interface* pseq)
{
    auto root = std::make_unique<juce::XmlElement>(root_tag);
    if (seq != nullptr)
        seq->store(*root->createNewChildElement(seq_tag));
    if (pseq != nullptr)
        pseq->store(*root->createNewChildElement(pattern_seq_tag));
    return root;
}

void FileIO::read_seq(juce::InputStream* stream, const juce::String& name, nep_app::Sequencer_Interface* seq,
                      nep_app::PatternSequencer_Interface* pseq, const Completion& done)
{
    // load_seq passes null for a file that is absent or will not open.
    if (stream == nullptr)
    {
        if (done)
            done(false);
        return;
    }

    xml_input::Parsed parsed;
    // A false result is reported as an oversized file, while malformed XML shows up as a null root
    // with the parser's own error text.
    if (!read_xml(*stream, parsed))
        parsed.error = "the file is too large";
    const auto& root = parsed.root;
    if (root == nullptr)
    {
        FileIO::show_failure(parse_error_title, name + ": " + parsed.error);
        return;
    }
    if (!root->getTagName().equalsIgnoreCase(root_tag))
        return;

    // A child missing from the file leaves its sequencer as it was and still counts as success.
    if (auto* xml = first_child(*root, seq_tag); xml != nullptr && seq != nullptr)
        seq->restore(*xml);
    if (auto* xml = first_child(*root, pattern_seq_tag); xml != nullptr && pseq != nullptr)
        pseq->restore(*xml);

    if (done)
        done(true);
}

bool FileIO::write_seq(const juce::File& file, nep_app::Sequencer_Interface* seq,
                       nep_app::PatternSequencer_Interface* pseq)
{
    // The raw pointer below points into this string, so the string needs a name that lives until
    // the write is over.
    const auto text = seq_to_xml(seq, pseq)->toString();
    const auto result = write_file_safely(file, text.toRawUTF8(), text.getNumBytesAsUTF8());
    if (result == WriteResult::cannot_open)
        FileIO::show_failure(open_error_title, file.getFullPathName());
    else if (result == WriteResult::disk_full)
        FileIO::show_failure(write_failure_title(result), write_failure_text(result, file, "the sequence"));
    return result == WriteResult::written;
}

void FileIO::load_seq(const juce::File& file, nep_app::Sequencer_Interface* seq,
                      nep_app::PatternSequencer_Interface* pseq, Completion done)
{
    juce::FileInputStream stream(file);
    read_seq(file.existsAsFile() && stream.openedOk() ? &stream : nullptr, file.getFullPathName(), seq, pseq,
             done);
}

void FileIO::save_seq(const juce::File& file, nep_app::Sequencer_Interface* seq,
                      nep_app::PatternSequencer_Interface* pseq, Completion done)
{
    const bool ok = write_seq(file, seq, pseq);
    if (done)
        done(ok);
}
} // namespace nep_midi
