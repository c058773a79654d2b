#include "colour/e308_weights.h"

#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/weighting_table.h"

#include <algorithm>
#include <cstdint>

namespace {

struct Triple {
    double x = 0.0, y = 0.0, z = 0.0;
};

void add(Triple& t, const PointWeights& p, double c)
{
    t.x += c * p.x;
    t.y += c * p.y;
    t.z += c * p.z;
}

// The measured grid's last point: grid.points() caps a hostile grid, and so does this.
int64_t last_point(const WavelengthGrid& grid)
{
    return grid.wavelength(grid.points() - 1);
}

// Shares the 1 nm product p at the fraction r (0 < r < 1) of interval i of an n-point grid out among
// the interval's Lagrange points: cubic through i-1 .. i+2, quadratic through the first or last
// three points in the first and last interval, linear when there are only two points.
void share(std::vector<Triple>& w, int64_t i, double r, const PointWeights& p)
{
    const int64_t n = static_cast<int64_t>(w.size());
    if (n == 2) {
        add(w[0], p, 1.0 - r);
        add(w[1], p, r);
    } else if (i == 0) {
        add(w[0], p, (r - 1.0) * (r - 2.0) / 2.0);
        add(w[1], p, r * (2.0 - r));
        add(w[2], p, r * (r - 1.0) / 2.0);
    } else if (i == n - 2) {
        add(w[n - 3], p, r * (r - 1.0) / 2.0);
        add(w[n - 2], p, (1.0 + r) * (1.0 - r));
        add(w[n - 1], p, (1.0 + r) * r / 2.0);
    } else {
        add(w[i - 1], p, -r * (r - 1.0) * (r - 2.0) / 6.0);
        add(w[i], p, (1.0 + r) * (r - 1.0) * (r - 2.0) / 2.0);
        add(w[i + 1], p, -(1.0 + r) * r * (r - 2.0) / 2.0);
        add(w[i + 2], p, (1.0 + r) * r * (r - 1.0) / 6.0);
    }
}

// Weights for data not corrected for bandpass: the corrected value at point i is
// (1 + 2α)·M(i) − α·M(i−1) − α·M(i+1), and (1 + α)·M(i) − α·M(neighbour) at the two ends, so the
// weights become the transposed correction applied to the Table 6 type weights. The column sums of
// the correction are 1, so the white keeps its weights' sums.
std::vector<Triple> bandpass_folded_in(const std::vector<Triple>& w6)
{
    constexpr double a = kE308BandpassAlpha;
    const size_t n = w6.size();
    std::vector<Triple> w5(n);
    for (size_t j = 0; j < n; ++j) {
        const bool end = j == 0 || j == n - 1;
        double c = end ? 1.0 + a : 1.0 + 2.0 * a;
        w5[j].x = c * w6[j].x;
        w5[j].y = c * w6[j].y;
        w5[j].z = c * w6[j].z;
        if (j > 0) {
            w5[j].x -= a * w6[j - 1].x;
            w5[j].y -= a * w6[j - 1].y;
            w5[j].z -= a * w6[j - 1].z;
        }
        if (j + 1 < n) {
            w5[j].x -= a * w6[j + 1].x;
            w5[j].y -= a * w6[j + 1].y;
            w5[j].z -= a * w6[j + 1].z;
        }
    }
    return w5;
}

struct FullGrid {
    int64_t first = 0;
    std::vector<Triple> w;
};

// Unscaled weights on the measured grid continued by whole steps over the observer's range; empty
// when no measured point lies within that range.
FullGrid full_grid_weights(const Illuminant& ill, const Observer& obs, const WavelengthGrid& grid, Weighting variant)
{
    FullGrid full;
    if (grid.points() == 0)
        return full;
    const int64_t step = grid.step;
    const int64_t first = grid.first, last = last_point(grid);
    const int64_t lo = obs.first_wavelength, hi = obs.last_wavelength;
    // A grid that misses the range has nothing to fold onto; as in the plain sum, no light reaches it.
    const int64_t first_inside = first >= lo ? first : first + (lo - first + step - 1) / step * step;
    if (last < lo || first > hi || first_inside > hi || first_inside > last)
        return full;
    const int64_t ext_first = first > lo ? first - (first - lo) / step * step : first;
    const int64_t ext_last = last < hi ? last + (hi - last) / step * step : last;
    full.first = ext_first;
    full.w.assign(static_cast<size_t>((ext_last - ext_first) / step + 1), Triple{});
    std::vector<Triple>& w = full.w;
    for (int64_t lambda = lo; lambda <= hi; ++lambda) {
        const PointWeights p = point_weights(ill, obs, static_cast<int>(lambda));
        if (lambda < ext_first) {  // less than a step before the grid: its first point stands for it
            add(w.front(), p, 1.0);
            continue;
        }
        if (lambda > ext_last) {
            add(w.back(), p, 1.0);
            continue;
        }
        const int64_t d = lambda - ext_first;
        const int64_t i = d / step, rem = d % step;
        if (rem == 0)
            add(w[static_cast<size_t>(i)], p, 1.0);
        else
            share(w, i, static_cast<double>(rem) / static_cast<double>(step), p);
    }
    if (variant == Weighting::E308Table5 && step > 1 && w.size() > 1)
        w = bandpass_folded_in(w);
    return full;
}

// 100 / Σ ȳ-weights, or 1 when the illuminant gives no light there.
double scale_of(const std::vector<Triple>& w)
{
    double k = 0.0;
    for (const Triple& t : w)
        k += t.y;
    return k != 0.0 ? 100.0 / k : 1.0;
}

} // namespace

E308FullWeights e308_full_weights(const Illuminant& illuminant, const Observer& observer, const WavelengthGrid& grid,
                                  Weighting variant)
{
    const FullGrid full = full_grid_weights(illuminant, observer, grid, variant);
    E308FullWeights out;
    out.first = full.first;
    out.step = grid.step;
    const double s = scale_of(full.w);
    for (const Triple& t : full.w) {
        out.x.push_back(t.x * s);
        out.y.push_back(t.y * s);
        out.z.push_back(t.z * s);
    }
    return out;
}

void e308_weights(const Illuminant& illuminant, const Observer& observer, const WavelengthGrid& grid,
                  Weighting variant, std::span<double> wx, std::span<double> wy, std::span<double> wz)
{
    const int n = std::min<int>(grid.points(), static_cast<int>(std::min({wx.size(), wy.size(), wz.size()})));
    std::fill_n(wx.begin(), n, 0.0);
    std::fill_n(wy.begin(), n, 0.0);
    std::fill_n(wz.begin(), n, 0.0);
    const FullGrid full = full_grid_weights(illuminant, observer, grid, variant);
    if (full.w.empty() || n == 0)
        return;
    // Index of each measured point in the continued grid; the points outside the measured range
    // are added to its first and last point.
    const int64_t offset = (grid.first - full.first) / grid.step;
    const int64_t count = static_cast<int64_t>(full.w.size());
    const double s = scale_of(full.w);
    for (int64_t j = 0; j < count; ++j) {
        const int64_t i = std::clamp<int64_t>(j - offset, 0, n - 1);
        wx[i] += full.w[j].x;
        wy[i] += full.w[j].y;
        wz[i] += full.w[j].z;
    }
    for (int i = 0; i < n; ++i) {
        wx[i] *= s;
        wy[i] *= s;
        wz[i] *= s;
    }
}
