#include "measure/stated_colour.h"

#include "measure/record_side_data.h"

SideTable<SpectrumRecord, StatedColour>& stated_colour_table()
{
    // Lives as long as the process: records are still released by other statics' destructors.
    static auto* table = new SideTable<SpectrumRecord, StatedColour>;
    return *table;
}

std::optional<StatedColour> stated_colour(const SpectrumRecord& s)
{
    return stated_colour_table().find(&s);
}

void set_stated_colour(SpectrumRecord& s, const StatedColour& colour)
{
    stated_colour_table().set(&s, colour);
}

void clear_stated_colour(SpectrumRecord& s)
{
    stated_colour_table().erase(&s);
}
