// The long poll table the public poll archives publish: one row per poll question and
// candidate, its columns found by header name. Read with libcsv.
#pragma once

#include "tools/feed/Dates.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace feed
{

// Bad input: the message names the file and, where there is one, the line.
class CInputError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class ESide
{
    Democrat,
    Republican,
};

// A row naming one of the two sides.
struct SPollRow
{
    const std::string* file = nullptr; // the table it came from
    long line = 0;                     // where the row begins
    std::string pollId;
    std::string questionId;
    std::string state;     // as the table names it: empty or "National", districts such as "Maine CD-2"
    std::string pollster;
    long sampleSize = 0;   // 0 when the table gives none
    std::string population; // lv, rv, v, a (lower case)
    Day start = 0;
    Day end = 0;
    ESide side = ESide::Democrat;
    double pct = 0;
};

// Everything read from the tables.
struct SPollTable
{
    std::vector<std::string> files; // reserved up front: the rows point at these
    std::vector<SPollRow> rows;     // the two sides' rows, in file and line order
    // The number of candidate rows of each question ("poll_id/question_id"), all candidates
    // counted: 2 marks a head-to-head.
    std::map<std::string, int> candidatesPerQuestion;
};

// Whether a table's candidate name is the given name: equal ignoring case, or one of them is
// the other's last word ("Kamala Harris" and "Harris").
bool NamesMatch(const std::string& candidate, const std::string& given);

// Reads the tables in order. Throws CInputError for a file that cannot be read, a missing
// column, a row with the wrong number of fields, a percentage, sample size or date that cannot
// be read, and when no row names either side.
SPollTable ReadPollTables(const std::vector<std::string>& paths, const std::string& democrat,
                          const std::string& republican);

} // namespace feed
