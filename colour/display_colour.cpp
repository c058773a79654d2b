#include "colour/display_colour.h"

#include "colour/cielab.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/tristimulus.h"
#include "measure/stated_colour.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

constexpr double kDisplayMatrix[3][3] = {
    {826.316, -391.97, -127.126},
    {-247.163, 478.382, 10.5967},
    {14.189, -52.0266, 269.592},
};

// Nearest integer with halves to even, clamped to 0..255; NaN gives 0.
uint32_t to_byte(double v)
{
    if (!(v > 0.0))
        return 0;
    if (v >= 255.0)
        return 255;
    double r = std::floor(v);
    const double rest = v - r;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(r, 2.0) != 0.0))
        r += 1.0;
    return static_cast<uint32_t>(r);
}

} // namespace

std::array<double, 3> xyz_to_display_rgb(const double* xyz)
{
    if (!xyz)
        return {0.0, 0.0, 0.0};
    std::array<double, 3> rgb;
    for (int i = 0; i < 3; ++i)
        rgb[i] = kDisplayMatrix[i][0] * xyz[0] + kDisplayMatrix[i][1] * xyz[1] + kDisplayMatrix[i][2] * xyz[2];
    return rgb;
}

uint32_t xyz_to_packed_colour(double X, double Y, double Z)
{
    const double xyz[3] = {X, Y, Z};
    const std::array<double, 3> rgb = xyz_to_display_rgb(xyz);
    return to_byte(rgb[0]) << 16 | to_byte(rgb[1]) << 8 | to_byte(rgb[2]);
}

uint32_t record_web_colour(const SpectrumRecord* record, const Illuminant* d65)
{
    // A colour-only record has no spectrum to sum: its stated L*a*b* is shown as the colour it
    // names under D65.
    if (const std::optional<StatedColour> stated = record ? stated_colour(*record) : std::nullopt) {
        if (!d65)
            return 0;
        double xyz[3];
        lab_to_xyz({stated->L, stated->a, stated->b},
                   std::span<const double, 3>(stored_white(*d65, &observer_cie1964), 3), xyz);
        return xyz_to_packed_colour(xyz[0], xyz[1], xyz[2]);
    }
    TristimulusSums s;
    if (!d65 || !tristimulus_sums(record, d65, &observer_cie1964, s) || s.k == 0.0)
        return 0;
    return xyz_to_packed_colour(s.x / s.k, s.y / s.k, s.z / s.k);
}

uint32_t lab_display_colour(const Lab& lab, const ColourConditions& cc)
{
    if (!cc.d65 || !cc.observer)
        return 0;
    double xyz[3];
    lab_to_xyz(lab, std::span<const double, 3>(stored_white(*cc.d65, cc.observer), 3), xyz);
    return xyz_to_packed_colour(xyz[0], xyz[1], xyz[2]);
}

uint32_t spectral_colour(int lambda, const Observer* observer)
{
    if (!observer)
        return 0;
    const ObserverRow row = observer_row_at(observer, lambda);
    return xyz_to_packed_colour(row.x, row.y, row.z);
}

LocusPoint spectral_locus_xy(int lambda, const Observer* observer)
{
    const ObserverRow row = observer_row_at(observer, lambda);
    const double sum = row.x + row.y + row.z;
    if (sum == 0.0)
        return {kNaN, kNaN, row.y};
    return {row.x / sum, row.y / sum, row.y};
}

std::array<double, 3> lab_pseudo_colour(const Lab* lab)
{
    if (!lab)
        return {0.0, 0.0, 0.0};
    const double c = std::sqrt(lab->a * lab->a + lab->b * lab->b);
    const double h = hue_degrees(lab->a, lab->b);
    double l = lab->L / 140.0;
    double s;
    if (l > 1.0) {
        l = 1.0;
        s = 0.0;
    } else {
        s = 1.0 - std::fabs(2.0 * l - 1.0);
    }
    if (c / 140.0 <= 1.0)
        s *= c / 140.0;
    const double base = l - s / 2.0;
    const double top = base + s;
    if (h >= 0.0 && h <= 90.0)
        return {top, base + s * h / 90.0, base};
    if (h >= 90.0 && h <= 180.0)
        return {base + s * (1.0 - (h - 90.0) / 90.0), top, base};
    if (h >= 180.0 && h <= 225.0)
        return {base, top, base + s * (h - 180.0) / 45.0};
    if (h >= 225.0 && h <= 270.0)
        return {base, base + s * (1.0 - (h - 225.0) / 45.0), top};
    if (h >= 270.0 && h <= 315.0)
        return {base + s * (h - 270.0) / 45.0, base, top};
    return {top, base, base + s * (1.0 - (h - 315.0) / 45.0)};
}

uint32_t lab_pseudo_colour_ref(const Lab* lab)
{
    const std::array<double, 3> c = lab_pseudo_colour(lab);
    return to_byte(c[0] * 255.0) | to_byte(c[1] * 255.0) << 8 | to_byte(c[2] * 255.0) << 16;
}
