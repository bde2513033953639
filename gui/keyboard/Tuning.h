#pragma once

// The tuning-table page: 128 note rows, a graph drawn with the mouse and a twelve-value octave
// pattern over the engine's live tuning table, with the tuning set's patch panel on top and its
// file actions (Scala, MIDI Tuning Standard and XML tables).
//
// Every row edit goes to the engine (`TuningData::Listener`), marks the panel's slot modified
// and, while "Auto Upload" is on, sends the live table to the synth once a burst of edits has
// been quiet for `upload_delay_ms` (on the clock seam). The page has content only when the
// edition's options give tuning tables; with none it stays black.
//
// Files: Tuning.cpp (building, layout, tables, uploads), TuningRows.cpp (rows and offset
// boxes), TuningGraph.cpp (graph and pattern), TuningFiles.cpp (file actions).
#include "gui/panels/UIComponent_Paged.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MyLabel.h"
#include "gui/widgets/MyTextButton.h"
#include "midi/patches/Preset.h"
#include "midi/sysex/TuningData.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace nep_midi
{
class MIDIProcessor;
class Presets;
class Tuning;
} // namespace nep_midi

namespace nep_gui
{
class Presets_UI;

/** Message thread only. */
class Tuning : public UIComponent_Paged, public nep_midi::Preset::Listener
{
public:
    static constexpr const char* component_name = "Tuning";
    static constexpr const char* auto_upload_tooltip = "Upload the tuning table to the synth as it's edited";
    static constexpr const char* page_buttons_name = "PageButtons";
    static constexpr int upload_delay_ms = 300;
    static constexpr int num_notes = 128;

    using Fine_Range = nep_midi::TuningData::Fine_Range;

    class OffsetBox;
    class Note;
    class Graph;
    class Pattern;

    /** One file read as a table. */
    struct LoadedTable
    {
        std::vector<double> cents; // 128 row values; empty when reading failed
        juce::String name;
    };

    /** `tuning_listener`: hears every entry edit (the engine); null without one. */
    Tuning(nep_app::AudioApp_Interface* app, nep_midi::TuningData::Listener* tuning_listener);
    ~Tuning() override;

    /** Pages by form factor. */
    static int pages_for_form(bool phone, bool tablet) { return phone ? 4 : tablet ? 2 : 1; }
    /** The note name of MIDI note `note` with octave `lowest_octave` for note 0. */
    static juce::String note_name(int note, int lowest_octave);

    nep_midi::TuningData::Listener* get_tuning_listener() const { return tuning_listener; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void ui_post_create() override;
    void set_page(int page) override;
    void preset_changed(int category, int index, const juce::String name, bool, bool) override;
    void preset_renamed(int, int, const juce::String) override {}
    /** The end of the upload delay: the live table goes to the selected slot's program. */
    void timerCallback();

    /** Shows the table of `slot`, or the live table for -1; nothing is sent. */
    void set_table(int slot);
    /** The row values of `table` in this page's fine range. */
    std::vector<double> table_offsets(const nep_midi::TuningData::TuningTable& table) const;
    /** The current row values, note 0 first. */
    std::vector<double> row_values() const;
    /** Sets rows 0.. from `cents` (as far as both reach); each changed row sends. */
    void set_rows(const std::vector<double>& cents);

    Fine_Range fine_range() const;
    int lowest_octave() const;
    int table_count() const;
    nep_midi::Presets* tuning_set();

    // After a row edit: the slot marked modified, the graph redrawn, the upload delay
    // (re)started while "Auto Upload" is on.
    void row_sent();
    /** (Re)starts the upload delay. */
    void restart_upload_delay();
    bool upload_pending() const { return pending_upload != 0; }

    /** Before the panel replaces the live table: true when it may go on at once (then `done`
        has been called); otherwise the discard question decides. */
    bool discard_check(std::function<void(bool)> done);

    // File actions (TuningFiles.cpp): each asks through the dialog seam, then runs its step.
    LoadedTable read_table_file(const juce::File& file, juce::File kbm, juce::String& error);
    void load_table();
    void load_folder();
    void save_scala();
    void save_sysex();
    void load_table_files(const juce::Array<juce::File>& files);
    void load_folder_from(const juce::File& folder);
    void save_scala_to(juce::File file);
    void save_sysex_to(juce::File file);

    // Texts of the file actions.
    static constexpr const char* load_table_item = "Load Table...";
    static constexpr const char* load_folder_item = "Load Folder...";
    static constexpr const char* save_scala_item = "Save Scala (.scl)...";
    static constexpr const char* save_sysex_item = "Save Sysex Table (MTS)...";
    /** "Load " + n + " table(s) into the tuning slots, ..." and the skipped line. */
    static juce::String folder_question(int placed, int skipped);
    /** The report after a folder load with skipped or failed files. */
    static juce::String folder_report(int loaded, int skipped, int slots, const juce::StringArray& errors);

    MyTextButton auto_upload_button{ "Auto Upload", nullptr };
    std::unique_ptr<Presets_UI> presets_ui;
    juce::OwnedArray<Note> notes;
    std::unique_ptr<Graph> graph;
    std::unique_ptr<Pattern> pattern;
    juce::Component page_buttons_area; // the page buttons' place on the touch forms
    int slot = -1;

private:
    nep_midi::MIDIProcessor* engine();
    void build_rows();
    void build_panel();
    void auto_upload_clicked();
    void layout_rows(juce::Rectangle<int> area);
    /** Shows the rows of the current page only. */
    void show_page_rows();
    /** The folder load after "Ok": each placed file into its slot, then the report. */
    void load_into_slots(const std::vector<std::pair<int, juce::File>>& placed, int skipped, int slots);
    /** The tuning object of a slot (-1: the scratch one); null when there is none. */
    nep_midi::Tuning* tuning_object(int slot);

    nep_midi::TuningData::Listener* tuning_listener = nullptr;
    bool built = false;
    juce::uint64 pending_upload = 0; // the running delay's number; 0: none
    juce::uint64 upload_count = 0;
};

/** A cents value in a box: dragged, double-clicked to 0, or typed after a single click.
    Message thread only. */
class Tuning::OffsetBox : public juce::Component, public juce::TextEditor::Listener
{
public:
    static constexpr const char* component_name = "Offset";

    explicit OffsetBox(const juce::String& label = {});
    ~OffsetBox() override;

    void set_callbacks(std::function<double()> get, std::function<void(double)> set,
                       std::function<void()> done);
    /** Takes the editor's text as the new value (only while the editor shows). */
    void apply_typed();
    bool is_editing() const { return editor.isVisible(); }

    /** The text a value shows: "0 c", "+12.5 c", "+1 st +50.0 c". */
    static juce::String value_text(double v);
    /** The number a typed text gives: characters other than "0123456789.-+" dropped, then its
        leading number (0 when none, or when it is not finite). */
    static double parse_typed(const juce::String& text);
    /** The box and bar colour of a value: dark grey toward red above 0, toward blue otherwise. */
    static juce::Colour value_colour(double v);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override { apply_typed(); }
    void textEditorFocusLost(juce::TextEditor&) override { apply_typed(); }
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;

    std::function<double()> get_value;
    std::function<void(double)> set_value;
    std::function<void()> on_edit_done;
    juce::String label;
    double step = 1.0;       // cents
    double drag_start = 0.0; // cents
    double drag_step = 1.0;  // cents per pixel
    bool coarse_drag = false;
    int click_count = 0;
    juce::TextEditor editor{ component_name };

private:
    double value() const { return get_value ? get_value() : 0.0; }
    void open_editor();
    void edit_done();
};

/** One key's row: its name, the note it plays and its cents. Message thread only. */
class Tuning::Note : public juce::Component, public juce::ComboBox::Listener
{
public:
    Note(Tuning& page, int note, Fine_Range range, const juce::StringArray& note_names);
    ~Note() override;

    /** Sets target and fine from cents (rounded, saturating); sends when the value changed. */
    void set_cents(double cents);
    double get_cents() const;
    /** Shows an entry without sending. */
    void show_entry(int target, int fine);
    /** Hands the entry to the engine and tells the page. */
    void send();
    void comboBoxChanged(juce::ComboBox* combo) override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    Tuning& page;
    const int note;
    int target;
    int fine;
    const int fine_min, fine_max;
    MyLabel label;
    MultiCombo target_combo{ "Target" };
    OffsetBox offset_box;

private:
    int fine_steps() const;
    void show_target();
};

/** The rows as bars, drawn with the mouse. Message thread only. */
class Tuning::Graph : public juce::Component
{
public:
    static constexpr const char* component_name = "TuningGraph";

    explicit Graph(Tuning& page);

    /** The scale of values: the largest magnitude rounded up to a multiple of 100, at least 100. */
    static double scale_for(const std::vector<double>& cents);
    /** The row under x in a graph `width` wide. */
    static int note_at(float x, int width);
    /** The value at y in a graph `height` high, clamped to +-`range`. */
    static double value_at(float y, int height, double range);
    /** The rows and values from the last point (exclusive) to `note` (inclusive) on the straight
        line between the two points; only `note` when there is no last point or it is the same. */
    static std::vector<std::pair<int, double>> line_to(int last_note, double last_value, int note,
                                                       double value);

    void draw_at(juce::Point<float> position);
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override { draw_at(e.position); }
    void mouseUp(const juce::MouseEvent& e) override;

    Tuning& page;
    double range = 0.0; // cents while a drag runs, else 0
    int last_note = -1;
    double last_value = 0.0;
};

/** The octave from middle C as twelve values, applied to every octave. Message thread only. */
class Tuning::Pattern : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr const char* component_name = "TuningPattern";
    static constexpr const char* auto_apply_tooltip = "Apply the octave to all octaves after each edit";

    Pattern(Tuning& page, double step);
    ~Pattern() override;

    /** Takes the twelve values of rows 60 to 71. */
    void load_from_table();
    /** Sets every row n to the value of its pitch class. */
    void apply();
    void buttonClicked(juce::Button* button) override;
    void resized() override;

    Tuning& page;
    std::array<double, 12> offsets{};
    juce::OwnedArray<OffsetBox> boxes;
    juce::TextButton apply_button{ "Apply to all octaves" };
    juce::TextButton auto_apply_button{ "Auto Apply" };
};
} // namespace nep_gui
