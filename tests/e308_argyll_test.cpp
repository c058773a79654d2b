// The program's .ti3 files and its colorimetry against another program's: ArgyllCMS's spec2cie reads
// a file of smooth reflectance spectra written by the CGATS writer and computes XYZ under D65 and
// the 10° observer. With the plain sum its XYZ lie within ΔE*ab 0.5 of those in our file (a check of
// units, order and names); in Table 6 mode within 0.02. Skipped when ArgyllCMS is absent.
#include "base/cgats_table.h"
#include "cli_run.h"
#include "colour/cielab.h"
#include "colour/delta_e.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/tristimulus.h"
#include "exchange/cgats_writer.h"
#include "measure/measurement.h"
#include "process_state.h"
#include "record_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool spec2cie_present()
{
    return run_shell("command -v spec2cie").exit_code == 0;
}

// Smooth spectra: broad bands of several hues and widths over a grey floor, and two slopes.
std::vector<std::vector<double>> smooth_spectra(const WavelengthGrid& g)
{
    std::vector<std::vector<double>> spectra;
    for (double centre : {420.0, 470.0, 520.0, 570.0, 620.0, 680.0})
        for (double width : {40.0, 80.0}) {
            std::vector<double> v;
            for (int i = 0; i < g.points(); ++i) {
                const double d = (static_cast<double>(g.wavelength(i)) - centre) / width;
                v.push_back(0.05 + 0.8 * std::exp(-d * d));
            }
            spectra.push_back(v);
        }
    std::vector<double> up, down;
    for (int i = 0; i < g.points(); ++i) {
        const double t = static_cast<double>(i) / (g.points() - 1);
        up.push_back(0.1 + 0.7 * t);
        down.push_back(0.8 - 0.6 * t);
    }
    spectra.push_back(up);
    spectra.push_back(down);
    return spectra;
}

// XYZ_X, XYZ_Y, XYZ_Z of every set of a .ti3 file, in set order; empty when it cannot be read.
std::vector<std::array<double, 3>> read_ti3_xyz(const fs::path& path)
{
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const CgatsParse p = cgats_parse(text);
    std::vector<std::array<double, 3>> xyz;
    if (p.error != CgatsError::None)
        return xyz;
    const CgatsTable& t = p.tables[0];
    const int x = t.field_index("XYZ_X"), y = t.field_index("XYZ_Y"), z = t.field_index("XYZ_Z");
    if (x < 0 || y < 0 || z < 0)
        return xyz;
    for (size_t s = 0; s < t.sets(); ++s)
        xyz.push_back({std::strtod(std::string(t.cell(s, static_cast<size_t>(x))).c_str(), nullptr),
                       std::strtod(std::string(t.cell(s, static_cast<size_t>(y))).c_str(), nullptr),
                       std::strtod(std::string(t.cell(s, static_cast<size_t>(z))).c_str(), nullptr)});
    return xyz;
}

TEST(E308Argyll, WrittenTi3AgreesWithSpec2cie)
{
    if (!spec2cie_present())
        GTEST_SKIP() << "ArgyllCMS spec2cie not installed";
    const ScopedColourState state(true);
    const ScopedCollections collections_guard;
    ColourConditions cc = current_colour_conditions();
    cc.illuminant = illuminant_by_name("CIE_D65");
    cc.observer = &observer_cie1964;
    ASSERT_NE(cc.illuminant, nullptr);

    const fs::path dir = fs::path(::testing::TempDir()) / ("tintrack-argyll-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const WavelengthGrid g : {WavelengthGrid{400, 700, 10}, WavelengthGrid{380, 730, 10}}) {
        SCOPED_TRACE(testing::Message() << g.first << "-" << g.last << " nm");
        collections().reset();
        const std::vector<std::vector<double>> spectra = smooth_spectra(g);
        for (const std::vector<double>& v : spectra) {
            MeasurementPtr t = measurement_new(MeasurementKind::Sample);
            set_grid(*t, g);
            Measurement* m = collections().create_measurement(t.get(), MeasurementKind::Sample, nullptr);
            SpectrumRecord* r = collections().add_spectrum(*m, -1, nullptr);
            std::copy(v.begin(), v.end(), r->values.first(v.size()).begin());
            r->point_count = static_cast<int>(v.size());
        }
        double worst[3] = {0.0, 0.0, 0.0};  // plain sum, Table 5, Table 6
        for (Weighting w : {Weighting::Sum, Weighting::E308Table5, Weighting::E308Table6}) {
            cc.weighting = w;
            const fs::path in = dir / "in.ti3", out = dir / "out.ti3";
            ASSERT_TRUE(cgats_save(collections(), in.string(), nullptr, cc).ok());
            const CliRun r = run_shell("spec2cie -i D65 -o 1964_10 " + shell_quoted(in.string()) + " " +
                                       shell_quoted(out.string()));
            ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
            const std::vector<std::array<double, 3>> ours = read_ti3_xyz(in), theirs = read_ti3_xyz(out);
            ASSERT_EQ(ours.size(), spectra.size());
            ASSERT_EQ(theirs.size(), spectra.size());
            // Both on our white (D65/10° of the whole observer range in E308 mode).
            RecordFixture white = make_record(g.first, g.last, g.step, std::vector<double>(spectra[0].size(), 1.0));
            TristimulusBlock ours_block, their_block;
            ASSERT_TRUE(tristimulus_block(white.r, cc.illuminant, cc.observer, ours_block, w));
            their_block = ours_block;
            for (size_t s = 0; s < spectra.size(); ++s) {
                for (int k = 0; k < 3; ++k) {
                    ours_block[k] = ours[s][k] / 100.0;
                    their_block[k] = theirs[s][k] / 100.0;
                }
                const Lab a = xyz_to_lab(ours_block), b = xyz_to_lab(their_block);
                worst[static_cast<int>(w)] = std::max(worst[static_cast<int>(w)], delta_e_ab(&a, &b));
            }
        }
        std::printf("spec2cie %d-%d nm, largest dE*ab: plain sum %.4f, E308 Table 5 %.4f, Table 6 %.4f\n", g.first,
                    g.last, worst[0], worst[1], worst[2]);
        // Table 5 assumes readings not corrected for bandpass, which spec2cie does not: it lies further off.
        EXPECT_LT(worst[0], 0.5);
        EXPECT_LT(worst[2], 0.02);
    }
    fs::remove_all(dir);
}

} // namespace
