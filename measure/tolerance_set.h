// A standard's tolerance set: the ΔE formula with its parametric factors, the ΔE limit and the
// optional limits per component. The formula and the limits live in the measurement record (the
// formats store them there); the factors are kept beside it.
#pragma once

#include <cstdint>

struct Measurement;

enum class ToleranceFormula : int32_t {
    Eab = 0,    // ΔE*ab
    Cmc = 1,    // ΔE CMC(l:c)
    E94 = 2,    // ΔE94
    E2000 = 3,  // ΔE2000 (kL:kC:kH)
};

struct ToleranceSet {
    ToleranceFormula formula = ToleranceFormula::Cmc;
    double limit = 0.0;  // ΔE limit; not set at or below kNearZero
    // Component limits, each not set at or below kNearZero: ΔL*, Δa*, Δb*, ΔC*, ΔH*.
    double dl = 0.0, da = 0.0, db = 0.0, dc = 0.0, dh = 0.0;
    double cmc_l = 1.0, cmc_c = 1.0;         // l and c of ΔE CMC(l:c)
    double kl = 1.0, kc = 1.0, kh = 1.0;     // kL, kC, kH of ΔE2000

    bool operator==(const ToleranceSet&) const = default;
};

// True when the formula code is one this program judges by.
bool tolerance_formula_known(int32_t code);
// The measurement's tolerance set: formula and limits from the record, factors as stored (1 when
// never set). An unknown formula code reads as it is; judging by it fails.
ToleranceSet tolerance_set(const Measurement& m);
// Stores the set: formula and limits into the record, the factors beside it.
void set_tolerance_set(Measurement& m, const ToleranceSet& set);
// True when the measurement carries its own ΔE limit (else the global tolerance applies).
bool has_own_tolerance(const Measurement& m);
