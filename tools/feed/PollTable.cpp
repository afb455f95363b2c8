#include "tools/feed/PollTable.h"

#include "tools/feed/Csv.h"
#include "tools/feed/Names.h"
#include "tools/feed/TableSource.h"

#include <cmath>
#include <unordered_map>

namespace feed
{
namespace
{

// What the tables share while they are read: the names met so far and the polls by id.
struct SIndex
{
    std::unordered_map<std::string, uint32_t> polls; // table index and poll id
    std::unordered_map<std::string, uint32_t> places;
    std::unordered_map<std::string, uint32_t> pollsterSpellings;
    std::unordered_map<std::string, uint32_t> pollsters; // folded
    std::unordered_map<std::string, uint16_t> populations;
    struct SMatch
    {
        int side = -1; // ESide, or -1 for neither
        uint32_t candidate = kNone;
    };
    std::unordered_map<std::string, SMatch> candidateSpellings;
    std::unordered_map<std::string, uint32_t> candidates; // folded
};

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
    return lower;
}

enum EColumn
{
    kPollId,
    kQuestionId,
    kState,
    kPollster,
    kSampleSize,
    kPopulation,
    kStartDate,
    kEndDate,
    kCandidate,
    kPct,
    kColumnCount,
};

class CPollTableReader : public CCsvTable
{
public:
    CPollTableReader(uint16_t table, const std::string& democrat, const std::string& republican, SPollTable& result,
                     SIndex& index)
        : CCsvTable(result.tables[table]), m_table(table), m_result(result), m_index(index)
    {
        m_sides[kDemocrat] = democrat;
        m_sides[kRepublican] = republican;
    }

private:
    void OnHeader(const std::vector<std::string>&, long line) override
    {
        m_columns = FindColumns({{{"poll_id"}},
                                 {{"question_id"}},
                                 {{"state"}},
                                 {{"pollster"}},
                                 {{"sample_size"}},
                                 {{"population"}},
                                 {{"start_date"}},
                                 {{"end_date"}},
                                 {{"candidate_name", "answer"}},
                                 {{"pct"}}},
                                line);
    }

    std::string_view Text(int column) const { return Trimmed(Field(m_columns[column])); }
    const std::string& Raw(int column) const { return Field(m_columns[column]); }
    const char* Header(int column) const
    {
        static const char* const names[kColumnCount] = {"poll_id",  "question_id", "state",      "pollster",
                                                        "sample_size", "population", "start_date", "end_date",
                                                        "candidate", "pct"};
        return names[column];
    }

    double Percentage(long line) const
    {
        double value = 0;
        if (!ParseDecimal(Text(kPct), value) || value > 100)
            throw CInputError(Where(line) + ": the percentage \"" + Raw(kPct) + "\" is not a number from 0 to 100");
        return value;
    }

    int32_t SampleSize(long line) const
    {
        std::string_view text = Text(kSampleSize);
        double value = 0;
        if (text.empty())
            return 0;
        if (!ParseDecimal(text, value) || value > 1e9)
            throw CInputError(Where(line) + ": the sample size \"" + Raw(kSampleSize) + "\" is not a number");
        return (int32_t)std::lround(value);
    }

    // Dates repeat row after row: the last one read is kept per column.
    int32_t Date(int column, long line)
    {
        SDateCache& cache = m_dates[column == kStartDate ? 0 : 1];
        std::string_view text = Text(column);
        if (!cache.text.empty() && text == cache.text)
            return cache.day;
        Day day = 0;
        if (!ParseDate(std::string(text), day))
            throw CInputError(Where(line) + ": the " + Header(column) + " \"" + Raw(column) +
                              "\" is not a date (YYYY-MM-DD or M/D/YY)");
        cache.text.assign(text);
        cache.day = (int32_t)day;
        return cache.day;
    }

    std::string_view Id(int column, long line) const
    {
        std::string_view id = Text(column);
        if (id.empty())
            throw CInputError(Where(line) + ": the " + Header(column) +
                              " is empty: every row needs the ids of its poll and question");
        return id;
    }

    std::string Folded(int column, long line) const
    {
        std::string folded;
        if (!FoldName(Text(column), folded))
            throw CInputError(Where(line) + ": the " + Header(column) + " \"" + Raw(column) +
                              "\" is not UTF-8 (save the table as UTF-8)");
        return folded;
    }

    uint32_t Place()
    {
        auto found = m_index.places.find(std::string(Text(kState)));
        if (found != m_index.places.end())
            return found->second;
        m_result.places.emplace_back(Text(kState));
        return m_index.places.emplace(m_result.places.back(), (uint32_t)m_result.places.size() - 1).first->second;
    }

    uint32_t Pollster(long line)
    {
        std::string_view text = Text(kPollster);
        auto found = m_index.pollsterSpellings.find(std::string(text));
        if (found != m_index.pollsterSpellings.end())
            return found->second;
        std::string folded = Folded(kPollster, line);
        if (folded.empty())
            throw CInputError(Where(line) + ": the pollster is empty");
        auto known = m_index.pollsters.find(folded);
        uint32_t id;
        if (known != m_index.pollsters.end())
        {
            id = known->second;
        }
        else
        {
            id = (uint32_t)m_result.pollsters.size();
            m_result.pollsters.emplace_back(text);
            m_result.foldedPollsters.push_back(folded);
            m_index.pollsters.emplace(folded, id);
        }
        m_index.pollsterSpellings.emplace(std::string(text), id);
        return id;
    }

    uint16_t Population()
    {
        std::string lower = Lower(Text(kPopulation));
        auto found = m_index.populations.find(lower);
        if (found != m_index.populations.end())
            return found->second;
        m_result.populations.push_back(lower);
        return m_index.populations.emplace(lower, (uint16_t)(m_result.populations.size() - 1)).first->second;
    }

    SIndex::SMatch Candidate(long line)
    {
        std::string_view text = Text(kCandidate);
        auto found = m_index.candidateSpellings.find(std::string(text));
        if (found != m_index.candidateSpellings.end())
            return found->second;
        std::string folded = Folded(kCandidate, line);
        SIndex::SMatch match;
        bool democrat = FoldedNamesMatch(folded, m_sides[kDemocrat]);
        bool republican = FoldedNamesMatch(folded, m_sides[kRepublican]);
        if (democrat && republican)
            throw CInputError(Where(line) + ": the candidate \"" + std::string(text) + "\" matches both sides");
        if (democrat || republican)
        {
            match.side = democrat ? kDemocrat : kRepublican;
            auto known = m_index.candidates.find(folded);
            if (known != m_index.candidates.end())
            {
                match.candidate = known->second;
            }
            else
            {
                match.candidate = (uint32_t)m_result.candidates.size();
                m_result.candidates.emplace_back(text);
                m_result.candidateSides.push_back((ESide)match.side);
                m_index.candidates.emplace(folded, match.candidate);
            }
        }
        m_index.candidateSpellings.emplace(std::string(text), match);
        return match;
    }

    SPoll& Poll(std::string_view id, long line)
    {
        m_key.assign(reinterpret_cast<const char*>(&m_table), sizeof m_table);
        m_key.append(id);
        if (m_lastPoll != kNone && m_key == m_lastKey)
            return CheckedPoll(m_result.polls[m_lastPoll], line);
        auto found = m_index.polls.find(m_key);
        if (found != m_index.polls.end())
        {
            m_lastPoll = found->second;
            m_lastKey = m_key;
            return CheckedPoll(m_result.polls[m_lastPoll], line);
        }
        SPoll poll;
        poll.id.assign(id);
        poll.table = m_table;
        poll.line = (uint32_t)line;
        poll.place = Place();
        poll.pollster = Pollster(line);
        m_lastPoll = (uint32_t)m_result.polls.size();
        m_result.polls.push_back(std::move(poll));
        m_index.polls.emplace(m_key, m_lastPoll);
        m_lastKey = m_key;
        return m_result.polls.back();
    }

    SPoll& CheckedPoll(SPoll& poll, long line)
    {
        const std::string& place = m_result.places[poll.place];
        if (Text(kState) != place)
            throw CInputError(Where(line) + ": poll " + poll.id + " is of \"" + place + "\" on line " +
                              std::to_string(poll.line) + " but of \"" + std::string(Text(kState)) +
                              "\" here: a poll id used for two polls?");
        if (Pollster(line) != poll.pollster)
            throw CInputError(Where(line) + ": poll " + poll.id + " is by \"" + m_result.pollsters[poll.pollster] +
                              "\" on line " + std::to_string(poll.line) + " but by \"" +
                              std::string(Text(kPollster)) + "\" here: a poll id used for two polls?");
        return poll;
    }

    SQuestion& Question(SPoll& poll, std::string_view id, int32_t start, int32_t end, long line)
    {
        uint32_t* link = &poll.firstQuestion;
        while (*link != kNone)
        {
            SQuestion& question = m_result.questions[*link];
            if (question.id == id)
            {
                if (question.start != start || question.end != end)
                    throw CInputError(Where(line) + ": question " + question.id + " of poll " + poll.id + " ran " +
                                      IsoDate(question.start) + " to " + IsoDate(question.end) + " on line " +
                                      std::to_string(question.line) + " but " + IsoDate(start) + " to " +
                                      IsoDate(end) + " here: a question id used twice?");
                if (Population() != question.population)
                    throw CInputError(Where(line) + ": question " + question.id + " of poll " + poll.id +
                                      " asked \"" + m_result.populations[question.population] + "\" on line " +
                                      std::to_string(question.line) + " but \"" + Lower(Text(kPopulation)) +
                                      "\" here: a question id used twice?");
                return question;
            }
            link = &question.next;
        }
        SQuestion question;
        question.id.assign(id);
        question.line = (uint32_t)line;
        question.start = start;
        question.end = end;
        question.population = Population();
        *link = (uint32_t)m_result.questions.size();
        m_result.questions.push_back(std::move(question));
        return m_result.questions.back();
    }

    void OnRow(long line) override
    {
        ++m_result.rows;
        // Every row is checked, whoever it names: a table with unreadable rows is not trusted.
        double pct = Percentage(line);
        int32_t sampleSize = SampleSize(line);
        int32_t start = Date(kStartDate, line);
        int32_t end = Date(kEndDate, line);
        if (start > end)
            throw CInputError(Where(line) + ": the poll ends (" + Raw(kEndDate) + ") before it starts (" +
                              Raw(kStartDate) + ")");
        std::string_view pollId = Id(kPollId, line);
        std::string_view questionId = Id(kQuestionId, line);
        SIndex::SMatch match = Candidate(line);
        SPoll& poll = Poll(pollId, line);
        SQuestion& question = Question(poll, questionId, start, end, line);
        if (sampleSize > question.sampleSize)
            question.sampleSize = sampleSize;
        if (match.side < 0)
        {
            question.otherCandidates = true;
            return;
        }
        double& kept = question.pct[match.side];
        uint32_t& candidate = question.candidate[match.side];
        if (candidate == kNone)
        {
            candidate = match.candidate;
            kept = pct;
        }
        else if (candidate != match.candidate)
        {
            throw CInputError(Where(line) + ": \"" + m_sides[match.side] + "\" matches both \"" +
                              m_result.candidates[candidate] + "\" and \"" + std::string(Text(kCandidate)) +
                              "\" in question " + question.id + " of poll " + poll.id +
                              ": give the side's full name as the table writes it");
        }
        else if (kept != pct)
        {
            throw CInputError(Where(line) + ": question " + question.id + " of poll " + poll.id + " gives \"" +
                              m_result.candidates[candidate] + "\" twice, with different figures");
        }
    }

    struct SDateCache
    {
        std::string text;
        int32_t day = 0;
    };

    uint16_t m_table;
    SPollTable& m_result;
    SIndex& m_index;
    std::string m_sides[2]; // folded
    std::vector<int> m_columns;
    SDateCache m_dates[2];
    std::string m_key;
    std::string m_lastKey;
    uint32_t m_lastPoll = kNone;
};

} // namespace

SPollTable ReadPollTables(const std::vector<std::string>& inputs, const std::string& democrat,
                          const std::string& republican, const SFetchOptions& fetch)
{
    SPollTable table;
    SIndex index;
    std::string sides[2];
    if (!FoldName(democrat, sides[kDemocrat]) || !FoldName(republican, sides[kRepublican]))
        throw CInputError("the side names are not UTF-8");
    if (inputs.size() > UINT16_MAX)
        throw CInputError("too many poll tables");
    for (const std::string& input : inputs)
        table.tables.push_back(InputName(input));
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        CPollTableReader reader((uint16_t)i, sides[kDemocrat], sides[kRepublican], table, index);
        ReadInput(inputs[i], fetch, [&reader](const char* bytes, size_t length) { reader.Feed(bytes, length); });
        reader.Finish();
    }
    if (table.candidates.empty())
    {
        std::string names;
        for (const std::string& name : table.tables)
            names += (names.empty() ? "" : ", ") + name;
        throw CInputError(names + ": no poll names " + democrat + " or " + republican);
    }
    return table;
}

} // namespace feed
