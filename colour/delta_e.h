// Colour differences between a standard and a sample. Every function takes the standard first and
// the sample second; every difference is sample minus standard. Record forms read the computed
// colour block (so the CIELab correction is already applied); triple forms take CIELab triples and
// return -1 when either triple is missing.
#pragma once

#include "colour/colour_conditions.h"
#include "colour/colour_types.h"

struct SpectrumRecord;

// Parametric factors kL, kC, kH of CIEDE2000.
struct De2000Factors {
    double kl = 1.0, kc = 1.0, kh = 1.0;
};

// CMC weighting functions of one colour (the standard), with its chroma.
struct CmcWeights {
    double sl, sc, sh, c;
};

// SL, SC, SH and C of ΔE CMC(l:c) for the colour lab.
CmcWeights cmc_weights(const Lab& lab);

// ΔE*ab: Euclidean distance in CIELab.
double delta_e_ab(const SpectrumRecord& standard, const SpectrumRecord& sample);
double delta_e_ab(const Lab* standard, const Lab* sample);

// ΔE CMC(l:c) with the given factors; weights from the standard.
double delta_e_cmc(const Lab& standard, const Lab& sample, CmcFactors factors);
double delta_e_cmc(const SpectrumRecord& standard, const SpectrumRecord& sample, CmcFactors factors);
double delta_e_cmc(const Lab* standard, const Lab* sample, CmcFactors factors);
// The same with l and c from the settings "dEcmc l" and "dEcmc c".
double delta_e_cmc(const SpectrumRecord& standard, const SpectrumRecord& sample);
double delta_e_cmc(const Lab* standard, const Lab* sample);

// ΔE94 with all factors 1 and the geometric mean of the two chromas as reference chroma.
double delta_e_94(const SpectrumRecord& standard, const SpectrumRecord& sample);
double delta_e_94(const Lab* standard, const Lab* sample);

// CIEDE2000 with kL = kC = kH = 1.
double delta_e_2000(const SpectrumRecord& standard, const SpectrumRecord& sample);
double delta_e_2000(const Lab* standard, const Lab* sample);
// CIEDE2000 with the given kL, kC, kH; with all three 1 the same result as above, bit for bit.
double delta_e_2000(const Lab& standard, const Lab& sample, De2000Factors factors);

// Plain triple forms of ΔE*ab, ΔE94 and the signed ΔH*, for colours that are not records.
double delta_e_ab(const Lab& standard, const Lab& sample);
double delta_e_94(const Lab& standard, const Lab& sample);
double delta_h(const Lab& standard, const Lab& sample);

// ΔE99: Euclidean distance of the DIN99 values of the computed colour blocks.
double delta_e_99(const SpectrumRecord& standard, const SpectrumRecord& sample);

// Component differences ΔL*, Δa*, Δb* and ΔC* (chroma of the sample minus that of the standard).
double delta_l(const SpectrumRecord& standard, const SpectrumRecord& sample);
double delta_l(const Lab* standard, const Lab* sample);
double delta_a(const SpectrumRecord& standard, const SpectrumRecord& sample);
double delta_a(const Lab* standard, const Lab* sample);
double delta_b(const SpectrumRecord& standard, const SpectrumRecord& sample);
double delta_b(const Lab* standard, const Lab* sample);
double delta_c(const SpectrumRecord& standard, const SpectrumRecord& sample);
double delta_c(const Lab* standard, const Lab* sample);

// Signed ΔH*: positive when the sample lies counter-clockwise of the standard in the a*b* plane;
// not a number when rounding makes the radicand negative.
double delta_h(const SpectrumRecord& standard, const SpectrumRecord& sample);
double delta_h(const Lab* standard, const Lab* sample);

// Tristimulus differences (sample - standard) x 100, from the computed colour blocks.
double delta_x(const SpectrumRecord& standard, const SpectrumRecord& sample);
double delta_y(const SpectrumRecord& standard, const SpectrumRecord& sample);
double delta_z(const SpectrumRecord& standard, const SpectrumRecord& sample);
