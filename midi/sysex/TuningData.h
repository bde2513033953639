#pragma once

#include "app/Storage.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace nep_app
{
class AppState;
}

namespace nep_midi
{
/** Tuning tables: which note each of the 128 keys plays and how far above it. */
struct TuningData
{
    /** One 128-key table with a name, kept in the settings under "tuning_" + slot.
        No lock: its users serialise access. */
    class TuningTable : public nep_app::Properties_Storage_Interface
    {
    public:
        struct Entry
        {
            int key = 0;
            int note = 0; // target note, 0..127
            int fine = 0; // raise above the note in 1/256 semitone, 0..255
        };

        static constexpr int num_keys = 128;
        static constexpr const char* settings_prefix = "tuning_";

        /** Bytes a dump needs after F0 to hold its last entry byte (position 404). */
        static constexpr int dump_body_min = 405;

        TuningTable(nep_app::AppState* settings = nullptr, int slot = -1);

        /** Every entry to identity (key k plays note k, fine 0); name and flag unchanged. */
        void clear();

        /** "name;" (with the name) then "k:note:fine;" for every entry that is not identity. */
        juce::String get_storage_data(bool with_name) const;
        /** Applies a storage text; notes are clamped to 0..127 and fines to 0..255, keys outside
            0..127 are skipped. */
        void parse_storage_data(const juce::String& text, bool with_name);

        /** Reads "tuning_<slot>" from the settings, when present. */
        void restore() override;
        /** Writes "tuning_<slot>" and saves the settings at once; nothing for slot -1, without
            settings or with an empty storage text. */
        void store() const override;
        /** Sets the attribute "tuning" of `e` to the storage text without the name. */
        void store(juce::XmlElement& e) const;

        /** Fills name and entries from a received bulk dump; `data` points at the byte after F0
            and holds `length` bytes. False, and nothing changed, when the dump is too short to
            hold every entry. */
        bool parse_sysex_buf(const juce::uint8* data, int length);

        nep_app::AppState* settings = nullptr; // not owned
        int slot = -1;
        bool received = false; // set when the table arrives from the synth
        bool modified = false; // edited or received since it was last saved
        juce::String name;
        std::array<Entry, num_keys> entries;
    };
};
} // namespace nep_midi
