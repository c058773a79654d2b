#include "exchange/qtx_reader.h"

#include "base/encoding.h"
#include "base/log.h"
#include "base/number_text.h"
#include "base/text_scan.h"
#include "collections/collections.h"
#include "exchange/input_file.h"
#include "exchange/qtx_tolerance.h"
#include "exchange/qtx_vocabulary.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::string_view kErrorTitle = "QTX open error!";
constexpr std::string_view kCannotOpen = "Can't open QTX file for reading!";
constexpr std::string_view kNothingRead = "No standard or batch with a spectrum found in the QTX file!";
constexpr const char* kOutOfMemory = "out of memory";

enum class Section { None, Standard, Sample };

enum class Key : unsigned {
    Name,
    DateTime,
    ReflInterval,
    ReflLow,
    ReflPoints,
    R,
    Viewing,
    InstType,
    MeasDllParams,
    InstrumentSerialNo,
    CmcL,
    CmcC,
    TolValues,
    TolParams,
    Unknown,
};

struct KeyName {
    std::string_view name;
    Key key;
};
// Keys after the section's prefix is removed; case matters.
constexpr KeyName kKeys[] = {
    {"NAME", Key::Name},
    {"DATETIME", Key::DateTime},
    {"REFLINTERVAL", Key::ReflInterval},
    {"REFLLOW", Key::ReflLow},
    {"REFLPOINTS", Key::ReflPoints},
    {"R", Key::R},
    {"VIEWING", Key::Viewing},
    {"INST_TYPE", Key::InstType},
    {"MEASDLL_PARAMS", Key::MeasDllParams},
    {"INSTRUMENT_SERIAL_NO", Key::InstrumentSerialNo},
    // A standard's tolerance: its CMC l:c come without a prefix.
    {"CMC_l", Key::CmcL},
    {"CMC_c", Key::CmcC},
    {"TOL_VALUES", Key::TolValues},
    {"TOL_PARAMS", Key::TolParams},
};

Key key_of(std::string_view name)
{
    // Most keys differ in length or first letter, which are compared before the text.
    for (const KeyName& k : kKeys)
        if (k.name.size() == name.size() && k.name[0] == name[0] && k.name == name)
            return k.key;
    return Key::Unknown;
}

bool starts_with(std::string_view s, std::string_view prefix)
{
    return s.starts_with(prefix);
}

// "STANDARD_DATA..." opens a standard and "BATCH_DATA..." a sample. Files of some programs name
// the sections "[STANDARD 0]" and "[BATCH 1]": the bare word, alone or before a blank, counts too.
Section section_of(std::string_view name)
{
    const auto word = [&](std::string_view w) {
        return starts_with(name, w) && (name.size() == w.size() || is_blank(name[w.size()]));
    };
    if (starts_with(name, "STANDARD_DATA") || word("STANDARD"))
        return Section::Standard;
    if (starts_with(name, "BATCH_DATA") || word("BATCH"))
        return Section::Sample;
    return Section::None;
}

const char* section_word(Section s)
{
    return s == Section::Standard ? "standard" : "batch";
}

// Text values of some writers end in a "," like the numbers do.
std::string_view without_trailing_comma(std::string_view v)
{
    if (!v.empty() && v.back() == ',')
        v.remove_suffix(1);
    return trim(v);
}

void set_wide(NameText& dst, std::string_view cp1251)
{
    set_name(dst, cp1251_to_utf16(cp1251));
}

void set_bytes(ByteText& dst, std::string_view src)
{
    dst.assign(src);
}

std::string utf8_of(const char16_t* name)
{
    return utf16_to_utf8(name_view(name));
}

} // namespace

// One section read whole, waiting for the file's end.
struct QtxStaged {
    MeasurementPtr record;  // with its one spectrum
    MeasurementKind kind;
    bool has_std_name;
    std::u16string std_name;  // a batch's standard, cut as a record holds names
    long line;                // of the section header
};

namespace {

// One file being read: the section in force, the scratch measurement and its one spectrum that
// the section's keys fill, the sections read so far, and the line counter.
class QtxParse {
public:
    explicit QtxParse(std::string_view source) : source_(source) {}

    // False when memory for the scratch records is missing.
    bool create()
    {
        spectrum_ = nullptr;
        scratch_ = measurement_new(MeasurementKind::Sample);
        if (!scratch_)
            return false;
        SpectrumPtr s = spectrum_new();
        if (!s)
            return false;
        s->header.owner = scratch_.get();
        spectrum_ = scratch_->spectra.push_back(std::move(s));  // the scratch owns it from here
        return true;
    }

    // Reads every line of `bytes`; false after a syntax error, with its line and reason kept.
    bool run(std::string_view bytes)
    {
        size_t begin = 0;
        while (begin < bytes.size()) {
            const void* lf = std::memchr(bytes.data() + begin, '\n', bytes.size() - begin);
            const size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - bytes.data()) : bytes.size();
            std::string_view line = bytes.substr(begin, end - begin);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            // A last line without a line feed is read like any other.
            if (!handle(line)) {
                discard();
                return false;
            }
            ++line_number_;
            begin = end + 1;
        }
        return complete() || fail(kOutOfMemory);
    }

    long error_line() const { return line_number_; }
    const char* error_reason() const { return reason_; }
    bool out_of_memory() const { return reason_ == kOutOfMemory; }
    std::vector<QtxStaged>& staged() { return staged_; }

private:
    bool fail(const char* reason)
    {
        reason_ = reason;
        return false;
    }

    bool handle(std::string_view line)
    {
        if (line.size() > kQtxLineLimit)
            return fail("the line is longer than the limit");
        if (skipping_) {
            // The lines after an empty MEASDLL_PARAMS value belong to it, up to the next key or section.
            if (!starts_with(line, "BAT_") && !starts_with(line, "STD_") && !starts_with(line, "["))
                return true;
            skipping_ = false;
        }
        line = trim(line);
        if (line.empty())
            return true;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            if (close == std::string_view::npos)
                return fail("a section header without \"]\"");
            if (!complete())
                return fail(kOutOfMemory);
            open(section_of(line.substr(1, close - 1)));
            return true;
        }
        if (section_ == Section::None)
            return true;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return fail("a key line without \"=\"");
        key_line(trim(line.substr(0, eq)), skip_blanks(line.substr(eq + 1)));
        return true;
    }

    void key_line(std::string_view name, std::string_view value)
    {
        // In a batch the standard's name comes under its own prefix; "BAT_STD_NAME" is no key.
        if (section_ == Section::Sample && name == "STD_NAME") {
            std_name_.assign(value);
            has_std_name_ = true;
            return;
        }
        if (starts_with(name, "BAT_") || (section_ == Section::Standard && starts_with(name, "STD_")))
            name.remove_prefix(4);
        const Key key = key_of(name);
        if (key == Key::Unknown)
            return;
        const unsigned bit = 1u << static_cast<unsigned>(key);
        if (seen_ & bit)
            log_printf("QTX: %s: line %ld: %.*s again in this section, the later value is kept\n", source_.c_str(),
                       line_number_, static_cast<int>(name.size()), name.data());
        seen_ |= bit;
        Measurement& m = *scratch_;
        switch (key) {
        case Key::Name:
            set_wide(m.header.name, value);
            break;
        case Key::DateTime:
            m.header.created = leading_int(value);
            break;
        case Key::ReflInterval:
            m.step = leading_int(value);
            break;
        case Key::ReflLow:
            m.first_wavelength = leading_int(value);
            break;
        case Key::ReflPoints:
            points_ = leading_int(value);
            points_line_ = line_number_;
            break;
        case Key::R:
            read_values(value);
            break;
        case Key::Viewing:
            qtx_read_viewing(value, *spectrum_);
            break;
        case Key::InstType:
            set_wide(m.model, without_trailing_comma(value));
            break;
        case Key::MeasDllParams:
            device_params(value);
            break;
        case Key::InstrumentSerialNo:
            set_bytes(m.serial_number, without_trailing_comma(value));
            break;
        // The tolerance keys belong to standards: a batch is judged by its standard's.
        case Key::CmcL:
        case Key::CmcC:
            if (section_ == Section::Standard)
                (key == Key::CmcL ? cmc_l_ : cmc_c_).assign(without_trailing_comma(value));
            break;
        case Key::TolValues:
            if (section_ == Section::Standard)
                tol_values_.assign(value);
            break;
        case Key::TolParams:
            if (section_ == Section::Standard)
                tol_params_.assign(value);
            break;
        case Key::Unknown:
            break;
        }
    }

    // Percent values separated by ","; blanks around them and a final "," are allowed. The values
    // end at the first field that does not start with a number.
    void read_values(std::string_view v)
    {
        values_line_ = line_number_;
        values_ = 0;
        double parsed[kMaxPoints];
        const char* p = v.data();
        const char* const end = p + v.size();
        while (true) {
            while (p < end && is_blank(*p))
                ++p;
            if (p == end)
                break;
            const char* start = p;
            if (*p == '+')
                ++p;
            double x = 0;
            const auto r = parse_double(p, end, x);
            if (r.ec == std::errc::invalid_argument || (r.ec != std::errc() && r.ptr == p)) {
                const int field = values_ + 1;
                log_printf("QTX: %s: line %ld: field %d of R, '%.*s', is not a number; the values end before it\n",
                           source_.c_str(), line_number_, field,
                           static_cast<int>(std::min<size_t>(20, static_cast<size_t>(end - start))), start);
                break;
            }
            // Out of range: what atof gives, the infinity or zero of that sign.
            if (r.ec == std::errc::result_out_of_range)
                x = leading_double(std::string_view(start, static_cast<size_t>(r.ptr - start)));
            if (values_ < kMaxPoints)
                parsed[values_] = x / 100.0;
            ++values_;
            // What follows a number in its field is ignored, as atof ignores it. The comma is
            // almost always the next character.
            p = r.ptr;
            while (p < end && *p != ',')
                ++p;
            if (p == end)
                break;
            ++p;
        }
        spectrum_->values.assign({parsed, static_cast<size_t>(std::min(values_, kMaxPoints))});
    }

    // "Name:value" pairs separated by ","; an empty value or one that starts with "::" runs on
    // over the following lines, which are skipped.
    void device_params(std::string_view v)
    {
        if (v.empty() || starts_with(v, "::")) {
            skipping_ = true;
            return;
        }
        Measurement& m = *scratch_;
        while (!v.empty()) {
            const size_t comma = v.find(',');
            std::string_view piece = skip_blanks(v.substr(0, comma));
            v = comma == std::string_view::npos ? std::string_view() : v.substr(comma + 1);
            const size_t colon = piece.find(':');
            if (colon == std::string_view::npos)
                continue;
            std::string_view name = piece.substr(0, colon);
            name = name.substr(0, name.find_last_not_of(kBlanks) + 1);
            const std::string_view value = skip_blanks(piece.substr(colon + 1));
            if (name == "Manufacture")
                set_wide(m.manufacturer, value);
            else if (name == "Model")
                set_wide(m.model, value);
            else if (name == "Serial number")
                set_bytes(m.serial_number, value);
            else if (name == kQtxFirmwarePair && value != kQtxUnknownFirmware)
                set_bytes(m.software_version, value);
            else if (name == kQtxReferenceSerialPair)
                set_bytes(m.reference_serial_number, value);
        }
    }

    // The scratch back to an empty record of the section `s`.
    void open(Section s)
    {
        Measurement& m = *scratch_;
        m.header.name.clear();
        m.manufacturer.clear();
        m.model.clear();
        m.serial_number.clear();
        m.reference_serial_number.clear();
        m.software_version.clear();
        m.header.created = 0;
        set_grid(m, WavelengthGrid{});
        SpectrumRecord& r = *spectrum_;
        r.spectrum_type = TT_SPECTRUM_REFLECTANCE;
        r.geometry = TT_GEOMETRY_SPIN;
        r.angle = 0;
        r.aperture = 0;
        r.filter = TT_FILTER_NONE;
        r.point_count = 0;
        r.header.created = 0;
        r.values.clear();
        values_ = 0;
        section_ = s;
        section_line_ = line_number_;
        seen_ = 0;
        points_ = 0;
        points_line_ = 0;
        values_line_ = 0;
        has_std_name_ = false;
        std_name_.clear();
        cmc_l_.clear();
        cmc_c_.clear();
        tol_values_.clear();
        tol_params_.clear();
    }

    // The standard's tolerance set from CMC_l, CMC_c, STD_TOL_PARAMS and STD_TOL_VALUES. CMC
    // factors other than 1:1 make the set's formula CMC unless the lists name another.
    void read_tolerance(Measurement& m)
    {
        // The name for log lines, made only when one is written.
        const auto name = [&m] { return utf8_of(m.header.name.c_str()); };
        ToleranceSet set = tolerance_set(m);
        bool changed = false;
        const auto factor = [&](const std::string& text, double& out, const char* key) {
            if (text.empty())
                return;
            double v = 0;
            if (parse_number(text, v) && v > 0) {
                out = v;
                changed = true;
            } else {
                log_printf("QTX: %s: standard '%s': %s=%s is no factor, 1 is kept\n", source_.c_str(), name().c_str(),
                           key, text.c_str());
            }
        };
        factor(cmc_l_, set.cmc_l, "CMC_l");
        factor(cmc_c_, set.cmc_c, "CMC_c");
        // 1:1 is what a standard has without them: the standard reads as before.
        changed = set.cmc_l != 1.0 || set.cmc_c != 1.0;
        if (changed)
            set.formula = ToleranceFormula::Cmc;
        std::string skipped;
        if (qtx_apply_tolerance_lists(tol_params_, tol_values_, set, skipped))
            changed = true;
        if (!skipped.empty())
            log_printf("QTX: %s: standard '%s': STD_TOL_PARAMS/STD_TOL_VALUES: %s not read\n", source_.c_str(),
                       name().c_str(), skipped.c_str());
        if (changed)
            set_tolerance_set(m, set);
    }

    void discard() { section_ = Section::None; }

    // The open section's record is staged; false when memory for the next scratch is missing.
    bool complete()
    {
        const Section s = section_;
        section_ = Section::None;
        skipping_ = false;
        if (s == Section::None)
            return true;
        Measurement& m = *scratch_;
        // The name for log lines, made only when one is written.
        const auto name = [&m] { return utf8_of(m.header.name.c_str()); };
        if (points_line_ != 0 && values_line_ != 0 && points_ != values_)
            log_printf("QTX: %s: line %ld: REFLPOINTS=%d, but R (line %ld) holds %d values; %d kept\n", source_.c_str(),
                       points_line_, points_, values_line_, values_, std::min(values_, kMaxPoints));
        else if (values_ > kMaxPoints)
            log_printf("QTX: %s: line %ld: R holds %d values, the %d past %d dropped\n", source_.c_str(), values_line_,
                       values_, values_ - kMaxPoints, kMaxPoints);
        const int n = std::min(values_, kMaxPoints);
        if (n < 2) {
            log_printf("QTX: %s: line %ld: %s section '%s' holds %d spectral value(s), fewer than two: not read\n",
                       source_.c_str(), section_line_, section_word(s), name().c_str(), n);
            return true;
        }
        spectrum_->point_count = n;
        spectrum_->header.created = m.header.created;  // the date of the one reading
        const int64_t last = m.first_wavelength + int64_t{n - 1} * m.step;
        if (last < INT32_MIN || last > INT32_MAX) {
            log_printf("QTX: %s: line %ld: %s section '%s' ends past the wavelengths a grid holds (REFLLOW %d, "
                       "REFLINTERVAL %d, %d values): not read\n",
                       source_.c_str(), section_line_, section_word(s), name().c_str(), m.first_wavelength, m.step, n);
            return true;
        }
        m.last_wavelength = static_cast<int32_t>(last);
        if (s == Section::Standard)
            read_tolerance(m);
        const WavelengthGrid grid = grid_of(m);
        if (!grid.valid())
            log_printf("QTX: %s: line %ld: '%s' has the grid %d-%d/%d (REFLLOW, REFLINTERVAL), on which no value can be "
                       "placed\n",
                       source_.c_str(), section_line_, name().c_str(), grid.first, grid.last, grid.step);

        QtxStaged staged{std::move(scratch_), s == Section::Standard ? MeasurementKind::Standard : MeasurementKind::Sample,
                         s == Section::Sample && has_std_name_, {}, section_line_};
        if (staged.has_std_name) {
            // Names longer than a record holds are compared as the record holds them.
            staged.std_name = cp1251_to_utf16(std_name_);
            if (staged.std_name.size() >= static_cast<size_t>(kNameCapacity))
                staged.std_name.resize(kNameCapacity - 1);
        }
        staged_.push_back(std::move(staged));
        // The next section fills a scratch of its own.
        return create();
    }

    std::string source_;
    MeasurementPtr scratch_;
    SpectrumRecord* spectrum_ = nullptr;  // owned by scratch_
    Section section_ = Section::None;
    bool skipping_ = false;
    long line_number_ = 1;
    long section_line_ = 0;
    const char* reason_ = "";
    unsigned seen_ = 0;        // keys of the open section, one bit each
    int values_ = 0;           // values in R, also those past kMaxPoints
    int points_ = 0;           // REFLPOINTS
    long points_line_ = 0;     // its line, 0 while the section has none
    long values_line_ = 0;
    bool has_std_name_ = false;
    std::string std_name_;
    std::string cmc_l_, cmc_c_;          // a standard's CMC_l, CMC_c as read
    std::string tol_values_, tol_params_;  // its STD_TOL_VALUES, STD_TOL_PARAMS
    std::vector<QtxStaged> staged_;
};

Result failure(ResultCode code, std::string_view text, std::string_view source, long line = 0)
{
    return Result::failure(code, std::string(text), {std::string(source), line, {}}, std::string(kErrorTitle));
}

} // namespace

QtxReader::QtxReader(Collections& collections) : collections_(collections) {}

QtxReader::~QtxReader() = default;

Result QtxReader::load(const std::string& path)
{
    staged_.clear();
    std::string bytes, message;
    if (input_file_read(path, bytes, message) != InputFileError::None) {
        log_printf("QTX open error: %.*s\n", static_cast<int>(kCannotOpen.size()), kCannotOpen.data());
        log_printf("QTX: %s\n", message.c_str());
        return failure(ResultCode::CannotOpen, kCannotOpen, path);
    }
    return load_bytes(bytes, path);
}

Result QtxReader::load_bytes(std::string_view bytes, std::string_view source)
{
    staged_.clear();
    source_.assign(source);
    QtxParse parse(source);
    if (!parse.create()) {
        log_printf("QTX: %.*s: out of memory\n", static_cast<int>(source.size()), source.data());
        return failure(ResultCode::OutOfMemory, kCannotOpen, source);
    }
    if (!parse.run(bytes)) {
        char text[64];
        std::snprintf(text, sizeof text, "Syntax error at line %ld\n", parse.error_line());
        log_printf("QTX open error: %.*s\n", static_cast<int>(std::strlen(text) - 1), text);
        log_printf("QTX: %.*s: line %ld: %s\n", static_cast<int>(source.size()), source.data(), parse.error_line(),
                   parse.error_reason());
        return failure(parse.out_of_memory() ? ResultCode::OutOfMemory : ResultCode::Syntax, text, source,
                       parse.error_line());
    }
    // Nothing to show is no document: a text file of another kind, or sections none of which
    // holds a spectrum.
    if (parse.staged().empty()) {
        log_printf("QTX open error: %.*s\n", static_cast<int>(kNothingRead.size()), kNothingRead.data());
        log_printf("QTX: %.*s holds no standard or batch section with a spectrum\n", static_cast<int>(source.size()),
                   source.data());
        return failure(ResultCode::NothingRead, kNothingRead, source);
    }
    staged_ = std::move(parse.staged());
    return Result::success();
}

void QtxReader::commit()
{
    for (QtxStaged& s : staged_) {
        Measurement& m = *s.record;
        // The name for log lines, made only when one is written.
        const auto name = [&m] { return utf8_of(m.header.name.c_str()); };
        Measurement* linked = nullptr;
        if (s.kind == MeasurementKind::Standard) {
            if (m.header.name[0] != 0 && collections_.find_standard(name_view(m.header.name))) {
                log_printf("QTX: %s: line %ld: standard '%s' is there already and is kept as it is\n", source_.c_str(),
                           s.line, name().c_str());
                continue;
            }
        } else if (s.has_std_name) {
            // A batch's standard is one read before it, from this file or already there.
            linked = collections_.find_standard(s.std_name);
        }
        // The staged record is handed over whole, not copied.
        if (!collections_.adopt_measurement(std::move(s.record), s.kind, linked))
            log_printf("QTX: %s: line %ld: the section could not be added\n", source_.c_str(), s.line);
    }
    staged_.clear();
}

Result QtxReader::read_bytes(std::string_view bytes, std::string_view source)
{
    Result r = load_bytes(bytes, source);
    if (r.ok())
        commit();
    return r;
}
