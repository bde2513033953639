#pragma once

// The XY panel: four pad units and the table that says which parameter each of their eight axes
// drives, within which range and in which direction. Two such tables (mapping sets) exist: the
// global one, the user's, kept in the settings ("xy_global", element `GlobalXY`), and the
// per-patch one, which the main window copies from and into each patch's eight XY slots. One set
// is in use at a time; after every start it is the per-patch set.
//
// A set's id is a position in `names`, the list of XY-mappable parameter names that the main
// window fills once, in the collection's order, before `init`; stored ids stay valid only while
// that list does not change.
//
// The main window owns the panel and shows it in its sub panel's XY modes; the performance page
// borrows it (`pads_per_row`, `show_map_copy`). Message thread only.
#include "app/Storage.h"
#include "gui/panels/UIComponent_Base.h"
#include "gui/perform/Remote_Interface.h"
#include "gui/perform/XYPadRules.h"
#include "gui/perform/XYUI.h"
#include "gui/widgets/MyTextButton.h"

#include <array>

namespace nep_gui
{
class XYPanel : public UIComponent_Base,
                public nep_app::Storage_Base,
                public Remote_Interface,
                public juce::Button::Listener
{
public:
    /** Random assignments the pads may offer; the main window answers. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual juce::StringArray xyp_get_rand_assignments() const = 0;
        virtual const nep_midi::Parameter* xyp_get_rand_assignment(const juce::String& name, bool) const = 0;
    };

    static constexpr int num_pads = xy_rules::num_pads;
    static constexpr int num_slots = xy_rules::num_slots;
    static constexpr const char* component_name = "XYPanel";
    static constexpr const char* element_name = "xy_global";
    static constexpr const char* global_tag = xy_rules::global_tag;

    using Slots = xy_rules::Slots;

    XYPanel();
    ~XYPanel() override;

    /** Keeps the window and the engine, then readies the units and binds each pad's automation
        sliders to its performance parameters. */
    void init(MainGUI_Base* main_gui, nep_midi::MIDIProcessor* midi_proc) override;

    /** Starts mapping an axis: the next control selected goes there (pad -1 ends mapping);
        `random` maps a random listed parameter at once. The combo box is not used. */
    void map(int pad, bool y_axis, juce::ComboBox*, bool random);
    /** Maps the parameter at `position` of `names` onto an axis of the set in use (-1 frees it).
        False, and nothing changed, for a position or parameter that cannot be mapped.
        `keep_clean`: the change does not count as an edit of the patch. */
    bool map_control(int pad, bool y_axis, int position, bool keep_clean);
    /** Maps the parameter named `name` in the named set, whichever is in use; nothing for a
        name not in `names`. */
    void map_control(bool global, int pad, bool y_axis, const juce::String& name);
    /** A name in quotes would otherwise convert to the bool of the overload above. */
    void map_control(bool global, int pad, bool y_axis, const char* name)
    {
        map_control(global, pad, y_axis, juce::String(name));
    }
    /** Frees an axis of the set in use. */
    void unmap(int pad, bool y_axis);
    /** The parameters of the named set, X then Y of pads 1 to 4; null for a free axis or an id
        naming no parameter. */
    std::vector<const nep_midi::Parameter*> get_mapped(bool global) const;
    bool control_selected(juce::Component* control, MappingMode, int, int) override;
    /** Puts a set in use and applies it to the pads; never counts as an edit of the patch. */
    void use_global(bool global, bool update_host);
    bool is_global() const { return global_in_use; }
    /** The pads' map controls and the "Copy" button. */
    void show_map_copy(bool show_map, bool show_copy);
    /** Records an axis's invert flag in the set in use. */
    void invert(int pad, bool y_axis, bool inverted);
    /** Every pad's reset point; -1 keeps a pad's current position on that axis. */
    virtual void set_reset_vals(int x, int y);

    /** Writes the global set as a `GlobalXY` child of `parent`. */
    void store(juce::XmlElement& parent) override;
    /** Reads the global set from the `GlobalXY` child of `parent`; none leaves it. The pads
        take it when it is next put in use. */
    void restore(const juce::XmlElement& parent) override;
    bool host_update(nep_midi::Parameter*) override { return false; }
    bool long_press_clicked(juce::Component* c) override;
    bool option_button_clicked(juce::Component*, const juce::String&) override { return false; }
    void buttonClicked(juce::Button* button) override;
    void resized() override;
    void paint(juce::Graphics&) override {}
    void visibilityChanged() override {}

    /** The set in use. */
    Slots& slots_in_use() { return global_in_use ? global_slots : patch_slots; }
    /** A user edit of pad `pad`'s mapping: with the per-patch set in use the unit's changed
        flag rises and the patch shows as edited. */
    void mark_edited(int pad);
    /** The colour of an axis's name for parameter `p`: its own, or white when it has none. */
    static juce::Colour axis_colour(const nep_midi::Parameter& p);

    /** The parameter names a set's ids index, filled by the main window before `init`. */
    juce::StringArray names;
    int pads_per_row = num_pads; // any other value: two rows of two
    Slots global_slots;
    Slots patch_slots;
    juce::OwnedArray<XYUI> pads;
    Listener* listener = nullptr;
    MyTextButton copy_button{ "Copy", nullptr };
    MyTextButton paste_button{ "Paste", nullptr };

    int get_pending_pad() const { return pending_pad; }
    bool get_pending_axis() const { return pending_axis; }
    bool is_showing_map() const { return show_map; }
    bool is_showing_copy() const { return show_copy; }

private:
    /** Frees an axis of the set in use; `keep_clean` as in `map_control`. */
    void free_axis(int pad, bool y_axis, bool keep_clean);
    /** The parameter of a listed name, or null. */
    nep_midi::Parameter* listed_param(int position) const;
    void end_mapping();
    void switch_map_buttons_off(const juce::Button* keep);

    /** The map buttons report long presses on the touch forms. */
    struct Long_Press_Link : Touch_Base::Listener
    {
        explicit Long_Press_Link(XYPanel& p) : panel(p) {}
        void long_press_clicked(juce::Component* c) override { panel.long_press_clicked(c); }
        void long_press_released(juce::Component*) override {}
        void option_button_clicked(juce::Component*, const juce::String&) override {}
        XYPanel& panel;
    };
    Long_Press_Link long_press_link{ *this };

    bool global_in_use = false;
    bool show_map = false;
    bool show_copy = false;
    int pending_pad = -1;
    bool pending_axis = false;
    std::array<int, num_slots> clipboard{ -1, -1, -1, -1, -1, -1, -1, -1 };
    juce::FlexBox rows[2];
};
} // namespace nep_gui
