/*
 * Turns the map's XML documents, material scripts and PNG headers into plain values for tests to
 * compare. ReadDocuments runs Parse once per XML file; expat then calls OnStart and OnEnd, which
 * share a ParseState whose depth and root name decide what an element means, and the results of
 * both files collect in one Documents. XML problems end up as text in its error field. Both script
 * readers get their files from MaterialScripts and strip comments before matching.
 */
#include "AssetFiles.h"
#include "tests/support/Files.h"

#include <expat.h>

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

namespace support
{

std::string MediaDir()
{
    // A variable that is set but empty still counts as set, so it too overrides the compiled-in
    // directory.
    if (const char* dir = std::getenv("VOTESCAPE_MEDIA_DIR"))
        return dir;
    return VOTESCAPE_MEDIA_DIR;
}

bool LabelPlaceOf(const Geometry& g, SLabelPlace& place)
{
    std::vector<std::pair<int, int>> points, texPoints;
    for (auto [x, y] : g.points)
        points.emplace_back(int(x), int(y));
    for (auto [u, v] : g.texPoints)
        texPoints.emplace_back(int(u), int(v));
    return FindLabelPlace(points, texPoints, int(g.texWidth), int(g.texHeight), place);
}

std::string Stem(const std::string& name)
{
    std::string stem = name;
    for (char& c : stem)
        if (c == ' ')
            c = '_';
    return stem;
}

namespace
{

using support::ReadFile;

std::map<std::string, std::string> Attributes(const XML_Char** atts)
{
    // Expat passes names and values alternating, ended by a null pointer, hence the step of two.
    std::map<std::string, std::string> result;
    for (int i = 0; atts[i]; i += 2)
        result[atts[i]] = atts[i + 1];
    return result;
}

// Clears ok on failure but does not set it, so one flag can gather the result of several calls;
// the caller starts it at true.
long Number(const std::map<std::string, std::string>& atts, const char* name, bool& ok)
{
    auto it = atts.find(name);
    if (it == atts.end())
    {
        ok = false;
        return 0;
    }
    char* end = nullptr;
    long value = std::strtol(it->second.c_str(), &end, 10);
    // strtol stops at the first character it can't use, so "12a" leaves end at the "a" and fails.
    // An empty value leaves end on the terminator and needs its own test.
    if (it->second.empty() || *end != '\0')
        ok = false;
    return value;
}

// What the expat callbacks carry from one element to the next. It serves a single file, while docs
// points at the caller's result and outlives it.
struct ParseState
{
    Documents* docs = nullptr;
    int depth = 0;
    std::string root;
    std::string error;
};

void OnStart(void* user, const XML_Char* element, const XML_Char** atts)
{
    auto* st = static_cast<ParseState*>(user);
    auto a = Attributes(atts);
    std::string name = element;
    // Counted before any early return, because OnEnd decrements for each element, including the
    // ignored ones.
    ++st->depth;
    if (st->depth == 1)
    {
        st->root = name;
        if (name == "Votescape")
            st->docs->pollRoot = a;
        return;
    }
    if (st->root == "Votescape")
    {
        // Elements directly under the root become poll records whatever their tag is; deeper ones
        // are ignored.
        if (st->depth == 2)
            st->docs->poll.push_back(PollState{a});
        return;
    }
    if (st->root != "VotescapePoints")
        return;
    if (st->depth == 2)
    {
        Geometry g;
        g.name = a.count("name") ? a["name"] : "";
        st->docs->geometry.push_back(g);
        return;
    }
    if (st->depth != 3)
        return;
    // The entry exists: a depth 3 element has a depth 2 parent, whose start pushed it.
    Geometry& g = st->docs->geometry.back();
    bool ok = true;
    if (name == "point")
        g.points.emplace_back(Number(a, "x", ok), Number(a, "y", ok));
    else if (name == "tex_point")
        g.texPoints.emplace_back(Number(a, "x", ok), Number(a, "y", ok));
    else if (name == "triangle")
        g.triangles.push_back({Number(a, "first", ok), Number(a, "second", ok), Number(a, "third", ok)});
    else if (name == "tex_detail")
    {
        // Counted so that a repeated element can be noticed; its size replaces the earlier one.
        ++g.texDetails;
        g.texHeight = Number(a, "height", ok);
        g.texWidth = Number(a, "width", ok);
    }
    // Only the first problem of a file is kept, and parsing goes on.
    if (!ok && st->error.empty())
        st->error = g.name + ": malformed or missing attribute in <" + name + ">";
}

void OnEnd(void* user, const XML_Char*)
{
    --static_cast<ParseState*>(user)->depth;
}

std::string Parse(const std::string& path, ParseState& st)
{
    std::string text = ReadFile(path);
    if (text.empty())
        return path + ": missing or empty";
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &st);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    std::string error;
    // The whole text goes in as one final chunk (the last argument), so an unclosed element is
    // reported as an error too.
    if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_ERROR)
    {
        // The position and error code live in the parser, so they are read before it is freed.
        error = path + ":" + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
                XML_ErrorString(XML_GetErrorCode(parser));
    }
    XML_ParserFree(parser);
    return error;
}

} // namespace

Documents ReadDocuments()
{
    Documents docs;
    for (const char* file : {"VotescapePoint.xml", "Votescape.xml"})
    {
        // A fresh state per file restarts depth at 0 and forgets the previous root.
        ParseState st;
        st.docs = &docs;
        std::string error = Parse(MediaDir() + "/data/" + file, st);
        // A syntax error takes precedence over a bad attribute in the same file. The first file's
        // error wins over the second's, but the second is still read.
        if (error.empty())
            error = st.error;
        if (!error.empty() && docs.error.empty())
            docs.error = error;
    }
    return docs;
}

namespace
{

// Paths come in directory order, which is not sorted. A folder that can't be opened gives an empty
// list.
std::vector<std::string> MaterialScripts(const std::string& folder)
{
    std::vector<std::string> files;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            std::string file = entry->d_name;
            // The suffix has 9 characters; a file named just ".material" is left out.
            if (file.size() > 9 && file.compare(file.size() - 9, 9, ".material") == 0)
                files.push_back(folder + "/" + file);
        }
        closedir(dir);
    }
    return files;
}

// Stops before the newline, so patterns anchored to a line start still match after the removal.
const std::regex comment("//[^\n]*");

} // namespace

std::vector<std::string> ProgramSources(const std::string& folder)
{
    // Takes the first word after "source" at the start of a line, exactly as written, without
    // adding the folder.
    static const std::regex source(R"((?:^|\n)[ \t]*source[ \t]+(\S+))");
    std::vector<std::string> sources;
    for (const std::string& file : MaterialScripts(folder))
    {
        std::string text = std::regex_replace(ReadFile(file), comment, "");
        for (std::sregex_iterator it(text.begin(), text.end(), source), end; it != end; ++it)
            sources.push_back((*it)[1]);
    }
    return sources;
}

std::map<std::string, std::string> ReadMaterials(const std::string& folder)
{
    std::map<std::string, std::string> materials;
    const std::vector<std::string> files = MaterialScripts(folder);

    // Comments out, then every top-level "material Name [: Parent] { ... }" block.
    static const std::regex header(R"((?:^|\n)[ \t]*(abstract\s+)?material\s+([^\s:{]+)[^{]*\{)");
    for (const std::string& file : files)
    {
        std::string text = std::regex_replace(ReadFile(file), comment, "");
        for (std::sregex_iterator it(text.begin(), text.end(), header), end; it != end; ++it)
        {
            // The match ends with the opening brace, so the body starts right behind it and depth
            // begins at 1. Nested braces are counted until it returns to 0.
            size_t open = it->position(0) + it->length(0);
            int depth = 1;
            size_t pos = open;
            while (pos < text.size() && depth > 0)
            {
                if (text[pos] == '{')
                    ++depth;
                else if (text[pos] == '}')
                    --depth;
                ++pos;
            }
            // pos is one past the closing brace, hence the -1: for "material A {x}" open is 12 and
            // pos 14, leaving one character. A name defined again replaces the earlier body.
            if (!(*it)[1].matched)
                materials[(*it)[2]] = text.substr(open, pos - open - 1);
        }
    }
    return materials;
}

bool PngSize(const std::string& path, long& width, long& height, int* bitDepth, int* colourType)
{
    std::ifstream in(path, std::ios::binary);
    // 26 bytes reach through the colour type: signature 8, chunk length 4, "IHDR" 4, width 4,
    // height 4, then one byte each for depth and colour type. Outputs stay untouched on failure.
    unsigned char head[26] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head))
        return false;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(head, signature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    // PNG stores integers with the high byte first: 0, 0, 2, 0 reads as 512.
    auto be32 = [&](int at) {
        return (long(head[at]) << 24) | (long(head[at + 1]) << 16) | (long(head[at + 2]) << 8) | long(head[at + 3]);
    };
    width = be32(16);
    height = be32(20);
    if (bitDepth)
        *bitDepth = head[24];
    if (colourType)
        *colourType = head[25];
    return true;
}

std::pair<long, long> Centre(const Geometry& g)
{
    // The start values rely on coordinates within 0 to 10000. Without points the result is 5000,
    // 5000.
    long left = 10000, top = 0, right = 0, bottom = 10000;
    for (auto [x, y] : g.points)
    {
        if (x < left) left = x;
        if (y > top) top = y;
        if (x > right) right = x;
        if (y < bottom) bottom = y;
    }
    // Halving the extent drops the fraction: x from 10 to 15 gives 10 + 5 / 2 = 12.
    return {left + (right - left) / 2, bottom + (top - bottom) / 2};
}

} // namespace support
