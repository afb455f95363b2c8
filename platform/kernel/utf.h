// Internal to the platform layer: UTF-8 and UTF-16 conversions for window texts, titles and
// class names. Unpaired surrogates and malformed bytes become U+FFFD.
#pragma once

#include "platform/win_types.h"

#include <string>

namespace platform
{

std::string ToUtf8(const std::u16string& text);
std::u16string ToUtf16(const char* text);
// A null pointer gives the empty string.
inline std::u16string CopyText(LPCWSTR text)
{
    return text ? std::u16string(text) : std::u16string();
}

} // namespace platform
