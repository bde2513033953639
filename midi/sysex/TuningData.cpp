/*
 * Converts tuning entries to and from cents and moves a 128-key table between its entries in
 * memory, a compact text for settings and XML, and a received bulk dump. The storage text lists
 * only keys that differ from identity, so restore clears the table before parsing. Any other
 * caller of parse_storage_data that wants a full replacement has to clear first too.
 */
#include "midi/sysex/TuningData.h"

#include "app/AppState.h"

#include <cmath>

namespace nep_midi
{
TuningData::TuningTable::TuningTable(nep_app::AppState* settings_, int slot_)
    : settings(settings_), slot(slot_)
{
    clear();
}

void TuningData::TuningTable::clear()
{
    for (int k = 0; k < num_keys; ++k)
        entries[(size_t) k] = { k, k, 0 };
}

double TuningData::cents_of(int key, int target, int fine, Fine_Range range)
{
    // Key 60 playing 61 with fine 128 in a range of 0..255 gives 100 + 100 * 128 / 256 = 150
    // cents.
    return 100.0 * (target - key) + 100.0 * (fine - range.min) / range.steps();
}

TuningData::Target TuningData::target_for_cents(double cents, int key, Fine_Range range)
{
    const int steps = range.steps();
    // NaN would pass through the clamp below, and converting it to an integer is undefined.
    if (std::isnan(cents))
        cents = 0.0;
    cents = juce::jlimit(-cents_limit, cents_limit, cents);
    // The default rounding mode rounds halves to the even neighbour.
    const auto k = (long) std::nearbyint(cents * steps / 100.0);
    // Plain division rounds toward zero and would leave a negative fine for downward tunings. With
    // a range of 0..255, k = -1 gives s = -1, so the entry is the note below with fine -1 + 256 =
    // 255.
    const long s = k >= 0 ? k / steps : -((-k + steps - 1) / steps); // floor(k / steps)
    const long t = key + s;
    if (t < 0)
        return { 0, range.min };
    if (t > 127)
        return { 127, range.max };
    return { (int) t, range.min + (int) (k - s * steps) };
}

std::vector<double> TuningData::table_offsets(const TuningTable& table, Fine_Range range)
{
    std::vector<double> offsets;
    offsets.reserve((size_t) TuningTable::num_keys);
    for (int i = 0; i < TuningTable::num_keys; ++i)
    {
        const auto& e = table.entries[(size_t) i];
        offsets.push_back(cents_of(i, e.note, e.fine, range));
    }
    return offsets;
}

juce::String TuningData::TuningTable::storable_name(const juce::String& name)
{
    return name.removeCharacters(";:");
}

juce::String TuningData::TuningTable::get_storage_data(bool with_name) const
{
    juce::String text = with_name ? storable_name(name) + ";" : juce::String();
    for (int k = 0; k < num_keys; ++k)
    {
        const auto& e = entries[(size_t) k];
        if (e.note == k && e.fine <= 0)
            continue;
        text << k << ":" << e.note << ":" << e.fine << ";";
    }
    return text;
}

void TuningData::TuningTable::parse_storage_data(const juce::String& text, bool with_name)
{
    auto tokens = juce::StringArray::fromTokens(text, ";", "");
    for (int i = 0; i < tokens.size(); ++i)
    {
        if (i == 0 && with_name)
        {
            name = tokens[0];
            continue;
        }
        auto parts = juce::StringArray::fromTokens(tokens[i], ":", "");
        // The piece after the closing separator is empty; without this skip it would read as key 0
        // and overwrite that entry.
        if (tokens[i].isEmpty() || parts.isEmpty())
            continue;
        const int k = parts[0].getIntValue();
        if (k < 0 || k >= num_keys)
            continue;
        // A missing field counts as 0, so a bare key sets note 0 and not its own note.
        entries[(size_t) k].note = juce::jlimit(0, 127, parts.size() > 1 ? parts[1].getIntValue() : 0);
        entries[(size_t) k].fine = juce::jlimit(0, 255, parts.size() > 2 ? parts[2].getIntValue() : 0);
    }
}

void TuningData::TuningTable::restore()
{
    if (settings == nullptr || slot < 0)
        return;
    const juce::String key = settings_prefix + juce::String(slot);
    if (!settings->has_setting(key))
        return;
    clear();
    parse_storage_data(settings->get_setting(key).toString(), true);
}

void TuningData::TuningTable::store() const
{
    if (settings == nullptr || slot < 0)
        return;
    const auto text = get_storage_data(true);
    if (text.isEmpty())
        return;
    settings->set_setting(settings_prefix + juce::String(slot), text, true);
}

void TuningData::TuningTable::store(juce::XmlElement& e) const
{
    e.setAttribute("tuning", get_storage_data(false));
}

bool TuningData::TuningTable::parse_sysex_buf(const juce::uint8* data, int length)
{
    if (data == nullptr || length < dump_body_min)
        return false;

    juce::String text;
    for (int i = 5; i <= 20 && data[i] != 0; ++i)
        text += juce::String::charToString((juce::juce_wchar) data[i]);
    name = text.trimEnd();

    for (int k = 0; k < num_keys; ++k)
    {
        // Each key takes three bytes from position 21, so key 127 ends at 404. The last two form a
        // 14-bit fraction cut to its upper eight bits: 64 and 0 give 8192 >> 6 = 128, half a
        // semitone.
        entries[(size_t) k].note = data[21 + 3 * k];
        entries[(size_t) k].fine = (data[22 + 3 * k] * 128 + data[23 + 3 * k]) >> 6;
    }
    return true;
}
} // namespace nep_midi
