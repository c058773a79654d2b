#include "display/diagram_content.h"

#include "colour/delta_e.h"
#include "colour/qc_judgement.h"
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
    const ToleranceSet set = tolerance_for(standard, cc);
    if (set.limit <= kNearZero)
        return {};
    DiagramTolerance t{ToleranceForm::None, set.limit, set.kl, set.kc, set.kh, set.cmc_l, set.cmc_c};
    switch (set.formula) {
    case ToleranceFormula::Eab: t.form = ToleranceForm::Eab; break;
    case ToleranceFormula::Cmc: t.form = ToleranceForm::Ecmc; break;
    case ToleranceFormula::E94: t.form = ToleranceForm::E94; break;
    case ToleranceFormula::E2000: t.form = ToleranceForm::E2000; break;
    default: return {};
    }
    return t;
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
