// Yellowness indices (ASTM E313-00, ASTM E313-73, ASTM D1925) of one record; not a number when
// they cannot be computed. The forms without conditions work under the conditions now in force.
#pragma once

#include "colour/colour_conditions.h"

struct SpectrumRecord;

// ASTM E313-00: 100·(Cx·X − Cz·Z)/Y under the current illuminant and observer, with Cx, Cz of the
// illuminant (short name exactly "D65" or "C"; any other: not available) and the observer's field.
double yellowness_e313_00(const SpectrumRecord* record, const ColourConditions& cc);
double yellowness_e313_00(const SpectrumRecord* record);
// ASTM E313-73: 100·(1 − 0.847·Z/Y) under the C reference and CIE1931.
double yellowness_e313_73(const SpectrumRecord* record, const ColourConditions& cc);
double yellowness_e313_73(const SpectrumRecord* record);
// ASTM D1925: 100·(1.28·X − 1.06·Z)/Y under the C reference and CIE1931.
double yellowness_d1925(const SpectrumRecord* record, const ColourConditions& cc);
double yellowness_d1925(const SpectrumRecord* record);
