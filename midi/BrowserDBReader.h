#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace nep_audio_app::browser_db
{
/** Where a patch image lies in a SysEx record and where its name field is. */
struct ImageLayout
{
    int header_length = 0;               // bytes in front of the image in one record
    int image_length = 0;                // 0: no SysEx patch files are read
    int record_length = -1;              // -1: header + image + one closing byte
    std::vector<uint8_t> header_pattern; // 0xFF any byte, 0xFE ends the comparison as a match
    int name_offset = -1;                // name field inside the image; -1: none
    int name_length = 0;
    int category_offset = -1; // image byte holding the patch category; -1: none
    int genre_offset = -1;

    int record_size() const { return record_length >= 0 ? record_length : header_length + image_length + 1; }
};

/** What the reader needs to know of the patch set whose patches the database indexes. */
struct ReadContext
{
    ImageLayout layout;
    juce::String set_name;             // XML roots are "Tonvane-" + set name
    juce::String patch_word = "Patch"; // single-patch files may use "Tonvane-" + set + "-" + word
    int per_bank = 0;                  // patches indexed from one SysEx bank file
    // "Parameters" attributes of the category and genre (patch word + "_" + short name)
    juce::String category_attribute = "Patch_category";
    juce::String genre_attribute = "Patch_genre";
};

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

/** The one step that turns a file's bytes into the patches the database stores: SysEx files
    (".syx", any letter case) by the image layout, every other file as patch XML. The patch
    model takes this over once patches can decode themselves. Any thread. */
ReadResult read_patch_file(const juce::File& file, const juce::MemoryBlock& bytes,
                           const ReadContext& context);

/** The SHA-256 digest of the bytes as 64 lower-case hexadecimal digits. */
juce::String image_id(const void* data, size_t size);

/** Compares a header pattern with the start of the data. */
bool header_matches(const uint8_t* data, size_t size, const std::vector<uint8_t>& pattern);

/** The text of the image's name field: up to the first zero byte, trailing blanks removed. */
juce::String read_name_field(const uint8_t* image, const ImageLayout& layout);

/** Tag comparison without regard to case. */
inline bool has_tag(const juce::XmlElement& e, const juce::String& tag)
{
    return e.getTagName().equalsIgnoreCase(tag);
}

/** Whether a file name is a SysEx file's. */
bool is_sysex_name(const juce::String& file_name);
} // namespace nep_audio_app::browser_db
