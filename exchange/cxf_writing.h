// Internal to the CxF writers: which measurements a document holds, in which order, and how
// they are grouped with their standards.
#pragma once

#include "measure/measurement.h"

#include <cstddef>
#include <vector>

class Collections;

using CxfGroup = std::vector<Measurement*>;

struct CxfSelection {
    std::vector<CxfGroup> groups;  // in document order; version 2 writes each as one group
    size_t measurements = 0;
    size_t points = 0;             // spectral values, to size the text
};

enum class CxfOrder {
    // Groups of a standard and its samples (the samples in list order), then the standards left,
    // then the samples left, each alone.
    Version2,
    // One sequence in which every sample follows its standard: samples written without their
    // standard first, then each standard followed by its samples. (A CxF 3 reader links a sample
    // to the standard before it.)
    Version3,
};

// Chooses the measurements for `what`: one measurement (a sample after its standard when
// `with_standards`), the standards or the samples list head (samples grouped with their standards
// when `with_standards`), or nullptr for both lists (always grouped). Measurements marked no-export
// are never chosen; none is chosen twice. False when `what` is none of these.
bool cxf_select(const Collections& collections, const NodeHeader* what, bool with_standards, CxfOrder order,
                CxfSelection& out);
