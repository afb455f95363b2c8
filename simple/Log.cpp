#include "simple/Log.h"

#include <mutex>

namespace Simple
{
namespace
{
std::mutex g_logLock;
ILogSink* g_sink = nullptr;
} // namespace

void OpenLog(ILogSink* sink)
{
    std::lock_guard<std::mutex> guard(g_logLock);
    g_sink = sink;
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

} // namespace Simple
