#include "exchange/exp_mode.h"

namespace {

char at(std::string_view text, size_t i)
{
    return i < text.size() ? text[i] : '\0';
}

int32_t aperture(char c)
{
    switch (c) {
    case 'L': return 250;
    case 'M': return 120;
    case 'S': return 60;
    case 'U': return 30;
    default: return 80;
    }
}

} // namespace

ExpMode exp_mode(std::string_view text)
{
    ExpMode m;
    m.spectrum_type = at(text, 0) == 'T' ? TT_SPECTRUM_TRANSMITTANCE : TT_SPECTRUM_REFLECTANCE;
    m.geometry = at(text, 2) == 'E' ? TT_GEOMETRY_SPEX : TT_GEOMETRY_SPIN;
    m.filter = at(text, 3) == 'E' ? TT_FILTER_400_EXCLUDED : TT_FILTER_NONE;
    m.aperture = aperture(at(text, 4));
    return m;
}
