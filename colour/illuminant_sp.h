// ArgyllCMS's spectral files (".sp", file type SPECT: a CGATS table of one set of SPEC_nnn values
// with SPECTRAL_NORM) read as illuminants, beside the ".ill" format.
#pragma once

#include <string>
#include <string_view>

struct Illuminant;

// Fills a zero-filled illuminant from the first set of the text: the values divided by
// SPECTRAL_NORM on the bands' grid (bands of a fractional step interpolated onto whole
// nanometres), `name` as its name and short name, the DESCRIPTOR as its comment. False with the
// reason in `why` when the text is no CGATS table of spectral values.
bool illuminant_sp_parse(std::string_view text, std::string_view name, Illuminant& out, std::string& why);

// Whether a file name ends in ".sp" (any case).
bool illuminant_sp_file(std::string_view path);
