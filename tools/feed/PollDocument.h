// The feed's side of the poll document: the baseline read, and the document written, both
// through the saver's own reader and refusal rules (data/), so that what the feed writes is
// what every saver accepts.
#pragma once

#include "tools/feed/Method.h"

#include <string>

namespace feed
{

// Reads a poll document with the saver's reader; throws CInputError naming the file and the
// reader's reason when the saver would refuse it.
SBaseline ReadBaseline(const std::string& path);

// The document, byte for byte: the XML declaration, "Votescape" with the date, the two names
// and the version, then one "state" per state with its source, percentages and votes.
std::string DocumentText(const SFeed& feed, const std::string& democrat, const std::string& republican);

// Runs the saver's reader and rules on text together with the map's geometry document, as a
// saver reads a download; throws CInputError with the reason when a saver would refuse it.
void CheckAsTheSaverReads(const std::string& text, const std::string& geometryPath);

} // namespace feed
