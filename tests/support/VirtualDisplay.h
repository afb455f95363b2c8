// A private Xvfb for the tests and benchmarks that need an X server: a free display number
// through -displayfd, no TCP, stopped when this goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace support
{

struct SDisplayOptions
{
    std::string screen = "1024x768x24";
    bool glx = false; // "+extension GLX", for the engine's render window
    // The server ends with the thread that started it, however the program ends (a sanitizer
    // report ends it without any clean-up). Start it from a thread that lives as long.
    bool endWithParent = false;
    std::chrono::seconds startLimit{20};
};

class CVirtualDisplay
{
public:
    CVirtualDisplay() = default;
    explicit CVirtualDisplay(const SDisplayOptions& options) { Start(options); }
    ~CVirtualDisplay() { Stop(); }
    CVirtualDisplay(const CVirtualDisplay&) = delete;
    CVirtualDisplay& operator=(const CVirtualDisplay&) = delete;

    // Starts the server and waits until it accepts connections (it writes its number then).
    bool Start(const SDisplayOptions& options = SDisplayOptions());
    void Stop();
    bool Ok() const { return !m_name.empty(); }
    const std::string& Name() const { return m_name; } // ":N", empty when not running

private:
    pid_t m_pid = -1;
    std::string m_name;
};

} // namespace support
