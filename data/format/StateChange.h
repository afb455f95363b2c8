// What changed in a state from one poll document to the next, as the map shows it and the log
// lists it: the state's percentages and votes, and its districts'. Sources are not compared
// (nothing on screen shows them). Any thread.
#pragma once

#include "data/format/IStateData.h"

#include <string>
#include <vector>

struct SStateChange
{
    bool figures = false;   // the state's own percentages or votes
    bool districts = false; // a district's, or which districts there are
    // One line per record that changed, the state's first: "Pennsylvania 48-48 -> 49-48" (the
    // Democrat's percentage first), with ", 19 -> 20 votes" when its votes changed; a
    // district's in the same form ("ME-2 44-54 -> 45-53"), one that came or went with "new" or
    // "gone" in place of its figures.
    std::vector<std::string> lines;

    bool Any() const { return figures || districts; }
};

SStateChange CompareStates(IStateData& before, IStateData& after);
