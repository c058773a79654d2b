// The fluorescent (UV-excited) part of a specimen: split from a UV-included / UV-excluded pair of
// readings, then rescaled with the setting "UV scale".
#pragma once

struct SpectrumRecord;

// Splits the UV-excited part off a UV-included record given its UV-excluded twin and applies the
// factor `scale` to it; 0 or -1.
int uv_split(SpectrumRecord* a, SpectrumRecord* b, double scale);
// The same with the factor "UV scale".
int uv_split(SpectrumRecord* a, SpectrumRecord* b);
// Rescales the fluorescent part from the factor `scale` to `new_scale`; 0, or -1 without a part.
int uv_rescale(SpectrumRecord* record, double scale, double new_scale);
// The same from "UV scale", and stores the new factor there.
int uv_rescale(SpectrumRecord* record, double new_scale);
