// The engine log: its file, written one whole line at a time, and the sink that takes the
// support library's lines into it. The engine's own log writes its file without a lock, and
// its worker threads (and the data loader's) log while the main thread does: their lines came
// out interleaved byte by byte. CLogFile takes over the writing, under one lock, in the
// engine's format ("HH:MM:SS: message").
#pragma once

#include "simple/Log.h"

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

// Our lines (Simple::LogLine) into the engine's log through its log manager, at the normal
// level: in order with the engine's own lines, and seen by every listener of that log. The
// map opens the support library's log on it once the root exists and closes it before the
// root goes.
class CEngineLogSink : public Simple::ILogSink
{
public:
    explicit CEngineLogSink(Ogre::LogManager& manager) : m_manager(manager) {}
    // Any thread.
    void Write(const char* line) override;

private:
    Ogre::LogManager& m_manager;
};
