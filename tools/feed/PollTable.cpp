/*
 * Reads poll tables row by row into one SPollTable of polls, chained questions and the two sides'
 * figures. ReadPollTables folds the side names, then runs a CPollTableReader for each input; the
 * bytes go in through Feed, and OnRow relies on the columns OnHeader found. A row is parsed first,
 * then its candidate, poll and question are looked up or added. The readers share one SIndex, so
 * places, pollsters, populations and candidates keep their numbers from table to table, while
 * polls are keyed by table as well as id. A bad value throws CInputError and ends the reading.
 */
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

// The polls by table and id, without a second copy of the ids: an open-addressing table of
// indices of SPollTable::polls, each slot with the poll's hash so that a probe rarely needs
// to look at a poll; a million polls cost a few megabytes and no allocation each.
class CPollIndex
{
public:
    // The polls are held by reference and must outlive the index. It starts with 4096 slots, and
    // the size has to stay a power of two because the probes wrap with the mask size - 1.
    explicit CPollIndex(const std::deque<SPoll>& polls) : m_polls(polls), m_slots(1 << 12, kEmpty) {}

    // Mixes the table into the id's hash, so that one id used in two tables usually starts its
    // probe at different slots. A poll's hash field must hold this value before Add, or Find will
    // not meet the poll again.
    static uint32_t Hash(uint16_t table, std::string_view id)
    {
        uint64_t hash = std::hash<std::string_view>()(id) ^ ((uint64_t)table * 0x9E3779B97F4A7C15ull);
        // Folds the upper half into the lower one, so that the bits the slot mask drops still have
        // a say.
        return (uint32_t)(hash ^ (hash >> 32));
    }

    // The index of the poll, or kNone.
    uint32_t Find(uint16_t table, std::string_view id, uint32_t hash) const
    {
        // Linear probing from the hash's own slot, going from the last slot back to 0. Only a
        // match or an empty slot ends the loop, and the half-full limit in Add makes sure that an
        // empty one exists.
        for (size_t at = hash & (m_slots.size() - 1);; at = (at + 1) & (m_slots.size() - 1))
        {
            uint64_t slot = m_slots[at];
            if (slot == kEmpty)
                return kNone;
            if ((uint32_t)(slot >> 32) != hash)
                continue;
            // Equal hashes can still belong to different polls, so the table and the id decide.
            // The cast keeps the low 32 bits of the slot, the index.
            const SPoll& poll = m_polls[(uint32_t)slot];
            if (poll.table == table && poll.id == id)
                return (uint32_t)slot;
        }
    }

    // A poll just added to the polls, not in the table yet.
    void Add(uint32_t index)
    {
        // Grows before the table would be more than half full: with 4096 slots the 2048th poll
        // still fits (2048 * 2 = 4096), and the 2049th doubles the table to 8192 first.
        if ((m_count + 1) * 2 > m_slots.size())
            Grow();
        // The cast comes before the shift because shifting a 32-bit value by 32 is undefined. The
        // poll must already be in the deque, as its hash is read from there.
        Place((uint64_t)m_polls[index].hash << 32 | index);
        ++m_count;
    }

private:
    // No real entry equals this, since its low half would be the index UINT32_MAX, which is kNone.
    static constexpr uint64_t kEmpty = UINT64_MAX;

    // Does not look for an equal entry first, so the caller must know the poll is absent; Poll
    // calls Add only after Find has returned kNone.
    void Place(uint64_t slot)
    {
        size_t at = (slot >> 32) & (m_slots.size() - 1);
        while (m_slots[at] != kEmpty)
            at = (at + 1) & (m_slots.size() - 1);
        m_slots[at] = slot;
    }

    void Grow()
    {
        std::vector<uint64_t> old(m_slots.size() * 2, kEmpty);
        // After the swap old holds the former slots and m_slots the doubled, empty ones. Entries
        // have to be placed anew because the wider mask uses one more bit of the hash, which comes
        // from the slot itself without a look at the poll.
        old.swap(m_slots);
        for (uint64_t slot : old)
        {
            if (slot != kEmpty)
                Place(slot);
        }
    }

    const std::deque<SPoll>& m_polls;
    std::vector<uint64_t> m_slots; // the hash above the index; a power of two, at most half full
    size_t m_count = 0;
};

// What the tables share while they are read: the names met so far and the polls by id.
struct SIndex
{
    explicit SIndex(const std::deque<SPoll>& all) : polls(all) {}

    CPollIndex polls;
    std::unordered_map<std::string, uint32_t> places;
    // By trimmed spelling; several spellings can lead to one pollster number through the folded
    // map below.
    std::unordered_map<std::string, uint32_t> pollsterSpellings;
    std::unordered_map<std::string, uint32_t> pollsters; // folded
    std::unordered_map<std::string, uint16_t> populations;
    struct SMatch
    {
        int side = -1; // ESide, or -1 for neither
        uint32_t candidate = kNone;
    };
    // Names of neither side are kept too, with side -1, so that a spelling is folded and matched
    // only once.
    std::unordered_map<std::string, SMatch> candidateSpellings;
    std::unordered_map<std::string, uint32_t> candidates; // folded
};

// The texts of a column met lately and what they were found to be, one per slot of a small
// table by their hash: rows repeat their pollster, state, dates and candidates, so most rows
// need no lookup and no parse.
template <typename T, size_t N = 64>
class CTextCache
{
public:
    const T* Find(std::string_view text) const
    {
        const SEntry& entry = m_entries[Slot(text)];
        return entry.used && entry.text == text ? &entry.value : nullptr;
    }
    const T& Add(std::string_view text, const T& value)
    {
        // Another text in the same slot is simply overwritten. That costs a later lookup but
        // cannot give a wrong answer, because Find compares the whole text.
        SEntry& entry = m_entries[Slot(text)];
        entry.text.assign(text);
        entry.value = value;
        entry.used = true;
        return entry.value;
    }

private:
    static size_t Slot(std::string_view text)
    {
        uint32_t hash = 2166136261u; // FNV-1a
        for (char c : text)
            hash = (hash ^ (unsigned char)c) * 16777619u;
        return hash % N;
    }

    struct SEntry
    {
        std::string text;
        T value{};
        // Tells a slot never filled from one that caches the empty text, as both hold an empty
        // string.
        bool used = false;
    };
    SEntry m_entries[N];
};

// The order is shared with the lists in OnHeader and Header: a new column goes in the same place
// in all three, before kColumnCount.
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

// Reads a single table. Its last poll and recent texts start empty, while the result and the index
// carry on from the tables before. The side names are kept as references and must outlive the
// reader.
class CPollTableReader : public CCsvTable
{
public:
    CPollTableReader(uint16_t table, const std::string (&given)[2], const std::string (&folded)[2],
                     SPollTable& result, SIndex& index)
        : CCsvTable(result.tables[table]), m_table(table), m_given(given), m_sides(folded), m_result(result),
          m_index(index)
    {
    }

private:
    void OnHeader(const std::vector<std::string>&, long line) override
    {
        // Asked for in the order of EColumn, so that m_columns can be indexed by it. The candidate
        // column goes by either of two header names.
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

    // Text is trimmed for parsing and comparing; Raw keeps the field as it stands, for messages.
    std::string_view Text(int column) const { return Trimmed(Field(m_columns[column])); }
    std::string Raw(int column) const { return std::string(Field(m_columns[column])); }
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
        // 0 stands for no size given, and since OnRow keeps the largest size of a question, it
        // cannot displace one from another row.
        if (text.empty())
            return 0;
        if (!ParseDecimal(text, value) || value > 1e9)
            throw CInputError(Where(line) + ": the sample size \"" + Raw(kSampleSize) + "\" is not a number");
        // The limit of 1e9 above keeps the result within int32_t. A fraction is rounded, halves
        // away from zero: 812.5 becomes 813.
        return (int32_t)std::lround(value);
    }

    int32_t Date(int column, long line)
    {
        std::string_view text = Text(column);
        // A text is cached only after it has parsed, so a hit needs no check. The day depends on
        // the text alone, which lets both date columns share the cache.
        if (const int32_t* known = m_dates.Find(text))
            return *known;
        Day day = 0;
        if (!ParseDate(std::string(text), day))
            throw CInputError(Where(line) + ": the " + Header(column) + " \"" + Raw(column) +
                              "\" is not a date (YYYY-MM-DD or M/D/YY)");
        return m_dates.Add(text, (int32_t)day);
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

    // Tries the recent texts, then the map of all places. Names are compared as written, not
    // folded, so "Ohio" and "OHIO" would be two places.
    uint32_t Place()
    {
        std::string_view text = Text(kState);
        if (const uint32_t* recent = m_recentPlaces.Find(text))
            return *recent;
        auto found = m_index.places.find(std::string(text));
        if (found == m_index.places.end())
        {
            m_result.places.emplace_back(text);
            found = m_index.places.emplace(m_result.places.back(), (uint32_t)m_result.places.size() - 1).first;
        }
        return m_recentPlaces.Add(text, found->second);
    }

    // Goes from cheap to dear: recent texts, then known spellings, then the folded name. Folding
    // and its checks run only for a new spelling. Spellings that fold alike get the same number,
    // and the first one met stays the name shown.
    uint32_t Pollster(long line)
    {
        std::string_view text = Text(kPollster);
        if (const uint32_t* recent = m_recentPollsters.Find(text))
            return *recent;
        auto found = m_index.pollsterSpellings.find(std::string(text));
        if (found != m_index.pollsterSpellings.end())
            return m_recentPollsters.Add(text, found->second);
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
        return m_recentPollsters.Add(text, id);
    }

    uint16_t Population()
    {
        std::string_view text = Text(kPopulation);
        if (const uint16_t* recent = m_recentPopulations.Find(text))
            return *recent;
        // The cache is keyed by the text as written but the map by its lower case, so "LV" and
        // "lv" are cached apart and still share one index.
        std::string lower = AsciiLower(text);
        auto found = m_index.populations.find(lower);
        if (found == m_index.populations.end())
        {
            m_result.populations.push_back(lower);
            found = m_index.populations.emplace(lower, (uint16_t)(m_result.populations.size() - 1)).first;
        }
        return m_recentPopulations.Add(text, found->second);
    }

    // Gives the side a name belongs to and its number in the candidates, or side -1. As with
    // pollsters, only a spelling not met before is folded, here to be matched against both sides.
    SIndex::SMatch Candidate(long line)
    {
        std::string_view text = Text(kCandidate);
        if (const SIndex::SMatch* recent = m_recentCandidates.Find(text))
            return *recent;
        auto found = m_index.candidateSpellings.find(std::string(text));
        if (found != m_index.candidateSpellings.end())
            return m_recentCandidates.Add(text, found->second);
        std::string folded = Folded(kCandidate, line);
        SIndex::SMatch match;
        bool democrat = FoldedNamesMatch(folded, m_sides[kDemocrat]);
        bool republican = FoldedNamesMatch(folded, m_sides[kRepublican]);
        if (democrat && republican)
            throw CInputError(Where(line) + ": the candidate \"" + std::string(text) + "\" matches both sides");
        if (democrat || republican)
        {
            match.side = democrat ? kDemocrat : kRepublican;
            // Looked up by folded name, so a second spelling gets the first one's number.
            // Otherwise OnRow would take two spellings in one question for two candidates and
            // refuse the table.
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
        return m_recentCandidates.Add(text, match);
    }

    SPoll& Poll(std::string_view id, long line)
    {
        // The poll of the row before is tried first, without hashing. Its table needs no
        // comparing, since m_lastPoll is set only by this reader, for its own table.
        if (m_lastPoll != kNone && m_result.polls[m_lastPoll].id == id)
            return CheckedPoll(m_result.polls[m_lastPoll], line);
        uint32_t hash = CPollIndex::Hash(m_table, id);
        uint32_t found = m_index.polls.Find(m_table, id, hash);
        if (found != kNone)
        {
            m_lastPoll = found;
            return CheckedPoll(m_result.polls[m_lastPoll], line);
        }
        SPoll poll;
        poll.id.assign(id);
        poll.hash = hash;
        poll.table = m_table;
        poll.line = (uint32_t)line;
        // The first row settles the poll's state and pollster; CheckedPoll holds later rows to
        // them.
        poll.place = Place();
        poll.pollster = Pollster(line);
        // The size before the push is the index the poll gets. The push must come before Add,
        // which reads the hash from the deque.
        m_lastPoll = (uint32_t)m_result.polls.size();
        m_result.polls.push_back(std::move(poll));
        m_index.polls.Add(m_lastPoll);
        return m_result.polls.back();
    }

    // Compares the state as text but the pollster by number, so a row may spell the pollster
    // differently if it folds alike, while the state has to be written the same way.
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
        // Points at the link itself rather than at a question, so that the loop ends on the place
        // to hook a new one: firstQuestion for a poll without questions, otherwise the last
        // question's next.
        uint32_t* link = &poll.firstQuestion;
        while (*link != kNone)
        {
            SQuestion& question = m_result.questions[*link];
            if (question.id == id)
            {
                // A known id must come with the same dates and population, or its rows would mix
                // the figures of two different questions.
                if (question.start != start || question.end != end)
                    throw CInputError(Where(line) + ": question " + question.id + " of poll " + poll.id + " ran " +
                                      IsoDate(question.start) + " to " + IsoDate(question.end) + " on line " +
                                      std::to_string(question.line) + " but " + IsoDate(start) + " to " +
                                      IsoDate(end) + " here: a question id used twice?");
                if (Population() != question.population)
                    throw CInputError(Where(line) + ": question " + question.id + " of poll " + poll.id +
                                      " asked \"" + m_result.populations[question.population] + "\" on line " +
                                      std::to_string(question.line) + " but \"" + AsciiLower(Text(kPopulation)) +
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
        // The link already holds this question's index, the size before the push. Growing a deque
        // at its end does not move its elements, so references to earlier questions stay good.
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
        // Matched for every row, and a row of neither side still goes on to create or check its
        // poll and question.
        SIndex::SMatch match = Candidate(line);
        SPoll& poll = Poll(pollId, line);
        SQuestion& question = Question(poll, questionId, start, end, line);
        // Keeps the largest size among the question's rows: 800, none and 812 give 812.
        if (sampleSize > question.sampleSize)
            question.sampleSize = sampleSize;
        if (match.side < 0)
        {
            // The figure itself is dropped; only the fact that someone else was asked about
            // remains.
            question.otherCandidates = true;
            return;
        }
        // The figure and the candidate are set together, by the first row that names the side. A
        // later row must agree with both: 48 given twice changes nothing, 48 and then 47 for the
        // same candidate throws, and so does a second candidate.
        double& kept = question.pct[match.side];
        uint32_t& candidate = question.candidate[match.side];
        if (candidate == kNone)
        {
            candidate = match.candidate;
            kept = pct;
        }
        else if (candidate != match.candidate)
        {
            throw CInputError(Where(line) + ": \"" + m_given[match.side] + "\" matches both \"" +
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

    uint16_t m_table;
    const std::string (&m_given)[2]; // the sides' names as given
    const std::string (&m_sides)[2]; // folded
    SPollTable& m_result;
    SIndex& m_index;
    std::vector<int> m_columns;
    CTextCache<int32_t> m_dates; // both date columns
    uint32_t m_lastPoll = kNone; // of this table
    CTextCache<uint32_t> m_recentPlaces;
    CTextCache<uint32_t> m_recentPollsters;
    CTextCache<uint16_t> m_recentPopulations;
    CTextCache<SIndex::SMatch> m_recentCandidates;
};

} // namespace

SPollTable ReadPollTables(const std::vector<std::string>& inputs, const std::string& democrat,
                          const std::string& republican, const SFetchOptions& fetch)
{
    SPollTable table;
    // Refers to table.polls, so it is declared after the table and destroyed before it.
    SIndex index(table.polls);
    // In the order of ESide, because a match's side is used as the index.
    const std::string given[2] = {democrat, republican};
    std::string sides[2];
    if (!FoldName(democrat, sides[kDemocrat]) || !FoldName(republican, sides[kRepublican]))
        throw CInputError("the side names are not UTF-8");
    // A poll stores the index of its table in 16 bits.
    if (inputs.size() > UINT16_MAX)
        throw CInputError("too many poll tables");
    // The names are complete before a reader takes one of them, so no later push_back can move the
    // strings.
    for (const std::string& input : inputs)
        table.tables.push_back(InputName(input));
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        CPollTableReader reader((uint16_t)i, given, sides, table, index);
        // The input arrives in pieces, each handed on as it comes; Finish follows once the last
        // has been fed.
        ReadInput(inputs[i], fetch, [&reader](const char* bytes, size_t length) { reader.Feed(bytes, length); });
        reader.Finish();
    }
    // A single match of either side in any of the tables is enough to pass. Otherwise the message
    // lists the inputs, as in "a.csv, b.csv: no poll names ...".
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
