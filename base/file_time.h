// The time written into files as "now": the clock, unless SOURCE_DATE_EPOCH (seconds since 1970,
// the reproducible-builds convention) fixes it, so that the same input gives byte-identical files.
#pragma once

#include <ctime>

std::time_t file_time_now();
