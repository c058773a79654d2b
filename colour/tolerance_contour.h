// The outline of a tolerance whose formula has no closed form in the a*b* plane (ΔE94, ΔE2000): at
// each angle around the standard, the distance at which the difference reaches the tolerance,
// found by bisection in the plane of the standard's lightness.
#pragma once

#include "colour/colour_types.h"
#include "colour/tolerance.h"

#include <functional>
#include <span>

// The difference of a sample from the standard by some formula (standard first, as delta_e.h).
using DeltaEFunction = std::function<double(const Lab& standard, const Lab& sample)>;

// `count` points of the contour ΔE = `tolerance` at the standard's L*, going round from the +a*
// direction counter-clockwise, the last repeating the first; each point leads with the lightness
// extent (the larger |ΔL*| at which ΔE reaches the tolerance at the standard's a*, b*), then Δa*, Δb*.
// Writes min(count, points.size()) points and returns that number; 0 when fewer than 2 fit, the
// tolerance is not positive or the formula gives no number along a direction.
int delta_e_tolerance_outline(std::span<OutlinePoint> points, int count, const Lab& standard, double tolerance,
                              const DeltaEFunction& delta_e);

// The distance along unit direction (dl, da, db) from the standard at which ΔE reaches
// `tolerance`; NaN when the formula gives no number on the way or the tolerance is not positive.
double delta_e_reach(const Lab& standard, double dl, double da, double db, double tolerance,
                     const DeltaEFunction& delta_e);
