#pragma once

#include "app/Preset_Interface.h"
#include "app/SafeFile.h"
#include "app/Storage.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Preset.h"
#include "midi/patches/PresetAttributes.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace nep_midi
{
class MIDIProcessor;

/** An ordered list of patch slots cut into banks of equal size, with two temporary patches,
    the attribute overrides and optional per-slot files that are read on first use.

    Threads: message thread and the patch loader thread. `slot_lock` (recursive) is held for
    the whole check, read or creation of one slot's file in `get` and for `store`; names, menus
    and the name cache take no lock.

    Every view that lists slot names follows them through a `Names_Watch`: whatever renames a
    slot (a store, a rename, a swap, a paste, a transfer, a file read on any thread) reaches
    every watch, so no caller refreshes the views it happens to know about. */
class Presets : public nep_app::Presets_Interface, public nep_app::Storage_Base
{
public:
    /** Follows the slot names of one set: `changed` runs on the message thread after slots took
        other names, once for every change made since the last turn of the message loop. The
        watch ends with the watch or with the set, whichever goes first. Message thread. */
    class Names_Watch
    {
    public:
        explicit Names_Watch(std::function<void()> changed);
        ~Names_Watch();
        /** Follows `set` (null: none) in place of the set followed so far. */
        void watch(Presets* set);
        Presets* watched() const { return set.get(); }

    private:
        friend class Presets;
        std::function<void()> changed;
        juce::WeakReference<Presets> set;
        JUCE_DECLARE_NON_COPYABLE(Names_Watch)
    };

    struct FilterResults
    {
        std::vector<int> indices;
        juce::StringArray names;
        juce::StringArray texts;
        std::vector<int> a;
        std::vector<int> b;
        std::vector<int> c;
        std::vector<std::vector<int>> groups;
    };

    static constexpr const char* patch_tag = "Patch";
    static constexpr const char* root_prefix = "Tonvane-";
    static constexpr const char* bad_suffix = ".bad";

    Presets(const juce::String& set_name, const juce::String& patch_word, const juce::String& plural_word,
            int max_size, int sysex_category, int banks, int writable_banks, bool = false);
    ~Presets() override;

    // nep_app::Presets_Interface
    int size() const override { return (int) slots.size(); }
    Preset* get_temp_preset(int i) override { return temp[(size_t) (i == 1 ? 1 : 0)].get(); }
    Preset* get_restored_state_preset() override { return restored_state.get(); }
    Preset* get(bool) override;
    Preset* get(int index, bool make_current, bool load, bool alert) override;
    const Preset* get(int index, bool load) const override;
    void set_num(int max_size, int banks, int writable_banks) override;
    int get_max_size() const override { return max_size; }
    int get_num_banks() const override { return num_banks; }
    int get_num_write_banks() const override { return num_write_banks; }
    int get_sysex_cat() const override { return sysex_cat; }
    void set_sysex_cat(int category) override { sysex_cat = category; }
    void set_update_hashes(bool now) override;
    juce::String format_bank_and_patch(int bank, int patch, bool as_patch_name) const override;
    juce::String get_bank_name(int bank) const override;
    juce::String get_patch_name() const override { return patch_word; }
    juce::String get_plural_name() const override { return plural_word; }
    juce::StringArray get_names(int bank, bool with_prefix) const override;
    int get_current() const override { return current; }

    // The set's own hooks.
    virtual bool perform_conversion(const juce::XmlElement&) { return false; }
    virtual void extract_sounds(bool, std::function<void(int)>) {}
    virtual std::vector<int> extract_pattern(int) { return {}; }
    virtual bool reload(bool) { return false; }
    void restore(const juce::XmlElement& e) override;
    void store(juce::XmlElement& e) override;
    void store(juce::XmlElement& e, int first, int count);
    virtual juce::String get_category_param_name() const { return "/patch/category"; }
    virtual juce::String get_genre_param_name() const { return "/patch/genre"; }

    /** Makes the set the patch's owner (after resetting it to defaults with `reset`) and
        appends it as the last slot; the set takes ownership. */
    void add(Preset* p, bool reset);
    /** Gives the set its temporary patch i (0 or 1); the set takes ownership. */
    void set_temp_preset(int i, Preset* p);
    juce::String get_name(int index, const juce::String& name) const;
    std::vector<int> get_duplicates(bool fill) const;
    bool match_and_clauses(const Preset& p, const juce::StringArray& clauses) const;
    void get_presets_as_popup(juce::PopupMenu& menu, int first_id, bool titled) const;

    int get_per_bank_size() const { return num_banks < 2 ? max_size : max_size / num_banks; }
    const juce::String& get_set_name() const { return set_name; }
    int get_version() const { return version; }
    Preset_CustomAttributes& get_attributes()
    {
        return borrowed_attributes != nullptr ? *borrowed_attributes : *attributes;
    }
    const Preset_CustomAttributes& get_attributes() const
    {
        return borrowed_attributes != nullptr ? *borrowed_attributes : *attributes;
    }
    /** The set reads and writes `other`'s overrides instead of its own (not owned: `other`'s set
        outlives this one); null gives it its own back. */
    void borrow_attributes(Preset_CustomAttributes* other) { borrowed_attributes = other; }
    /** The slots' plain names in slot order, from the name cache (rebuilt once after a change). */
    juce::StringArray get_plain_names() const;
    const std::vector<std::unique_ptr<Preset>>& get_slots() const { return slots; }

    // Slot files.
    void set_slot_folder(const juce::File& folder) { slot_folder = folder.getFullPathName(); }
    const juce::String& get_slot_folder() const { return slot_folder; }
    juce::File get_slot_file(int index) const;
    /** Reads a slot file into `p`: root "Tonvane-" + set name (or + "-" + patch word), one Patch
        element. False when missing, unreadable or of another form. */
    bool read_slot_file(const juce::File& file, Preset& p, bool alert) const;
    /** Writes `p` as a slot file through a checked temporary file (not forced to the disk
        without `durable`: see `FileIO::write_file_safely`); `why` (optional) receives how it
        went. */
    bool write_slot_file(const juce::File& file, Preset& p, bool durable = true,
                         nep_app::Write_Result* why = nullptr) const;
    /** The single-patch document of `p`. */
    std::unique_ptr<juce::XmlElement> to_single_xml(Preset& p) const;

    /** Lets the collection's section operations read the current slot's values. */
    void attach_loaded_values(Parameters& params);
    /** Restores slot `index` from a "Patch" element of a set file (name, values). */
    void restore_slot(int index, const juce::XmlElement& element);

    /** A file that several instances of the program share (the favourites, a user bank): each
        slot's element text as the set last read it from there or wrote it, so that a write
        knows which slots this instance changed (`FileIO::save_shared_set`). Message thread. */
    struct Shared_Base
    {
        juce::File file;
        std::vector<juce::String> slots;
    };
    Shared_Base shared_base;

    juce::String bank_word{ "Bank" };
    juce::String bank_file_name;
    juce::String folder_word{ "patches" };
    bool slot_files = true;
    int restore_bank = -1;
    bool restore_auto_save = false;
    MIDIProcessor* midi_proc = nullptr; // not owned

    //==============================================================================
    // SysEx files chosen by the user (midi/PresetsFiles.cpp). Message thread.
    /** Reads a single-patch ".syx" file into temporary patch 0 and applies it with part
        `index`; `loaded` (optional) then receives the patch name. */
    void load_single_sysex(int index, std::function<void(const juce::String&)> loaded,
                           nep_app::Preset_Interface::Listener* listener);
    /** Reads a SysEx bank file (into `bank`, -1: the images' own order) or folder into the set
        and applies the current slot with part `part`. */
    void load_sysex_bank(bool folder, int part, nep_app::Preset_Interface::Listener* listener, int bank);

    //==============================================================================
    /** A slot took another name: the set's watches hear of it. Any thread. */
    void slot_renamed() { names_notice.triggerAsyncUpdate(); }

    //==============================================================================
    // Application start-up: empties the slot list (deleting its patches) before the stores
    // are filled again. Message thread.
    void clear_slots()
    {
        const std::lock_guard<std::recursive_mutex> hold(slot_lock);
        slots.clear();
        names_dirty = true;
    }

private:
    class Current_Values : public Parameters::Patch_Values
    {
    public:
        explicit Current_Values(const Presets& s) : set(s) {}
        bool get_val(const juce::String& name, int instance, int& value) const override;

    private:
        const Presets& set;
    };

    /** Tells the watches on the message thread. */
    struct Names_Notice : juce::AsyncUpdater
    {
        explicit Names_Notice(Presets& s) : set(s) {}
        ~Names_Notice() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override;
        Presets& set;
    };

    Preset* load_slot(int index, bool alert) const;
    void rebuild_names() const;

    juce::String set_name;
    juce::String patch_word;
    juce::String plural_word;
    juce::String slot_folder;
    mutable std::recursive_mutex slot_lock;
    int sysex_cat = 1;
    int current = 0;
    int max_size = 0;
    int num_banks = 1;
    int num_write_banks = 1;
    int version = 1;
    std::array<std::unique_ptr<Preset>, 2> temp;
    std::unique_ptr<Preset> restored_state;
    // Set on any thread (a patch renamed by a fetch on the MIDI input thread, by the loader
    // thread); the cache is read and rebuilt under `slot_lock`.
    mutable std::atomic<bool> names_dirty{ true };
    mutable juce::StringArray name_cache;
    std::unique_ptr<Preset_CustomAttributes> attributes;
    Preset_CustomAttributes* borrowed_attributes = nullptr;
    std::vector<std::unique_ptr<Preset>> slots;
    Current_Values current_values{ *this };
    std::vector<Names_Watch*> watches;  // message thread
    Names_Notice names_notice{ *this }; // after the watches: cancelled before they go

    JUCE_DECLARE_WEAK_REFERENCEABLE(Presets)
};
} // namespace nep_midi
