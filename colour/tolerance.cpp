// Tolerance checks and tolerance outlines.
#include "colour/tolerance.h"

#include "colour/delta_e.h"
#include "colour/qc_judgement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Number of points that may be written: the requested count, never beyond the buffer.
size_t usable_count(std::span<OutlinePoint> points, int count)
{
    return count <= 0 ? 0 : std::min(static_cast<size_t>(count), points.size());
}

// Fills points[0 .. n-2] on a closed curve around the origin (semi-axes ac along the direction
// h, ah across it), evenly spaced from -π, and repeats the first point as the last one.
void fill_ellipse(std::span<OutlinePoint> points, size_t n, double lead, double ac, double ah, double h)
{
    const double ch = std::cos(h), sh = std::sin(h);
    const double step = 2.0 * std::numbers::pi / static_cast<double>(n - 1);
    for (size_t k = 0; k + 1 < n; ++k) {
        const double theta = -std::numbers::pi + static_cast<double>(k) * step;
        const double u = ac * std::cos(theta), v = ah * std::sin(theta);
        points[k] = {lead, ch * u - sh * v, sh * u + ch * v};
    }
    points[n - 1] = points[0];
}

} // namespace

bool sample_passes(const SpectrumRecord* standard, const SpectrumRecord* sample, const ColourConditions& cc)
{
    if (!standard || !sample || standard == sample)
        return false;
    return judge_sample(*standard, *sample, std::span(&cc, 1)).passes();
}

int cmc_tolerance_outline(std::span<OutlinePoint> points, int count, const Lab& standard,
                          const Lab& sample, double tolerance, const ColourConditions& cc)
{
    const size_t n = usable_count(points, count);
    if (n < 2)
        return 0;
    const double t = tolerance * cc.cmc_tolerance_factor;
    const CmcWeights w = cmc_weights(standard);
    double h = std::atan2(standard.b, standard.a);
    if (h < 0.0)
        h += 2.0 * std::numbers::pi;

    const double al = cc.cmc.l * t * w.sl;
    double ac = cc.cmc.c * t * w.sc;
    double ah = t * w.sh;
    if (!cc.ellipse_projection) {
        const double q = (sample.L - standard.L) / al;
        const double s2 = 1.0 - q * q;
        if (!(s2 >= 0.0))  // also when the lightness axis is 0 and q is not a number
            return 0;
        const double s = std::sqrt(s2);
        ac *= s;
        ah *= s;
    }
    fill_ellipse(points, n, al, ac, ah, h);
    return static_cast<int>(n);
}

int ab_tolerance_outline(std::span<OutlinePoint> points, int count, const Lab& standard,
                         const Lab& sample, double tolerance, const ColourConditions& cc)
{
    const size_t n = usable_count(points, count);
    if (n < 2)
        return 0;
    double r = tolerance;
    if (!cc.ellipse_projection) {
        const double dl = sample.L - standard.L;
        const double r2 = tolerance * tolerance - dl * dl;
        if (!(r2 >= 0.0))
            return 0;
        r = std::sqrt(r2);
    }
    fill_ellipse(points, n, cc.tolerance_eab, r, r, 0.0);
    return static_cast<int>(n);
}
