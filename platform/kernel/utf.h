// Internal to the platform layer: window texts, titles and class names as strings.
#pragma once

#include "platform/extensions.h"

#include <string>

namespace platform
{

// A null pointer gives the empty string.
inline std::u16string CopyText(LPCWSTR text)
{
    return text ? std::u16string(text) : std::u16string();
}

} // namespace platform
