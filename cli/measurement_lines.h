// The lines `tintrack-cli list` prints for a measurement, shared by every command that lists
// measurements (list, library list and show).
#pragma once

#include "colour/weighting.h"
#include "measure/record_fwd.h"

// Its own line (a standard; or a sample, with its linked standard's name), the line of the
// tristimulus method its file stated when it stated one, then a line per spectrum, or per colour
// given as L*a*b* only.
void print_measurement_lines(const Measurement& m, bool standard,
                             TristimulusMethod stated = TristimulusMethod::Unstated);
