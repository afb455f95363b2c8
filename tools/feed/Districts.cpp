/*
 * Loads the baseline figures of single districts from a CSV file and translates between district
 * names, state names and postal codes. ReadBaselineDistricts passes the file's bytes to a
 * CDistrictFile, which finds its columns in the header, then checks each row and appends it to the
 * caller's vector. The first bad row throws, so a caller gets the whole list or none of it.
 */
#include "tools/feed/Districts.h"

#include "tools/feed/Csv.h"
#include "tools/feed/TableSource.h"


namespace feed
{
namespace
{

class CDistrictFile : public CCsvTable
{
public:
    CDistrictFile(const std::string& path, std::vector<SBaselineDistrict>& districts)
        : CCsvTable(path), m_districts(districts)
    {
    }

private:
    void OnHeader(const std::vector<std::string>&, long line) override
    {
        // The order of this list is the numbering that Text and Number use: 0 is the district, 2
        // the electoral votes, 4 the democrat percentage.
        m_columns = FindColumns(
            {{{"district"}}, {{"state"}}, {{"electoral_votes"}}, {{"republican_pct"}}, {{"democrat_pct"}}}, line);
    }

    std::string_view Text(int column) const { return Trimmed(Field(m_columns[(size_t)column])); }

    double Number(int column, const char* what, double most, long line) const
    {
        double value = 0;
        // Only the upper limit is tested here; what counts as a number is left to ParseDecimal.
        if (!ParseDecimal(Text(column), value) || value > most)
            throw CInputError(Where(line) + ": " + what + " \"" + std::string(Text(column)) + "\" is not a number from 0 to " +
                              std::to_string((int)most));
        return value;
    }

    void OnRow(long line) override
    {
        SBaselineDistrict district;
        district.tableName.assign(Text(0));
        district.state.assign(Text(1));
        std::string state;
        int number = 0;
        // SplitDistrictName runs first because the later tests use the state it fills in. "Maine
        // CD-2" passes only beside the state "Maine", and only because that state has a postal
        // code.
        if (!SplitDistrictName(district.tableName, state, number) || state != district.state ||
            PostalCode(state).empty())
            throw CInputError(Where(line) + ": the district \"" + district.tableName +
                              "\" is not named as STATE CD-N of the state \"" + district.state + "\"");
        // Built from the parsed number, so "Maine CD-2" and "Maine CD-02" both become "ME-2" and
        // the duplicate check below catches the pair.
        district.name = PostalCode(state) + "-" + std::to_string(number);
        double votes = Number(2, "the electoral votes", 538, line);
        district.votes = (int)votes;
        // The cast drops any fraction, so a text of 1.5 becomes 1 and no longer equals the value
        // read.
        if (district.votes != votes)
            throw CInputError(Where(line) + ": the electoral votes \"" + std::string(Text(2)) + "\" are not whole");
        district.republican = Number(3, "the republican_pct", 100, line);
        district.democrat = Number(4, "the democrat_pct", 100, line);
        // A sum below 100 is accepted, which leaves room for votes cast for others.
        if (district.republican + district.democrat > 100)
            throw CInputError(Where(line) + ": the percentages add up past 100");
        for (const SBaselineDistrict& known : m_districts)
        {
            if (known.name == district.name)
                throw CInputError(Where(line) + ": " + district.tableName + " is given twice");
        }
        m_districts.push_back(district);
    }

    // Refers to the caller's vector, which must outlive this reader.
    std::vector<SBaselineDistrict>& m_districts;
    std::vector<int> m_columns;
};

const char* const kPostalCodes[][2] = {
    {"Alabama", "AL"},       {"Alaska", "AK"},         {"Arizona", "AZ"},        {"Arkansas", "AR"},
    {"California", "CA"},    {"Colorado", "CO"},       {"Connecticut", "CT"},    {"Delaware", "DE"},
    {"District of Columbia", "DC"}, {"Florida", "FL"}, {"Georgia", "GA"},        {"Hawaii", "HI"},
    {"Idaho", "ID"},         {"Illinois", "IL"},       {"Indiana", "IN"},        {"Iowa", "IA"},
    {"Kansas", "KS"},        {"Kentucky", "KY"},       {"Louisiana", "LA"},      {"Maine", "ME"},
    {"Maryland", "MD"},      {"Massachusetts", "MA"},  {"Michigan", "MI"},       {"Minnesota", "MN"},
    {"Mississippi", "MS"},   {"Missouri", "MO"},       {"Montana", "MT"},        {"Nebraska", "NE"},
    {"Nevada", "NV"},        {"New Hampshire", "NH"},  {"New Jersey", "NJ"},     {"New Mexico", "NM"},
    {"New York", "NY"},      {"North Carolina", "NC"}, {"North Dakota", "ND"},   {"Ohio", "OH"},
    {"Oklahoma", "OK"},      {"Oregon", "OR"},         {"Pennsylvania", "PA"},   {"Rhode Island", "RI"},
    {"South Carolina", "SC"}, {"South Dakota", "SD"},  {"Tennessee", "TN"},      {"Texas", "TX"},
    {"Utah", "UT"},          {"Vermont", "VT"},        {"Virginia", "VA"},       {"Washington", "WA"},
    {"West Virginia", "WV"}, {"Wisconsin", "WI"},      {"Wyoming", "WY"},
};

} // namespace

bool SplitDistrictName(const std::string& text, std::string& state, int& number)
{
    size_t at = text.rfind(" CD-");
    // Needs some state text before " CD-" and one or two digits after it, nothing else; the limit
    // also keeps std::stoi within range. In "Maine CD-2" the match is at 5 and the digit at 9.
    if (at == std::string::npos || at == 0 || at + 4 >= text.size() || text.size() - (at + 4) > 2 ||
        text.find_first_not_of("0123456789", at + 4) != std::string::npos)
        return false;
    state = text.substr(0, at);
    number = std::stoi(text.substr(at + 4));
    // "CD-0" is refused, though the outputs have been written by then.
    return number > 0;
}

std::string PostalCode(const std::string& state)
{
    for (const auto& entry : kPostalCodes)
    {
        // The match is exact, including case and spaces.
        if (state == entry[0])
            return entry[1];
    }
    return std::string();
}

std::vector<SBaselineDistrict> ReadBaselineDistricts(const std::string& path)
{
    std::vector<SBaselineDistrict> districts;
    CDistrictFile file(path, districts);
    ReadInput(path, SFetchOptions(), [&file](const char* bytes, size_t length) { file.Feed(bytes, length); });
    // Finish has to follow the last bytes, and the vector is returned only after it.
    file.Finish();
    return districts;
}

} // namespace feed
