#include "colour/cielab.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDegreesPerRadian = 57.29577951308232;

// CIE cube-root function with its linear part near black. cbrt is the power with exponent 1/3
// to the last bit or two, at half the cost of pow.
double lab_f(double t)
{
    return t > 0.008856 ? std::cbrt(t) : (903.3 * t + 16.0) / 116.0;
}

// Inverse of lab_f, with the linear part below f = 6/29.
double lab_g(double f)
{
    return f > 0.20689655172413793 ? std::pow(f, 3.0) : (108.0 * f - 14.89655172413793) / 841.0;
}

// Ratio to a white component; a zero white leaves the ratio undefined rather than infinite.
double ratio(double v, double white)
{
    return white != 0.0 ? v / white : kNaN;
}

} // namespace

Lab xyz_to_lab(std::span<const double, 6> block)
{
    const double fx = lab_f(ratio(block[0], block[3]));
    const double fy = lab_f(ratio(block[1], block[4]));
    const double fz = lab_f(ratio(block[2], block[5]));
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

void lab_to_xyz(const Lab& lab, std::span<const double, 3> white, std::span<double, 3> xyz)
{
    const double fy = (lab.L + 16.0) / 116.0;
    const double fx = fy + lab.a / 500.0;
    const double fz = fy - lab.b / 200.0;
    xyz[0] = white[0] * lab_g(fx);
    xyz[1] = white[1] * lab_g(fy);
    xyz[2] = white[2] * lab_g(fz);
}

Xyy xyz_to_xyy(double X, double Y, double Z)
{
    const double sum = X + Y + Z;
    if (sum == 0.0)
        return {kNaN, kNaN, Y};
    return {X / sum, Y / sum, Y};
}

Din99Weights& din99_weights()
{
    static Din99Weights weights;
    return weights;
}

Din99 lab_to_din99(const Lab& lab, const Din99Weights& k)
{
    // Rotation by 16° with the second axis scaled by 0.7.
    const double e = 0.961261695938 * lab.a + 0.275637355817 * lab.b;
    const double f = 0.672883187157 * lab.b - 0.192946149072 * lab.a;
    const double g = std::sqrt(e * e + f * f);
    double h = std::atan2(f, e);
    if (h < 0.0)
        h += kTwoPi;
    Din99 d;
    d.L99 = 105.509 * std::log(1.0 + 0.0158 * lab.L) / k.ke;
    d.C99 = std::log(1.0 + 0.045 * g) / (0.045 * k.kch * k.ke);
    d.h99 = h;
    // cos h99 = e/G and sin h99 = f/G: no trigonometric call, and no rounding of h99 + 2π in them.
    if (g > 0.0) {
        d.a99 = d.C99 * (e / g);
        d.b99 = d.C99 * (f / g);
    } else {
        d.a99 = d.C99 * std::cos(h);
        d.b99 = d.C99 * std::sin(h);
    }
    return d;
}

Lab xyz_to_hunter(std::span<const double, 6> block)
{
    const double q = ratio(block[1], block[4]);
    const double root = std::sqrt(q);
    if (root == 0.0)
        return {0.0, kNaN, kNaN};
    return {100.0 * root, 175.0 * (ratio(block[0], block[3]) - q) / root,
            70.0 * (q - ratio(block[2], block[5])) / root};
}

double hue_degrees(double a, double b)
{
    double h = std::atan2(b, a);
    if (h < 0.0)
        h += kTwoPi;
    return h * kDegreesPerRadian;
}
