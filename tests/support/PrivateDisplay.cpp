#include "support/PrivateDisplay.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tonvane_test
{
namespace
{
// Wide enough for the editor at its largest zoom; the size of the shared screen never matters.
constexpr const char* screen = "1920x1200x24";
} // namespace

bool PrivateDisplay::requested()
{
    const char* v = std::getenv("TONVANE_PRIVATE_DISPLAY");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

PrivateDisplay::PrivateDisplay()
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const int child = fork();
    if (child < 0)
    {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (child == 0)
    {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        // The server ends with the test process, however that ends, and writes nothing into
        // the test's output (whoever reads that output would otherwise wait for the server).
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0)
        {
            dup2(null_fd, STDOUT_FILENO);
            dup2(null_fd, STDERR_FILENO);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
               "-noreset", (char*) nullptr);
        _exit(127);
    }
    close(fds[1]);

    // The server writes its display number once it accepts connections.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
    {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
        std::fprintf(stderr, "PrivateDisplay: Xvfb did not start; using DISPLAY as inherited\n");
        return;
    }
    pid = child;
    setenv("DISPLAY", (":" + number).c_str(), 1);
}

PrivateDisplay::~PrivateDisplay()
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}
} // namespace tonvane_test
