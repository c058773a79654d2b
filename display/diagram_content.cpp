#include "display/diagram_content.h"

#include "colour/delta_e.h"
#include "colour/record_colour.h"
#include "measure/measurement.h"
#include "measure/tolerance_set.h"

#include <algorithm>
#include <cmath>

std::vector<SpectrumRecord*> diagram_spectra(const SpectrumRecord* standard, SpectrumRecord* sample,
                                             NodeRange<SpectrumRecord> selection)
{
    std::vector<SpectrumRecord*> out;
    for (SpectrumRecord* s : selection)
        if (s != standard)
            out.push_back(s);
    if (sample && sample != standard && std::find(out.begin(), out.end(), sample) == out.end())
        out.push_back(sample);
    return out;
}

DiagramTolerance diagram_tolerance(const Measurement* standard, const ColourConditions& cc)
{
    if (standard && standard->tolerances[0] > kNearZero) {
        const double limit = standard->tolerances[0];
        switch (standard->tolerance_formula) {
        case 0: return {ToleranceForm::Eab, limit};
        case 1: return {ToleranceForm::Ecmc, limit};
        case 2: return {ToleranceForm::E94, limit};
        case 3: {
            const ToleranceSet set = tolerance_set(*standard);
            return {ToleranceForm::E2000, limit, set.kl, set.kc, set.kh};
        }
        default: return {};
        }
    }
    if (cc.tolerance_e2000 > kNearZero)
        return {ToleranceForm::E2000, cc.tolerance_e2000};
    if (cc.tolerance_e94 > kNearZero)
        return {ToleranceForm::E94, cc.tolerance_e94};
    if (cc.tolerance_ecmc > kNearZero)
        return {ToleranceForm::Ecmc, cc.tolerance_ecmc};
    if (cc.tolerance_eab > kNearZero)
        return {ToleranceForm::Eab, cc.tolerance_eab};
    return {};
}

DeltaEFunction diagram_delta_e(const DiagramTolerance& tolerance)
{
    switch (tolerance.form) {
    case ToleranceForm::E94:
        return [](const Lab& standard, const Lab& sample) { return delta_e_94(&standard, &sample); };
    case ToleranceForm::E2000:
        return [f = De2000Factors{tolerance.kl, tolerance.kc, tolerance.kh}](const Lab& standard, const Lab& sample) {
            return delta_e_2000(standard, sample, f);
        };
    default:
        return {};
    }
}

bool diagram_lab(const SpectrumRecord* record, Lab& lab, const ColourConditions& cc)
{
    return record_lab(record, lab, cc) == 1 && std::isfinite(lab.L) && std::isfinite(lab.a) && std::isfinite(lab.b);
}
