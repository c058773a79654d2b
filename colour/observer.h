// Standard colorimetric observers: the CIE 1931 2° and CIE 1964 10° colour-matching functions at
// 1 nm from 360 to 830 nm, compiled in, with their least-squares reconstruction vectors.
#pragma once

#include <cstdint>
#include <span>

struct ObserverRow {
    double x, y, z;  // x̄, ȳ, z̄
};

inline constexpr int kObserverRows = 471;           // 360..830 nm by 1 nm
inline constexpr int kReconstructionCapacity = 512;

struct Observer {
    const char* name;         // "CIE1931" / "CIE1964": the key kept in "Observer name"
    const char* short_name;   // "2°" / "10°", code page 1251
    const char* long_name;
    int32_t field_angle;      // degrees
    int32_t first_wavelength;
    int32_t last_wavelength;
    int32_t step;
    const ObserverRow* table;
    double reconstruction[kReconstructionCapacity][3];  // row i belongs to first + i
};

extern Observer observer_cie1931;
extern Observer observer_cie1964;

// The fixed observer list: CIE1931, CIE1964.
std::span<Observer* const> observer_list();
// Observer whose name equals `name`, or nullptr.
Observer* observer_by_name(const char* name);

// Computes an observer's least-squares reconstruction vectors from its table.
void observer_build_reconstruction(Observer& observer);
// Makes the observer named by the setting "Observer name" current (no change when none has it).
void observer_select_by_setting();
// Builds both observers' reconstruction vectors, then observer_select_by_setting.
void observer_init();

// x̄, ȳ, z̄ at whole wavelength λ: the nearest row within the table, zeros outside it.
ObserverRow observer_row_at(const Observer* observer, int lambda);
