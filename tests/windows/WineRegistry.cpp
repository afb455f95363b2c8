#include "tests/windows/WineRegistry.h"

#include "tests/support/Process.h"
#include "tests/windows/WineHarness.h"

#include <cstdlib>
#include <regex>
#include <sstream>

namespace support
{
namespace
{

// reg's listing of the key and its exit status; the listing goes through a file, as a pipe could
// be held open by a Wine server that reg starts.
std::string QueryKey(const std::string& key, int* status)
{
    const std::string listing = g_world->prefix.File("reg-query.txt");
    std::string exit = RunAndCapture(g_world->Shell() + kWine + " reg query " + Quote(key) + " > " + Quote(listing) +
                                     " 2>/dev/null; echo $?");
    *status = std::atoi(exit.c_str());
    return ReplaceAll(ReadFile(listing), "\r", "");
}

} // namespace

std::map<std::string, std::string> RegistryValues(const std::string& key)
{
    int status = 0;
    std::istringstream lines(QueryKey(key, &status));
    std::map<std::string, std::string> values;
    // "    <name>    <type>    <value>", the value empty for an empty string.
    const std::regex value("^ {4}(.+?) {4}(REG_[A-Z_]+) {4}?(.*)$");
    for (std::string line; std::getline(lines, line);)
    {
        std::smatch match;
        if (std::regex_match(line, match, value))
            values[match[1]] = match[3];
    }
    return values;
}

bool RegistryKeyExists(const std::string& key)
{
    int status = 1;
    QueryKey(key, &status);
    return status == 0;
}

} // namespace support
