#pragma once

#include "midi/db/BrowserDBPatchXml.h"
#include "midi/files/FileIO.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nep_midi
{
class Parameter;
class Preset;
} // namespace nep_midi

namespace nep_audio_app::browser_db
{
/** One patch read from a file. */
struct ScannedPatch
{
    juce::String name;
    juce::String id;
    int offset = -1; // -1: the file holds this patch alone
    int category = -1;
    int genre = -1;
};

struct ReadResult
{
    enum class Status
    {
        read,    // the patches below (possibly none) are the file's
        skipped, // not a file of this patch set; nothing to report
        rejected // not readable as patches for this synth
    };

    Status status = Status::rejected;
    std::vector<ScannedPatch> patches;
};

/** Turns a patch file's bytes into database entries by decoding every patch into one patch
    object: SysEx files (".syx", any letter case) through the patch's image description, every
    other file as patch XML restored into the patch and converted to its image. The id of a
    patch is the digest of its image. The reader uses the patch alone: one reader per thread,
    on a patch no other thread touches. */
class Patch_Reader
{
public:
    /** `patch` must belong to the set whose files are read (its owner); without an owner no XML
        root matches and SysEx banks hold no patch. */
    explicit Patch_Reader(nep_midi::Preset& patch);

    ReadResult read(const juce::File& file, const juce::MemoryBlock& bytes);

    /** The two halves of reading an XML file. JUCE's parser takes one process-wide lock for
        every element and attribute name: several threads parsing at once wait on each other
        far longer than one thread parsing alone takes. */
    static std::unique_ptr<juce::XmlElement> parse(const juce::MemoryBlock& bytes);
    /** `root` null: text that is not XML. */
    ReadResult read_xml(const juce::XmlElement* root);
    /** An XML file's bytes: plain patch XML without juce::XmlElement (and without JUCE's
        lock), anything else through `parse` and `read_xml`. The entries are the same either way. */
    ReadResult read_xml(const juce::MemoryBlock& bytes);
    ReadResult read_sysex(const juce::MemoryBlock& bytes);
    /** False when `read_sysex` rejects every file whatever its bytes (no image length or no
        header pattern to tell a patch by): such files need not be read. */
    bool reads_sysex() const;

    /** Fills the patch from one "Patch" element as a fresh patch would hold it (values not in
        the element at their defaults, no kept image regions of an earlier patch) and names it. */
    static void restore_patch(nep_midi::Preset& patch, const juce::XmlElement& element,
                              const juce::String& name);

    /** Category and genre of a patch: the values of its set's category and genre parameters,
        -1 where absent or negative. */
    static std::pair<int, int> attributes_of(const nep_midi::Preset& patch);

private:
    /** Takes the image bytes at `image` into the patch and describes it. */
    ScannedPatch from_image(const uint8_t* image, int offset);
    /** The patch as it stands, with its image built from its values. */
    ScannedPatch from_values(const juce::String& name, int offset);
    ScannedPatch describe(const juce::String& name, int offset) const;
    /** `restore_patch` for a "Patch" element of plain patch XML. */
    void restore_plain(const Patch_Xml::Patch& element, const juce::String& name);
    /** The parameter an attribute of a "Parameters" element sets, as the patch's restore
        looks it up; remembered per attribute name. */
    nep_midi::Parameter* param_for(std::string_view attribute);

    nep_midi::Preset& patch;
    nep_midi::FileIO::Image_Layout layout;
    juce::String set_root, single_root; // "Tonvane-" + set name, and + "-" + patch word
    juce::String category_name, genre_name;
    int per_bank = 0;
    bool full_names = true; // the "preset_storage_use_full_xml_name" switch
    Patch_Xml plain;

    /** Every value name of the collection in the values map's order, and per patch version the
        defaults that Preset::set_defaults writes: restoring a plain patch fills one slot per name
        and then walks the map once. */
    struct Value_Slot
    {
        int value = 0;
        bool set = false;
    };
    void build_value_table();
    const std::vector<Value_Slot>& defaults_for(int version);
    bool table_built = false;
    std::vector<juce::String> value_names;                                // sorted
    std::unordered_map<const nep_midi::Parameter*, size_t> rank_of_param; // into value_names
    std::vector<const nep_midi::Parameter*> default_params;
    std::unordered_map<int, std::vector<Value_Slot>> defaults_by_version;
    std::vector<Value_Slot> slots;
    std::deque<std::string> attribute_names; // the keys below point into these
    std::unordered_map<std::string_view, nep_midi::Parameter*> params_by_attribute;
    /** The attributes of the last "Parameters" element by position: files from one writer
        list them in one order, so one comparison usually replaces the look-up. */
    struct Seen_Attribute
    {
        std::string name;
        nep_midi::Parameter* param = nullptr;
        size_t rank = 0; // into value_names; `no_rank` when the parameter has none
    };
    static constexpr size_t no_rank = ~(size_t) 0;
    std::vector<Seen_Attribute> seen_attributes;
    Seen_Attribute scratch_attribute; // one beyond those kept
    const Seen_Attribute& attribute_at(size_t position, std::string_view attribute);
};

/** The SHA-256 digest of the bytes as 64 lower-case hexadecimal digits. */
juce::String image_id(const void* data, size_t size);

/** Compares a header pattern with the start of the data: 0xFF matches any byte, 0xFE ends the
    comparison as a match; data shorter than the compared part does not match. */
bool header_matches(const uint8_t* data, size_t size, const std::vector<uint8_t>& pattern);

/** Tag comparison without regard to case. */
inline bool has_tag(const juce::XmlElement& e, const juce::String& tag)
{
    return e.getTagName().equalsIgnoreCase(tag);
}

/** Whether a file name is a SysEx file's. */
bool is_sysex_name(const juce::String& file_name);
} // namespace nep_audio_app::browser_db
