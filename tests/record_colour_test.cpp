// Colour of spectrum records: tristimulus sums on the record's grid, the computed colour block,
// the CIELab correction modes, the web colour, and spectra built from colour values.
#include "base/settings.h"
#include "colour/cielab.h"
#include "colour/colour_selections.h"
#include "colour/display_colour.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/record_colour.h"
#include "colour/synthetic_spectrum.h"
#include "colour/tristimulus.h"
#include "measure/grid.h"
#include "measure/measurement.h"
#include "process_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A measurement on grid g with `records` spectra, every value `value`.
MeasurementPtr make_measurement(WavelengthGrid g, double value, int records = 1)
{
    MeasurementPtr m = measurement_new(MeasurementKind::Sample);
    set_grid(*m, g);
    for (int r = 0; r < records; ++r) {
        // Each record is filled to the grid's point count and point_count is set to match.
        SpectrumRecord* s = spectrum_add(*m, -1, nullptr);
        const int n = grid_of(*m).points();
        for (int i = 0; i < n; ++i)
            s->values[i] = value;
        s->point_count = n;
    }
    return m;
}

// Shipped illuminants from the build's program folder, observers ready, default settings.
class RecordColour : public ::testing::Test {
protected:
    const ScopedColourState state_{true};
    void SetUp() override
    {
        // Without illuminant files every test below would work on a null selection, so setup stops
        // at once and names the folder searched.
        ASSERT_GE(illuminant_list().size(), 1u) << "no illuminant files in " << TINTRACK_BIN_DIR;
        use("CIE_D65", &observer_cie1964);
    }
    // Sets the process-wide illuminant and observer; an ASSERT in this helper returns only from
    // it, so a caller goes on after a missing illuminant.
    void use(const char* illuminant, const Observer* observer)
    {
        colour_selections().illuminant = illuminant_by_name(illuminant);
        colour_selections().observer = observer;
        ASSERT_NE(colour_selections().illuminant, nullptr) << illuminant;
    }
};

// A reflectance of 1 everywhere reproduces the white it is measured against: L 100, a and b 0, X
// and Z equal to Xn and Zn, and Yn exactly 1 because the sums are scaled by the white's Y. The
// grids include 1 nm steps and 7 nm steps off the round wavelengths.
TEST_F(RecordColour, PerfectWhiteOnEveryIlluminantObserverAndGrid)
{
    const WavelengthGrid grids[] = {{400, 700, 10}, {380, 780, 5}, {360, 830, 1}, {403, 697, 7}};
    for (Illuminant* ill : illuminant_list())
        for (const Observer* obs : observer_list())
            for (const WavelengthGrid& g : grids) {
                SCOPED_TRACE(std::string(ill->name) + " " + obs->name + " " + std::to_string(g.first) + "-" +
                             std::to_string(g.last) + "/" + std::to_string(g.step));
                colour_selections().illuminant = ill;
                colour_selections().observer = obs;
                MeasurementPtr m = make_measurement(g, 1.0);
                SpectrumRecord* r = m->spectra[0];
                record_colour_compute(r);
                const double* c = r->colour.data();
                EXPECT_NEAR(c[kL], 100.0, 1e-9);
                EXPECT_NEAR(c[kA], 0.0, 1e-9);
                EXPECT_NEAR(c[kB], 0.0, 1e-9);
                EXPECT_NEAR(c[kX], c[kXn], 1e-12);
                EXPECT_NEAR(c[kY], 1.0, 1e-12);
                EXPECT_EQ(c[kYn], 1.0);
                EXPECT_NEAR(c[kZ], c[kZn], 1e-12);
                EXPECT_NEAR(c[kHunterL], 100.0, 1e-9);
                EXPECT_NEAR(c[kHunterA], 0.0, 1e-9);
                Lab lab;
                EXPECT_EQ(record_lab(r, lab), 1);
                EXPECT_NEAR(lab.L, 100.0, 1e-9);
            }
}

// The white is summed over the sample's own 31 wavelengths and scaled by its Y sum, Xn = x / y and
// Zn = z / y, so it differs from the illuminant's stored full white.
TEST_F(RecordColour, SampleOnPartOfTheSpectrumGetsTheRestrictedWhite)
{
    MeasurementPtr m = make_measurement({400, 700, 10}, 1.0);
    TristimulusBlock block;
    tristimulus_compute(m->spectra[0], block, colour_selections().illuminant, &observer_cie1964);
    // The white summed over the sample's 31 wavelengths only, illuminant and observer as published.
    double x = 0, y = 0, z = 0;
    for (int l = 400; l <= 700; l += 10) {
        const double s = illuminant_value_at(colour_selections().illuminant, l);
        const ObserverRow row = observer_row_at(&observer_cie1964, l);
        x += row.x * s;
        y += row.y * s;
        z += row.z * s;
    }
    // The block starts at kX, so colour index kXn sits at kXn - kX within it.
    EXPECT_NEAR(block[kXn - kX], x / y, 1e-12);
    EXPECT_NEAR(block[kZn - kX], z / y, 1e-12);
    // ...which is not the illuminant's full white.
    EXPECT_GT(std::fabs(block[kXn - kX] - colour_selections().illuminant->white_cie1964[0]), 1e-4);
}

// Exact equality holds only if the sums add in the same order with the same products, here
// ascending wavelength and row × s × value; k is the unscaled Y sum of the white, xn and zn its X
// and Z sums.
TEST_F(RecordColour, SumsReadTheIlluminantAndObserverByTheirPublishedRules)
{
    // Grids on and off the illuminants' 1 nm and 5 nm points, and beyond their ends: the sums must
    // equal, bit for bit, a plain loop over illuminant_value_at and observer_row_at.
    const WavelengthGrid grids[] = {{400, 700, 10}, {402, 698, 2}, {403, 697, 7}, {298, 842, 3}};
    for (Illuminant* ill : illuminant_list())
        for (const Observer* obs : observer_list())
            for (const WavelengthGrid& g : grids) {
                SCOPED_TRACE(std::string(ill->name) + " " + obs->name + " step " + std::to_string(g.step));
                MeasurementPtr m = make_measurement(g, 0.0);
                SpectrumRecord* r = m->spectra[0];
                double x = 0, y = 0, z = 0, xn = 0, k = 0, zn = 0;
                for (int l = g.first, i = 0; l <= g.last; l += g.step, ++i) {
                    // A varying reflectance, so a wrong value index would change the sums.
                    r->values[i] = 0.3 + 0.2 * std::sin(i * 0.4);
                    const double s = illuminant_value_at(ill, l);
                    const ObserverRow row = observer_row_at(obs, l);
                    x += row.x * s * r->values[i];
                    y += row.y * s * r->values[i];
                    z += row.z * s * r->values[i];
                    xn += row.x * s;
                    k += row.y * s;
                    zn += row.z * s;
                }
                TristimulusSums sums;
                ASSERT_TRUE(tristimulus_sums(r, ill, obs, sums));
                EXPECT_EQ(sums.x, x);
                EXPECT_EQ(sums.y, y);
                EXPECT_EQ(sums.z, z);
                EXPECT_EQ(sums.xn, xn);
                EXPECT_EQ(sums.k, k);
                EXPECT_EQ(sums.zn, zn);
            }
}

// Test colour sample 1 at 5 nm from 380 to 780 nm is 81 rows; the CSV's first line is a header and
// its second column holds the reflectance.
TEST_F(RecordColour, PublishedTestColourSampleTcs01UnderD65TwoDegrees)
{
    const std::filesystem::path csv = std::filesystem::path(TINTRACK_SHARED_DIR) / "data/cie/tcs_cie13_3_5nm.csv";
    std::ifstream in(csv);
    if (!in)
        GTEST_SKIP() << "reference data not present: " << csv;
    use("CIE_D65", &observer_cie1931);
    MeasurementPtr m = make_measurement({380, 780, 5}, 0.0);
    SpectrumRecord* r = m->spectra[0];
    std::string line;
    std::getline(in, line);
    int n = 0;
    // Stopping at kMaxPoints keeps a longer file from writing past the record.
    while (std::getline(in, line) && n < kMaxPoints) {
        std::istringstream fields(line);
        std::string nm, tcs01;
        std::getline(fields, nm, ',');
        std::getline(fields, tcs01, ',');
        r->values[n++] = std::stod(tcs01);
    }
    ASSERT_EQ(n, 81);
    record_colour_compute(r);
    // X, Y, Z = 32.992, 29.783, 24.513; white 95.043, 100, 108.880; L*a*b* = 61.47, 17.49, 11.89.
    EXPECT_NEAR(r->colour[kX] * 100, 32.992, 5e-4);
    EXPECT_NEAR(r->colour[kY] * 100, 29.783, 5e-4);
    EXPECT_NEAR(r->colour[kZ] * 100, 24.513, 5e-4);
    EXPECT_NEAR(r->colour[kXn] * 100, 95.043, 5e-4);
    EXPECT_NEAR(r->colour[kZn] * 100, 108.880, 5e-4);
    EXPECT_NEAR(r->colour[kL], 61.47, 5e-3);
    EXPECT_NEAR(r->colour[kA], 17.49, 5e-3);
    EXPECT_NEAR(r->colour[kB], 11.89, 5e-3);
    // The derived values follow from those by their own formulas.
    EXPECT_NEAR(r->colour[kC], std::hypot(r->colour[kA], r->colour[kB]), 1e-12);
    EXPECT_NEAR(r->colour[kx], r->colour[kX] / (r->colour[kX] + r->colour[kY] + r->colour[kZ]), 1e-15);
    const Din99 d = lab_to_din99({r->colour[kL], r->colour[kA], r->colour[kB]});
    // Compared bit for bit, so the block's L99 and h99 must match lab_to_din99 applied to its own
    // L*, a*, b*.
    EXPECT_EQ(r->colour[kL99], d.L99);
    EXPECT_EQ(r->colour[kH99], d.h99);
}

// Both records hold the same spectrum, so their uncorrected Lab is the same and each case's
// offsets read off directly. With both flags 0 each record adds its own correction; sample
// correction clears the standard's and gives the sample minus the standard's, -1, -2, -3; correct
// all adds the standard's 1, 2, 3 to both. Without a current standard, sample correction and
// correct all add nothing.
TEST_F(RecordColour, CorrectionModes)
{
    MeasurementPtr m = make_measurement({400, 700, 10}, 0.4, 2);
    SpectrumRecord* standard = m->spectra[0];
    SpectrumRecord* sample = m->spectra[1];
    Lab plain;
    ASSERT_EQ(record_lab(sample, plain), 1);  // both records hold the same spectrum
    const double std_corr[3] = {1.0, 2.0, 3.0};
    const double smp_corr[3] = {0.5, -0.5, 0.25};
    std::copy(std_corr, std_corr + 3, standard->correction.begin());
    std::copy(smp_corr, smp_corr + 3, sample->correction.begin());

    const struct {
        const char* mode;
        int correct_all, sample_correction;
        bool have_standard;
        double standard_offset[3], sample_offset[3];
    } cases[] = {
        {"own correction", 0, 0, true, {1, 2, 3}, {0.5, -0.5, 0.25}},
        {"own correction, no standard", 0, 0, false, {1, 2, 3}, {0.5, -0.5, 0.25}},
        {"sample correction", 0, 1, true, {0, 0, 0}, {-1, -2, -3}},
        {"sample correction, no standard", 0, 1, false, {0, 0, 0}, {0, 0, 0}},
        {"correct all", 1, 0, true, {1, 2, 3}, {1, 2, 3}},
        {"correct all, no standard", 1, 1, false, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        settings().correct_all = c.correct_all;
        settings().sample_correction = c.sample_correction;
        colour_selections().current_standard = c.have_standard ? standard : nullptr;
        const SpectrumRecord* records[] = {standard, sample};
        const double* offsets[] = {c.standard_offset, c.sample_offset};
        for (int i = 0; i < 2; ++i) {
            // The array holds pointers to const, but both records belong to m and
            // record_colour_compute writes into them.
            SpectrumRecord* r = const_cast<SpectrumRecord*>(records[i]);
            Lab lab;
            ASSERT_EQ(record_lab(r, lab), 1);
            record_colour_compute(r);
            EXPECT_NEAR(lab.L, plain.L + offsets[i][0], 1e-12) << "record " << i;
            EXPECT_NEAR(lab.a, plain.a + offsets[i][1], 1e-12) << "record " << i;
            EXPECT_NEAR(lab.b, plain.b + offsets[i][2], 1e-12) << "record " << i;
            // The block holds the same corrected Lab that record_lab returns, and the LCh
            // lightness equals L.
            EXPECT_EQ(r->colour[kL], lab.L);
            EXPECT_EQ(r->colour[kA], lab.a);
            EXPECT_EQ(r->colour[kB], lab.b);
            EXPECT_EQ(r->colour[kLchL], lab.L);
        }
    }

    // A zero correction changes nothing in any mode, and neither do sub-threshold values.
    for (SpectrumRecord* r : {standard, sample})
        r->correction[0] = r->correction[1] = r->correction[2] = 1e-17;
    colour_selections().current_standard = standard;
    for (int mode = 0; mode < 3; ++mode) {
        settings().correct_all = mode == 2;
        settings().sample_correction = mode == 1;
        for (SpectrumRecord* r : {standard, sample}) {
            Lab lab;
            record_lab(r, lab);
            EXPECT_EQ(lab.L, plain.L) << "mode " << mode;
            EXPECT_EQ(lab.a, plain.a) << "mode " << mode;
            EXPECT_EQ(lab.b, plain.b) << "mode " << mode;
        }
    }
    EXPECT_TRUE(lab_correction_is_zero(nullptr));
    EXPECT_TRUE(lab_correction_is_zero(standard->correction.data()));
    EXPECT_FALSE(lab_correction_is_zero(smp_corr));
}

TEST_F(RecordColour, HunterUsesTheUncorrectedBlock)
{
    MeasurementPtr m = make_measurement({400, 700, 10}, 0.25);
    SpectrumRecord* r = m->spectra[0];
    // Only CIELAB L takes the correction of 5; the Hunter value is checked against the uncorrected
    // Y of 0.25.
    r->correction[0] = 5;
    record_colour_compute(r);
    EXPECT_NEAR(r->colour[kHunterL], 50.0, 1e-9);  // 100·√0.25, the correction does not touch it
    EXPECT_NEAR(r->colour[kL], 116.0 * std::cbrt(0.25) - 16.0 + 5.0, 1e-9);
}

TEST_F(RecordColour, MissingInputsGiveZerosAndNoOverlapGivesNotANumber)
{
    MeasurementPtr m = make_measurement({400, 700, 10}, 0.5);
    SpectrumRecord* r = m->spectra[0];
    TristimulusBlock block;
    // Filled with 7 first, so the zeros show the call wrote every value.
    block.fill(7);
    tristimulus_compute(nullptr, block, colour_selections().illuminant, &observer_cie1964);
    EXPECT_EQ(block, TristimulusBlock{});
    block.fill(7);
    tristimulus_compute(r, block, nullptr, &observer_cie1964);
    EXPECT_EQ(block, TristimulusBlock{});

    Lab lab{1, 1, 1};
    EXPECT_EQ(record_lab(nullptr, lab), 0);
    EXPECT_EQ(lab.L, 0.0);
    double x = 1, y = 1, Y = 1;
    EXPECT_EQ(record_xyy(nullptr, x, y, Y), 0);
    EXPECT_EQ(x + y + Y, 0.0);
    record_colour_compute(nullptr);  // nothing to do, no crash

    // With no illuminant record_lab reports failure, and the computed block holds zeros with no
    // infinities.
    colour_selections().illuminant = nullptr;
    EXPECT_EQ(record_lab(r, lab), 0);
    EXPECT_EQ(lab.a, 0.0);
    record_colour_compute(r);
    EXPECT_EQ(r->colour[kX], 0.0);
    EXPECT_EQ(r->colour[kXn], 0.0);
    for (double v : r->colour)
        EXPECT_FALSE(std::isinf(v));

    // Illuminant present, but the grid lies beyond the observer: K = 0.
    colour_selections().illuminant = illuminant_by_name("CIE_D65");
    // 900 to 1000 nm lies past the observer tables, so the Y sum K is 0: L comes out NaN, Yn stays
    // 1, no value is infinite and the web colour is 0.
    MeasurementPtr far = make_measurement({900, 1000, 10}, 0.5);
    EXPECT_EQ(record_lab(far->spectra[0], lab), 0);
    record_colour_compute(far->spectra[0]);
    for (double v : far->spectra[0]->colour)
        EXPECT_FALSE(std::isinf(v));
    EXPECT_TRUE(std::isnan(far->spectra[0]->colour[kL]));
    EXPECT_EQ(far->spectra[0]->colour[kYn], 1.0);
    EXPECT_EQ(record_web_colour(far->spectra[0]), 0u);
}

// The expected web colour comes from the sums under colour_selections().d65 and the 10° observer,
// each divided by k, while A and 2° are selected; a null record or a missing D65 gives 0, and
// lab_display_colour gives 0 too without D65.
TEST_F(RecordColour, WebColourUsesD65AndTenDegreesWhateverIsSelected)
{
    MeasurementPtr m = make_measurement({380, 780, 5}, 0.6);
    m->spectra[0]->values[40] = 0.1;  // a dip at 580 nm
    const Illuminant* d65 = colour_selections().d65;
    ASSERT_NE(d65, nullptr);
    TristimulusSums s;
    ASSERT_TRUE(tristimulus_sums(m->spectra[0], d65, &observer_cie1964, s));
    const uint32_t expected = xyz_to_packed_colour(s.x / s.k, s.y / s.k, s.z / s.k);
    use("CIE_A", &observer_cie1931);
    EXPECT_EQ(record_web_colour(m->spectra[0]), expected);
    EXPECT_NE(expected, 0u);
    EXPECT_EQ(record_web_colour(nullptr), 0u);
    colour_selections().d65 = nullptr;
    EXPECT_EQ(record_web_colour(m->spectra[0]), 0u);
    EXPECT_EQ(lab_display_colour({50, 0, 0}), 0u);
}

// Unlike the web colour, lab_display_colour follows the selected observer: L 100 maps to the D65
// white of the 10° tables, then of the 2° ones.
TEST_F(RecordColour, LabDisplayColourOfWhiteIsTheD65White)
{
    const double* w = colour_selections().d65->white_cie1964;
    EXPECT_EQ(lab_display_colour({100, 0, 0}), xyz_to_packed_colour(w[0], w[1], w[2]));
    colour_selections().observer = &observer_cie1931;
    const double* w2 = colour_selections().d65->white_cie1931;
    EXPECT_EQ(lab_display_colour({100, 0, 0}), xyz_to_packed_colour(w2[0], w2[1], w2[2]));
}

// A measurement with no records gets 360 to 830 nm at 1 nm, 471 points; spectrum_from_xyz returns
// 0, creates the record, and its tristimulus values return to the target within 1e-9. The comment
// names illuminant and observer, and the creation stamp is set.
TEST_F(RecordColour, SpectrumFromXyzGivesTheTargetBack)
{
    for (const Observer* obs : observer_list()) {
        SCOPED_TRACE(obs->name);
        use("CIE_D65", obs);
        MeasurementPtr m(measurement_new(MeasurementKind::Sample));
        m->first_wavelength = 360;
        m->last_wavelength = 830;
        m->step = 1;
        const double target[3] = {0.3, 0.25, 0.2};
        ASSERT_EQ(spectrum_from_xyz(m.get(), target), 0);
        ASSERT_EQ(m->spectrum_count(), 1);  // created, as the measurement had none
        SpectrumRecord* r = m->spectra[0];
        EXPECT_EQ(r->point_count, 471);
        TristimulusBlock block;
        tristimulus_compute(r, block, colour_selections().illuminant, obs);
        EXPECT_NEAR(block[0], target[0], 1e-9);
        EXPECT_NEAR(block[1], target[1], 1e-9);
        EXPECT_NEAR(block[2], target[2], 1e-9);
        const std::u16string expected = obs == &observer_cie1931 ? u"from XYZ at D65/2\u00B0" : u"from XYZ at D65/10\u00B0";
        EXPECT_EQ(name_view(m->comment, kCommentCapacity), expected);
        EXPECT_NE(m->header.created, 0);

        // The Lab entry: converted on the illuminant's stored white, then the same.
        const Lab target_lab{55, 20, -30};
        ASSERT_EQ(spectrum_from_lab(m.get(), &target_lab), 0);
        EXPECT_EQ(m->spectrum_count(), 1);  // the first record is rewritten
        Lab lab;
        ASSERT_EQ(record_lab(r, lab), 1);
        EXPECT_NEAR(lab.L, 55, 1e-6);
        EXPECT_NEAR(lab.a, 20, 1e-6);
        EXPECT_NEAR(lab.b, -30, 1e-6);
        EXPECT_EQ(name_view(m->comment, kCommentCapacity).substr(0, 12), u"from Lab at ");
    }
}

TEST_F(RecordColour, SpectrumFromXyzEdgesStayFiniteAndInsideTheRecord)
{
    // F2 has no power outside 380..780: those wavelengths get 0, not infinity.
    use("CIE_F2", &observer_cie1964);
    // 2 nm steps from 300 nm: index 0 is 300 nm, outside F2's range, and index (560 - 300) / 2 =
    // 130 is 560 nm, inside it.
    MeasurementPtr m = make_measurement({300, 900, 2}, 0.0);
    const double target[3] = {0.4, 0.4, 0.4};
    ASSERT_EQ(spectrum_from_xyz(m.get(), target), 0);
    SpectrumRecord* r = m->spectra[0];
    for (int i = 0; i < r->point_count; ++i)
        ASSERT_TRUE(std::isfinite(r->values[i])) << 300 + 2 * i;
    EXPECT_EQ(r->values[0], 0.0);
    EXPECT_NE(r->values[(560 - 300) / 2], 0.0);

    // A grid of more than 1024 points fills exactly the record's capacity.
    MeasurementPtr wide = make_measurement({0, 2000, 1}, 0.0);
    ASSERT_EQ(spectrum_from_xyz(wide.get(), target), 0);
    EXPECT_EQ(wide->spectra[0]->point_count, kMaxPoints);

    // A null measurement, a null target or no selected illuminant each give -1.
    EXPECT_EQ(spectrum_from_xyz(nullptr, target), -1);
    EXPECT_EQ(spectrum_from_xyz(m.get(), nullptr), -1);
    colour_selections().illuminant = nullptr;
    EXPECT_EQ(spectrum_from_xyz(m.get(), target), -1);
}

TEST_F(RecordColour, AdjustToXyzReachesTheTargetInOneStep)
{
    // 471 points at 0.5 under the default D65 and 10° observer; one call brings the tristimulus
    // values within 1e-9 of a near target.
    MeasurementPtr m = make_measurement({360, 830, 1}, 0.5);
    SpectrumRecord* r = m->spectra[0];
    const double target[3] = {0.45, 0.5, 0.55};  // close enough that no point goes negative
    ASSERT_EQ(spectrum_adjust_to_xyz(r, target), 0);
    TristimulusBlock block;
    tristimulus_compute(r, block, colour_selections().illuminant, &observer_cie1964);
    EXPECT_NEAR(block[0], target[0], 1e-9);
    EXPECT_NEAR(block[1], target[1], 1e-9);
    EXPECT_NEAR(block[2], target[2], 1e-9);

    // A far target drives points below 0: they are cut at 0.
    const double far[3] = {0.0, 0.0, 0.9};
    ASSERT_EQ(spectrum_adjust_to_xyz(r, far), 0);
    double smallest = 1;
    for (int i = 0; i < r->point_count; ++i)
        smallest = std::min(smallest, r->values[i]);
    // Clipping makes the smallest value exactly 0, not a small negative.
    EXPECT_EQ(smallest, 0.0);

    EXPECT_EQ(spectrum_adjust_to_xyz(nullptr, target), -1);
    EXPECT_EQ(spectrum_adjust_to_xyz(r, nullptr), -1);
    // A value-initialised record with no measurement behind it is refused as well.
    SpectrumRecord orphan{};
    EXPECT_EQ(spectrum_adjust_to_xyz(&orphan, target), -1);
}

} // namespace

// FromStandard with this current standard matches correct_all = 1, and memcmp compares stored
// bits, so even NaN values must match. The second pass changes the process-wide selections and
// flags, and the explicit conditions still give the same block.
TEST_F(RecordColour, ExplicitConditionsAreWhatTheCurrentOnesWouldGive)
{
    // Conditions built by hand give, bit for bit, what the process-wide state gives when it says
    // the same; and the process-wide state does not leak into a computation that is given them.
    MeasurementPtr m = make_measurement({400, 700, 10}, 0.4, 2);
    SpectrumRecord* standard = m->spectra[0];
    SpectrumRecord* sample = m->spectra[1];
    // The sample differs from the standard and the standard carries a correction, so both the
    // spectrum and the correction path show in the block.
    sample->values[5] = 0.6;
    standard->correction[0] = 1.5;

    ColourConditions cc;
    cc.illuminant = illuminant_by_name("CIE_A");
    cc.observer = &observer_cie1931;
    cc.correction = CorrectionMode::FromStandard;
    cc.current_standard = standard;
    ASSERT_NE(cc.illuminant, nullptr);
    record_colour_compute(sample, cc);
    const std::vector<double> explicit_block(sample->colour.begin(), sample->colour.end());

    use("CIE_A", &observer_cie1931);
    settings().correct_all = 1;
    colour_selections().current_standard = standard;
    record_colour_compute(sample);
    for (int i = 0; i < kColourCacheSize; ++i)
        EXPECT_EQ(std::memcmp(&sample->colour[i], &explicit_block[i], sizeof(double)), 0) << "value " << i;

    use("CIE_D65", &observer_cie1964);
    settings().correct_all = 0;
    record_colour_compute(sample, cc);
    for (int i = 0; i < kColourCacheSize; ++i)
        EXPECT_EQ(std::memcmp(&sample->colour[i], &explicit_block[i], sizeof(double)), 0) << "value " << i;
}

// Removing the first record shifts the current standard to index 0 and keeps it selected; removing
// that record, or destroying the measurement of the current standard, sets the selection to null.
TEST_F(RecordColour, ReleasingTheCurrentStandardClearsTheSelection)
{
    MeasurementPtr m = make_measurement({400, 700, 10}, 0.4, 2);
    colour_selections().current_standard = m->spectra[1];
    spectrum_remove(m->spectra[0]);
    EXPECT_EQ(colour_selections().current_standard, m->spectra[0]);  // another record: kept
    spectrum_remove(m->spectra[0]);
    EXPECT_EQ(colour_selections().current_standard, nullptr);

    MeasurementPtr other = make_measurement({400, 700, 10}, 0.4, 1);
    colour_selections().current_standard = other->spectra[0];
    other.reset();  // released with its measurement
    EXPECT_EQ(colour_selections().current_standard, nullptr);
}

TEST_F(RecordColour, ReadingAnIlluminantTouchesNoSelection)
{
    // A copy of the selections before the read, compared field by field after it.
    const ColourSelections before = colour_selections();
    IlluminantLoad status;
    // Read straight from the build folder into an object the test owns.
    std::unique_ptr<Illuminant> d65 = illuminant_read(std::string(TINTRACK_BIN_DIR) + "/CIE_D65.ill", status);
    ASSERT_EQ(status, IlluminantLoad::Loaded);
    ASSERT_NE(d65, nullptr);
    EXPECT_EQ(colour_selections().d65, before.d65);
    EXPECT_EQ(colour_selections().illuminant, before.illuminant);
    EXPECT_GT(d65->white_cie1964[0], 0.9);  // white points are computed all the same
    EXPECT_EQ(illuminant_read("/nonexistent.ill", status), nullptr);
    EXPECT_EQ(status, IlluminantLoad::CannotOpen);
}
