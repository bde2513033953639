#pragma once

#include "app/Preset_Interface.h"
#include "app/Storage.h"
#include "midi/params/CodePointLess.h"
#include "midi/patches/MotionData.h"
#include "midi/patches/PresetValues.h"
#include "midi/patches/SynthSeqData.h"
#include "midi/sysex/SysexBuffer.h"

#include <juce_events/juce_events.h>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace nep_midi
{
class MIDIProcessor;
class Parameter;
class Parameters;
class Presets;

/** One patch in memory: parameter values (kept by slot of the collection's shared value names,
    read by name or by slot), its SysEx image, the fixed regions of that
    image, eight XY slots, the virtual macro names and optional motion and step-sequence data.
    A set (`Presets`) usually creates and owns it.

    Threads: message thread, except that `load_gui`, `restore` and the conversions may run on
    the patch loader thread while it fills a set. The details-update queue is guarded by
    `details_lock`; `handleAsyncUpdate` drains it on the message thread. */
class Preset : public nep_app::Preset_Interface, public nep_app::Storage_Base, public juce::AsyncUpdater
{
public:
    using Image = Sysex_Buffer;

    static constexpr int no_value = (int) 0x80000001;
    static constexpr int num_xy_slots = 8;
    static constexpr int num_vmacro_names = 8;
    static constexpr const char* empty_name = "<Empty>";

    class Listener : public nep_app::Preset_Interface::Listener
    {
    };

    /** One XY pad axis of a patch's mapping (slot = 2 x pad + axis, X first). */
    struct XYSlot
    {
        juce::int32 id = -1; // position in the main window's list of XY-mappable names; -1: free
        juce::int32 min = 0; // percent of the parameter's range; above max reverses the axis
        juce::int32 max = 100;
        bool inv = false;
        bool operator==(const XYSlot& o) const
        {
            return id == o.id && min == o.min && max == o.max && inv == o.inv;
        }
    };
    using XYSlots = std::array<XYSlot, num_xy_slots>;

    /** The attribute form of XY slots: "id_i" (id + 1), "min_i", "max_i", "inv_i" (1) for each
        mapped slot i. `skip_zero` leaves out a min or max of 0 and a false inv. */
    static void write_xy_slots(const XYSlots& slots, juce::XmlElement& e, bool skip_zero);
    /** Reads the attribute form into the slots that have an "id_i"; the others keep their
        entries. A negative id frees the slot; an id naming no listed parameter is kept. Range
        ends are clamped to 0..100 (absent: 0), a reversed range kept. */
    static void read_xy_slots(XYSlots& slots, const juce::XmlElement& e);

    struct PresetData
    {
        Preset_Values vals; // by slot of the collection's value names; iterates in code-point order
        std::map<juce::String, juce::String> text_vals;
        XYSlots xy;
    };

    struct FixedSysexData
    {
        juce::int32 start = 0;
        std::vector<juce::uint8> data;
    };

    struct PresetDetailsUpdate
    {
        nep_app::Preset_Interface::Listener* listener = nullptr;
        juce::String name;
        int index = -1;
        int category = 0;
    };

    struct LoadGUIOptions
    {
        int part_index = 0;
        Listener* preset_listener = nullptr;
        bool force_changed = false;
        bool update_now = false;
        bool load_excluded = false;
        bool reset_preset_val = false;
    };

    /** `midi` must not be null; its parameter collection becomes the patch's. */
    Preset(MIDIProcessor* midi, int index, const juce::String& name, const juce::String& buffer_name,
           bool = false);
    ~Preset() override;

    // Values.
    bool has_val(const juce::String& name) const;
    int get_val(const juce::String& name, int index, juce::String prefix) const override;
    int get_val0(const juce::String& name, int index, juce::String prefix) const override;
    int get_val_with_default(const juce::String& name, int def) const override;
    bool set_val(const juce::String& name, int value, bool check, bool = false);
    bool set_val(const juce::String& name, const juce::String& value, bool check, bool = false);
    void dump_vals(const juce::String&, const juce::String&) const override {}

    // Name and labels.
    juce::String get_name(bool with_prefix = false, bool flag = true) const override;
    void set_name(const juce::String& name, bool into_image) override;
    virtual juce::String get_preset_prefix(int index, bool) const;
    virtual juce::String get_preset_name(int index, bool) const;
    virtual juce::String get_preset_display_name(int index) const { return get_preset_name(index, true); }

    // SysEx image.
    int from_sysex(bool take_name, bool flag, int category) override;
    int to_sysex(bool, bool) override;
    void set_attribs_from_sysex();

    // Copying.
    void set(const nep_app::Preset_Interface& other, bool = false) override;
    void swap(nep_app::Preset_Interface& other) override;

    // Defaults.
    virtual int set_defaults(juce::String name, bool only_dirty, bool apply, bool check, int instance,
                             int version);
    virtual int get_default_val(const Parameter* p, int version) const;
    /** What a patch read whole from a file starts from: no values (each reads as its default),
        no text values, XY mapping, virtual macro names, kept image regions, motion or step
        data. The name and the image bytes stay. */
    void clear_for_read();
    virtual int convert_preset_val(const Parameter*, int, int value) const { return value; }
    virtual bool process_set_default(const Parameter*) const { return true; }
    virtual juce::String mangle_param_name(const juce::String& name) const { return name; }
    virtual juce::String massage_param_name(juce::String name, int) const { return name; }
    virtual void load_sub_preset(const nep_app::Preset_Interface&) {}
    virtual void save_sub_preset(nep_app::Preset_Interface&) {}

    // Attributes and overrides.
    void set_category(int value, bool as_param, bool all_same_name, bool save) override;
    void set_genre(int value, bool as_param, bool all_same_name, bool save) override;
    void set_rating(int value, bool save) override;
    int get_category(bool from_param) const override;
    /** The category the editor takes when the patch is loaded: its own category value, else the
        category parameter's default; -1 when the collection has no category parameter. */
    int get_loaded_category() const;
    int get_genre(bool from_param) const override;
    int get_rating() const override;
    juce::String get_attribute(const juce::String& key, const juce::String& def) const override;
    bool has_attribute(const juce::String& key) const override;

    // Applying to and capturing from the live parameters.
    virtual int load_gui(const LoadGUIOptions& options, bool = false);
    /** The value `load_gui` gives `p` from this patch: the stored one, the default when there is
        none, 0 (or the default) for a stored value outside the range. */
    int loaded_value(const Parameter& p) const;
    /** A patch of the same kind on the same engine, in no set, to decode this one's image into
        without touching it. */
    virtual std::unique_ptr<Preset> make_scratch() const;
    /** Whether `load_gui` for the part `part_index` sets the parameter from this patch. */
    bool loads(const Parameter& p, int part_index, bool load_excluded) const;
    int save_gui(int index, bool dirty_only, bool refresh_dirty_state) override;
    void load_vmacros();

    // The "Patch" element's content.
    void restore(const juce::XmlElement& e) override;
    void store(juce::XmlElement& e) override;

    //==============================================================================
    nep_app::Presets_Interface* get_owner() const { return m_owner; }
    void set_owner(nep_app::Presets_Interface* owner) { m_owner = owner; }
    MIDIProcessor* get_midi_processor() const { return m_midi_proc; }
    Parameters* get_parameters() const { return m_params; }
    int get_index() const { return m_index; }
    void set_index(int index) { m_index = index; }
    bool is_temp() const { return m_temp; }
    void set_temp(bool temp) { m_temp = temp; }
    bool is_loaded() const { return m_loaded.load(); }
    void set_loaded(bool loaded) { m_loaded = loaded; }
    /** The SysEx category of the patch kind, carried by its image. */
    int get_sysex_category() const { return m_sysex_buf.part; }

    Image& get_sysex_buf() { return m_sysex_buf; }
    const Image& get_sysex_buf() const { return m_sysex_buf; }
    PresetData& get_data() { return m_data; }
    const PresetData& get_data() const { return m_data; }
    juce::StringArray& get_vmacro_names() { return m_vmacro_names; }
    const juce::StringArray& get_vmacro_names() const { return m_vmacro_names; }
    std::vector<FixedSysexData>& get_fixed_sysex_data() { return m_fixed_sysex_data; }
    const std::vector<FixedSysexData>& get_fixed_sysex_data() const { return m_fixed_sysex_data; }
    MotionData* get_motion() const { return m_motion.get(); }
    SynthSeqData* get_seq() const { return m_seq.get(); }

protected:
    /** The category (`genre` false) or genre, as a patch value or as an override of the set. */
    void set_attribute_value(bool genre, int value, bool as_param, bool all_same_name, bool save);
    /** The category (`genre` false) or genre, as a patch value (-1: none) or as an override of
        the set (0: none). */
    int get_attribute_value(bool genre, bool from_param) const;

    void handleAsyncUpdate() override;

    Presets* owner_set() const;
    bool get_switch(const juce::String& name, bool def) const;
    /** True when the image declares a kept fixed region starting at `start`. */
    bool is_fixed_region(int start) const;
    /** The image regions whose bytes a patch keeps (fixed runs of mode 1). */
    std::vector<Sysex_Buffer::FixedSysexData> kept_regions() const;
    /** The set's name cache is stale; its name watches hear of it when the name is no longer
        `before`. */
    void notify_owner_names_changed(const juce::String& before) const;

    nep_app::Presets_Interface* m_owner = nullptr; // not owned
    MIDIProcessor* m_midi_proc = nullptr;          // not owned
    int m_index = 0;
    juce::String m_name;
    bool m_temp = false;
    Image m_sysex_buf;
    Parameters* m_params = nullptr; // not owned
    std::unique_ptr<MotionData> m_motion;
    std::unique_ptr<SynthSeqData> m_seq;
    PresetData m_data;
    juce::StringArray m_vmacro_names;
    std::vector<PresetDetailsUpdate> m_details_updates; // guarded by details_lock
    std::vector<FixedSysexData> m_fixed_sysex_data;
    std::atomic<bool> m_loaded{ false };
    std::mutex details_lock;

    JUCE_DECLARE_NON_COPYABLE(Preset)
};
} // namespace nep_midi
