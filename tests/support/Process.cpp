#include "tests/support/Process.h"

#include <cstdio>
#include <cstring>

extern char** environ;

namespace support
{

std::string RunAndCapture(const std::string& command)
{
    std::string output;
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
        if (const char* eq = std::strchr(*e, '='))
            all[std::string(static_cast<const char*>(*e), eq)] = eq + 1;
    }
    for (const auto& [name, value] : overrides)
    {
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

} // namespace support
