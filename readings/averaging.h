// Averaging repeated readings: the running mean of each spectrum of the readings in an
// accumulator of the measurement being filled, and, when the run is complete, the spread of the
// readings about their mean (MCDM and standard deviations) with the averages put in front.
#pragma once

#include "colour/colour_conditions.h"

struct Measurement;
struct SpectrumRecord;
class Collections;

// Index names of a spectrum's reading statistics.
enum ReadingStatistic : int {
    kStatDeltaEab = 0,  // a reading's ΔE*ab from the mean of its average
    kStatDeltaEcmc,     // a reading's ΔE CMC from that mean
    kStatMcdmEab,       // an average's mean ΔE*ab of its readings from the mean
    kStatMcdmEcmc,
    kStatSEab,          // an average's standard deviation of the readings' ΔE*ab, from 20 readings on
    kStatSEcmc,
};

// Readings from which an average also gets the standard deviations sEab and sEcmc.
inline constexpr int kSpreadMinReadings = 20;

// Feeds reading spectrum `k` into accumulator k of `m`: a new accumulator is a copy of it with
// reading count 1; otherwise the count goes to n and every grid point's mean moves by
// (value − mean) / n. The accumulator's colour block is recomputed under `cc`. False, with a
// log line, when k is past the accumulators' capacity or memory is exhausted.
bool running_mean_add(Measurement& m, int k, const SpectrumRecord& reading, const ColourConditions& cc);

// Closes the averaging of `m`'s accumulators. The run's readings are the spectra from position
// `first` on, accumulator count c per reading, in reading order. For each accumulator k: every
// reading of it gets the reading count −n, its colour block and its ΔE*ab and ΔE CMC from the
// mean; the mean gets MCDMEab and MCDMEcmc and, from 20 readings on, sEab and sEcmc (divisor
// n − 1); a copy named "Average %s" is inserted at position first + k with its tree item. The
// accumulators are released afterwards. Returns the number of averages inserted.
int finish_averaging(Collections& collections, Measurement& m, int first, const ColourConditions& cc);
