// Internal to the platform layer: what the message loops need to know about the clock.
#pragma once

// True while a test has replaced the tick source. The loops then never sleep longer than a
// few milliseconds, so that time moved forward by the test is noticed without a wake-up.
bool IsTickSourceReplacedForTesting();
