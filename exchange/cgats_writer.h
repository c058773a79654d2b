// The CGATS writer: standards and samples as a .ti3 file that ArgyllCMS's tools read (file type
// CTI3, DEVICE_CLASS "OUTPUT", COLOR_REP "RGB_LAB"): one set per spectrum with its name, its display
// colour as RGB_R/G/B in 0-100 (ArgyllCMS refuses a file without device values), XYZ and CIELab
// under the given illuminant, observer and weighting, and the spectrum in percent (SPEC_nnn,
// SPECTRAL_NORM "100"). A table has one grid: spectra on other grids are resampled onto the grid of
// the first spectrum written. Samples follow their standards. User-interface thread only.
#pragma once

#include "colour/colour_conditions.h"
#include "exchange/format_io.h"

#include <string>
#include <string_view>

// The file's text for `what` of `from` (one measurement, the standards or samples list head, or
// nullptr for everything) under `cc`, dated `created`. Empty, with the reason in `error`, when
// `what` is none of these, holds no spectrum, or `cc` has no illuminant or observer.
std::string cgats_document(const Collections& from, NodeHeader* what, const ColourConditions& cc,
                           std::string_view created, std::string& error);
// Writes the document to `path` atomically: success; or, logged "CGATS: ", NothingToWrite when
// there is nothing to write, CannotWrite when the file cannot be written (the old file then stays).
Result cgats_save(const Collections& from, const std::string& path, NodeHeader* what, const ColourConditions& cc);

// Whether the program writes CGATS files with this extension ("ti3", "cgats").
bool cgats_written_extension(std::string_view extension);

class CgatsWriter : public FormatWriter {
public:
    Result write(const Collections& from, const ColourConditions& conditions, const std::string& path,
                 NodeHeader* what) override
    {
        return cgats_save(from, path, what, conditions);
    }
};
