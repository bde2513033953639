/*
 * Presents captured messages as rows of equal height without building text for them in advance. An
 * index holds the display line at which each message starts; it grows with the buffer, and a row
 * is traced back to its message by binary search when it is painted or copied. A refresh notes the
 * scroll position, updates the index and only then the list, and that order matters. Row numbers
 * count from the oldest message still held, while the index counts on without renumbering, and
 * `line_base` converts between the two. Button clicks are only passed on to the listeners.
 */
#include "gui/setup/MIDI_Monitor.h"

#include "app/AppState.h"
#include "midi/engine/MIDIMonitorCapture.h"
#include "midi/engine/MIDIProcessor.h"

#include <algorithm>

namespace nep_gui
{
namespace
{
const char hex_digits[] = "0123456789abcdef";

// The hex pairs of display line `k`, without the offset prefix the export uses.
juce::String line_hex(const nep_midi::Monitor_Message& m, int bytes_per_line, int k)
{
    const int start = k * bytes_per_line;
    const int end = juce::jmin(start + bytes_per_line, m.get_shown_length(bytes_per_line));
    juce::String out;
    for (int i = start; i < end; ++i)
    {
        const auto v = m.bytes[(size_t) i];
        if (i > start)
            out << ' ';
        // High half of the byte first, so 63 becomes "3f".
        out << hex_digits[v >> 4] << hex_digits[v & 15];
    }
    return out;
}

// A column's text: left-aligned, vertically centred, its first 3 pixels left free.
void draw_column(juce::Graphics& g, const juce::String& text, int x, int w, int h)
{
    if (text.isEmpty() || w <= 0)
        return;
    // The last argument makes JUCE end text that does not fit with an ellipsis.
    g.drawText(text, x + 3, 0, juce::jmax(0, w - 3), h, juce::Justification::centredLeft, true);
}

constexpr int index_column_w = 25;
constexpr int direction_column_w = 25;
} // namespace

//==============================================================================================
// Lines

void MIDI_Monitor::Lines::set_buffer(nep_midi::Monitor_Messages* b)
{
    buffer = b;
    cached_clear_count = -1; // the next refresh indexes the new buffer from the start
}

// Rounds up, then applies the limit, where -1 means none: 40 bytes at 16 per line give 3 lines, or
// 2 with a limit of 2. A limit of 0 gives a message no line at all, which get_line has to cope
// with. Text lines take one line whatever the limit.
int MIDI_Monitor::Lines::lines_of(int bytes, int bytes_per_line, int max_lines)
{
    if (bytes <= 0)
        return 1;
    const int b = juce::jmax(1, bytes_per_line);
    int n = (bytes + b - 1) / b;
    if (max_lines != -1)
        n = juce::jmin(n, juce::jmax(0, max_lines));
    return n;
}

bool MIDI_Monitor::Lines::update_index()
{
    if (buffer == nullptr)
    {
        const bool had = total_lines != 0;
        first_lines.clear();
        first_valid = 0;
        line_base = 0;
        total_lines = 0;
        return had;
    }

    // Held to the end of the method, so that the counters and the messages read here belong
    // together.
    const juce::ScopedLock sl(buffer->get_lock());
    const auto& messages = buffer->get_messages();
    const int bpl = buffer->bytes_per_line;
    const int clears = buffer->clear_count.load();
    const auto dropped = buffer->dropped_count.load();
    const auto count = messages.size();

    // Another number of bytes per line changes how many lines the messages take, so no stored
    // start can be kept.
    bool rebuild = clears != cached_clear_count || bpl != cached_bytes_per_line;
    if (!rebuild)
    {
        // Messages dropped from the buffer's front since the last refresh leave the index there.
        const auto gone = (size_t) juce::jmax((juce::int64) 0, dropped - cached_dropped);
        const auto indexed = first_lines.size() - first_valid;
        // If more messages went than were indexed, some came and went unseen; if fewer are left
        // than should have survived, the index does not match either. The first test also keeps
        // the unsigned subtraction in the second from wrapping. With 100 indexed, 10 gone and 95
        // present, 90 entries stay valid and 5 messages are new.
        if (gone > indexed || count < indexed - gone)
            rebuild = true;
        else
            first_valid += gone;
    }

    // `line_base` and `total_lines` still hold the values of the last call here, so their sum is
    // where the next message starts, even if messages have left the front since.
    juce::int64 end_line = first_lines.empty() ? 0 : line_base + total_lines;
    if (rebuild)
    {
        first_lines.clear();
        first_valid = 0;
        line_base = 0;
        end_line = 0;
        cached_clear_count = clears;
        cached_bytes_per_line = bpl;
        ++rebuild_count;
    }
    cached_dropped = dropped;

    // Erasing moves all later entries, so it waits until the skipped ones are both numerous and
    // more than half: 5000 of 9000 are erased, 5000 of 12000 stay. The remaining starts keep their
    // values.
    if (first_valid > 4096 && first_valid * 2 > first_lines.size())
    {
        first_lines.erase(first_lines.begin(), first_lines.begin() + (std::ptrdiff_t) first_valid);
        first_valid = 0;
    }

    // After a rebuild this is 0, and the loop below goes through the whole buffer.
    const auto indexed = first_lines.size() - first_valid;
    for (auto i = indexed; i < count; ++i)
    {
        const auto& m = messages[i];
        first_lines.push_back(end_line);
        end_line += lines_of((int) m.bytes.size(), bpl, m.line_limit);
    }

    // With starts 0, 3 and 5, an end of 9 and the first message dropped, the base is 3 and 6 lines
    // remain. If no message is left, base and end are equal and the total is 0.
    line_base = first_valid < first_lines.size() ? first_lines[first_valid] : end_line;
    total_lines = (int) juce::jmin((juce::int64) std::numeric_limits<int>::max(), end_line - line_base);
    return rebuild;
}

// Finds the message that owns a row and copies out what the row shows. A row that cannot be
// resolved comes back with `valid` false, which callers have to check.
MIDI_Monitor::Lines::Line MIDI_Monitor::Lines::get_line(int row) const
{
    Line line;
    if (buffer == nullptr || row < 0 || row >= total_lines || first_valid >= first_lines.size())
        return line;

    const juce::int64 abs_row = line_base + row;
    const auto begin = first_lines.begin() + (std::ptrdiff_t) first_valid;
    // Finds the first start beyond the row; the entry before it is the owner. With starts 0, 3, 3
    // and 5, row 3 leads to the third message, so the second, which has no lines, is passed over.
    const auto it = std::upper_bound(begin, first_lines.end(), abs_row);
    if (it == begin)
        return line;
    const auto pos = (size_t) (it - begin) - 1;
    const auto first_line = *(it - 1);

    const juce::ScopedLock sl(buffer->get_lock());
    const auto& messages = buffer->get_messages();
    if (pos >= messages.size())
        return line; // cleared underneath; the next refresh rebuilds

    const auto& m = messages[pos];
    // Uses the width the index was built with and not the buffer's present one, so that the bytes
    // match the line numbering until the next refresh.
    const int bpl = juce::jmax(1, cached_bytes_per_line);
    line.valid = true;
    line.first = abs_row == first_line;
    line.has_bytes = !m.bytes.empty();
    line.show_ascii = m.sysex;
    line.highlight = false;
    line.show_direction = m.is_message;
    line.incoming = m.incoming;
    line.message_index = (int) pos;
    // Continuation lines leave name and description empty, so a long message shows them once.
    if (line.first)
    {
        line.name = m.tag;
        line.description = m.text;
    }
    if (line.has_bytes)
    {
        const int k = (int) (abs_row - first_line);
        line.hex = line_hex(m, bpl, k);
        if (line.show_ascii)
            line.ascii = m.get_text_data(bpl, k);
    }
    return line;
}

// Builds columns of fixed width: 6 characters for the message number, 4 for the direction, then
// the bytes. Message 12, received with three bytes, starts "12    In  90 3c 7f". Continuation
// lines keep the first two columns blank so that their bytes line up.
juce::String MIDI_Monitor::Lines::copy_text(int row) const
{
    const auto line = get_line(row);
    if (!line.valid)
        return {};
    juce::String out = (line.first ? juce::String(line.message_index) : juce::String()).paddedRight(' ', 6);
    if (!line.has_bytes)
        return out + line.description;

    const juce::String direction = line.first && line.show_direction ? (line.incoming ? "In" : "Out") : "";
    out << direction.paddedRight(' ', 4);
    // A full line of 16 bytes takes 47 characters and is padded to 52, so the text column also
    // lines up after a shorter last line.
    out << (line.show_ascii ? line.hex.paddedRight(' ', juce::jmax(1, cached_bytes_per_line) * 3 + 4) : line.hex);
    if (line.show_ascii)
        out << "  " << line.ascii;
    else if (line.name.isNotEmpty())
        out << "  " << line.name;
    if (line.description.isNotEmpty())
        out << "  " << line.description;
    return out.trimEnd();
}

void MIDI_Monitor::Lines::paintListBoxItem(int row, juce::Graphics& g, int w, int h, bool selected)
{
    const auto line = get_line(row);
    if (!line.valid)
        return;

    // The shade depends on the message and not on the row, so the lines of one message form a
    // block.
    if (line.has_bytes)
        g.fillAll(juce::Colour(line.message_index % 2 == 0 ? 0xff555555u : 0xff808080u));
    else
        g.fillAll(line.highlight ? juce::Colour(0xff8b0000u) : juce::Colour(0xff483d8bu));
    // Partly transparent, so the shade below still shows through.
    if (selected)
        g.fillAll(juce::Colour(0x99186ccbu));

    const juce::Font small("Courier New", 10.0f, juce::Font::plain);
    const juce::Font mono(juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain);
    const auto text_colour = owner.findColour(juce::Label::textColourId);

    // Each width is cut to what is left, so none turns negative: at 40 pixels the index gets 25,
    // the direction 15 and the rest 0.
    const int index_w = juce::jmin(index_column_w, w);
    const int direction_w = juce::jmin(direction_column_w, w - index_w);
    const int rest_x = index_w + direction_w;
    const int rest = w - rest_x;

    g.setFont(small);
    g.setColour(text_colour);
    if (line.first)
        draw_column(g, juce::String(line.message_index), 0, index_w, h);

    if (!line.has_bytes)
    {
        draw_column(g, line.description, rest_x, rest, h);
        return;
    }

    if (line.first && line.show_direction)
    {
        g.setColour(juce::Colours::white);
        draw_column(g, line.incoming ? "In" : "Out", index_w, direction_w, h);
        g.setColour(text_colour);
    }

    if (line.show_ascii)
    {
        // The description takes its share first, then the text, and the bytes get what remains. At
        // a width of 800 the rest is 750: description 200, text 300, bytes 250.
        const int description_w = juce::jmin(200, rest);
        const int rest2 = rest - description_w;
        const int ascii_w = juce::jmin(300, rest2);
        const int hex_w = rest2 - ascii_w;
        draw_column(g, line.description, w - description_w, description_w, h);
        g.setFont(mono);
        draw_column(g, line.hex, rest_x, hex_w, h);
        draw_column(g, line.ascii, rest_x + hex_w, ascii_w, h);
    }
    else
    {
        // Here the bytes come first: of 750 pixels they get 300, the name 110 and the description
        // 340.
        const int hex_w = juce::jmin(300, rest);
        const int name_w = juce::jmin(110, rest - hex_w);
        const int description_w = rest - hex_w - name_w;
        draw_column(g, line.name, rest_x + hex_w, name_w, h);
        draw_column(g, line.description, rest_x + hex_w + name_w, description_w, h);
        g.setFont(mono);
        draw_column(g, line.hex, rest_x, hex_w, h);
    }
}

void MIDI_Monitor::Lines::listBoxItemClicked(int, const juce::MouseEvent&)
{
    // The page handles the copy and select-all keys, so it takes the focus itself. JUCE can give
    // the focus only to a component that is showing.
    if (owner.isShowing())
        owner.grabKeyboardFocus();
}

//==============================================================================================
// The page

MIDI_Monitor::MIDI_Monitor() : UIComponent_Base(nullptr, component_name)
{
    setName(component_name);
    setWantsKeyboardFocus(true);
    list.setRowHeight(row_height);
    list.setMultipleSelectionEnabled(true);
    list.setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.getVerticalScrollBar().setColour(juce::ScrollBar::thumbColourId, juce::Colours::white);
    list.getViewport()->setScrollBarsShown(true, false);
    list.getViewport()->setScrollBarThickness(10);
    addAndMakeVisible(list);

    diff_sysex_button.setClickingTogglesState(true);
    save_sysex_button.setClickingTogglesState(true);
    for (auto* b : { &clear_button, &save_button, &diff_sysex_button, &save_sysex_button })
    {
        addAndMakeVisible(*b);
        b->addListener(this);
    }
}

MIDI_Monitor::~MIDI_Monitor()
{
    for (auto* b : { &clear_button, &save_button, &diff_sysex_button, &save_sysex_button })
        b->removeListener(this);
}

void MIDI_Monitor::set_buffer(nep_midi::Monitor_Messages* buffer)
{
    lines.set_buffer(buffer);
}

void MIDI_Monitor::refresh(nep_midi::MIDIProcessor* engine)
{
    // The first engine passed in supplies the buffer; later calls keep it until set_buffer changes
    // it.
    if (lines.get_buffer() == nullptr && engine != nullptr)
        set_buffer(&engine->get_monitor_messages());
    refresh();
}

void MIDI_Monitor::refresh()
{
    ++refresh_count;

    // Has to be settled before the index grows, since new rows would make a list at its end look
    // scrolled up. With 100 rows of 15 pixels and a view of 300, the list follows from position
    // 1185 on, one row short of the end. An empty list follows too.
    bool follow = true;
    auto* viewport = list.getViewport();
    if (viewport != nullptr && viewport->getViewedComponent() != nullptr && lines.getNumRows() > 0)
    {
        const int content_h = lines.getNumRows() * list.getRowHeight();
        follow = viewport->getViewPositionY() + viewport->getViewHeight() >= content_h - list.getRowHeight();
    }

    // After a rebuild the row numbers may stand for other messages, so the old selection means
    // nothing.
    if (lines.update_index())
        list.deselectAllRows();

    list.updateContent();
    // Rows can change their content while their number stays the same, when as many lines are
    // dropped as added.
    list.repaint();

    const int total = lines.getNumRows();
    if (follow && total > 0)
        list.scrollToEnsureRowIsOnscreen(total - 1);
}

juce::StringArray MIDI_Monitor::get_lines() const
{
    juce::StringArray out;
    // Gives one entry per display line; continuation lines add empty strings.
    for (int row = 0; row < lines.num_rows(); ++row)
        out.add(lines.get_line(row).description);
    return out;
}

juce::String MIDI_Monitor::selection_text() const
{
    juce::StringArray out;
    const auto selected = list.getSelectedRows();
    for (int r = 0; r < selected.getNumRanges(); ++r)
    {
        const auto range = selected.getRange(r);
        for (int row = range.getStart(); row < range.getEnd(); ++row)
            out.add(lines.copy_text(row));
    }
    return out.joinIntoString("\n");
}

bool MIDI_Monitor::keyPressed(const juce::KeyPress& key)
{
    // The command key has to be the only modifier. JUCE maps it to Ctrl on Windows and Linux.
    if (key.getModifiers().getRawFlags() != juce::ModifierKeys::commandModifier)
        return false;
    // Falls back to the key code when the key press carries no character; lower case makes both
    // forms compare alike.
    const auto c = juce::CharacterFunctions::toLowerCase(key.getTextCharacter() != 0 ? key.getTextCharacter()
                                                                                      : (juce::juce_wchar) key.getKeyCode());
    if (c == 'c')
    {
        juce::SystemClipboard::copyTextToClipboard(selection_text());
        return true;
    }
    if (c == 'a')
    {
        const int n = lines.getNumRows();
        // The last row is inclusive, and `true` keeps the list from scrolling to the selection.
        if (n > 0)
            list.selectRangeOfRows(0, n - 1, true);
        return true;
    }
    return false;
}

void MIDI_Monitor::resized()
{
    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    // Only buttons that show enter the layout, so a hidden one leaves no gap and the others share
    // its width.
    juce::Array<juce::Button*> shown{ &clear_button, &save_button };
    const bool beta = nep_app::AppState::m_beta_version != 0;
    diff_sysex_button.setVisible(beta);
    if (beta)
        shown.add(&diff_sysex_button);
    shown.add(&save_sysex_button);
    for (int i = 0; i < shown.size(); ++i)
    {
        juce::FlexItem item(*shown[i]);
        item.flexGrow = 1.0f;
        item.flexShrink = 1.0f;
        item.flexBasis = 0.0f;
        // The gap goes between buttons and not after the last: three buttons in 310 pixels get 100
        // each.
        if (i < shown.size() - 1)
            item.margin.right = 5.0f;
        row.items.add(item);
    }
    row.performLayout(juce::Rectangle<float>(0.0f, 0.0f, (float) getWidth(), (float) button_row_h));
    list.setBounds(0, list_top, getWidth(), juce::jmax(0, getHeight() - list_top));
}

void MIDI_Monitor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void MIDI_Monitor::buttonClicked(juce::Button* b)
{
    if (b == &clear_button)
        listeners.call([](Listener& l) { l.mm_clear(); });
    else if (b == &save_button)
        listeners.call([](Listener& l) { l.mm_save(); });
    else if (b == &diff_sysex_button)
    {
        // The click has already flipped the button, so this is the new state.
        const bool on = b->getToggleState();
        listeners.call([on](Listener& l) { l.mm_diff_sysex(on); });
    }
    else if (b == &save_sysex_button)
    {
        const bool on = b->getToggleState();
        listeners.call([on](Listener& l) { l.mm_set_save_sysex(on); });
    }
}
} // namespace nep_gui
