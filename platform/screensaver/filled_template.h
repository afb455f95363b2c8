// Recognising an engine file that first-run seeding wrote: the template from the media
// folder with its folder placeholders filled in. Plain C++, used by the seeding of both
// systems (platform/screensaver/posix and platform/screensaver/windows).
#pragma once

#include <map>
#include <string>

namespace platform
{

// Whether text is pattern with each placeholder replaced by one value throughout, as
// seeding writes it; the values found go into bound, by placeholder. A value never spans a
// line's end.
bool IsFilledTemplate(const std::string& text, const std::string& pattern, std::map<std::string, std::string>& bound);

} // namespace platform
