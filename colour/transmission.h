// Values of transmitting specimens: haze from three records of one measurement, the mean
// transmittance of a record and the GOST 33778 ratio of three records. Not a number when a value
// cannot be computed.
#pragma once

struct Measurement;
struct SpectrumRecord;

// 100·Σ(second − third)/Σ first over the measurement's grid, stored values by position; at least
// three records.
double haze(const Measurement* m);
// 100 × the mean of the record's stored values over its grid.
double mean_transmittance(const SpectrumRecord* record);
// 100·(m(c) − m(b))/(m(a) − m(b)), m the mean of R at 520, 530 and 540 nm.
double gost33778_ratio(const SpectrumRecord* a, const SpectrumRecord* b, const SpectrumRecord* c);
