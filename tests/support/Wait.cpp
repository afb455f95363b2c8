/*
 * Polls a condition against a deadline on the steady clock, which wall-clock changes cannot move;
 * a slow done() can still overrun the limit.
 */
#include "tests/support/Wait.h"

#include <thread>

namespace support
{

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit, std::chrono::milliseconds step)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(step);
    }
}

} // namespace support
