// Update regions, reduced to one flag per window: the whole client area is either valid or
// waiting for WM_PAINT. Nothing is drawn through the device context, which is a token.
#include "platform/user/thread_queue.h"
#include "platform/user/window_table.h"

using namespace platform;

namespace
{
const HDC kPaintContext = reinterpret_cast<HDC>(1);
}

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint)
{
    std::shared_ptr<Window> target = FindWindow(window);
    if (!target || !paint)
        return nullptr;
    target->queue->Validate(window);
    *paint = PAINTSTRUCT{};
    paint->hdc = kPaintContext;
    GetClientRect(window, &paint->rcPaint);
    return kPaintContext;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT*)
{
    return IsWindow(window);
}

BOOL InvalidateRect(HWND window, const RECT*, BOOL)
{
    std::shared_ptr<Window> target = FindWindow(window);
    if (!target)
        return FALSE; // invalidating every window (null) is not supported
    target->queue->RequestPaint(window);
    return TRUE;
}
