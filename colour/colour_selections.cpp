#include "colour/colour_selections.h"

#include "colour/observer.h"
#include "measure/measurement.h"

namespace {

ColourSelections initial_selections()
{
    return ColourSelections{&observer_cie1964, nullptr, nullptr, nullptr, nullptr, nullptr};
}

// A record being released can no longer be the current standard.
void forget_released(const SpectrumRecord& record)
{
    ColourSelections& s = colour_selections();
    if (s.current_standard == &record)
        s.current_standard = nullptr;
}

} // namespace

ColourSelections& colour_selections()
{
    static ColourSelections selections = [] {
        record_release_subscribe(forget_released);
        return initial_selections();
    }();
    return selections;
}

void colour_selections_reset()
{
    colour_selections() = initial_selections();
}
