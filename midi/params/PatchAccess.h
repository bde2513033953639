#pragma once

// What randomise and morph need of a stored patch, of the patch set in use and of the patch
// database. The patch model implements these; tests use small in-memory patches.
#include "midi/params/ParameterSupport.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

namespace nep_midi
{
/** What a load of a patch image gives: its values and texts by parameter name, and its name. */
struct Image_Values
{
    std::map<juce::String, int> values;
    std::map<juce::String, juce::String> texts;
    juce::String name;
};

/** One stored patch: values by key, its name and its SysEx image. Message thread. */
class Patch_Access
{
public:
    virtual ~Patch_Access() = default;

    /** The value stored under `name`, or `unset_value` when the patch holds none. */
    virtual int get_val(const juce::String& name) const = 0;
    virtual void set_val(const juce::String& name, int value) = 0;
    virtual void set_text(const juce::String& name, const juce::String& text) = 0;
    virtual void set_name(const juce::String& name) = 0;

    /** Rewrites the SysEx image from the stored values. */
    virtual void refresh_image() = 0;
    /** The SysEx image; null or size 0 when the patch has none. */
    virtual const juce::uint8* get_image_data() const = 0;
    virtual int get_image_size() const = 0;
    /** The part of the image (its registration), -1 when unknown. */
    virtual int get_image_part() const = 0;
    /** The name field of the image. */
    virtual juce::String get_image_name() const = 0;
    /** The image read as a patch load reads it (one decoder for every reader); empty without
        an image. */
    virtual Image_Values image_values() const = 0;

    /** The stored value, 0 when the patch holds none. */
    int get_val0(const juce::String& name) const
    {
        const int v = get_val(name);
        return v == unset_value ? 0 : v;
    }
};

/** The patch set in use. Message thread. */
class Patch_Set_Access
{
public:
    virtual ~Patch_Set_Access() = default;
    virtual int size() const = 0;
    /** Patch `index`, null outside the set. */
    virtual Patch_Access* get(int index) = 0;
    /** The name of patch `index` as the store shows it. */
    virtual juce::String get_name(int index) = 0;
};

/** The patch database. Message thread. */
class Patch_Database_Access
{
public:
    virtual ~Patch_Database_Access() = default;
    virtual int size() const = 0;
    /** One patch drawn at random; null when the database yields none. */
    virtual std::shared_ptr<Patch_Access> load_random_preset() const = 0;
};
} // namespace nep_midi
