// The report on standard output: a line per state and district, the tally the saver's bar
// will show, the states estimated or blended, the swing, the adjustments, and what was set
// apart.
#pragma once

#include "data/format/Tally.h"
#include "tools/feed/Method.h"

#include <string>

namespace feed
{

// The tally the saver's bar will show, added up by the saver's own arithmetic: each district's
// vote for its own leader, the state's other votes for the state's.
STally Tally(const SFeed& feed);

// "Harris", "Trump" or "tied", by the whole percentages as drawn.
std::string Leader(const SArea& area, const std::string& democrat, const std::string& republican);

// printf into a string of any length.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string ReportText(const SFeed& feed, const SMethodOptions& options, const std::string& democrat,
                       const std::string& republican);

} // namespace feed
