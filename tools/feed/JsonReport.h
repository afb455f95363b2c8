// The same figures as the document, for a web page: every state and district with its whole
// percentages and the unrounded shares and margin, its category, source and the polls it
// rests on with their weights and adjustments; the tally, the swing and the method's options.
#pragma once

#include "tools/feed/Method.h"

#include <string>

namespace feed
{

// Pretty-printed JSON, the same bytes for the same inputs.
std::string JsonText(const SFeed& feed, const SMethodOptions& options, const std::string& democrat,
                     const std::string& republican);

} // namespace feed
