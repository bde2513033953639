/*
 * Abstract views of a single patch and of a banked set of patches, which let callers work through
 * pointers and references without the concrete classes. A set hands out its patches through the
 * `get` family, and a patch is then read, renamed, copied or exchanged through its own interface.
 * Category, genre and rating have setters that take a separate save flag.
 */
#pragma once

#include "app/Storage.h"

#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace nep_app
{
/** One patch as panels, the browser and the application see it. */
class Preset_Interface
{
public:
    /** Hears that a patch was applied to the panels or renamed. Message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void preset_changed(int category, int index, const juce::String name, bool, bool) = 0;
        virtual void preset_renamed(int category, int index, const juce::String name) = 0;
    };

    virtual ~Preset_Interface() = default;
    virtual juce::String get_name(bool with_prefix, bool flag) const = 0;
    virtual void set_name(const juce::String& name, bool into_image) = 0;
    virtual int from_sysex(bool take_name, bool flag, int category) = 0;
    virtual int to_sysex(bool a, bool b) = 0;
    // The order of the two flags matters: both are bool, so exchanging them still compiles.
    virtual int save_gui(int index, bool dirty_only, bool refresh_dirty_state) = 0;
    virtual void set(const Preset_Interface& other, bool) = 0;
    // Unlike `set`, which takes a const source, this takes a mutable reference, as the other patch
    // may change too.
    virtual void swap(Preset_Interface& other) = 0;
    virtual int get_val(const juce::String& name, int index, juce::String prefix) const = 0;
    virtual int get_val0(const juce::String& name, int index, juce::String prefix) const = 0;
    // The caller chooses `def`; `get_val` and `get_val0` take no such fallback and return a plain
    // int, with no separate sign of failure.
    virtual int get_val_with_default(const juce::String& name, int def) const = 0;
    virtual void set_category(int value, bool as_param, bool all_same_name, bool save) = 0;
    virtual void set_genre(int value, bool as_param, bool all_same_name, bool save) = 0;
    // The second argument here is `save`, whereas in `set_category` and `set_genre` that position
    // is `as_param` and `save` comes last.
    virtual void set_rating(int value, bool save) = 0;
    virtual void dump_vals(const juce::String&, const juce::String&) const = 0;
    virtual int get_category(bool from_param) const = 0;
    virtual int get_genre(bool from_param) const = 0;
    virtual int get_rating() const = 0;
    virtual juce::String get_attribute(const juce::String& key, const juce::String& def) const = 0;
    virtual bool has_attribute(const juce::String& key) const = 0;
};

/** A patch set in banks as panels and the application see it. Indices are the caller's to keep
    below `size()`. */
class Presets_Interface
{
public:
    virtual ~Presets_Interface() = default;
    virtual int size() const = 0;
    virtual Preset_Interface* get_temp_preset(int i) = 0;
    virtual Preset_Interface* get_restored_state_preset() = 0;
    // A call with a lone integer lands here, since the other overloads need more arguments:
    // `get(3)` converts 3 to true and does not fetch patch 3.
    virtual Preset_Interface* get(bool) = 0;
    virtual Preset_Interface* get(int index, bool make_current, bool load, bool alert) = 0;
    // Also chosen for `get(3, true)` on a non-const set, so the result is a pointer to const; a
    // patch to be modified needs the four-argument form.
    virtual const Preset_Interface* get(int index, bool load) const = 0;
    virtual void set_num(int max_size, int banks, int writable_banks) = 0;
    virtual int get_max_size() const = 0;
    virtual int get_num_banks() const = 0;
    virtual int get_num_write_banks() const = 0;
    virtual int get_sysex_cat() const = 0;
    virtual void set_sysex_cat(int category) = 0;
    virtual void set_update_hashes(bool now) = 0;
    virtual juce::String format_bank_and_patch(int bank, int patch, bool as_patch_name) const = 0;
    virtual juce::String get_bank_name(int bank) const = 0;
    virtual juce::String get_patch_name() const = 0;
    virtual juce::String get_plural_name() const = 0;
    virtual juce::StringArray get_names(int bank, bool with_prefix) const = 0;
    virtual int get_current() const = 0;
};
} // namespace nep_app
