#include "colour/tolerance_contour.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kFarthest = 1000.0;  // no tolerance in CIELab reaches further
constexpr int kBisections = 48;       // 2^-48 of the bracket: far below a pixel at any zoom

} // namespace

double delta_e_reach(const Lab& standard, double dl, double da, double db, double tolerance,
                     const DeltaEFunction& delta_e)
{
    if (!(tolerance > 0.0))
        return NAN;
    const auto at = [&](double r) {
        return delta_e(standard, Lab{standard.L + r * dl, standard.a + r * da, standard.b + r * db});
    };
    // Widen until the tolerance is passed: ΔE94 and ΔE2000 may reach it beyond or before ΔE*ab's radius.
    double lo = 0.0, hi = tolerance;
    for (double d = at(hi); d < tolerance; d = at(hi)) {
        if (!std::isfinite(d) || hi >= kFarthest)
            return NAN;
        lo = hi;
        hi *= 2.0;
    }
    if (!std::isfinite(at(hi)))
        return NAN;
    for (int i = 0; i < kBisections; ++i) {
        const double mid = 0.5 * (lo + hi);
        const double d = at(mid);
        if (!std::isfinite(d))
            return NAN;
        (d < tolerance ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

int delta_e_tolerance_outline(std::span<OutlinePoint> points, int count, const Lab& standard, double tolerance,
                              const DeltaEFunction& delta_e)
{
    const int n = std::min(count, static_cast<int>(points.size()));
    if (n < 2)
        return 0;
    const double up = delta_e_reach(standard, 1, 0, 0, tolerance, delta_e);
    const double down = delta_e_reach(standard, -1, 0, 0, tolerance, delta_e);
    if (!std::isfinite(up) || !std::isfinite(down))
        return 0;
    const double extent = std::max(up, down);
    for (int i = 0; i < n - 1; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / (n - 1);
        const double ca = std::cos(angle), sa = std::sin(angle);
        const double r = delta_e_reach(standard, 0, ca, sa, tolerance, delta_e);
        if (!std::isfinite(r))
            return 0;
        points[i] = {extent, r * ca, r * sa};
    }
    points[n - 1] = points[0];
    return n;
}
