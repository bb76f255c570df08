#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

// The console report, keeping each benchmark's time by name as well, so that a program can print
// ratios against a reference measured in the same run: on a shared machine only those compare.
class TimingReporter : public benchmark::ConsoleReporter {
public:
    explicit TimingReporter(OutputOptions options = OO_Defaults) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (!run.error_occurred)
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The time per iteration of a benchmark that ran without error, in its own unit.
    std::optional<double> time(const std::string &name) const
    {
        const auto found = m_times.find(name);
        return found == m_times.end() ? std::nullopt : std::optional<double>(found->second);
    }
    // time(what) / time(reference), nothing unless both ran.
    std::optional<double> ratio(const std::string &what, const std::string &reference) const
    {
        const std::optional<double> a = time(what);
        const std::optional<double> b = time(reference);
        if (!a || !b || *b <= 0)
            return std::nullopt;
        return *a / *b;
    }
    const std::map<std::string, double> &times() const { return m_times; }

private:
    std::map<std::string, double> m_times;
};
