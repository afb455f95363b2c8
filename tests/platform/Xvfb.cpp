/*
 * Keeps one virtual display per process, created on the first call and kept even if it fails, so
 * no retry follows.
 */
#include "Xvfb.h"

#include <cstdlib>
#include <memory>

namespace support
{

support::CVirtualDisplay* SharedXvfb()
{
    static std::unique_ptr<support::CVirtualDisplay> shared;
    if (!shared)
    {
        shared.reset(new support::CVirtualDisplay(support::SDisplayOptions{"1024x768x24"}));
        if (shared->Ok())
            setenv("DISPLAY", shared->Name().c_str(), 1);
    }
    return shared->Ok() ? shared.get() : nullptr;
}

} // namespace support
