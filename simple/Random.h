// Seeding the C run-time generator behind rand(). Window thread (before anything draws).
#pragma once

namespace Simple
{

// Seeds rand() with the calendar time in seconds mixed with the process id, so that savers
// started in the same second (one per monitor) run different tours.
void SeedRandom();

} // namespace Simple
