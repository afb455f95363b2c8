#include "tests/scene/VirtualDisplay.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace scenetest
{

bool CVirtualDisplay::Start(const std::string& screen)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                     "-nolisten", "tcp", "+extension", "GLX"};
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    m_pid = fork();
    if (m_pid == 0)
    {
        // The server goes with this process, however it ends (a sanitizer report ends it
        // without running any clean-up), and never holds on to the test runner's output.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execvp("Xvfb", args.data());
        _exit(127);
    }
    close(fds[1]);

    std::string number;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    while (m_pid > 0 && std::chrono::steady_clock::now() < deadline)
    {
        char c;
        ssize_t n = read(fds[0], &c, 1);
        if (n == 1 && c == '\n')
            break;
        if (n == 1)
            number += c;
        else if (n == 0)
            break;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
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
        m_pid = -1;
    }
    m_name.clear();
}

} // namespace scenetest
