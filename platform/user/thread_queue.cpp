// Per-thread message queues: posting, sending, paint requests, quit, and the wake descriptor.
#include "platform/user/thread_queue.h"
#include "platform/user/window_table.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <unordered_map>

namespace platform
{

// Gives each thread that uses it one queue, which other threads reach through a registry keyed by
// thread id. Producers put a message in a list under m_lock and then call Wake, which makes the
// owner's descriptor readable; the owner calls DrainWake first and only then reads the lists with
// the Take methods. CurrentQueue creates and registers the queue, and QueueHolder unregisters and
// retires it at thread end, which releases senders still waiting. Locks nest in one order: m_lock,
// then WindowLock, which PostInput and MatchesFilter take.
MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT screen)
{
    MSG made{};
    made.hwnd = window;
    made.message = message;
    made.wParam = wParam;
    made.lParam = lParam;
    made.time = GetTickCount();
    made.pt = screen;
    return made;
}

void ForgetWindowsOfEndedThread(DWORD threadId); // windows.cpp

namespace
{

// Windows refuses posts beyond 10000 waiting messages; so do we, rather than grow for ever.
const size_t kPostedLimit = 10000;

std::mutex& RegistryLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>& Registry()
{
    static auto* registry = new std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>;
    return *registry;
}

// Retires the thread's queue when the thread ends.
struct QueueHolder
{
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder()
    {
        if (!queue)
            return;
        {
            // Unregistering comes first, so FindQueue stops handing the queue out. Retire comes
            // last, so a send that arrives while the windows are being freed is still answered
            // with 0.
            std::lock_guard<std::mutex> guard(RegistryLock());
            Registry().erase(queue->ThreadId());
        }
        ForgetWindowsOfEndedThread(queue->ThreadId());
        queue->Retire();
    }
};
thread_local QueueHolder t_queue;

bool IsMouseMove(const MSG& message)
{
    return message.message == WM_MOUSEMOVE;
}

} // namespace

void SentMessage::Complete(LRESULT value)
{
    // Stored before done, because the sender reads it without a lock as soon as it sees done.
    // Waking before done is set could send the sender back to sleep.
    result = value;
    done.store(true);
    if (sender)
        sender->Wake();
}

ThreadQueue::ThreadQueue(DWORD threadId) : m_threadId(threadId)
{
    // Non-blocking, so that DrainWake returns at once when no wake-up is pending.
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

// Runs when the last shared_ptr goes, so a thread still holding one can call Wake after the owner
// has ended without writing to a closed descriptor.
ThreadQueue::~ThreadQueue()
{
    if (m_wakeFd >= 0)
        close(m_wakeFd);
}

void ThreadQueue::Wake()
{
    if (m_wakePending.exchange(true))
        return; // a wake-up is already on its way
    uint64_t one = 1;
    ssize_t written = write(m_wakeFd, &one, sizeof one);
    (void)written; // the counter cannot overflow: it is drained before the next write
}

void ThreadQueue::DrainWake()
{
    uint64_t count;
    ssize_t got = read(m_wakeFd, &count, sizeof count);
    (void)got;
    // Cleared after the read: a post from here on writes again, and the caller looks at the
    // queues only after this, so nothing posted is overlooked.
    m_wakePending.store(false);
}

bool ThreadQueue::Post(const MSG& message)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_retired)
        {
            SetLastError(ERROR_INVALID_THREAD_ID);
            return false;
        }
        // Only posted messages count towards the limit: with 10000 waiting the next post is
        // refused, while input and sent messages are still accepted.
        if (m_posted.size() >= kPostedLimit)
        {
            SetLastError(ERROR_NOT_ENOUGH_QUOTA);
            return false;
        }
        m_posted.push_back(message);
    }
    Wake();
    return true;
}

void ThreadQueue::PostInput(const MSG& message)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_retired)
            return;
        if (m_modal)
        {
            std::lock_guard<std::mutex> windows(WindowLock());
            if (!IsSelfOrDescendantLocked(message.hwnd, m_modal))
                return; // the thread's other windows are disabled while a modal box runs
        }
        // Only the newest entry is compared, so the order survives: move, move, button leaves two
        // entries, but move, button, move keeps all three.
        if (IsMouseMove(message) && !m_input.empty() && IsMouseMove(m_input.back()) &&
            m_input.back().hwnd == message.hwnd)
            m_input.back() = message;
        else
            m_input.push_back(message);
    }
    Wake();
}

// On false the message was not queued and nobody will complete it, so the caller must not wait for
// it.
bool ThreadQueue::Send(const std::shared_ptr<SentMessage>& message)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_retired)
            return false;
        m_sent.push_back(message);
    }
    Wake();
    return true;
}

void ThreadQueue::RequestPaint(HWND window)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_retired)
            return;
        for (HWND waiting : m_paint)
            if (waiting == window)
                return;
        m_paint.push_back(window);
    }
    Wake();
}

// Once taken, the message is out of Retire's reach: the taker must call Complete, or the sender
// keeps waiting.
std::shared_ptr<SentMessage> ThreadQueue::TakeSent()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_sent.empty())
        return nullptr;
    std::shared_ptr<SentMessage> next = m_sent.front();
    m_sent.pop_front();
    return next;
}

bool ThreadQueue::TakeQueued(MSG* out, HWND filter, UINT filterMin, UINT filterMax, bool remove)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The whole posted list is searched before the input, so a matching post wins over older
    // input.
    for (std::deque<MSG>* queue : {&m_posted, &m_input})
        for (auto it = queue->begin(); it != queue->end(); ++it)
            if (MatchesFilter(*it, filter, filterMin, filterMax))
            {
                *out = *it;
                if (remove)
                    queue->erase(it);
                return true;
            }
    return false;
}

void ThreadQueue::Purge(HWND window)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (std::deque<MSG>* queue : {&m_posted, &m_input})
        for (auto it = queue->begin(); it != queue->end();)
            it = it->hwnd == window ? queue->erase(it) : it + 1;
    for (auto it = m_paint.begin(); it != m_paint.end();)
        it = *it == window ? m_paint.erase(it) : it + 1;
    // Otherwise PostInput would go on dropping the thread's input, as nothing descends from a
    // window that is gone.
    if (m_modal == window)
        m_modal = nullptr;
}

void ThreadQueue::PostQuit(int exitCode)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_quit = true;
        m_quitCode = exitCode;
    }
    Wake();
}

// Quit is a flag, not a queued message: it takes no filter, and two PostQuit calls before it is
// removed give one WM_QUIT with the later code.
bool ThreadQueue::TakeQuit(MSG* out, bool remove)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_quit)
        return false;
    *out = MSG{};
    out->message = WM_QUIT;
    out->wParam = WPARAM(m_quitCode);
    if (remove)
        m_quit = false;
    return true;
}

bool ThreadQueue::TakePaint(MSG* out, HWND filter, UINT filterMin, UINT filterMax)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Requests are tried in the order they were made, so the first match comes back on each call
    // until Validate or Purge removes it.
    for (HWND window : m_paint)
    {
        MSG paint{};
        paint.hwnd = window;
        paint.message = WM_PAINT;
        if (MatchesFilter(paint, filter, filterMin, filterMax))
        {
            *out = paint; // stays pending until the window is validated
            return true;
        }
    }
    return false;
}

void ThreadQueue::Validate(HWND window)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_paint.begin(); it != m_paint.end(); ++it)
        if (*it == window)
        {
            m_paint.erase(it);
            return;
        }
}

void ThreadQueue::SetModal(HWND window)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_modal = window;
}

HWND ThreadQueue::Modal()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_modal;
}

void ThreadQueue::Retire()
{
    std::deque<std::shared_ptr<SentMessage>> waiting;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_retired = true;
        // Swapped out under the same lock that sets m_retired, so a Send either lands in this list
        // and gets 0, or returns false.
        waiting.swap(m_sent);
        m_posted.clear();
        m_input.clear();
        m_paint.clear();
    }
    for (auto& sent : waiting)
        sent->Complete(0);
}

std::shared_ptr<ThreadQueue> CurrentQueue()
{
    if (!t_queue.queue)
    {
        auto queue = std::make_shared<ThreadQueue>(GetCurrentThreadId());
        std::lock_guard<std::mutex> guard(RegistryLock());
        Registry()[queue->ThreadId()] = queue;
        t_queue.queue = queue;
    }
    return t_queue.queue;
}

std::shared_ptr<ThreadQueue> FindQueue(DWORD threadId)
{
    std::lock_guard<std::mutex> guard(RegistryLock());
    auto found = Registry().find(threadId);
    return found == Registry().end() ? nullptr : found->second;
}

void WakeQueuesWithNativeWindows()
{
    std::lock_guard<std::mutex> guard(RegistryLock());
    for (auto& entry : Registry())
        if (entry.second->nativeWindows.load() > 0)
            entry.second->Wake();
}

bool MatchesFilter(const MSG& message, HWND filter, UINT filterMin, UINT filterMax)
{
    // Two zero bounds mean no range; otherwise both ends are included, so 0x100 to 0x108 accepts
    // 0x108 too.
    if ((filterMin != 0 || filterMax != 0) && (message.message < filterMin || message.message > filterMax))
        return false;
    if (!filter)
        return true;
    if (filter == reinterpret_cast<HWND>(-1))
        return message.hwnd == nullptr;
    // The caller must not hold WindowLock, which is not recursive. A message without a window
    // fails here, since null is never in the table.
    std::lock_guard<std::mutex> guard(WindowLock());
    return IsSelfOrDescendantLocked(message.hwnd, filter);
}

} // namespace platform
