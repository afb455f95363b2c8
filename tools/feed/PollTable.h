// The long poll tables the public poll archives publish: one row per poll question and
// candidate, columns found by header name. Read in one pass as the bytes arrive; what is
// kept is one record per question with the two sides' figures, grouped by poll, so memory
// grows with the number of questions, not with the table's size.
#pragma once

#include "tools/feed/Dates.h"

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

namespace feed
{

struct SFetchOptions;

// Bad input: the message names the table and, where there is one, the line.
class CInputError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum ESide
{
    kDemocrat,
    kRepublican,
};

constexpr uint32_t kNone = UINT32_MAX;

// One question of a poll.
struct SQuestion
{
    std::string id;
    uint32_t next = kNone; // the poll's next question (index in SPollTable::questions)
    uint32_t line = 0;     // its first row
    int32_t start = 0;     // Day
    int32_t end = 0;
    int32_t sampleSize = 0;       // 0 when the table gives none
    uint16_t population = 0;      // index in SPollTable::populations
    bool otherCandidates = false; // a candidate who is neither side: not a head-to-head
    double pct[2] = {-1, -1};     // per ESide; -1 when the question does not name that side
    uint32_t candidate[2] = {kNone, kNone}; // the candidate each side matched (SPollTable::candidates)

    bool NamesBothSides() const { return pct[kDemocrat] >= 0 && pct[kRepublican] >= 0; }
};

// One poll: its questions share its state and pollster.
struct SPoll
{
    std::string id;
    uint16_t table = 0;      // index in SPollTable::tables
    uint32_t hash = 0;       // of the table and id, for finding it while the tables are read
    uint32_t line = 0;       // its first row
    uint32_t place = 0;      // index in SPollTable::places
    uint32_t pollster = 0;   // index in SPollTable::pollsters
    uint32_t firstQuestion = kNone;
};

struct SPollTable
{
    std::vector<std::string> tables;      // the inputs' names, as messages call them
    std::vector<std::string> places;      // the state column as written: a state, a district ("Maine CD-2"), "National", ""
    std::vector<std::string> pollsters;   // as first written; spellings that fold alike are one pollster
    std::vector<std::string> foldedPollsters;
    std::vector<std::string> populations; // lower case: lv, rv, v, a, ...
    std::vector<std::string> candidates;  // the names the sides matched, as first written
    std::vector<ESide> candidateSides;
    // In the order they first appear; deques, so that growing never holds two copies.
    std::deque<SPoll> polls;
    std::deque<SQuestion> questions;
    long rows = 0;

    std::string Where(const SPoll& poll, uint32_t line) const { return tables[poll.table] + ":" + std::to_string(line); }
};

// Reads the tables (paths, "-" for standard input, https:// URLs) in order. Throws
// CInputError for an input that cannot be read; a missing column; a row with the wrong number
// of fields; a NUL byte; a percentage, sample size or date that is not one, or holds anything
// more; an empty poll or question id; a question whose rows disagree on the state, pollster
// or dates, or a poll whose questions disagree on the state or pollster; a side that matches
// two candidates of one question, or one candidate given twice with different figures; a
// candidate matching both sides; names that are not UTF-8; and when no row names either
// side. A row given twice counts once; questions are told apart per table.
SPollTable ReadPollTables(const std::vector<std::string>& inputs, const std::string& democrat,
                          const std::string& republican, const SFetchOptions& fetch);

} // namespace feed
