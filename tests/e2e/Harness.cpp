#include "Harness.h"

#include "tests/support/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e
{
namespace
{

using Clock = std::chrono::steady_clock;

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int stdoutFd, int stderrFd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    if (stderrFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);

    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

} // namespace

Saver::Saver(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
             const std::string& executable)
{
    char pattern[] = "/tmp/votescape-stderr-XXXXXX";
    int fd = mkstemp(pattern);
    m_stderrPath = pattern;
    std::vector<std::string> argv = {executable.empty() ? SaverExecutable() : executable};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    m_pid = Spawn(argv, support::MergeEnvironment(environment), -1, fd);
    if (fd >= 0)
        close(fd);
}

Saver::~Saver()
{
    if (m_pid > 0 && !m_exited)
    {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (!m_stderrPath.empty())
        unlink(m_stderrPath.c_str());
}

int Saver::Reap(int status)
{
    m_exited = true;
    if (WIFEXITED(status))
        m_status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        m_status = support::DiedOf(WTERMSIG(status));
    else
        m_status = -2;
    return m_status;
}

bool Saver::Running()
{
    if (m_pid <= 0 || m_exited)
        return false;
    int status = 0;
    rusage usage{};
    pid_t done = wait4(m_pid, &status, WNOHANG, &usage);
    if (done == m_pid)
        m_peakRssKb = usage.ru_maxrss;
    if (done == m_pid)
    {
        Reap(status);
        return false;
    }
    return true;
}

int Saver::Wait(std::chrono::milliseconds limit)
{
    auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline)
    {
        if (!Running())
            return m_exited ? m_status : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Running() ? -1 : m_status;
}

int Saver::Stop(int signal, std::chrono::milliseconds limit, std::chrono::milliseconds* took)
{
    if (!Running())
        return m_exited ? m_status : -1;
    auto start = Clock::now();
    kill(m_pid, signal);
    int result = Wait(limit);
    if (took)
        *took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    if (result == -1 && Running())
    {
        kill(m_pid, SIGKILL);
        int status;
        rusage usage{};
        wait4(m_pid, &status, 0, &usage);
        m_peakRssKb = usage.ru_maxrss;
        Reap(status);
        return -1;
    }
    return result;
}

std::string Saver::Stderr() const
{
    return ReadFile(m_stderrPath);
}

std::string SaverExecutable()
{
    return VOTESCAPE_EXECUTABLE;
}

std::string SourceDir()
{
    return VOTESCAPE_SOURCE_DIR;
}

std::vector<std::string> LogLines(const std::string& logPath)
{
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(logPath));
    std::string line;
    while (std::getline(in, line))
    {
        // The engine stamps lines "HH:MM:SS: text".
        if (line.size() > 10 && line[2] == ':' && line[5] == ':' && line[8] == ':' && line[9] == ' ')
            line = line.substr(10);
        lines.push_back(line);
    }
    return lines;
}

int FindLine(const std::vector<std::string>& lines, const std::string& text, int from)
{
    for (int i = from < 0 ? 0 : from; i < (int)lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos)
            return i;
    return -1;
}

bool WaitForLogLine(const std::string& logPath, const std::string& text, std::chrono::milliseconds limit)
{
    auto deadline = Clock::now() + limit;
    do
    {
        if (ReadFile(logPath).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < deadline);
    return false;
}

bool Screenshot(const std::string& display, const std::string& path)
{
    std::string command = "import -display " + display + " -window root '" + path + "' 2>/dev/null";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(path);
}

double MeanBrightness(const std::string& path)
{
    std::string out = support::RunAndCapture("convert '" + path + "' -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null");
    return out.empty() ? -1.0 : std::atof(out.c_str());
}

} // namespace e2e
