// Colours for the screen: packed 0xRRGGBB colours of records, CIELab points and spectral lights
// through one fixed linear XYZ → RGB matrix (no gamma), the spectral locus and the pseudo-colour of
// the 3D CIELab view.
#pragma once

#include "colour/colour_conditions.h"
#include "colour/colour_types.h"

#include <array>
#include <cstdint>

struct Illuminant;
struct Observer;
struct SpectrumRecord;

// Colour of a record under the D65 reference and CIE1964, whatever is selected; 0 (black) when
// there is no D65 reference, no record or no overlap of grids.
uint32_t record_web_colour(const SpectrumRecord* record, const Illuminant* d65);
uint32_t record_web_colour(const SpectrumRecord* record);
// Colour of a CIELab point on the D65 reference white of the observer; black without them.
uint32_t lab_display_colour(const Lab& lab, const ColourConditions& cc);
uint32_t lab_display_colour(const Lab& lab);
// Matrix products on a 0..255 scale for X, Y, Z with Y = 1 for white; unrounded, unclamped;
// all 0 when no XYZ is given.
std::array<double, 3> xyz_to_display_rgb(const double* xyz);
// Packs XYZ as 0xRRGGBB: each component rounded (halves to even) and clamped to 0..255.
uint32_t xyz_to_packed_colour(double X, double Y, double Z);
// Colour of pure spectral light at λ for the observer; black without one or outside it.
uint32_t spectral_colour(int lambda, const Observer* observer);
uint32_t spectral_colour(int lambda);

struct LocusPoint {
    double x, y, ybar;
};
// Chromaticity x, y and ȳ of the spectral locus at λ for the observer (x, y NaN outside).
LocusPoint spectral_locus_xy(int lambda, const Observer* observer);
LocusPoint spectral_locus_xy(int lambda);

// Colour 0..1 of a point in the 3D CIELab view; 0, 0, 0 when no Lab is given.
std::array<double, 3> lab_pseudo_colour(const Lab* lab);
// The same colour packed for OpenGL: red in bits 0-7, green 8-15, blue 16-23.
uint32_t lab_pseudo_colour_ref(const Lab* lab);
