// Whiteness of white and near-white materials (paper, textiles, plastics): the CIE whiteness and
// tint (CIE 15, ISO 11475/11476, ASTM E313), Berger's whiteness and the GOST 16873-92 whiteness.
// Each takes one record and returns not a number when it cannot be computed, except where noted.
// The forms without conditions work under the conditions now in force.
#pragma once

#include "colour/colour_conditions.h"

struct SpectrumRecord;

// CIE whiteness W = 100·Y + 800·(xn − x) + 1700·(yn − y) under the current illuminant and
// observer, given only inside its range 40 < W < 5·Y% − 280.
double cie_whiteness(const SpectrumRecord* record, const ColourConditions& cc);
double cie_whiteness(const SpectrumRecord* record);
// The same W without the range limits.
double cie_whiteness_unlimited(const SpectrumRecord* record, const ColourConditions& cc);
double cie_whiteness_unlimited(const SpectrumRecord* record);
// CIE tint T = k·(xn − x) − 650·(yn − y), k = 900 for CIE1964 and 1000 otherwise; only for −3 < T < 3.
double cie_tint(const SpectrumRecord* record, const ColourConditions& cc);
double cie_tint(const SpectrumRecord* record);
// CIE whiteness (limited) under the D65 reference and CIE1964: ASTM E313, GOST ISO 11475.
double whiteness_d65_10(const SpectrumRecord* record, const ColourConditions& cc);
double whiteness_d65_10(const SpectrumRecord* record);
// CIE whiteness (limited) under the C reference and CIE1931: GOST ISO 11476.
double whiteness_c_2(const SpectrumRecord* record, const ColourConditions& cc);
double whiteness_c_2(const SpectrumRecord* record);
// Berger whiteness 100·(Y + 0.3018·Z − 0.3831·X) under the C reference and CIE1931; 0 when it
// cannot be computed.
double berger_whiteness(const SpectrumRecord* record, const ColourConditions& cc);
double berger_whiteness(const SpectrumRecord* record);
// GOST 16873-92: 100 − the CIELab distance to the white (100, 0, 0) under the D65 reference and
// CIE1964; 0 without a record, not a number without the D65 reference.
double gost16873_whiteness(const SpectrumRecord* record, const ColourConditions& cc);
double gost16873_whiteness(const SpectrumRecord* record);
