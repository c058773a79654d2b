#include "values/cmc_parameters.h"

#include "base/number_text.h"

#include <algorithm>
#include <cmath>
#include <charconv>

CmcRange cmc_range(CmcParameter p)
{
    if (p == CmcParameter::Cf)
        return {0.01, 5.0, 1, 500};
    return {1.0, 2.0, 100, 200};
}

double cmc_clamp(CmcParameter p, double value)
{
    const CmcRange r = cmc_range(p);
    if (std::isnan(value))
        return r.low;
    return std::clamp(value, r.low, r.high);
}

double cmc_read_field(CmcParameter p, std::string_view text)
{
    double v = 0.0;
    if (!parse_typed_number(text, v))
        v = 0.0;
    return cmc_clamp(p, v);
}

std::string cmc_field_text(double value)
{
    return format_fixed(value, 2);
}

int cmc_bar_position(CmcParameter p, double value)
{
    const CmcRange r = cmc_range(p);
    const double hundredths = std::round(cmc_clamp(p, value) * 100.0);
    return std::clamp(static_cast<int>(hundredths), r.bar_low, r.bar_high);
}

double cmc_bar_value(CmcParameter p, int position)
{
    const CmcRange r = cmc_range(p);
    return std::clamp(position, r.bar_low, r.bar_high) / 100.0;
}

int cmc_bar_step(CmcParameter p, int position, int step)
{
    const CmcRange r = cmc_range(p);
    const long long moved = static_cast<long long>(position) + step;
    return static_cast<int>(std::clamp<long long>(moved, r.bar_low, r.bar_high));
}

namespace {

std::string short_number(double v)
{
    // "%g" whatever the process locale.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

} // namespace

std::string cmc_caption(double l, double c)
{
    return "Ecmc(" + short_number(l) + ":" + short_number(c) + ")";
}

std::string cmc_button_text(double l, double c)
{
    return cmc_caption(l, c) + "...";
}
