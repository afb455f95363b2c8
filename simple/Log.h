// The system's log. Its lines go to a sink that the scene gives it once the engine's log
// exists (scene/LogFile), and no longer once the scene takes it back, before that log goes;
// so a line written by another thread can never reach a log that is gone: such a line is
// dropped. The support library itself knows no engine.
#pragma once

#include <string>
#include <vector>

namespace Simple
{

// Where the lines go. Write gets one whole line at a time, under the log's lock, on any
// thread that logs.
class ILogSink
{
public:
    virtual void Write(const char* line) = 0;

protected:
    ~ILogSink() = default;
};

// Window thread (the owner of the sink). CloseLog waits for a line being written on another
// thread to finish; after it the sink is no longer used.
void OpenLog(ILogSink* sink);
void CloseLog();

// Any thread. Returns false when the line was dropped because no log is open.
bool LogLine(const char* line);

// A line of what happened before the log exists (the application-data files put in place):
// kept, and written first when a log opens. TakeHeldLines hands the kept lines over instead,
// to a report written without the log. Any thread.
void HoldLine(const char* line);
std::vector<std::string> TakeHeldLines();

} // namespace Simple
