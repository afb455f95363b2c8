// The report on standard output: a line per state, the tally the saver's bar will show, the
// states estimated without polls, and what was set apart.
#pragma once

#include "tools/feed/Method.h"

#include <string>

namespace feed
{

// The tally by the bar's rules: a state goes to the side with the larger whole percentage,
// and counts as narrow when the lead is below 8 points; equal percentages are tied.
struct STally
{
    int democrat = 0;
    int democratNarrow = 0;
    int republican = 0;
    int republicanNarrow = 0;
    int tied = 0;
};
STally Tally(const SFeed& feed);

std::string ReportText(const SFeed& feed, const SMethodOptions& options, const std::string& democrat,
                       const std::string& republican);

} // namespace feed
