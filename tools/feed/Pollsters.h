// The newsroom's pollster file: per pollster (matched by folded name) a weight, whether its
// polls are left out, and the side a partisan pollster works for. CSV with a header: the
// column "pollster" and any of "weight" (a number from 0 to 10; 1 when empty or absent),
// "exclude" (yes/no, true/false, 1/0; no when empty) and "partisan" (DEM or REP, also D, R,
// Democrat, Republican, any case; none when empty).
#pragma once

#include "tools/feed/PollTable.h"

#include <string>
#include <unordered_map>

namespace feed
{

struct SPollsterRule
{
    std::string name; // as the file writes it
    long line = 0;
    double weight = 1;
    bool exclude = false;
    int partisan = -1; // ESide, or -1
};

struct SPollsterRules
{
    std::string file;
    std::unordered_map<std::string, SPollsterRule> rules; // by folded name

    // The rule of a folded pollster name; nullptr when the file has none.
    const SPollsterRule* Find(const std::string& folded) const;
};

// Throws CInputError naming the file and line for a missing pollster column, a value that
// cannot be read, an empty name, or a pollster given twice.
SPollsterRules ReadPollsterRules(const std::string& path);

} // namespace feed
