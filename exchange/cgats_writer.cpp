/*
 * Writes selected measurements as a CTI3 CGATS text. cgats_document selects measurements through
 * cxf_select and flattens them into rows of one spectrum each. It then writes the header keywords
 * and data format, and one line per spectrum with its ids and names, the program's own fields,
 * display RGB, XYZ and CIELab, and the spectral values in percent on the first spectrum's grid.
 * cgats_save supplies the current UTC time, writes the text through atomic_write_file, and turns
 * each failure into a Result. The TINTRACK fields let the reader rebuild measurements, kinds and
 * standard links.
 */
#include "exchange/cgats_writer.h"

#include "base/file_time.h"
#include "base/atomic_file.h"
#include "base/encoding.h"
#include "base/log.h"
#include "base/number_text.h"
#include "collections/collections.h"
#include "colour/cielab.h"
#include "colour/display_colour.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/tristimulus.h"
#include "exchange/cgats_vocabulary.h"
#include "exchange/cxf_writing.h"
#include "measure/grid.h"
#include "measure/stated_colour.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

// A CGATS text cannot hold a double quote or a line break inside a quoted value.
std::string quoted(std::u16string_view name)
{
    // A name A"B<newline>C is written as "A'B C".
    std::string s = utf16_to_utf8(name);
    for (char& c : s)
        if (c == '"')
            c = '\'';
        else if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    return '"' + s + '"';
}

// ArgyllCMS types a field by its values: a number without a decimal point is an integer, which
// it refuses in a float field. Every float is written with its decimals.
void number(std::string& out, double v, int decimals = 6)
{
    // The leading space separates each value from the previous field on the line.
    out += ' ';
    out += format_fixed(v, decimals);
}

void keyword(std::string& out, std::string_view name, std::string_view value, bool declare)
{
    // `declare` adds a KEYWORD line, which names outside the standard CGATS set need.
    if (declare)
        out.append("KEYWORD \"").append(name).append("\"\n");
    out.append(name).append(" \"").append(value).append("\"\n");
}

std::string now_text()
{
    const std::time_t t = file_time_now();
    char buffer[64];
    std::tm tm{};
    // The time is formatted in UTC; the buffer is ample for this fixed format.
    gmtime_r(&t, &tm);
    std::strftime(buffer, sizeof buffer, "%a %b %d %H:%M:%S %Y", &tm);
    return buffer;
}

// One row per spectrum; the measurement number is shared by all spectra of a measurement, so the
// reader can group them again.
struct Row {
    const Measurement* m;
    const SpectrumRecord* s;
    int measurement;  // 1-based number of the measurement
};

} // namespace

bool cgats_written_extension(std::string_view extension)
{
    return extension == "ti3" || extension == "cgats";
}

std::string cgats_document(const Collections& from, NodeHeader* what, const ColourConditions& cc,
                           std::string_view created, std::string& error)
{
    // Both are required because every row carries XYZ and CIELab.
    if (!cc.illuminant || !cc.observer) {
        error = "no illuminant or observer is selected, so XYZ and CIELab cannot be written";
        return {};
    }
    CxfSelection selection;
    if (!cxf_select(from, what, true, CxfOrder::Version3, selection)) {
        error = "nothing to write";
        return {};
    }
    std::vector<Row> rows;
    int measurements = 0;
    for (const CxfGroup& g : selection.groups)
        for (const Measurement* m : g) {
            // The clamp keeps the spectrum index within 0..kMaxSpectra whatever spectrum_count
            // reports.
            const int n = std::clamp(m->spectrum_count(), 0, kMaxSpectra);
            if (n > 0 && stated_colour(*m->spectra[0])) {
                log_printf("CGATS: '%s' is given only as L*a*b*, which a spectral table cannot hold: not written\n",
                           utf16_to_utf8(name_view(m->header.name)).c_str());
                continue;
            }
            // Measurements without spectra or with an invalid grid are skipped silently and take
            // no number.
            if (n == 0 || !grid_of(*m).valid())
                continue;
            // Only written measurements are counted, so the numbers run 1, 2, 3 without gaps.
            ++measurements;
            for (int i = 0; i < n; ++i)
                rows.push_back({m, m->spectra[i], measurements});
        }
    if (rows.empty()) {
        error = "no spectrum to write";
        return {};
    }

    // The table's grid is the first spectrum's; others are carried onto it through a scratch record.
    const WavelengthGrid grid = grid_of(*rows.front().m);
    const int points = grid.points();
    MeasurementPtr scratch = measurement_new(MeasurementKind::Sample);
    // The scratch measurement gets the table's grid before its one spectrum is added; that
    // spectrum is reused for every off-grid row.
    SpectrumRecord* resampled = scratch ? (set_grid(*scratch, grid), spectrum_add(*scratch, -1, nullptr)) : nullptr;
    if (!resampled) {
        error = "out of memory";
        return {};
    }

    std::string out;
    // A rough size: about 12 characters for each of the 15 fixed fields plus the bands (16 gives
    // slack), plus 4096 for the header.
    out.reserve(rows.size() * static_cast<size_t>(points + 16) * 12 + 4096);
    out += "CTI3\n\n";
    out += "DESCRIPTOR \"Standards and samples of Tintrack: reflectance spectra in percent with XYZ (Y of the white 100) "
           "and CIELab under ";
    out.append(cc.illuminant->name).append(" and ").append(cc.observer->name).append(
        ". RGB_R, RGB_G and RGB_B hold each spectrum's display colour in 0-100 (D65, 10 degrees), not device values: "
        "ArgyllCMS's tools refuse a file without device values\"\n");
    out += "ORIGINATOR \"Tintrack\"\n";
    out.append("CREATED \"").append(created).append("\"\n");
    keyword(out, "DEVICE_CLASS", "OUTPUT", true);
    keyword(out, "COLOR_REP", "RGB_LAB", false);
    keyword(out, "SPECTRAL_BANDS", std::to_string(points), true);
    keyword(out, "SPECTRAL_START_NM", format_fixed(grid.first, 6), true);
    keyword(out, "SPECTRAL_END_NM", format_fixed(static_cast<double>(grid.wavelength(points - 1)), 6), true);
    keyword(out, "SPECTRAL_NORM", "100", true);
    keyword(out, "TINTRACK_ILLUMINANT", cc.illuminant->name, true);
    keyword(out, "TINTRACK_OBSERVER", cc.observer->name, true);
    keyword(out, "TINTRACK_WEIGHTING", weighting_option_name(cc.weighting), true);
    for (const std::string_view f : {kCgatsMeasurementField, kCgatsKindField, kCgatsStandardField, kCgatsSpectrumField})
        out.append("KEYWORD \"").append(f).append("\"\n");

    // The fixed fields are SAMPLE_ID, SAMPLE_NAME, the four TINTRACK fields, three RGB, three XYZ
    // and three Lab, so 31 bands give 46 fields.
    out += "\nNUMBER_OF_FIELDS " + std::to_string(15 + points) + "\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_NAME ";
    out.append(kCgatsMeasurementField).append(" ").append(kCgatsKindField).append(" ").append(kCgatsStandardField);
    out.append(" ").append(kCgatsSpectrumField).append(" RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z LAB_L LAB_A LAB_B");
    for (int i = 0; i < points; ++i)
        out += " SPEC_" + std::to_string(grid.wavelength(i));
    out += "\nEND_DATA_FORMAT\n\nNUMBER_OF_SETS " + std::to_string(rows.size()) + "\nBEGIN_DATA\n";

    int resampled_count = 0, uncomputed = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
        const Row& row = rows[k];
        const SpectrumRecord* s = row.s;
        // An off-grid spectrum is resampled into the scratch spectrum, which the next such row
        // overwrites; the name written below still comes from the original spectrum.
        if (grid_of(*row.m) != grid) {
            spectrum_resample(*resampled, *row.s);
            s = resampled;
            ++resampled_count;
        }
        out += std::to_string(k + 1);
        out += ' ' + quoted(name_view(row.m->header.name));
        out += ' ' + std::to_string(row.measurement);
        const bool standard = row.m->header.kind == MeasurementKind::Standard;
        out.append(" \"").append(standard ? kCgatsKindStandard : kCgatsKindSample).append("\" ");
        // Only a sample with a linked standard gets its standard's name; all other rows get an
        // empty quoted value.
        out += !standard && row.m->linked_standard ? quoted(name_view(row.m->linked_standard->header.name)) : "\"\"";
        out += ' ' + quoted(name_view(row.s->header.name));

        // The packed 0xRRGGBB colour is split into bytes scaled to 0-100, so 0x80 becomes
        // 50.196078.
        const uint32_t rgb = record_web_colour(s, cc.d65);
        for (const int shift : {16, 8, 0})
            number(out, 100.0 * ((rgb >> shift) & 0xFF) / 255.0);
        TristimulusBlock b{};
        tristimulus_compute(s, b, cc.illuminant, cc.observer, cc.weighting);
        const Lab lab = xyz_to_lab(b);
        // XYZ is scaled by 100 so that Y of the white is 100, as the descriptor states.
        const double colour[6] = {100.0 * b[0], 100.0 * b[1], 100.0 * b[2], lab.L, lab.a, lab.b};
        bool computed = true;
        for (const double v : colour) {
            // A non-finite value is written as 0, and its spectrum is counted once as uncomputed.
            computed &= std::isfinite(v);
            number(out, std::isfinite(v) ? v : 0.0);
        }
        uncomputed += computed ? 0 : 1;
        for (int i = 0; i < points; ++i)
            number(out, 100.0 * s->values[i]);
        out += '\n';
    }
    out += "END_DATA\n";
    if (resampled_count)
        log_printf("CGATS: %d spectra resampled onto the table's grid %d-%d/%d nm\n", resampled_count, grid.first,
                   grid.last, grid.step);
    if (uncomputed)
        log_printf("CGATS: %d spectra do not meet the illuminant and observer; their XYZ and CIELab are written as 0\n",
                   uncomputed);
    return out;
}

Result cgats_save(const Collections& from, const std::string& path, NodeHeader* what, const ColourConditions& cc)
{
    std::string error;
    const std::string text = cgats_document(from, what, cc, now_text(), error);
    // A successful document always begins with "CTI3", so an empty text means cgats_document
    // failed and filled `error`.
    if (text.empty()) {
        log_printf("CGATS: %s not written: %s\n", path.c_str(), error.c_str());
        return Result::failure(ResultCode::NothingToWrite, error, {path, 0, {}});
    }
    if (!atomic_write_file(path, text, &error)) {
        log_printf("CGATS: %s not written: %s\n", path.c_str(), error.c_str());
        return Result::failure(ResultCode::CannotWrite, "cannot write: " + error, {path, 0, {}});
    }
    return Result::success();
}
