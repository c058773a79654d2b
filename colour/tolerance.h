// Pass/fail judgement of a sample against its standard's tolerances (or the global ones), and the
// outline of the tolerance region around a standard for the a*b* diagram.
#pragma once

#include "colour/colour_conditions.h"
#include "colour/colour_types.h"

#include <array>
#include <span>

struct SpectrumRecord;

// One outline point: a leading member for the diagram, then Δa and Δb offsets from the standard.
using OutlinePoint = std::array<double, 3>;

// True when the sample passes under the one pair of `cc` (see judge_sample): its ΔE by the
// tolerance set's formula within the limit and every set component limit holding. Fails when
// either record is missing, when both are the same record and when no ΔE limit is set on the
// standard's measurement or globally (in `cc`).
bool sample_passes(const SpectrumRecord* standard, const SpectrumRecord* sample, const ColourConditions& cc);
// The same under the current conditions.
bool sample_passes(const SpectrumRecord* standard, const SpectrumRecord* sample);

// Outline of the ΔE CMC tolerance ellipse (tolerance x "dEcmc cf") around the standard: a
// projection of the ellipsoid or, with "Ellipse proj" 0, its section at the sample's lightness.
// Writes min(count, points.size()) points, the last repeating the first, and returns that number;
// 0 when fewer than 2 points fit or the section misses the ellipsoid. Leading member: the
// lightness semi-axis.
int cmc_tolerance_outline(std::span<OutlinePoint> points, int count, const Lab& standard,
                          const Lab& sample, double tolerance, const ColourConditions& cc);
int cmc_tolerance_outline(std::span<OutlinePoint> points, int count, const Lab& standard,
                          const Lab& sample, double tolerance);

// Outline of the ΔE*ab tolerance circle, as above; leading member: the global "Tolerance Eab".
int ab_tolerance_outline(std::span<OutlinePoint> points, int count, const Lab& standard,
                         const Lab& sample, double tolerance, const ColourConditions& cc);
int ab_tolerance_outline(std::span<OutlinePoint> points, int count, const Lab& standard,
                         const Lab& sample, double tolerance);
