// Illuminants: relative spectral power distributions loaded from ".ill" text files, the
// illuminant list, and their white points for both observers.
#pragma once

#include "measure/grid.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct Observer;
struct SpectrumRecord;

inline constexpr int kIlluminantPoints = 1024;
inline constexpr int kMaxIlluminants = 256;

struct Illuminant {
    char name[256];           // "Name": identity kept in "Illuminant name" / "MI Illuminant"
    char short_name[256];     // "ShortName": used in labels ("D65")
    char comment[1024];
    int32_t first_wavelength; // "Wl_min", nm
    int32_t last_wavelength;  // "Wl_max"
    int32_t step;             // "Wl_step"
    double values[kIlluminantPoints];  // file value / 100 at first + i * step
    double white_cie1931[6];  // Xn/Yn, 1, Zn/Yn; the other three stay 0
    double white_cie1964[6];
};

enum class IlluminantLoad { Loaded, CannotOpen, NoMemory, Rejected };

// Reads one ".ill" file and computes both white points, touching no selection. Empty when the
// file cannot be opened, memory cannot be had (logged), or its grid is unusable (step 0, or more
// than 1024 points: rejected with a log line); `status` says which.
std::unique_ptr<Illuminant> illuminant_read(const std::string& path, IlluminantLoad& status);
// Updates the selections for a loaded illuminant: D65 and C references by short name, current and
// metamerism illuminants by the settings "Illuminant name" and "MI Illuminant".
void illuminant_select_loaded(const Illuminant& illuminant);
// Owner of an illuminant loaded outside the list: releasing it first clears the selections that
// point at it.
struct LoadedIlluminantDeleter {
    void operator()(Illuminant* illuminant) const;
};
using LoadedIlluminant = std::unique_ptr<Illuminant, LoadedIlluminantDeleter>;
// illuminant_read, then illuminant_select_loaded; the caller owns the result. Empty on failure.
LoadedIlluminant illuminant_load(const std::string& path);
// Fills the illuminant list from the working directory (else the program folder) and sorts it.
void illuminant_scan();
// Scans a given folder instead; the working-directory rule above uses it.
void illuminant_scan_dir(const std::string& dir);
// Frees every illuminant of the list and clears the illuminant selections, also one made for an
// illuminant loaded outside the list: the next scan makes them afresh.
void illuminant_list_free();
// The loaded illuminants in list order.
std::span<Illuminant* const> illuminant_list();
// Illuminant of the list whose name equals `name`, or nullptr.
Illuminant* illuminant_by_name(const char* name);

// X/Y, 1, Z/Y of the illuminant's own grid summed with the observer, into block[0..2].
void illuminant_white_point(const Illuminant& illuminant, const Observer& observer,
                            std::span<double, 6> block);
// The illuminant's own grid (Wl_min, Wl_max, Wl_step).
inline WavelengthGrid illuminant_grid(const Illuminant& illuminant)
{
    return {.first = illuminant.first_wavelength, .last = illuminant.last_wavelength, .step = illuminant.step};
}
// The stored white point (Xn/Yn, 1, Zn/Yn) for an observer: the CIE1931 white for CIE1931,
// otherwise the CIE1964 white.
const double* stored_white(const Illuminant& illuminant, const Observer* observer);
// Relative power at whole wavelength λ: 0 outside the table, linear between its points.
double illuminant_value_at(const Illuminant* illuminant, int lambda);
// Fills a record with the illuminant on its owner's grid; false without owner or illuminant.
bool illuminant_to_record(SpectrumRecord& record, const Illuminant* illuminant);
// The same with the current illuminant.
bool illuminant_to_record(SpectrumRecord& record);
