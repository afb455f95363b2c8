// votescape-feed's command line: the options, their defaults and the usage text.
#pragma once

#include "tools/feed/Method.h"
#include "tools/feed/TableSource.h"

#include <string>
#include <vector>

namespace feed
{

struct SUsageError
{
    std::string message;
};

struct SArguments
{
    std::string democrat;
    std::string republican;
    std::string output;
    std::string json;        // empty: none
    std::string history;     // a folder; empty: none
    std::string baseline;    // empty: the shipped one
    std::string map;         // empty: the shipped one
    std::string districts;   // empty: the shipped one
    std::string pollsters;   // empty: none
    std::vector<std::string> tables;
    SMethodOptions method;
    SFetchOptions fetch;
    bool quiet = false;
    bool help = false;
    bool version = false;
};

extern const char kUsage[];

// Throws SUsageError. The as-of date defaults to today (UTC).
SArguments ParseArguments(int argc, char** argv);

// Throws SUsageError when a file the program writes (the output, the JSON, the history's file
// for the as-of date) is one it reads, or two of them are one file.
void CheckOutputsAreNotInputs(const SArguments& arguments);

} // namespace feed
