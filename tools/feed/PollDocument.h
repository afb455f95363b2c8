// The feed's side of the poll document: the baseline read, and the document written, both
// through the saver's own reader and refusal rules (data/format), so that what the feed writes is
// what every saver accepts.
#pragma once

#include "tools/feed/Method.h"

#include <string>
#include <vector>

namespace feed
{

// Reads a poll document with the saver's reader and gives its states the districts of the
// list that belong to them (those of other states are left out); throws CInputError naming
// the file and the reader's reason when the saver would refuse it, or when a state's
// districts have more votes than the state.
SBaseline ReadBaseline(const std::string& path, const std::vector<SBaselineDistrict>& districts);

// The document, byte for byte: the XML declaration, "Votescape" with the date, the two names
// and the version, then one "state" per state with its source, percentages and votes, and
// inside it a "district" per district with the same attributes.
std::string DocumentText(const SFeed& feed, const std::string& democrat, const std::string& republican);

// Runs the saver's reader and rules on text together with the map's geometry document, as a
// saver reads a download; throws CInputError with the reason when a saver would refuse it.
void CheckAsTheSaverReads(const std::string& text, const std::string& geometryPath);

} // namespace feed
