/*
 * Turns bytes that arrive in arbitrary pieces into checked rows. Each piece is cut at its newlines
 * and passed to libcsv, whose callbacks gather the fields of a record and, at its end, treat the
 * first record as the header and the others as rows for the derived class. A fault found inside a
 * callback is stored and thrown after libcsv returns. Finish must follow the last piece, as it
 * delivers a final record that has no newline. The text helpers at the end work on single fields
 * and hold no state.
 */
#include "tools/feed/Csv.h"

#include <csv.h>

#include <charconv>
#include <cstdint>
#include <cstring>

namespace feed
{

CCsvTable::CCsvTable(std::string name) : m_name(std::move(name)), m_parser(new csv_parser)
{
    if (csv_init(m_parser.get(), CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0)
        throw CInputError(m_name + ": out of memory");
}

CCsvTable::~CCsvTable()
{
    // This frees only what libcsv allocated inside the parser; the parser itself belongs to the
    // unique_ptr.
    csv_free(m_parser.get());
}

void CCsvTable::Feed(const char* bytes, size_t length)
{
    if (const void* nul = std::memchr(bytes, '\0', length))
    {
        // Up to the NUL, so that the message names its line.
        size_t before = (size_t)(static_cast<const char*>(nul) - bytes);
        // The part before the NUL holds none, so this call goes no deeper. A fault in that part is
        // thrown first.
        Feed(bytes, before);
        throw CInputError(Where(m_line) + ": a NUL byte: this is not a text table");
    }
    // A line at a time, so that every record knows the line it began on.
    size_t at = 0;
    while (at < length)
    {
        const void* newline = std::memchr(bytes + at, '\n', length - at);
        size_t end = newline ? (size_t)(static_cast<const char*>(newline) - bytes) + 1 : length;
        if (m_parser->pstate == 0) // libcsv's ROW_NOT_BEGUN: a record starting here starts on this line
            m_recordLine = m_line;
        Parse(bytes + at, end - at);
        if (newline)
            ++m_line;
        at = end;
    }
}

void CCsvTable::Finish()
{
    if (csv_fini(m_parser.get(), OnField, OnRecord, this) != 0)
        throw CInputError(Where(m_recordLine) + ": " + csv_strerror(csv_error(m_parser.get())) +
                          " (a quote left open?)");
    // Ending the parse can itself deliver the last record, so a fault from its callback has to be
    // looked for here too.
    Rethrow();
    if (!m_header)
        throw CInputError(m_name + ": empty, no header line");
}

void CCsvTable::Parse(const char* bytes, size_t length)
{
    if (csv_parse(m_parser.get(), bytes, length, OnField, OnRecord, this) != length)
    {
        // A fault stored by a callback came from an earlier record than the one libcsv stopped at,
        // so it is thrown in preference.
        Rethrow();
        throw CInputError(Where(m_line) + ": " + csv_strerror(csv_error(m_parser.get())) + " (a quote out of place?)");
    }
    Rethrow();
}

void CCsvTable::Rethrow()
{
    if (m_error)
        throw *m_error;
}

void CCsvTable::OnField(void* field, size_t length, void* self)
{
    auto* table = static_cast<CCsvTable*>(self);
    // Every field is counted, wanted or not, because the count is what the row's width is checked
    // with.
    size_t index = table->m_field++;
    if (index < table->m_kept.size() && table->m_kept[index]) // the header read: a column asked for
    {
        // An offset is stored and not a pointer, since appending later fields may move the row's
        // buffer.
        table->m_fields[index] = {table->m_row.size(), length};
        table->m_row.append(static_cast<const char*>(field), length);
    }
    else if (!table->m_header && !table->m_error)
    {
        table->m_headerNames.emplace_back(static_cast<const char*>(field), length);
    }
}

void CCsvTable::OnRecord(int, void* self)
{
    auto* table = static_cast<CCsvTable*>(self);
    size_t count = table->m_field;
    table->m_field = 0;
    struct SReset // the next record's fields start afresh, however this one ends (a row of the
    {             // wrong width is refused before its fields are read)
        CCsvTable* table;
        ~SReset() { table->m_row.clear(); }
    } reset{table};
    // After a fault libcsv still goes through the rest of the piece; those records are dropped, so
    // the first fault is the one reported.
    if (table->m_error)
        return;
    try
    {
        if (!table->m_header)
        {
            std::vector<std::string>& names = table->m_headerNames;
            if (!names.empty() && names[0].compare(0, 3, "\xEF\xBB\xBF") == 0)
                names[0].erase(0, 3); // a byte-order mark
            table->m_header = true;
            table->m_fields.assign(names.size(), SSpan());
            // Sized before OnHeader is called, because FindColumns marks the wanted columns in it.
            table->m_kept.assign(names.size(), 0);
            table->OnHeader(names, table->m_recordLine);
            return;
        }
        if (count != table->m_fields.size())
            throw CInputError(table->Where(table->m_recordLine) + ": " + std::to_string(count) +
                              " fields where the header has " + std::to_string(table->m_fields.size()));
        table->OnRow(table->m_recordLine);
    }
    catch (const CInputError& error)
    {
        // The exception must not pass through libcsv's C code, so a copy waits for Rethrow.
        table->m_error.reset(new CInputError(error));
    }
}

// The result has one entry per requested column, in the same order. Field does not check its
// index, so the caller must test an optional column for -1 before reading it.
std::vector<int> CCsvTable::FindColumns(const std::vector<SColumn>& columns, long line)
{
    std::vector<int> found;
    for (const SColumn& column : columns)
    {
        int index = -1;
        // Names are the outer loop, so a preferred name wins even if an alternative stands further
        // left in the header.
        for (const std::string& name : column.names)
        {
            for (size_t i = 0; i < m_headerNames.size() && index < 0; ++i)
            {
                if (Trimmed(m_headerNames[i]) == name)
                    index = (int)i;
            }
            if (index >= 0)
                break;
        }
        if (index < 0 && column.required)
        {
            std::string message = Where(line) + ": no column \"" + column.names[0] + "\"";
            for (size_t i = 1; i < column.names.size(); ++i)
                message += " (or \"" + column.names[i] + "\")";
            throw CInputError(message + " in the header");
        }
        if (index >= 0)
            m_kept[(size_t)index] = 1;
        found.push_back(index);
    }
    return found;
}

bool ParseDecimal(std::string_view text, double& value)
{
    bool point = false;
    int digits = 0, decimals = 0;
    uint64_t mantissa = 0;
    for (char c : text)
    {
        if (c >= '0' && c <= '9')
        {
            // This may wrap round on very long input, which does no harm: the value is used only
            // for up to 15 digits.
            mantissa = mantissa * 10 + (uint64_t)(c - '0');
            ++digits;
            decimals += point;
        }
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    // Refuses empty text and a lone point, while ".5" and "5." pass.
    if (digits == 0)
        return false;
    if (digits <= 15) // both exact doubles, and a division rounds correctly: the nearest double
    {
        static const double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        // "47.25" arrives as mantissa 4725 with 2 decimals, and 4725 / 100 gives 47.25.
        value = (double)mantissa / kPowers[decimals];
        return true;
    }
    auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

std::string AsciiLower(std::string_view text)
{
    std::string lower(text);
    // Only A to Z are changed, whatever the locale, so the bytes of UTF-8 letters outside ASCII
    // stay as they are.
    for (char& c : lower)
        c = c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
    return lower;
}

// The result is a view into the caller's text and is valid only as long as that text is.
std::string_view Trimmed(std::string_view text)
{
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    if (text.empty() || (!isSpace(text.front()) && !isSpace(text.back()))) // most fields: nothing to take off
        return text;
    const char* space = " \t\r\n";
    size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return std::string_view();
    size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

} // namespace feed
