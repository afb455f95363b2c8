// Postable objects across real threads, delivered by the platform's message loop on the
// test thread, which owns the objects. Every wait has a watchdog.
#include "simple/PostableObject.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Simple;

const DWORD kWatchdogMs = 10000;

// Pumps the calling thread's message loop, counting the wake-ups it sees.
class CPump
{
public:
    int wakeUps = 0; // WM_POSTABLE_DISPATCH messages dispatched so far

    // Runs the loop until done() holds. False when the watchdog fired first.
    bool Until(const std::function<bool()>& done)
    {
        return support::PumpUntil(done, std::chrono::milliseconds(kWatchdogMs),
                                  [this](const MSG& message) { Dispatch(message); });
    }

    // Dispatches whatever is queued now, without waiting.
    void Drain()
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            if (message.hwnd || message.message != support::WM_TEST_WATCHDOG)
                Dispatch(message);
    }

private:
    void Dispatch(const MSG& message)
    {
        if (message.message == WM_POSTABLE_DISPATCH)
            ++wakeUps;
        DispatchMessageW(&message);
    }
};

struct SDelivery
{
    int target; // the recorder's id
    UINT code;
    WPARAM param1;
    int wakeUp; // the wake-up that delivered it: equal numbers mean one pass

    bool operator==(const SDelivery& other) const
    {
        return target == other.target && code == other.code && param1 == other.param1;
    }
};

std::ostream& operator<<(std::ostream& out, const SDelivery& d)
{
    return out << "{" << d.target << ", " << d.code << ", " << d.param1 << "}";
}

// What the tests observe: deliveries and withdrawals, which outlive the recorders.
struct SJournal
{
    std::vector<SDelivery> delivered;
    std::vector<SDelivery> withdrawn;
};

// Records its deliveries and withdrawals in the journal; a handler can be hooked in.
class CRecorder : public CPostableObject
{
public:
    CRecorder(int id, CPump& pump, SJournal& journal, bool attach = true)
        : CPostableObject(attach), m_id(id), m_pump(pump), m_journal(journal)
    {
    }
    ~CRecorder() override { Detach(); } // so that withdrawals reach this class

    INT OnMessage(UINT code, WPARAM param1, LPARAM) override
    {
        m_journal.delivered.push_back(SDelivery{m_id, code, param1, m_pump.wakeUps});
        // A copy: the handler may delete this object, and with it the member.
        std::function<void(UINT)> handler = onMessage;
        if (handler)
            handler(code);
        return INT(code) + 1000;
    }

    std::function<void(UINT)> onMessage;

protected:
    void OnMessageWithdrawn(UINT code, WPARAM param1, LPARAM) override
    {
        m_journal.withdrawn.push_back(SDelivery{m_id, code, param1, 0});
    }

private:
    int m_id;
    CPump& m_pump;
    SJournal& m_journal;
};

std::vector<UINT> CodesOf(const std::vector<SDelivery>& list)
{
    std::vector<UINT> codes;
    for (const SDelivery& d : list)
        codes.push_back(d.code);
    return codes;
}

class PostableObjectTest : public ::testing::Test
{
protected:
    // Leaves the thread as it found it: no record, no messages.
    void TearDown() override
    {
        DWORD self = GetCurrentThreadId();
        EXPECT_TRUE(pump.Until([&] { return CPostableObject::GetThreadInfo(self, false) == nullptr; }))
            << "the dispatcher record was not torn down";
        pump.Drain();
    }

    CPump pump;
    SJournal journal;
};

TEST_F(PostableObjectTest, WorkerBurstCostsOneWakeUpAndOnePassInPostingOrder)
{
    CRecorder target(1, pump, journal);
    std::thread worker([&] {
        for (UINT code = 1; code <= 3; ++code)
            target.Post(code, code * 10, 0);
    });
    worker.join();
    EXPECT_TRUE(journal.delivered.empty());

    ASSERT_TRUE(pump.Until([&] { return journal.delivered.size() == 3; }));
    pump.Drain();
    EXPECT_EQ(pump.wakeUps, 1);
    EXPECT_EQ(journal.delivered, (std::vector<SDelivery>{{1, 1, 10, 0}, {1, 2, 20, 0}, {1, 3, 30, 0}}));
    for (const SDelivery& d : journal.delivered)
        EXPECT_EQ(d.wakeUp, 1);
}

TEST_F(PostableObjectTest, AnOwnerPostIsDeliveredByTheLoopNotDuringPost)
{
    CRecorder target(1, pump, journal);
    target.Post(7, 0, 0);
    target.Post(8, 0, 0);
    EXPECT_TRUE(journal.delivered.empty());
    ASSERT_TRUE(pump.Until([&] { return journal.delivered.size() == 2; }));
    EXPECT_EQ(CodesOf(journal.delivered), (std::vector<UINT>{7, 8}));
}

TEST_F(PostableObjectTest, PostsDuringAPassWaitForTheNextOne)
{
    CRecorder target(1, pump, journal);
    // While code 1 is handled, the handler posts 2 and a worker posts 3.
    HANDLE go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE posted = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::thread worker([&] {
        if (WaitForSingleObject(go, kWatchdogMs) == WAIT_OBJECT_0)
        {
            target.Post(3, 0, 0);
            SetEvent(posted);
        }
    });
    target.onMessage = [&](UINT code) {
        if (code != 1)
            return;
        target.Post(2, 0, 0);
        SetEvent(go);
        EXPECT_EQ(WaitForSingleObject(posted, kWatchdogMs), WAIT_OBJECT_0);
        EXPECT_EQ(journal.delivered.size(), 1u); // nothing delivered inside this call
    };
    target.Post(1, 0, 0);

    ASSERT_TRUE(pump.Until([&] { return journal.delivered.size() == 3; }));
    worker.join();
    pump.Drain();
    EXPECT_EQ(CodesOf(journal.delivered), (std::vector<UINT>{1, 2, 3}));
    EXPECT_EQ(journal.delivered[0].wakeUp, 1);
    EXPECT_EQ(journal.delivered[1].wakeUp, 2);
    EXPECT_EQ(journal.delivered[2].wakeUp, 2);
    EXPECT_EQ(pump.wakeUps, 2);
    CloseHandle(go);
    CloseHandle(posted);
}

TEST_F(PostableObjectTest, DestroyedTargetsAreSkippedAndTheirMessagesWithdrawn)
{
    auto* early = new CRecorder(1, pump, journal);
    auto* late = new CRecorder(2, pump, journal);
    CRecorder survivor(3, pump, journal);
    std::thread worker([&] {
        early->Post(1, 0, 0);
        survivor.Post(2, 0, 0);
        late->Post(3, 0, 0);
        early->Post(4, 0, 0);
        survivor.Post(5, 0, 0);
        late->Post(6, 0, 0);
    });
    worker.join();

    // One target goes before the pass, the other from a handler within it.
    delete early;
    EXPECT_EQ(journal.withdrawn, (std::vector<SDelivery>{{1, 1, 0, 0}, {1, 4, 0, 0}}));
    survivor.onMessage = [&](UINT code) {
        if (code == 2)
        {
            delete late;
            late = nullptr;
        }
    };

    ASSERT_TRUE(pump.Until([&] { return journal.delivered.size() == 2; }));
    pump.Drain();
    EXPECT_EQ(journal.delivered, (std::vector<SDelivery>{{3, 2, 0, 0}, {3, 5, 0, 0}}));
    EXPECT_EQ(journal.withdrawn,
              (std::vector<SDelivery>{{1, 1, 0, 0}, {1, 4, 0, 0}, {2, 3, 0, 0}, {2, 6, 0, 0}}));
    EXPECT_EQ(pump.wakeUps, 1);
}

TEST_F(PostableObjectTest, PostsThatCannotBeQueuedAreWithdrawnAtOnce)
{
    CRecorder loose(1, pump, journal, false);
    loose.Detach(); // not attached: nothing happens
    loose.Post(9, 90, 0);
    EXPECT_EQ(journal.withdrawn, (std::vector<SDelivery>{{1, 9, 90, 0}}));
    EXPECT_EQ(CPostableObject::GetThreadInfo(GetCurrentThreadId(), false), nullptr);

    loose.Attach();
    loose.Attach(); // once is enough
    EXPECT_EQ(CPostableObject::GetThreadInfo(GetCurrentThreadId(), false)->objectCount, 1);
    loose.Post(10, 0, 0);
    ASSERT_TRUE(pump.Until([&] { return journal.delivered.size() == 1; }));
    loose.Detach();
    loose.Post(11, 0, 0);
    EXPECT_EQ(CodesOf(journal.withdrawn), (std::vector<UINT>{9, 11}));
}

TEST_F(PostableObjectTest, TheLastObjectTearsTheThreadDownUnlessAnotherArrivesFirst)
{
    const DWORD self = GetCurrentThreadId();
    std::basic_string<WCHAR> className = CPostableObject::GetDispatcherClassName();
    std::string narrow(className.begin(), className.end());
    EXPECT_TRUE(std::regex_match(narrow, std::regex("PostableObjectDispatcher_[0-9a-f]{8}"))) << narrow;

    auto* first = new CRecorder(1, pump, journal);
    POSTABLETHREADINFO* info = CPostableObject::GetThreadInfo(self, false);
    ASSERT_NE(info, nullptr);
    HWND window = info->window;
    ASSERT_TRUE(IsWindow(window));

    // The teardown request is posted, but an object attached before it is handled keeps
    // the record and the window.
    delete first;
    auto* second = new CRecorder(2, pump, journal);
    pump.Drain();
    EXPECT_EQ(CPostableObject::GetThreadInfo(self, false), info);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(info->objectCount, 1);

    delete second;
    ASSERT_TRUE(pump.Until([&] { return CPostableObject::GetThreadInfo(self, false) == nullptr; }));
    EXPECT_FALSE(IsWindow(window));

    // A later object gets a new record and window, under the same class name.
    CRecorder third(3, pump, journal);
    info = CPostableObject::GetThreadInfo(self, false);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(IsWindow(info->window));
    EXPECT_EQ(std::basic_string<WCHAR>(CPostableObject::GetDispatcherClassName()), className);
    third.Post(4, 0, 0);
    ASSERT_TRUE(pump.Until([&] { return journal.delivered.size() == 1; }));
}

TEST_F(PostableObjectTest, TeardownReachedFromANestedLoopWaitsForThePassToEnd)
{
    auto* target = new CRecorder(1, pump, journal);
    target->onMessage = [&](UINT code) {
        if (code != 1)
            return;
        delete target; // the thread's last object: a teardown request is posted
        target = nullptr;
        pump.Drain();  // a modal loop inside the handler reaches it
        EXPECT_NE(CPostableObject::GetThreadInfo(GetCurrentThreadId(), false), nullptr);
    };
    target->Post(1, 0, 0);
    target->Post(2, 0, 0);
    ASSERT_TRUE(pump.Until([&] { return target == nullptr; }));
    EXPECT_EQ(CodesOf(journal.delivered), (std::vector<UINT>{1}));
    EXPECT_EQ(CodesOf(journal.withdrawn), (std::vector<UINT>{2}));
    // TearDown waits for the deferred teardown.
}

TEST_F(PostableObjectTest, ALostWindowDoesNotSilenceLaterPosts)
{
    CRecorder target(1, pump, journal);
    POSTABLETHREADINFO* info = CPostableObject::GetThreadInfo(GetCurrentThreadId(), false);
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(DestroyWindow(info->window));

    // The wake-up cannot be posted; the flag must not claim it was.
    target.Post(1, 0, 0);
    EXPECT_FALSE(info->wakeUpPosted);

    // The next object attached on the thread brings a new window, and the queue moves again.
    {
        CRecorder helper(2, pump, journal);
        EXPECT_TRUE(IsWindow(info->window));
        target.Post(2, 0, 0);
        ASSERT_TRUE(pump.Until([&] { return journal.delivered.size() == 2; }));
    }
    EXPECT_EQ(CodesOf(journal.delivered), (std::vector<UINT>{1, 2}));
}

TEST_F(PostableObjectTest, SendDeliversAtOnceWithTheHandlersResult)
{
    CRecorder target(1, pump, journal);
    POSTABLETHREADINFO* info = CPostableObject::GetThreadInfo(GetCurrentThreadId(), false);
    ASSERT_NE(info, nullptr);
    POSTABLEMESSAGE message = {&target, 5, 50, 0, nullptr, nullptr};
    EXPECT_EQ(SendMessageW(info->window, WM_POSTABLE_SEND, 0, reinterpret_cast<LPARAM>(&message)), 1005);
    EXPECT_EQ(journal.delivered, (std::vector<SDelivery>{{1, 5, 50, 0}}));
}

TEST_F(PostableObjectTest, ManyWorkersKeepEachOnesOrder)
{
    const int workers = 4, perWorker = 3000;
    std::vector<CRecorder*> targets;
    for (int i = 0; i < 2; ++i)
        targets.push_back(new CRecorder(i, pump, journal));
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            for (int n = 0; n < perWorker; ++n)
                targets[size_t(n % 2)]->Post(UINT(w), WPARAM(n), 0);
        });

    bool complete = pump.Until([&] { return journal.delivered.size() == size_t(workers * perWorker); });
    for (std::thread& t : threads)
        t.join();
    ASSERT_TRUE(complete);
    std::vector<int> next(workers, 0);
    for (const SDelivery& d : journal.delivered)
    {
        ASSERT_EQ(int(d.param1), next[d.code]) << "worker " << d.code;
        EXPECT_EQ(d.target, int(d.param1 % 2));
        ++next[d.code];
    }
    EXPECT_LE(pump.wakeUps, workers * perWorker);
    for (CRecorder* t : targets)
        delete t;
    EXPECT_TRUE(journal.withdrawn.empty());
}

} // namespace
