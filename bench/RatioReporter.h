// The console reporter of the benchmarks that measure themselves against a floor in the same
// run: it keeps each benchmark's CPU time per iteration (the machine may be shared), the
// median's with --benchmark_repetitions, and prints the ratios after the table. Header only:
// each benchmark program is one file.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.error_occurred)
                continue;
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration && !m_medians.count(name))
                m_times[name] = run.GetAdjustedCPUTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            {
                m_times[name] = run.GetAdjustedCPUTime();
                m_medians.insert(name);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "ratio NAME / FLOOR = R" and the note; nothing when either did not run.
    void PrintRatio(const char* name, const char* floor, const char* note = "") const
    {
        auto n = m_times.find(name), f = m_times.find(floor);
        if (n != m_times.end() && f != m_times.end() && f->second > 0)
            std::printf("ratio %-24s / %-24s = %.2f%s\n", name, floor, n->second / f->second, note);
    }

private:
    std::map<std::string, double> m_times;
    std::set<std::string> m_medians;
};
