// The engine log's file, written one whole line at a time. The engine's own log writes its
// file without a lock, and its worker threads (and the data loader's) log while the main
// thread does: their lines came out interleaved byte by byte. This listener takes over the
// writing, under one lock, in the engine's format ("HH:MM:SS: message").
#pragma once

#include <OgreLog.h>

#include <fstream>
#include <mutex>
#include <string>

class CLogFile : public Ogre::LogListener
{
public:
    // Opens (and empties) the file, as the engine's log would.
    explicit CLogFile(const std::string& path);

    // Any thread.
    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool maskDebug,
                       const Ogre::String& logName, bool& skipThisMessage) override;

private:
    std::mutex m_lock;
    std::ofstream m_file;
};
