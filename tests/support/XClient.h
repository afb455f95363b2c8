// What a test sees of the virtual display through a connection of its own: top-level windows
// by title, rectangles, the texts of a window's children, the input focus and the pointer's
// shape; windows of its own for the saver to borrow; xdotool for the person at the keyboard.
// Xlib stays inside XClient.cpp.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace support
{

struct ScreenRect
{
    int x = 0, y = 0, width = 0, height = 0;
    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
};

struct ChildWindow
{
    unsigned long id = 0;
    std::string name; // WM_NAME (or _NET_WM_NAME), empty when none
    ScreenRect rect;
};

class XClient
{
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;
    bool Ok() const { return m_display != nullptr; }

    // The first mapped top-level window with this title, polled until the limit; 0 if none.
    unsigned long WaitForWindow(const std::string& title, std::chrono::milliseconds limit);
    std::string Title(unsigned long window);
    bool Rect(unsigned long window, ScreenRect* rect);
    std::vector<ChildWindow> Children(unsigned long window);
    bool Exists(unsigned long window);
    bool Viewable(unsigned long window);
    ScreenRect Screen();

    // Polls until the window has the keyboard focus.
    bool WaitForFocus(unsigned long window, std::chrono::milliseconds limit);
    // The name of the pointer's current shape ("left_ptr", "hand2", ...), empty if unnamed.
    std::string CursorName();
    bool WaitForCursor(const std::vector<std::string>& names, std::chrono::milliseconds limit);

    // A plain mapped top-level window of the test's own, as a settings program or XScreenSaver
    // would hand one to the saver.
    unsigned long CreateWindow(const ScreenRect& rect);
    void DestroyWindow(unsigned long window);
    void ResizeWindow(unsigned long window, int width, int height);
    // Mean brightness 0..1 of the window's current contents, -1 when it cannot be read.
    double MeanBrightness(unsigned long window);

private:
    void* m_display = nullptr; // Display*, kept out of the tests' namespace
};

// Runs xdotool on the display; true when it succeeded.
bool Xdotool(const std::string& display, const std::string& arguments);

} // namespace support
