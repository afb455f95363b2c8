// Recognising an engine file that seeding wrote, by matching it against its template.
#include "platform/screensaver/filled_template.h"

#include <algorithm>
#include <cstring>

namespace platform
{

namespace
{

// The placeholders of the engine-file templates: the plug-in folder and the media folder.
const char* const kFolderPlaceholders[] = {"@PLUGIN_DIR@", "@MEDIA_DIR@"};

// Matches text from at against pattern from from, binding each placeholder on first sight.
bool MatchTemplate(const std::string& text, size_t at, const std::string& pattern, size_t from,
                   std::map<std::string, std::string>& bound)
{
    size_t next = std::string::npos;
    const char* placeholder = nullptr;
    for (const char* candidate : kFolderPlaceholders)
    {
        size_t found = pattern.find(candidate, from);
        if (found < next)
        {
            next = found;
            placeholder = candidate;
        }
    }
    if (next == std::string::npos)
        return text.compare(at, std::string::npos, pattern, from, std::string::npos) == 0;
    size_t literal = next - from;
    if (text.compare(at, literal, pattern, from, literal) != 0)
        return false;
    at += literal;
    size_t after = next + std::strlen(placeholder);
    auto known = bound.find(placeholder);
    if (known != bound.end())
        return text.compare(at, known->second.size(), known->second) == 0 &&
               MatchTemplate(text, at + known->second.size(), pattern, after, bound);
    // A folder name ends at the line's end at the latest.
    size_t lineEnd = text.find('\n', at);
    for (size_t end = at; end <= std::min(lineEnd, text.size()); ++end)
    {
        bound[placeholder] = text.substr(at, end - at);
        if (MatchTemplate(text, end, pattern, after, bound))
            return true;
    }
    bound.erase(placeholder);
    return false;
}

} // namespace

bool IsFilledTemplate(const std::string& text, const std::string& pattern, std::map<std::string, std::string>& bound)
{
    return MatchTemplate(text, 0, pattern, 0, bound);
}

} // namespace platform
