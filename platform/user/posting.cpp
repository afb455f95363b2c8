// Posting and sending window messages, from any thread.
#include "platform/user/loop.h"
#include "platform/user/window_table.h"
#include "platform/user/display_events.h"
#include "platform/x11/backend.h"

namespace platform
{
namespace
{

// The sender waits on its own queue and meanwhile answers what is sent to it, so two
// threads sending to each other cannot dead-lock.
LRESULT SendToOtherThread(ThreadQueue& owner, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ThreadQueue> self = CurrentQueue();
    auto sent = std::make_shared<SentMessage>();
    sent->window = window;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->sender = self;
    if (!owner.Send(sent))
        return 0;
    while (!sent->done.load())
    {
        self->DrainWake();
        if (self->nativeWindows.load() > 0)
            x11::PumpEvents(DisplayEvents()); // else a readable X connection would end every wait at once
        DispatchSentMessages(*self);
        if (sent->done.load())
            break;
        WaitForWork(*self, -1);
    }
    return sent->result;
}

} // namespace
} // namespace platform

using namespace platform;

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!window)
        return CurrentQueue()->Post(MakeMessage(nullptr, message, wParam, lParam)) ? TRUE : FALSE;
    std::shared_ptr<Window> target = FindWindow(window);
    if (!target)
        return FALSE;
    return target->queue->Post(MakeMessage(window, message, wParam, lParam)) ? TRUE : FALSE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ThreadQueue> queue = FindQueue(threadId);
    if (!queue)
    {
        SetLastError(ERROR_INVALID_THREAD_ID); // no such thread, or it has no queue yet
        return FALSE;
    }
    return queue->Post(MakeMessage(nullptr, message, wParam, lParam)) ? TRUE : FALSE;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<Window> target = FindWindow(window);
    if (!target)
        return 0;
    if (target->ownerThread == GetCurrentThreadId())
        return target->proc(window, message, wParam, lParam);
    return SendToOtherThread(*target->queue, window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    CurrentQueue()->PostQuit(exitCode);
}
