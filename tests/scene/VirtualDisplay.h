// A private Xvfb for a whole test or benchmark program.
#pragma once

#include <sys/types.h>

#include <string>

namespace scenetest
{

class CVirtualDisplay
{
public:
    ~CVirtualDisplay() { Stop(); }
    // Starts the server and waits until it is ready (-displayfd reports its number then).
    bool Start(const std::string& screen = "1024x768x24");
    void Stop();
    const std::string& Name() const { return m_name; } // ":N"

private:
    pid_t m_pid = -1;
    std::string m_name;
};

} // namespace scenetest
