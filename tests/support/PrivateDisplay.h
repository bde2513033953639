#pragma once

// A virtual X server of the test process's own. Program-level tests drive one window with
// synthesised input and keyboard focus; on the display that the whole suite shares, the
// windows of tests running beside them would take the focus away and lie over them.

namespace tonvane_test
{
class PrivateDisplay
{
public:
    /** Starts Xvfb on a free display number and points DISPLAY at it; keeps the inherited
        display when no server can be started. */
    PrivateDisplay();
    ~PrivateDisplay();

    bool started() const { return pid > 0; }

    /** Whether the test executable asks for a display of its own (environment variable
        TONVANE_PRIVATE_DISPLAY set to 1). */
    static bool requested();

private:
    int pid = -1;
};
} // namespace tonvane_test
