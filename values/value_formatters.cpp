// Formatters of the catalogue rows, by family: stored fields, indices of one record, differences
// against the standard, direction words, reading statistics, multi-spectrum test methods, texts
// and the rows with rules of their own. A blank cell is a return of 0; a value the engine cannot
// compute prints "---" (the stored fields print what the colour block holds).
#include "values/value_formatters.h"

#include "base/encoding.h"
#include "base/text_catalogue.h"
#include "collections/collections.h"
#include "colour/brightness.h"
#include "colour/colour_fastness.h"
#include "colour/delta_e.h"
#include "colour/density.h"
#include "colour/din53235.h"
#include "colour/display_colour.h"
#include "colour/effect_colour.h"
#include "colour/en410.h"
#include "colour/hiding_power.h"
#include "colour/hunter_tomato.h"
#include "colour/illuminant.h"
#include "colour/metamerism.h"
#include "colour/observer.h"
#include "colour/rmsd.h"
#include "colour/stated_conditions.h"
#include "colour/strength.h"
#include "colour/tolerance.h"
#include "colour/transmission.h"
#include "colour/whiteness.h"
#include "colour/yellowness.h"
#include "measure/condition_text.h"
#include "measure/measurement.h"
#include "values/value_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <limits>

namespace {

using Rec = const SpectrumRecord*;
using Ctx = const ValueContext&;
using Out = std::span<char16_t>;

// An engine result that is a number to show: not NaN and not infinite (a logarithm or quotient
// of 0 has no value to print).
bool shown(double v)
{
    return std::isfinite(v);
}

// Prints "%.<precision>f" of v, or "---" when v is not a number to show.
int print_value(Out out, double v, int precision)
{
    ValueText t(out);
    if (shown(v))
        t.add_fixed(v, precision);
    else
        t.add(u"---");
    return t.size();
}

int print_fixed(Out out, double v, int precision)
{
    ValueText t(out);
    t.add_fixed(v, precision);
    return t.size();
}

int blank(Out out)
{
    return ValueText(out).size();
}

// A difference is shown when both records exist and differ.
bool pair(Rec standard, Rec target)
{
    return standard && target && standard != target;
}

std::u16string_view owner_name(const SpectrumRecord* r)
{
    return r && r->header.owner ? name_view(r->header.owner->header.name) : std::u16string_view();
}

// ---- field: one stored number of the target -----------------------------------------------

template <int Index, int Precision>
int field_colour(Out out, Ctx, Rec, SpectrumRecord* target)
{
    return target ? print_fixed(out, target->colour[Index], Precision) : blank(out);
}

template <int Index>
int field_colour_percent(Out out, Ctx, Rec, SpectrumRecord* target)
{
    return target ? print_fixed(out, target->colour[Index] * 100.0, 2) : blank(out);
}

int field_points(Out out, Ctx, Rec, SpectrumRecord* target)
{
    if (!target)
        return blank(out);
    ValueText t(out);
    t.add_format("%d", target->point_count);
    return t.size();
}

int field_temperature(Out out, Ctx, Rec, SpectrumRecord* target)
{
    return target ? print_fixed(out, target->temperature, 2) : blank(out);
}

int field_humidity(Out out, Ctx, Rec, SpectrumRecord* target)
{
    return target ? print_fixed(out, target->humidity, 2) : blank(out);
}

int field_gloss(Out out, Ctx, Rec, SpectrumRecord* target)
{
    return target ? print_fixed(out, target->gloss, 2) : blank(out);
}

// The aperture is stored in tenths of a millimetre.
int field_aperture(Out out, Ctx, Rec, SpectrumRecord* target)
{
    return target ? print_fixed(out, target->aperture / 10.0, 1) : blank(out);
}

// ---- index: an engine operation of the target alone -------------------------------------------

template <double (*Op)(Rec, const ColourConditions&), int Precision = 2>
int index_row(Out out, Ctx ctx, Rec, SpectrumRecord* target)
{
    return target ? print_value(out, Op(target, ctx.cc), Precision) : blank(out);
}

// Operations of the effect-colour layer report a missing measurement geometry with -1, which no
// flop index, ΔEeff or RMSD can be: shown as not available.
double unless_minus_one(double v)
{
    return v == -1.0 ? std::numeric_limits<double>::quiet_NaN() : v;
}

double op_iso_brightness(Rec r, const ColourConditions&) { return brightness_r457(r); }
double op_cie_wi(Rec r, const ColourConditions& cc) { return cie_whiteness(r, cc); }
double op_cie_wi_raw(Rec r, const ColourConditions& cc) { return cie_whiteness_unlimited(r, cc); }
double op_cie_t(Rec r, const ColourConditions& cc) { return cie_tint(r, cc); }
double op_berger(Rec r, const ColourConditions& cc) { return berger_whiteness(r, cc); }
double op_e313_wi(Rec r, const ColourConditions& cc) { return whiteness_d65_10(r, cc); }
double op_iso_11476(Rec r, const ColourConditions& cc) { return whiteness_c_2(r, cc); }
double op_gost_30116(Rec r, const ColourConditions&) { return mean_reflectance_400_700(r); }
double op_gost_16873(Rec r, const ColourConditions& cc) { return gost16873_whiteness(r, cc); }
double op_gost_30113(Rec r, const ColourConditions&) { return brightness_gost30113(r); }
double op_d1925(Rec r, const ColourConditions& cc) { return yellowness_d1925(r, cc); }
double op_e313_00(Rec r, const ColourConditions& cc) { return yellowness_e313_00(r, cc); }
double op_e313_73(Rec r, const ColourConditions& cc) { return yellowness_e313_73(r, cc); }
double op_od(Rec r, const ColourConditions&) { return density_mean(r); }
double op_od_wl(Rec r, const ColourConditions& cc) { return density_at_wavelength(r, cc.wavelength); }
double op_od_max(Rec r, const ColourConditions&) { return density_max(r); }
template <DensityStatus S>
double op_od_status(Rec r, const ColourConditions&) { return density_status(r, S); }
template <TomatoScore S>
double op_tomato(Rec r, const ColourConditions&) { return hunter_tomato_score(r, S); }
double op_en410_tau(Rec r, const ColourConditions&) { return en410_light_transmittance(r); }
double op_en410_rho(Rec r, const ColourConditions&) { return en410_light_reflectance(r); }
double op_en410_ra(Rec r, const ColourConditions& cc) { return en410_colour_rendering(r, cc); }
double op_en410_uv(Rec r, const ColourConditions&) { return en410_uv_transmittance(r); }
double op_fi(Rec r, const ColourConditions& cc) { return unless_minus_one(flop_index(r, cc)); }

// ---- difference: an engine operation of (standard, target) ------------------------------------

template <double (*Op)(Rec, SpectrumRecord*, const ColourConditions&), int Scale = 1>
int difference_row(Out out, Ctx ctx, Rec standard, SpectrumRecord* target)
{
    if (!pair(standard, target))
        return blank(out);
    return print_value(out, Op(standard, target, ctx.cc) * Scale, 2);
}

using Cc = const ColourConditions&;
double op_decmc(Rec s, SpectrumRecord* t, Cc cc) { return delta_e_cmc(*s, *t, cc.cmc); }
double op_deab(Rec s, SpectrumRecord* t, Cc) { return delta_e_ab(*s, *t); }
double op_dl(Rec s, SpectrumRecord* t, Cc) { return delta_l(*s, *t); }
double op_dc(Rec s, SpectrumRecord* t, Cc) { return delta_c(*s, *t); }
double op_dh(Rec s, SpectrumRecord* t, Cc) { return delta_h(*s, *t); }
double op_da(Rec s, SpectrumRecord* t, Cc) { return delta_a(*s, *t); }
double op_db(Rec s, SpectrumRecord* t, Cc) { return delta_b(*s, *t); }
double op_de2000(Rec s, SpectrumRecord* t, Cc) { return delta_e_2000(*s, *t); }
double op_de99(Rec s, SpectrumRecord* t, Cc) { return delta_e_99(*s, *t); }
double op_de94(Rec s, SpectrumRecord* t, Cc) { return delta_e_94(*s, *t); }
double op_dx(Rec s, SpectrumRecord* t, Cc) { return delta_x(*s, *t); }
double op_dy(Rec s, SpectrumRecord* t, Cc) { return delta_y(*s, *t); }
double op_dz(Rec s, SpectrumRecord* t, Cc) { return delta_z(*s, *t); }
double op_sum_strength(Rec s, SpectrumRecord* t, Cc) { return strength_sum(s, t); }
double op_wsum_strength(Rec s, SpectrumRecord* t, Cc) { return strength_wsum(s, t); }
double op_swl_wl(Rec s, SpectrumRecord* t, Cc cc) { return strength_at_wavelength(s, t, cc.wavelength); }
double op_swl_basf(Rec s, SpectrumRecord* t, Cc cc) { return strength_at_wavelength_corrected(s, t, cc.wavelength); }
double op_vci(Rec s, SpectrumRecord* t, Cc cc) { return unless_minus_one(visual_colour_index(s, t, cc)); }
double op_odrel(Rec s, SpectrumRecord* t, Cc) { return density_mean_relative(s, t); }
double op_odrel_wl(Rec s, SpectrumRecord* t, Cc cc) { return density_at_wavelength_relative(s, t, cc.wavelength); }
double op_odrel_max(Rec s, SpectrumRecord* t, Cc) { return density_max_relative(s, t); }
template <DensityStatus S>
double op_odrel_status(Rec s, SpectrumRecord* t, Cc) { return density_status_relative(s, t, S); }
double op_a05_def(Rec s, SpectrumRecord* t, Cc) { return iso105_a05_delta_e(s, t); }
double op_a05_gsc(Rec s, SpectrumRecord* t, Cc) { return iso105_a05_grade(s, t); }
double op_a04_degs(Rec s, SpectrumRecord* t, Cc) { return iso105_a04_delta_e(s, t); }
double op_a04_ssr(Rec s, SpectrumRecord* t, Cc) { return iso105_a04_grade(s, t); }
double op_deeff_total(Rec s, SpectrumRecord* t, Cc cc) { return unless_minus_one(delta_e_effect_total(s, t, cc)); }
double op_rmsd(Rec s, SpectrumRecord* t, Cc) { return rmsd(s, t); }
double op_rmsd_multi(Rec s, SpectrumRecord* t, Cc) { return unless_minus_one(rmsd_multi_angle(s, t)); }

// ---- direction: the signed difference and a word chosen by its sign ---------------------------

// The shift words of the direction rows by sign (zero or more, less), as text keys.
constexpr const char* kShiftWords[][2] = {{"ShiftLighter", "ShiftDarker"},
                                          {"ShiftBrighter", "ShiftDuller"},
                                          {"ShiftRedder", "ShiftGreener"},
                                          {"ShiftYellower", "ShiftBluer"}};

template <double (*Op)(Rec, SpectrumRecord*, const ColourConditions&), int Words>
int direction_row(Out out, Ctx ctx, Rec standard, SpectrumRecord* target)
{
    if (!pair(standard, target))
        return blank(out);
    const double v = Op(standard, target, ctx.cc);
    ValueText t(out);
    // "%+.2f": a sign always, the minus of a negative zero kept.
    if (!std::signbit(v))
        t.add(u"+");
    t.add_fixed(v, 2);
    t.add(u" ");
    t.add(utf8_to_utf16(text(kShiftWords[Words][v >= 0.0 ? 0 : 1])));
    return t.size();
}

// ---- statistics: the target's reading statistics by its reading count -------------------------
// reading_statistics: dEab, dEcmc, MCDMEab, MCDMEcmc, sEab, sEcmc.

enum class Readings { Average, Twenty, OfAverage };

template <int Index, Readings When, int Factor = 1>
int statistics_row(Out out, Ctx, Rec, SpectrumRecord* target)
{
    if (!target)
        return blank(out);
    const int n = target->reading_count;
    const bool applies = When == Readings::Average ? n >= 2 : When == Readings::Twenty ? n >= 20 : n < 0;
    if (!applies)
        return blank(out);
    return print_value(out, target->reading_statistics[Index] * Factor, 2);
}

// ---- method: values of multi-spectrum test methods, from the target's owner -------------------

// The target's owner when its method name (the comment) is `method` and its spectrum count is at
// least `min_spectra` (exactly that many with `exact`); else none.
Measurement* method_owner(SpectrumRecord* target, std::u16string_view method, int min_spectra, bool exact = false)
{
    if (!target || !target->header.owner)
        return nullptr;
    Measurement* m = target->header.owner;
    if (name_view(m->comment, kCommentCapacity) != method)
        return nullptr;
    const int n = m->spectrum_count();
    if (exact ? n != min_spectra : n < min_spectra)
        return nullptr;
    return m;
}

int d2805_contrast(Out out, Ctx ctx, Rec, SpectrumRecord* target)
{
    const Measurement* m = method_owner(target, u"ASTM D2805", 2);
    return m ? print_value(out, contrast_ratio_d2805(m, ctx.cc), 2) : blank(out);
}

int d2805_spreading(Out out, Ctx, Rec, SpectrumRecord* target)
{
    const Measurement* m = method_owner(target, u"ASTM D2805", 3);
    return m ? print_value(out, spreading_rate_d2805(m), 2) : blank(out);
}

int d2805_hiding(Out out, Ctx ctx, Rec, SpectrumRecord* target)
{
    const Measurement* m = method_owner(target, u"ASTM D2805", 3);
    return m ? print_value(out, hiding_power_d2805(m, ctx.cc), 2) : blank(out);
}

int gost8784_thickness(Out out, Ctx, Rec, SpectrumRecord* target)
{
    const Measurement* m = method_owner(target, u"GOST 8784-75", 2);
    return m ? print_value(out, m->custom_values[0], 2) : blank(out);
}

int gost8784_hiding(Out out, Ctx ctx, Rec, SpectrumRecord* target)
{
    const Measurement* m = method_owner(target, u"GOST 8784-75", 2);
    return m ? print_value(out, hiding_power_gost8784(m, ctx.cc), 2) : blank(out);
}

int gost8874_t(Out out, Ctx, Rec, SpectrumRecord* target)
{
    const Measurement* m = method_owner(target, u"GOST 8874-80", 2);
    return m ? print_value(out, whiteness_loss_gost8874(m), 2) : blank(out);
}

int gost8874_o(Out out, Ctx, Rec, SpectrumRecord* target)
{
    const Measurement* m = method_owner(target, u"GOST 8874-80", 2);
    return m ? print_value(out, whiteness_ratio_gost8874(m), 2) : blank(out);
}

// A custom value truncated to an integer, as C's conversion does; values outside the int range
// (which no depth of shade or wavelength has) give 0 rather than undefined behaviour.
int truncated(double v)
{
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return 0;
    return static_cast<int>(v);
}

int din53235_intensity(Out out, Ctx, Rec, SpectrumRecord* target)
{
    const Measurement* m = method_owner(target, u"DIN 53235", 0);
    if (!m)
        return blank(out);
    ValueText t(out);
    t.add_format("1/%d", truncated(m->custom_values[0]));
    return t.size();
}

int din53235_deviation_row(Out out, Ctx, Rec, SpectrumRecord* target)
{
    const Measurement* m = method_owner(target, u"DIN 53235", 0);
    if (!m)
        return blank(out);
    const double* c = target->colour.data();
    return print_value(out, din53235_deviation(c[kX], c[kY], c[kZ], truncated(m->custom_values[0])), 3);
}

int swl_strength(Out out, Ctx, Rec standard, SpectrumRecord* target)
{
    const Measurement* m = standard ? nullptr : method_owner(target, u"SWL", 2);
    return m ? print_value(out, strength_swl(m), 2) : blank(out);
}

int swl_wavelength(Out out, Ctx, Rec standard, SpectrumRecord* target)
{
    const Measurement* m = standard ? nullptr : method_owner(target, u"SWL", 2);
    if (!m)
        return blank(out);
    ValueText t(out);
    t.add_format("%d", truncated(m->custom_values[2]));
    return t.size();
}

int iso787_26_strength(Out out, Ctx ctx, Rec, SpectrumRecord* target)
{
    Measurement* m = method_owner(target, u"ISO 787-26", 3, true);
    if (!m || !m->linked_standard)
        return blank(out);
    // The operation keeps its result in the third custom value; that value is shown.
    strength_iso787_26(m, ctx.cc);
    return print_value(out, m->custom_values[2], 2);
}

int haze_row(Out out, Ctx, Rec, SpectrumRecord* target)
{
    const Measurement* m = method_owner(target, u"Haze", 3);
    return m ? print_value(out, haze(m), 2) : blank(out);
}

// X of GOST 33778 from three spectra.
double gost33778_x(const std::array<const SpectrumRecord*, 3>& s)
{
    return gost33778_ratio(s[0], s[1], s[2]);
}

// The three spectra of a "GOST 33778" owner, in stored order; false when the owner is not one.
bool gost33778_set(const SpectrumRecord* r, std::array<const SpectrumRecord*, 3>& s)
{
    const Measurement* m = r ? r->header.owner : nullptr;
    if (!m || name_view(m->comment, kCommentCapacity) != u"GOST 33778" || m->spectrum_count() != 3)
        return false;
    for (int i = 0; i < 3; ++i)
        s[i] = m->spectra[i];
    return true;
}

int gost33778_x_row(Out out, Ctx ctx, Rec, SpectrumRecord* target)
{
    if (!target)
        return blank(out);
    std::array<const SpectrumRecord*, 3> s{};
    if (!gost33778_set(target, s)) {
        // The first three selected spectra with an owner, oldest owner first.
        int n = 0;
        for (const SpectrumRecord* r : ctx.selection) {
            if (n == 3)
                break;
            if (r && r->header.owner)
                s[n++] = r;
        }
        if (n < 3)
            return blank(out);
        std::stable_sort(s.begin(), s.end(), [](const SpectrumRecord* a, const SpectrumRecord* b) {
            return a->header.owner->header.created < b->header.owner->header.created;
        });
    }
    return print_value(out, gost33778_x(s), 1);
}

int gost33778_y_row(Out out, Ctx, Rec standard, SpectrumRecord* target)
{
    std::array<const SpectrumRecord*, 3> of_target{}, of_standard{};
    if (!pair(standard, target) || !gost33778_set(target, of_target) || !gost33778_set(standard, of_standard))
        return blank(out);
    return print_value(out, 100.0 * gost33778_x(of_target) / gost33778_x(of_standard), 1);
}

// ---- text: descriptive items ------------------------------------------------------------------

// "%s (%s) %s": owner name, spectrum name in parentheses and an empty third string.
int owner_and_spectrum(Out out, const SpectrumRecord* target)
{
    ValueText t(out);
    t.add(owner_name(target));
    t.add(u" (");
    t.add(name_view(target->header.name));
    t.add(u") ");
    return t.size();
}

int sample_row(Out out, Ctx, Rec standard, SpectrumRecord* target)
{
    if (!target || !target->header.owner || target == standard)
        return blank(out);
    return owner_and_spectrum(out, target);
}

// The standard the target is judged against: its owner's linked standard (the spectrum of the
// comparison when it belongs to that standard, else the one measured like the target), else the
// standard of the comparison. A standard is judged against none, so its own cell stays blank.
int standard_row(Out out, Ctx, Rec standard, SpectrumRecord* target)
{
    if (!target || !target->header.owner || target == standard ||
        target->header.owner->header.kind == MeasurementKind::Standard)
        return blank(out);
    const Measurement* linked = target->header.owner->linked_standard;
    const SpectrumRecord* judge = standard;
    if (linked && !(standard && standard->header.owner == linked))
        judge = matching_spectrum(*linked, *target);
    if (!judge || !judge->header.owner)
        return blank(out);
    return owner_and_spectrum(out, judge);
}

int name_row(Out out, Ctx, Rec, SpectrumRecord* target)
{
    ValueText t(out);
    t.add(owner_name(target));
    return t.size();
}

int device_row(Out out, Ctx, Rec, SpectrumRecord* target)
{
    if (!target || !target->header.owner)
        return blank(out);
    const Measurement& m = *target->header.owner;
    ValueText t(out);
    const std::u16string_view manufacturer = name_view(m.manufacturer);
    if (!manufacturer.empty()) {
        t.add(manufacturer);
        t.add(u" ");
    }
    t.add(name_view(m.model));
    return t.size();
}

// An 8-bit text field up to its terminator or capacity.
std::string_view text_field(const char* s, size_t capacity)
{
    size_t n = 0;
    while (n < capacity && s[n])
        ++n;
    return std::string_view(s, n);
}

int serial_row(Out out, Ctx, Rec, SpectrumRecord* target)
{
    if (!target || !target->header.owner)
        return blank(out);
    ValueText t(out);
    t.add_cp1251(target->header.owner->serial_number.view());
    return t.size();
}

int date_row(Out out, Ctx, Rec, SpectrumRecord* target)
{
    if (!target || !target->header.owner)
        return blank(out);
    const time_t created = target->header.owner->header.created;
    std::tm local{};
    if (!localtime_r(&created, &local))
        return blank(out);
    char buf[64];
    const size_t n = std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M:%S", &local);
    ValueText t(out);
    t.add_ascii(std::string_view(buf, n));
    return t.size();
}

int spectrum_type_row(Out out, Ctx, Rec, SpectrumRecord* target)
{
    if (!target)
        return blank(out);
    ValueText t(out);
    t.add_cp1251(spectrum_type_text(target->spectrum_type));
    return t.size();
}

int geometry_row(Out out, Ctx, Rec, SpectrumRecord* target)
{
    if (!target)
        return blank(out);
    ValueText t(out);
    t.add_cp1251(geometry_text(*target));
    return t.size();
}

int filter_row(Out out, Ctx, Rec, SpectrumRecord* target)
{
    if (!target)
        return blank(out);
    ValueText t(out);
    t.add_cp1251(filter_text(target->filter));
    return t.size();
}

int range_row(Out out, Ctx, Rec, SpectrumRecord* target)
{
    if (!target || !target->header.owner)
        return blank(out);
    const Measurement& m = *target->header.owner;
    ValueText t(out);
    t.add_format("%d - %d", m.first_wavelength, m.last_wavelength);
    return t.size();
}

int step_row(Out out, Ctx, Rec, SpectrumRecord* target)
{
    if (!target || !target->header.owner)
        return blank(out);
    ValueText t(out);
    t.add_format("%d", target->header.owner->step);
    return t.size();
}

int conditions_row(Out out, Ctx ctx, Rec, SpectrumRecord* target)
{
    // A colour given as L*a*b* keeps the conditions it was given under, whatever is current.
    if (const std::optional<StatedColour> stated = target ? stated_colour(*target) : std::nullopt;
        stated && conditions_differ_from_stated(*stated, ctx.cc)) {
        ValueText t(out);
        t.add(u"L*a*b* stated under ");
        t.add(utf8_to_utf16(stated_conditions_text(*stated)));
        return t.size();
    }
    if (!ctx.cc.illuminant || !ctx.cc.observer)
        return blank(out);
    ValueText t(out);
    t.add_cp1251(text_field(ctx.cc.illuminant->name, sizeof ctx.cc.illuminant->name));
    t.add(u"/");
    t.add_cp1251(ctx.cc.observer->name ? ctx.cc.observer->name : "");
    return t.size();
}

constexpr uint32_t kDisplayColourValid = 0x80000000u;

// The record's display colour, computed under the D65 reference and kept once it is valid.
uint32_t display_colour(SpectrumRecord& r, const ColourConditions& cc)
{
    if (!(r.display_colour & kDisplayColourValid))
        r.display_colour = (record_web_colour(&r, cc.d65) & 0xFFFFFFu) | kDisplayColourValid;
    return r.display_colour & 0xFFFFFFu;
}

int web_colour_row(Out out, Ctx ctx, Rec, SpectrumRecord* target)
{
    if (!target)
        return blank(out);
    ValueText t(out);
    t.add_format("#%06X", display_colour(*target, ctx.cc));
    return t.size();
}

// ---- special ----------------------------------------------------------------------------------

int transmittance_row(Out out, Ctx, Rec, SpectrumRecord* target)
{
    if (!target || target->spectrum_type != TT_SPECTRUM_TRANSMITTANCE)
        return blank(out);
    return print_value(out, mean_transmittance(target), 2);
}

int pass_row(Out out, Ctx ctx, Rec standard, SpectrumRecord* target)
{
    if (!pair(standard, target))
        return blank(out);
    ValueText t(out);
    t.add(sample_passes(standard, target, ctx.cc) ? u"Pass" : u"Fail");
    return t.size();
}

enum class MaxDelta { Ab, Cmc };

double max_delta(MaxDelta which, const SpectrumRecord& a, const SpectrumRecord& b, const ColourConditions& cc)
{
    return which == MaxDelta::Ab ? delta_e_ab(a, b) : delta_e_cmc(a, b, cc.cmc);
}

template <MaxDelta Which>
int max_delta_row(Out out, Ctx ctx, Rec, SpectrumRecord* target)
{
    const std::vector<SpectrumRecord*>& sel = ctx.selection;
    if (sel.size() < 2)
        return blank(out);
    // The running maximum takes only strictly larger values: the first pair reaching it wins.
    double best = -std::numeric_limits<double>::infinity();
    const SpectrumRecord* first = nullptr;
    const SpectrumRecord* second = nullptr;
    if (target) {
        for (const SpectrumRecord* other : sel) {
            if (!other || other == target)
                continue;
            const double d = max_delta(Which, *target, *other, ctx.cc);
            if (d > best) {
                best = d;
                second = other;
            }
        }
        if (!second)
            return blank(out);
        ValueText t(out);
        t.add_fixed(best, 2);
        t.add(u" ");
        t.add(owner_name(target));
        t.add(u" - ");
        t.add(second->header.owner ? owner_name(second) : u"unknown");
        return t.size();
    }
    for (const SpectrumRecord* a : sel)
        for (const SpectrumRecord* b : sel) {
            if (!a || !b || a == b)
                continue;
            const double d = max_delta(Which, *a, *b, ctx.cc);
            if (d > best) {
                best = d;
                first = a;
                second = b;
            }
        }
    if (!first)
        return blank(out);
    const bool by_owner = first->header.owner && second->header.owner && first->header.owner != second->header.owner;
    ValueText t(out);
    t.add_fixed(best, 2);
    t.add(u" ");
    t.add(by_owner ? owner_name(first) : name_view(first->header.name));
    t.add(u" - ");
    t.add(by_owner ? owner_name(second) : name_view(second->header.name));
    return t.size();
}

template <bool Additive>
int metamerism_row(Out out, Ctx ctx, Rec standard, SpectrumRecord* target)
{
    const ColourConditions& cc = ctx.cc;
    if (!cc.illuminant || !cc.mi_illuminant || !pair(standard, target))
        return blank(out);
    // The metamerism operations take the sample first.
    const double v = Additive ? metamerism_additive(target, standard, cc) : metamerism_multiplicative(target, standard, cc);
    ValueText t(out);
    if (!shown(v)) {
        t.add(u"---");
        return t.size();
    }
    t.add_fixed(v, 2);
    t.add(u" (");
    t.add_cp1251(text_field(cc.illuminant->name, sizeof cc.illuminant->name));
    t.add(u"/");
    t.add_cp1251(text_field(cc.mi_illuminant->name, sizeof cc.mi_illuminant->name));
    t.add(u")");
    return t.size();
}

int delta_e_effect_row(Out out, Ctx ctx, Rec standard, SpectrumRecord* target)
{
    if (!pair(standard, target))
        return blank(out);
    const double v = unless_minus_one(delta_e_effect(standard, target, ctx.cc));
    ValueText t(out);
    if (!shown(v)) {
        t.add(u"---");
        return t.size();
    }
    t.add_fixed(v, 2);
    t.add(u"(");
    t.add_fixed(target->angle, 1);
    t.add(u"°)");
    return t.size();
}

constexpr uint32_t I = kValueInfo;
constexpr uint32_t R = kValueRow;
constexpr uint32_t N = kValueIdentity;

constexpr ValueRowDefinition kRows[kValueRowCount] = {
    {u"Sample", u"%s (%s) %s", I, sample_row, "Sample"},
    {u"Standard", u"%s (%s) %s", I, standard_row, "Standard"},
    {u"Device", u"%s %s", I, device_row, "Device"},
    {u"Serial No.", u"%S", I, serial_row, "Serial"},
    {u"Date", u"%s", I, date_row, "Date"},
    {u"Spectrum", u"%S", I, spectrum_type_row, "Spectrum"},
    {u"Geometry", u"%S", I, geometry_row, "Geometry"},
    {u"UV filter", u"%S", I, filter_row, "UVFilter"},
    {u"Points", u"%d", I, field_points, "Points"},
    {u"Range, nm", u"%d - %d", I, range_row, "Range"},
    {u"Step, nm", u"%d", I, step_row, "Step"},
    {u"Conditions", u"%S/%S", I, conditions_row, "Conditions"},
    {u"Temperature, °C", u"%.2f", I, field_temperature, "Temp"},
    {u"Aperture", u"%.1f", I, field_aperture, "Aperture"},
    {u"L*", u"%.2f", R, field_colour<kL, 2>, "L"},
    {u"a*", u"%.2f", R, field_colour<kA, 2>, "a"},
    {u"b*", u"%.2f", R, field_colour<kB, 2>, "b"},
    {u"C*", u"%.2f", R, field_colour<kC, 2>, "C"},
    {u"h*", u"%.2f", R, field_colour<kH, 2>, "H"},
    {u"X", u"%.2f", R, field_colour_percent<kX>, "X"},
    {u"Y", u"%.2f", R, field_colour_percent<kY>, "Y"},
    {u"Z", u"%.2f", R, field_colour_percent<kZ>, "Z"},
    {u"x", u"%.4f", R, field_colour<kx, 4>, "x"},
    {u"y", u"%.4f", R, field_colour<ky, 4>, "y"},
    {u"L99", u"%.2f", R, field_colour<kL99, 2>, "L99"},
    {u"a99", u"%.2f", R, field_colour<kA99, 2>, "a99"},
    {u"b99", u"%.2f", R, field_colour<kB99, 2>, "b99"},
    {u"C99", u"%.2f", R, field_colour<kC99, 2>, "C99"},
    {u"h99", u"%.2f", R, field_colour<kH99, 2>, "h99"},
    {u"Hunter L", u"%.2f", R, field_colour<kHunterL, 2>, "Hunter_L"},
    {u"Hunter a", u"%.2f", R, field_colour<kHunterA, 2>, "Hunter_a"},
    {u"Hunter b", u"%.2f", R, field_colour<kHunterB, 2>, "Hunter_b"},
    {u"ΔEcmc", u"%.2f", R, difference_row<op_decmc>, "dEcmc"},
    {u"ΔEab*", u"%.2f", R, difference_row<op_deab>, "dEab"},
    {u"ΔL*", u"%.2f", R, difference_row<op_dl>, "dL"},
    {u"ΔC*", u"%.2f", R, difference_row<op_dc>, "dC"},
    {u"ΔH*", u"%.2f", R, difference_row<op_dh>, "dH"},
    {u"Δa*", u"%.2f", R, difference_row<op_da>, "da"},
    {u"Δb*", u"%.2f", R, difference_row<op_db>, "db"},
    {u"ΔE2000", u"%.2f", R, difference_row<op_de2000>, "dE2000"},
    {u"ΔE99", u"%.2f", R, difference_row<op_de99>, "dE99"},
    {u"ΔE94", u"%.2f", R, difference_row<op_de94>, "dE94"},
    {u"Pass/Fail", u"%s", R, pass_row, "Pass"},
    {u"ΔL* ?", u"%+.2f %s", R, direction_row<op_dl, 0>, "dL_text"},
    {u"ΔC* ?", u"%+.2f %s", R, direction_row<op_dc, 1>, "dC_text"},
    {u"Δa* ?", u"%+.2f %s", R, direction_row<op_da, 2>, "da_text"},
    {u"Δb* ?", u"%+.2f %s", R, direction_row<op_db, 3>, "db_text"},
    {u"MCDM ΔEab", u"%.2f", R, statistics_row<2, Readings::Average>, "MCDM_dEab"},
    {u"MCDM ΔEcmc", u"%.2f", R, statistics_row<3, Readings::Average>, "MCDM_dEcmc"},
    {u"max ΔEab", u"%.2f %s - %s", I, max_delta_row<MaxDelta::Ab>, "max_dEab"},
    {u"max ΔEcmc", u"%.2f %s - %s", I, max_delta_row<MaxDelta::Cmc>, "max_dEcmc"},
    {u"σ ΔEab", u"%.2f", R, statistics_row<4, Readings::Twenty>, "sEab"},
    {u"σ ΔEcmc", u"%.2f", R, statistics_row<5, Readings::Twenty>, "sEcmc"},
    {u"ΔEcmc от средн.", u"%.2f", R, statistics_row<1, Readings::OfAverage>, "Avg_dEcmc"},
    {u"ΔEab* от средн.", u"%.2f", R, statistics_row<0, Readings::OfAverage>, "Avg_dEab"},
    {u"2σ ΔEab", u"%.2f", R, statistics_row<4, Readings::Twenty, 2>, "ind_dEab"},
    {u"К.С. SUM", u"%.2f", R, difference_row<op_sum_strength>, "SUM_Strength"},
    {u"К.С. WSUM", u"%.2f", R, difference_row<op_wsum_strength>, "WSUM_Strength"},
    {u"MI-DIN6172", u"%.2f (%S/%S)", R, metamerism_row<true>, "DINAdd_MI"},
    {u"MI-CIE", u"%.2f (%S/%S)", R, metamerism_row<false>, "DINMul_MI"},
    {u"Белизна ГОСТ 30113", u"%.2f", R, index_row<op_iso_brightness>, "ISO_Brightness"},
    {u"CIE WI", u"%.2f", R, index_row<op_cie_wi>, "CIE_WI"},
    {u"Berger WI", u"%.2f", R, index_row<op_berger>, "Berger_WI"},
    {u"WI ASTM E313", u"%.2f", R, index_row<op_e313_wi>, "ASTM_E313_WI"},
    {u"YI ASTM D1925", u"%.2f", R, index_row<op_d1925>, "ASTM_D1925_YI"},
    {u"YI ASTM E313-00", u"%.2f", R, index_row<op_e313_00>, "ASTM_E313_00_YI"},
    {u"YI ASTM E313-73", u"%.2f", R, index_row<op_e313_73>, "ASTM_E313_73_YI"},
    {u"CR", u"%.2f", R, d2805_contrast, "D2805_Contrast"},
    {u"Пл.Пк. м²/л", u"%.2f", R, d2805_spreading, "D2805_Spreading"},
    {u"HP", u"%.2f", R, d2805_hiding, "D2805_Hiding"},
    {u"К.С.ISO78726, %", u"%.2f", R, iso787_26_strength, "ISO787_26_Strength"},
    {u"Гл.тона DIN53235", u"1/%d", R, din53235_intensity, "DIN53235_Intensity"},
    {u"B DIN53235", u"%.3f", R, din53235_deviation_row, "DIN53235_Deviation"},
    {u"К.С. SWL, %", u"%.2f", R, swl_strength, "SWL_Strength"},
    {u"SWL λ, нм", u"%d", R, swl_wavelength, "SWL_Wavelength"},
    {u"К.С.(λ)", u"%.2f", R, difference_row<op_swl_wl>, "SWL_wl"},
    {u"К.С.(λ) BASF", u"%.2f", R, difference_row<op_swl_basf>, "SWL_BASF"},
    {u"Толщ. мм", u"%.2f", R, gost8784_thickness, "GOST_8784_Thickness"},
    {u"Укрыв. м²/л", u"%.2f", R, gost8784_hiding, "GOST_8784_Hiding"},
    {u"ГОСТ 8874-80 T", u"%.2f", R, gost8874_t, "GOST_8874_80_T"},
    {u"ГОСТ 8874-80 O", u"%.2f", R, gost8874_o, "GOST_8874_80_O"},
    {u"ГОСТ ИСО 11475", u"%.2f", R, index_row<op_e313_wi>, "GOST_ISO_11475"},
    {u"ГОСТ ИСО 11476", u"%.2f", R, index_row<op_iso_11476>, "GOST_ISO_11476"},
    {u"ГОСТ 30116", u"%.2f", R, index_row<op_gost_30116>, "GOST_30116"},
    {u"WI-(16873)", u"%.2f", R, index_row<op_gost_16873>, "GOST_16873_92_W"},
    {u"Tappi T 525", u"%.2f", R, index_row<op_iso_brightness>, "Tappi_T_525"},
    {u"Gloss", u"%.2f", R, field_gloss, "Gloss"},
    {u"Haze", u"%.2f", R, haze_row, "Haze"},
    {u"Transmittance", u"%.2f", R, transmittance_row, "Transmittance"},
    {u"Name", u"%s", N, name_row, "Name"},
    {u"WebColor", u"#%06X", N, web_colour_row, "WebColor"},
    {u"VCI", u"%.2f", R, difference_row<op_vci>, "VCI"},
    {u"Density", u"%.2f", R, index_row<op_od>, "OD"},
    {u"Rel.Density", u"%.2f", R, difference_row<op_odrel>, "ODrel"},
    {u"Density(λ)", u"%.2f", R, index_row<op_od_wl>, "OD_wl"},
    {u"Rel.Density(λ)", u"%.2f", R, difference_row<op_odrel_wl>, "ODrel_wl"},
    {u"Density(max)", u"%.2f", R, index_row<op_od_max>, "OD_max"},
    {u"Rel.Density(max)", u"%.2f", R, difference_row<op_odrel_max>, "ODrel_max"},
    {u"ISO Abs.Density A(K)", u"%.2f", R, index_row<op_od_status<DensityStatus::AK>>, "OD_ISO_AK"},
    {u"ISO Abs.Density A(Y)", u"%.2f", R, index_row<op_od_status<DensityStatus::AY>>, "OD_ISO_AY"},
    {u"ISO Abs.Density A(M)", u"%.2f", R, index_row<op_od_status<DensityStatus::AM>>, "OD_ISO_AM"},
    {u"ISO Abs.Density A(C)", u"%.2f", R, index_row<op_od_status<DensityStatus::AC>>, "OD_ISO_AC"},
    {u"ISO Rel.Density A(K)", u"%.2f", R, difference_row<op_odrel_status<DensityStatus::AK>>, "ODrel_ISO_AK"},
    {u"ISO Rel.Density A(Y)", u"%.2f", R, difference_row<op_odrel_status<DensityStatus::AY>>, "ODrel_ISO_AY"},
    {u"ISO Rel.Density A(M)", u"%.2f", R, difference_row<op_odrel_status<DensityStatus::AM>>, "ODrel_ISO_AM"},
    {u"ISO Rel.Density A(C)", u"%.2f", R, difference_row<op_odrel_status<DensityStatus::AC>>, "ODrel_ISO_AC"},
    {u"ISO Abs.Density E(K)", u"%.2f", R, index_row<op_od_status<DensityStatus::EK>>, "OD_ISO_EK"},
    {u"ISO Abs.Density E(Y)", u"%.2f", R, index_row<op_od_status<DensityStatus::EY>>, "OD_ISO_EY"},
    {u"ISO Abs.Density E(M)", u"%.2f", R, index_row<op_od_status<DensityStatus::EM>>, "OD_ISO_EM"},
    {u"ISO Abs.Density E(C)", u"%.2f", R, index_row<op_od_status<DensityStatus::EC>>, "OD_ISO_EC"},
    {u"ISO Rel.Density E(K)", u"%.2f", R, difference_row<op_odrel_status<DensityStatus::EK>>, "ODrel_ISO_EK"},
    {u"ISO Rel.Density E(Y)", u"%.2f", R, difference_row<op_odrel_status<DensityStatus::EY>>, "ODrel_ISO_EY"},
    {u"ISO Rel.Density E(M)", u"%.2f", R, difference_row<op_odrel_status<DensityStatus::EM>>, "ODrel_ISO_EM"},
    {u"ISO Rel.Density E(C)", u"%.2f", R, difference_row<op_odrel_status<DensityStatus::EC>>, "ODrel_ISO_EC"},
    {u"ГОСТ 33778 X, %", u"%.1f", R, gost33778_x_row, "GOST_33778_X"},
    {u"ISO 105-А05 ΔEF", u"%.2f", R, difference_row<op_a05_def>, "ISO_105_A05_dEF"},
    {u"ISO 105-А05 GSc", u"%.2f", R, difference_row<op_a05_gsc>, "ISO_105_A05_GSc"},
    {u"ISO 105-А04 ΔEGS", u"%.2f", R, difference_row<op_a04_degs>, "ISO_105_A04_dEGS"},
    {u"ISO 105-А04 SSR", u"%.2f", R, difference_row<op_a04_ssr>, "ISO_105_A04_SSR"},
    {u"Hunter FTCI", u"%.2f", R, index_row<op_tomato<TomatoScore::FTCI>>, "Hunter_FTCI"},
    {u"Hunter TJS", u"%.2f", R, index_row<op_tomato<TomatoScore::TJS>>, "Hunter_TJS"},
    {u"Hunter TPS", u"%.2f", R, index_row<op_tomato<TomatoScore::TPS>>, "Hunter_TPS"},
    {u"Hunter TSS", u"%.2f", R, index_row<op_tomato<TomatoScore::TSS>>, "Hunter_TSS"},
    {u"Hunter TCS", u"%.2f", R, index_row<op_tomato<TomatoScore::TCS>>, "Hunter_TCS"},
    {u"Hunter a/b", u"%.2f", R, index_row<op_tomato<TomatoScore::Tab>>, "Hunter_Tab"},
    {u"Humidity, %", u"%.2f", I, field_humidity, "Humi"},
    {u"CIE T", u"%.2f", R, index_row<op_cie_t>, "CIE_T"},
    {u"ΔX", u"%.2f", R, difference_row<op_dx>, "dX"},
    {u"ΔY", u"%.2f", R, difference_row<op_dy>, "dY"},
    {u"ΔZ", u"%.2f", R, difference_row<op_dz>, "dZ"},
    {u"EN410 τv", u"%.2f", R, index_row<op_en410_tau>, "EN410_tau"},
    {u"EN410 ρv", u"%.2f", R, index_row<op_en410_rho>, "EN410_rho"},
    {u"EN410 Ra", u"%.0f", R, index_row<op_en410_ra, 0>, "EN410_Ra"},
    {u"EN410 τuv", u"%.2f", R, index_row<op_en410_uv>, "EN410_UV"},
    {u"CIE WI*", u"%.2f", R, index_row<op_cie_wi_raw>, "CIE_WI_raw"},
    {u"ГОСТ 33778 y, %", u"%.1f", R, gost33778_y_row, "GOST_33778_y"},
    {u"FI", u"%.2f", R, index_row<op_fi>, "FI"},
    {u"ΔEeff(γ)", u"%.2f(%.1f°)", R, delta_e_effect_row, "dEeff"},
    {u"ΔEeff(*)", u"%.2f", R, difference_row<op_deeff_total>, "dEeff_total"},
    {u"RMSD(γ)", u"%.2f", R, difference_row<op_rmsd, 100>, "RMSD"},
    {u"RMSD(*)", u"%.2f", R, difference_row<op_rmsd_multi, 100>, "RMSD_multi"},
    {u"ГОСТ 30113", u"%.2f", R, index_row<op_gost_30113>, "GOST_30113"},
};

} // namespace

std::span<const ValueRowDefinition, kValueRowCount> value_row_definitions()
{
    return std::span<const ValueRowDefinition, kValueRowCount>(kRows);
}
