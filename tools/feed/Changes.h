// What changed since the document last published at the output path: the states whose side
// or category (a lead, a narrow lead, a tie) changed, and the tally's change. The earlier
// document is read with the saver's own reader.
#pragma once

#include "tools/feed/Method.h"

#include <string>

namespace feed
{

// A few lines for the report: "changed since the last document (November 3, 2024): ...".
// Says so when there is no earlier document or it cannot be read; never throws.
std::string ChangeSummary(const std::string& previousPath, const SFeed& feed, const std::string& democrat,
                          const std::string& republican);

} // namespace feed
