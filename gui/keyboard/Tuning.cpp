/*
 * Runs the tuning page: one row per MIDI note, a preset panel for choosing and storing tables, and
 * on the desktop form a graph and a pattern editor. The constructor leaves everything hidden, and
 * ui_post_create builds the contents once the app offers tuning tables. Tables come in through
 * set_table, which fills the rows; edits go out through row_sent, which marks the panel as changed
 * and, with auto upload on, starts a delayed upload. The live table's modified flag in the MIDI
 * processor ties this together: auto upload and the discard question both read it.
 */
#include "gui/keyboard/Tuning.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "app/Clock.h"
#include "app/Dialogs.h"
#include "gui/patches/Presets_UI.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/patches/Presets.h"
#include "midi/patches/Tuning.h"
#include "midi/sysex/SysexProcessor.h"

// Building the page, its layout, showing tables, the upload delay and the discard question.
namespace nep_gui
{
namespace
{
constexpr int top_row_max_h = 20;
constexpr int top_row_gap = 10;
constexpr int auto_upload_w = 100;
constexpr int auto_upload_gap = 6;
// Weight of the page buttons against 1 for the preset panel, so they get 0.2 / 1.2, a sixth of the
// width the two share.
constexpr float page_buttons_flex = 0.2f;
constexpr int graph_h = 90;
constexpr int graph_gap = 6;
constexpr int pattern_h = 64;
constexpr int pattern_gap = 10;
constexpr int desktop_columns = 12;
constexpr int touch_columns = 8;
} // namespace

Tuning::Tuning(nep_app::AudioApp_Interface* app, nep_midi::TuningData::Listener* listener)
    : UIComponent_Paged(app, component_name), tuning_listener(listener)
{
    // Shown once the page has tables to edit.
    addChildComponent(auto_upload_button);
    auto_upload_button.setClickingTogglesState(true);
    auto_upload_button.setTooltip(auto_upload_tooltip);
    auto_upload_button.onClick = [this] { auto_upload_clicked(); };
    page_buttons_area.setName(page_buttons_name);
    addChildComponent(page_buttons_area);
    // Pages are set up before any row exists; the page buttons stay hidden until resized places
    // them on a built page.
    set_num_pages(pages_for_form(nep_app::AppState::m_phone, nep_app::AppState::m_tablet));
    for (auto* b : m_page_buttons)
        b->setVisible(false);
}

// The SysEx processor keeps a plain pointer to the preset panel, so the panel is unregistered
// before it is destroyed. Pattern, graph and rows were built with a reference to this page and are
// released while it is still whole.
Tuning::~Tuning()
{
    pending_upload = 0;
    if (presets_ui != nullptr)
        if (auto* proc = engine())
            if (auto* sysex = proc->get_sysex_processor())
                sysex->remove_listener(presets_ui.get());
    pattern.reset();
    graph.reset();
    notes.clear();
    presets_ui.reset();
}

// JUCE takes the octave number of middle C, which lies five octaves above note 0, hence the + 5.
// With a lowest octave of -2, note 0 is "C-2" and note 60 is "C3".
juce::String Tuning::note_name(int note, int lowest)
{
    return juce::MidiMessage::getMidiNoteName(note, true, true, lowest + 5);
}

nep_midi::MIDIProcessor* Tuning::engine()
{
    return get_midi_proc();
}

Tuning::Fine_Range Tuning::fine_range() const
{
    // The const_cast is there only to call get_app from a const method; nothing is changed through
    // it. Without an app the default range applies.
    auto* app = const_cast<Tuning*>(this)->get_app();
    if (app == nullptr)
        return {};
    return { app->get_options().tuning_fine_min, app->get_options().tuning_fine_max };
}

int Tuning::lowest_octave() const
{
    auto* app = const_cast<Tuning*>(this)->get_app();
    return app != nullptr ? app->get_options().lowest_octave : -2;
}

// Zero, also given for a negative option or when there is no app, keeps ui_post_create from
// building the page.
int Tuning::table_count() const
{
    auto* app = const_cast<Tuning*>(this)->get_app();
    return app != nullptr ? juce::jmax(0, app->get_options().tuning_tables) : 0;
}

nep_midi::Presets* Tuning::tuning_set()
{
    auto* proc = engine();
    return proc != nullptr ? proc->get_tuning_presets() : nullptr;
}

// A negative index means the set's temporary preset, others a stored table. The result is null
// without a tuning set or when the patch is not a tuning, so callers must test it.
nep_midi::Tuning* Tuning::tuning_object(int index)
{
    auto* set = tuning_set();
    if (set == nullptr)
        return nullptr;
    auto* patch = index < 0 ? set->get_temp_preset(0) : set->get(index, false, true, true);
    return dynamic_cast<nep_midi::Tuning*>(patch);
}

//==============================================================================================
// Building.

void Tuning::ui_post_create()
{
    // Both conditions can fail early on, and then a later call may still build. Once built,
    // further calls do nothing, so rows and listeners are not made twice.
    if (!built && table_count() > 0 && tuning_set() != nullptr)
    {
        // Set before resized is called, because resized returns at once while this is false.
        built = true;
        build_rows();
        build_panel();
        resized();
    }
}

void Tuning::build_rows()
{
    const auto range = fine_range();
    // Cents covered by one fine step, as a semitone is 100 cents. Only the pattern editor takes
    // it.
    const double step = 100.0 / range.steps();
    juce::StringArray names;
    // The names are made once and shared by all rows, so they keep the lowest octave that was set
    // at build time.
    for (int n = 0; n < num_notes; ++n)
        names.add(note_name(n, lowest_octave()));
    for (int n = 0; n < num_notes; ++n)
        addChildComponent(notes.add(new Note(*this, n, range, names)));
    // Rows are added hidden; this shows those of the page chosen so far, even if it was chosen
    // before the build.
    show_page_rows();

    // On phone and tablet both pointers stay null, which is why the rest of the code tests them
    // before use.
    if (!nep_app::AppState::m_phone && !nep_app::AppState::m_tablet)
    {
        graph = std::make_unique<Graph>(*this);
        pattern = std::make_unique<Pattern>(*this, step);
        addAndMakeVisible(*graph);
        addAndMakeVisible(*pattern);
    }
}

void Tuning::build_panel()
{
    presets_ui = std::make_unique<Presets_UI>(table_count(), 0, 0);
    addAndMakeVisible(*presets_ui);
    auto_upload_button.setVisible(true);
    page_buttons_area.setVisible(m_num_pages >= 2);

    Presets_UI::Options o;
    o.tuning_mode = true;
    o.has_load_save = true;
    o.bar_store_to = true;
    o.bar_load_save = true;
    // Synth-patch SysEx files and auditions have no meaning for tuning tables; the page's own
    // entries replace the panel's single-table load and folder load.
    o.has_sysex_files = false;
    o.has_audition = false;
    o.has_load_patch_item = false;
    o.has_load_folder_item = false;
    // The callbacks below are stored in the panel's options and may run later, so they hold a
    // pointer that turns null when the page is deleted.
    juce::Component::SafePointer<Tuning> safe(this);
    // Wraps a member function in a callback without arguments that does nothing once the page is
    // gone.
    auto action = [safe](void (Tuning::*step)()) {
        return [safe, step] {
            if (safe != nullptr)
                (safe.getComponent()->*step)();
        };
    };
    o.add_load_item(load_table_item, action(&Tuning::load_table), true);
    o.add_load_item(load_folder_item, action(&Tuning::load_folder), false);
    o.add_save_item(save_scala_item, action(&Tuning::save_scala), true);
    o.add_save_item(save_sysex_item, action(&Tuning::save_sysex), true);
    // Hands the panel's table changes to discard_check. With the page gone it returns false and
    // drops done without calling it.
    o.change_guard = [safe](std::function<void(bool)> done) {
        if (safe == nullptr)
            return false;
        return safe->discard_check(std::move(done));
    };

    presets_ui->bar_mode = true;
    presets_ui->set_presets(this, false, tuning_set(), 0, o);
    if (auto* proc = engine())
        if (auto* sysex = proc->get_sysex_processor())
            sysex->add_listener(presets_ui.get()); // a listener already there is not added twice
    // The first table is loaded last, when the options, the guard and the listener are already in
    // place.
    presets_ui->load_preset(0, true, false, false);
}

//==============================================================================================
// Layout.

void Tuning::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

// Slices the area from the top down: the button row, then graph and pattern where they exist, and
// whatever is left goes to the note rows. Before the build there is no panel to place, hence the
// early return.
void Tuning::resized()
{
    if (!built)
        return;
    auto area = getLocalBounds();
    auto top = area.removeFromTop(juce::jmin(top_row_max_h, area.getHeight()));
    area.removeFromTop(top_row_gap);
    auto_upload_button.setBounds(top.removeFromRight(auto_upload_w));
    top.removeFromRight(auto_upload_gap);
    const bool paged = m_num_pages >= 2;
    if (paged)
    {
        // Turns the weight into pixels: 300 pixels left in the top row give 50 for the page
        // buttons and 250 for the panel.
        const int w = juce::roundToInt(top.getWidth() * page_buttons_flex / (1.0f + page_buttons_flex));
        page_buttons_area.setBounds(top.removeFromRight(w));
    }
    presets_ui->setBounds(top);

    if (graph != nullptr)
    {
        graph->setBounds(area.removeFromTop(graph_h));
        area.removeFromTop(graph_gap);
    }
    if (pattern != nullptr)
    {
        pattern->setBounds(area.removeFromTop(pattern_h));
        area.removeFromTop(pattern_gap);
    }
    layout_rows(area);

    if (paged)
    {
        set_page_buttons_bounds(page_buttons_area.getBounds());
        for (int i = 0; i < m_page_buttons.size(); ++i)
        {
            m_page_buttons[i]->setVisible(true);
            // No notification is sent, so laying out the page does not pass for a click on a page
            // button.
            if (i == m_page)
                m_page_buttons[i]->setToggleState(true, juce::dontSendNotification);
        }
    }
}

// Places only the current page's rows, filling across first and then down.
void Tuning::layout_rows(juce::Rectangle<int> area)
{
    const int pages = juce::jmax(1, m_num_pages);
    const int per_page = num_notes / pages;
    const int first = juce::jlimit(0, pages - 1, m_page) * per_page;
    const int columns =
        (nep_app::AppState::m_phone || nep_app::AppState::m_tablet) ? touch_columns : desktop_columns;
    // Rounds up so that a last, partly filled row still gets its space.
    const int rows = (per_page + columns - 1) / columns;
    const int rows_on_page = juce::jmax(1, rows);
    for (int i = 0; i < per_page && first + i < notes.size(); ++i)
    {
        const int c = i % columns, r = i / columns;
        // Each edge is worked out from the whole width, not by adding up a rounded cell width, so
        // neighbours share an edge and no pixels are lost. At width 100 with 12 columns the first
        // cells span 0 to 8, 8 to 16 and 16 to 25.
        const int x0 = area.getX() + area.getWidth() * c / columns;
        const int x1 = area.getX() + area.getWidth() * (c + 1) / columns;
        const int y0 = area.getY() + area.getHeight() * r / rows_on_page;
        const int y1 = area.getY() + area.getHeight() * (r + 1) / rows_on_page;
        notes[first + i]->setBounds(x0, y0, x1 - x0, y1 - y0);
    }
}

// The page number is stored even when there are no rows yet, so the build picks it up. Otherwise
// visibility is updated first, then the newly shown rows get their bounds.
void Tuning::set_page(int page)
{
    m_page = page;
    if (m_num_pages < 2 || notes.isEmpty())
        return;
    show_page_rows();
    resized();
}

void Tuning::show_page_rows()
{
    const int per_page = num_notes / juce::jmax(1, m_num_pages);
    for (int i = 0; i < notes.size(); ++i)
        notes[i]->setVisible(i / per_page == m_page);
}

//==============================================================================================
// Tables.

std::vector<double> Tuning::table_offsets(const nep_midi::TuningData::TuningTable& table) const
{
    return nep_midi::TuningData::table_offsets(table, fine_range());
}

std::vector<double> Tuning::row_values() const
{
    std::vector<double> values;
    values.reserve((size_t) notes.size());
    for (auto* n : notes)
        values.push_back(n->get_cents());
    return values;
}

// Stops at the shorter of the two lists; rows beyond the given values keep theirs.
void Tuning::set_rows(const std::vector<double>& cents)
{
    for (int i = 0; i < notes.size() && i < (int) cents.size(); ++i)
        notes[i]->set_cents(cents[(size_t) i]);
}

// A negative index shows the MIDI processor's live table, others a stored one. If no table is
// found, the rows and the slot stay as they were.
void Tuning::set_table(int index)
{
    const nep_midi::TuningData::TuningTable* table = nullptr;
    if (index >= 0)
    {
        if (auto* t = tuning_object(index))
            table = &t->get_table();
    }
    else if (auto* proc = engine())
        table = &proc->live_tuning_table;
    if (table == nullptr)
        return;
    // Reads one entry per row, so the table needs at least as many entries as there are rows.
    for (int i = 0; i < notes.size(); ++i)
        notes[i]->show_entry(table->entries[(size_t) i].note, table->entries[(size_t) i].fine);
    slot = index;
    if (pattern != nullptr)
        pattern->load_from_table();
    if (graph != nullptr)
        graph->repaint();
}

// Whatever preset the arguments name, the page shows the live table again. The command is posted,
// so the panel clears its mark later from the message loop and not inside this callback.
void Tuning::preset_changed(int, int, const juce::String, bool, bool)
{
    set_table(-1);
    if (presets_ui != nullptr && presets_ui->dirty_shown)
        presets_ui->postCommandMessage(Presets_UI::cmd_clear_dirty);
}

//==============================================================================================
// Edits and uploads.

void Tuning::row_sent()
{
    // Posted only while the mark is not showing, so a run of edits does not queue a command for
    // each one once it appears.
    if (presets_ui != nullptr && !presets_ui->dirty_shown)
        presets_ui->postCommandMessage(Presets_UI::cmd_show_dirty);
    if (graph != nullptr)
        graph->repaint();
    if (auto_upload_button.getToggleState())
        restart_upload_delay();
}

// Every edit starts a new wait. If edit 1 is followed by edit 2 before the delay is over, the call
// for 1 finds 2 pending and does nothing, and only the call for 2 uploads.
void Tuning::restart_upload_delay()
{
    // A new number makes every earlier pending call stale: the upload follows the last edit.
    const auto number = ++upload_count;
    pending_upload = number;
    juce::Component::SafePointer<Tuning> safe(this);
    nep_app::Clock::get().call_after(upload_delay_ms, [safe, number] {
        if (safe != nullptr && safe->pending_upload == number)
            safe->timerCallback();
    });
}

// Reached from the delayed call above. The pending number is cleared first, even when no table is
// selected and nothing can be sent.
void Tuning::timerCallback()
{
    pending_upload = 0;
    if (presets_ui == nullptr || presets_ui->current_index < 0)
        return;
    if (auto* proc = engine())
        if (auto* sysex = proc->get_sysex_processor())
            sysex->upload_tuning(presets_ui->current_index, presets_ui->current_index, true);
}

void Tuning::auto_upload_clicked()
{
    auto* proc = engine();
    // JUCE flips the toggle before onClick runs, so a set state means auto upload was just
    // switched on. Edits made while it was off are then sent at once, without the delay.
    if (!auto_upload_button.getToggleState() || proc == nullptr || presets_ui == nullptr)
        return;
    const int current = presets_ui->current_index;
    if (proc->live_tuning_table.modified && current >= 0)
        if (auto* sysex = proc->get_sysex_processor())
            sysex->upload_tuning(current, current, true);
}

// Returns true when the change may go ahead at once, with done already called. False means the
// question is open: done runs later if the user agrees and is not called at all on "Cancel", so a
// caller must not wait for done(false).
bool Tuning::discard_check(std::function<void(bool)> done)
{
    auto* proc = engine();
    auto* state = get_app_state();
    const bool ignore =
        state != nullptr && state->get_setting_bool(Presets_UI::ignore_discard_setting, false);
    if (proc == nullptr || !proc->live_tuning_table.modified || ignore)
    {
        // With the question switched off, edits count as discarded straight away, so the flag must
        // not stay set for the table that follows.
        if (ignore && proc != nullptr)
            proc->live_tuning_table.modified = false;
        done(true);
        return true;
    }
    juce::Component::SafePointer<Tuning> safe(this);
    const auto word = tuning_set() != nullptr ? tuning_set()->get_patch_name() : juce::String("Tuning");
    nep_app::Dialogs::get().ask(nep_app::Dialogs::Icon::question, Presets_UI::discard_title + word,
                                Presets_UI::discard_message, { "Ok", "Cancel", "Don't show this again" },
                                [safe, done](int answer) {
                                    // The page may have been closed while the question was open.
                                    // Any answer but "Ok" and "Don't show this again" keeps the
                                    // edits and their flag.
                                    if (safe == nullptr || (answer != Presets_UI::discard_ok &&
                                                            answer != Presets_UI::discard_dont_ask))
                                        return;
                                    // Cleared before done runs, so a further check made during the
                                    // change finds nothing to ask about.
                                    if (auto* p = safe->engine())
                                        p->live_tuning_table.modified = false;
                                    // Agrees to this discard and stores the choice, which later
                                    // checks read as the ignore setting.
                                    if (answer == Presets_UI::discard_dont_ask)
                                        if (auto* s = safe->get_app_state())
                                            s->set_setting(Presets_UI::ignore_discard_setting, true, true);
                                    done(true);
                                });
    return false;
}
} // namespace nep_gui
