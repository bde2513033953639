#pragma once

// The audition panel: a modal overlay of the main window with a preview file browser on the
// left (highlighting a patch file loads it into the set's temporary patch, applies it to the
// editor and sends it to the synth) and the names of one bank of the set on the right. ">>"
// copies the auditioned patch into the selected slot, a press on a cell selects and loads its
// slot, a drag onto another cell exchanges the two patches. Slot numbers are absolute positions
// in the set; cell i shows slot first slot + i. Message thread, except the browser's
// suitability test (see FileBrowserFilterState.h).
#include "app/Mapping_Interface.h"
#include "gui/patches/FileBrowserFilterState.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MyLabel.h"
#include "midi/patches/Presets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace nep_midi
{
class MIDIProcessor;
} // namespace nep_midi

namespace nep_gui
{
class Audition;
class Presets_UI;

/** The audition's file list: only the files that suit the set are listed. */
class PreviewFileBrowserComponent : public juce::FileBrowserComponent
{
public:
    PreviewFileBrowserComponent(Audition& owner, const juce::File& root, FileBrowserFilterState& filter);
    ~PreviewFileBrowserComponent() override;

    // Which files the list offers is the filter's answer, handed to the base as its file filter:
    // the scanning thread never calls into this class, which may be in destruction.
    /** The highlighted file changed: audition it. */
    void audition_highlighted();

private:
    struct Link : juce::FileBrowserListener
    {
        explicit Link(PreviewFileBrowserComponent& b) : browser(b) {}
        void selectionChanged() override { browser.audition_highlighted(); }
        void fileClicked(const juce::File&, const juce::MouseEvent&) override {}
        void fileDoubleClicked(const juce::File&) override {}
        void browserRootChanged(const juce::File&) override {}
        PreviewFileBrowserComponent& browser;
    };

    Audition& owner;
    Link link{ *this };
};

class Audition : public juce::Component,
                 public nep_app::Mapping_Interface,
                 public juce::DragAndDropContainer,
                 public juce::DragAndDropTarget,
                 public juce::Button::Listener,
                 public juce::ComboBox::Listener
{
public:
    static constexpr const char* path_setting = "audition_path";
    static constexpr const char* drag_description = "Audition";
    static constexpr auto cell_mode = (nep_app::Mapping_Interface::MappingMode) 8;
    static constexpr juce::uint32 background = 0xff383838;
    static constexpr juce::uint32 selected_colour = 0xff909090;
    static constexpr int cells_per_column = 16;

    /** `midi` reaches the application and the main window. */
    Audition(nep_midi::MIDIProcessor* midi, int patches_per_bank, int banks);
    ~Audition() override;

    /** What the main window's `browse_for_presets` does: binds the set and the patch panel,
        shows the bank of `first_slot` with `slot` highlighted, makes the browser on the first
        opening (rooted at "audition_path" or `root`) and gives it the set's rules. `type`
        (set name + "-" + patch word; empty: no XML file) names the XML root after "Tonvane-". */
    void open(nep_midi::Presets* set, Presets_UI* panel, int slot, int first_slot, const juce::String& type,
              const juce::File& root);

    void set_preset_names();
    /** The cells show the set's names anew, the selected one still highlighted. */
    void show_slot_names();
    void show_selected_preset(int slot);
    /** Copies the auditioned patch into the selected slot. */
    void do_transfer();
    /** The patch file the browser highlighted (xml or syx): into the temporary patch, the
        editor and the synth. */
    void audition_file(const juce::File& file);

    /** Columns of the grid: min(patches per bank / 16 rounded up, max size / 16). */
    static int grid_columns(int patches_per_bank, int max_size);
    /** Whether `text` fits a cell of `bounds` and `border` whole at the smallest font the
        look-and-feel draws. The grid shows every slot as location, ": " and name when each
        fits so, else every slot by its name alone (the cell's tip and its place in the bank give
        the location), all in one font. */
    static bool whole_text_fits(const juce::String& text, const juce::Font& font, juce::Rectangle<int> bounds,
                                juce::BorderSize<int> border);

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(background)); }
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool control_selected(juce::Component* cell, MappingMode mode, int position, int modifiers) override;
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    void buttonClicked(juce::Button* b) override;
    void comboBoxChanged(juce::ComboBox* box) override;

    PreviewFileBrowserComponent* get_browser() { return browser.get(); }
    nep_midi::Presets* get_set() const { return set; }
    int get_first_slot() const { return first_slot; }
    int get_selected_cell() const { return selected_cell; }
    int get_bank() const { return bank; }
    /** The absolute slot a cell of this panel shows; -1 for another component. */
    int slot_of(const juce::Component* cell) const;
    MyLabel* get_cell(int i) const { return cells[i]; }
    int num_cells() const { return cells.size(); }
    const FileBrowserFilterState& get_filter() const { return filter; }

    juce::TextButton close_button{ "Close" };
    juce::TextButton transfer_button{ ">>" };
    juce::Label hint{ "DragDrop", "Drag and Drop to re-order" };
    juce::Label title{ "Audition", "Audition Patches" };
    MultiCombo bank_selector{ "Bank" };

private:
    void rename_slot(int slot);
    /** Each cell's text, tip and font again for the names and the cells' size. */
    void fit_cell_texts();
    void save_slot(int slot);

    nep_midi::MIDIProcessor* midi = nullptr; // not owned
    nep_midi::Presets* set = nullptr;        // not owned
    Presets_UI* panel = nullptr;             // not owned
    FileBrowserFilterState filter;
    std::unique_ptr<PreviewFileBrowserComponent> browser;
    juce::OwnedArray<MyLabel> cells;
    juce::Font cell_font = juce::Label().getFont(); // before the grid's fitting
    int selected_cell = -1;
    int bank = -1;
    int first_slot = 0;
    int patches_per_bank = 0;
    int banks = 1;
    // Whoever renames a slot: a transfer, a rename, a drop here or anywhere else.
    nep_midi::Presets::Names_Watch names_watch{ [this] { show_slot_names(); } };
};
} // namespace nep_gui
