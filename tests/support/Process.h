// Child processes of the tests: a program run with its standard error kept, a shell command's
// output, and an environment for a child.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace support
{

// Runs the command through the shell and returns what it wrote on standard output.
std::string RunAndCapture(const std::string& command);

// This process's environment with the overrides on top, as "NAME=value" entries; an empty
// value removes the variable.
std::vector<std::string> MergeEnvironment(const std::map<std::string, std::string>& overrides);

// The status the tests' process helpers report for a child killed by the signal, as the
// shell does: the saver stopped by SIGTERM dies by it.
constexpr int DiedOf(int signal)
{
    return 128 + signal;
}

// A program run as a child, with standard input from /dev/null and its standard output and
// standard error kept in files; the environment goes on top of ours (an empty value removes a
// variable). One thread.
class CChildProcess
{
public:
    // arguments[0] is the program, looked up on PATH.
    CChildProcess(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment);
    ~CChildProcess(); // kills the process if it still runs
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    bool Running();
    // Sends the signal and waits up to the limit; returns the exit status, DiedOf(n) if it died
    // of signal n, or -1 if it did not end in time (it is then killed).
    int Stop(int signal, std::chrono::milliseconds limit, std::chrono::milliseconds* took = nullptr);
    // Waits for the process to end by itself: its status as Stop gives it, -1 if still running.
    int Wait(std::chrono::milliseconds limit);
    std::string Stderr() const;
    std::string Stdout() const;
    // Waits until a line of standard error holds text: that line, or empty when the limit
    // passed or the process ended without writing it.
    std::string WaitForStderrLine(const std::string& text, std::chrono::milliseconds limit);
    // The most resident memory the process had, in KiB; 0 until it has ended.
    long PeakRssKb() const { return m_peakRssKb; }
    // Each thread of the running process: its name, state and where in the kernel it waits
    // (/proc), a line each; for the message of a test that found it still running.
    std::string Threads() const;
    // Each thread's stack as gdb shows it, where gdb is installed and may attach; the process
    // stops while gdb reads it.
    std::string Backtraces() const;

private:
    int Reap(int status);
    pid_t m_pid = -1;
    bool m_exited = false;
    int m_status = -1;
    long m_peakRssKb = 0;
    std::string m_stderrPath;
    std::string m_stdoutPath;
};

} // namespace support
