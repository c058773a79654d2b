#include "measure/grid.h"

#include <algorithm>

int WavelengthGrid::points() const
{
    if (step <= 0 || last < first)
        return 0;
    return static_cast<int>(std::min<int64_t>((int64_t{last} - first) / step + 1, TT_MAX_POINTS));
}
