#include "values/batch_statistics.h"

#include "base/text_catalogue.h"
#include "collections/collections.h"
#include "colour/secondary_pairs.h"
#include "measure/measurement.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Mean, sample SD and signed extreme of `values`, in two passes so that a large common offset
// does not eat the spread.
DifferenceSpread spread_of(const std::vector<double>& values)
{
    DifferenceSpread s{kNaN, kNaN, kNaN};
    if (values.empty())
        return s;
    double sum = 0, extreme = values[0];
    for (double v : values) {
        sum += v;
        if (std::fabs(v) > std::fabs(extreme))
            extreme = v;
    }
    s.mean = sum / static_cast<double>(values.size());
    s.extreme = extreme;
    if (values.size() > 1) {
        double squares = 0;
        for (double v : values)
            squares += (v - s.mean) * (v - s.mean);
        s.sd = std::sqrt(squares / static_cast<double>(values.size() - 1));
    }
    return s;
}

std::string number(double v, const char* blank)
{
    if (!std::isfinite(v))
        return blank;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string json_number(double v)
{
    if (!std::isfinite(v))
        return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

std::string json_spread(const DifferenceSpread& s)
{
    return "{\"mean\":" + json_number(s.mean) + ",\"sd\":" + json_number(s.sd) + ",\"max\":" + json_number(s.extreme) + "}";
}

// The label holds only ASCII and digits, but escape anyway so the JSON stays valid.
std::string json_string(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

} // namespace

double BatchStatistics::pass_rate() const
{
    return count ? 100.0 * static_cast<double>(passed) / static_cast<double>(count) : kNaN;
}

BatchStatistics batch_statistics(std::span<const Judgement> judgements)
{
    BatchStatistics stats;
    std::vector<double> de, dl, da, db;
    for (const Judgement& j : judgements) {
        if (stats.count == 0)
            stats.tolerance = j.tolerance;
        ++stats.count;
        if (j.passes())
            ++stats.passed;
        if (j.pairs.empty() || (j.pairs[0].failures & kFailNoColour))
            continue;
        const PairJudgement& p = j.pairs[0];
        de.push_back(p.de);
        dl.push_back(p.dl);
        da.push_back(p.da);
        db.push_back(p.db);
    }
    stats.measured = de.size();
    stats.de = spread_of(de);
    stats.dl = spread_of(dl);
    stats.da = spread_of(da);
    stats.db = spread_of(db);
    return stats;
}

BatchStatistics batch_statistics(const SpectrumRecord& standard, std::span<SpectrumRecord* const> samples,
                                 std::span<const ColourConditions> pairs)
{
    std::vector<Judgement> judgements;
    judgements.reserve(samples.size());
    for (const SpectrumRecord* sample : samples)
        if (sample)
            judgements.push_back(judge_sample(standard, *sample, pairs));
    return batch_statistics(judgements);
}

BatchStatistics selection_batch_statistics(const Collections& c, const ColourConditions& cc)
{
    const SpectrumRecord* standard = c.current_standard();
    if (!standard)
        return {};
    std::vector<SpectrumRecord*> samples;
    for (SpectrumRecord* s : c.selection())
        if (s != standard && s->header.owner && s->header.owner->header.kind == MeasurementKind::Sample)
            samples.push_back(s);
    const std::vector<ColourConditions> pairs = setting_pair_conditions(cc);
    return batch_statistics(*standard, samples, pairs);
}

std::string batch_statistics_text(const BatchStatistics& stats)
{
    if (stats.count == 0)
        return {};
    const auto caption = [](std::string_view key) { return std::string(::text(key)); };
    std::string text = caption("ReportStatBatch") + ":\t" + tolerance_label(stats.tolerance) + "\n";
    text += caption("ReportStatSamples") + ":\t" + std::to_string(stats.count) + "\n";
    text += caption("ReportStatPassed") + ":\t" + std::to_string(stats.passed) + "\t(" + number(stats.pass_rate(), "") +
            " %)\n";
    text += "\t" + caption("ReportStatMean") + "\t" + caption("ReportStatSd") + "\t" + caption("ReportStatMax") + "\n";
    const struct {
        const char* caption;
        const DifferenceSpread& spread;
    } lines[] = {{"ΔE", stats.de}, {"ΔL*", stats.dl}, {"Δa*", stats.da}, {"Δb*", stats.db}};
    for (const auto& line : lines)
        text += std::string(line.caption) + ":\t" + number(line.spread.mean, "") + "\t" + number(line.spread.sd, "") +
                "\t" + number(line.spread.extreme, "") + "\n";
    return text;
}

std::string batch_statistics_json(const BatchStatistics& stats)
{
    return "{\"count\":" + std::to_string(stats.count) + ",\"passed\":" + std::to_string(stats.passed) +
           ",\"pass_rate\":" + json_number(stats.pass_rate()) +
           ",\"tolerance\":" + json_string(tolerance_label(stats.tolerance)) + ",\"dE\":" + json_spread(stats.de) +
           ",\"dL\":" + json_spread(stats.dl) + ",\"da\":" + json_spread(stats.da) + ",\"db\":" + json_spread(stats.db) +
           "}";
}

std::string batch_statistics_summary(const BatchStatistics& stats)
{
    if (stats.count == 0)
        return {};
    return text_filled(stats.count == 1 ? "ReportStatSummaryOne" : "ReportStatSummary",
                  {std::to_string(stats.count), std::to_string(stats.passed), number(stats.pass_rate(), "-"),
                   tolerance_label(stats.tolerance), number(stats.de.mean, "-"), number(stats.de.sd, "-"),
                   number(stats.de.extreme, "-")});
}
