// Internal to the CxF 3 reader and writer: the colour values of an Object besides its
// ReflectanceSpectrum. ColorCIELab without a spectrum makes a colour-only standard, given by
// L*a*b* under the illuminant and observer of its ColorSpecification; CustomSpectrum gives its
// values point by point at wavelengths of any spacing and is carried onto a whole-nanometre grid;
// colour spaces the program does not read (ColorSRGB, ColorCMYK, ...) are named in the log.
#pragma once

#include "measure/grid.h"
#include "measure/stated_colour.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CxfImport;
struct SpectrumRecord;

// What one Object states besides its measured spectra, collected while it is read.
class Cxf3ObjectColours {
public:
    void clear();

    // ColorCIELab: start, each of L, A, B as its text ends, end.
    void lab_start(std::string_view specification);
    void lab_component(char component, std::string_view text);
    // CustomSpectrum: start, each SpectralPoint as it ends (its WL attribute and text), end.
    void custom_start(std::string_view name, std::string_view specification);
    void custom_point(std::string_view wl, std::string_view text);
    // Another colour space of the object that is not read (its element name).
    void other_space(std::string_view element);

    bool has_lab() const { return lab_ && lab_given_ == 7; }
    const std::string& lab_specification() const { return lab_spec_; }
    const std::string& custom_name() const { return custom_name_; }
    const std::string& custom_specification() const { return custom_spec_; }

    // Ends the CustomSpectrum being read: its points as one spectrum of the open measurement on
    // a whole-nanometre grid, which becomes the measurement's grid. False (logged) when the object
    // holds other spectra already, or the points give no grid.
    bool end_custom(CxfImport& import);

    // At the object's end, with no spectrum read: its ColorCIELab becomes a colour-only record of
    // the open measurement (true), else the colour spaces it has are named in the log (false).
    SpectrumRecord* make_colour_only(CxfImport& import);

private:
    bool lab_ = false;
    int lab_given_ = 0;  // bits of L, A, B
    StatedColour colour_;
    std::string lab_spec_;
    std::string custom_name_, custom_spec_;
    std::vector<std::pair<double, double>> points_;  // wavelength, value
    std::vector<std::string> others_;
};

// The conditions a ColorSpecification's TristimulusSpec states, given to a colour-only record:
// the illuminant by the list's name when the list knows it, the observer as "CIE1931"/"CIE1964".
void cxf3_state_conditions(SpectrumRecord& s, std::string_view illuminant, std::string_view observer);

// The writer's side: the ColorCIELab element of a colour-only record, and the TristimulusSpec
// of its conditions, written with the illuminant's short name and the CxF observer text.
void append_cxf3_lab(std::string& out, const StatedColour& colour, std::string_view specification);
void append_cxf3_stated_tristimulus_spec(std::string& out, const StatedColour& colour);
// The key of a colour-only record's ColorSpecification: "CIELab-ILL-OBS".
std::string cxf3_stated_key(const StatedColour& colour);
