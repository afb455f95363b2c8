/*
 * One lock guards both the sink and the held lines, so closing the log, writing and handing over
 * held lines cannot overlap.
 */
#include "simple/Log.h"

#include <mutex>

namespace Simple
{
namespace
{
std::mutex g_logLock;
ILogSink* g_sink = nullptr;
std::vector<std::string> g_held; // under g_logLock
} // namespace

void OpenLog(ILogSink* sink)
{
    std::lock_guard<std::mutex> guard(g_logLock);
    g_sink = sink;
    if (!sink)
        return;
    // Written under the same lock that set the sink, so no other thread's line gets in before
    // them.
    for (const std::string& line : g_held)
        sink->Write(line.c_str());
    g_held.clear();
}

void CloseLog()
{
    std::lock_guard<std::mutex> guard(g_logLock);
    g_sink = nullptr;
}

bool LogLine(const char* line)
{
    std::lock_guard<std::mutex> guard(g_logLock);
    if (!g_sink)
        return false;
    g_sink->Write(line ? line : "");
    return true;
}

void HoldLine(const char* line)
{
    std::lock_guard<std::mutex> guard(g_logLock);
    // Held even while a sink is open, until the next OpenLog or TakeHeldLines.
    g_held.push_back(line ? line : "");
}

std::vector<std::string> TakeHeldLines()
{
    std::lock_guard<std::mutex> guard(g_logLock);
    std::vector<std::string> lines;
    lines.swap(g_held);
    return lines;
}

} // namespace Simple
