#include "colour/colour_engine.h"

#include "colour/observer.h"

namespace {
ColourEngine initial_engine()
{
    return ColourEngine{&observer_cie1964, nullptr, nullptr, nullptr, nullptr, nullptr};
}
} // namespace

ColourEngine& colour_engine()
{
    static ColourEngine engine = initial_engine();
    return engine;
}

void colour_engine_reset()
{
    colour_engine() = initial_engine();
}
