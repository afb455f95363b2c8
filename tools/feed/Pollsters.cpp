/*
 * Loads the pollster file into SPollsterRules, one rule per row, keyed by folded name.
 * ReadPollsterRules feeds the bytes to CPollsterFile, whose OnHeader finds the columns that Text
 * and OnRow then use by position. Find expects a name that is already folded, such as an entry of
 * SPollTable::foldedPollsters.
 */
#include "tools/feed/Pollsters.h"

#include "tools/feed/Csv.h"
#include "tools/feed/Names.h"
#include "tools/feed/TableSource.h"

namespace feed
{
namespace
{

class CPollsterFile : public CCsvTable
{
public:
    explicit CPollsterFile(SPollsterRules& rules) : CCsvTable(rules.file), m_rules(rules) {}

private:
    void OnHeader(const std::vector<std::string>&, long line) override
    {
        // The order fixes the numbers passed to Text: 0 pollster, 1 weight, 2 exclude, 3 partisan.
        // The false marks a column the file may lack.
        m_columns = FindColumns({{{"pollster"}}, {{"weight"}, false}, {{"exclude"}, false}, {{"partisan"}, false}},
                                line);
    }

    std::string_view Text(int column) const
    {
        // An absent column has a negative index and reads as empty, so OnRow keeps the rule's
        // default just as for a blank field.
        return m_columns[(size_t)column] < 0 ? std::string_view() : Trimmed(Field(m_columns[(size_t)column]));
    }

    void OnRow(long line) override
    {
        SPollsterRule rule;
        rule.name.assign(Text(0));
        rule.line = line;
        std::string folded;
        if (!FoldName(rule.name, folded))
            throw CInputError(Where(line) + ": the pollster \"" + rule.name + "\" is not UTF-8");
        if (folded.empty())
            throw CInputError(Where(line) + ": the pollster is empty");
        // An empty field skips the parse and leaves the weight at 1. 10 itself passes, 10.5 does
        // not.
        if (!Text(1).empty() && (!ParseDecimal(Text(1), rule.weight) || rule.weight > 10))
            throw CInputError(Where(line) + ": the weight \"" + std::string(Text(1)) +
                              "\" is not a number from 0 to 10");
        std::string exclude = AsciiLower(Text(2));
        if (exclude == "yes" || exclude == "true" || exclude == "1")
            rule.exclude = true;
        else if (!exclude.empty() && exclude != "no" && exclude != "false" && exclude != "0")
            throw CInputError(Where(line) + ": exclude is \"" + std::string(Text(2)) + "\", not yes or no");
        std::string partisan = AsciiLower(Text(3));
        if (partisan == "dem" || partisan == "d" || partisan == "democrat" || partisan == "democratic")
            rule.partisan = kDemocrat;
        else if (partisan == "rep" || partisan == "r" || partisan == "republican")
            rule.partisan = kRepublican;
        else if (!partisan.empty())
            throw CInputError(Where(line) + ": partisan is \"" + std::string(Text(3)) + "\", not DEM, REP or empty");
        // emplace does not overwrite, so for a duplicate inserted.first is the earlier rule, whose
        // line the message gives. Spellings that fold alike count as duplicates.
        auto inserted = m_rules.rules.emplace(folded, rule);
        if (!inserted.second)
            throw CInputError(Where(line) + ": \"" + rule.name + "\" is given twice (line " +
                              std::to_string(inserted.first->second.line) + ")");
    }

    SPollsterRules& m_rules;
    std::vector<int> m_columns;
};

} // namespace

const SPollsterRule* SPollsterRules::Find(const std::string& folded) const
{
    auto found = rules.find(folded);
    return found == rules.end() ? nullptr : &found->second;
}

SPollsterRules ReadPollsterRules(const std::string& path)
{
    SPollsterRules rules;
    rules.file = path;
    CPollsterFile file(rules);
    ReadInput(path, SFetchOptions(), [&file](const char* bytes, size_t length) { file.Feed(bytes, length); });
    file.Finish();
    return rules;
}

} // namespace feed
