#include "exchange/qtx_writer.h"

#include "base/atomic_file.h"
#include "base/encoding.h"
#include "base/fixed_text.h"
#include "base/log.h"
#include "base/number_text.h"
#include "base/settings.h"
#include "collections/collections.h"
#include "exchange/qtx_tolerance.h"
#include "exchange/qtx_vocabulary.h"
#include "measure/grid.h"
#include "measure/measurement.h"
#include "measure/stated_colour.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// The files are text files of Windows programs: every line ends in CR LF.
constexpr std::string_view kEnd = "\r\n";

bool colour_only(const Measurement* m)
{
    return m && m->spectrum_count() > 0 && m->spectra[0] && stated_colour(*m->spectra[0]).has_value();
}

// A QTX section holds a reflectance spectrum: a colour given only as L*a*b* has no place in it.
bool writable(const Measurement* m)
{
    return m && m->no_export == 0 && m->spectrum_count() > 0 && m->spectra[0] && !colour_only(m);
}

class Order {
public:
    explicit Order(std::vector<QtxSection>& out) : out_(out) {}

    void put(const Measurement* m, int& counter)
    {
        if (writable(m) && written_.insert(m).second)
            out_.push_back({m, counter++});
        else if (m && m->no_export == 0 && colour_only(m) && written_.insert(m).second)
            colour_only_.push_back(m);
    }
    // The colour-only measurements that were to be written, in order.
    const std::vector<const Measurement*>& colour_only_left() const { return colour_only_; }
    void put(const Measurement* m) { put(m, m->header.kind == MeasurementKind::Standard ? standards_ : samples_); }

    // Each sample of `list` not written yet that has a standard: the standard, then every sample
    // of the list linked to it from this one on (those before it opened the group already).
    void groups(NodeRange<Measurement> list)
    {
        std::unordered_map<const Measurement*, std::vector<const Measurement*>> by_standard;
        for (const Measurement* s : list)
            if (s->header.kind == MeasurementKind::Sample && s->linked_standard)
                by_standard[s->linked_standard].push_back(s);
        for (const Measurement* s : list) {
            if (s->header.kind != MeasurementKind::Sample || !s->linked_standard || !writable(s) ||
                written_.count(s))
                continue;
            put(s->linked_standard, standards_);
            samples_ = 0;
            for (const Measurement* t : by_standard[s->linked_standard])
                put(t, samples_);
        }
    }

    void each(NodeRange<Measurement> list)
    {
        for (const Measurement* m : list)
            put(m);
    }

private:
    std::vector<QtxSection>& out_;
    std::vector<const Measurement*> colour_only_;
    std::unordered_set<const Measurement*> written_;
    int standards_ = 0;
    int samples_ = 0;
};

void append_int(std::string& out, long value)
{
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, r.ptr);
}

// printf's "%f" in the "C" locale.
void append_fixed(std::string& out, double value)
{
    char buffer[400];
    if (!std::isfinite(value)) {
        out += format_fixed(value, 6);
        return;
    }
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    out.append(buffer, r.ptr);
}

// "<prefix><key>=<value>" and the line end.
void key_line(std::string& out, std::string_view prefix, std::string_view key, std::string_view value)
{
    out += prefix;
    out += key;
    out += '=';
    out += value;
    out += kEnd;
}

void number_line(std::string& out, std::string_view prefix, std::string_view key, long value)
{
    out += prefix;
    out += key;
    out += '=';
    append_int(out, value);
    out += ',';
    out += kEnd;
}

void fixed_line(std::string& out, std::string_view key, double value)
{
    out += key;
    out += '=';
    append_fixed(out, value);
    out += ',';
    out += kEnd;
}

} // namespace

QtxWriteOptions qtx_write_options()
{
    return {.with_standards = settings().save_standards != 0};
}

bool qtx_sections(const Collections& collections, const NodeHeader* what, bool with_standards,
                  std::vector<QtxSection>& out, std::vector<const Measurement*>* colour_only_left)
{
    out.clear();
    Order order(out);
    if (!what) {
        order.groups(collections.samples());
        order.each(collections.standards());
        order.each(collections.samples());
    } else if (what == &collections.standards_root() || what == &collections.samples_root()) {
        const NodeRange<Measurement> list(*what);
        if (with_standards)
            order.groups(list);
        order.each(list);
    } else if (what->kind == MeasurementKind::Standard || what->kind == MeasurementKind::Sample) {
        const auto* m = reinterpret_cast<const Measurement*>(what);
        int zero = 0;
        if (writable(m) && m->header.kind == MeasurementKind::Sample && with_standards)
            order.put(m->linked_standard, zero);
        zero = 0;
        order.put(m, zero);
    } else {
        return false;
    }
    if (colour_only_left)
        *colour_only_left = order.colour_only_left();
    return true;
}

namespace {

std::string section_text(const Measurement& m, int number, std::string_view name, std::string_view standard_name)
{
    if (m.spectrum_count() <= 0 || !m.spectra[0])
        return {};
    const SpectrumRecord& s = *m.spectra[0];
    const WavelengthGrid grid = grid_of(m);
    const QtxConditionTexts c = qtx_condition_texts(s);
    const std::string manufacturer = qtx_text(name_view(m.manufacturer));
    const std::string model = qtx_text(name_view(m.model));
    const std::string serial = qtx_text(m.serial_number.view());
    const bool is_standard = m.header.kind == MeasurementKind::Standard;
    const std::string_view prefix = is_standard ? "STD_" : "BAT_";

    std::string out;
    const int values = stored_points(s);
    out.reserve(1024 + static_cast<size_t>(values) * 12);
    out += is_standard ? "[STANDARD_DATA " : "[BATCH_DATA ";
    append_int(out, number);
    out += ']';
    out += kEnd;
    if (!is_standard) {
        // The batch's standard by the name its own section gives it (STD_NAME).
        out += "STD_NAME=";
        out += standard_name;
        out += kEnd;
    }
    key_line(out, prefix, "NAME", name);
    key_line(out, prefix, "INST_TYPE", model);
    key_line(out, prefix, "INSTRUMENT_SERIAL_NO", serial);
    number_line(out, prefix, "DATETIME", s.header.created);
    std::string viewing = "%";
    for (const std::string_view part : {c.type, c.area, c.specular, c.geometry, c.uv}) {
        if (viewing.size() > 1)
            viewing += ' ';
        viewing += part;
    }
    key_line(out, prefix, "VIEWING", viewing);
    number_line(out, prefix, "REFLPOINTS", grid.points());
    number_line(out, prefix, "REFLINTERVAL", grid.step);
    number_line(out, prefix, "REFLLOW", grid.first);
    out += prefix;
    out += "R=";
    for (int i = 0; i < values; ++i) {
        const double percent = s.values[i] * 100.0;
        append_fixed(out, percent < 0 ? 0.0 : percent);
        out += ',';
    }
    out += kEnd;
    if (is_standard) {
        // The CMC l:c its batches are judged with, as the format carries it for each standard: the
        // standard's own, else the one in force.
        const ToleranceSet set = tolerance_set(m);
        const bool own = set.cmc_l != 1.0 || set.cmc_c != 1.0;
        fixed_line(out, "CMC_l", own ? set.cmc_l : settings().decmc_l);
        fixed_line(out, "CMC_c", own ? set.cmc_c : settings().decmc_c);
        if (const QtxToleranceLists lists = qtx_tolerance_lists(set); !lists.params.empty()) {
            key_line(out, prefix, "TOL_VALUES", lists.values);
            key_line(out, prefix, "TOL_PARAMS", lists.params);
        }
    }
    out += prefix;
    out += "MEASDLL_PARAMS=";
    const auto pair = [&out](std::string_view name, std::string_view value) {
        out += name;
        out += ':';
        out += value;
        out += ',';
    };
    pair("Manufacture", manufacturer);
    pair("Model", model);
    pair("Serial number", serial);
    const std::string software = qtx_pair_value(text_view(m.software_version));
    pair(kQtxFirmwarePair, software.empty() ? kQtxUnknownFirmware : std::string_view(software));
    if (const std::string reference = qtx_pair_value(text_view(m.reference_serial_number)); !reference.empty())
        pair(kQtxReferenceSerialPair, reference);
    pair("Geometry", c.geometry);
    pair("Specular component", c.component);
    pair("MeasSpot", "N/A");
    pair("MeasArea", c.area);
    pair("UV-Filter%", "INC");
    pair("UV-Cutoff", c.cutoff);
    pair("MeasurementType", c.type);
    pair("MeasurementSource", "Instrument");
    pair("Number of bands", std::to_string(grid.points()));
    pair("Start band", std::to_string(grid.first));
    pair("Bandwidth", std::to_string(grid.step));
    pair("Correlation", "Off");
    out += kEnd;
    return out;
}

// The name of each standard of the file as written. Batches find their standard by this name,
// so no two may share one: a name already given (also after the "," escape, or cut to what a
// record holds) gets " (2)", " (3)" ... within the name length a reader keeps.
std::unordered_map<const Measurement*, std::string> standard_names(const std::vector<QtxSection>& sections,
                                                                   QtxWriteNotes* notes)
{
    constexpr size_t kKept = kNameCapacity - 1;  // characters of a name a record holds
    std::unordered_map<const Measurement*, std::string> names;
    std::unordered_set<std::string> taken;
    for (const QtxSection& s : sections) {
        const Measurement& m = *s.measurement;
        if (m.header.kind != MeasurementKind::Standard)
            continue;
        const std::string wanted = qtx_name(name_view(m.header.name));
        std::string name = wanted.substr(0, kKept);
        for (int n = 2; !taken.insert(name).second; ++n) {
            const std::string suffix = " (" + std::to_string(n) + ")";
            name = wanted.substr(0, kKept - suffix.size()) + suffix;
        }
        if (name != wanted.substr(0, kKept)) {
            const std::string own = utf16_to_utf8(name_view(m.header.name));
            const std::string written = utf16_to_utf8(cp1251_to_utf16(name));
            log_printf("QTX: standard '%s' is written as '%s': another standard of the file has its name\n",
                       own.c_str(), written.c_str());
            if (notes)
                notes->renamed.emplace_back(own, written);
        }
        names.emplace(&m, std::move(name));
    }
    return names;
}

// What the operator is told about a written file: the spectra left out and the standards renamed,
// one line each, at most kListed of each.
std::string notes_text(const QtxWriteNotes& notes)
{
    constexpr size_t kListed = 10;
    std::string text;
    if (!notes.dropped.empty()) {
        text += "A QTX section holds one spectrum: only the first spectrum of these measurements is in the file.\n";
        for (size_t i = 0; i < notes.dropped.size() && i < kListed; ++i)
            text += "'" + notes.dropped[i].first + "': " + std::to_string(notes.dropped[i].second) + " more not written\n";
        if (notes.dropped.size() > kListed)
            text += "and " + std::to_string(notes.dropped.size() - kListed) + " more measurements\n";
        text += "Save as CxF to keep every spectrum.\n";
    }
    if (!notes.colour_only.empty()) {
        text += "A QTX section holds a spectrum: these standards, given only as L*a*b*, are not in the file.\n";
        for (size_t i = 0; i < notes.colour_only.size() && i < kListed; ++i)
            text += "'" + notes.colour_only[i] + "'\n";
        if (notes.colour_only.size() > kListed)
            text += "and " + std::to_string(notes.colour_only.size() - kListed) + " more\n";
        text += "Save as CxF to keep them.\n";
    }
    if (!notes.renamed.empty()) {
        text += "A QTX file names each standard once: these standards are written under another name.\n";
        for (size_t i = 0; i < notes.renamed.size() && i < kListed; ++i)
            text += "'" + notes.renamed[i].first + "' as '" + notes.renamed[i].second + "'\n";
        if (notes.renamed.size() > kListed)
            text += "and " + std::to_string(notes.renamed.size() - kListed) + " more standards\n";
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

} // namespace

std::string qtx_section_text(const Measurement& m, int number)
{
    const Measurement* standard = m.header.kind == MeasurementKind::Standard ? nullptr : m.linked_standard;
    return section_text(m, number, qtx_name(name_view(m.header.name)),
                        standard ? qtx_name(name_view(standard->header.name)) : "NONE");
}

bool qtx_document(const Collections& collections, const NodeHeader* what, const QtxWriteOptions& options,
                  std::string& text, QtxWriteNotes* notes)
{
    std::vector<QtxSection> sections;
    std::vector<const Measurement*> colour_only_left;
    text.clear();
    if (notes)
        *notes = {};
    if (!qtx_sections(collections, what, options.with_standards, sections, &colour_only_left))
        return false;
    for (const Measurement* m : colour_only_left) {
        const std::string name = utf16_to_utf8(name_view(m->header.name));
        log_printf("QTX: '%s' is given only as L*a*b*, which a QTX file cannot hold: not written\n", name.c_str());
        if (notes)
            notes->colour_only.push_back(name);
    }
    const std::unordered_map<const Measurement*, std::string> names = standard_names(sections, notes);
    const auto name_of = [&names](const Measurement* m) {
        const auto it = names.find(m);
        return it != names.end() ? it->second : qtx_name(name_view(m->header.name));
    };
    for (const QtxSection& s : sections) {
        const Measurement& m = *s.measurement;
        const bool is_standard = m.header.kind == MeasurementKind::Standard;
        // A batch of a standard not in this file names it as the standard's own section would.
        const Measurement* standard = is_standard ? nullptr : m.linked_standard;
        text += section_text(m, s.number, name_of(&m), standard ? name_of(standard) : "NONE");
        // A section holds one reflectance: the others are not in the file, and the log says so.
        if (const int more = m.spectrum_count() - 1; more > 0) {
            const std::string name = utf16_to_utf8(name_view(m.header.name));
            log_printf("QTX: '%s': only the first spectrum is written, %d more not (a QTX section holds one)\n",
                       name.c_str(), more);
            if (notes)
                notes->dropped.emplace_back(name, more);
        }
    }
    return true;
}

Result qtx_save(const Collections& from, const std::string& path, NodeHeader* what, const QtxWriteOptions& options,
                std::string* warning)
{
    if (warning)
        warning->clear();
    std::string text;
    QtxWriteNotes notes;
    if (path.empty() || !qtx_document(from, what, options, text, &notes))
        return Result::failure(ResultCode::NothingToWrite, "nothing to write", {path, 0, {}});
    std::string error;
    if (!atomic_write_file(path, text, &error)) {
        log_printf("QTX: cannot write '%s': %s\n", path.c_str(), error.c_str());
        return Result::failure(ResultCode::CannotWrite, "cannot write: " + error, {path, 0, {}});
    }
    // Spectra left out and names changed are what the operator may be counting on: said to them,
    // not only logged.
    if (warning)
        *warning = notes_text(notes);
    return Result::success();
}

Result QtxWriter::write(const Collections& from, const ColourConditions&, const std::string& path, NodeHeader* what)
{
    notice_ = {};
    Result r = qtx_save(from, path, what, qtx_write_options(), &notice_.warning);
    if (!notice_.warning.empty())
        notice_.warning_caption = kQtxSavedCaption;
    return r;
}
