#include "library/library_database.h"

#include <charconv>
#include <cmath>
#include <limits>

int64_t SqlCell::integer() const
{
    int64_t v = 0;
    if (!null)
        std::from_chars(bytes.data(), bytes.data() + bytes.size(), v);
    return v;
}

double SqlCell::real() const
{
    if (null)
        return std::numeric_limits<double>::quiet_NaN();
    double v = std::numeric_limits<double>::quiet_NaN();
    std::from_chars(bytes.data(), bytes.data() + bytes.size(), v);
    return v;
}
