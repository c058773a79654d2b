#include "colour/illuminant_sp.h"

#include "base/cgats_table.h"
#include "base/fixed_text.h"
#include "colour/illuminant.h"
#include "measure/cgats_spectra.h"

#include <span>

bool illuminant_sp_parse(std::string_view text, std::string_view name, Illuminant& out, std::string& why)
{
    const CgatsParse parse = cgats_parse(text);
    if (parse.error != CgatsError::None) {
        why = parse.message + " at line " + std::to_string(parse.error_line);
        return false;
    }
    const CgatsTable& table = parse.tables.front();
    CgatsSpectralFields fields;
    if (!cgats_spectral_fields(table, fields, why))
        return false;
    if (table.sets() == 0) {
        why = "no set of values";
        return false;
    }
    if (!fields.norm_given)
        fields.norm = 100.0;  // the scale of a power distribution does not matter; keep the .ill one
    if (!cgats_set_spectrum(table, 0, fields, std::span<double>(out.values, kIlluminantPoints), why))
        return false;
    copy_text(out.name, name);
    copy_text(out.short_name, name);
    copy_text(out.comment, table.keyword("DESCRIPTOR"));
    out.first_wavelength = fields.grid.first;
    out.last_wavelength = fields.grid.first + (fields.grid.points() - 1) * fields.grid.step;
    out.step = fields.grid.step;
    return true;
}

bool illuminant_sp_file(std::string_view path)
{
    return path.size() > 3 && path[path.size() - 3] == '.' && (path[path.size() - 2] | 0x20) == 's' &&
           (path[path.size() - 1] | 0x20) == 'p';
}
