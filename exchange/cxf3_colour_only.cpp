#include "exchange/cxf3_colour_only.h"

#include "base/fixed_text.h"
#include "base/log.h"
#include "base/text_scan.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/stated_conditions.h"
#include "exchange/cxf_import.h"
#include "exchange/cxf_layout.h"
#include "exchange/cxf_text.h"
#include "exchange/cxf_vocabulary.h"
#include "measure/cgats_spectra.h"

#include <algorithm>
#include <cmath>

namespace {

// CxF 3 colorimetry without a stated TristimulusSpec is that of graphic arts: D50, 2°.
constexpr std::string_view kDefaultIlluminant = "D50";
constexpr std::string_view kDefaultObserver = "CIE1931";

std::string joined(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& n : names) {
        if (!out.empty())
            out += ", ";
        out += n;
    }
    return out;
}

} // namespace

void Cxf3ObjectColours::clear()
{
    *this = Cxf3ObjectColours{};
}

void Cxf3ObjectColours::lab_start(std::string_view specification)
{
    if (lab_)
        return;  // the first ColorCIELab of an object states its colour
    lab_ = true;
    lab_given_ = 0;
    lab_spec_.assign(specification);
}

void Cxf3ObjectColours::lab_component(char component, std::string_view text)
{
    const std::string_view t = trim(text);
    if (t.empty())
        return;
    const double v = cxf_double(t);
    if (!std::isfinite(v))
        return;
    switch (component) {
    case 'L': colour_.L = v; lab_given_ |= 1; break;
    case 'A': colour_.a = v; lab_given_ |= 2; break;
    case 'B': colour_.b = v; lab_given_ |= 4; break;
    default: break;
    }
}

void Cxf3ObjectColours::custom_start(std::string_view name, std::string_view specification)
{
    custom_name_.assign(name);
    custom_spec_.assign(specification);
    points_.clear();
}

void Cxf3ObjectColours::custom_point(std::string_view wl, std::string_view text)
{
    const std::string_view w = trim(wl), t = trim(text);
    if (w.empty() || t.empty())
        return;
    const double nm = cxf_double(w), v = cxf_double(t);
    if (std::isfinite(nm) && nm > 0.0 && std::isfinite(v))
        points_.emplace_back(nm, v);
}

void Cxf3ObjectColours::other_space(std::string_view element)
{
    if (std::find(others_.begin(), others_.end(), element) == others_.end())
        others_.emplace_back(element);
}

bool Cxf3ObjectColours::end_custom(CxfImport& import)
{
    Measurement* m = import.scratch();
    if (!m)
        return false;
    const std::string object = import.measurement_name();
    if (m->spectrum_count() > 0) {
        log_printf("CxF: spectrum '%s' of '%s' is a CustomSpectrum beside spectra on another grid: not read\n",
                   custom_name_.c_str(), object.c_str());
        return false;
    }
    // Points in any order, a wavelength given twice standing for the mean of its values.
    std::stable_sort(points_.begin(), points_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<double> wavelengths, values;
    for (size_t i = 0; i < points_.size();) {
        size_t j = i;
        double sum = 0.0;
        for (; j < points_.size() && points_[j].first == points_[i].first; ++j)
            sum += points_[j].second;
        wavelengths.push_back(points_[i].first);
        values.push_back(sum / static_cast<double>(j - i));
        i = j;
    }
    const WavelengthGrid grid = cgats_spectral_grid(wavelengths);
    if (!grid.valid()) {
        log_printf("CxF: spectrum '%s' of '%s' is a CustomSpectrum of %zu wavelength(s) that give no grid: not read\n",
                   custom_name_.c_str(), object.c_str(), wavelengths.size());
        return false;
    }
    std::vector<double> on_grid(static_cast<size_t>(grid.points()));
    resample_bands_linear(wavelengths, values, grid, on_grid);
    SpectrumRecord* s = import.begin_spectrum();
    if (!s)
        return false;
    s->header.created = m->header.created;
    copy_utf8_to_field(s->header.name, custom_name_);
    for (const double v : on_grid)
        import.add_value(v);
    if (!import.end_spectrum())
        return false;
    set_grid(*m, grid);
    spectrum_refresh_spline(*s);
    bool resampled = grid.points() != static_cast<int>(wavelengths.size());
    for (size_t i = 0; !resampled && i < wavelengths.size(); ++i)
        resampled = std::fabs(wavelengths[i] - static_cast<double>(grid.wavelength(static_cast<int>(i)))) > 1e-6;
    if (resampled)
        log_printf("CxF: spectrum '%s' of '%s' gives %zu values at %g-%g nm, carried onto %d-%d/%d nm\n",
                   custom_name_.c_str(), object.c_str(), wavelengths.size(), wavelengths.front(), wavelengths.back(),
                   grid.first, grid.last, grid.step);
    return true;
}

SpectrumRecord* Cxf3ObjectColours::make_colour_only(CxfImport& import)
{
    Measurement* m = import.scratch();
    if (!m)
        return nullptr;
    const std::string object = import.measurement_name();
    if (!has_lab()) {
        if (lab_)
            log_printf("CxF: '%s' states ColorCIELab without all of L, A and B: not read\n", object.c_str());
        if (!others_.empty())
            log_printf("CxF: '%s' holds its colour only as %s, which is not read\n", object.c_str(),
                       joined(others_).c_str());
        return nullptr;
    }
    if (m->spectrum_count() >= kMaxSpectra)
        return nullptr;
    SpectrumPtr s = spectrum_new();
    if (!s) {
        log_printf("CxF: out of memory, the colour of '%s' skipped\n", object.c_str());
        return nullptr;
    }
    s->header.owner = m;
    s->header.created = m->header.created;
    s->point_count = 0;
    StatedColour colour = colour_;
    colour.illuminant = illuminant_list_name(kDefaultIlluminant);
    colour.observer = std::string(kDefaultObserver);
    set_stated_colour(*s, colour);
    copy_utf8_to_field(s->header.name, "Lab");
    if (lab_spec_.empty())
        log_printf("CxF: the L*a*b* of '%s' names no ColorSpecification: taken as D50/2°\n", object.c_str());
    return m->spectra.push_back(std::move(s));
}

void cxf3_state_conditions(SpectrumRecord& s, std::string_view illuminant, std::string_view observer)
{
    std::optional<StatedColour> colour = stated_colour(s);
    if (!colour)
        return;
    if (!trim(illuminant).empty())
        colour->illuminant = illuminant_list_name(illuminant);
    if (const std::string_view obs = trim(observer); !obs.empty()) {
        const std::string_view name = observer_list_name(obs);
        colour->observer = name.empty() ? std::string(obs) : std::string(name);
    }
    set_stated_colour(s, *colour);
}

namespace {

// The short name a stated illuminant is written with ("D65" for "CIE_D65"), else its text.
std::string illuminant_short_name(const StatedColour& colour)
{
    if (const Illuminant* ill = illuminant_named(colour.illuminant))
        return std::string(text_view(ill->short_name));
    return colour.illuminant;
}

std::string_view observer_text(const StatedColour& colour)
{
    const std::string_view name = observer_list_name(colour.observer);
    return name == "CIE1931" ? cxf3_observer_text(2) : name == "CIE1964" ? cxf3_observer_text(10) : colour.observer;
}

} // namespace

std::string cxf3_stated_key(const StatedColour& colour)
{
    std::string key = "CIELab-";
    append_escaped_8bit(key, colour.illuminant);
    key += '-';
    append_escaped_8bit(key, colour.observer);
    return key;
}

void append_cxf3_lab(std::string& out, const StatedColour& colour, std::string_view specification)
{
    out += "          <ColorCIELab ColorSpecification=\"";
    out += specification;
    out += "\">\n            <L>";
    append_fixed(out, colour.L, 6);
    out += "</L>\n            <A>";
    append_fixed(out, colour.a, 6);
    out += "</A>\n            <B>";
    append_fixed(out, colour.b, 6);
    out += "</B>\n          </ColorCIELab>\n";
}

void append_cxf3_stated_tristimulus_spec(std::string& out, const StatedColour& colour)
{
    out += "        <TristimulusSpec>\n";
    out += "          <Illuminant>";
    append_escaped_8bit(out, illuminant_short_name(colour));
    out += "</Illuminant>\n";
    out += "          <Observer>";
    append_escaped_8bit(out, observer_text(colour));
    out += "</Observer>\n";
    out += "        </TristimulusSpec>\n";
}
