// Morph: the parameters set to a point between two stored patches, with the pair's values
// cached while calls keep coming.
#include "midi/params/Parameters.h"

#include "app/Clock.h"
#include "midi/engine/MIDIProcessor.h"

#include <cmath>

namespace nep_midi
{
// Sets each eligible parameter to a point between its values in a and b: amount 0 gives a's value
// and 127 gives b's. The value pairs are gathered once and kept in morph_vals, so a run of calls
// from a moving control only repeats the blend.
void Parameters::morph(Patch_Access& a, Patch_Access& b, float amount, int noise, int dials_only, bool send,
                       bool)
{
    const auto now = nep_app::Clock::get().now_ms();
    // The patches are compared by address, and the time of the last call is renewed each time, so
    // the cache lives as long as calls keep coming within morph_cache_ms. Edits to either patch in
    // that span are not picked up.
    const bool reuse = &a == morph_a && &b == morph_b && now - morph_time <= morph_cache_ms;
    if (!reuse)
    {
        a.refresh_image();
        b.refresh_image();
        morph_vals.clear();
        morph_a = &a;
        morph_b = &b;

        const int part = a.get_image_part();
        std::optional<Image_Values> image_a, image_b; // read once, when a value is missing
        for (auto& owned : params)
        {
            if (owned == nullptr)
                continue;
            auto& p = *owned;
            // Only parameters with a MIDI number and in the part of a's image take part; b's part
            // is not consulted.
            if (p.index == -1 || (p.cc == -1 && p.nrpn == -1 && p.ctrl_alt == -1) || p.part != part)
                continue;
            int va = a.get_val(p.name);
            int vb = b.get_val(p.name);
            if (va == unset_value || vb == unset_value)
            {
                // Both from the images, as a load of each reads it; a parameter neither image
                // gives a value has nothing to blend.
                if (!image_a)
                {
                    image_a = a.image_values();
                    image_b = b.image_values();
                }
                const auto ia = image_a->values.find(p.name);
                const auto ib = image_b->values.find(p.name);
                if (ia == image_a->values.end() || ib == image_b->values.end())
                    continue;
                va = ia->second;
                vb = ib->second;
            }
            morph_vals.push_back({ &p, va, vb });
        }
    }
    // Set on reuse too, which makes the cache time run from the latest call and not from the
    // gathering.
    morph_time = now;

    if (!morph_vals.empty())
    {
        const bool was_randomising = randomising;
        randomising = true;
        int changed = 0;
        for (const auto& entry : morph_vals)
        {
            auto& p = *entry.p;
            const int va = entry.a, vb = entry.b;
            // With noise on, an equal pair still goes through and is set to its shared value.
            if (noise == 0 && va == vb)
                continue;
            if (!p.may_morph || !p.may_vary || p.ui_section == -1)
                continue;
            if (!is_dial(p) && dials_only == 1)
                continue;
            if (!match_section(p, morph_sections, -2, {}, true))
                continue;

            // The cast truncates towards zero, so the result leans to a's side: from 10 to 0 at
            // amount 64 the shift is -5.04, cut to -5, giving 5.
            int v = va + (int) std::trunc((double) (vb - va) * amount / 127.0);
            // The size of noise is a percentage chance per parameter. A positive noise draws from
            // the parameter's own range, a negative one from between the two patch values. The
            // checks on max and on va != vb keep the bound of nextInt above zero, as it requires.
            if (noise != 0 && va != vb && (random.nextInt(100) < std::abs(noise)))
            {
                if (noise > 0)
                {
                    if (p.max > p.min)
                        v = p.min + random.nextInt(p.max - p.min);
                }
                else
                    v = juce::jmin(va, vb) + random.nextInt(std::abs(vb - va));
            }

            // Parameters already at the target are neither sent nor counted, so a call that moves
            // nothing triggers no dirty update.
            if (v == p.get_current_val())
                continue;

            // In bulk mode the values are only set here; the image that carries them goes out once
            // after the loop.
            if (!send || bulk_morph_output)
            {
                p.set_val(v, true);
                p.set_awaiting_update(true, false);
                p.dirty = true;
            }
            else
            {
                output_control(p, v);
                p.set_awaiting_update(true, false);
            }
            ++changed;
        }
        randomising = was_randomising;
        if (changed > 0)
        {
            // Done once, after the flag is back to its earlier state, and not for each parameter.
            update_dirty_state(true, nullptr);
            if (midi_processor != nullptr)
                midi_processor->set_ui_needs_update(true);
        }
    }

    if (send && bulk_morph_output)
        send_sysex_buf(true);
}
} // namespace nep_midi
