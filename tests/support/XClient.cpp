/*
 * Answers questions about an X server over an Xlib connection that the constructor opens and the
 * destructor closes. Nothing is cached, so a window can vanish between two requests; the error
 * handler lets such calls fail, and the methods report false, 0, an empty value or -1. The waiting
 * methods repeat their question through WaitUntil. Requests that change a window end in XSync, so
 * the server has processed them on return. Check Ok() first: the methods use the display without
 * testing it.
 */
#include "tests/support/XClient.h"

#include "tests/support/Wait.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cstdlib>

namespace support
{
namespace
{

// The saver may destroy a window between two of our requests: such errors are expected.
int IgnoreErrors(Display*, XErrorEvent*)
{
    // Xlib ignores this value. What matters is that the handler returns at all: the default one
    // prints the error and exits the program.
    return 0;
}

Display* D(void* display)
{
    return static_cast<Display*>(display);
}

// Prefers the UTF-8 _NET_WM_NAME and falls back to WM_NAME when that is absent, empty or of
// another type. The length 1024 counts 32-bit units, so a title is cut after 4096 bytes.
std::string ReadName(Display* display, Window window)
{
    Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count, &remaining,
                           &data) == Success &&
        data && type == utf8)
        name.assign(reinterpret_cast<char*>(data), count);
    // Xlib can return a buffer even when the type did not match, so freeing it does not depend on
    // the check above.
    if (data)
        XFree(data);
    if (name.empty())
    {
        char* plain = nullptr;
        if (XFetchName(display, window, &plain) && plain)
        {
            name = plain;
            XFree(plain);
        }
    }
    return name;
}

// Direct children only, in stacking order from the bottom up; empty when the window has none or
// the query fails.
std::vector<Window> ChildrenOf(Display* display, Window window)
{
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree(display, window, &root, &parent, &children, &count) && children)
    {
        result.assign(children, children + count);
        XFree(children);
    }
    return result;
}

} // namespace

XClient::XClient(const std::string& display)
{
    // The handler is global to the process, so it also covers errors on other Xlib connections of
    // the test program.
    XSetErrorHandler(IgnoreErrors);
    m_display = XOpenDisplay(display.c_str());
}

XClient::~XClient()
{
    if (m_display)
        XCloseDisplay(D(m_display));
}

// The title must match exactly. Only direct children of the root are searched, so a window that a
// window manager has put inside a frame is not found; among equal titles the lowest in the stack
// wins.
unsigned long XClient::WaitForWindow(const std::string& title, std::chrono::milliseconds limit)
{
    Window found = 0;
    WaitUntil(
        [&] {
            for (Window window : ChildrenOf(D(m_display), DefaultRootWindow(D(m_display))))
            {
                if (Viewable(window) && ReadName(D(m_display), window) == title)
                {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        limit, std::chrono::milliseconds(50));
    return found;
}

std::string XClient::Title(unsigned long window)
{
    return ReadName(D(m_display), Window(window));
}

// The attributes give a position relative to the parent, so the window's origin is translated to
// root coordinates instead. On failure *rect keeps its old contents.
bool XClient::Rect(unsigned long window, ScreenRect* rect)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(D(m_display), Window(window), &attributes))
        return false;
    Window child;
    int x = 0, y = 0;
    if (!XTranslateCoordinates(D(m_display), Window(window), attributes.root, 0, 0, &x, &y, &child))
        return false;
    *rect = ScreenRect{x, y, attributes.width, attributes.height};
    return true;
}

std::vector<ChildWindow> XClient::Children(unsigned long window)
{
    std::vector<ChildWindow> result;
    for (Window child : ChildrenOf(D(m_display), Window(window)))
    {
        ChildWindow entry;
        entry.id = child;
        entry.name = ReadName(D(m_display), child);
        // If the child vanishes meanwhile, the entry stays in the list with an all-zero rectangle.
        Rect(child, &entry.rect);
        result.push_back(entry);
    }
    return result;
}

bool XClient::Exists(unsigned long window)
{
    XWindowAttributes attributes;
    XSync(D(m_display), False);
    return XGetWindowAttributes(D(m_display), Window(window), &attributes) != 0;
}

bool XClient::Viewable(unsigned long window)
{
    XWindowAttributes attributes;
    // IsViewable needs every ancestor mapped too; a mapped child of an unmapped window does not
    // count.
    return XGetWindowAttributes(D(m_display), Window(window), &attributes) && attributes.map_state == IsViewable;
}

ScreenRect XClient::Screen()
{
    int screen = DefaultScreen(D(m_display));
    return ScreenRect{0, 0, DisplayWidth(D(m_display), screen), DisplayHeight(D(m_display), screen)};
}

bool XClient::WaitForFocus(unsigned long window, std::chrono::milliseconds limit)
{
    return WaitUntil(
        [&] {
            Window focus = 0;
            int revert;
            XGetInputFocus(D(m_display), &focus, &revert);
            // Focus on a child of the window does not count, nor does focus that follows the
            // pointer.
            return focus == Window(window);
        },
        limit);
}

std::string XClient::CursorName()
{
    XFixesCursorImage* image = XFixesGetCursorImage(D(m_display));
    if (!image)
        return "";
    // Copied before the free, because the name belongs to the image.
    std::string name = image->name ? image->name : "";
    XFree(image);
    return name;
}

bool XClient::WaitForCursor(const std::vector<std::string>& names, std::chrono::milliseconds limit)
{
    return WaitUntil([&] { return std::find(names.begin(), names.end(), CursorName()) != names.end(); }, limit);
}

// Creates a black window without a border. It belongs to this connection, so the server destroys
// it when the connection closes.
unsigned long XClient::CreateWindow(const ScreenRect& rect)
{
    Display* display = D(m_display);
    int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), rect.x, rect.y, unsigned(rect.width),
                                        unsigned(rect.height), 0, BlackPixel(display, screen),
                                        BlackPixel(display, screen));
    XStoreName(display, window, "test-owned window");
    XMapWindow(display, window);
    // Once this returns the window exists on the server, so its id can be handed to another
    // client.
    XSync(display, False);
    return window;
}

// The server destroys the window's children with it, including those another client created
// inside.
void XClient::DestroyWindow(unsigned long window)
{
    XDestroyWindow(D(m_display), Window(window));
    XSync(D(m_display), False);
}

// A zero width or height is a protocol error, which the handler swallows, leaving the size
// unchanged.
void XClient::ResizeWindow(unsigned long window, int width, int height)
{
    XResizeWindow(D(m_display), Window(window), unsigned(width), unsigned(height));
    XSync(D(m_display), False);
}

double XClient::MeanBrightness(unsigned long window)
{
    Display* display = D(m_display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, Window(window), &attributes) || attributes.map_state != IsViewable)
        return -1;
    // The window can still go after the check above, or lie partly off the screen; the request
    // then fails and gives null.
    XImage* image = XGetImage(display, Window(window), 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return -1;
    double sum = 0;
    for (int y = 0; y < attributes.height; ++y)
    {
        for (int x = 0; x < attributes.width; ++x)
        {
            // mask & -mask is a mask's lowest set bit, and dividing by it shifts the channel down
            // to bit 0. With masks 0xFF0000, 0xFF00 and 0xFF, pixel 0x80FF00 gives 128/255,
            // 255/255 and 0, a mean of about 0.5. The three channels weigh the same.
            unsigned long pixel = XGetPixel(image, x, y);
            double r = double((pixel & image->red_mask) / (image->red_mask & -image->red_mask)) /
                       double(image->red_mask / (image->red_mask & -image->red_mask));
            double g = double((pixel & image->green_mask) / (image->green_mask & -image->green_mask)) /
                       double(image->green_mask / (image->green_mask & -image->green_mask));
            double b = double((pixel & image->blue_mask) / (image->blue_mask & -image->blue_mask)) /
                       double(image->blue_mask / (image->blue_mask & -image->blue_mask));
            sum += (r + g + b) / 3;
        }
    }
    XDestroyImage(image);
    return sum / (double(attributes.width) * attributes.height);
}

// The shell splits the arguments, so the caller quotes text with spaces. A missing xdotool also
// gives false.
bool Xdotool(const std::string& display, const std::string& arguments)
{
    std::string command = "DISPLAY=" + display + " xdotool " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

} // namespace support
