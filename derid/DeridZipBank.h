#pragma once

#include "app/BrowserDB_Interface.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace nep_app
{
class AudioApp_Interface;
}

namespace nep_midi
{
class Preset;
class Presets;
} // namespace nep_midi

namespace nep_tv::Derid::zip_bank
{
/** A bank file: one bank of 128 patches as a ZIP archive with the extension "derid". Entry k
    (0..127) is named with two lower-case hex digits of k, the patch name and ".patch" and
    holds the patch image with byte 0 set to 0x98; a last entry "list.xml" lists them. Only the
    ".patch" entries are read back.

    Bank files come from outside: a file is read whole into memory (at most `max_file_bytes`),
    every entry is checked (name, declared and actual size, target slot) and read before
    anything is changed, and one bad entry refuses the whole file. */
constexpr const char* extension = "derid";
constexpr const char* file_pattern = "*.derid";
constexpr const char* entry_suffix = ".patch";
constexpr const char* index_entry = "list.xml";
constexpr const char* index_root_tag = "list";
constexpr const char* index_item_tag = "patch";
constexpr juce::uint8 stored_first_byte = 0x98;
constexpr int patches_per_bank = 128;
constexpr int compression_level = 9;

constexpr juce::int64 max_file_bytes = 4 * 1024 * 1024;
constexpr juce::int64 max_entry_bytes = 64 * 1024;
constexpr int max_entries = 1024;

constexpr const char* load_title = "Load Derid Bank";
constexpr const char* save_title = "Save Derid Bank";
constexpr const char* cannot_open_text = "Cannot open for writing";
constexpr const char* cannot_read_text = "Cannot open for reading";
constexpr const char* cannot_write_text = "The bank file could not be written completely";
constexpr const char* too_large_text = "The file is too large for a bank file";
constexpr const char* not_a_bank_text = "The file is not a bank file";
constexpr const char* bad_name_text = "The bank file holds an entry whose name is not a patch slot";
constexpr const char* entry_too_large_text = "The bank file holds an entry that is too large";
constexpr const char* unreadable_entry_text = "The bank file holds an entry that cannot be read";
constexpr const char* outside_store_text = "The bank does not fit into the patch set";

/** The patch name with every character outside letters, digits and " -_.()+#&!," replaced
    by "_": an entry name never holds a path. */
juce::String safe_name(const juce::String& patch_name);

/** The entry name of patch k without ".patch": "0a" + safe name for k = 10. */
juce::String entry_stem(int k, const juce::String& patch_name);

/** The patch number an entry name gives: its first two characters as lower-case hex digits,
    below 128. -1 for any other name, or one that holds a path separator or control byte. */
int entry_number(const juce::String& entry_name);

/** One ".patch" entry that passed the checks. */
struct Patch_Entry
{
    int position = 0; // in the archive, counting every entry
    int number = 0;   // 0..127, from the name
    juce::MemoryBlock bytes;
};

/** A bank file read and checked; `error` is empty when it is usable. */
struct Contents
{
    juce::String error;
    std::vector<Patch_Entry> patches;

    bool ok() const { return error.isEmpty(); }
};

/** Reads the whole stream and checks every entry. A file without ".patch" entries is not a
    bank file. */
Contents read(juce::InputStream& in);
/** The same for a file; an error when it cannot be opened. */
Contents read(const juce::File& file);

/** The archive of bank `bank` of the store (each entry stamped with the clock's time). Empty
    when the bank does not lie within the store. */
juce::MemoryBlock build(nep_midi::Presets& store, int bank);

/** Writes bank `bank` of the store to `target` through a checked temporary file; the old file
    stays until the new one is complete. Any failure is shown in an alert and answers false.
    Message thread. */
bool write(nep_midi::Presets& store, int bank, const juce::File& target);

/** The bank writer of one store and bank: what a save chooser calls with the target file.
    The store must outlive it. */
std::function<bool(const juce::File&)> make_writer(nep_midi::Presets& store, int bank);

/** Copies an entry into the patch's image (the rest zero, extra bytes dropped), clears its
    values and name and lets it take them from the image. */
void take_image(nep_midi::Preset& patch, const juce::MemoryBlock& bytes);

/** Hands every patch of a checked bank file to the database as entries of `file` with folder
    number `source`, decoding each into `scratch` (its category set when the set's category
    parameter has an image offset). Returns the number the database accepted. Any thread. */
int scan(const Contents& contents, const juce::File& file, int source, nep_midi::Preset& scratch,
         nep_app::BrowserDB_Interface& db);

/** Loads a checked bank file into bank `bank` of the store and auto-saves each slot through
    `app` (may be null). False, with nothing changed, when a slot would lie outside the store;
    `error` then says why. */
bool load(const Contents& contents, nep_midi::Presets& store, int bank, nep_app::AudioApp_Interface* app,
          juce::String& error);

/** What the application's bank reader works with. */
struct Lib_Context
{
    nep_midi::Preset* scratch = nullptr;        // the main set's temporary patch 0
    nep_app::BrowserDB_Interface* db = nullptr; // the edition's patch database (scan mode)
    nep_app::AudioApp_Interface* app = nullptr; // auto-save (load mode)
};

/** Reads the bank file `file` from `in` (not owned). Scan mode hands its patches to the
    database and returns the number accepted, or -1 when the file was refused. Load mode fills
    bank `bank` of `store` and returns the number of patches loaded, or shows a refused file's
    reason in an alert and returns 0 (it then runs on the message thread). */
int load_or_scan_lib(const Lib_Context& context, bool scan_mode, const juce::File& file,
                     juce::InputStream* in, int source, nep_midi::Presets* store, int bank);

/** The database's scan function for "*.derid" files. A file that cannot be opened or is
    refused answers (false, 0): the database then lists it among the files it could not scan. */
nep_app::BrowserDB_Interface::ScanFn make_scan_fn(nep_app::BrowserDB_Interface& db);

/** The database's load function: loads entry `position` of the entry's bank file into the
    patch. False when the file cannot be read or refused, or the position names no patch. */
nep_app::BrowserDB_Interface::LoadFn make_load_fn();
} // namespace nep_tv::Derid::zip_bank
