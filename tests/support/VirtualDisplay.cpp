#include "tests/support/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace support
{

bool CVirtualDisplay::Start(const SDisplayOptions& options)
{
    Stop();
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    // -noreset: otherwise the server resets when its last client goes, and a test that
    // connects just then is refused.
    std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", options.screen,
                                     "-nolisten", "tcp", "-noreset"};
    if (options.glx)
        argv.insert(argv.end(), {"+extension", "GLX"});
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);

    m_pid = fork();
    if (m_pid == 0)
    {
        // Only async-signal-safe calls here: the test program may run threads.
        if (options.endWithParent)
            prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        // The server never holds on to the test runner's output.
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execvp("Xvfb", args.data());
        _exit(127);
    }
    close(fds[1]);

    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + options.startLimit;
    while (m_pid > 0)
    {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            break;
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty())
    {
        Stop();
        return false;
    }
    m_name = ":" + number;
    return true;
}

void CVirtualDisplay::Stop()
{
    if (m_pid > 0)
    {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
    m_name.clear();
}

} // namespace support
