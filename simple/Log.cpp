#include "simple/Log.h"

#include <OgreLogManager.h>

#include <mutex>

namespace Simple
{
namespace
{
std::mutex g_logLock;
Ogre::LogManager* g_logManager = nullptr;
} // namespace

void OpenLog(Ogre::LogManager* logManager)
{
    std::lock_guard<std::mutex> guard(g_logLock);
    g_logManager = logManager;
}

void CloseLog()
{
    // Waits for a line being written on another thread to finish.
    std::lock_guard<std::mutex> guard(g_logLock);
    g_logManager = nullptr;
}

bool LogLine(const char* line)
{
    std::lock_guard<std::mutex> guard(g_logLock);
    if (!g_logManager)
        return false;
    g_logManager->logMessage(line ? line : "", Ogre::LML_NORMAL);
    return true;
}

} // namespace Simple
