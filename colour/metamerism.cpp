#include "colour/metamerism.h"

#include "colour/cielab.h"
#include "colour/tristimulus.h"

#include <cmath>

namespace {

// The four tristimulus blocks: standard and sample under the reference and the test illuminant.
struct MetamerismBlocks {
    TristimulusBlock standard_ref, sample_ref, standard_test, sample_test;
};

bool blocks(const SpectrumRecord* sample, const SpectrumRecord* standard, const ColourConditions& cc,
            MetamerismBlocks& b)
{
    if (!sample || !standard || !cc.illuminant || !cc.observer || !cc.mi_illuminant ||
        cc.mi_illuminant == cc.illuminant)
        return false;
    return tristimulus_block(standard, cc.illuminant, cc.observer, b.standard_ref, cc.weighting) &&
           tristimulus_block(sample, cc.illuminant, cc.observer, b.sample_ref, cc.weighting) &&
           tristimulus_block(standard, cc.mi_illuminant, cc.observer, b.standard_test, cc.weighting) &&
           tristimulus_block(sample, cc.mi_illuminant, cc.observer, b.sample_test, cc.weighting);
}

double distance(const Lab& p, const Lab& q)
{
    const double dl = p.L - q.L, da = p.a - q.a, db = p.b - q.b;
    return std::sqrt(dl * dl + da * da + db * db);
}

} // namespace

double metamerism_additive(const SpectrumRecord* sample, const SpectrumRecord* standard, const ColourConditions& cc)
{
    MetamerismBlocks b;
    if (!blocks(sample, standard, cc, b))
        return kNotAvailable;
    const Lab std_ref = xyz_to_lab(b.standard_ref), smp_ref = xyz_to_lab(b.sample_ref);
    const Lab std_test = xyz_to_lab(b.standard_test), smp_test = xyz_to_lab(b.sample_test);
    const Lab d_ref{smp_ref.L - std_ref.L, smp_ref.a - std_ref.a, smp_ref.b - std_ref.b};
    const Lab d_test{smp_test.L - std_test.L, smp_test.a - std_test.a, smp_test.b - std_test.b};
    return finite_or_not_available(distance(d_test, d_ref));
}

double metamerism_multiplicative(const SpectrumRecord* sample, const SpectrumRecord* standard,
                                 const ColourConditions& cc)
{
    MetamerismBlocks b;
    if (!blocks(sample, standard, cc, b))
        return kNotAvailable;
    TristimulusBlock corrected = b.standard_test;  // its white stays that of the test summation
    for (int i = 0; i < 3; ++i) {
        if (b.standard_ref[i] == 0.0)
            return kNotAvailable;
        corrected[i] *= b.sample_ref[i] / b.standard_ref[i];
    }
    return finite_or_not_available(distance(xyz_to_lab(b.sample_test), xyz_to_lab(corrected)));
}
