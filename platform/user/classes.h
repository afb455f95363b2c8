// Internal to the platform layer: the process-wide register of window classes.
#pragma once

#include "platform/win_user.h"
#include "platform/win_kernel.h"

#include <string>

namespace platform
{

struct WindowClass
{
    std::u16string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HCURSOR cursor = nullptr;
};

// Finds a class by name (case-insensitive) or by atom (MAKEINTATOM). Any thread.
bool LookupClass(LPCWSTR name, WindowClass* found);

} // namespace platform
