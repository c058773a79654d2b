// Statistics of a batch: the samples of one standard judged together. How many passed (under
// every illuminant/observer pair), and the mean, the sample standard deviation (n - 1) and the
// extreme of ΔE (by the tolerance set's formula) and of ΔL*, Δa*, Δb* under the primary pair.
#pragma once

#include "colour/colour_conditions.h"
#include "colour/qc_judgement.h"

#include <cstddef>
#include <span>
#include <string>

class Collections;
struct SpectrumRecord;

// One difference over the samples that have colours under the primary pair. `sd` is the sample
// standard deviation (divisor n - 1), NaN below two values; every member is NaN without values.
// `extreme` is the value farthest from zero, with its sign (for ΔE, which is never negative, the
// maximum).
struct DifferenceSpread {
    double mean;
    double sd;
    double extreme;
};

struct BatchStatistics {
    size_t count = 0;     // samples judged
    size_t passed = 0;    // samples that pass under every pair
    size_t measured = 0;  // samples with colours under the primary pair: the spreads' n
    ToleranceSet tolerance;  // the set of the first judgement (all samples of one standard share it)
    DifferenceSpread de{}, dl{}, da{}, db{};

    // passed / count in percent; NaN for an empty batch.
    double pass_rate() const;
};

// The statistics of judgements already made (pairs[0] of each is the primary pair).
BatchStatistics batch_statistics(std::span<const Judgement> judgements);
// Judges every sample against `standard` under `pairs` (the primary first) and gathers them.
// Null samples are skipped.
BatchStatistics batch_statistics(const SpectrumRecord& standard, std::span<SpectrumRecord* const> samples,
                                 std::span<const ColourConditions> pairs);

// The collections' selected samples (the selection's spectra of samples, without the current
// standard's) against their current standard, under `cc` and the pairs of the "Secondary pairs"
// setting; an empty batch without a standard.
BatchStatistics selection_batch_statistics(const Collections& collections, const ColourConditions& cc);

// The statistics as lines of the values report, cells separated by tabs, each line ended by '\n':
// a heading with the tolerance label, the count and pass rate, then mean, SD (n-1) and max per
// difference. Empty for an empty batch.
std::string batch_statistics_text(const BatchStatistics& stats);
// The statistics as one JSON object: {"count":..,"passed":..,"pass_rate":..,"tolerance":"dEcmc(2:1) 1.00",
// "dE":{"mean":..,"sd":..,"max":..},"dL":{..},"da":{..},"db":{..}}; a value that cannot be computed
// is null.
std::string batch_statistics_json(const BatchStatistics& stats);
// One line for a status bar: "5 samples, 4 pass (80.0 %), dEcmc(2:1) 1.00: ΔE mean 0.62, SD 0.21,
// max 1.10"; empty for an empty batch.
std::string batch_statistics_summary(const BatchStatistics& stats);
