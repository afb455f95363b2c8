/*
 * Turns raw setting values into checked ones and keeps each for the life of the process. A getter
 * holds its result in a function-local static, which the language initialises once even when
 * several threads arrive together, so a variable must be set before the first call that reads it.
 * Bad input does not stop the program: numbers fall back to a default or are clamped, and an
 * unusable data server is returned marked invalid. The data server takes the longest path, through
 * scheme, path and authority parsing.
 */
#include "simple/Settings.h"

#include "simple/SettingSources.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace Simple
{
namespace
{

const char kDefaultWebSite[] = "votescape.quillmere.net";
const char kDefaultRenderSystem[] = "OpenGL Rendering Subsystem";
// Short enough that a server trickling its answer leaves the screen empty for only a few
// seconds before the kept or local copy is drawn.
const unsigned kDefaultDownloadDeadlineMs = 4000;
const long kLongestDownloadDeadlineMs = 600000;
const unsigned kDefaultFrameIntervalMs = 16;
const DWORD kShortestFrameIntervalMs = 10;
const DWORD kLongestFrameIntervalMs = 1000;
const long kLongestRefreshSeconds = 3600;

// A variable set to nothing counts as unset. The fallback must not be null, since a std::string is
// built from it.
std::string FromEnvironment(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return (value && *value) ? std::string(value) : std::string(fallback);
}

} // namespace

namespace
{

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    size_t length = std::strlen(prefix);
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        if (std::tolower((unsigned char)text[i]) != prefix[i])
            return false;
    }
    return true;
}

// "host", "host:port", "[v6]" or "[v6]:port" into result; false when it is none of them.
bool ParseAuthority(const std::string& authority, SDataServer& result)
{
    std::string host = authority;
    std::string port;
    if (!host.empty() && host[0] == '[')
    {
        // For "[::1]:8080" close is 4, which leaves "::1" as the host and "8080" as the port.
        size_t close = host.find(']');
        if (close == std::string::npos)
            return false;
        std::string rest = host.substr(close + 1);
        host = host.substr(1, close - 1);
        if (!rest.empty())
        {
            if (rest[0] != ':')
                return false;
            port = rest.substr(1);
        }
    }
    else
    {
        // Splitting at the first colon means an IPv6 address needs its brackets: "fe80::1" gives
        // the port ":1", which the digit check below refuses.
        size_t colon = host.find(':');
        if (colon != std::string::npos)
        {
            port = host.substr(colon + 1);
            host.erase(colon);
        }
    }
    if (host.empty())
        return false;
    // No credentials, no spaces, no separators: a host, nothing else.
    for (char c : host)
    {
        if ((unsigned char)c <= ' ' || c == '@' || c == '/' || c == '\\' || c == '?' || c == '#')
            return false;
    }
    // Written before the port is checked, so a false return can leave result half filled; the
    // caller passes a copy it then drops.
    result.host = host;
    // An empty port, as in "host:", keeps the default the caller has already set.
    if (!port.empty())
    {
        // Five digits at most keep strtol far from overflow; "65536" gets past here and fails the
        // range check.
        if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
            return false;
        long number = std::strtol(port.c_str(), nullptr, 10);
        if (number < 1 || number > 65535)
            return false;
        result.port = (unsigned short)number;
    }
    return true;
}

} // namespace

// Works on two objects: result stays marked invalid and holds only the given text, while parsed
// collects the pieces. Each failure returns result, so no half-parsed host or port gets out.
SDataServer ParseDataServer(const std::string& value)
{
    SDataServer result;
    result.given = value;
    if (value.empty())
        return result;
    result.invalid = true;
    for (char c : value)
    {
        if ((unsigned char)c <= ' ' || (unsigned char)c == 0x7F)
            return result;
    }
    SDataServer parsed = result;
    std::string rest;
    if (StartsWithNoCase(value, "https://"))
    {
        parsed.secure = true;
        parsed.port = 443;
        rest = value.substr(8);
    }
    else if (StartsWithNoCase(value, "http://"))
    {
        parsed.port = 80;
        rest = value.substr(7);
    }
    else
    {
        // The old form: a host and a port, the document at its fixed path.
        parsed.port = 80;
        parsed.path = "/Votescape.xml";
        if (!ParseAuthority(value, parsed))
            return result;
        parsed.configured = true;
        parsed.invalid = false;
        return parsed;
    }
    // The fragment goes first, so that a '/' or '?' inside it is not taken for the start of the
    // path.
    size_t fragment = rest.find('#');
    if (fragment != std::string::npos)
        rest.erase(fragment);
    size_t slash = rest.find_first_of("/?");
    std::string authority = rest.substr(0, slash);
    parsed.path = slash == std::string::npos ? "/" : rest.substr(slash);
    if (parsed.path[0] == '?')
        parsed.path.insert(0, 1, '/');
    if (!ParseAuthority(authority, parsed))
        return result;
    parsed.configured = true;
    parsed.invalid = false;
    return parsed;
}

const SDataServer& GetDataServer()
{
    static const SDataServer server = ParseDataServer(ReadTextSetting("VOTESCAPE_DATA_SERVER", TEXT("DataServer")));
    return server;
}

const std::string& GetDataServerHost()
{
    return GetDataServer().host;
}

unsigned short GetDataServerPort()
{
    return GetDataServer().port;
}

unsigned GetFrameIntervalMs()
{
    static const unsigned interval = [] {
        DWORD ms = 0;
        if (!ReadNumberSetting("VOTESCAPE_FRAME_INTERVAL_MS", TEXT("FrameInterval"), ms))
            return kDefaultFrameIntervalMs;
        // Clamped while still a DWORD: 5 becomes 10 and 5000 becomes 1000.
        return unsigned(std::min(std::max(ms, kShortestFrameIntervalMs), kLongestFrameIntervalMs));
    }();
    return interval;
}

bool ShowsFrameRateSetting()
{
    static const bool shows = [] {
        DWORD show = 0;
        // With a null variable the environment step yields an empty text, which is no number, so
        // only the registry counts.
        return ReadNumberSetting(nullptr, TEXT("ShowFrameRate"), show) && show != 0;
    }();
    return shows;
}

// The wide parameter lets a large value be compared before it is narrowed: 4294967306 gives 60,
// where a 32-bit cast first would have made it 10.
unsigned BoundedRefreshMinutes(unsigned long long minutes)
{
    return minutes > kLongestRefreshMinutes ? kLongestRefreshMinutes : unsigned(minutes);
}

unsigned GetRefreshMinutes()
{
    static const unsigned minutes = [] {
        DWORD given = 0;
        if (!ReadNumberSetting("VOTESCAPE_REFRESH_MINUTES", TEXT("RefreshMinutes"), given))
            return kDefaultRefreshMinutes;
        return BoundedRefreshMinutes(given);
    }();
    return minutes;
}

unsigned GetRefreshIntervalMs()
{
    static const unsigned interval = [] {
        const char* value = std::getenv("VOTESCAPE_REFRESH_SECONDS");
        if (value && *value)
        {
            char* end = nullptr;
            long seconds = std::strtol(value, &end, 10);
            // "90" gives 90000. "0", "90s" and "4000" are all passed over in favour of the minutes
            // setting, so zero seconds does not turn refreshing off.
            if (end && *end == '\0' && seconds > 0 && seconds <= kLongestRefreshSeconds)
                return unsigned(seconds) * 1000u;
        }
        // Minutes are at most 60, so the product stays within 3600000; 0 stays 0, meaning off.
        return GetRefreshMinutes() * 60000u;
    }();
    return interval;
}

const std::string& GetWebSiteHost()
{
    static const std::string host = FromEnvironment("VOTESCAPE_WEB_SITE", kDefaultWebSite);
    return host;
}

const std::string& GetRenderSystemName()
{
    static const std::string name = FromEnvironment("VOTESCAPE_RENDER_SYSTEM", kDefaultRenderSystem);
    return name;
}

unsigned GetDownloadDeadlineMs()
{
    static const unsigned deadline = [] {
        const char* value = std::getenv("VOTESCAPE_DOWNLOAD_DEADLINE_MS");
        if (!value || !*value)
            return kDefaultDownloadDeadlineMs;
        char* end = nullptr;
        long ms = std::strtol(value, &end, 10);
        // The end check refuses trailing characters such as "500ms". A number too big for long
        // comes back as LONG_MAX and fails the upper bound, so errno is not needed.
        return (end && *end == '\0' && ms > 0 && ms <= kLongestDownloadDeadlineMs) ? (unsigned)ms
                                                                                  : kDefaultDownloadDeadlineMs;
    }();
    return deadline;
}

bool LogsOverlayRectangles()
{
    // Any text that is not empty switches the log on, "0" included.
    static const bool logs = !FromEnvironment("VOTESCAPE_LOG_OVERLAY", "").empty();
    return logs;
}

} // namespace Simple
