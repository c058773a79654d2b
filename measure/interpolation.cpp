#include "measure/interpolation.h"

#include "measure/measurement.h"
#include "measure/stated_colour.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// `values` as n points, 0 past those it holds.
[[gnu::noinline]] const double* pad(std::span<const double> values, int n)
{
    thread_local std::vector<double> scratch;
    scratch.assign(static_cast<size_t>(n), 0.0);
    std::copy_n(values.begin(), std::min(values.size(), static_cast<size_t>(n)), scratch.begin());
    return scratch.data();
}

// Over `size` values of `values` (an array, or a record's values that read 0 past those stored).
template <typename Values>
double linear_value_in(const Values& values, size_t size, const WavelengthGrid& grid, int lambda)
{
    const int first = grid.first, last = grid.last, step = grid.step;
    if (size == 0 || step <= 0)
        return kNaN;
    // Last index of the grid, kept inside the array.
    const int64_t m = std::clamp<int64_t>((int64_t{last} - first) / step, 0, static_cast<int64_t>(size) - 1);
    double v;
    if (m == 0) {
        v = values[0];  // a single point: nothing to extend along
    } else if (lambda < first) {
        v = values[0] + double(lambda - first) * (values[1] - values[0]) / step;
    } else if (lambda > last) {
        v = values[m] + double(lambda - last) * (values[m] - values[m - 1]) / step;
    } else if (lambda % step == 0) {
        v = values[std::clamp<int64_t>((lambda - first) / step, 0, m)];
    } else {
        const int64_t i = std::clamp<int64_t>(((lambda / step) * int64_t{step} - first) / step, 0, m - 1);
        v = values[i] + double(lambda % step) * (values[i + 1] - values[i]) / step;
    }
    return v < 0 ? 0.0 : v;
}

} // namespace

double linear_value_at(std::span<const double> values, const WavelengthGrid& grid, int lambda)
{
    return linear_value_in(values, values.size(), grid, lambda);
}

double linear_value_at(const StoredValues& values, const WavelengthGrid& grid, int lambda)
{
    // Read as kMaxPoints values, 0 past those stored: straight from the array when it holds every
    // point of the grid (the reads never pass the grid's last point).
    if (grid.step > 0 && grid.last >= grid.first &&
        (int64_t{grid.last} - grid.first) / grid.step < static_cast<int64_t>(values.size()))
        return linear_value_in(values.data(), kMaxPoints, grid, lambda);
    return linear_value_in(values, kMaxPoints, grid, lambda);
}

double linear_value_at_array(std::span<const double> values, const WavelengthGrid& grid, int lambda)
{
    if (values.empty() || grid.step == 0)
        return kNaN;
    return linear_value_at(values, grid, lambda);
}

double spline_value_at(const SpectrumRecord& record, double lambda, double first, double step)
{
    const int n = stored_points(record);
    if (n == 0 || !(step > 0))
        return kNaN;
    // Both as arrays of n points; past those stored they read 0, as on a zero-filled record.
    const double* y = values_over(record.values, static_cast<size_t>(n));
    const std::span<const double> slopes = record.values.slopes();
    const double* slope = slopes.size() >= static_cast<size_t>(n) ? slopes.data() : pad(slopes, n);
    const double kf = std::ceil((lambda - first) / step);
    double v;
    if (kf <= 0) {
        v = y[0] + (lambda - first) * slope[0];
    } else if (kf >= n) {
        const double xl = first + (n - 1) * step;
        v = y[n - 1] + (lambda - xl) * slope[n - 1];
    } else {
        const int k = static_cast<int>(kf);
        const double x0 = first + (k - 1) * step;
        const double t = (lambda - x0) / step;
        const double u = 1 - t;
        const double dy = y[k] - y[k - 1];
        v = u * y[k - 1] + t * y[k] +
            t * u * (t * (dy - step * slope[k]) + u * (step * slope[k - 1] - dy));
    }
    return v < 0 ? 0.0 : v;
}

double record_value_at(const SpectrumRecord* record, int lambda)
{
    if (!record || !record->header.owner)
        return kNaN;
    // A colour given as L*a*b* has no value at any wavelength, whatever grid its owner has.
    if (record->point_count == 0 && stated_colour(*record))
        return kNaN;
    const WavelengthGrid grid = grid_of(*record->header.owner);
    const int first = grid.first, last = grid.last, step = grid.step;
    if (step <= 0)
        return kNaN;
    if (first <= lambda && lambda <= last && lambda % step == 0) {
        const int64_t i = (int64_t{lambda} - first) / step;
        if (i < kMaxPoints)
            return record->values[i];  // stored values are returned unchanged, even negative
    }
    const double v = record->spline_valid
                         ? spline_value_at(*record, lambda, first, step)
                         : linear_value_at(record->values, grid, lambda);
    return v < 0 ? 0.0 : v;
}

int spline_slopes(int n, const double* x, const double* y, double* slopes)
{
    if (n <= 0)
        return 0;
    if (n == 1 || x[1] == x[0]) {
        std::fill_n(slopes, n, 0.0);
        return 0;
    }
    const double h = x[1] - x[0];
    slopes[0] = (y[1] - y[0]) / (x[1] - x[0]);
    slopes[n - 1] = (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]);
    for (int i = 1; i < n - 1; ++i) {
        const double d1 = y[i] - y[i - 1];
        const double d2 = y[i + 1] - y[i];
        if (std::fabs(d1) >= std::fabs(d2)) {
            const double w = std::fabs(d2) / std::max(std::fabs(d1), 1e-10);
            slopes[i] = (d2 + w * d1) / (x[i + 1] - x[i] + h * w);
        } else {
            const double w = std::fabs(d1) / std::max(std::fabs(d2), 1e-10);
            slopes[i] = (d1 + w * d2) / (x[i] - x[i - 1] + h * w);
        }
    }
    return 0;
}

void spline_build(SpectrumRecord& record)
{
    const Measurement* m = record.header.owner;
    const int n = stored_points(record);
    if (!m || m->step <= 0 || n == 0) {
        record.spline_valid = 0;
        return;
    }
    // The slopes are computed when first used, from the values as they are now.
    record.values.mark_spline(m->first_wavelength, m->step, n);
    record.spline_valid = 1;
}
