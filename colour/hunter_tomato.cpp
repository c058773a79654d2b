#include "colour/hunter_tomato.h"

#include "colour/colour_types.h"
#include "measure/measurement.h"

double hunter_tomato_score(double L, double a, double b, TomatoScore score)
{
    double v = kNotAvailable;
    switch (score) {
    case TomatoScore::FTCI:
        if (L != 0.0 && a != 0.0)
            v = 100.0 * (21.6 / L - 7.5 * b / (L * a));
        break;
    case TomatoScore::TJS: v = 0.989 * a + 25.936 - 1.787 * b; break;
    case TomatoScore::TPS: v = 1.069 * a - 81.582 + 15.39 * b - 0.591 * b * b; break;
    case TomatoScore::TSS: v = 1.187 * a - 153.1 + 22.332 * b - 0.864 * b * b; break;
    case TomatoScore::TCS: v = 8.355 * a - 80.888 - 0.144 * a * a - 1.194 * b; break;
    case TomatoScore::Tab:
        if (b != 0.0)
            v = a / b;
        break;
    }
    return finite_or_not_available(v);
}

double hunter_tomato_score(const SpectrumRecord* record, TomatoScore score)
{
    if (!record)
        return kNotAvailable;
    return hunter_tomato_score(record->colour[kHunterL], record->colour[kHunterA], record->colour[kHunterB], score);
}
