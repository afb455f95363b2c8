// The one header the system code includes for the Windows API it is written against. The
// build picks the side: the real Windows SDK (platform/windows/win32.h), or those names on
// POSIX and X11 (the win_*.h headers beside this one).
#pragma once

#if defined(_WIN32)
#include "platform/windows/win32.h"
#else
#include "platform/win_types.h"
#include "platform/win_com.h"
#include "platform/win_kernel.h"
#include "platform/win_user.h"
#include "platform/win_shell.h"
#include "platform/win_inet.h"
#include "platform/win_scrnsave.h"
#include "platform/win_resources.h"
#include "platform/win_registry.h"
#endif
