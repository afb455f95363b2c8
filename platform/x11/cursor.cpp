// Cursors on X11: the two shapes the system loads, a window's shape, the hidden pointer, and
// the windows under the pointer.
#include "platform/win_user.h"
#include "platform/x11/backend.h"
#include "platform/x11/display.h"

#include <X11/cursorfont.h>

#include <atomic>
#include <vector>

namespace platform
{
namespace x11
{

namespace
{

// Keeps one static record per system shape and hands out its address as the HCURSOR, so
// ApplyCursor can cast a handle back and must get only null or one from SystemCursor. The X
// cursors are made on first use and then kept in the atomics. The hidden flag overrides a window's
// shape, but only when ApplyCursor next runs for that window.
struct SystemCursor
{
    unsigned int font; // X cursor font glyph
    std::atomic<unsigned long> cursor{0};
};
SystemCursor g_arrow{XC_left_ptr};
SystemCursor g_hand{XC_hand2};

std::atomic<bool> g_hidden{false};
std::atomic<unsigned long> g_invisible{0};

unsigned long XCursorOf(Display* display, HCURSOR handle)
{
    SystemCursor* shape = reinterpret_cast<SystemCursor*>(handle);
    if (!shape)
        return 0;
    if (!shape->cursor.load())
        shape->cursor.store(XCreateFontCursor(display, shape->font));
    return shape->cursor.load();
}

unsigned long InvisibleCursor(Display* display)
{
    if (!g_invisible.load())
    {
        static const char empty[1] = {0};
        Pixmap pixmap = XCreateBitmapFromData(display, DefaultRootWindow(display), empty, 1, 1);
        XColor black{};
        // The bitmap serves as its own mask; with no bit set, no pixel of the cursor is drawn. The
        // server keeps what it needs, so the pixmap can go at once.
        g_invisible.store(XCreatePixmapCursor(display, pixmap, pixmap, &black, &black, 0, 0));
        XFreePixmap(display, pixmap);
    }
    return g_invisible.load();
}

} // namespace

void ApplyCursor(unsigned long window, HCURSOR cursor)
{
    Display* display = TheDisplay();
    if (!display || !window)
        return;
    unsigned long shape = g_hidden.load() ? InvisibleCursor(display) : XCursorOf(display, cursor);
    // Without a shape the window goes back to showing its parent's cursor.
    if (shape)
        XDefineCursor(display, ::Window(window), shape);
    else
        XUndefineCursor(display, ::Window(window));
    XFlush(display);
}

HCURSOR SystemCursor(LPCWSTR name)
{
    // Compared as pointers, not as text.
    if (name == IDC_ARROW)
        return reinterpret_cast<HCURSOR>(&g_arrow);
    if (name == IDC_HAND)
        return reinterpret_cast<HCURSOR>(&g_hand);
    return nullptr;
}

void HidePointer(bool hidden)
{
    g_hidden.store(hidden);
}

std::vector<unsigned long> WindowsUnderPointer()
{
    std::vector<unsigned long> windows;
    Display* display = TheDisplay();
    if (!display)
        return windows;
    ::Window root = DefaultRootWindow(display), current = root, child = 0;
    int rootX, rootY, x, y;
    unsigned int mask;
    // Descends one level per query, so the list runs from the outermost window to the innermost,
    // without the root.
    while (XQueryPointer(display, current, &root, &child, &rootX, &rootY, &x, &y, &mask) && child)
    {
        current = child;
        windows.push_back(current);
    }
    AfterRoundTrip(display);
    return windows;
}

} // namespace x11
} // namespace platform
