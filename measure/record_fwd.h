// The program's record types by name, with the kind, condition codes and capacities they use;
// measurement.h defines them.
#pragma once

#include "measure/records.h"

struct NodeHeader;
struct Measurement;
struct SpectrumRecord;
struct Recipe;
