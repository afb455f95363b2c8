// Reading the two documents: a geometry document of 61,200 points in 51 states and a full
// 51-state poll document, through ParseString/ParseFile and both format readers, against the
// floor measured in the same run: expat alone parsing the same bytes with empty handlers.
// The ratios (of CPU times; of medians with --benchmark_repetitions) are printed after the
// table.
#include "bench/RatioReporter.h"
#include "data/format/DataFormats.h"
#include "data/format/KeptDocument.h"
#include "data/format/XMLDocument.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Times the reading of two generated XML documents and compares it with expat doing the least
// possible work on the same bytes. A single shared input object builds both texts by formula and
// writes them to a temporary directory, so the memory and file benchmarks meet identical content.
// It is created on first use, and main uses it before the run so that no timing includes the
// building. Results reach the reporter under each benchmark's function name, and main then asks it
// for the ratios by those names.
constexpr int kStates = 51;
constexpr int kPointsPerState = 1200;

// Both documents take their names from here, so a state is spelled alike in each; index 0 gives
// "State 1".
std::string StateName(int i)
{
    return "State " + std::to_string(i + 1);
}

// The shares move in opposite directions and always sum to 95. For i = 19 the record is "State 20"
// with republican 40 + 4 = 44, democrat 55 - 4 = 51 and 3 + 3 = 6 votes.
std::string MakePollDocument()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<Votescape date=\"November 3\" republican=\"Republican\" democrat=\"Democrat\" minor=\"4\" "
                       "major=\"1\">\n";
    // 3 to 10 votes a state, 324 in all: within the reader's 538.
    for (int i = 0; i < kStates; ++i)
        text += "  <state name=\"" + StateName(i) + "\" source=\"Survey " + std::to_string(i) + "\" republican=\"" +
                std::to_string(40 + i % 15) + "\" democrat=\"" + std::to_string(55 - i % 15) + "\" votes=\"" +
                std::to_string(3 + i % 8) + "\"/>\n";
    return text + "</Votescape>\n";
}

// Each state an outline of points on a ring, a fan of triangles and a texture point per point.
std::string MakeGeometryDocument()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VotescapePoints>\n";
    for (int i = 0; i < kStates; ++i)
    {
        text += "  <state name=\"" + StateName(i) + "\">\n";
        // The thousands keep the states' x ranges apart, and y rises with p, so no point repeats
        // although x wraps at 997. State index 2 with p = 1000 gives x = 2003, y = 500.
        for (int p = 0; p < kPointsPerState; ++p)
            text += "    <point x=\"" + std::to_string(1000 * i + p % 997) + "\" y=\"" + std::to_string(-500 + p) +
                    "\"/>\n";
        // Every triangle shares point 0. The last p is 1198, so the highest index is 1199, the
        // last point, and a state has 1198 triangles.
        for (int p = 1; p + 1 < kPointsPerState; ++p)
            text += "    <triangle first=\"0\" second=\"" + std::to_string(p) + "\" third=\"" +
                    std::to_string(p + 1) + "\"/>\n";
        for (int p = 0; p < kPointsPerState; ++p)
            text += "    <tex_point x=\"" + std::to_string(p % 512) + "\" y=\"" + std::to_string(p / 512) + "\"/>\n";
        text += "    <tex_detail height=\"512\" width=\"512\"/>\n  </state>\n";
    }
    return text + "</VotescapePoints>\n";
}

struct SInput
{
    SInput() : poll(MakePollDocument()), geometry(MakeGeometryDocument())
    {
        // The process id keeps benchmark programs running at the same time out of each other's
        // files.
        std::string directory = (std::filesystem::temp_directory_path() /
                                 ("votescape-bench-" + std::to_string(getpid())))
                                    .string();
        std::filesystem::create_directories(directory);
        pollPath = directory + "/Votescape.xml";
        geometryPath = directory + "/VotescapePoint.xml";
        // Both streams are temporaries, closed at the end of their statements, so the files are
        // complete before a benchmark opens them.
        std::ofstream(pollPath, std::ios::binary) << poll;
        std::ofstream(geometryPath, std::ios::binary) << geometry;
    }
    // Runs at normal exit because the object is static; an abort in a floor leaves the directory
    // behind.
    ~SInput() { std::filesystem::remove_all(std::filesystem::path(pollPath).parent_path()); }

    std::string poll;
    std::string geometry;
    std::string pollPath;
    std::string geometryPath;
};

const SInput& Input()
{
    static const SInput input;
    return input;
}

// Empty but registered, so the floor includes expat's cost of preparing and making the callbacks.
void XMLCALL EmptyStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL EmptyEnd(void*, const XML_Char*) {}
void XMLCALL EmptyText(void*, const XML_Char*, int) {}

void ExpatAlone(const std::string& bytes)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(parser, EmptyStart, EmptyEnd);
    XML_SetCharacterDataHandler(parser, EmptyText);
    // The whole document goes in as one final piece. A parse that stopped early would make the
    // floor too short and the ratios meaningless, so it ends the program.
    if (XML_Parse(parser, bytes.data(), (int)bytes.size(), XML_TRUE) != XML_STATUS_OK)
        std::abort();
    XML_ParserFree(parser);
}

void BM_Floor_ExpatGeometry(benchmark::State& state)
{
    for (auto _ : state)
        ExpatAlone(Input().geometry);
    state.SetBytesProcessed(state.iterations() * (int64_t)Input().geometry.size());
}
// The benchmarks share one unit because the reporter divides times already scaled to it; a
// different unit on one side would distort the ratio.
BENCHMARK(BM_Floor_ExpatGeometry)->Unit(benchmark::kMillisecond);

// The same floor with the bytes fed as ParseFile feeds them: from the file, 256 at a time.
void BM_Floor_ExpatGeometryFile256(benchmark::State& state)
{
    for (auto _ : state)
    {
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetElementHandler(parser, EmptyStart, EmptyEnd);
        XML_SetCharacterDataHandler(parser, EmptyText);
        // Opened inside the loop, so opening and closing the file count here as they do in
        // ParseFile's time.
        FILE* file = std::fopen(Input().geometryPath.c_str(), "r");
        char buffer[256];
        size_t read;
        while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            XML_Parse(parser, buffer, (int)read, XML_FALSE);
        // The empty final piece tells expat the input is over. It also reports an error from an
        // earlier piece, since expat keeps failing after one.
        if (XML_Parse(parser, nullptr, 0, XML_TRUE) != XML_STATUS_OK)
            std::abort();
        std::fclose(file);
        XML_ParserFree(parser);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)Input().geometry.size());
}
BENCHMARK(BM_Floor_ExpatGeometryFile256)->Unit(benchmark::kMillisecond);

void BM_ParseStringGeometry(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A new document each pass matches the floor, which creates and frees a parser each pass.
        XMLDocument document;
        document.ParseString(Input().geometry.c_str());
        document.Close();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)Input().geometry.size());
}
BENCHMARK(BM_ParseStringGeometry)->Unit(benchmark::kMillisecond);

void BM_ParseFileGeometry(benchmark::State& state)
{
    for (auto _ : state)
    {
        XMLDocument document;
        document.ParseFile(Input().geometryPath.c_str());
        document.Close();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)Input().geometry.size());
}
BENCHMARK(BM_ParseFileGeometry)->Unit(benchmark::kMillisecond);

void BM_Floor_ExpatBoth(benchmark::State& state)
{
    for (auto _ : state)
    {
        ExpatAlone(Input().poll);
        ExpatAlone(Input().geometry);
    }
}
BENCHMARK(BM_Floor_ExpatBoth)->Unit(benchmark::kMillisecond);

// The loader's whole reading path: poll text from memory, geometry from the file, both readers.
void BM_LoadBoth(benchmark::State& state)
{
    for (auto _ : state)
    {
        // New each pass, so that posts counts one pass only.
        CKeptDocument target;
        XMLDocument document;
        // One document object serves both parses, so the poll must be read into target before
        // ParseFile replaces the content.
        document.ParseString(Input().poll.c_str());
        ReadPollDocument(document, target);
        document.ParseFile(Input().geometryPath.c_str());
        ReadGeometryDocument(document, target);
        document.Close();
        // A complete pass makes 52 posts, one more than the states. The readers' results are not
        // looked at, so this check catches a short read; the reporter skips a run marked with an
        // error and keeps no time from it.
        if (target.posts != kStates + 1)
            state.SkipWithError("not every state was read");
    }
}
BENCHMARK(BM_LoadBoth)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The first call of Input() is here, which builds and writes the documents before any timing
    // starts.
    std::printf("geometry document: %zu bytes, %d points; poll document: %zu bytes, %d states\n",
                Input().geometry.size(), kStates * kPointsPerState, Input().poll.size(), kStates);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char goal[] = " (goal: within 1.5)";
    // The names must match the benchmark functions exactly. A benchmark left out by a filter has
    // no time, and its ratio is not printed.
    reporter.PrintRatio("BM_ParseStringGeometry", "BM_Floor_ExpatGeometry", goal);
    reporter.PrintRatio("BM_ParseFileGeometry", "BM_Floor_ExpatGeometry", goal);
    // The same time as in the line above, over the floor that also reads the file in small pieces;
    // the gap between the two ratios is the cost of that feeding.
    reporter.PrintRatio("BM_ParseFileGeometry", "BM_Floor_ExpatGeometryFile256", goal);
    reporter.PrintRatio("BM_LoadBoth", "BM_Floor_ExpatBoth", goal);
    benchmark::Shutdown();
    return 0;
}
