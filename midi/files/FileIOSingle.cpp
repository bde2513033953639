// Single-patch XML files, and motion and sequence files of one patch.
#include "midi/files/FileIO.h"
#include "midi/files/XmlInput.h"

#include "app/Prompts.h"
#include "midi/patches/MotionData.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"
#include "midi/patches/SynthSeqData.h"

namespace nep_midi
{
namespace
{
// Gives null for a null preset, a preset without an owner and an owner that is not a Presets, so
// callers need one check for all three. A non-null result also proves that preset itself is not
// null.
Presets* owner_of(const Preset* preset)
{
    return preset != nullptr ? dynamic_cast<Presets*>(preset->get_owner()) : nullptr;
}

// Motion and sequence files append "-Motion" or "-Seq" to this root; single patches are saved with
// it as it stands.
juce::String set_root(const Presets& set)
{
    return Presets::root_prefix + set.get_set_name();
}

juce::StringArray roots_of(const Presets& set)
{
    return FileIO::single_patch_roots(set.get_set_name(), set.get_patch_name());
}

// The second argument makes the comparison ignore case.
bool root_matches(const juce::XmlElement& root, const Presets& set)
{
    return roots_of(set).contains(root.getTagName(), true);
}

using nep_midi::xml_input::first_child;
} // namespace

FileIO::WriteResult FileIO::write_xml(const juce::File& file, const juce::XmlElement& xml)
{
    // The folder is not created here: a missing one is reported as cannot_open before anything is
    // serialised.
    if (!file.getParentDirectory().isDirectory())
        return WriteResult::cannot_open;
    // The length passed on is in UTF-8 bytes, not characters. A patch name with accented letters
    // takes more bytes than it has characters, and a character count would cut off the end of the
    // document.
    const auto text = xml.toString();
    return write_file_safely(file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::StringArray FileIO::single_patch_roots(const juce::String& set_name, const juce::String& word)
{
    const auto root = Presets::root_prefix + set_name;
    // Two spellings are accepted. For a set named "Lead" with the word "Patch" they are the prefix
    // followed by "Lead" and the prefix followed by "Lead-Patch". save_single writes the first.
    return juce::StringArray(root, root + "-" + word);
}

// Accepts a document only if it holds exactly one element and that element is a patch, so a root
// with two patches gives null instead of its first one. The result points into root and is valid
// only as long as root lives.
const juce::XmlElement* FileIO::single_patch_element(const juce::XmlElement& root, const juce::StringArray& roots)
{
    if (!roots.contains(root.getTagName(), true) || root.getNumChildElements() != 1)
        return nullptr;
    const auto* patch = root.getFirstChildElement();
    return patch->getTagName().equalsIgnoreCase(Presets::patch_tag) ? patch : nullptr;
}

// Slashes of both kinds are replaced because the text becomes a file name, where they would be
// taken for folders. A preset name of "A01" and a patch name of "Bass/Lead" give "A01-Bass_Lead".
juce::String FileIO::default_patch_file_name(const Preset& preset)
{
    return (preset.get_preset_name(preset.get_index(), true) + "-" + preset.get_name(false, true))
        .replaceCharacter('/', '_')
        .replaceCharacter('\\', '_');
}

// Reads a known path without a file chooser and reports through its return value; alert covers
// only a file that will not open. It applies the strict test of single_patch_element, while the
// overload with a chooser also takes a patch that has siblings.
bool FileIO::load_single(const juce::File& file, Preset* preset, bool alert)
{
    auto* set = owner_of(preset);
    if (set == nullptr)
        return false;

    // Declared outside the block so that the tree outlives the stream: the file is closed at the
    // end of the block, while patch below still points into this tree.
    xml_input::Parsed parsed;
    {
        juce::FileInputStream in(file);
        if (!in.openedOk())
        {
            if (alert)
                show_alert("Cannot open for reading", file.getFullPathName());
            return false;
        }
        if (!read_xml(in, parsed))
            return false;
    }

    const auto* patch = parsed.root != nullptr ? single_patch_element(*parsed.root, roots_of(*set)) : nullptr;
    if (patch == nullptr)
        return false;

    // The preset is first touched here, after every check has passed, so a refused file leaves it
    // unchanged.
    preset->set_name(patch->getStringAttribute("name"), false);
    preset->restore(*patch);
    return true;
}

void FileIO::load_single(const juce::String& ext, Preset* preset, bool messages, Completion done)
{
    // The callback holds the bare preset pointer, so the preset must stay alive until the callback
    // has run. The set is looked up again inside it instead of being captured.
    choose_file_to_load(
        "Load", make_pattern(ext), true,
        [preset, messages, done](juce::InputStream* in, const juce::String& name) {
            auto* set = owner_of(preset);
            xml_input::Parsed parsed;
            juce::String foreign;
            if (in == nullptr || set == nullptr || !read_xml(*in, parsed, foreign, name))
            {
                if (done)
                    done(false);
                return;
            }
            // The file is read by what it holds, whatever its name says.
            const auto& root = parsed.root;
            if (root == nullptr)
            {
                if (messages)
                    show_not_xml(name, parsed, foreign);
                return;
            }
            if (!root_matches(*root, *set))
            {
                if (messages)
                    nep_app::Prompts::get().show_message(nep_app::Prompts::Icon::warning, not_patch_title,
                                                         other_xml_text(name));
                return;
            }
            // Takes the first patch element, whatever else the root holds.
            const auto* patch = root->getChildByName(Presets::patch_tag);
            if (patch == nullptr)
                return;
            preset->set_name(patch->getStringAttribute("name"), false);
            // When the set reports that it converted the patch, the load is complete: a restore
            // from the same element is skipped, and so is the success message.
            if (set->perform_conversion(*patch))
            {
                if (done)
                    done(true);
                return;
            }
            preset->restore(*patch);
            if (messages)
                FileIO::show_report("Load " + set->get_patch_name(), "Loaded " + name + " successfully");
            if (done)
                done(true);
        },
        owner_of(preset) != nullptr ? offers_roots(roots_of(*owner_of(preset))) : nullptr);
}

void FileIO::save_single(const juce::String& path_or_ext, MIDIProcessor*, Preset* preset, bool ask,
                         Completion done)
{
    auto* set = owner_of(preset);
    if (set == nullptr)
    {
        if (done)
            done(false);
        return;
    }
    // This root lives only until the function returns, which is enough because save_single_xml
    // makes its own copy.
    juce::XmlElement root(set_root(*set));
    auto* patch = root.createNewChildElement(Presets::patch_tag);
    // The index is stored zero-based, unlike the number in the default names of motion and
    // sequence files, which starts at 1.
    patch->setAttribute("index", preset->get_index());
    patch->setAttribute("name", preset->get_name(false, true));
    patch->setAttribute("version", set->get_version());
    preset->store(*patch);
    save_single_xml(path_or_ext, set->get_patch_name(), default_patch_file_name(*preset), root, ask,
                    std::move(done));
}

// Whenever a file choice is handled, callback gets one answer: the element named word, or null for
// any failure. The element belongs to the tree parsed here and dies with it, so callback must use
// it at once and not keep the pointer.
void FileIO::load_single_xml(const juce::String& ext, const juce::String& set_name, const juce::String& word,
                             bool messages, std::function<void(juce::XmlElement*)> callback)
{
    choose_file_to_load(
        "Load", ext, true,
        [set_name, word, messages, callback](juce::InputStream* in, const juce::String& name) {
            auto answer = [&callback](juce::XmlElement* e) {
                if (callback)
                    callback(e);
            };
            xml_input::Parsed parsed;
            if (in == nullptr || !read_xml(*in, parsed))
                return answer(nullptr);
            const auto& root = parsed.root;
            if (root == nullptr)
            {
                if (messages)
                    FileIO::show_failure("Cannot parse XML", name + ": " + parsed.error);
                return answer(nullptr);
            }
            // Only the long root is accepted here. Set "Lead" with word "Motion" needs the prefix
            // followed by "Lead-Motion", which is what save_single_motion writes; the bare set
            // root, valid for patches, is refused.
            if (!root->getTagName().equalsIgnoreCase(Presets::root_prefix + set_name + "-" + word))
            {
                if (messages)
                    FileIO::show_failure("Invalid Patch File", name + " (" + set_name + ")");
                return answer(nullptr);
            }
            // The cast only fits the const result of first_child to the callback's parameter type.
            auto* child = const_cast<juce::XmlElement*>(first_child(*root, word));
            if (child == nullptr && messages)
                FileIO::show_failure("Invalid XML for " + word, name);
            answer(child);
        });
}

void FileIO::save_single_xml(const juce::String& path_or_ext, const juce::String& what,
                             const juce::String& default_name, const juce::XmlElement& xml, bool ask,
                             Completion done)
{
    // Callers pass a root from their own stack, so the callback needs a copy that lasts until the
    // file is written. Holding it by shared_ptr lets copies of the callback share one tree.
    auto copy = std::make_shared<juce::XmlElement>(xml);
    choose_file_to_save(
        "Save", path_or_ext, ask, default_name, std::move(done), [copy, ask, what](const juce::File& file) {
            const auto result = write_xml(file, *copy);
            // Here ask also decides whether messages appear: without it, the result is told only
            // by the returned value.
            if (result != WriteResult::written)
            {
                // The old file, if any, is left as it was.
                if (ask)
                    show_write_failure(result, file, "the " + what.toLowerCase());
                return false;
            }
            if (ask)
                FileIO::show_report("Save " + what, "Saved " + file.getFileName() + " successfully");
            return true;
        });
}

void FileIO::load_single_motion(const juce::String& ext, Preset* preset, bool messages, Completion done)
{
    // The set is needed before the chooser opens, since its name decides which root
    // load_single_xml accepts.
    auto* set = owner_of(preset);
    if (set == nullptr)
        return;
    load_single_xml(ext, set->get_set_name(), "Motion", messages, [preset, done](juce::XmlElement* e) {
        // The null element that load_single_xml sends for a failure and a preset without motion
        // data both end as done(false), with nothing restored.
        const bool ok = e != nullptr && preset->get_motion() != nullptr;
        if (ok)
            preset->get_motion()->restore(*e);
        if (done)
            done(ok);
    });
}

void FileIO::load_single_synth_seq(const juce::String& ext, Preset* preset, bool messages, Completion done)
{
    auto* set = owner_of(preset);
    if (set == nullptr)
        return;
    // Works as load_single_motion does, with "Seq" as both the root suffix and the child to look
    // for.
    load_single_xml(ext, set->get_set_name(), "Seq", messages, [preset, done](juce::XmlElement* e) {
        const bool ok = e != nullptr && preset->get_seq() != nullptr;
        if (ok)
            preset->get_seq()->restore(*e);
        if (done)
            done(ok);
    });
}

void FileIO::save_single_motion(const juce::String& path_or_ext, Preset* preset, bool ask, Completion done,
                                const juce::String& default_name)
{
    auto* set = owner_of(preset);
    // The order of the tests matters: a null preset has a null set, so get_motion is never called
    // on it.
    if (set == nullptr || preset->get_motion() == nullptr)
    {
        if (done)
            done(false);
        return;
    }
    // The suffix must stay equal to the word load_single_motion passes, or saved files would no
    // longer load.
    juce::XmlElement root(set_root(*set) + "-Motion");
    preset->get_motion()->store(root);
    // The number starts at 1: index 0 with the name "Pad" gives "1-Pad_motion". A name supplied by
    // the caller replaces the whole text.
    const auto name = default_name.isNotEmpty() ? default_name
                                                : juce::String(preset->get_index() + 1) + "-" +
                                                      preset->get_name(false, true) + "_motion";
    save_single_xml(path_or_ext, "Motion", name, root, ask, std::move(done));
}

void FileIO::save_single_synth_seq(const juce::String& path_or_ext, Preset* preset, bool ask, Completion done,
                                   const juce::String& default_name)
{
    auto* set = owner_of(preset);
    // As with motion, testing the set first keeps get_seq from being called on a null preset.
    if (set == nullptr || preset->get_seq() == nullptr)
    {
        if (done)
            done(false);
        return;
    }
    // Must match the "-Seq" root that load_single_synth_seq asks load_single_xml for.
    juce::XmlElement root(set_root(*set) + "-Seq");
    preset->get_seq()->store(root);
    // Index 4 with the name "Pad" gives "5-Pad_seq".
    const auto name = default_name.isNotEmpty() ? default_name
                                                : juce::String(preset->get_index() + 1) + "-" +
                                                      preset->get_name(false, true) + "_seq";
    save_single_xml(path_or_ext, "Seq", name, root, ask, std::move(done));
}
} // namespace nep_midi
