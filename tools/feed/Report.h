// The report on standard output: a line per state, the tally the saver's bar will show, the
// states estimated without polls, and what was set apart.
#pragma once

#include "scene/Tally.h"
#include "tools/feed/Method.h"

#include <string>

namespace feed
{

// The tally the saver's bar will show, added up by the saver's own arithmetic.
STally Tally(const SFeed& feed);

std::string ReportText(const SFeed& feed, const SMethodOptions& options, const std::string& democrat,
                       const std::string& republican);

} // namespace feed
