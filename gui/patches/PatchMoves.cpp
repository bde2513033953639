#include "gui/patches/PatchMoves.h"

#include <algorithm>

namespace nep_gui::patch_moves
{
namespace
{
void from_clipboard(std::vector<Write>& out, int slot, int entry)
{
    out.push_back({ slot, true, entry });
}

void from_slot(std::vector<Write>& out, int slot, int source)
{
    if (slot != source)
        out.push_back({ slot, false, source });
}

/** Whether entry `index` of `slots` is `slot`. */
bool entry_is(const std::vector<int>& slots, int index, int slot)
{
    return index >= 0 && index < (int) slots.size() && slots[(size_t) index] == slot;
}

bool contains(const std::vector<int>& slots, int slot)
{
    return std::find(slots.begin(), slots.end(), slot) != slots.end();
}

std::vector<Write> copy(const Drop& d)
{
    std::vector<Write> out;
    for (int j = 0; j < d.count && d.target + j < d.size; ++j)
        from_clipboard(out, d.target + j, j);
    return out;
}

/** The dragged patches land from the target on; the patches they displace fill the places the
    dragged ones left, in order. Without an overlap that is a pairwise exchange. */
std::vector<Write> swap(const Drop& d)
{
    std::vector<Write> out;
    const int placed = std::min({ d.count, (int) d.sources.size(), d.size - d.target });
    std::vector<int> targets, sources(d.sources.begin(), d.sources.begin() + std::max(0, placed));
    for (int j = 0; j < placed; ++j)
        targets.push_back(d.target + j);
    std::vector<int> displaced, holes;
    for (int t : targets)
        if (!contains(sources, t))
            displaced.push_back(t);
    for (int s : sources)
        if (!contains(targets, s))
            holes.push_back(s);
    for (size_t i = 0; i < holes.size() && i < displaced.size(); ++i)
        from_slot(out, holes[i], displaced[i]);
    for (int j = 0; j < placed; ++j)
        if (targets[(size_t) j] != sources[(size_t) j])
            from_clipboard(out, targets[(size_t) j], j);
    return out;
}

/** Within one set: the dragged patches are taken out, the others between the block and the
    target close up, and the block lands at the target (moved back so that it ends at the set's
    last slot at the latest). */
std::vector<Write> insert_within(const Drop& d)
{
    std::vector<Write> out;
    const int n = (int) d.sources.size();
    if (n == 0 || n > d.size)
        return out;
    const int t = std::min(d.target, d.size - n);
    const int low = std::min(t, d.sources.front());
    const int high = std::max(t + n, d.sources.back() + 1);
    std::vector<int> rest;
    for (int s = low; s < high; ++s)
        if (!contains(d.sources, s))
            rest.push_back(s);
    size_t next = 0;
    for (int slot = low; slot < high; ++slot)
        if (slot < t || slot >= t + n)
            from_slot(out, slot, rest[next++]);
    for (int j = 0; j < n; ++j)
        if (t + j != d.sources[(size_t) j])
            from_clipboard(out, t + j, j);
    return out;
}

/** Between sets: the patches from the target on move back within the target's bank, its last
    patches dropping out, and the block lands at the target. */
std::vector<Write> insert_between(const Drop& d)
{
    std::vector<Write> out;
    const int end = std::min(d.bank_end, d.size);
    if (d.target >= end)
        return out;
    for (int k = end - 1; k >= d.target + d.count; --k)
        from_slot(out, k, k - d.count);
    for (int j = 0; j < d.count && d.target + j < end; ++j)
        from_clipboard(out, d.target + j, j);
    return out;
}
} // namespace

Operation operation_for(bool command, bool shift, bool one_set)
{
    if (command)
        return Operation::insert;
    if (one_set)
        return shift ? Operation::copy : Operation::swap;
    return Operation::copy;
}

std::vector<Write> plan(const Drop& d)
{
    if (d.target < 0 || d.target >= d.size || d.count <= 0)
        return {};
    switch (d.operation)
    {
    case Operation::copy:
        return copy(d);
    case Operation::swap:
        return d.one_set ? swap(d) : copy(d);
    case Operation::insert:
        return d.one_set ? insert_within(d) : insert_between(d);
    }
    return {};
}

int moved_to(const Drop& d, const std::vector<Write>& writes, int slot)
{
    if (!d.one_set || d.operation == Operation::copy)
        return slot;
    for (const auto& w : writes)
    {
        const bool from_there = w.from_clipboard ? entry_is(d.sources, w.index, slot) : w.index == slot;
        if (from_there)
            return w.slot;
    }
    return slot;
}
} // namespace nep_gui::patch_moves
