// The E308 weighting against another program's colorimetry: ArgyllCMS's spec2cie reads a .ti3 file
// of smooth reflectance spectra written here and computes XYZ under D65 and the 10° observer;
// in Table 6 mode ours lie within ΔE*ab 0.02 of its values. Skipped when ArgyllCMS is absent.
#include "cli_run.h"
#include "colour/cielab.h"
#include "colour/delta_e.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/tristimulus.h"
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

// A CGATS .ti3 file as ArgyllCMS reads it: reflectance in percent, one set per spectrum.
void write_ti3(const fs::path& path, const WavelengthGrid& g, const std::vector<std::vector<double>>& spectra)
{
    std::ofstream out(path);
    out << "CTI3\n\nDESCRIPTOR \"Argyll Calibration Target chart information 3\"\nORIGINATOR \"Tintrack\"\n"
        << "CREATED \"Sat Dec 12 00:00:00 2026\"\nKEYWORD \"DEVICE_CLASS\"\nDEVICE_CLASS \"OUTPUT\"\n"
        << "COLOR_REP \"RGB_XYZ\"\n"
        << "KEYWORD \"SPECTRAL_BANDS\"\nSPECTRAL_BANDS \"" << g.points() << "\"\n"
        << "KEYWORD \"SPECTRAL_START_NM\"\nSPECTRAL_START_NM \"" << g.first << ".000000\"\n"
        << "KEYWORD \"SPECTRAL_END_NM\"\nSPECTRAL_END_NM \"" << g.last << ".000000\"\n"
        << "KEYWORD \"SPECTRAL_NORM\"\nSPECTRAL_NORM \"100.000000\"\n\n"
        << "NUMBER_OF_FIELDS " << 7 + g.points() << "\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z";
    for (int i = 0; i < g.points(); ++i)
        out << " SPEC_" << g.wavelength(i);
    out << "\nEND_DATA_FORMAT\n\nNUMBER_OF_SETS " << spectra.size() << "\nBEGIN_DATA\n";
    char number[32];
    for (size_t s = 0; s < spectra.size(); ++s) {
        out << s + 1 << " 0 0 0 0 0 0";
        for (double v : spectra[s]) {
            std::snprintf(number, sizeof number, " %.6f", 100.0 * v);
            out << number;
        }
        out << "\n";
    }
    out << "END_DATA\n";
}

// The XYZ_X, XYZ_Y, XYZ_Z fields of every set of a .ti3 file, in set order.
std::vector<std::array<double, 3>> read_ti3_xyz(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> fields;
    std::vector<std::array<double, 3>> xyz;
    std::string line;
    bool format = false, data = false;
    while (std::getline(in, line)) {
        if (line.rfind("BEGIN_DATA_FORMAT", 0) == 0) {
            format = true;
        } else if (line.rfind("END_DATA_FORMAT", 0) == 0) {
            format = false;
        } else if (line.rfind("BEGIN_DATA", 0) == 0) {
            data = true;
        } else if (line.rfind("END_DATA", 0) == 0) {
            data = false;
        } else if (format || data) {
            std::istringstream words(line);
            std::vector<std::string> row;
            for (std::string w; words >> w;)
                row.push_back(w);
            if (format) {
                fields.insert(fields.end(), row.begin(), row.end());
                continue;
            }
            std::array<double, 3> v{NAN, NAN, NAN};
            for (size_t i = 0; i < row.size() && i < fields.size(); ++i)
                for (int k = 0; k < 3; ++k)
                    if (fields[i] == std::string("XYZ_") + "XYZ"[k])
                        v[k] = std::strtod(row[i].c_str(), nullptr);
            xyz.push_back(v);
        }
    }
    return xyz;
}

TEST(E308Argyll, Table6AgreesWithSpec2cieOnSmoothSpectra)
{
    if (!spec2cie_present())
        GTEST_SKIP() << "ArgyllCMS spec2cie not installed";
    const ScopedColourState state(true);
    const Illuminant* d65 = illuminant_by_name("CIE_D65");
    ASSERT_NE(d65, nullptr);

    const fs::path dir = fs::path(::testing::TempDir()) / ("tintrack-argyll-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const WavelengthGrid g : {WavelengthGrid{400, 700, 10}, WavelengthGrid{380, 730, 10}}) {
        SCOPED_TRACE(testing::Message() << g.first << "-" << g.last << " nm");
        const std::vector<std::vector<double>> spectra = smooth_spectra(g);
        const fs::path in = dir / "in.ti3", out = dir / "out.ti3";
        write_ti3(in, g, spectra);
        const CliRun r = run_shell("spec2cie -i D65 -o 1964_10 " + shell_quoted(in.string()) + " " +
                                   shell_quoted(out.string()));
        ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
        const std::vector<std::array<double, 3>> theirs = read_ti3_xyz(out);
        ASSERT_EQ(theirs.size(), spectra.size());

        double worst[3] = {0.0, 0.0, 0.0};  // plain sum, Table 5, Table 6
        for (size_t s = 0; s < spectra.size(); ++s) {
            RecordFixture f = make_record(g.first, g.last, g.step, spectra[s]);
            for (Weighting w : {Weighting::Sum, Weighting::E308Table5, Weighting::E308Table6}) {
                TristimulusBlock b;
                ASSERT_TRUE(tristimulus_block(f.r, d65, &observer_cie1964, b, w));
                // Their XYZ on our white (both are D65/10° whites of the whole observer range in E308 mode).
                TristimulusBlock their_block = b;
                for (int k = 0; k < 3; ++k)
                    their_block[k] = theirs[s][k] / 100.0;
                const Lab ours = xyz_to_lab(b), other = xyz_to_lab(their_block);
                worst[static_cast<int>(w)] = std::max(worst[static_cast<int>(w)], delta_e_ab(&ours, &other));
            }
        }
        std::printf("spec2cie %d-%d nm, largest dE*ab: plain sum %.4f, E308 Table 5 %.4f, Table 6 %.4f\n", g.first,
                    g.last, worst[0], worst[1], worst[2]);
        EXPECT_LT(worst[2], 0.02);
    }
    fs::remove_all(dir);
}

} // namespace
