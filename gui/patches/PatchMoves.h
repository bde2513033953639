#pragma once

// Where the patches of a drop in the organiser go, as plain slot arithmetic: the operation the
// held keys choose, and the list of slot writes that carries it out. Each write names what the
// slot receives: a clipboard entry (the dragged patches, copied before the drop) or the content
// another slot had before the first write. Working from those copies, no write can read what an
// earlier write of the same drop put there, so a drop within one set only rearranges it.
#include <vector>

namespace nep_gui::patch_moves
{
enum class Operation
{
    swap,
    copy,
    insert
};

/** The command key inserts; otherwise Shift copies within one set and no key swaps; between
    two sets a drop always copies. */
Operation operation_for(bool command, bool shift, bool one_set);

struct Write
{
    int slot = 0;
    bool from_clipboard = true;
    int index = 0; // clipboard entry, or the slot whose earlier content the slot receives
};

struct Drop
{
    Operation operation = Operation::swap;
    /** Source and target are the same set: `sources` are the dragged items' slots in it. */
    bool one_set = false;
    std::vector<int> sources; // ascending, as many as the clipboard holds
    int count = 0;            // patches in the clipboard
    int target = 0;           // the slot the drop landed on
    int size = 0;             // slots of the target set
    /** Between sets: one past the last slot of the target's bank, where an Insert's room ends. */
    int bank_end = 0;
};

/** The writes of a drop, in the order they are made. A block that would run past the set's end
    is placed as far as it fits; an Insert within one set ends at the set's last slot instead. */
std::vector<Write> plan(const Drop& drop);

/** The slot that holds, after the drop's `writes`, the patch `slot` held before: where a swap
    or an insert within one set moved it, else `slot` itself (a copy leaves the dragged patches
    where they were). */
int moved_to(const Drop& drop, const std::vector<Write>& writes, int slot);
} // namespace nep_gui::patch_moves
