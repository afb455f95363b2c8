// The system's settings: each has a built-in default and an environment override, read once
// on first use; the data server, the frame interval, the frame rate in a corner and the refresh
// interval are also read where Windows keeps a user's settings (SettingSources.h), the
// environment winning. Any thread.
#pragma once

#include <string>

namespace Simple
{

// Where the poll document is downloaded from: VOTESCAPE_DATA_SERVER (the -server option sets
// it), else the registry value DataServer. "host" or "host:port" means http://host[:port]/Votescape.xml; an http:// or https://
// URL names the document itself. There is no default: unset or empty, nothing is downloaded.
struct SDataServer
{
    bool configured = false; // a usable value was given
    bool invalid = false;    // a value was given but is none of the forms above
    std::string given;       // the value as given
    bool secure = false;     // https
    std::string host;        // a name, an IPv4 address or an IPv6 address without brackets
    unsigned short port = 0; // 80 or 443 unless given
    std::string path;        // from the first '/', query included, fragment left out
};
// Parses a data-server value (exposed for tests); never throws.
SDataServer ParseDataServer(const std::string& value);
const SDataServer& GetDataServer();
const std::string& GetDataServerHost();
unsigned short GetDataServerPort();

// VOTESCAPE_FRAME_INTERVAL_MS, else the registry value FrameInterval: milliseconds between
// frames, 16 when neither is a number, else kept within 10 (the timer's resolution) and 1000.
// The command line's -delay wins over both (ScreenSaverFrameInterval).
unsigned GetFrameIntervalMs();

// The registry value ShowFrameRate, not 0: the frame rate in a corner, as -fps asks.
bool ShowsFrameRateSetting();

// How often a running saver checks its feed again, when the feed's answer names no time of its
// own (Cache-Control max-age, Expires): VOTESCAPE_REFRESH_MINUTES (the -refresh option sets it),
// else the registry value RefreshMinutes. Minutes; 0 turns refreshing off, more than
// kLongestRefreshMinutes counts as that, and kDefaultRefreshMinutes stands when neither source
// gives a whole number.
constexpr unsigned kDefaultRefreshMinutes = 10;
constexpr unsigned kLongestRefreshMinutes = 60;
unsigned GetRefreshMinutes();
// A value read from a source, within the setting's bounds.
unsigned BoundedRefreshMinutes(unsigned long long minutes);

// The refresh setting as milliseconds between checks, 0 for off: VOTESCAPE_REFRESH_SECONDS, from
// 1 to 3600, when it is set (tests shorten the wait with it); else GetRefreshMinutes.
unsigned GetRefreshIntervalMs();

// VOTESCAPE_WEB_SITE, a host name: the maker's web site.
const std::string& GetWebSiteHost();

// VOTESCAPE_RENDER_SYSTEM: the engine render system scene set-up looks for by exact name.
const std::string& GetRenderSystemName();

// VOTESCAPE_DOWNLOAD_DEADLINE_MS, milliseconds from 1 to 600000: how long the whole download of
// the poll document may take (4000, so that a server that trickles leaves the screen empty
// for a few seconds only). Tests shorten it.
unsigned GetDownloadDeadlineMs();

// VOTESCAPE_LOG_OVERLAY set (to anything): the map logs where each overlay element was drawn
// after every layout, for tests and for looking into a layout that went wrong.
bool LogsOverlayRectangles();

} // namespace Simple
