// A private X server for the tests that need one: Xvfb on a free display number, stopped
// when this goes.
#pragma once

#include <sys/types.h>

#include <string>

namespace test
{

class CXvfb
{
public:
    explicit CXvfb(const std::string& geometry = "1024x768x24");
    ~CXvfb();
    CXvfb(const CXvfb&) = delete;
    CXvfb& operator=(const CXvfb&) = delete;

    bool Ok() const { return !m_name.empty(); }
    const std::string& Name() const { return m_name; } // ":N"

private:
    pid_t m_pid = -1;
    std::string m_name;
};

// The one server of a test executable, started on first use and stopped at exit; DISPLAY
// points at it (the platform opens its display once per process). Null if it did not start.
CXvfb* SharedXvfb();

} // namespace test
