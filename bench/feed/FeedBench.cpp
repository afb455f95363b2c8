// The feed's work on a generated table of 1,000,000 rows (about 450,000 questions in 51
// states, national and district rows, a fifth of the polls asking a three-way question too,
// URLs and quoted sponsors as the archives write them) against the floor measured in the same
// run: the same file read in the same pieces and parsed by libcsv alone, with callbacks that
// only count. The ratio (of CPU times; of medians with --benchmark_repetitions) is printed
// after the table, then the peak memory of the votescape-feed program itself on that table
// (its maximum resident set, from wait4).
#include "bench/RatioReporter.h"
#include "tools/feed/Method.h"
#include "tools/feed/PollDocument.h"
#include "tools/feed/PollTable.h"
#include "tools/feed/TableSource.h"

#include <benchmark/benchmark.h>
#include <csv.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace
{

constexpr int kRows = 1000000;
constexpr int kStates = 51;

std::string StateName(int i)
{
    return "State " + std::to_string(i + 1);
}

// A table file with a baseline and map of its states, made once and removed at exit.
struct SInput
{
    SInput()
    {
        char folder[] = "/tmp/votescape-feed-bench-XXXXXX";
        dir = mkdtemp(folder) ? folder : "/tmp";
        table = dir + "/polls.csv";
        std::ofstream out(table, std::ios::binary);
        out << "poll_id,pollster,sponsors,question_id,state,sample_size,population,methodology,start_date,end_date,"
               "party,candidate_name,pct,url\n";
        int rows = 0;
        for (int poll = 1; rows < kRows; ++poll)
        {
            int state = poll % (kStates + 3);
            std::string name = state < kStates        ? StateName(state)
                               : state == kStates     ? ""
                               : state == kStates + 1 ? "National"
                                                      : "State 20 CD-2";
            int day = 1 + poll % 28;
            std::string common = std::to_string(poll) + ",Pollster " + std::to_string(poll % 97) +
                                 ",\"Sponsor, Inc.\",%Q," + name + "," + std::to_string(400 + poll % 1200) + "," +
                                 (poll % 3 ? "lv" : "rv") + ",Online Panel,10/" + std::to_string(day) + "/24,10/" +
                                 std::to_string(day + 2) + "/24,";
            auto question = [&](int id, bool threeWay) {
                std::string prefix = common;
                prefix.replace(prefix.find("%Q"), 2, std::to_string(id));
                std::string url = ",https://example.org/polls/" + std::to_string(poll) + ".pdf\n";
                out << prefix << "DEM,Kamala Harris," << 44 + poll % 9 << "." << poll % 10 << url;
                out << prefix << "REP,Donald Trump," << 43 + poll % 11 << "." << poll % 7 << url;
                rows += 2;
                if (threeWay)
                {
                    out << prefix << "GRE,Jill Stein,1.5" << url;
                    ++rows;
                }
            };
            question(2 * poll, false);
            if (poll % 5 == 0 && rows < kRows)
                question(2 * poll + 1, true);
        }
        bytes = (size_t)out.tellp();

        baseline.date = "November 5, 2024";
        std::ofstream document(dir + "/baseline.xml"), map(dir + "/map.xml"), districts(dir + "/districts.csv");
        document << "<Votescape date=\"November 5, 2024\" republican=\"Trump\" democrat=\"Harris\" minor=\"0\" "
                    "major=\"1\">\n";
        map << "<VotescapePoints>\n";
        for (int i = 0; i < kStates; ++i)
        {
            baseline.states.push_back({StateName(i), 45 + i % 10, 50 - i % 10, 10, {}});
            document << " <state name=\"" << StateName(i) << "\" democrat=\"" << 45 + i % 10 << "\" republican=\""
                     << 50 - i % 10 << "\" votes=\"10\"/>\n";
            map << " <s name=\"" << StateName(i) << "\"/>\n";
        }
        document << "</Votescape>\n";
        map << "</VotescapePoints>\n";
        districts << "district,state,electoral_votes,republican_pct,democrat_pct\n";
        feed::ParseDate("2024-11-04", options.asOf);
    }
    ~SInput()
    {
        for (const char* file : {"/polls.csv", "/baseline.xml", "/map.xml", "/districts.csv", "/out.xml"})
            std::remove((dir + file).c_str());
        rmdir(dir.c_str());
    }

    std::string dir;
    std::string table;
    size_t bytes = 0;
    feed::SBaseline baseline;
    feed::SMethodOptions options;
};

const SInput& Input()
{
    static const SInput input;
    return input;
}

void CountField(void*, size_t, void* count)
{
    ++static_cast<size_t*>(count)[0];
}
void CountRecord(int, void* count)
{
    ++static_cast<size_t*>(count)[1];
}

// The floor: the file read in the feed's pieces and parsed by libcsv, nothing kept.
void BM_Floor_LibcsvAlone(benchmark::State& state)
{
    for (auto _ : state)
    {
        csv_parser parser;
        csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL);
        size_t counts[2] = {0, 0};
        feed::ReadInput(Input().table, feed::SFetchOptions(), [&](const char* bytes, size_t length) {
            csv_parse(&parser, bytes, length, CountField, CountRecord, counts);
        });
        csv_fini(&parser, CountField, CountRecord, counts);
        csv_free(&parser);
        benchmark::DoNotOptimize(counts);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)Input().bytes);
}
BENCHMARK(BM_Floor_LibcsvAlone)->Unit(benchmark::kMillisecond);

// The feed: the table read and checked row by row, the method, the document's text.
void BM_Feed(benchmark::State& state)
{
    for (auto _ : state)
    {
        feed::SPollTable table = feed::ReadPollTables({Input().table}, "Harris", "Trump", feed::SFetchOptions());
        feed::SFeed result = feed::ComputeFeed(table, Input().baseline, Input().options);
        std::string document = feed::DocumentText(result, "Harris", "Trump");
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)Input().bytes);
}
BENCHMARK(BM_Feed)->Unit(benchmark::kMillisecond);

// The program on the table as a newsroom runs it; its peak resident memory in MiB, -1 when it
// failed.
double ProgramPeakMiB(double& seconds)
{
    const SInput& input = Input();
    auto start = std::chrono::steady_clock::now();
    std::fflush(stdout); // the child would write what is buffered again
    pid_t child = fork();
    if (child == 0)
    {
        std::freopen("/dev/null", "w", stdout);
        execl(VOTESCAPE_FEED, VOTESCAPE_FEED, "--democrat", "Harris", "--republican", "Trump", "--as-of", "2024-11-04",
              "--baseline", (input.dir + "/baseline.xml").c_str(), "--map", (input.dir + "/map.xml").c_str(),
              "--districts", (input.dir + "/districts.csv").c_str(), "--output", (input.dir + "/out.xml").c_str(),
              input.table.c_str(), (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    struct rusage usage = {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::printf("poll table: %d rows, %zu bytes\n", kRows, Input().bytes);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_Feed", "BM_Floor_LibcsvAlone", " (target: at most 2)");
    double seconds = 0;
    double peak = ProgramPeakMiB(seconds);
    if (peak < 0)
        std::printf("votescape-feed failed on the table\n");
    else
        std::printf("votescape-feed on the table: peak memory %.1f MiB (target: under 150 MB), %.2f s\n", peak, seconds);
    benchmark::Shutdown();
    return peak < 0;
}
