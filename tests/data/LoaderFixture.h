// What the loader's tests share: the data-server setting pointed at a port of this machine, the
// log as the map opens it, the map's side of the events, the calling thread's message loop,
// small documents and a fixture with a fresh log and folder for each test.
#pragma once

#include "data/loader/IData.h"

#include "simple/Log.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The data-server setting is read once per process: every server of these tests listens on
// this port, and a test that wants the connection refused starts none.
extern unsigned short g_port;

// The log as the map opens it, with a sink that keeps the system's own lines for the test to
// examine.
class CTestLog : public Simple::ILogSink
{
public:
    CTestLog() { Simple::OpenLog(this); }
    ~CTestLog() { Simple::CloseLog(); }

    void Write(const char* line) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_lines.push_back(line);
        m_added.notify_all();
    }

    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lines;
    }
    // The lines that begin with one of the prefixes, in order.
    std::vector<std::string> Lines(std::initializer_list<const char*> prefixes)
    {
        std::vector<std::string> chosen;
        for (const std::string& line : Lines())
        {
            for (const char* prefix : prefixes)
            {
                if (line.rfind(prefix, 0) == 0)
                {
                    chosen.push_back(line);
                    break;
                }
            }
        }
        return chosen;
    }
    bool Has(const std::string& line)
    {
        std::vector<std::string> lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Waits (the caller's watchdog bounding it) until a line is there.
    void WaitFor(const std::string& line)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_added.wait(guard, [&] { return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end(); });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_added;
    std::vector<std::string> m_lines;
};

// The map's side: what reaches IData_Events, on the thread that runs the loop.
struct SEvents : IData_Events
{
    void OnStateReady(const char* name) override { calls.push_back(std::string("ready ") + name); }
    void OnStatesComplete(int count) override { calls.push_back("complete " + std::to_string(count)); }
    void OnThreadFailed() override { calls.push_back("failed"); }
    void OnStatesChanged(IData* data) override
    {
        std::string date;
        data->GetDate(date);
        calls.push_back("changed " + date);
    }
    void OnFeedChecked(bool succeeded, unsigned intervalMs) override
    {
        checks.push_back(succeeded);
        lastIntervalMs = intervalMs;
    }
    std::vector<std::string> calls;
    std::vector<bool> checks; // FEED_CHECKED, apart: the first download's comes after its calls
    unsigned lastIntervalMs = 0;
};

// Runs the calling thread's message loop until done() holds.
void PumpUntil(const std::function<bool()>& done);
// Delivers whatever is queued for the calling thread now.
void PumpPending();

inline const char kPoll[] = "<Votescape date='November 3' republican='Rep' democrat='Dem' minor='2' major='1'>\n"
                     "  <state name='Ohio' source='Poll A' republican='48' democrat='47' votes='17'/>\n"
                     "  <state name='Iowa' republican='51' democrat='45' votes='6'/>\n"
                     "  <state name='Utah' votes='6'/>\n"
                     "</Votescape>\n";
inline const char kGeometry[] = "<VotescapePoints>\n"
                         "  <state name='Iowa'><point x='0' y='0'/><point x='4' y='0'/><point x='0' y='3'/>"
                         "<triangle first='0' second='1' third='2'/></state>\n"
                         "  <state name='Ohio'/>\n"
                         "  <state name='Utah'/>\n"
                         "</VotescapePoints>\n";
inline const char kGeometryWithStranger[] = "<VotescapePoints><state name='Iowa'/><state name='Texas'/>"
                                     "<state name='Ohio'/><state name='Utah'/></VotescapePoints>";

class DataLoaderTest : public ::testing::Test
{
protected:
    DataLoaderTest() { NewLog(); }

    // The log is the process's: a new one replaces the old.
    CTestLog& NewLog()
    {
        m_log.reset();
        m_log = std::make_unique<CTestLog>();
        return *m_log;
    }
    void CloseLog() { m_log.reset(); }
    CTestLog& Log() { return *m_log; }

    // Runs one download against a server on g_port and checks what reaches the map and the log.
    void RunServerCase(const struct SServerCase& c);

    CTempDir dir;
    SEvents events;

private:
    std::unique_ptr<CTestLog> m_log;
};
