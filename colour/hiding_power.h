// Hiding power and contrast of coatings from several measurements of one specimen: ASTM D2805
// (contrast ratio, spreading rate, hiding power), GOST 8784-75 hiding power and the GOST 8874-80
// whiteness loss and ratio. Each takes the measurement whose records hold the specimen in the
// positions its procedure fixes; not a number when it cannot be computed.
#pragma once

#include "colour/colour_conditions.h"

struct Measurement;

// Y of the first record / Y of the second (current illuminant and observer); at least two records.
double contrast_ratio_d2805(const Measurement* m, const ColourConditions& cc);
double contrast_ratio_d2805(const Measurement* m);
// GSValue1 (spreading rate) of a measurement of at least three records.
double spreading_rate_d2805(const Measurement* m);
// ASTM D2805 hiding power from Y of the film over black, the film over white and the white
// substrate (records 1 to 3) and the spreading rate GSValue1; at least three records.
double hiding_power_d2805(const Measurement* m, const ColourConditions& cc);
double hiding_power_d2805(const Measurement* m);
// GOST 8784-75 hiding power from Y of the film over black and R∞ (records 1 and 2) and GSValue1.
double hiding_power_gost8784(const Measurement* m, const ColourConditions& cc);
double hiding_power_gost8784(const Measurement* m);
// GOST 8874-80 from the blue-light brightness B1, B2 of the first two records:
// T = 100·(B1 − B2)/B1 and O = 100·B2/B1.
double whiteness_loss_gost8874(const Measurement* m);
double whiteness_ratio_gost8874(const Measurement* m);
