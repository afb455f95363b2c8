#include "tools/feed/PollTable.h"

#include <csv.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace feed
{
namespace
{

std::string Lower(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower)
        c = (char)std::tolower((unsigned char)c);
    return lower;
}

std::string LastWord(const std::string& text)
{
    size_t space = text.find_last_of(' ');
    return space == std::string::npos ? text : text.substr(space + 1);
}

std::string Trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string ReadWholeFile(const std::string& path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        throw CInputError(path + ": cannot be read: " + std::strerror(errno));
    std::string bytes;
    char buffer[1 << 16];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        bytes.append(buffer, read);
    if (std::ferror(file.get()))
        throw CInputError(path + ": cannot be read: " + std::strerror(errno));
    return bytes;
}

// The columns the method reads, by header name.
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
const char* const kColumnNames[kColumnCount] = {"poll_id",    "question_id", "state",    "pollster",
                                                "sample_size", "population", "start_date", "end_date",
                                                "candidate_name", "pct"};

// One table being read: libcsv hands over fields and record ends; the table keeps the line
// each record began on.
class CTableReader
{
public:
    CTableReader(const std::string& file, const std::string& democrat, const std::string& republican,
                 SPollTable& table)
        : m_file(file), m_democrat(democrat), m_republican(republican), m_table(table)
    {
    }

    void Read(const std::string& bytes)
    {
        csv_parser parser;
        if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0)
            throw CInputError(m_file + ": out of memory");
        std::unique_ptr<csv_parser, void (*)(csv_parser*)> guard(&parser, csv_free);
        // Fed a line at a time, so that every record knows the line it began on.
        size_t at = 0;
        while (at < bytes.size())
        {
            const void* newline = std::memchr(bytes.data() + at, '\n', bytes.size() - at);
            size_t end = newline ? (size_t)(static_cast<const char*>(newline) - bytes.data()) + 1 : bytes.size();
            ++m_line;
            if (csv_parse(&parser, bytes.data() + at, end - at, OnField, OnRecord, this) != end - at)
                throw CInputError(Where(m_line) + ": " + csv_strerror(csv_error(&parser)) + " (a quote out of place?)");
            at = end;
        }
        if (csv_fini(&parser, OnField, OnRecord, this) != 0)
            throw CInputError(Where(m_line) + ": " + csv_strerror(csv_error(&parser)) + " (a quote left open?)");
        if (m_columns.empty())
            throw CInputError(m_file + ": empty, no header line");
    }

private:
    static void OnField(void* field, size_t length, void* self)
    {
        auto* reader = static_cast<CTableReader*>(self);
        if (reader->m_fields.empty())
            reader->m_recordLine = reader->m_line;
        reader->m_fields.emplace_back(static_cast<const char*>(field), length);
    }

    static void OnRecord(int, void* self)
    {
        auto* reader = static_cast<CTableReader*>(self);
        if (reader->m_columns.empty())
            reader->Header();
        else
            reader->Row();
        reader->m_fields.clear();
    }

    std::string Where(long line) const { return m_file + ":" + std::to_string(line); }

    void Header()
    {
        if (!m_fields.empty() && m_fields[0].compare(0, 3, "\xEF\xBB\xBF") == 0)
            m_fields[0].erase(0, 3); // a byte-order mark
        m_width = m_fields.size();
        m_columns.assign(kColumnCount, -1);
        for (size_t i = 0; i < m_fields.size(); ++i)
        {
            std::string name = Trimmed(m_fields[i]);
            for (int column = 0; column < kColumnCount; ++column)
            {
                if (name == kColumnNames[column] || (column == kCandidate && name == "answer" && m_columns[column] < 0))
                    m_columns[column] = (int)i;
            }
        }
        for (int column = 0; column < kColumnCount; ++column)
        {
            if (m_columns[column] < 0)
                throw CInputError(Where(m_recordLine) + ": no column \"" + kColumnNames[column] + "\"" +
                                  (column == kCandidate ? " (or \"answer\")" : "") + " in the header");
        }
    }

    const std::string& Field(int column) const { return m_fields[(size_t)m_columns[column]]; }

    double Percentage() const
    {
        std::string text = Trimmed(Field(kPct));
        char* end = nullptr;
        errno = 0;
        double value = text.empty() ? NAN : std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value) || value < 0 || value > 100)
            throw CInputError(Where(m_recordLine) + ": the percentage \"" + Field(kPct) +
                              "\" is not a number from 0 to 100");
        return value;
    }

    long SampleSize() const
    {
        std::string text = Trimmed(Field(kSampleSize));
        if (text.empty())
            return 0;
        char* end = nullptr;
        double value = std::strtod(text.c_str(), &end);
        if (*end != '\0' || !std::isfinite(value) || value < 0 || value > 1e9)
            throw CInputError(Where(m_recordLine) + ": the sample size \"" + Field(kSampleSize) + "\" is not a number");
        return (long)std::lround(value);
    }

    Day Date(int column) const
    {
        Day day = 0;
        if (!ParseDate(Trimmed(Field(column)), day))
            throw CInputError(Where(m_recordLine) + ": the " + kColumnNames[column] + " \"" + Field(column) +
                              "\" is not a date (YYYY-MM-DD or M/D/YY)");
        return day;
    }

    void Row()
    {
        if (m_fields.size() != m_width)
            throw CInputError(Where(m_recordLine) + ": " + std::to_string(m_fields.size()) + " fields where the header has " +
                              std::to_string(m_width));
        // Every row is checked, whoever it names: a table with unreadable rows is not trusted.
        double pct = Percentage();
        long sampleSize = SampleSize();
        Day start = Date(kStartDate);
        Day end = Date(kEndDate);
        if (start > end)
            throw CInputError(Where(m_recordLine) + ": the poll ends (" + Field(kEndDate) + ") before it starts (" +
                              Field(kStartDate) + ")");
        std::string question = Trimmed(Field(kPollId)) + "/" + Trimmed(Field(kQuestionId));
        ++m_table.candidatesPerQuestion[question];

        std::string candidate = Trimmed(Field(kCandidate));
        bool democrat = NamesMatch(candidate, m_democrat);
        bool republican = NamesMatch(candidate, m_republican);
        if (!democrat && !republican)
            return;
        if (democrat && republican)
            throw CInputError(Where(m_recordLine) + ": the candidate \"" + candidate + "\" matches both sides");
        SPollRow row;
        row.file = &m_file;
        row.line = m_recordLine;
        row.pollId = Trimmed(Field(kPollId));
        row.questionId = Trimmed(Field(kQuestionId));
        row.state = Trimmed(Field(kState));
        row.pollster = Trimmed(Field(kPollster));
        row.sampleSize = sampleSize;
        row.population = Lower(Trimmed(Field(kPopulation)));
        row.start = start;
        row.end = end;
        row.side = democrat ? ESide::Democrat : ESide::Republican;
        row.pct = pct;
        m_table.rows.push_back(std::move(row));
    }

    const std::string& m_file;
    const std::string& m_democrat;
    const std::string& m_republican;
    SPollTable& m_table;
    long m_line = 0;
    long m_recordLine = 0;
    size_t m_width = 0;
    std::vector<int> m_columns; // empty until the header is read
    std::vector<std::string> m_fields;
};

} // namespace

bool NamesMatch(const std::string& candidate, const std::string& given)
{
    if (candidate.empty() || given.empty())
        return false;
    std::string a = Lower(candidate);
    std::string b = Lower(given);
    return a == b || LastWord(a) == b || a == LastWord(b);
}

SPollTable ReadPollTables(const std::vector<std::string>& paths, const std::string& democrat,
                          const std::string& republican)
{
    SPollTable table;
    table.files = paths; // not resized after this: rows point at its strings
    for (const std::string& file : table.files)
    {
        CTableReader reader(file, democrat, republican, table);
        reader.Read(ReadWholeFile(file));
    }
    if (table.rows.empty())
    {
        std::string names;
        for (const std::string& file : table.files)
            names += (names.empty() ? "" : ", ") + file;
        throw CInputError(names + ": no poll names " + democrat + " or " + republican);
    }
    return table;
}

} // namespace feed
