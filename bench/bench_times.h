// A console reporter that also keeps the time per iteration of every run, so that a benchmark
// program can print the ratios that matter (against its floor or peer) after the runs.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class TimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty())
                name += "/" + r.run_name.args;
            real_[name].push_back(r.GetAdjustedRealTime());
            cpu_[name].push_back(r.GetAdjustedCPUTime());
        }
    }
    // The median wall-clock or CPU time per iteration of the runs named "BM_Read" or
    // "BM_ValuesReport/1000" (in each benchmark's unit); 0 when there were none.
    double real(const std::string& name) const { return median(real_, name); }
    double cpu(const std::string& name) const { return median(cpu_, name); }

private:
    using Times = std::map<std::string, std::vector<double>>;
    static double median(const Times& times, const std::string& name)
    {
        const auto it = times.find(name);
        if (it == times.end() || it->second.empty())
            return 0.0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    Times real_, cpu_;
};
