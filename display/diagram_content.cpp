#include "display/diagram_content.h"

#include "colour/record_colour.h"
#include "measure/measurement.h"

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
        switch (standard->tolerance_formula) {
        case 0: return {ToleranceForm::Eab, standard->tolerances[0]};
        case 1: return {ToleranceForm::Ecmc, standard->tolerances[0]};
        default: return {};
        }
    }
    if (cc.tolerance_ecmc > kNearZero)
        return {ToleranceForm::Ecmc, cc.tolerance_ecmc};
    if (cc.tolerance_eab > kNearZero)
        return {ToleranceForm::Eab, cc.tolerance_eab};
    return {};
}

bool diagram_lab(const SpectrumRecord* record, Lab& lab, const ColourConditions& cc)
{
    return record_lab(record, lab, cc) == 1 && std::isfinite(lab.L) && std::isfinite(lab.a) && std::isfinite(lab.b);
}
