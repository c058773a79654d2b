/*
 * Reads a CGATS text into measurements in two phases. load or load_text parses the text and picks
 * the first table with spectral fields. It then checks every spectral value and builds every
 * planned measurement into a staged list, without touching the collections. commit then hands the
 * staged records over in file order; read_text chains the two. TableImport does the per-table
 * work: plan groups consecutive sets into measurements, check validates the values, and build
 * fills a scratch measurement from one plan. Any failure while loading clears the staged list, so
 * a file gives all its measurements or none.
 */
#include "exchange/cgats_reader.h"

#include "base/file_time.h"
#include "base/cgats_table.h"
#include "base/encoding.h"
#include "base/log.h"
#include "collections/collections.h"
#include "exchange/cgats_vocabulary.h"
#include "exchange/cxf_text.h"
#include "exchange/input_file.h"
#include "measure/cgats_spectra.h"

#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kErrorTitle = "CGATS open error!";

// One measurement to be made: its sets, in file order.
struct PlannedMeasurement {
    std::u16string name;
    MeasurementKind kind = MeasurementKind::Sample;
    std::u16string standard;  // the linked standard's name, for a sample
    std::vector<size_t> sets;
};

// Holds references to the table and its spectral fields, so it must not outlive the parse result
// that owns them.
class TableImport {
public:
    TableImport(const CgatsTable& table, const CgatsSpectralFields& fields) : t_(table), f_(fields) {}

    std::vector<PlannedMeasurement> plan() const
    {
        // A column index below zero means the field is absent; each use below tests for that
        // before reading a cell.
        const int name = first_field("SAMPLE_NAME", "SampleName"), id = first_field("SAMPLE_ID", "SampleID");
        const int group = t_.field_index(kCgatsMeasurementField), kind = t_.field_index(kCgatsKindField);
        const int standard = t_.field_index(kCgatsStandardField);
        std::vector<PlannedMeasurement> out;
        // Only adjacent sets are joined, so measurement numbers 1,1,2,1 give three measurements,
        // the last 1 standing alone; the view points into the table's cells.
        std::string_view last_group;
        for (size_t s = 0; s < t_.sets(); ++s) {
            // Sets of one measurement follow each other with the same measurement number.
            if (group >= 0 && !out.empty() && cell(s, group) == last_group) {
                out.back().sets.push_back(s);
                continue;
            }
            PlannedMeasurement m;
            // The name falls back from SAMPLE_NAME to SAMPLE_ID to the 1-based set number, so set
            // index 4 with both cells empty is named "5".
            m.name = name >= 0 && !cell(s, name).empty() ? text8_to_utf16(cell(s, name))
                     : id >= 0 && !cell(s, id).empty() ? text8_to_utf16(cell(s, id))
                                                       : utf8_to_utf16(std::to_string(s + 1));
            if (kind >= 0 && cell(s, kind) == kCgatsKindStandard)
                m.kind = MeasurementKind::Standard;
            // A standard never takes a link, even when its TINTRACK_STANDARD cell holds a name.
            if (standard >= 0 && m.kind == MeasurementKind::Sample)
                m.standard = text8_to_utf16(cell(s, standard));
            m.sets.push_back(s);
            out.push_back(std::move(m));
            // Without a measurement column, last_group stays empty and the grouping test above
            // never passes, so every set becomes its own measurement.
            if (group >= 0)
                last_group = cell(s, group);
        }
        return out;
    }

    // Whether every spectral value of every set is a number; otherwise false with `message`.
    bool check(std::string& message) const
    {
        // One buffer of the grid's size is reused for every set; only the success of each
        // conversion matters here.
        std::vector<double> values(static_cast<size_t>(f_.grid.points()));
        for (size_t s = 0; s < t_.sets(); ++s)
            if (!cgats_set_spectrum(t_, s, f_, values, message)) {
                // Prefixes the 1-based set number, giving for example "set 3: " followed by the
                // converter's reason.
                message = "set " + std::to_string(s + 1) + ": " + message;
                return false;
            }
        return true;
    }

    // A scratch measurement holding the spectra of `p` (values checked already); empty when
    // memory is exhausted.
    MeasurementPtr build(const PlannedMeasurement& p) const
    {
        MeasurementPtr out = measurement_new(p.kind);
        if (!out)
            return out;
        set_name(out->header.name, p.name);
        set_grid(*out, f_.grid);
        // One timestamp, narrowed to 32 bits, is shared by the measurement and all its spectra.
        const auto now = static_cast<int32_t>(file_time_now());
        out->header.created = now;
        const int spectrum_name = t_.field_index(kCgatsSpectrumField);
        // The conversion message is discarded because check has already accepted every set.
        std::string unused;
        for (const size_t s : p.sets) {
            SpectrumRecord* r = spectrum_add(*out, -1, nullptr);
            // A full measurement keeps the spectra added so far; only the sets beyond the limit
            // are dropped, each with a log line.
            if (!r) {
                log_printf("CGATS: '%s' holds more than %d spectra; set %zu is left out\n",
                           utf16_to_utf8(p.name).c_str(), kMaxSpectra, s + 1);
                continue;
            }
            // The destination view is cut to the grid's point count, clamped to 0..kMaxPoints, so
            // a larger grid cannot write past the record's values.
            cgats_set_spectrum(t_, s, f_, r->values.first(static_cast<size_t>(std::clamp(f_.grid.points(), 0, kMaxPoints))), unused);
            r->point_count = f_.grid.points();
            r->header.created = now;
            if (spectrum_name >= 0 && !cell(s, spectrum_name).empty())
                set_name(r->header.name, text8_to_utf16(cell(s, spectrum_name)));
            // The spline is refreshed only after the values and point count are in place.
            spectrum_refresh_spline(*r);
        }
        return out;
    }

private:
    // The column of the standard name of a field, else of the spelling X-Rite's programs use.
    int first_field(std::string_view name, std::string_view alias) const
    {
        const int i = t_.field_index(name);
        return i >= 0 ? i : t_.field_index(alias);
    }
    std::string_view cell(size_t s, int field) const { return t_.cell(s, static_cast<size_t>(field)); }

    const CgatsTable& t_;
    const CgatsSpectralFields& f_;
};

} // namespace

// One measurement read whole, waiting for the file's end.
struct CgatsStaged {
    // The plan is kept beside the record so that commit still knows the kind, name and standard
    // name.
    PlannedMeasurement plan;
    MeasurementPtr record;
};

CgatsReader::CgatsReader(Collections& collections, bool require_header)
    : collections_(collections), require_header_(require_header)
{
}

CgatsReader::~CgatsReader() = default;

Result CgatsReader::load(const std::string& path)
{
    // Clearing first means a failed read leaves nothing from an earlier load waiting for commit.
    staged_.clear();
    std::string text, why;
    if (input_file_read(path, text, why) != InputFileError::None) {
        log_printf("CGATS: %s\n", why.c_str());
        // A file that may not be CGATS at all is not reported as a CGATS file.
        return Result::failure(ResultCode::CannotOpen, "Can't open CGATS file for reading!", {path, 0, {}},
                               require_header_ ? std::string() : std::string(kErrorTitle));
    }
    return load_text(text, path);
}

Result CgatsReader::load_text(std::string_view text, std::string_view name)
{
    staged_.clear();
    const std::string file(name);
    // Every failure after the header test goes through here: it logs, drops the records already
    // built, and returns a captioned failure with the line, 0 when there is none.
    auto fail = [&](ResultCode code, const std::string& why, long line) {
        log_printf("CGATS: %s: %s\n", file.c_str(), why.c_str());
        staged_.clear();
        return Result::failure(code, why, {file, line, {}}, std::string(kErrorTitle));
    };
    if (require_header_ && !cgats_has_header(text)) {
        log_printf("CGATS: %s does not start with a CGATS header and is not read\n", file.c_str());
        // This failure carries no caption, so a text file that merely shares an extension is not
        // reported as a broken CGATS file.
        return Result::failure(ResultCode::Refused, "does not start with a CGATS header", {file, 1, {}});
    }
    const CgatsParse parse = cgats_parse(text);
    if (parse.error != CgatsError::None)
        return fail(ResultCode::Syntax, parse.message + " at line " + std::to_string(parse.error_line),
                    parse.error_line);

    const CgatsTable* table = nullptr;
    CgatsSpectralFields fields;
    std::string why;
    // The first table with usable spectral fields wins; if none qualifies, `why` holds the reason
    // from the last table tried.
    for (const CgatsTable& t : parse.tables)
        if (cgats_spectral_fields(t, fields, why)) {
            table = &t;
            break;
        }
    if (!table)
        return fail(ResultCode::NothingRead, "No spectra in the file: " + why, 0);
    if (table->sets() == 0)
        return fail(ResultCode::NothingRead,
                    "The table of spectra at line " + std::to_string(table->data_line) + " holds no sets",
                    table->data_line);
    // A wrong NUMBER_OF_SETS is only logged; the sets actually present are read.
    if (table->declared_sets >= 0 && static_cast<size_t>(table->declared_sets) != table->sets())
        log_printf("CGATS: %s: NUMBER_OF_SETS says %ld, the table at line %d holds %zu\n", file.c_str(),
                   table->declared_sets, table->data_line, table->sets());
    if (!fields.norm_given)
        log_printf("CGATS: %s: no SPECTRAL_NORM; the values are read as %s\n", file.c_str(),
                   fields.norm == 1.0 ? "fractions" : "percent");
    if (fields.resampled)
        log_printf("CGATS: %s: %zu bands from %.3f to %.3f nm are interpolated onto %d-%d/%d nm\n", file.c_str(),
                   fields.columns.size(), fields.wavelengths.front(), fields.wavelengths.back(), fields.grid.first,
                   fields.grid.last, fields.grid.step);

    // Every value is checked and every measurement made before the first joins the collections.
    const TableImport import(*table, fields);
    // Checking before building lets build ignore conversion errors, and a bad value refuses the
    // file before any record exists.
    if (!import.check(why))
        return fail(ResultCode::Syntax, why + " (the table begins at line " + std::to_string(table->data_line) + ")",
                    table->data_line);
    for (PlannedMeasurement& p : import.plan()) {
        MeasurementPtr record = import.build(p);
        // fail clears staged_, which frees the measurements built for earlier plans.
        if (!record)
            return fail(ResultCode::OutOfMemory, "Out of memory", 0);
        staged_.push_back(CgatsStaged{std::move(p), std::move(record)});
    }
    return Result::success();
}

void CgatsReader::commit()
{
    for (CgatsStaged& s : staged_) {
        const PlannedMeasurement& p = s.plan;
        // A standard whose name is already in the collections is skipped, and its staged record is
        // freed by the clear below.
        if (p.kind == MeasurementKind::Standard)
            if (const Measurement* existing = collections_.find_standard(p.name)) {
                log_printf("CGATS: standard '%s' is there already and is kept as it is\n",
                           utf16_to_utf8(name_view(existing->header.name)).c_str());
                continue;
            }
        // The lookup happens at commit time, so a standard handed over earlier in this loop is
        // found by the samples after it in file order.
        Measurement* linked = p.standard.empty() ? nullptr : collections_.find_standard(p.standard);
        if (!p.standard.empty() && !linked)
            log_printf("CGATS: the standard '%s' of '%s' is not there; the sample is not linked\n",
                       utf16_to_utf8(p.standard).c_str(), utf16_to_utf8(p.name).c_str());
        if (!collections_.create_measurement(s.record.get(), p.kind, linked))
            log_printf("CGATS: out of memory, '%s' not added\n", utf16_to_utf8(p.name).c_str());
        // The staged record is released after each hand-over, whether or not the collections took
        // it.
        s.record.reset();
    }
    // Emptying the list makes a repeated commit do nothing.
    staged_.clear();
}

Result CgatsReader::read_text(std::string_view text, std::string_view name)
{
    Result r = load_text(text, name);
    if (r.ok())
        commit();
    return r;
}
