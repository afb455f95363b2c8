// The congressional districts that give an electoral vote of their own (Maine's two,
// Nebraska's three): their baseline figures come from a CSV file (the shipped
// districts-2024.csv: the 2024 result by district), their polls from the poll tables, where
// they are named "Maine CD-2". The document names them by postal code: "ME-2".
#pragma once

#include <string>
#include <vector>

namespace feed
{

struct SBaselineDistrict
{
    std::string tableName; // "Maine CD-2"
    std::string name;      // "ME-2"
    std::string state;     // "Maine"
    double democrat = 0;   // percent of the votes, unrounded
    double republican = 0;
    int votes = 1;
};

// A district "STATE CD-N": the state and the number; false for anything else.
bool SplitDistrictName(const std::string& text, std::string& state, int& number);

// The postal code of a state or the District of Columbia ("Maine" -> "ME"); empty when it is
// none of them.
std::string PostalCode(const std::string& state);

// Reads the columns district, state, electoral_votes, republican_pct and democrat_pct (others,
// such as the sources, are ignored). Throws CInputError naming the file and line for a
// missing column, a district name that is not "STATE CD-N" of its state, a number that
// cannot be read, percentages adding up past 100, or a district given twice.
std::vector<SBaselineDistrict> ReadBaselineDistricts(const std::string& path);

} // namespace feed
