// The CSV export for ColorECSpert: one line per spectrum of each measurement, in the
// semicolon-separated layout that software imports: "<name> <spectrum name><suffix>;;<mode>;",
// then its 40 reflectance values in percent at 360, 370, ..., 750 nm, each "%.2f;". Code page
// 1251, CR LF line ends. There is no CSV import. User-interface thread only.
#pragma once

#include "exchange/format_io.h"
#include "measure/record_fwd.h"

#include <string>

class Collections;

// The five-letter measuring mode of a spectrum: type (R, T, X), "C", geometry (I, E, X), filter
// (E for UV excluded at 400 nm, I for UV D65, X) and aperture (L above 10 mm, M above 6 mm, S
// above 3 mm or 0, U up to 3 mm, X negative).
std::string csv_mode_code(const SpectrumRecord& s);

// The lines of every spectrum of `m` (nothing for a measurement without spectra). A name ending
// in "$" loses it to the end of each spectrum's name. Before and after the spectrum's grid the
// first and last values are repeated; negative values are written as 0.00.
std::string csv_measurement_text(const Measurement& m);

// The file for `what`: one measurement, the standards or the samples list head, or nullptr for
// the standards and then the samples; measurements marked no-export are left out. False when
// `what` is none of these.
bool csv_document(const Collections& collections, const NodeHeader* what, std::string& text);

// Writes the file for `what` of `from` to `path` through a temporary file renamed over it:
// success; NothingToWrite when the path is empty or `what` is not writable, CannotWrite when the
// file cannot be written (the old one stays).
Result csv_save(const Collections& from, const std::string& path, NodeHeader* what);

class CsvWriter : public FormatWriter {
public:
    Result write(const Collections& from, const ColourConditions&, const std::string& path, NodeHeader* what) override
    {
        return csv_save(from, path, what);
    }
};
