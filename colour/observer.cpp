#include "colour/observer.h"

#include "base/fixed_text.h"
#include "base/settings.h"
#include "colour/colour_selections.h"

#include <algorithm>
#include <cstring>

// Defined in the generated observer_tables.cpp.
extern const ObserverRow kCie1931Rows[kObserverRows];
extern const ObserverRow kCie1964Rows[kObserverRows];

Observer observer_cie1931 = {
    "CIE1931", "2\xB0", "CIE 1931 standard colorimetric observer", 2, 360, 830, 1, kCie1931Rows, {},
};
Observer observer_cie1964 = {
    "CIE1964", "10\xB0", "CIE 1964 supplementary standard colorimetric observer", 10, 360, 830, 1, kCie1964Rows, {},
};

namespace {

Observer* const kObservers[] = {&observer_cie1931, &observer_cie1964};

int row_count(const Observer& o)
{
    if (o.step <= 0 || o.last_wavelength < o.first_wavelength)
        return 0;
    return (o.last_wavelength - o.first_wavelength) / o.step + 1;
}

} // namespace

// G = Σ c cᵀ over the table, inverted by cofactors; each row's vector is G⁻¹ c. With these
// vectors P(λ) = Σ_k v_k(λ) T_k summed against the rows reproduces T with the least energy.
void observer_build_reconstruction(Observer& o)
{
    const int n = std::min(row_count(o), kReconstructionCapacity);
    double g[3][3] = {};
    for (int i = 0; i < n; ++i) {
        const double c[3] = {o.table[i].x, o.table[i].y, o.table[i].z};
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                g[r][k] += c[r] * c[k];
    }
    double cof[3][3];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) {
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, k1 = (k + 1) % 3, k2 = (k + 2) % 3;
            cof[r][k] = g[r1][k1] * g[r2][k2] - g[r1][k2] * g[r2][k1];
        }
    const double det = g[0][0] * cof[0][0] + g[0][1] * cof[0][1] + g[0][2] * cof[0][2];
    double inv[3][3];  // inverse = adjugate / det; the adjugate is the cofactor matrix transposed
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            inv[r][k] = cof[k][r] / det;

    for (int i = 0; i < kReconstructionCapacity; ++i) {
        double* v = o.reconstruction[i];
        if (i >= n) {
            v[0] = v[1] = v[2] = 0.0;
            continue;
        }
        const double c[3] = {o.table[i].x, o.table[i].y, o.table[i].z};
        for (int r = 0; r < 3; ++r)
            v[r] = inv[r][0] * c[0] + inv[r][1] * c[1] + inv[r][2] * c[2];
    }
}

std::span<Observer* const> observer_list()
{
    return kObservers;
}

Observer* observer_by_name(const char* name)
{
    if (!name)
        return nullptr;
    for (Observer* o : kObservers)
        if (std::strcmp(o->name, name) == 0)
            return o;
    return nullptr;
}

void observer_init()
{
    for (Observer* o : kObservers)
        observer_build_reconstruction(*o);
    observer_select_by_setting();
}

void observer_select_by_setting()
{
    const std::string_view wanted = text_view(settings().observer_name);
    for (Observer* o : kObservers)
        if (wanted == o->name)
            colour_selections().observer = o;
}

ObserverRow observer_row_at(const Observer* observer, int lambda)
{
    if (!observer || !observer->table || lambda < observer->first_wavelength ||
        lambda > observer->last_wavelength)
        return {0.0, 0.0, 0.0};
    const int rows = row_count(*observer);
    if (rows == 0)
        return {0.0, 0.0, 0.0};
    // Nearest row, halves rounding up (λ − first is never negative here).
    const long long offset = static_cast<long long>(lambda) - observer->first_wavelength;
    long long index = (2 * offset + observer->step) / (2LL * observer->step);
    if (index >= rows)
        index = rows - 1;
    return observer->table[index];
}
