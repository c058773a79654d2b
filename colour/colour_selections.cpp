#include "colour/colour_selections.h"

#include "colour/observer.h"
#include "measure/measurement.h"

namespace {

ColourSelections initial_selections()
{
    return ColourSelections{&observer_cie1964, nullptr, nullptr, nullptr, nullptr, nullptr};
}

} // namespace

ColourSelections& colour_selections()
{
    static ColourSelections selections = initial_selections();
    return selections;
}

void colour_selections_reset()
{
    colour_selections() = initial_selections();
}
