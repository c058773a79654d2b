// The fluorescent (UV-excited) part of a specimen: split from a UV-included / UV-excluded pair of
// readings, then rescaled with the setting "UV scale".
#pragma once

struct SpectrumRecord;

// Splits the UV-excited part off a UV-included record given its UV-excluded twin; 0 or -1.
int uv_split(SpectrumRecord* a, SpectrumRecord* b);
// Rescales the fluorescent part to a new factor and stores it in "UV scale"; 0 or -1.
int uv_rescale(SpectrumRecord* record, double new_scale);
