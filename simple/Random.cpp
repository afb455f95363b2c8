#include "simple/Random.h"

#include "platform/win32.h"

#include <cstdlib>
#include <ctime>

namespace Simple
{

void SeedRandom()
{
    // Knuth's multiplicative hash spreads neighbouring process ids over the whole range, so
    // that a time and a process id one apart cannot cancel out.
    unsigned seconds = (unsigned)std::time(nullptr);
    unsigned process = (unsigned)GetCurrentProcessId() * 2654435761u;
    std::srand(seconds ^ process);
}

} // namespace Simple
