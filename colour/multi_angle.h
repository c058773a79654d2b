// Records of a multi-angle (effect finish) specimen: a Measurement holding several single-angle
// records (geometry "one angle"), each with its aspecular angle in degrees. The angle classes of
// the flop index and VCI, and the pairing of standard and sample records by angle.
#pragma once

#include <array>
#include <vector>

struct Measurement;
struct SpectrumRecord;

// low: angle < 30°, middle: 30° ≤ angle < 90°, high: angle ≥ 90° (compared in single precision).
enum class AngleClass { Low, Middle, High };

// True for a record measured at one aspecular angle.
bool is_single_angle(const SpectrumRecord& record);
AngleClass angle_class(double angle);

// The measurement's single-angle records by class (a later record of a class replaces an earlier
// one; the walk stops once all three are filled); false unless all three are filled.
bool select_angle_classes(const Measurement& m, std::array<SpectrumRecord*, 3>& by_class);

struct AnglePair {
    SpectrumRecord* standard;
    SpectrumRecord* sample;
};
// The standard's single-angle records in order, up to the first whose angle repeats one already
// taken, each with the sample measurement's first single-angle record of the same angle (within the
// near-zero constant); standards without such a partner are left out.
std::vector<AnglePair> angle_pairs(const Measurement& standard, const Measurement& sample);
