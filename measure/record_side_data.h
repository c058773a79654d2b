// The side tables of the records (tolerance factors of a measurement, stated colour of a spectrum),
// for the record owner: it erases an entry when it releases a record and copies it with a copy.
#pragma once

#include "measure/side_table.h"
#include "measure/stated_colour.h"

struct Measurement;
struct SpectrumRecord;

// Parametric factors of a measurement's tolerance set.
struct ToleranceFactors {
    double cmc_l = 1.0, cmc_c = 1.0;
    double kl = 1.0, kc = 1.0, kh = 1.0;
};

SideTable<Measurement, ToleranceFactors>& tolerance_factor_table();
SideTable<SpectrumRecord, StatedColour>& stated_colour_table();
