#pragma once

#include <functional>

namespace tonvane_test
{
/** Runs the message loop of the calling (message) thread until `done` holds or `limit_ms` of
    real time have passed; returns whether `done` held. Waiting on the loop is not sleeping:
    it ends as soon as the posted work has run. */
bool run_messages_until(const std::function<bool()>& done, int limit_ms = 5000);

/** Runs every message that is already queued (and what they post in turn, briefly). */
void drain_messages(int slice_ms = 20);
} // namespace tonvane_test
