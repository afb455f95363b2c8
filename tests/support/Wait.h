// The one polling loop of the tests: for what cannot be waited on directly (a line in a file
// another process writes, a window on the X server, a process that is not our child).
#pragma once

#include <chrono>
#include <functional>

namespace support
{

// Asks done() until it holds or the limit has passed, resting step between the questions;
// done() is asked at least once, and once more when the limit passes during a rest.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
               std::chrono::milliseconds step = std::chrono::milliseconds(20));

} // namespace support
