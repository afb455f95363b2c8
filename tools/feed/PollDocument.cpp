/*
 * Converts between poll documents and the feed's structures, and tests finished text against the
 * reader's rules. Reading goes through an XMLDocument into a CKeptDocument, from which plain
 * baseline records are copied; writing builds the text directly from the computed feed. Failures
 * arrive in two ways, as an XMLException or as a failed HRESULT with a refusal text, and both are
 * turned into CInputError. The final check parses the text itself rather than the feed, so
 * mistakes in escaping or layout are caught too.
 */
#include "tools/feed/PollDocument.h"

#include "data/format/DataFormats.h"
#include "data/format/KeptDocument.h"
#include "data/format/XMLDocument.h"
#include "simple/RefPtr.h"

#include <cstdio>

namespace feed
{
namespace
{

// One pass over the input, so the "&" of an entity just written is not escaped again.
std::string Escaped(const std::string& text)
{
    std::string escaped;
    for (char c : text)
    {
        switch (c)
        {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        // Line breaks and tabs become character references because an XML parser turns raw ones
        // inside an attribute into spaces.
        case '\n': escaped += "&#10;"; break;
        case '\t': escaped += "&#9;"; break;
        case '\r': escaped += "&#13;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// Each text is a predicate without a subject; callers put "the baseline" or "it" in front.
std::string ExceptionText(const XMLException& e)
{
    switch (e.code)
    {
    case FILE_ERROR: return "cannot be read";
    case PARSE_ERROR: return "is not well-formed XML (line " + std::to_string(e.line) + ")";
    case ATTRIBUTE_NOT_FOUND: return "lacks the attribute \"" + e.text + "\" (line " + std::to_string(e.line) + ")";
    case ELEMENT_NOT_FOUND: return "lacks the element \"" + e.text + "\"";
    default: return "cannot be read (code " + std::to_string(e.code) + ")";
    }
}

} // namespace

SBaseline ReadBaseline(const std::string& path, const std::vector<SBaselineDistrict>& districts)
{
    SBaseline baseline;
    baseline.path = path;
    XMLDocument document;
    CKeptDocument target;
    try
    {
        document.ParseFile(path.c_str());
        // A document can be well-formed and still be refused by the rules; the reason is then in
        // target, which outlives the closed document.
        if (FAILED(ReadPollDocument(document, target)))
        {
            document.Close();
            throw CInputError(path + ": the baseline would be refused: " + target.refusal);
        }
    }
    catch (const XMLException& e)
    {
        document.Close();
        throw CInputError(path + ": the baseline " + ExceptionText(e));
    }
    document.Close();
    baseline.date = target.date;
    baseline.minor = target.minor;
    baseline.major = target.major;
    for (const Simple::CRefPtr<IStateData>& record : target.records)
    {
        SBaselineState state;
        record->GetName(state.name);
        record->GetDemocratPercent(state.democrat);
        record->GetRepublicanPercent(state.republican);
        record->GetVotes(state.votes);
        baseline.states.push_back(state);
    }
    if (baseline.states.empty())
        throw CInputError(path + ": the baseline has no states");
    for (SBaselineState& state : baseline.states)
    {
        // Counts only this state's districts. Fewer votes than the state has is normal: two
        // districts of 1 vote in a state of 4 leave 2 for the statewide result. A sum of 5 there
        // would be refused.
        int votes = 0;
        for (const SBaselineDistrict& district : districts)
        {
            // The names must be equal to the letter, case included.
            if (district.state != state.name)
                continue;
            state.districts.push_back(district);
            votes += district.votes;
        }
        if (votes > state.votes)
            throw CInputError(path + ": " + state.name + " has " + std::to_string(state.votes) +
                              " electoral votes, fewer than its districts' " + std::to_string(votes));
    }
    return baseline;
}

std::string DocumentText(const SFeed& feed, const std::string& democrat, const std::string& republican)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += "<Votescape date=\"" + Escaped(feed.date) + "\" republican=\"" + Escaped(republican) + "\" democrat=\"" +
            Escaped(democrat) + "\" minor=\"" + std::to_string(feed.minor) + "\" major=\"" +
            std::to_string(feed.major) + "\">\n";
    // The tag is left open, so the caller can end it with "/>" or, when districts follow inside,
    // with ">". The percentages are the whole numbers, not the unrounded shares.
    auto record = [](const char* element, const SArea& area) {
        return std::string("<") + element + " name=\"" + Escaped(area.name) + "\" source=\"" + Escaped(area.source) +
               "\" republican=\"" + std::to_string(area.republican) + "\" democrat=\"" + std::to_string(area.democrat) +
               "\" votes=\"" + std::to_string(area.votes) + "\"";
    };
    for (const SFeedState& state : feed.states)
    {
        if (state.districts.empty())
        {
            text += "  " + record("state", state) + "/>\n";
            continue;
        }
        text += "  " + record("state", state) + ">\n";
        for (const SArea& district : state.districts)
            text += "    " + record("district", district) + "/>\n";
        text += "  </state>\n";
    }
    text += "</Votescape>\n";
    return text;
}

void CheckAsTheSaverReads(const std::string& text, const std::string& geometryPath)
{
    XMLDocument document;
    CKeptDocument target;
    try
    {
        document.ParseString(text.c_str());
        HRESULT hr = ReadPollDocument(document, target);
        // The geometry is read only after the poll document is accepted, and into the same target,
        // so the two are judged together and hr and the refusal belong to the first step that
        // failed.
        if (SUCCEEDED(hr))
        {
            document.ParseFile(geometryPath.c_str());
            hr = ReadGeometryDocument(document, target);
        }
        document.Close();
        if (FAILED(hr))
            throw CInputError("the document would be refused by the saver: " + target.refusal);
    }
    catch (const XMLException& e)
    {
        document.Close();
        // The text is parsed from memory, so a file error is reported against the geometry path.
        if (e.code == FILE_ERROR)
            throw CInputError(geometryPath + ": the map's geometry cannot be read");
        throw CInputError("the document would be refused by the saver: it " + ExceptionText(e));
    }
}

} // namespace feed
