// Arbitrary bytes (up to 64 KiB) through everything a download reaches, as the loader and the
// map run it: the bytes before the first NUL are parsed as the downloaded text (ParseString),
// the bytes after it (or all of them when there is none) are written to a file and parsed into
// the same document (ParseFile, 256 bytes at a time); then the poll and geometry readers run.
// A poll document the reader keeps is then also read with the shipped geometry, added up by
// the tally and made into the captions, and everything the refusal rules promise is checked:
// a broken promise aborts, as a crash would.
#include "data/format/DataFormats.h"
#include "data/format/KeptDocument.h"
#include "data/format/XMLDocument.h"
#include "data/format/Tally.h"
#include "simple/SString.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// What the readers promise of a document they keep.
const size_t kMostStates = 64;
const int kAllVotes = 538;
const size_t kLongestText = 256;

void Check(bool promise)
{
    if (!promise)
        std::abort();
}

bool ValidUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();)
    {
        unsigned char lead = (unsigned char)text[i];
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if (((unsigned char)text[i + k] & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// The states of the shipped geometry, parsed once: each state's name with no points (reading
// points is fuzzed through the geometry bytes of the input; here it would only slow each run).
XMLDocument& ShippedGeometry()
{
    static XMLDocument* document = [] {
        XMLDocument shipped;
        shipped.ParseFile(VOTESCAPE_SOURCE_DIR "/media/data/VotescapePoint.xml");
        std::string names = "<VotescapePoints>";
        for (const XMLNode* state : shipped.GetChild("VotescapePoints")->children)
            names += "<state name='" + std::string(state->GetAttribute("name")->text) + "'/>";
        names += "</VotescapePoints>";
        shipped.Close();
        auto* parsed = new XMLDocument;
        parsed->ParseString(names.c_str());
        return parsed;
    }();
    return *document;
}

// A kept poll document: the promises of the refusal rules, the geometry, the tally, the captions.
void CheckKept(CKeptDocument& target, bool utf8Input)
{
    Check(target.records.size() <= kMostStates);
    for (const std::string* text : {&target.date, &target.republican, &target.democrat})
    {
        Check(text->size() <= kLongestText);
        Check(!utf8Input || ValidUtf8(*text));
    }
    std::set<std::string> names, districtNames;
    long long votes = 0;
    STally tally;
    for (const Simple::CRefPtr<IStateData>& record : target.records)
    {
        std::string name, source;
        int democrat = 0, republican = 0, stateVotes = 0;
        record->GetName(name);
        record->GetSource(source);
        record->GetDemocratPercent(democrat);
        record->GetRepublicanPercent(republican);
        record->GetVotes(stateVotes);
        Check(name.size() <= kLongestText && source.size() <= kLongestText);
        Check(names.insert(name).second);
        Check(democrat >= 0 && democrat <= 100 && republican >= 0 && republican <= 100);
        Check(stateVotes >= 0 && stateVotes <= kAllVotes);
        votes += stateVotes;
        std::vector<SDistrict> districts = GetDistricts(*record.Get());
        int districtVotes = 0;
        for (const SDistrict& district : districts)
        {
            Check(district.name.size() <= kLongestText && district.source.size() <= kLongestText);
            Check(districtNames.insert(district.name).second);
            Check(district.democratPercent >= 0 && district.republicanPercent >= 0 &&
                  district.democratPercent + district.republicanPercent <= 100);
            Check(district.votes >= 0);
            districtVotes += district.votes;
        }
        Check(districtVotes <= stateVotes);
        tally.AddState(democrat, republican, stateVotes, districts);

        // The state panel's captions.
        Check(std::strlen(Simple::FormatString("%s", name.c_str()).c_str()) <= kLongestText);
        Check(std::strlen(Simple::FormatString("%s %d%%", target.republican.c_str(), republican).c_str()) <=
              kLongestText + 8);
    }
    Check(votes <= kAllVotes);
    for (int total : {tally.democrats, tally.republicans, tally.ties})
        Check(total >= 0 && total <= kAllVotes);
    Check(tally.barelyDemocrats <= tally.democrats && tally.barelyRepublicans <= tally.republicans);
    Check(tally.democrats + tally.republicans + tally.ties == votes);

    // The tally bar's captions.
    Check(std::strlen(Simple::FormatString("%s %d", target.democrat.c_str(), tally.democrats).c_str()) <=
          kLongestText + 12);
    Check(std::strlen(Simple::FormatString("%d %s", tally.republicans, target.republican.c_str()).c_str()) <=
          kLongestText + 12);
    Check(std::strlen(Simple::FormatString("%s", target.date.c_str()).c_str()) <= kLongestText);

    // The shipped geometry: every state of the map must be in the document, or it is refused.
    try
    {
        HRESULT hr = ReadGeometryDocument(ShippedGeometry(), target);
        Check(SUCCEEDED(hr) == target.refusal.empty());
    }
    catch (const XMLException&)
    {
        std::abort(); // the shipped geometry is well-formed and complete
    }
}

const std::string& FilePath()
{
    static const std::string path = [] {
        // Memory-backed when there is such a folder: a file is written for every input.
        const char* folder = std::getenv("TMPDIR");
        if (!folder || !*folder)
            folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(folder) + "/votescape-fuzz-XXXXXX";
        int fd = mkstemp(pattern.data());
        if (fd < 0)
            std::abort();
        close(fd);
        return pattern;
    }();
    static const bool removedAtExit = std::atexit([] { unlink(path.c_str()); }) == 0;
    (void)removedAtExit;
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const char* nul = static_cast<const char*>(std::memchr(bytes, 0, size));
    std::string text(bytes, nul ? (size_t)(nul - bytes) : size);
    std::string fileBytes = nul ? std::string(nul + 1, bytes + size) : std::string(bytes, size);

    FILE* file = std::fopen(FilePath().c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(fileBytes.data(), 1, fileBytes.size(), file);
    std::fclose(file);

    XMLDocument document;
    CKeptDocument target;
    try
    {
        document.ParseString(text.c_str());
    }
    catch (const XMLException&)
    {
    }
    try
    {
        document.ParseFile(FilePath().c_str());
    }
    catch (const XMLException&)
    {
    }
    HRESULT poll = E_FAIL;
    try
    {
        poll = ReadPollDocument(document, target);
    }
    catch (const XMLException&)
    {
    }
    // Refused whole: nothing kept, one reason given.
    Check(SUCCEEDED(poll) || target.records.empty() || target.refusal.empty());
    if (poll == HRESULT_FROM_WIN32(ERROR_INVALID_DATA))
        Check(target.records.empty() && !target.refusal.empty());
    try
    {
        ReadGeometryDocument(document, target);
    }
    catch (const XMLException&)
    {
    }
    if (SUCCEEDED(poll))
    {
        // Expat hands over UTF-8 only: a cut may never split a character.
        target.refusal.clear();
        CheckKept(target, true);
    }
    document.Close();
    return 0;
}
