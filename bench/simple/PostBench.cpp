// Post to delivery across threads: worker threads post a batch of messages to an object of
// the benchmark thread, which runs its message loop until every one has been delivered.
// The floor, measured in the same run on the same threads, hands the same messages through
// a plain mutex + condition-variable queue whose consumer swaps the whole queue out and
// calls a virtual handler per message. Counters: msgs_per_s and floor_msgs_per_s (rates),
// ratio = postable time / floor time (1.0 would be as fast as the floor).
#include "simple/PostableObject.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

const int kBatch = 20000;

class CCounter : public Simple::CPostableObject
{
public:
    CCounter() : CPostableObject(true) {}
    INT OnMessage(UINT, WPARAM param1, LPARAM) override
    {
        sum += param1;
        ++count;
        return 0;
    }
    long count = 0;
    WPARAM sum = 0;
};

struct SFloorMessage
{
    UINT code;
    WPARAM param1;
    LPARAM param2;
};

struct IFloorHandler
{
    virtual void OnMessage(UINT code, WPARAM param1, LPARAM param2) = 0;
    virtual ~IFloorHandler() = default;
};

struct CFloorCounter : IFloorHandler
{
    void OnMessage(UINT, WPARAM param1, LPARAM) override
    {
        sum += param1;
        ++count;
    }
    long count = 0;
    WPARAM sum = 0;
};

// The floor: a queue of heap-allocated messages (as Post allocates one), woken by a
// condition variable only when it goes from empty to non-empty.
class CFloorQueue
{
public:
    void Post(const SFloorMessage& message)
    {
        auto* copy = new SFloorMessage(message);
        bool wake;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            wake = m_queue.empty();
            m_queue.push_back(copy);
        }
        if (wake)
            m_ready.notify_one();
    }

    void RunUntil(IFloorHandler& handler, const long& count, long target)
    {
        std::vector<SFloorMessage*> batch;
        while (count < target)
        {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_ready.wait(lock, [&] { return !m_queue.empty(); });
                batch.assign(m_queue.begin(), m_queue.end());
                m_queue.clear();
            }
            for (SFloorMessage* message : batch)
            {
                handler.OnMessage(message->code, message->param1, message->param2);
                delete message;
            }
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<SFloorMessage*> m_queue;
};

// Runs the owner's message loop until the counter reaches target.
void PumpUntil(const CCounter& counter, long target)
{
    MSG message;
    while (counter.count < target && GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
}

template <class Post>
std::vector<std::thread> StartPosters(int posters, Post post)
{
    std::vector<std::thread> threads;
    for (int p = 0; p < posters; ++p)
        threads.emplace_back([=] {
            for (int n = 0; n < kBatch / posters; ++n)
                post(WPARAM(n));
        });
    return threads;
}

void BM_PostToDelivery(benchmark::State& state)
{
    const int posters = int(state.range(0));
    const long perRound = long(kBatch / posters) * posters;
    CCounter counter;
    CFloorQueue floorQueue;
    CFloorCounter floorCounter;
    double postableSeconds = 0, floorSeconds = 0;

    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        long target = counter.count + perRound;
        auto threads = StartPosters(posters, [&counter](WPARAM n) { counter.Post(1, n, 0); });
        PumpUntil(counter, target);
        for (std::thread& t : threads)
            t.join();
        auto middle = std::chrono::steady_clock::now();

        long floorTarget = floorCounter.count + perRound;
        threads = StartPosters(posters, [&floorQueue](WPARAM n) { floorQueue.Post(SFloorMessage{1, n, 0}); });
        floorQueue.RunUntil(floorCounter, floorCounter.count, floorTarget);
        for (std::thread& t : threads)
            t.join();
        auto end = std::chrono::steady_clock::now();

        postableSeconds += std::chrono::duration<double>(middle - start).count();
        floorSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    double messages = double(perRound) * double(state.iterations());
    state.SetItemsProcessed(int64_t(messages));
    state.counters["msgs_per_s"] = messages / postableSeconds;
    state.counters["floor_msgs_per_s"] = messages / floorSeconds;
    state.counters["ratio"] = postableSeconds / floorSeconds;
    benchmark::DoNotOptimize(counter.sum + floorCounter.sum);
}
BENCHMARK(BM_PostToDelivery)->Arg(1)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
