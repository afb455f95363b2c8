#include "simple/Settings.h"

#include "simple/SettingSources.h"

#include <algorithm>
#include <cstdlib>

namespace Simple
{
namespace
{

const char kDefaultDataServer[] = "polls.quillmere.net";
const char kDefaultWebSite[] = "votescape.quillmere.net";
const char kDefaultRenderSystem[] = "OpenGL Rendering Subsystem";
const unsigned kDefaultDownloadDeadlineMs = 30000;
const long kLongestDownloadDeadlineMs = 600000;
const unsigned kDefaultFrameIntervalMs = 16;
const DWORD kShortestFrameIntervalMs = 10;
const DWORD kLongestFrameIntervalMs = 1000;

std::string FromEnvironment(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return (value && *value) ? std::string(value) : std::string(fallback);
}

struct SDataServer
{
    std::string host;
    unsigned short port = 80;
};

// "host" or "host:port"; a port that is not a number from 1 to 65535 leaves 80.
const SDataServer& DataServer()
{
    static const SDataServer server = [] {
        SDataServer result;
        std::string value = ReadTextSetting("VOTESCAPE_DATA_SERVER", TEXT("DataServer"));
        if (value.empty())
            value = kDefaultDataServer;
        std::string::size_type colon = value.rfind(':');
        if (colon != std::string::npos && value.find(':') == colon)
        {
            char* end = nullptr;
            long port = std::strtol(value.c_str() + colon + 1, &end, 10);
            if (end && *end == '\0' && port > 0 && port <= 65535)
                result.port = (unsigned short)port;
            value.erase(colon);
        }
        result.host = value;
        return result;
    }();
    return server;
}

} // namespace

const std::string& GetDataServerHost()
{
    return DataServer().host;
}

unsigned short GetDataServerPort()
{
    return DataServer().port;
}

unsigned GetFrameIntervalMs()
{
    static const unsigned interval = [] {
        DWORD ms = 0;
        if (!ReadNumberSetting("VOTESCAPE_FRAME_INTERVAL_MS", TEXT("FrameInterval"), ms))
            return kDefaultFrameIntervalMs;
        return unsigned(std::min(std::max(ms, kShortestFrameIntervalMs), kLongestFrameIntervalMs));
    }();
    return interval;
}

bool ShowsFrameRateSetting()
{
    static const bool shows = [] {
        DWORD show = 0;
        return ReadNumberSetting(nullptr, TEXT("ShowFrameRate"), show) && show != 0;
    }();
    return shows;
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
        return (end && *end == '\0' && ms > 0 && ms <= kLongestDownloadDeadlineMs) ? (unsigned)ms
                                                                                  : kDefaultDownloadDeadlineMs;
    }();
    return deadline;
}

bool LogsOverlayRectangles()
{
    static const bool logs = !FromEnvironment("VOTESCAPE_LOG_OVERLAY", "").empty();
    return logs;
}

} // namespace Simple
