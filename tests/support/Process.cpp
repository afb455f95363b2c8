/*
 * Runs outside programs for the tests in two ways: a shell command whose output is collected
 * through a pipe, and a long-lived child whose output streams go to temporary files, so that it
 * cannot block on a full pipe. A child's end is normally noticed in Running, which polls without
 * blocking; Wait, Stop and WaitForStderrLine all learn of it there. Once the child has been
 * collected, m_exited keeps its process id from being signalled or waited for again, since the
 * system may give that id to another process.
 */
#include "tests/support/Process.h"

#include "tests/support/Files.h"
#include "tests/support/Wait.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

extern char** environ;

namespace support
{

std::string RunAndCapture(const std::string& command)
{
    std::string output;
    // A failed popen gives the same empty result as a silent command, and the exit status is not
    // passed on, so callers judge by the text alone.
    if (std::FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[512];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

std::vector<std::string> MergeEnvironment(const std::map<std::string, std::string>& overrides)
{
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e)
    {
        // Splits at the first '=', so "A=b=c" becomes the name A with the value "b=c"; an entry
        // without '=' is left out.
        if (const char* eq = std::strchr(*e, '='))
            all[std::string(static_cast<const char*>(*e), eq)] = eq + 1;
    }
    for (const auto& [name, value] : overrides)
    {
        // Only an empty override removes a name: a variable inherited with an empty value stays,
        // as "NAME=".
        if (value.empty())
            all.erase(name);
        else
            all[name] = value;
    }
    std::vector<std::string> result;
    for (const auto& [name, value] : all)
        result.push_back(name + "=" + value);
    return result;
}

namespace
{

// Gives the new process id, or -1 when nothing was started. A negative descriptor leaves that
// stream as inherited.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int stdoutFd, int stderrFd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    if (stderrFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);

    // These arrays only point into the strings of argv and env, which must outlive the spawn call;
    // each ends with the null pointer that exec expects.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_t pid = -1;
    // With an empty argv, args[0] would be the null terminator, so that case is caught first.
    // posix_spawnp returns an error number, not -1.
    if (argv.empty() || posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

} // namespace

CChildProcess::CChildProcess(const std::vector<std::string>& arguments,
                             const std::map<std::string, std::string>& environment)
{
    auto keep = [](const char* stream, std::string& path) {
        std::string pattern = std::string("/tmp/votescape-") + stream + "-XXXXXX";
        int fd = mkstemp(&pattern[0]);
        // mkstemp writes the real name over the X's. The path is kept only if the file exists, so
        // an empty path means there is nothing to delete.
        if (fd >= 0)
            path = pattern;
        return fd;
    };
    int out = keep("stdout", m_stdoutPath);
    int err = keep("stderr", m_stderrPath);
    m_pid = Spawn(arguments, MergeEnvironment(environment), out, err);
    // The child has its own copies by now, and the tests read the files by path.
    for (int fd : {out, err})
        if (fd >= 0)
            close(fd);
}

CChildProcess::~CChildProcess()
{
    // SIGKILL cannot be caught, so the blocking wait ends, and it leaves no zombie behind.
    if (m_pid > 0 && !m_exited)
    {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    for (const std::string& path : {m_stdoutPath, m_stderrPath})
        if (!path.empty())
            unlink(path.c_str());
}

// Turns a wait status already obtained into the stored one; it does not wait itself. Exit code 3
// stays 3, and death by SIGTERM (15) becomes 143.
int CChildProcess::Reap(int status)
{
    m_exited = true;
    if (WIFEXITED(status))
        m_status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        m_status = DiedOf(WTERMSIG(status));
    else
        m_status = -2;
    return m_status;
}

bool CChildProcess::Running()
{
    if (m_pid <= 0 || m_exited)
        return false;
    int status = 0;
    rusage usage{};
    // With WNOHANG the call returns 0 while the child runs and its id once it has ended. wait4
    // also delivers the resource usage, whose ru_maxrss Linux counts in KiB.
    if (wait4(m_pid, &status, WNOHANG, &usage) == m_pid)
    {
        m_peakRssKb = usage.ru_maxrss;
        Reap(status);
        return false;
    }
    return true;
}

int CChildProcess::Wait(std::chrono::milliseconds limit)
{
    WaitUntil([this] { return !Running(); }, limit, std::chrono::milliseconds(10));
    return m_exited ? m_status : -1;
}

int CChildProcess::Stop(int signal, std::chrono::milliseconds limit, std::chrono::milliseconds* took)
{
    // A child that has already ended is not signalled: its earlier status is returned and took is
    // left untouched.
    if (!Running())
        return m_exited ? m_status : -1;
    auto start = std::chrono::steady_clock::now();
    kill(m_pid, signal);
    int result = Wait(limit);
    if (took)
        *took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // No ended child has the status -1 (exits give 0 to 255, signals 129 and up, the rest -2), so
    // it marks a limit that passed.
    if (result == -1 && Running())
    {
        kill(m_pid, SIGKILL);
        int status;
        rusage usage{};
        wait4(m_pid, &status, 0, &usage);
        m_peakRssKb = usage.ru_maxrss;
        // Stores the status for later calls, 137 after the SIGKILL, while this call still answers
        // -1.
        Reap(status);
        return -1;
    }
    return result;
}

std::string CChildProcess::Stderr() const
{
    return ReadFile(m_stderrPath);
}

std::string CChildProcess::Stdout() const
{
    return ReadFile(m_stdoutPath);
}

std::string CChildProcess::WaitForStderrLine(const std::string& text, std::chrono::milliseconds limit)
{
    std::string found;
    auto written = [&] {
        std::istringstream lines(Stderr());
        for (std::string line; std::getline(lines, line);)
        {
            if (line.find(text) != std::string::npos)
            {
                found = line;
                return true;
            }
        }
        return false;
    };
    // Once more after the end: what it wrote last is in the file by then.
    WaitUntil([&] { return written() || !Running(); }, limit, std::chrono::milliseconds(5));
    // The child can write the line and end between the search and the Running call, which stops
    // the wait with found still empty.
    if (found.empty())
        written();
    return found;
}

std::string CChildProcess::Threads() const
{
    std::string threads;
    const std::filesystem::path tasks = "/proc/" + std::to_string(m_pid) + "/task";
    std::error_code error;
    // With the error code given, a process that has gone yields no entries instead of an
    // exception.
    for (const auto& task : std::filesystem::directory_iterator(tasks, error))
    {
        // stat: "tid (name) state ...": the state follows the name's closing parenthesis.
        std::string stat = ReadFile(task.path() / "stat");
        // Searched from the end because a thread name may hold ')' itself: in "12 (a) b) S" the
        // last one is at 8 and the state at 10.
        size_t close = stat.rfind(')');
        std::string state = close != std::string::npos && close + 2 < stat.size() ? stat.substr(close + 2, 1) : "?";
        std::string name = ReadFile(task.path() / "comm");
        if (!name.empty() && name.back() == '\n')
            name.pop_back();
        threads += task.path().filename().string() + " " + name + " " + state + " " +
                   ReadFile(task.path() / "wchan") + "\n";
    }
    return threads;
}

std::string CChildProcess::Backtraces() const
{
    // Once the child is collected its id could belong to another process, so gdb is not attached
    // then.
    if (m_pid <= 0 || m_exited || access("/usr/bin/gdb", X_OK) != 0)
        return "";
    return RunAndCapture("/usr/bin/gdb -batch -nx -p " + std::to_string(m_pid) +
                         " -ex 'thread apply all bt 30' 2>&1 </dev/null");
}

} // namespace support
