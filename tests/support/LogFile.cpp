/*
 * Reads a saver's log as lines without time stamps and answers questions about them: where a text
 * stands, how often it occurs, whether the setup steps came in order. The waiting functions read
 * the whole file again at each poll, so they follow a log that is still being written. A log that
 * does not exist yet reads as empty and only means more waiting.
 */
#include "tests/support/LogFile.h"

#include "tests/support/Files.h"
#include "tests/support/Wait.h"

#include <regex>
#include <sstream>

namespace support
{

std::vector<std::string> LogLines(const std::string& logPath)
{
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(logPath));
    std::string line;
    // Ten characters go from a stamped line: "12:34:56: Ready" becomes "Ready". A line that is
    // nothing but a stamp stays whole, because it is not longer than ten.
    while (std::getline(in, line))
    {
        // The engine stamps lines "HH:MM:SS: text".
        if (line.size() > 10 && line[2] == ':' && line[5] == ':' && line[8] == ':' && line[9] == ' ')
            line = line.substr(10);
        lines.push_back(line);
    }
    return lines;
}

// Finds the first line at or after from that contains text; a negative from means the beginning,
// and one past the end gives -1.
int FindLine(const std::vector<std::string>& lines, const std::string& text, int from)
{
    for (int i = from < 0 ? 0 : from; i < (int)lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos)
            return i;
    return -1;
}

// Counts lines, not occurrences: a text standing twice in one line counts once.
int CountLines(const std::vector<std::string>& lines, const std::string& text)
{
    int count = 0;
    for (int at = FindLine(lines, text); at >= 0; at = FindLine(lines, text, at + 1))
        ++count;
    return count;
}

bool WaitForLogLine(const std::string& logPath, const std::string& text, std::chrono::milliseconds limit)
{
    return WaitUntil([&] { return ReadFile(logPath).find(text) != std::string::npos; }, limit,
                     std::chrono::milliseconds(50));
}

// Later lines overwrite earlier ones, so the newest caption wins. An empty result means either an
// empty caption or no matching line. The element name becomes part of the regular expression.
std::string LastCaption(const std::vector<std::string>& lines, const std::string& element)
{
    std::regex pattern("CMap - Overlay element " + element + ": .* \"(.*)\"");
    std::string caption;
    std::smatch match;
    for (const std::string& line : lines)
    {
        if (std::regex_search(line, match, pattern))
            caption = match[1];
    }
    return caption;
}

std::string SetupLineAmiss(const std::vector<std::string>& lines)
{
    static const char* const kSetupLines[] = {
        "Votescape::Created Root",          "Votescape::Created Resources",   "Votescape::Created Render System",
        "Votescape::Created Window",        "Votescape::Created Scene Manager", "Votescape::Initialized Resources",
        "Votescape::Created Camera",        "Votescape::Created ViewPort",    "Votescape::Created Overlay",
        "Votescape::Created Lights",
    };
    int at = -1;
    for (const char* line : kSetupLines)
    {
        int found = FindLine(lines, line, at + 1);
        if (found <= at)
            return line;
        at = found;
    }
    return std::string();
}

bool WaitUntilDrawn(const std::string& logPath, std::chrono::milliseconds limit)
{
    return WaitUntil(
        [&] {
            std::vector<std::string> lines = LogLines(logPath);
            int complete = FindLine(lines, "OnMessage : STATES_COMPLETE");
            // Only a Date caption logged at or after the first STATES_COMPLETE counts; an earlier
            // one does not end the wait.
            return complete >= 0 && FindLine(lines, "CMap - Overlay element Date: ", complete) >= 0;
        },
        limit, std::chrono::milliseconds(200));
}

} // namespace support
