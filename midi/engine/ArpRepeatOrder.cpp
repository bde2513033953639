// The arpeggiator's play order: which held note each step plays, by arpeggio type.
#include "midi/engine/ArpRepeat.h"

namespace nep_midi
{
namespace
{
// Turns an arpeggio type and a note count into a list of indices from 0 to n - 1, which some types
// fill two at a time as pairs. The list is worked out afresh on each call and kept in the channel,
// so a change of type, notes or boundary setting shows in it only after a rebuild. The locked
// variant relies on its caller being inside `configure`; the public one enters `configure` itself.
void add_pair(juce::Array<int>& order, int a, int b)
{
    order.add(a);
    order.add(b);
}
} // namespace

juce::Array<int> ArpRepeat::build_order(int type, int n, bool boundary, juce::Random& random)
{
    juce::Array<int> order;
    if (n <= 0)
        return order;
    const int j = n / 2;
    const bool odd = (n % 2) != 0;
    // The outward pairs (j - m, n - j + m - 1) for m from `first` to `last`.
    auto outward = [&](int first, int last) {
        // Leaves the middle index of an odd n to the caller: n = 5 gives (1, 3), (0, 4), and n = 4
        // gives (1, 2), (0, 3).
        for (int m = first; m <= last; ++m)
            add_pair(order, j - m, n - j + m - 1);
    };
    auto converge_pairs = [&] {
        for (int k = 0; k < j; ++k)
            add_pair(order, k, n - 1 - k);
    };

    switch (type)
    {
    case up:
    case played:
        for (int i = 0; i < n; ++i)
            order.add(i);
        break;
    case down:
        for (int i = n - 1; i >= 0; --i)
            order.add(i);
        break;
    case up_down:
        for (int i = 0; i < n; ++i)
            order.add(i);
        // `boundary` decides whether the turning notes sound twice: for n = 4 the way back is 3 2
        // 1 0 with it and 2 1 without, so a looping order doesn't repeat 3 or 0.
        for (int i = boundary ? n - 1 : n - 2; i >= (boundary ? 0 : 1); --i)
            order.add(i);
        break;
    case down_up:
        for (int i = n - 1; i >= 0; --i)
            order.add(i);
        for (int i = boundary ? 0 : 1; i <= (boundary ? n - 1 : n - 2); ++i)
            order.add(i);
        break;
    case converge:
        converge_pairs();
        if (odd)
            order.add(j);
        break;
    case diverge:
        if (odd)
            order.add(j);
        outward(1, j);
        break;
    case conv_div:
        converge_pairs();
        if (boundary)
        {
            if (odd)
            {
                order.add(j);
                order.add(j);
            }
            outward(1, j);
        }
        else if (odd)
        {
            order.add(j);
            outward(1, j - 1);
        }
        else
        {
            // The innermost pair has just been played and the outermost opens the next round, so
            // both are left out: n = 6 adds only (1, 4).
            outward(2, j - 1);
        }
        break;
    case pinky_up:
    case pinky_up_down:
        for (int k = 0; k <= n - 2; ++k)
            add_pair(order, k, n - 1);
        if (type == pinky_up_down)
            for (int k = boundary ? n - 2 : n - 3; k >= (boundary ? 0 : 1); --k)
                add_pair(order, k, n - 1);
        break;
    case pinky_down:
        for (int k = n - 2; k >= 0; --k)
            add_pair(order, k, n - 1);
        break;
    case thumb_up:
    case thumb_up_down:
        for (int k = 1; k <= n - 1; ++k)
            add_pair(order, 0, k);
        if (type == thumb_up_down && n >= 2)
            for (int k = boundary ? n - 1 : n - 2; k >= (boundary ? 1 : 2); --k)
                add_pair(order, 0, k);
        break;
    case thumb_down:
        for (int k = n - 1; k >= 1; --k)
            add_pair(order, 0, k);
        break;
    case rand_1:
        // Independent draws: a note may come twice and another not at all.
        for (int i = 0; i < n; ++i)
            order.add(random.nextInt(n));
        break;
    case rand_2:
        for (int i = 0; i < n; ++i)
            order.add(i);
        // Shuffles by swapping each place with one at or below it, so every note still plays
        // exactly once.
        for (int i = n - 1; i > 0; --i)
            order.swap(i, random.nextInt(i + 1));
        break;
    default:
        break;
    }
    return order;
}

void ArpRepeat::set_note_seq_locked(int c)
{
    auto& ch = channels[(size_t) c];
    // The random orders are drawn over the notes as they stand, octaves included.
    ch.order = build_order(ch.type, ch.notes.size(), ch.include_boundary_notes, random);
}

void ArpRepeat::set_note_seq(int channel)
{
    if (!valid_channel(channel))
        return;
    configure([&](Notes&) { set_note_seq_locked(channel); });
}
} // namespace nep_midi
