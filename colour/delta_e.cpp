// Colour difference formulas: ΔE*ab, ΔE CMC(l:c), ΔE94, CIEDE2000, ΔE99 and the component
// differences. The record forms read the computed colour block; all formulas work on Lab triples.
#include "colour/delta_e.h"

#include "measure/measurement.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegPerRad = 180.0 / kPi;
constexpr double kRadPerDeg = kPi / 180.0;
constexpr double k25Pow7 = 6103515625.0;

// CMC hue-dependent term: the 164°..345° band (bounds excluded) and the angles 168° and 35°.
constexpr double kCmcHueLow = 2.8623399732707;
constexpr double kCmcHueHigh = 6.021385919380437;
constexpr double kCmc168 = 2.9321531433504737;
constexpr double kCmc35 = 0.6108652381980153;

// The CIELab of a record's computed colour block (the CIELab correction is already in it).
Lab cached_lab(const SpectrumRecord& r)
{
    return {r.colour[kL], r.colour[kA], r.colour[kB]};
}

bool same_colour(const Lab& s, const Lab& t)
{
    return s.L == t.L && s.a == t.a && s.b == t.b;
}

double chroma(const Lab& c)
{
    return std::sqrt(c.a * c.a + c.b * c.b);
}

// ΔH² = 2·(C1·C2 - a1·a2 - b1·b2); may come out slightly negative through rounding.
double delta_h_squared(const Lab& s, const Lab& t, double c1, double c2)
{
    return 2.0 * (c1 * c2 - s.a * t.a - s.b * t.b);
}

double de_ab(const Lab& s, const Lab& t)
{
    const double dl = t.L - s.L, da = t.a - s.a, db = t.b - s.b;
    return std::sqrt(dl * dl + da * da + db * db);
}

double de_cmc(const Lab& s, const Lab& t, CmcFactors f)
{
    if (same_colour(s, t))
        return 0.0;
    const CmcWeights w = cmc_weights(s);
    const double c2 = chroma(t);
    double dh2 = delta_h_squared(s, t, w.c, c2);
    if (dh2 < 0.0)
        dh2 = 0.0;
    const double dh = std::sqrt(dh2);
    const double tl = (t.L - s.L) / (f.l * w.sl);
    const double tc = (c2 - w.c) / (f.c * w.sc);
    const double th = dh / w.sh;
    return std::sqrt(tl * tl + tc * tc + th * th);
}

double de_94(const Lab& s, const Lab& t)
{
    if (same_colour(s, t))
        return 0.0;
    const double c1 = chroma(s), c2 = chroma(t);
    const double cg = std::sqrt(c1 * c2);
    double dh2 = delta_h_squared(s, t, c1, c2);
    if (dh2 < 0.0)
        dh2 = 0.0;
    const double dh = std::sqrt(dh2);
    const double dl = t.L - s.L;
    const double tc = (c2 - c1) / (1.0 + 0.045 * cg);
    const double th = dh / (1.0 + 0.015 * cg);
    return std::sqrt(dl * dl + tc * tc + th * th);
}

// Hue angle in degrees, 0 <= h <= 360; 0 for a neutral colour, whatever the signs of its zeros.
double hue_degrees(double b, double a, double c)
{
    if (c == 0.0)
        return 0.0;
    double h = std::atan2(b, a) * kDegPerRad;
    if (h < 0.0)
        h += 360.0;
    return h;
}

// Mean hue h̄′ (degrees, with its cosine and sine) and ΔH′ of a CIEDE2000 pair.
struct HueTerms {
    double hbar, cos_hbar, sin_hbar, dHp;
};

// The published rules on the two hue angles: for pairs more than 180° apart the difference and
// the mean go the short way round; a neutral colour (C′ = 0) has h′ = 0, Δh′ = 0 and the mean hue
// h1′ + h2′.
HueTerms hue_terms_by_angles(double ap1, double b1, double cp1, double ap2, double b2, double cp2)
{
    const double hp1 = hue_degrees(b1, ap1, cp1);
    const double hp2 = hue_degrees(b2, ap2, cp2);
    double dhp, hbar;
    const double cp12 = cp1 * cp2;
    if (cp12 == 0.0) {
        dhp = 0.0;
        hbar = hp1 + hp2;
    } else {
        const double d = hp2 - hp1;
        const double sum = hp1 + hp2;
        if (std::fabs(d) <= 180.0) {
            dhp = d;
            hbar = 0.5 * sum;
        } else {
            dhp = d > 180.0 ? d - 360.0 : d + 360.0;
            hbar = sum < 360.0 ? 0.5 * (sum + 360.0) : 0.5 * (sum - 360.0);
        }
    }
    const double hr = hbar * kRadPerDeg;
    return {hbar, std::cos(hr), std::sin(hr), 2.0 * std::sqrt(cp12) * std::sin(0.5 * dhp * kRadPerDeg)};
}

// The same for two chromatic colours whose hues are not nearly opposite, without their angles: the
// mean hue of the short way round is the direction of the sum m of the two unit hue vectors, and
// sin(Δh′/2) = (e1 × e2)/|m|. One atan2 (h̄′ in degrees, for Δθ) instead of two angles and three
// trigonometric calls; results equal the angle form to rounding. False when the form does not apply.
bool hue_terms_by_vectors(double ap1, double b1, double cp1, double ap2, double b2, double cp2, HueTerms& h)
{
    if (cp1 == 0.0 || cp2 == 0.0)
        return false;
    const double inv1 = 1.0 / cp1, inv2 = 1.0 / cp2;
    const double e1x = ap1 * inv1, e1y = b1 * inv1;
    const double e2x = ap2 * inv2, e2y = b2 * inv2;
    const double mx = e1x + e2x, my = e1y + e2y;
    const double m2 = mx * mx + my * my;  // 4·cos²(Δh′/2)
    if (m2 < 1e-4)                        // hues within about 0.6° of opposite: the direction of m is lost
        return false;
    double hbar = std::atan2(my, mx) * kDegPerRad;
    if (hbar < 0.0)
        hbar += 360.0;
    const double inv_m = 1.0 / std::sqrt(m2);
    h = {hbar, mx * inv_m, my * inv_m, 2.0 * std::sqrt(cp1 * cp2) * ((e1x * e2y - e1y * e2x) * inv_m)};
    return true;
}

// CIEDE2000 with the parametric factors kL, kC, kH. Written for throughput: powers of 7 by
// multiplication, the hue terms from the hue vectors (above), and the four cosines of T from one
// cosine and sine by multiple-angle identities. Factors of 1 scale by 1.0 exactly, so the plain
// formula's results are unchanged bit for bit.
double de_2000(const Lab& s, const Lab& t, De2000Factors k)
{
    if (same_colour(s, t))
        return 0.0;
    const double c1 = chroma(s), c2 = chroma(t);
    const double cm = 0.5 * (c1 + c2);
    const double cm2 = cm * cm;
    const double cm7 = cm2 * cm2 * cm2 * cm;
    const double g1 = 1.0 + 0.5 * (1.0 - std::sqrt(cm7 / (cm7 + k25Pow7)));

    const double ap1 = s.a * g1, ap2 = t.a * g1;
    const double cp1 = std::sqrt(ap1 * ap1 + s.b * s.b);
    const double cp2 = std::sqrt(ap2 * ap2 + t.b * t.b);
    HueTerms h;
    if (!hue_terms_by_vectors(ap1, s.b, cp1, ap2, t.b, cp2, h))
        h = hue_terms_by_angles(ap1, s.b, cp1, ap2, t.b, cp2);

    const double dlp = t.L - s.L;
    const double dcp = cp2 - cp1;
    const double lbar = 0.5 * (s.L + t.L);
    const double cbar = 0.5 * (cp1 + cp2);

    // T = 1 - 0.17 cos(h - 30°) + 0.24 cos 2h + 0.32 cos(3h + 6°) - 0.20 cos(4h - 63°)
    const double c1h = h.cos_hbar, s1h = h.sin_hbar;
    const double c2h = c1h * c1h - s1h * s1h, s2h = 2.0 * s1h * c1h;
    const double c3h = c2h * c1h - s2h * s1h, s3h = s2h * c1h + c2h * s1h;
    const double c4h = c2h * c2h - s2h * s2h, s4h = 2.0 * s2h * c2h;
    constexpr double kCos30 = 0.8660254037844387, kSin30 = 0.5;
    constexpr double kCos6 = 0.9945218953682733, kSin6 = 0.10452846326765347;
    constexpr double kCos63 = 0.4539904997395468, kSin63 = 0.8910065241883678;
    const double t_hue = 1.0 - 0.17 * (c1h * kCos30 + s1h * kSin30) + 0.24 * c2h
                         + 0.32 * (c3h * kCos6 - s3h * kSin6) - 0.20 * (c4h * kCos63 + s4h * kSin63);

    const double x = (h.hbar - 275.0) / 25.0;
    const double dtheta = 30.0 * std::exp(-x * x);
    const double cb2 = cbar * cbar;
    const double cb7 = cb2 * cb2 * cb2 * cbar;
    const double rc = 2.0 * std::sqrt(cb7 / (cb7 + k25Pow7));
    const double rt = -std::sin(2.0 * dtheta * kRadPerDeg) * rc;

    const double l50 = (lbar - 50.0) * (lbar - 50.0);
    const double sl = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    const double sc = 1.0 + 0.045 * cbar;
    const double sh = 1.0 + 0.015 * cbar * t_hue;

    const double tl = dlp / (k.kl * sl), tc = dcp / (k.kc * sc), th = h.dHp / (k.kh * sh);
    return std::sqrt(tl * tl + tc * tc + th * th + rt * tc * th);
}

// Signed ΔH*. Identical colours give 0 at once: through rounding of the chromas the radicand of
// an identical pair need not be exactly 0, and its root would show as a spurious difference.
double d_h(const Lab& s, const Lab& t)
{
    if (same_colour(s, t))
        return 0.0;
    const double m2 = delta_h_squared(s, t, chroma(s), chroma(t));
    if (m2 < 0.0)
        return std::numeric_limits<double>::quiet_NaN();
    const double m = std::sqrt(m2);
    if (m == 0.0)
        return 0.0;
    return s.a * t.b > t.a * s.b ? m : -m;
}

} // namespace

CmcWeights cmc_weights(const Lab& lab)
{
    CmcWeights w;
    w.c = chroma(lab);
    double h = std::atan2(lab.b, lab.a);
    if (h < 0.0)
        h += 2.0 * kPi;
    const double c4 = w.c * w.c * w.c * w.c;
    const double f = std::sqrt(c4 / (c4 + 1900.0));
    const double t = (h > kCmcHueLow && h < kCmcHueHigh) ? 0.56 + std::fabs(0.2 * std::cos(h + kCmc168))
                                                          : 0.36 + std::fabs(0.4 * std::cos(h + kCmc35));
    w.sl = lab.L < 16.0 ? 0.511 : 0.040975 * lab.L / (1.0 + 0.01765 * lab.L);
    w.sc = 0.0638 * w.c / (1.0 + 0.0131 * w.c) + 0.638;
    w.sh = w.sc * (f * t + 1.0 - f);
    return w;
}

double delta_e_ab(const SpectrumRecord& standard, const SpectrumRecord& sample)
{
    return de_ab(cached_lab(standard), cached_lab(sample));
}

double delta_e_ab(const Lab* standard, const Lab* sample)
{
    return standard && sample ? de_ab(*standard, *sample) : -1.0;
}

double delta_e_cmc(const Lab& standard, const Lab& sample, CmcFactors factors)
{
    return de_cmc(standard, sample, factors);
}

double delta_e_cmc(const SpectrumRecord& standard, const SpectrumRecord& sample, CmcFactors factors)
{
    return de_cmc(cached_lab(standard), cached_lab(sample), factors);
}

double delta_e_cmc(const Lab* standard, const Lab* sample, CmcFactors factors)
{
    return standard && sample ? de_cmc(*standard, *sample, factors) : -1.0;
}

double delta_e_94(const SpectrumRecord& standard, const SpectrumRecord& sample)
{
    return de_94(cached_lab(standard), cached_lab(sample));
}

double delta_e_94(const Lab* standard, const Lab* sample)
{
    return standard && sample ? de_94(*standard, *sample) : -1.0;
}

double delta_e_2000(const SpectrumRecord& standard, const SpectrumRecord& sample)
{
    return de_2000(cached_lab(standard), cached_lab(sample), {});
}

double delta_e_2000(const Lab* standard, const Lab* sample)
{
    return standard && sample ? de_2000(*standard, *sample, {}) : -1.0;
}

double delta_e_2000(const Lab& standard, const Lab& sample, De2000Factors factors)
{
    return de_2000(standard, sample, factors);
}

double delta_e_94(const Lab& standard, const Lab& sample)
{
    return de_94(standard, sample);
}

double delta_e_ab(const Lab& standard, const Lab& sample)
{
    return de_ab(standard, sample);
}

double delta_h(const Lab& standard, const Lab& sample)
{
    return d_h(standard, sample);
}

double delta_e_99(const SpectrumRecord& standard, const SpectrumRecord& sample)
{
    const Lab s{standard.colour[kL99], standard.colour[kA99], standard.colour[kB99]};
    const Lab t{sample.colour[kL99], sample.colour[kA99], sample.colour[kB99]};
    return de_ab(s, t);
}

double delta_l(const SpectrumRecord& standard, const SpectrumRecord& sample)
{
    return sample.colour[kL] - standard.colour[kL];
}

double delta_l(const Lab* standard, const Lab* sample)
{
    return standard && sample ? sample->L - standard->L : -1.0;
}

double delta_a(const SpectrumRecord& standard, const SpectrumRecord& sample)
{
    return sample.colour[kA] - standard.colour[kA];
}

double delta_a(const Lab* standard, const Lab* sample)
{
    return standard && sample ? sample->a - standard->a : -1.0;
}

double delta_b(const SpectrumRecord& standard, const SpectrumRecord& sample)
{
    return sample.colour[kB] - standard.colour[kB];
}

double delta_b(const Lab* standard, const Lab* sample)
{
    return standard && sample ? sample->b - standard->b : -1.0;
}

double delta_c(const SpectrumRecord& standard, const SpectrumRecord& sample)
{
    return chroma(cached_lab(sample)) - chroma(cached_lab(standard));
}

double delta_c(const Lab* standard, const Lab* sample)
{
    return standard && sample ? chroma(*sample) - chroma(*standard) : -1.0;
}

double delta_h(const SpectrumRecord& standard, const SpectrumRecord& sample)
{
    return d_h(cached_lab(standard), cached_lab(sample));
}

double delta_h(const Lab* standard, const Lab* sample)
{
    return standard && sample ? d_h(*standard, *sample) : -1.0;
}

double delta_x(const SpectrumRecord& standard, const SpectrumRecord& sample)
{
    return (sample.colour[kX] - standard.colour[kX]) * 100.0;
}

double delta_y(const SpectrumRecord& standard, const SpectrumRecord& sample)
{
    return (sample.colour[kY] - standard.colour[kY]) * 100.0;
}

double delta_z(const SpectrumRecord& standard, const SpectrumRecord& sample)
{
    return (sample.colour[kZ] - standard.colour[kZ]) * 100.0;
}
