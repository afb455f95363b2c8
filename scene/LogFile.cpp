#include "scene/LogFile.h"

#include <OgreLogManager.h>

#include <ctime>
#include <filesystem>

// The path is UTF-8; on Windows the stream opens it through the wide calls.
CLogFile::CLogFile(const std::string& path) : m_file(std::filesystem::u8path(path), std::ios::out | std::ios::trunc)
{
}

void CLogFile::messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&,
                             bool& skipThisMessage)
{
    skipThisMessage = true; // the engine's log writes nothing itself
    std::lock_guard<std::mutex> guard(m_lock);
    std::time_t now = std::time(nullptr);
    char stamp[16] = "";
    if (const std::tm* local = std::localtime(&now)) // its buffer is shared: under the lock
        std::strftime(stamp, sizeof stamp, "%H:%M:%S: ", local);
    m_file << stamp << message << '\n';
    m_file.flush();
}

void CEngineLogSink::Write(const char* line)
{
    m_manager.logMessage(line, Ogre::LML_NORMAL);
}
