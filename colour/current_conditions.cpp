// The specified colour operations that work under the conditions now in force: each builds the
// conditions from the settings and the colour selections here, at one place, and calls the
// formula that takes them explicitly. Nothing else in the colour layer reads process-wide state.
#include "colour/colour_conditions.h"

#include "base/settings.h"
#include "colour/colour_selections.h"
#include "colour/delta_e.h"
#include "colour/density.h"
#include "colour/display_colour.h"
#include "colour/effect_colour.h"
#include "colour/en410.h"
#include "colour/fluorescence.h"
#include "colour/hiding_power.h"
#include "colour/illuminant.h"
#include "colour/metamerism.h"
#include "colour/qc_judgement.h"
#include "colour/record_colour.h"
#include "colour/secondary_pairs.h"
#include "colour/strength.h"
#include "colour/synthetic_spectrum.h"
#include "colour/tolerance.h"
#include "colour/whiteness.h"
#include "colour/yellowness.h"

ColourConditions current_colour_conditions()
{
    const Settings& s = settings();
    const ColourSelections& sel = colour_selections();
    ColourConditions c;
    c.illuminant = sel.illuminant;
    c.observer = sel.observer;
    c.mi_illuminant = sel.mi_illuminant;
    c.d65 = sel.d65;
    c.c = sel.c;
    c.cmc = {s.decmc_l, s.decmc_c};
    c.cmc_tolerance_factor = s.decmc_cf;
    c.ellipse_projection = s.ellipse_proj != 0;
    c.tolerance_eab = s.tolerance_eab;
    c.tolerance_ecmc = s.tolerance_ecmc;
    c.tolerance_e94 = s.tolerance_e94;
    c.tolerance_e2000 = s.tolerance_e2000;
    // "Correct all" wins over "Sample correction".
    c.correction = s.correct_all         ? CorrectionMode::FromStandard
                   : s.sample_correction ? CorrectionMode::SampleToStandard
                                         : CorrectionMode::OwnRecord;
    c.current_standard = sel.current_standard;
    c.din99 = din99_weights();
    c.wavelength = s.wavelength;
    c.weighting = weighting_from_code(s.weighting);
    return c;
}


Din99 lab_to_din99(const Lab& lab)
{
    return lab_to_din99(lab, din99_weights());
}

double delta_e_cmc(const SpectrumRecord& standard, const SpectrumRecord& sample)
{
    return delta_e_cmc(standard, sample, current_colour_conditions().cmc);
}

double delta_e_cmc(const Lab* standard, const Lab* sample)
{
    return delta_e_cmc(standard, sample, current_colour_conditions().cmc);
}

bool sample_passes(const SpectrumRecord* standard, const SpectrumRecord* sample)
{
    return sample_passes(standard, sample, current_colour_conditions());
}

int cmc_tolerance_outline(std::span<OutlinePoint> points, int count, const Lab& standard, const Lab& sample,
                          double tolerance)
{
    return cmc_tolerance_outline(points, count, standard, sample, tolerance, current_colour_conditions());
}

int ab_tolerance_outline(std::span<OutlinePoint> points, int count, const Lab& standard, const Lab& sample,
                         double tolerance)
{
    return ab_tolerance_outline(points, count, standard, sample, tolerance, current_colour_conditions());
}

int record_lab(const SpectrumRecord* record, Lab& lab)
{
    return record_lab(record, lab, current_colour_conditions());
}

int record_xyy(const SpectrumRecord* record, double& x, double& y, double& Y)
{
    return record_xyy(record, x, y, Y, current_colour_conditions());
}

void record_colour_compute(SpectrumRecord* record)
{
    record_colour_compute(record, current_colour_conditions());
}

void lab_correction_apply(const SpectrumRecord& record, Lab& lab)
{
    lab_correction_apply(record, lab, current_colour_conditions());
}

uint32_t record_web_colour(const SpectrumRecord* record)
{
    return record_web_colour(record, colour_selections().d65);
}

uint32_t lab_display_colour(const Lab& lab)
{
    return lab_display_colour(lab, current_colour_conditions());
}

uint32_t spectral_colour(int lambda)
{
    return spectral_colour(lambda, colour_selections().observer);
}

LocusPoint spectral_locus_xy(int lambda)
{
    return spectral_locus_xy(lambda, colour_selections().observer);
}

int spectrum_from_xyz(Measurement* m, const double* xyz)
{
    return spectrum_from_xyz(m, xyz, current_colour_conditions());
}

int spectrum_from_lab(Measurement* m, const Lab* lab)
{
    return spectrum_from_lab(m, lab, current_colour_conditions());
}

int spectrum_adjust_to_xyz(SpectrumRecord* record, const double* target_xyz)
{
    return spectrum_adjust_to_xyz(record, target_xyz, current_colour_conditions());
}

bool illuminant_to_record(SpectrumRecord& record)
{
    return illuminant_to_record(record, colour_selections().illuminant);
}

int uv_split(SpectrumRecord* a, SpectrumRecord* b)
{
    return uv_split(a, b, settings().uv_scale);
}

int uv_rescale(SpectrumRecord* record, double new_scale)
{
    const int result = uv_rescale(record, settings().uv_scale, new_scale);
    if (result == 0)
        settings().uv_scale = new_scale;
    return result;
}

// ---- whiteness and yellowness -------------------------------------------------------------

double cie_whiteness(const SpectrumRecord* record)
{
    return cie_whiteness(record, current_colour_conditions());
}

double cie_whiteness_unlimited(const SpectrumRecord* record)
{
    return cie_whiteness_unlimited(record, current_colour_conditions());
}

double cie_tint(const SpectrumRecord* record)
{
    return cie_tint(record, current_colour_conditions());
}

double whiteness_d65_10(const SpectrumRecord* record)
{
    return whiteness_d65_10(record, current_colour_conditions());
}

double whiteness_c_2(const SpectrumRecord* record)
{
    return whiteness_c_2(record, current_colour_conditions());
}

double berger_whiteness(const SpectrumRecord* record)
{
    return berger_whiteness(record, current_colour_conditions());
}

double gost16873_whiteness(const SpectrumRecord* record)
{
    return gost16873_whiteness(record, current_colour_conditions());
}

double yellowness_e313_00(const SpectrumRecord* record)
{
    return yellowness_e313_00(record, current_colour_conditions());
}

double yellowness_e313_73(const SpectrumRecord* record)
{
    return yellowness_e313_73(record, current_colour_conditions());
}

double yellowness_d1925(const SpectrumRecord* record)
{
    return yellowness_d1925(record, current_colour_conditions());
}

// ---- strength, hiding power, density ------------------------------------------------------

double strength_at_wavelength(const SpectrumRecord* standard, const SpectrumRecord* sample)
{
    return strength_at_wavelength(standard, sample, settings().wavelength);
}

double strength_at_wavelength_corrected(const SpectrumRecord* standard, const SpectrumRecord* sample)
{
    return strength_at_wavelength_corrected(standard, sample, settings().wavelength);
}

double strength_iso787_26(Measurement* m)
{
    return strength_iso787_26(m, current_colour_conditions());
}

double contrast_ratio_d2805(const Measurement* m)
{
    return contrast_ratio_d2805(m, current_colour_conditions());
}

double hiding_power_d2805(const Measurement* m)
{
    return hiding_power_d2805(m, current_colour_conditions());
}

double hiding_power_gost8784(const Measurement* m)
{
    return hiding_power_gost8784(m, current_colour_conditions());
}

double density_at_wavelength(const SpectrumRecord* record)
{
    return density_at_wavelength(record, settings().wavelength);
}

double density_at_wavelength_relative(const SpectrumRecord* standard, const SpectrumRecord* sample)
{
    return density_at_wavelength_relative(standard, sample, settings().wavelength);
}

// ---- metamerism, effect colours, EN 410 ---------------------------------------------------

double metamerism_additive(const SpectrumRecord* sample, const SpectrumRecord* standard)
{
    return metamerism_additive(sample, standard, current_colour_conditions());
}

double metamerism_multiplicative(const SpectrumRecord* sample, const SpectrumRecord* standard)
{
    return metamerism_multiplicative(sample, standard, current_colour_conditions());
}

double flop_index(const SpectrumRecord* record)
{
    return flop_index(record, current_colour_conditions());
}

double visual_colour_index(const SpectrumRecord* standard, const SpectrumRecord* sample)
{
    return visual_colour_index(standard, sample, current_colour_conditions());
}

double delta_e_effect(const SpectrumRecord* standard, SpectrumRecord* sample)
{
    return delta_e_effect(standard, sample, current_colour_conditions());
}

double delta_e_effect_total(const SpectrumRecord* standard, const SpectrumRecord* sample)
{
    return delta_e_effect_total(standard, sample, current_colour_conditions());
}

double en410_colour_rendering(const SpectrumRecord* record)
{
    return en410_colour_rendering(record, current_colour_conditions());
}

// ---- illuminant/observer pairs ------------------------------------------------------------

std::vector<ColourConditions> setting_pair_conditions(const ColourConditions& primary, std::string* error)
{
    std::vector<IlluminantObserverPair> secondary;
    std::string why;
    if (!parse_pairs(settings().secondary_pairs, kMaxSecondaryPairs, secondary, why)) {
        secondary.clear();
        if (error)
            *error = "Secondary pairs: " + why;
    } else if (error) {
        error->clear();
    }
    return pair_conditions(primary, secondary);
}

std::vector<ColourConditions> current_pair_conditions(std::string* error)
{
    return setting_pair_conditions(current_colour_conditions(), error);
}
