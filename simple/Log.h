// The system's log: every line goes to the engine's log manager at the normal level, while
// the engine's log exists. The map opens the gate once the engine root (and with it the log
// manager) exists and closes it before the root is deleted, so a line written by another
// thread can never reach a log manager that is gone; such a line is dropped.
#pragma once

namespace Ogre
{
class LogManager;
}

namespace Simple
{

// Window thread (the owner of the log manager).
void OpenLog(Ogre::LogManager* logManager);
void CloseLog();

// Any thread. Returns false when the line was dropped because no log is open.
bool LogLine(const char* line);

} // namespace Simple
