#include "colour/record_colour.h"

#include "colour/cielab.h"
#include "colour/illuminant.h"
#include "colour/stated_conditions.h"
#include "colour/tristimulus.h"
#include "measure/measurement.h"

#include <cmath>
#include <limits>

namespace {

// The record whose correction applies and the sign it is applied with; none when no correction.
struct CorrectionSource {
    const SpectrumRecord* source;
    double sign;
};

CorrectionSource correction_source(const SpectrumRecord& record, const ColourConditions& cc)
{
    const SpectrumRecord* standard = cc.current_standard;
    switch (cc.correction) {
    case CorrectionMode::FromStandard:
        return {standard, 1.0};
    case CorrectionMode::OwnRecord:
        return {&record, 1.0};
    case CorrectionMode::SampleToStandard:
        // The standard is shown as measured, samples lose the standard's offset.
        if (&record == standard)
            return {nullptr, 0.0};
        return {standard, -1.0};
    }
    return {nullptr, 0.0};
}

bool inputs_present(const SpectrumRecord* record, const ColourConditions& cc)
{
    return record && record->header.owner && cc.illuminant && cc.observer;
}

// The tristimulus block of a colour-only record: its stated L*a*b* under the stated white, NaN
// where the stated illuminant or observer is not in the lists.
TristimulusBlock stated_block(const StatedColour& colour)
{
    TristimulusBlock block;
    block.fill(std::numeric_limits<double>::quiet_NaN());
    stated_xyz(colour, block[0], block[1], block[2]);
    if (const StatedLookup stated = stated_lookup(colour); stated.known()) {
        const double* white = stored_white(*stated.illuminant, stated.observer);
        block[3] = white[0];
        block[4] = white[1];
        block[5] = white[2];
    }
    return block;
}

} // namespace

bool lab_correction_is_zero(const double* correction)
{
    if (!correction)
        return true;
    return std::fabs(correction[0]) + std::fabs(correction[1]) + std::fabs(correction[2]) <= kNearZero;
}

void lab_correction_apply(const SpectrumRecord& record, Lab& lab, const ColourConditions& cc)
{
    const CorrectionSource c = correction_source(record, cc);
    if (!c.source || lab_correction_is_zero(c.source->correction.data()))
        return;
    lab.L += c.sign * c.source->correction[0];
    lab.a += c.sign * c.source->correction[1];
    lab.b += c.sign * c.source->correction[2];
}

int record_lab(const SpectrumRecord* record, Lab& lab, const ColourConditions& cc)
{
    lab = {0.0, 0.0, 0.0};
    if (!inputs_present(record, cc))
        return 0;
    // A colour-only record is its stated colour, whatever the conditions.
    if (const std::optional<StatedColour> stated = stated_colour(*record)) {
        lab = {stated->L, stated->a, stated->b};
        return 1;
    }
    TristimulusBlock block;
    tristimulus_compute(record, block, cc.illuminant, cc.observer, cc.weighting);
    lab = xyz_to_lab(block);
    lab_correction_apply(*record, lab, cc);
    return std::isfinite(lab.L) && std::isfinite(lab.a) && std::isfinite(lab.b) ? 1 : 0;
}

int record_xyy(const SpectrumRecord* record, double& x, double& y, double& Y, const ColourConditions& cc)
{
    x = y = Y = 0.0;
    if (!inputs_present(record, cc))
        return 0;
    TristimulusBlock block;
    if (const std::optional<StatedColour> stated = stated_colour(*record))
        block = stated_block(*stated);
    else
        tristimulus_compute(record, block, cc.illuminant, cc.observer, cc.weighting);
    const Xyy c = xyz_to_xyy(block[0], block[1], block[2]);
    x = c.x;
    y = c.y;
    Y = c.Y;
    return 1;
}

void record_colour_compute(SpectrumRecord* record, const ColourConditions& cc)
{
    if (!record)
        return;
    double* out = record->colour.data();
    const std::optional<StatedColour> stated = stated_colour(*record);
    TristimulusBlock block;
    if (stated)
        block = stated_block(*stated);
    else
        tristimulus_compute(record, block, cc.illuminant, cc.observer, cc.weighting);
    for (int i = 0; i < 6; ++i)
        out[kX + i] = block[i];

    const Xyy c = xyz_to_xyy(block[0], block[1], block[2]);
    out[kx] = c.x;
    out[ky] = c.y;
    out[kxyY] = c.Y;

    Lab lab = stated ? Lab{stated->L, stated->a, stated->b} : xyz_to_lab(block);
    const Lab hunter = xyz_to_hunter(block);  // from the uncorrected block
    out[kHunterL] = hunter.L;
    out[kHunterA] = hunter.a;
    out[kHunterB] = hunter.b;

    if (!stated)
        lab_correction_apply(*record, lab, cc);
    out[kL] = lab.L;
    out[kA] = lab.a;
    out[kB] = lab.b;
    out[kLchL] = lab.L;
    out[kC] = std::sqrt(lab.a * lab.a + lab.b * lab.b);
    out[kH] = hue_degrees(lab.a, lab.b);

    const Din99 d = lab_to_din99(lab, cc.din99);
    out[kL99] = d.L99;
    out[kC99] = d.C99;
    out[kH99] = d.h99;
    out[kA99] = d.a99;
    out[kB99] = d.b99;
}
