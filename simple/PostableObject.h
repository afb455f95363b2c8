// Postable objects: an object that belongs to one thread (its owner) and can be sent
// messages from any thread. A posted message is queued under a per-thread lock and
// delivered later on the owner thread, from that thread's ordinary message loop, as a call
// of OnMessage. Each owner thread has one hidden dispatcher window, created with its first
// object and destroyed after its last; one WM_POSTABLE_DISPATCH to it wakes the owner for
// a whole batch of posts.
//
//   Post (any thread)                      owner thread's message loop
//   -----------------                      ---------------------------
//   lock; queue += message                 WM_POSTABLE_DISPATCH -> DispatchQueue:
//   if no wake-up outstanding and            lock; n = queue length (a snapshot)
//      no pass running: PostMessageW         for each of the n: unlock, OnMessage, lock
//   unlock                                   remove the n; more queued? post again
//
// Thread contract: Post from any thread, while the object is alive and attached (the poster
// keeps it alive until Post returns). Everything else (construction, Attach, Detach,
// destruction, OnMessage) on the owner thread only.
#pragma once

#include "platform/win32.h"
#include "simple/Vector.h"

namespace Simple
{

// Private messages of the dispatcher window.
const UINT WM_POSTABLE_DISPATCH = WM_USER + 1; // 1025: run a dispatch pass
const UINT WM_POSTABLE_SEND = WM_USER + 2;     // 1026: lParam = POSTABLEMESSAGE*, delivered at once
const UINT WM_POSTABLE_DESTROY = WM_USER + 3;  // 1027: the thread's last object is gone

class CPostableObject;

// One queued message, owned by the queue.
struct POSTABLEMESSAGE
{
    CPostableObject* target; // null once the receiver has been destroyed: skipped
    UINT code;
    WPARAM param1;
    LPARAM param2;
    HANDLE completionEvent; // when set, signalled after delivery (Post leaves it null)
    INT* result;            // receives OnMessage's result when completionEvent is set
};

// One per thread that owns postable objects. The lock guards the two flags and the queue;
// the object count and the window belong to the owner thread.
struct POSTABLETHREADINFO
{
    // Registers the dispatcher class (a failure, as the class already exists, is ignored)
    // and creates the dispatcher window on the calling thread.
    POSTABLETHREADINFO();
    // Destroys the window, deletes the remaining messages undelivered, deletes the lock.
    ~POSTABLETHREADINFO();
    POSTABLETHREADINFO(const POSTABLETHREADINFO&) = delete;
    POSTABLETHREADINFO& operator=(const POSTABLETHREADINFO&) = delete;

    bool wakeUpPosted;  // a WM_POSTABLE_DISPATCH is outstanding, or due when the pass ends
    LONG objectCount;   // objects attached to the thread
    HWND window;        // the dispatcher window; null when it could not be created
    bool dispatching;   // a dispatch pass is running
    CRITICAL_SECTION lock;
    CVector<SOwnedPtr<POSTABLEMESSAGE>> queue; // posting order
    bool teardownDeferred; // WM_POSTABLE_DESTROY arrived during a pass (nested message loop)
};

class CPostableObject
{
public:
    // Attaches the object to the calling thread when attach is true.
    explicit CPostableObject(bool attach);
    // Detaches. A class that overrides OnMessageWithdrawn must call Detach in its own
    // destructor: by the time this one runs, the derived part (and its override) is gone.
    virtual ~CPostableObject();
    CPostableObject(const CPostableObject&) = delete;
    CPostableObject& operator=(const CPostableObject&) = delete;

    // Called on the owner thread, with no lock held, once per delivered message. The code
    // and parameters mean what the derived class and its posters agree on; the mechanism
    // never frees what the parameters point to.
    virtual INT OnMessage(UINT code, WPARAM param1, LPARAM param2) = 0;

    // Makes the calling thread the owner, creating its record and dispatcher window when it
    // has none. Does nothing when the object is attached already.
    void Attach();

    // Withdraws the object's undelivered messages (each goes to OnMessageWithdrawn, in
    // posting order, outside the lock), and posts WM_POSTABLE_DESTROY when this was the
    // thread's last object. Does nothing when the object is not attached.
    void Detach();

    // Queues the message for delivery on the owner thread and returns at once; delivery is
    // never synchronous, even when the owner posts. A message that cannot be queued (the
    // object is not attached, its thread has no record, memory ran out) is handed to
    // OnMessageWithdrawn at once, on the posting thread.
    void Post(UINT code, WPARAM param1, LPARAM param2);

    DWORD GetOwnerThreadId() const { return m_ownerThreadId; }

    // The thread's record, created (with its window, on the calling thread, which must then
    // be threadId) when create is true and there is none. Null when there is none, or when
    // it could not be created.
    static POSTABLETHREADINFO* GetThreadInfo(DWORD threadId, bool create);

    // "PostableObjectDispatcher_" and eight lower-case hex digits of the window procedure's
    // address.
    static const WCHAR* GetDispatcherClassName();

protected:
    // A message of this object that will never be delivered: withdrawn by Detach, or refused
    // by Post. Lets the class free a payload that OnMessage would have freed. Called with no
    // lock held; by Detach on the owner thread, by a refused Post on the posting thread.
    // The default does nothing.
    virtual void OnMessageWithdrawn(UINT code, WPARAM param1, LPARAM param2);

private:
    DWORD m_ownerThreadId; // 0 while not attached
};

} // namespace Simple
