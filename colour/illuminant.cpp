#include "colour/illuminant.h"

#include "base/encoding.h"
#include "base/fixed_text.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/settings.h"
#include "colour/colour_selections.h"
#include "colour/illuminant_file.h"
#include "colour/illuminant_sp.h"
#include "colour/observer.h"
#include "colour/weighting_table.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string_view>
#include <utility>

// Illuminant tables and spectra share one capacity, so WavelengthGrid::points bounds loops over either.
static_assert(kIlluminantPoints == kMaxPoints);

namespace {

// The illuminant list: filled from the front, owned here until illuminant_list_free.
struct IlluminantList {
    std::array<Illuminant*, kMaxIlluminants> items{};
    int count = 0;
};

IlluminantList& list()
{
    static IlluminantList l;
    return l;
}

// Floor division and modulo: wavelengths below 0 keep the grid arithmetic consistent.
long long floor_div(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

double entry(const Illuminant& ill, long long index)
{
    return index >= 0 && index < kIlluminantPoints ? ill.values[index] : 0.0;
}

} // namespace

// The loader's selections, in this order; the last file loaded that qualifies wins.
void illuminant_select_loaded(const Illuminant& ill)
{
    ColourSelections& engine = colour_selections();
    const std::string_view name(ill.name), short_name(ill.short_name);
    if (short_name == "D65")
        engine.d65 = &ill;
    if (short_name == "C")
        engine.c = &ill;
    if (name == text_view(settings().illuminant_name))
        engine.illuminant = &ill;
    if (name == text_view(settings().mi_illuminant))
        engine.mi_illuminant = &ill;
}

namespace {

// Largest ArgyllCMS spectral file read: a few kilobytes in practice.
constexpr size_t kSpFileLimit = size_t{1} << 20;

// Reads an ".sp" file into `ill`; false with the reason logged.
bool read_sp(FILE* f, const std::string& path, Illuminant& ill)
{
    std::string text(kSpFileLimit + 1, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::string why = text.size() > kSpFileLimit ? "larger than 1 MB" : "";
    if (why.empty() && illuminant_sp_parse(text, std::filesystem::path(path).stem().string(), ill, why))
        return true;
    log_printf("main: illuminant file %s rejected: %s\n", path.c_str(), why.c_str());
    return false;
}

} // namespace

std::unique_ptr<Illuminant> illuminant_read(const std::string& path, IlluminantLoad& status)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        status = IlluminantLoad::CannotOpen;
        return nullptr;
    }
    std::unique_ptr<Illuminant> ill(new (std::nothrow) Illuminant{});
    if (!ill) {
        std::fclose(f);
        log_printf("main: no memory for illuminant file %s\n", path.c_str());
        status = IlluminantLoad::NoMemory;
        return nullptr;
    }
    if (illuminant_sp_file(path)) {
        const bool read = read_sp(f, path, *ill);
        std::fclose(f);
        if (!read) {
            status = IlluminantLoad::Rejected;
            return nullptr;
        }
    } else {
        IlluminantReader reader(*ill);
        char line[kIlluminantLineBytes + 1];
        while (std::fgets(line, sizeof line, f))
            reader.line(line);
        std::fclose(f);

        if (const IlluminantParse result = reader.finish(); result != IlluminantParse::Ok) {
            log_printf("main: illuminant file %s rejected: %s\n", path.c_str(), illuminant_parse_reason(result));
            status = IlluminantLoad::Rejected;
            return nullptr;
        }
    }
    illuminant_white_point(*ill, observer_cie1931, ill->white_cie1931);
    illuminant_white_point(*ill, observer_cie1964, ill->white_cie1964);
    status = IlluminantLoad::Loaded;
    return ill;
}

namespace {

bool has_ill_extension(const std::filesystem::path& p)
{
    const std::string ext = p.extension().string();
    return ext.size() == 4 && ext[0] == '.' && (ext[1] | 0x20) == 'i' && (ext[2] | 0x20) == 'l' &&
           (ext[3] | 0x20) == 'l';
}

// Regular files named "*.ill" or "*.sp" (ArgyllCMS's spectral files) in `dir`, in the order the
// file system returns them.
template <typename Visit>
void for_each_ill(const std::string& dir, Visit visit)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if ((has_ill_extension(it->path()) || illuminant_sp_file(it->path().string())) && it->is_regular_file(type_ec))
            if (!visit(it->path().string()))
                return;
    }
}

// Reads a file and makes the selections for it; the caller owns the result.
Illuminant* load_and_select(const std::string& path, IlluminantLoad& status)
{
    std::unique_ptr<Illuminant> ill = illuminant_read(path, status);
    if (ill)
        illuminant_select_loaded(*ill);
    return ill.release();
}

// Clears the illuminant selections that point at `ill`, or all of them for nullptr.
void clear_selections(const Illuminant* ill)
{
    ColourSelections& engine = colour_selections();
    for (const Illuminant** sel : {&engine.illuminant, &engine.mi_illuminant, &engine.d65, &engine.c})
        if (!ill || *sel == ill)
            *sel = nullptr;
}

} // namespace

void LoadedIlluminantDeleter::operator()(Illuminant* illuminant) const
{
    if (!illuminant)
        return;
    clear_selections(illuminant);
    delete illuminant;
}

LoadedIlluminant illuminant_load(const std::string& path)
{
    IlluminantLoad status;
    return LoadedIlluminant(load_and_select(path, status));
}

void illuminant_scan_dir(const std::string& dir)
{
    illuminant_list_free();
    IlluminantList& l = list();
    for_each_ill(dir, [&](const std::string& path) {
        if (l.count == kMaxIlluminants)
            return false;
        IlluminantLoad status;
        Illuminant* ill = load_and_select(path, status);
        if (status == IlluminantLoad::Rejected)
            return true;  // logged; the other files are still usable
        if (!ill)
            return false; // a file that cannot be read stops the scan
        l.items[l.count++] = ill;
        return true;
    });

    // Bubble sort walking from the end: after pass k the k smallest names stand at the front.
    for (int k = 0; k < l.count; ++k)
        for (int j = l.count - 1; j > k; --j)
            if (natural_compare(std::string_view(l.items[j - 1]->name), std::string_view(l.items[j]->name)) > 0)
                std::swap(l.items[j - 1], l.items[j]);
}

void illuminant_scan()
{
    bool here = false;
    for_each_ill(".", [&](const std::string& path) {
        here = !illuminant_sp_file(path);  // the working directory counts when it holds "*.ill"
        return !here;
    });
    illuminant_scan_dir(here ? std::string(".") : program_folder());
}

void illuminant_list_free()
{
    weighting_tables_invalidate();  // no table may outlive the illuminant it was built from
    // Every illuminant selection goes, not only those into the list: one left for an illuminant
    // loaded outside it would outlast the list into the next scan, which selects afresh.
    clear_selections(nullptr);
    IlluminantList& l = list();
    for (int i = 0; i < l.count; ++i) {
        delete l.items[i];
        l.items[i] = nullptr;
    }
    l.count = 0;
}

std::span<Illuminant* const> illuminant_list()
{
    return {list().items.data(), static_cast<size_t>(list().count)};
}

Illuminant* illuminant_by_name(const char* name)
{
    if (!name)
        return nullptr;
    for (Illuminant* ill : illuminant_list())
        if (std::strcmp(ill->name, name) == 0)
            return ill;
    return nullptr;
}

void illuminant_white_point(const Illuminant& illuminant, const Observer& observer, std::span<double, 6> block)
{
    // The illuminant's own grid and stored values; the observer read at each wavelength.
    double x = 0.0, y = 0.0, z = 0.0;
    const WavelengthGrid grid = illuminant_grid(illuminant);
    const int n = grid.points();
    for (int i = 0; i < n; ++i) {
        const int64_t lambda = grid.wavelength(i);
        const ObserverRow row = observer_row_at(&observer, static_cast<int>(lambda));
        const double s = illuminant.values[i];
        x += s * row.x;
        y += s * row.y;
        z += s * row.z;
    }
    block[0] = x / y;
    block[1] = 1.0;
    block[2] = z / y;
}

const double* stored_white(const Illuminant& illuminant, const Observer* observer)
{
    return observer == &observer_cie1931 ? illuminant.white_cie1931 : illuminant.white_cie1964;
}

double illuminant_value_at(const Illuminant* illuminant, int lambda)
{
    if (!illuminant || illuminant->step <= 0 || lambda < illuminant->first_wavelength ||
        lambda > illuminant->last_wavelength)
        return 0.0;
    const long long step = illuminant->step, first = illuminant->first_wavelength;
    const long long below = floor_div(lambda, step) * step;  // grid multiple at or below λ
    const long long rest = lambda - below;
    if (rest == 0)
        return entry(*illuminant, floor_div(lambda - first, step));
    const long long i = floor_div(below - first, step);
    const double w = static_cast<double>(rest) / static_cast<double>(step);
    return (1.0 - w) * entry(*illuminant, i) + w * entry(*illuminant, i + 1);
}

bool illuminant_to_record(SpectrumRecord& record, const Illuminant* ill)
{
    const Measurement* owner = record.header.owner;
    if (!owner || !ill)
        return false;
    set_name(record.header.name, u"Illuminant " + cp1251_to_utf16(ill->short_name));
    const WavelengthGrid grid = grid_of(*owner);
    const int n = grid.points();
    for (int k = 0; k < n; ++k) {
        const int64_t lambda = grid.wavelength(k);
        record.values[k] = lambda <= INT32_MAX ? illuminant_value_at(ill, static_cast<int>(lambda)) : 0.0;
    }
    record.point_count = n;
    return true;
}
