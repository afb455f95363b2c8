// Child processes of the tests: a shell command's output, and an environment for a child.
#pragma once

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

} // namespace support
