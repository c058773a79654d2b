// Colour-space conversions of tristimulus values: CIELab and back, chromaticity xyY, DIN99 and
// Hunter Lab. Values that a formula cannot give (a zero denominator) come out as NaN.
#pragma once

#include "colour/colour_types.h"

#include <span>

// CIELab of a tristimulus block (X, Y, Z relative to Xn, Yn, Zn).
Lab xyz_to_lab(std::span<const double, 6> block);
// Inverse of xyz_to_lab for the white (Xn, Yn, Zn); writes X, Y, Z.
void lab_to_xyz(const Lab& lab, std::span<const double, 3> white, std::span<double, 3> xyz);

struct Xyy {
    double x, y, Y;
};
// Chromaticity x, y and luminance factor Y; x and y are NaN when X + Y + Z = 0.
Xyy xyz_to_xyy(double X, double Y, double Z);

struct Din99 {
    double L99, C99, h99, a99, b99;  // h99 in radians, 0 <= h99 < 2π
};
// DIN99 weighting factors: process-wide values (both 1), not settings.
struct Din99Weights {
    double ke = 1.0;
    double kch = 1.0;
};
Din99Weights& din99_weights();
// DIN99 coordinates of a CIELab colour with weighting factors kE and kCH.
Din99 lab_to_din99(const Lab& lab, const Din99Weights& k);
// The same with the process-wide weighting factors.
Din99 lab_to_din99(const Lab& lab);

// Hunter Lab of a tristimulus block; a and b are NaN when Y = 0.
Lab xyz_to_hunter(std::span<const double, 6> block);

// CIELab hue angle in degrees from a and b: atan2, shifted into [0, 360) for negative angles.
double hue_degrees(double a, double b);
