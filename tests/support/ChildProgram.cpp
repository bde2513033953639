/*
 * Runs the current test in a second process and exchanges lines with it over two pipes. The
 * constructor prepares environment, arguments and pipes, then spawns; `send` writes commands, and
 * `answer` picks marked lines out of the child's output, keeping unfinished bytes in `pending` for
 * its next call. `wait_for_end` reaps the child and stores its `status`, which `signal` and the
 * destructor check before they touch the pid. On the child's side a reader thread queues standard
 * input for `next_command`, and `say` prints the marked answers.
 */
#include "support/ChildProgram.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <iostream>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tonvane_test
{
namespace
{
constexpr const char* role_variable = "TONVANE_CHILD_ROLE";
constexpr const char* home_variable = "TONVANE_SHARED_HOME";
// Marks the child's answers among the rest of its output.
constexpr const char* answer_mark = "@child ";

/** Milliseconds left of a budget that ends at `deadline` (a high-resolution counter time). */
int left_ms(double deadline)
{
    // Never below 0, because `poll` takes a negative timeout as a wait without end. Fractions are
    // cut: 0.7 ms left counts as none.
    return std::max(0, (int) (deadline - juce::Time::getMillisecondCounterHiRes()));
}

/** The parent's lines, read on a thread of their own so that the child's message loop runs. */
struct Commands
{
    // Guards `lines` and `ended`, which the reader thread writes and `next_command` reads.
    std::mutex lock;
    std::deque<juce::String> lines;
    bool ended = false;

    static Commands& get()
    {
        // Created once, by the first call, and never deleted: the detached reader may still sit in
        // `getline` while the process exits, and it uses this object afterwards.
        static Commands* commands = [] {
            auto* c = new Commands();
            std::thread([c] {
                std::string line;
                while (std::getline(std::cin, line))
                {
                    // Taken only once a line is there, so that a blocked read never holds up
                    // `next_command`.
                    const std::lock_guard<std::mutex> hold(c->lock);
                    c->lines.push_back(juce::String::fromUTF8(line.c_str()));
                }
                const std::lock_guard<std::mutex> hold(c->lock);
                c->ended = true;
            }).detach();
            return c;
        }();
        return *commands;
    }
};
} // namespace

juce::String Child_Program::role()
{
    const char* v = std::getenv(role_variable);
    return v != nullptr ? juce::String::fromUTF8(v) : juce::String();
}

Child_Program::Child_Program(const juce::String& child_role, const juce::File& home,
                             const std::map<juce::String, juce::String>& environment,
                             const juce::StringArray& launcher)
{
    // A child that went leaves its pipe closed: writing to it must fail, not end this process.
    std::signal(SIGPIPE, SIG_IGN);

    // Null outside a running test, so a child can only be built within one. Test `b` of suite `A`
    // gives the filter `A.b`.
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    char self[4096] = {};
    const auto n = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    // Every early return leaves `pid` at -1, by which `started` tells the failure.
    if (n <= 0)
        return;
    // `readlink` writes no terminating zero; the byte held back from its size leaves room for this
    // one.
    self[n] = 0;

    std::map<juce::String, juce::String> vars = environment;
    // Set after the copy, so the role wins over an entry of the same name in `environment`.
    vars[role_variable] = child_role;
    if (home != juce::File())
        vars[home_variable] = home.getFullPathName();
    // A display of its own: its window takes the keyboard focus there.
    vars["TONVANE_PRIVATE_DISPLAY"] = "1";
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const juce::String entry(*e);
        // An inherited variable that gets a new value is left out: with two entries of one name,
        // it would be open which the child finds.
        if (vars.count(entry.upToFirstOccurrenceOf("=", false, false)) == 0)
            env.emplace_back(*e);
    }
    for (auto& [key, value] : vars)
        env.push_back((key + "=" + value).toStdString());
    std::vector<char*> envp;
    // The pointers lead into the strings of `env`, which therefore must not grow or change from
    // here until the spawn.
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args;
    for (const auto& word : launcher)
        args.push_back(word.toStdString());
    // With a launcher, its command is the first word and is looked up on the PATH; the executable
    // and the filter become its last arguments.
    args.push_back(self);
    args.push_back(filter);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int in[2], out[2];
    // Close-on-exec keeps the original descriptors out of the child, which gets only the copies
    // made by `dup2`. If it inherited the writing end of its own input, it would never see that
    // input end.
    if (::pipe2(in, O_CLOEXEC) != 0)
        return;
    if (::pipe2(out, O_CLOEXEC) != 0)
    {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    to_child = in[1];
    from_child = out[0];
}

Child_Program::~Child_Program()
{
    // A `status` other than -1 means the child was reaped and its pid may belong to another
    // process by now. SIGKILL also ends a stopped child, so the wait returns.
    if (pid > 0 && status == -1)
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    for (int fd : { to_child, from_child })
        if (fd >= 0)
            ::close(fd);
}

bool Child_Program::send(const juce::String& line)
{
    const auto text = (line + "\n").toStdString();
    // A pipe may accept only part of the text; the loop goes on from what was written.
    size_t done = 0;
    while (done < text.size())
    {
        const auto n = ::write(to_child, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t) n;
    }
    return true;
}

juce::String Child_Program::answer(int limit_ms)
{
    // One deadline for the whole call: unmarked output does not prolong it.
    const double deadline = juce::Time::getMillisecondCounterHiRes() + stretched_ms(limit_ms);
    for (;;)
    {
        // Whole lines first; the child's other output passes through.
        while (pending.containsChar('\n'))
        {
            // "@child done" returns "done"; lines after it stay in `pending` for the next call.
            const auto line = pending.upToFirstOccurrenceOf("\n", false, false);
            pending = pending.fromFirstOccurrenceOf("\n", false, false);
            if (line.startsWith(answer_mark))
                return line.substring((int) std::strlen(answer_mark));
            std::cout << line << std::endl;
        }
        pollfd p{ from_child, POLLIN, 0 };
        const int ready = ::poll(&p, 1, left_ms(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {};
        char buffer[4096];
        const auto n = ::read(from_child, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes means that no process holds the writing end any more.
        if (n <= 0)
            return {};
        pending += juce::String::fromUTF8(buffer, (int) n);
    }
}

bool Child_Program::command(const juce::String& line, int limit_ms)
{
    // A failed write only returns false, while a wrong or absent reply also records a test
    // failure.
    if (!send(line))
        return false;
    const auto reply = answer(limit_ms);
    if (reply != "done")
        ADD_FAILURE() << "the child answered \"" << reply << "\" to \"" << line << "\"";
    return reply == "done";
}

void Child_Program::signal(int sig)
{
    if (pid > 0 && status == -1)
        ::kill(pid, sig);
}

int Child_Program::wait_for_end(int limit_ms)
{
    if (pid <= 0)
        return -1;
    // A child can be reaped only once, so later calls get the stored result.
    if (status != -1)
        return status;
    // The process's own descriptor becomes readable when it ends.
    const int process_fd = (int) ::syscall(SYS_pidfd_open, pid, 0);
    if (process_fd < 0)
        return -1;
    pollfd p{ process_fd, POLLIN, 0 };
    const double deadline = juce::Time::getMillisecondCounterHiRes() + stretched_ms(limit_ms);
    int ready = 0;
    do
        ready = ::poll(&p, 1, left_ms(deadline));
    while (ready < 0 && errno == EINTR);
    ::close(process_fd);
    // The child stays unreaped after a timeout, so the wait can be repeated.
    if (ready <= 0)
        return -1;
    int raw = 0;
    if (::waitpid(pid, &raw, 0) != pid)
        return -1;
    // Exit code 3 gives 3; death by SIGKILL, signal 9, gives 137.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
    return status;
}

bool Child_Program::wait_until_stopped(int limit_ms)
{
    const double deadline = juce::Time::getMillisecondCounterHiRes() + stretched_ms(limit_ms);
    for (;;)
    {
        // Zeroed because `waitid` with WNOHANG also succeeds when nothing has happened; only a
        // filled-in pid proves the stop. WNOWAIT leaves the stop to be reported again.
        siginfo_t info{};
        if (::waitid(P_PID, (id_t) pid, &info, WSTOPPED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
            return true;
        if (left_ms(deadline) == 0)
            return false;
        // A stop takes effect when the child next runs: a moment.
        ::poll(nullptr, 0, 1);
    }
}

void Child_Program::say(const juce::String& line)
{
    // Standard output into a pipe is buffered in blocks; without the flush the parent could wait
    // for an answer still held here.
    std::printf("%s%s\n", answer_mark, line.toRawUTF8());
    std::fflush(stdout);
}

juce::String Child_Program::next_command()
{
    auto& commands = Commands::get();
    for (;;)
    {
        {
            const std::lock_guard<std::mutex> hold(commands.lock);
            // Looked at before `ended`, so commands sent just before the parent closed its end are
            // still carried out.
            if (!commands.lines.empty())
            {
                auto line = commands.lines.front();
                commands.lines.pop_front();
                return line;
            }
            if (commands.ended)
                return {};
        }
        (void) run_messages_until(
            [&commands] {
                // The mutex is not recursive, so the guard above must be gone before this runs. A
                // round that times out just starts the next.
                const std::lock_guard<std::mutex> hold(commands.lock);
                return !commands.lines.empty() || commands.ended;
            },
            1000);
    }
}
} // namespace tonvane_test
