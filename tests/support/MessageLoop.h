#pragma once

#include <functional>

namespace tonvane_test
{
/** How many times longer than on a quiet machine work takes now: the load average over the
    last minute per processor core, at least 1 and at most 10. A wait's budget is stretched by
    it, so a busy machine is given the time it needs and a quiet one fails a broken test soon. */
double load_factor();

/** `ms` of a quiet machine, stretched by the load factor. */
int stretched_ms(int ms);

/** Runs the message loop of the calling (message) thread until `done` holds or `limit_ms` of a
    quiet machine (stretched by the load factor) have passed; returns whether `done` held.
    Waiting on the loop is not sleeping: it ends as soon as the posted work has run. The result
    must be checked: a test stops when its wait failed. */
[[nodiscard]] bool run_messages_until(const std::function<bool()>& done, int limit_ms = 10000);

/** Stops the test at once where a rig's wait failed and there is no result to return (in a
    constructor, in a start): throws, and the test framework reports the test failed with
    `what`. */
void require(bool ok, const char* what);

/** Runs the message loop until every message posted before the call has run (those they post in
    turn may still wait); false when that took longer than `limit_ms` of a quiet machine. */
[[nodiscard]] bool run_posted_messages(int limit_ms = 10000);

/** Runs every message that is already queued (and what they post in turn, briefly). */
void drain_messages(int slice_ms = 20);
} // namespace tonvane_test
