// Randomise: new values for the chosen parameters in four modes, the undo snapshots and the
// stored exclusions.
#include "midi/params/Parameters.h"

#include "app/AppState.h"
#include "midi/engine/MIDIProcessor.h"

#include <cmath>
#include <optional>
#include <set>

namespace nep_midi
{
// Static, so all collections share it: a replay in one repeats the settings last used in any
// other.
Parameters::Rand_Settings Parameters::last_rand;

namespace
{
// The names under which the choices are saved; changing one leaves the values already saved under
// the old name unread.
constexpr const char* exclude_rand_key = "exclude_rand";
constexpr const char* exclude_morph_key = "exclude_morph";
constexpr const char* rand_sections_key = "rand_sections";
constexpr const char* morph_sections_key = "morph_sections";

// Gives 0 to n - 1. Random::nextInt needs a positive bound, so an empty range yields 0.
int draw(juce::Random& random, int n)
{
    return n > 0 ? random.nextInt(n) : 0;
}

int trunc_int(double x)
{
    return (int) std::trunc(x);
}

// Writes the flags as "1,0,1", the form split_flags reads back.
juce::String join_flags(const std::vector<bool>& flags)
{
    juce::StringArray parts;
    for (bool f : flags)
        parts.add(f ? "1" : "0");
    return parts.joinIntoString(",");
}

std::vector<bool> split_flags(const juce::String& text)
{
    std::vector<bool> flags;
    // Empty text means no flags at all, not a single false one.
    if (text.isEmpty())
        return flags;
    for (const auto& part : juce::StringArray::fromTokens(text, ",", {}))
        flags.push_back(part.trim() == "1");
    return flags;
}
} // namespace

bool Parameters::is_dial(const Parameter& p)
{
    return Control_Type::is_dial(p.control_type);
}

// Works in four steps: choose the candidates, store their values for undo, let rand_value draw a
// number for each, then set or send the results. The meaning of a to d depends on the mode. With
// output the MIDI goes out as it is drawn or, for bulk_rand_output, as one image at the end.
void Parameters::rand(int mode, int a, int b, int c, int d, bool dials_only, int section,
                      const juce::String& filter, bool output, bool update_ui, bool keep_undo)
{
    const bool was_randomising = randomising;
    randomising = true;
    // The values go out as one batch when the call ends.
    std::optional<MIDIProcessor::Scoped_Send_Batch> batch;
    if (output)
        batch.emplace(midi_processor);

    // Each return from here on has to go through finish(), or randomising stays on. In a nested
    // call the flag was already set, so only the outermost call clears it and updates the dirty
    // state.
    auto finish = [this, was_randomising] {
        if (!was_randomising)
        {
            randomising = false;
            update_dirty_state(true, nullptr);
        }
    };

    // A replay takes over the mode and its numbers, but section, filter and the output flags come
    // from the present call.
    if (mode == Rand_Mode::replay)
    {
        mode = last_rand.mode;
        a = last_rand.a;
        b = last_rand.b;
        c = last_rand.c;
        d = last_rand.d;
        dials_only = last_rand.dials_only;
    }
    else
        last_rand = { mode, a, b, c, d, dials_only };

    Patch_Access* preset_a = nullptr;
    Patch_Access* preset_b = nullptr;
    // Here a and b are positions in patches_in_use. If either patch is missing the call ends
    // before an undo step is stored.
    if (mode == Rand_Mode::between_patches)
    {
        if (patches_in_use != nullptr)
        {
            preset_a = patches_in_use->get(a);
            preset_b = patches_in_use->get(b);
        }
        if (preset_a == nullptr || preset_b == nullptr)
            return finish();
    }

    // A call without a section passes -2 on, the same value morph() gives match_section.
    const int match = section == -1 ? -2 : section;
    std::vector<Parameter*> candidates;
    for (auto& owned : params)
    {
        if (owned == nullptr)
            continue;
        auto& p = *owned;
        if (!match_section(p, rand_sections, match, filter, true))
            continue;
        if (dials_only && !is_dial(p))
            continue;
        // Outside mode 3 a random tenth is left alone: 0 to 49 and 951 to 999 are 99 of the 1000
        // possible draws.
        if (mode != 3)
        {
            const int r = draw(random, 1000);
            if (r < 50 || r > 950)
                continue;
        }
        if (p.may_vary && p.may_randomise)
            candidates.push_back(&p);
    }

    if (keep_undo)
    {
        std::map<juce::String, int> snapshot;
        auto take = [&snapshot](const Parameter& p) { snapshot[p.name] = p.get_current_val(); };
        // With no candidates the snapshot covers the whole collection.
        if (candidates.empty())
        {
            for (auto& owned : params)
                if (owned != nullptr)
                    take(*owned);
        }
        else
            for (auto* p : candidates)
                take(*p);
        rand_undo.push_back(std::move(snapshot));
        // The oldest steps drop out first once the limit is passed.
        while (rand_undo.size() > rand_undo_limit)
            rand_undo.pop_front();
    }

    // Without a section the work is split into one nested call per section found among the
    // candidates, so each section picks its own source patch. The nested calls have a section,
    // which ends the recursion, and store no undo step of their own.
    if (mode == Rand_Mode::from_patches && section == -1)
    {
        std::set<int> sections;
        for (auto* p : candidates)
            if (p->ui_section != -1)
                sections.insert(p->ui_section);
        for (int s : sections)
            rand(Rand_Mode::from_patches, a, b, c, d, dials_only, s, filter, output, update_ui, false);
        update_host(false, -1);
        return finish();
    }

    // Holds the loaded patch alive while source, a plain pointer, refers to it.
    std::shared_ptr<Patch_Access> database_patch;
    Patch_Access* source = nullptr;
    if (mode == Rand_Mode::from_patches)
    {
        const bool has_database = patch_database != nullptr && patch_database->size() > 0;
        // With d at 1 a filled database is used each time; with d at 2 it is used for draws 51 to
        // 99, so 49 times in 100. Otherwise one of the first a patches in use is taken.
        const bool use_database =
            (d == 2 && has_database && draw(random, 100) > 50) || (d == 1 && has_database);
        if (use_database)
        {
            database_patch = patch_database->load_random_preset();
            source = database_patch.get();
        }
        else if (patches_in_use != nullptr)
            source = patches_in_use->get(draw(random, a));
        if (source == nullptr)
            return finish();
    }

    int direction = c; // mode 1: a noise jump turns it to "either" for the rest of the call
    std::optional<Image_Values> source_image; // the source's image, read once when needed
    for (auto* pp : candidates)
    {
        auto& p = *pp;
        int v = 0;
        bool raw = false;
        if (!rand_value(p, mode, a, b, c, d, direction, preset_a, preset_b, source, source_image, v, raw))
            continue;

        // Only these two modes skip a value equal to the current one; the others compare with -1
        // and set an unchanged value again.
        const int reference = (mode == Rand_Mode::relative || mode == Rand_Mode::from_patches) ? p.get_current_val() : -1;
        if (v == reference)
            continue;

        // A raw value is a MIDI number and has to be brought into the parameter's own range. With
        // min 0 and max 10, a converted 4 gives the ratio 0.4 and so 4 again, while 12 gives 1.2,
        // which is reset to 0 and lands on min. If the conversion has no result, the present value
        // is used.
        if (raw && normalise_rand(&p, v) && !Value_Type::is_unmapped(p.value_type))
        {
            int u = p.get_val_from_midi(v, false);
            if (u == unset_value)
                u = p.val;
            double ratio = 0.0;
            // max equal to min would divide by zero, so the ratio stays 0.
            if (u != p.min && u != unset_value && p.max != p.min)
            {
                ratio = ((double) u - p.min) / ((double) p.max - p.min);
                if (ratio < 0.0 || ratio > 1.0)
                    ratio = 0.0;
            }
            v = p.min + (int) std::nearbyint(ratio * ((double) p.max - p.min));
        }

        if (output && !bulk_rand_output)
        {
            p.set_val(v, true);
            output_control(p, v);
        }
        if (update_ui)
        {
            p.set_val(v, true);
            p.set_awaiting_update(true, false);
            p.dirty = true;
        }
    }

    if (mode != 3)
        update_host(false, -1);
    // The image is sent after the loop, once the values are set, because send_sysex_buf(true)
    // first refreshes it from the collection.
    if (output && bulk_rand_output)
        send_sysex_buf(true);
    finish();
}

// Draws one value into v and returns false when the parameter is to be left alone. raw tells
// rand() that v is a MIDI number and not yet in the parameter's range. direction and source_image
// are references because they carry over to the next parameters of the same call.
bool Parameters::rand_value(Parameter& p, int mode, int a, int b, int c, int d, int& direction,
                            Patch_Access* preset_a, Patch_Access* preset_b, Patch_Access* source,
                            std::optional<Image_Values>& source_image, int& v, bool& raw)
{
    int lo, hi;
    // Parameters counted from an offset are drawn in their own range and mapped to MIDI numbers
    // later; for the others each MIDI limit replaces the parameter's own where it is set.
    if (p.offset_from_min)
    {
        lo = p.min;
        hi = p.max;
    }
    else
    {
        lo = p.midi_min != -1 ? p.midi_min : p.min;
        hi = p.midi_max != -1 ? p.midi_max : p.max;
    }
    const int cur = p.get_current_val();
    int span = hi - lo + 1;
    if (span == 0)
        span = 1;

    switch (mode)
    {
    case Rand_Mode::absolute:
        raw = true;
        if (!p.offset_from_min)
        {
            // a scales the width of the draw, and b pulls the result towards one end. With lo 0,
            // hi 127, a draw of 100 and a at 50, x is 50: b 0 gives 50, b -20 gives 25, and b 20
            // gives 127 - 25 = 102.
            const double x = draw(random, span) * (double) a / 100.0;
            int t;
            if (b == 0)
            {
                t = trunc_int(x);
                v = lo + t;
            }
            else if (b < 0)
            {
                t = trunc_int(x * (70 + b) / 100.0);
                v = lo + t;
            }
            else
            {
                t = trunc_int(x * (70 - b) / 100.0);
                v = lo + hi - t;
            }
            const int before = b > 0 ? hi - t : t;
            if (before < 0)
                v = c == 1 ? lo : lo - before;
            // A value beyond the end is held there when c is 1 and mirrored back otherwise: with
            // hi 127, 130 becomes 127 or 124.
            if (v > hi)
                v = c == 1 ? hi : 2 * hi - v;
        }
        else
        {
            // The range has two sides here. The sign of b chooses one, and at 0 a toss decides.
            const bool negative = b < 0 || (b == 0 && draw(random, 1000) > 500);
            const int bound = negative ? std::abs(lo) : hi;
            const double x = draw(random, bound + 1) * (double) a / 100.0;
            const bool midi_range = p.midi_min != -1 && p.midi_max != -1;
            const int base = midi_range ? 0 : p.fixed_offset;
            if (negative)
                v = b == 0 ? base - trunc_int(x) : trunc_int(x * (140 - 2 * std::abs(b)) / 100.0);
            else
                v = b == 0 ? base + trunc_int(x) : p.fixed_offset + hi - trunc_int(x * (140 - 2 * b) / 100.0);
            // Maps lo..hi linearly onto the MIDI range: with -64 to 63 and MIDI 0 to 127, -64
            // becomes 0 and 63 becomes 127. The case of equal ends comes first, since the formula
            // would divide by zero.
            if (midi_range)
            {
                if (v < lo || v > hi)
                    v = 0;
                else if (hi == lo)
                    v = p.midi_min;
                else
                    v = trunc_int(p.midi_min + ((double) v - lo) / ((double) hi - lo) *
                                                   ((double) p.midi_max - p.midi_min));
            }
        }
        break;

    case Rand_Mode::relative: {
        raw = !p.offset_from_min;
        double step;
        bool negative;
        // d is the percentage chance of a noise jump, which ignores a and draws from the full
        // span, or from half of it when d is negative.
        if (d != 0 && draw(random, 100) < std::abs(d))
        {
            step = juce::jmax(1.0, draw(random, span) * (d < 0 ? 0.5 : 1.0));
            negative = draw(random, 1000) > 500;
            direction = 2;
        }
        else
        {
            // The step is at least 1, so a small a still moves the value.
            step = juce::jmax(1.0, draw(random, span) * (double) a / 100.0);
            if (direction == 2)
                negative = draw(random, 1000) > 500;
            else
                negative = direction == 1;
        }
        const int t = trunc_int(step);
        v = cur + (negative ? -t : t);
        // With b at 1 the value stops at the end, otherwise it is mirrored: 120 plus 15 is 135,
        // which becomes 119 for hi 127.
        if (v > hi)
            v = b == 1 ? hi : 2 * hi - v;
        else if (v < lo)
            v = b == 1 ? lo : (p.offset_from_min ? 2 * lo - v : std::abs(v));
        break;
    }

    case Rand_Mode::between_patches: {
        raw = false;
        const int va = preset_a->get_val0(p.name);
        const int vb = preset_b->get_val0(p.name);
        const int lowv = juce::jmin(va, vb), highv = juce::jmax(va, vb);
        int gap = std::abs(va - vb);
        // A noise jump, with a chance of d percent. A positive d widens the draw to the whole
        // range; a negative one stays between the two patches but ignores c.
        if (d != 0 && draw(random, 100) < std::abs(d))
        {
            int low = lowv;
            if (d > 0)
            {
                low = lo;
                gap = hi - lo;
            }
            if (gap == 0)
                return false;
            v = low + draw(random, gap + 1);
        }
        else
        {
            // c shrinks the gap and its sign picks the end to stay near. For 20 and 60, c 50
            // halves the gap to 20 and draws from 40 to 60, while c -50 draws from 20 to 40.
            if (c != 0)
                gap = trunc_int(gap * (100.0 - std::abs(c)) / 100.0);
            if (gap == 0)
                return false;
            v = c <= 0 ? lowv + draw(random, gap + 1) : highv - draw(random, gap + 1);
        }
        break;
    }

    case Rand_Mode::from_patches: {
        raw = false;
        // b is the percentage chance of taking the source's value. Otherwise the current value
        // stays, and rand() skips it as unchanged unless the noise below moves it.
        if (draw(random, 100) < b)
        {
            // A value the source lacks is first written into it from its image, so the read that
            // follows can find it.
            if (source->get_val(p.name) == unset_value)
                take_image_value(*source, p, source_image);
            v = source->get_val0(p.name);
        }
        else
            v = cur;
        // The size of c is the percentage chance of noise: a negative c stays between the current
        // and the new value, a positive one uses the whole range.
        if (c != 0)
        {
            const int low = c < 0 ? juce::jmin(v, cur) : lo;
            const int high = c < 0 ? juce::jmax(v, cur) : hi;
            if (high > low && draw(random, 100) < std::abs(c))
                v = low + draw(random, high - low);
        }
        break;
    }

    default:
        return false;
    }

    if (raw)
    {
        const bool eight_bit = engine.eight_bit.load();
        // This check also protects the list lookup below, which must not get a negative position.
        if (v < 0 || (juce::int64) v > p.get_value_limit(eight_bit))
            return false;
        // A raw number stands for the list entry at that position.
        if (!p.vals.isEmpty())
            v = v < p.vals.size() ? p.vals.getUnchecked(v) : 0;
    }
    else if (v < p.min || v > p.max)
        return false;
    return true;
}

// Copies one parameter's value from the patch's image into the patch itself. The image is read on
// first need and kept by the caller for the rest of its loop; where the image has nothing, the
// patch stays as it is.
void Parameters::take_image_value(Patch_Access& patch, const Parameter& p, std::optional<Image_Values>& image)
{
    if (!image)
        image = patch.image_values();
    if (p.value_type == Value_Type::patch_name)
    {
        if (image->name.isNotEmpty())
            patch.set_name(image->name);
        return;
    }
    if (p.value_type == Value_Type::text)
    {
        if (const auto it = image->texts.find(p.name); it != image->texts.end())
            patch.set_text(p.name, it->second);
        return;
    }
    if (const auto it = image->values.find(p.name); it != image->values.end())
        patch.set_val(p.name, it->second);
}

// Takes back the newest step and returns false when there is none. The undo is not recorded
// itself, so repeated calls walk further back.
bool Parameters::undo_rand()
{
    if (rand_undo.empty())
        return false;
    // Moved out first, because pop_back destroys the stored element.
    const auto snapshot = std::move(rand_undo.back());
    rand_undo.pop_back();

    const bool was_randomising = randomising;
    randomising = true;
    for (const auto& [name, value] : snapshot)
    {
        // Snapshots are keyed by name; a name that no longer resolves is skipped.
        auto* p = get_param_(name);
        if (p == nullptr)
            continue;
        if (!p->set_val(value, true) && p->val.load() != value)
            p->set_val(value); // a value the range check refuses is put back as it was
        p->set_awaiting_update(true, false);
    }
    randomising = was_randomising;
    if (!randomising)
        update_dirty_state(true, nullptr);
    update_host(false, -1);
    return true;
}

void Parameters::store_exclude_maps(bool for_rand)
{
    auto* state = get_app_state();
    if (state == nullptr)
        return;

    juce::StringArray indices;
    for (auto& p : params)
        if (p != nullptr && !(for_rand ? p->may_randomise : p->may_morph))
            indices.add(juce::String(p->index));
    if (!indices.isEmpty())
        state->set_setting(for_rand ? exclude_rand_key : exclude_morph_key, indices.joinIntoString(","),
                           true);

    // Both section lists are written whichever exclusion is being stored.
    state->set_setting(rand_sections_key, join_flags(rand_sections), true);
    state->set_setting(morph_sections_key, join_flags(morph_sections), true);
}

void Parameters::restore_exclude_maps()
{
    auto* state = get_app_state();
    if (state == nullptr)
        return;

    // One routine serves both flags through the member pointer. Without saved text the flags keep
    // their state; with it they are all switched on first, so only the listed parameters end up
    // excluded.
    auto apply = [this, state](const char* key, bool Parameter::*flag) {
        const auto text = state->get_setting(key, juce::String(), false);
        if (text.isEmpty())
            return;
        for (auto& p : params)
            if (p != nullptr)
                (*p).*flag = true;
        for (const auto& token : juce::StringArray::fromTokens(text, ",", {}))
        {
            const auto t = token.trim();
            // containsOnly also accepts an empty string, and getIntValue would turn that into 0,
            // so the second test keeps a stray comma from excluding parameter 0.
            if (t.containsOnly("0123456789") && t.isNotEmpty())
                if (auto* p = get_param(t.getIntValue()))
                    p->*flag = false;
        }
    };
    apply(exclude_rand_key, &Parameter::may_randomise);
    apply(exclude_morph_key, &Parameter::may_morph);

    const auto rand_text = state->get_setting(rand_sections_key, juce::String(), false);
    // Without saved text the present sections are kept and not emptied.
    if (rand_text.isNotEmpty())
        rand_sections = split_flags(rand_text);
    const auto morph_text = state->get_setting(morph_sections_key, juce::String(), false);
    if (morph_text.isNotEmpty())
        morph_sections = split_flags(morph_text);
}
} // namespace nep_midi
