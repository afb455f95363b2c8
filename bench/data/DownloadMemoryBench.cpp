// Peak memory of a download just under the 8 MiB cap, hostile documents against the shipped
// poll document, in one run: each case runs in a child process that holds the body as the
// loader does, parses it, runs the poll reader and, for a document it keeps, makes the captions.
// The child's peak resident set (wait4) is reported as peak_MiB and, less the shipped
// document's, as over_normal_MiB; the second argument is 1 with the parse's memory limit, as
// the loader sets it, and 0 without.
#include "data/format/DataFormats.h"
#include "data/format/KeptDocument.h"
#include "data/format/XMLDocument.h"
#include "simple/SString.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr size_t kBody = 8 * 1024 * 1024 - 4096; // just under the download cap

std::string Shipped()
{
    std::ifstream in(VOTESCAPE_SOURCE_DIR "/media/data/Votescape.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Header(const std::string& date, const std::string& republican)
{
    return "<Votescape date='" + date + "' republican='" + republican + "' democrat='Dem' minor='0' major='1'>";
}

// Fills the rest of the body with copies of piece, then closes the document.
std::string Filled(const std::string& head, const std::string& piece)
{
    std::string text = head;
    while (text.size() + piece.size() + 16 < kBody)
        text += piece;
    return text + "</Votescape>";
}

struct SCase
{
    const char* name;
    std::function<std::string()> make;
};

const std::vector<SCase>& Cases()
{
    static const std::vector<SCase> cases = {
        {"shipped document", Shipped},
        {"7 MB candidate name", [] { return Header("d", std::string(7 * 1024 * 1024, 'n')) + "<s name='Ohio'/></Votescape>"; }},
        {"7 MB date", [] { return Header(std::string(7 * 1024 * 1024, 'd'), "r") + "<s name='Ohio'/></Votescape>"; }},
        {"7 MB state name", [] { return Header("d", "r") + "<s name='" + std::string(7 * 1024 * 1024, 's') + "'/></Votescape>"; }},
        {"7 MB source", [] { return Header("d", "r") + "<s name='Ohio' source='" + std::string(7 * 1024 * 1024, 's') + "'/></Votescape>"; }},
        {"100,000 records", [] {
             std::string text = Header("d", "r");
             for (int i = 0; i < 100000; ++i)
                 text += "<state name='S" + std::to_string(i) + "' republican='40' democrat='50' votes='0'/>";
             return text + "</Votescape>";
         }},
        {"tiny elements to the cap", [] { return Filled(Header("d", "r"), "<a/>"); }},
        {"one element, attributes to the cap", [] {
             std::string text = "<Votescape date='d' republican='r' democrat='d' minor='0' major='1'";
             for (int i = 0; text.size() + 32 < kBody; ++i)
                 text += " a" + std::to_string(i) + "=''";
             return text + "/>";
         }},
        {"nesting to the cap", [] { return Filled(Header("d", "r"), "<a>"); }},
        {"character data to the cap", [] { return Filled(Header("d", "r"), "text "); }},
    };
    return cases;
}

// The loader's work on the body, in this process.
void ReadAsTheLoaderDoes(const std::string& body, bool bounded)
{
    std::string text;
    for (size_t at = 0; at < body.size(); at += 65536) // appended piece by piece, as downloaded
        text.append(body, at, 65536);
    XMLDocument document;
    CKeptDocument target;
    try
    {
        if (bounded)
            document.SetMemoryLimit(2 * 8 * 1024 * 1024); // as the loader bounds a download's parse
        document.ParseString(text.c_str());
        if (SUCCEEDED(ReadPollDocument(document, target)))
        {
            std::string name;
            for (const Simple::CRefPtr<IStateData>& record : target.records)
            {
                record->GetName(name);
                benchmark::DoNotOptimize(Simple::FormatString("%s", name.c_str()).c_str());
            }
        }
    }
    catch (const XMLException&)
    {
    }
    document.Close();
}

// Peak resident set, in MiB, of a child that makes the body and reads it.
double ChildPeakMiB(const SCase& c, bool bounded)
{
    pid_t pid = fork();
    if (pid == 0)
    {
        ReadAsTheLoaderDoes(c.make(), bounded);
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_DownloadPeakMemory(benchmark::State& state)
{
    const SCase& c = Cases()[(size_t)state.range(0)];
    const bool bounded = state.range(1) != 0;
    state.SetLabel(std::string(c.name) + (bounded ? "" : ", unbounded"));
    double peak = 0, normal = 0;
    for (auto _ : state)
    {
        peak = ChildPeakMiB(c, bounded);
        normal = ChildPeakMiB(Cases()[0], bounded);
    }
    state.counters["peak_MiB"] = peak;
    state.counters["over_normal_MiB"] = peak - normal;
}
BENCHMARK(BM_DownloadPeakMemory)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 9, 1), {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
