// Internal to the X11 files: X key symbols to Windows virtual-key codes.
#pragma once

#include "platform/win_types.h"

namespace platform
{
namespace x11
{

// The virtual-key code of an unshifted key symbol; VK_UNKNOWN for keys without one.
WPARAM VirtualKeyFromKeysym(unsigned long keysym);

} // namespace x11
} // namespace platform
