#include "measure/stated_colour.h"

#include "measure/measurement.h"

std::optional<StatedColour> stated_colour(const SpectrumRecord& s)
{
    if (const StatedColour* c = s.stated.get())
        return *c;
    return std::nullopt;
}

void set_stated_colour(SpectrumRecord& s, const StatedColour& colour)
{
    s.stated.set(colour);
}

void clear_stated_colour(SpectrumRecord& s)
{
    s.stated.reset();
}
