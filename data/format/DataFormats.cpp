#include "data/format/DataFormats.h"

#include "data/format/XMLDocument.h"
#include "simple/RefPtr.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

using Simple::CRefPtr;

int ReadInteger(const char* text)
{
    // Plain decimals of up to nine digits, as nearly every value is, need no clamping and
    // read alike with strtol; anything else goes to strtol itself.
    const char* digits = text + (*text == '-');
    if ((unsigned)(*digits - '0') < 10)
    {
        int value = 0;
        int count = 0;
        while ((unsigned)(digits[count] - '0') < 10 && count < 9)
        {
            value = 10 * value + (digits[count] - '0');
            ++count;
        }
        if ((unsigned)(digits[count] - '0') >= 10)
            return digits == text ? value : -value;
    }
    long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return (int)value;
}

namespace
{

// What a poll document can hold and still describe a real count. The map has 51 states (50 and
// the District of Columbia); the bound leaves room for districts counted apart and keeps a
// hostile document from making tens of thousands of scene objects.
const int kAllVotes = 538;
const int kMostPercent = 100;
const size_t kMostStates = 64;
// Districts that give votes of their own, per state: Maine has 2, Nebraska 3.
const size_t kMostDistricts = 64;
const char kDistrict[] = "district";
// Names, the date and sources are shown as captions; longer texts are cut (names of states,
// the key of the geometry, are refused instead).
const size_t kLongestText = 256;

// text cut to kLongestText bytes, on a UTF-8 character boundary.
std::string Bounded(const char* text)
{
    size_t length = std::strlen(text);
    if (length <= kLongestText)
        return std::string(text, length);
    length = kLongestText;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length; // text[length] continues a character that began before the cut
    return std::string(text, length);
}

// Whether text is a plain integer: an optional sign and at least one digit, nothing else (no
// space, fraction, exponent, hexadecimal or empty value), within 32 bits.
bool IsPlainInteger(const char* text)
{
    const char* digits = text + (*text == '-' || *text == '+');
    if (*digits == '\0')
        return false;
    for (const char* c = digits; *c; ++c)
    {
        if ((unsigned)(*c - '0') >= 10)
            return false;
    }
    while (*digits == '0' && digits[1] != '\0')
        ++digits; // leading zeros
    if (std::strlen(digits) > 10)
        return false;
    long long value = std::strtoll(digits, nullptr, 10);
    return value <= INT_MAX + (*text == '-' ? 1LL : 0LL);
}

// The quoted value, cut for the log.
std::string Quoted(const char* text)
{
    return "\"" + Bounded(text).substr(0, 32) + "\"";
}

// The first reason the figures of a state's or a district's record cannot describe a real count,
// or empty; name is the record's. Its votes go to votes.
std::string FiguresFault(const XMLNode& record, const std::string& name, int& votes)
{
    int bothPercents = 0;
    for (const char* side : {"democrat", "republican"})
    {
        if (const XMLNode* percent = record.FindAttribute(side))
        {
            if (!IsPlainInteger(percent->text))
                return name + " has a " + side + " percentage of " + Quoted(percent->text) + ", not a whole number";
            int value = ReadInteger(percent->text);
            if (value < 0 || value > kMostPercent)
                return name + " has a " + side + " percentage of " + std::to_string(value);
            bothPercents += value;
        }
    }
    if (bothPercents > kMostPercent)
        return name + "'s percentages add up to " + std::to_string(bothPercents) + ", past " +
               std::to_string(kMostPercent);
    votes = 0;
    if (const XMLNode* recordVotes = record.FindAttribute("votes"))
    {
        if (!IsPlainInteger(recordVotes->text))
            return name + " has " + Quoted(recordVotes->text) + " electoral votes, not a whole number";
        votes = ReadInteger(recordVotes->text);
        if (votes < 0 || votes > kAllVotes)
            return name + " has " + std::to_string(votes) + " electoral votes";
    }
    return std::string();
}

// The first reason the districts of a state cannot describe a real count, or empty. Districts
// without a name are left to the reading pass, which throws for them.
std::string DistrictsFault(const XMLNode& state, const std::string& stateName, int stateVotes,
                           std::set<std::string>& names)
{
    int votes = 0;
    size_t count = 0;
    for (const XMLNode* district : state.children)
    {
        if (std::strcmp(district->name, kDistrict) != 0)
            continue;
        if (++count > kMostDistricts)
            return stateName + " has more than " + std::to_string(kMostDistricts) + " districts";
        const XMLNode* nameAttribute = district->FindAttribute("name");
        if (!nameAttribute)
            continue;
        const char* name = nameAttribute->text;
        if (std::strlen(name) > kLongestText)
            return "a district name longer than " + std::to_string(kLongestText) + " bytes";
        if (!names.insert(name).second)
            return std::string(name) + " appears twice";
        int districtVotes = 0;
        std::string fault = FiguresFault(*district, name, districtVotes);
        if (!fault.empty())
            return fault;
        votes += districtVotes;
    }
    if (votes > stateVotes)
        return stateName + "'s districts have " + std::to_string(votes) + " electoral votes, more than its " +
               std::to_string(stateVotes);
    return std::string();
}

// The first reason the states of poll cannot describe a real count, or empty. States without a
// name are left to the reading pass, which throws for them.
std::string RefusalReason(const XMLNode& poll)
{
    for (const char* number : {"minor", "major"})
    {
        const XMLNode* attribute = poll.FindAttribute(number);
        if (attribute && !IsPlainInteger(attribute->text))
            return std::string("the ") + number + " version " + Quoted(attribute->text) + " is not a whole number";
    }
    if (poll.children.size() > kMostStates)
        return "more than " + std::to_string(kMostStates) + " states";
    std::set<std::string> names;
    std::set<std::string> districtNames;
    long long votes = 0;
    for (const XMLNode* state : poll.children)
    {
        const XMLNode* nameAttribute = state->FindAttribute("name");
        if (!nameAttribute)
            continue;
        const char* name = nameAttribute->text;
        if (std::strlen(name) > kLongestText)
            return "a state name longer than " + std::to_string(kLongestText) + " bytes";
        if (!names.insert(name).second)
            return std::string(name) + " appears twice";
        int stateVotes = 0;
        std::string fault = FiguresFault(*state, name, stateVotes);
        if (fault.empty())
            fault = DistrictsFault(*state, name, stateVotes, districtNames);
        if (!fault.empty())
            return fault;
        votes += stateVotes;
        if (votes > kAllVotes)
            return "the electoral votes add up past " + std::to_string(kAllVotes) + " at " + name;
    }
    return std::string();
}

int IntegerAttribute(const XMLNode& element, const char* name)
{
    return ReadInteger(element.GetAttribute(name)->text);
}

// Calls set with the attribute's value when the element has it.
template <class Setter>
void OptionalInteger(const XMLNode& element, const char* name, Setter set)
{
    if (XMLNode* attribute = element.FindAttribute(name))
        set(ReadInteger(attribute->text));
}

// The state's "district" children; its other children are left for later versions.
void ReadDistricts(const XMLNode& state, IStateData_Internal& record)
{
    for (const XMLNode* element : state.children)
    {
        if (std::strcmp(element->name, kDistrict) != 0)
            continue;
        SDistrict district;
        district.name = element->GetAttribute("name")->text;
        if (XMLNode* source = element->FindAttribute("source"))
            district.source = Bounded(source->text);
        OptionalInteger(*element, "republican", [&](int percent) { district.republicanPercent = percent; });
        OptionalInteger(*element, "democrat", [&](int percent) { district.democratPercent = percent; });
        OptionalInteger(*element, "votes", [&](int votes) { district.votes = votes; });
        record.AddDistrict(district);
    }
}

void ReadGeometry(const XMLNode& state, IStateData_Internal& record)
{
    for (const XMLNode* part : state.children)
    {
        // The first letter rules out most kinds without a call.
        const char* kind = part->name;
        if (kind[0] == 'p' && std::strcmp(kind, "point") == 0)
        {
            int x = IntegerAttribute(*part, "x");
            int y = IntegerAttribute(*part, "y");
            record.AddPoint(x, y);
        }
        else if (kind[0] == 't' && std::strcmp(kind, "triangle") == 0)
        {
            int first = IntegerAttribute(*part, "first");
            int second = IntegerAttribute(*part, "second");
            int third = IntegerAttribute(*part, "third");
            record.AddTriangle(first, second, third);
        }
        else if (kind[0] == 't' && std::strcmp(kind, "tex_point") == 0)
        {
            int x = IntegerAttribute(*part, "x");
            int y = IntegerAttribute(*part, "y");
            record.AddTexPoint(x, y);
        }
        else if (kind[0] == 't' && std::strcmp(kind, "tex_detail") == 0)
        {
            OptionalInteger(*part, "height", [&](int height) { record.SetTexHeight(height); });
            OptionalInteger(*part, "width", [&](int width) { record.SetTexWidth(width); });
        }
    }
}

} // namespace

HRESULT ReadPollDocument(XMLDocument& document, IDataReaderTarget& target)
{
    const XMLNode* poll = document.GetChild("Votescape");
    const char* date = poll->GetAttribute("date")->text;
    const char* republican = poll->GetAttribute("republican")->text;
    const char* democrat = poll->GetAttribute("democrat")->text;
    int minor = IntegerAttribute(*poll, "minor");
    int major = IntegerAttribute(*poll, "major");

    // A document that cannot describe a real count is refused whole: nothing of it is kept.
    std::string reason = RefusalReason(*poll);
    if (!reason.empty())
    {
        target.Refuse(reason.c_str());
        return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    }
    target.SetPollHeader(Bounded(date).c_str(), Bounded(republican).c_str(), Bounded(democrat).c_str(), minor,
                         major);

    for (const XMLNode* state : poll->children)
    {
        const char* name = state->GetAttribute("name")->text;
        CRefPtr<IStateData_Internal> record;
        HRESULT hr = CreateStateData(name, record.Receive());
        if (FAILED(hr))
            return hr;
        if (XMLNode* source = state->FindAttribute("source"))
            record->SetSource(Bounded(source->text).c_str());
        OptionalInteger(*state, "republican", [&](int percent) { record->SetRepublicanPercent(percent); });
        OptionalInteger(*state, "democrat", [&](int percent) { record->SetDemocratPercent(percent); });
        OptionalInteger(*state, "votes", [&](int votes) { record->SetVotes(votes); });
        ReadDistricts(*state, *record.Get());
        target.AddState(dynamic_cast<IStateData*>(record.Get()));
    }
    return S_OK;
}

HRESULT ReadGeometryDocument(XMLDocument& document, IDataReaderTarget& target)
{
    const XMLNode* geometry = document.GetChild("VotescapePoints");

    // Every record must name a state of the map: one the map cannot draw would still be counted
    // in the tally and shown in the panel. Checked before anything is announced.
    std::set<std::string> mapStates;
    for (const XMLNode* state : geometry->children)
        mapStates.insert(state->GetAttribute("name")->text);
    for (int index = 0;; ++index)
    {
        CRefPtr<IStateData> record;
        if (FAILED(target.GetState(index, record.Receive())))
            break;
        std::string name;
        record->GetName(name);
        if (mapStates.count(name) == 0)
        {
            target.Refuse((name + " is not a state of the map").c_str());
            return E_FAIL;
        }
    }
    for (const XMLNode* state : geometry->children)
    {
        const char* name = state->GetAttribute("name")->text;
        CRefPtr<IStateData> found;
        HRESULT hr = target.FindState(name, found.Receive());
        if (FAILED(hr))
        {
            target.Refuse((std::string("it lacks ") + name + ", a state of the map").c_str());
            return hr;
        }
        IStateData_Internal* record = dynamic_cast<IStateData_Internal*>(found.Get());
        if (!record)
            return E_FAIL;
        ReadGeometry(*state, *record);

        size_t length = std::strlen(name);
        char* payload = new char[length + 1];
        std::memcpy(payload, name, length + 1);
        target.PostStateReady(payload);
    }
    target.PostStatesComplete();
    return S_OK;
}
