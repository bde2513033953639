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
/** Tuning tables: which note each of the 128 keys plays and how far above it.

    A row value in cents is measured from the key's own note in equal temperament:
    cents = 100 (target - key) + 100 (fine - fine_min) / R, with R = fine_max - fine_min + 1
    fine steps per semitone. */
struct TuningData
{
    /** Hears edits of the live table. Message thread only. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Entry `note` of the live table now plays `target` raised by `fine`; `slot` is the
            editor's shown slot and is passed through only. */
        virtual void tuning_settings_changed(int slot, int note, int target, int fine) = 0;
    };

    /** The range of an entry's fine value. */
    struct Fine_Range
    {
        int min = 0;
        int max = 0;
        /** Fine steps per semitone, at least 1. */
        int steps() const { return max >= min ? max - min + 1 : 1; }
    };

    /** Target note and fine value of one entry. */
    struct Target
    {
        int note = 0;
        int fine = 0;
        bool operator==(const Target& o) const { return note == o.note && fine == o.fine; }
    };

    /** Cents are clamped to this many either way before they are rounded to fine steps. */
    static constexpr double cents_limit = 12800.0;

    /** The row value of key `key` playing `target` raised by `fine`. */
    static double cents_of(int key, int target, int fine, Fine_Range range);
    /** The entry nearest to `cents` for key `key`: the cents in fine steps rounded half to even,
        saturating at note 0 with the lowest fine and at note 127 with the highest. A value that
        is not a number counts as 0. */
    static Target target_for_cents(double cents, int key, Fine_Range range);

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

        /** `name` without the characters that separate the fields of the storage text. */
        static juce::String storable_name(const juce::String& name);

        /** Bytes a dump needs after F0 to hold its last entry byte (position 404). */
        static constexpr int dump_body_min = 405;

        TuningTable(nep_app::AppState* settings = nullptr, int slot = -1);

        /** Every entry to identity (key k plays note k, fine 0); name and flag unchanged. */
        void clear();

        /** "name;" (with the name, made storable) then "k:note:fine;" for every entry that is not
            identity. */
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
        bool modified = false; // edited or received since it was last saved (`tuning_changed`)
        juce::String name;
        std::array<Entry, num_keys> entries;
    };

    /** The row values of a table's 128 entries (entry i counts as key i, whatever its key field). */
    static std::vector<double> table_offsets(const TuningTable& table, Fine_Range range);
};
} // namespace nep_midi
