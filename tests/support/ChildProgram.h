#pragma once

// Another process of the program for tests of what several instances, or a process that ends
// without warning, do to the files of one home: the running test executable started again,
// running only the current test, in a role the test gives it. The test's body asks `role()`:
// empty, it is the parent that drives; otherwise it is the child and plays that role (starts the
// program on the shared home, takes commands, writes without end to be killed).
//
// Parent and child talk in lines: the parent writes commands to the child's standard input; the
// child answers on its standard output with lines that begin with a mark of their own (the rest
// of its output, the test framework's, passes through). Every wait is bounded and stretched by
// the machine's load; a failed wait is a failed test.
#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <sys/types.h>

namespace tonvane_test
{
class Child_Program
{
public:
    /** The role this process was started in; empty when the test runs as the parent. */
    static juce::String role();

    /** Starts this executable again, running only the current test, as `role` with HOME at
        `home` (which the child uses as it is and leaves in place; none: a home of its own) and
        `environment` added, through `launcher` when given (a command and its arguments that
        run the rest of their arguments as a command). The child gets an X server of its own. */
    Child_Program(const juce::String& role, const juce::File& home,
                  const std::map<juce::String, juce::String>& environment = {},
                  const juce::StringArray& launcher = {});
    /** Kills the child when it still runs. */
    ~Child_Program();

    /** Whether the child was started. */
    bool started() const { return pid > 0; }
    pid_t process() const { return pid; }

    /** Writes one line to the child. */
    bool send(const juce::String& line);
    /** The child's next answer, or empty when none came within `limit_ms` of a quiet machine
        (stretched by the load) or the child ended. */
    juce::String answer(int limit_ms = 60000);
    /** Sends `line` and waits for the child's answer: true when it is "done". */
    [[nodiscard]] bool command(const juce::String& line, int limit_ms = 60000);
    /** Sends a signal to the child. */
    void signal(int sig);
    /** Waits for the child to end: its exit status, 128 + the signal that ended it, or -1 when it
        did not end within `limit_ms` (stretched by the load). */
    int wait_for_end(int limit_ms = 60000);
    /** Waits until the child has stopped (SIGSTOP); false when it did not within the limit. */
    [[nodiscard]] bool wait_until_stopped(int limit_ms = 10000);

    // ---- the child's side ------------------------------------------------------------------

    /** Writes one answer line for the parent. */
    static void say(const juce::String& line);
    /** The parent's next command: runs the message loop while none has come. Empty when the
        parent has gone (its end of the pipe closed). Message thread. */
    static juce::String next_command();

private:
    pid_t pid = -1;
    int to_child = -1;
    int from_child = -1;
    juce::String pending; // bytes read but not yet a whole line
    int status = -1;
};
} // namespace tonvane_test
