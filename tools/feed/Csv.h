// A CSV table read as it arrives, in pieces of any size: libcsv splits the records, this
// keeps the line each record begins on, finds the columns by their header names and hands
// each row over with the fields that were asked for. Strict: a quote out of place or left
// open, a NUL byte, or a row with more or fewer fields than the header is refused with the
// table's name and the line.
#pragma once

#include "tools/feed/PollTable.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct csv_parser;

namespace feed
{

class CCsvTable
{
public:
    // name is what messages call the table (its path, its URL, "standard input").
    explicit CCsvTable(std::string name);
    virtual ~CCsvTable();
    CCsvTable(const CCsvTable&) = delete;
    CCsvTable& operator=(const CCsvTable&) = delete;

    // The next piece of the table. Throws CInputError at the first fault.
    void Feed(const char* bytes, size_t length);
    // The end of the table. Throws CInputError for a quote left open or a table without a
    // header.
    void Finish();

    const std::string& Name() const { return m_name; }
    // "name:line".
    std::string Where(long line) const { return m_name + ":" + std::to_string(line); }

protected:
    // The header's column index of each name (the first alternative found), -1 when absent;
    // the columns found are the ones handed over.
    struct SColumn
    {
        std::vector<std::string> names; // alternatives, the first preferred
        bool required = true;
    };
    std::vector<int> FindColumns(const std::vector<SColumn>& columns, long line);

    // The header line's fields, a byte-order mark taken off the first.
    virtual void OnHeader(const std::vector<std::string>& names, long line) = 0;
    // A row; Field(column) for the columns OnHeader found.
    virtual void OnRow(long line) = 0;

    // A field of the current row, by header index; empty for columns not asked for. Valid
    // until the next row.
    std::string_view Field(int column) const
    {
        const SSpan& span = m_fields[(size_t)column];
        return std::string_view(m_row.data() + span.at, span.length);
    }

private:
    static void OnField(void* field, size_t length, void* self);
    static void OnRecord(int terminator, void* self);
    void Parse(const char* bytes, size_t length);
    void Rethrow();

    std::string m_name;
    std::unique_ptr<csv_parser> m_parser;
    long m_line = 1;       // the line the next byte is on
    long m_recordLine = 1; // the line the current record began on
    bool m_atLineStart = true;
    bool m_header = false;
    size_t m_field = 0;    // index of the next field of the current record
    struct SSpan
    {
        size_t at = 0;
        size_t length = 0;
    };
    std::string m_row;            // the kept fields of the current record, one after another
    std::vector<SSpan> m_fields;  // per header column: where it is in m_row
    std::vector<char> m_kept; // per header column: handed over
    std::vector<std::string> m_headerNames;
    std::unique_ptr<CInputError> m_error; // raised in a callback, thrown once libcsv returns
};

// A decimal number as tables write it: digits, at most one point, nothing else (no sign,
// exponent, hex, white space inside, NUL or trailing text). False for anything else.
bool ParseDecimal(std::string_view text, double& value);

// Text with its ASCII capitals in lower case, as the tables' codes (lv, DEM, yes) are compared.
std::string AsciiLower(std::string_view text);

// Text without white space at either end.
std::string_view Trimmed(std::string_view text);

} // namespace feed
