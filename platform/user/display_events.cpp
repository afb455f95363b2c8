// The display's events into the window table and the owners' queues: the one place where the
// window layer takes what the X11 backend reads.
#include "platform/user/display_events.h"

#include "platform/user/thread_queue.h"
#include "platform/user/window_table.h"

namespace platform
{
namespace
{

LPARAM PackSize(int width, int height)
{
    return LPARAM(DWORD(WORD(width) | (DWORD(WORD(height)) << 16)));
}

class CDisplayEvents : public x11::IEventSink
{
public:
    void Message(unsigned long native, UINT message, WPARAM wParam, LPARAM lParam, POINT screen) override
    {
        if (message == WM_ACTIVATEAPP)
        {
            // Only another program's window takes the foreground: not one of ours (a box),
            // nor no window at all (the focus falling back as a window goes).
            unsigned long focus = (unsigned long)lParam;
            if (focus <= 1 || FindByNative(focus))
                return;
            lParam = 0;
        }
        HWND window = nullptr;
        std::shared_ptr<ThreadQueue> queue = OwnerOf(native, &window);
        if (queue)
            queue->PostInput(MakeMessage(window, message, wParam, lParam, screen));
    }

    void Exposed(unsigned long native) override
    {
        HWND window = nullptr;
        if (std::shared_ptr<ThreadQueue> queue = OwnerOf(native, &window))
            queue->RequestPaint(window);
    }

    // A top-level window keeps its place in screen terms (for GetWindowRect), a child in its
    // parent's; a new size is posted as WM_SIZE.
    void Configured(unsigned long native, const RECT& inParent,
                    const std::function<POINT()>& screenOrigin) override
    {
        HWND window = FindByNative(native);
        if (!window)
            return; // destroyed since, or not ours
        bool topLevel;
        {
            std::lock_guard<std::mutex> guard(WindowLock());
            Window* target = LookupLocked(window);
            if (!target)
                return;
            topLevel = target->parent == nullptr;
        }
        RECT place = inParent;
        if (topLevel)
        {
            POINT origin = screenOrigin(); // a round trip: not under the lock
            place = RECT{origin.x, origin.y, origin.x + (inParent.right - inParent.left),
                         origin.y + (inParent.bottom - inParent.top)};
        }
        bool resized;
        std::shared_ptr<ThreadQueue> queue;
        {
            std::lock_guard<std::mutex> guard(WindowLock());
            Window* target = LookupLocked(window);
            if (!target)
                return;
            RECT& rect = target->rect;
            resized = rect.right - rect.left != place.right - place.left ||
                      rect.bottom - rect.top != place.bottom - place.top;
            rect = place;
            queue = target->queue;
        }
        if (resized && queue)
            queue->PostInput(MakeMessage(window, WM_SIZE, SIZE_RESTORED,
                                  PackSize(place.right - place.left, place.bottom - place.top), POINT{0, 0}));
    }

private:
    static std::shared_ptr<ThreadQueue> OwnerOf(unsigned long native, HWND* window)
    {
        *window = FindByNative(native);
        if (!*window)
            return nullptr; // destroyed since, or not ours
        std::shared_ptr<Window> target = FindWindow(*window);
        return target ? target->queue : nullptr;
    }
};

} // namespace

x11::IEventSink& DisplayEvents()
{
    static CDisplayEvents sink;
    return sink;
}

} // namespace platform
