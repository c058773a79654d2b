// tintrack-cli indices, run as a program: the header keys in their order, every value against the
// library under the same conditions, the standard's own line, and argument errors.
#include "colour/brightness.h"
#include "colour/colour_conditions.h"
#include "colour/colour_fastness.h"
#include "colour/density.h"
#include "colour/en410.h"
#include "colour/hunter_tomato.h"
#include "colour/illuminant.h"
#include "colour/metamerism.h"
#include "colour/observer.h"
#include "colour/record_colour.h"
#include "colour/rmsd.h"
#include "colour/strength.h"
#include "colour/transmission.h"
#include "colour/whiteness.h"
#include "colour/yellowness.h"
#include "measure/measurement.h"
#include "process_state.h"
#include "record_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kSingleKeys =
    "CIE_WI CIE_WI_raw CIE_T ASTM_E313_WI GOST_ISO_11476 Berger_WI GOST_16873_92_W ASTM_E313_00_YI "
    "ASTM_E313_73_YI ASTM_D1925_YI ISO_Brightness GOST_30113 GOST_30116 OD OD_wl OD_max OD_ISO_AK OD_ISO_AY "
    "OD_ISO_AM OD_ISO_AC OD_ISO_EK OD_ISO_EY OD_ISO_EM OD_ISO_EC Transmittance Hunter_FTCI Hunter_TJS Hunter_TPS "
    "Hunter_TSS Hunter_TCS Hunter_Tab EN410_tau EN410_rho EN410_Ra EN410_UV";
constexpr const char* kPairKeys =
    "SUM_Strength WSUM_Strength SWL_wl SWL_BASF ODrel ODrel_wl ODrel_max ODrel_ISO_AK ODrel_ISO_AY ODrel_ISO_AM "
    "ODrel_ISO_AC ODrel_ISO_EK ODrel_ISO_EY ODrel_ISO_EM ODrel_ISO_EC DINAdd_MI DINMul_MI RMSD ISO_105_A05_dEF "
    "ISO_105_A05_GSc ISO_105_A04_dEGS ISO_105_A04_SSR";

struct CliRun {
    int exit_code;
    std::string out, err;
};

std::string slurp(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string f;
    while (std::getline(in, f, separator))
        fields.push_back(f);
    return fields;
}

class CliIndices : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("tintrack-cli-indices-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path write(const std::string& name, const std::string& text)
    {
        const fs::path p = dir / name;
        std::ofstream(p) << text;
        return p;
    }

    CliRun run(const std::string& args)
    {
        const std::string cmd = std::string("'") + TINTRACK_BIN_DIR + "/tintrack-cli' indices " + args + " >'" +
                                (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
        const int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir / "out"), slurp(dir / "err")};
    }
};

// Three spectra on 380..780 nm by 10 nm, values written with all their digits.
struct Spectra {
    std::vector<std::string> names{"paper", "tinted", "dark"};
    std::vector<std::vector<double>> values{3};
    std::string csv = "nm,paper,tinted,dark\n";
    Spectra()
    {
        for (int l = 380, i = 0; l <= 780; l += 10, ++i) {
            values[0].push_back(0.86 + 0.002 * i - 0.1 * std::exp(-std::pow((l - 420) / 20.0, 2)));
            values[1].push_back(0.3 + 0.4 * std::exp(-std::pow((l - 470) / 50.0, 2)));
            values[2].push_back(l == 600 ? 0.0 : 0.02 + 0.001 * i);
            char line[128];
            std::snprintf(line, sizeof line, "%d,%.17g,%.17g,%.17g\n", l, values[0].back(), values[1].back(),
                          values[2].back());
            csv += line;
        }
    }
};

// The library's value for every key, in the command's order, of records loaded as every reader
// loads them (with the spline through their values).
std::vector<double> expected_values(const SpectrumRecord* r, const SpectrumRecord* standard, const ColourConditions& cc)
{
    std::vector<double> v = {
        cie_whiteness(r, cc), cie_whiteness_unlimited(r, cc), cie_tint(r, cc), whiteness_d65_10(r, cc),
        whiteness_c_2(r, cc), berger_whiteness(r, cc), gost16873_whiteness(r, cc), yellowness_e313_00(r, cc),
        yellowness_e313_73(r, cc), yellowness_d1925(r, cc), brightness_r457(r), brightness_gost30113(r),
        mean_reflectance_400_700(r), density_mean(r), density_at_wavelength(r, cc.wavelength), density_max(r)};
    for (DensityStatus s : {DensityStatus::AK, DensityStatus::AY, DensityStatus::AM, DensityStatus::AC,
                            DensityStatus::EK, DensityStatus::EY, DensityStatus::EM, DensityStatus::EC})
        v.push_back(density_status(r, s));
    v.push_back(r->spectrum_type == TT_SPECTRUM_TRANSMITTANCE ? mean_transmittance(r) : NAN);
    for (TomatoScore s : {TomatoScore::FTCI, TomatoScore::TJS, TomatoScore::TPS, TomatoScore::TSS, TomatoScore::TCS,
                          TomatoScore::Tab})
        v.push_back(hunter_tomato_score(r, s));
    for (double x : {en410_light_transmittance(r), en410_light_reflectance(r), en410_colour_rendering(r, cc),
                     en410_uv_transmittance(r)})
        v.push_back(x);
    if (!standard)
        return v;
    for (double x : {strength_sum(standard, r), strength_wsum(standard, r),
                     strength_at_wavelength(standard, r, cc.wavelength),
                     strength_at_wavelength_corrected(standard, r, cc.wavelength), density_mean_relative(standard, r),
                     density_at_wavelength_relative(standard, r, cc.wavelength), density_max_relative(standard, r)})
        v.push_back(x);
    for (DensityStatus s : {DensityStatus::AK, DensityStatus::AY, DensityStatus::AM, DensityStatus::AC,
                            DensityStatus::EK, DensityStatus::EY, DensityStatus::EM, DensityStatus::EC})
        v.push_back(density_status_relative(standard, r, s));
    for (double x : {metamerism_additive(r, standard, cc), metamerism_multiplicative(r, standard, cc),
                     rmsd(standard, r), iso105_a05_delta_e(standard, r), iso105_a05_grade(standard, r),
                     iso105_a04_delta_e(standard, r), iso105_a04_grade(standard, r)})
        v.push_back(x);
    return v;
}

void expect_line(const std::string& line, const std::string& name, const std::vector<double>& expected)
{
    const std::vector<std::string> fields = split(line, '\t');
    ASSERT_EQ(fields.size(), expected.size() + 1) << name;
    EXPECT_EQ(fields[0], name);
    for (size_t i = 0; i < expected.size(); ++i) {
        const double e = expected[i];
        const std::string& f = fields[i + 1];
        if (std::isnan(e)) {
            EXPECT_EQ(f, "nan") << name << " value " << i;
        } else if (std::isinf(e)) {
            EXPECT_EQ(f, e > 0 ? "inf" : "-inf") << name << " value " << i;
        } else {
            const double v = std::strtod(f.c_str(), nullptr);
            EXPECT_NEAR(v, e, 1e-9 * std::max(1.0, std::fabs(e))) << name << " value " << i << ": " << f;
        }
    }
}

TEST_F(CliIndices, PrintsEveryIndexOfEverySpectrumInTheKeysOrder)
{
    const Spectra s;
    const fs::path csv = write("spectra.csv", s.csv);
    const CliRun r = run("--illuminant CIE_C --observer CIE1931 --mi-illuminant CIE_F11 --wavelength 600 "
                         "--weighting e308-table5 '" + csv.string() + "'");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<std::string> lines = split(r.out, '\n');
    ASSERT_EQ(lines.size(), 4u);
    std::string header = "name";
    for (const std::string& k : split(kSingleKeys, ' '))
        header += "\t" + k;
    EXPECT_EQ(lines[0], header);

    const ScopedColourState state(true);
    ColourConditions cc = current_colour_conditions();
    cc.illuminant = illuminant_by_name("CIE_C");
    cc.observer = &observer_cie1931;
    cc.mi_illuminant = illuminant_by_name("CIE_F11");
    cc.wavelength = 600;
    cc.weighting = Weighting::E308Table5;
    ASSERT_NE(cc.mi_illuminant, nullptr);
    for (size_t i = 0; i < s.names.size(); ++i) {
        RecordFixture f = make_record(380, 780, 10, s.values[i]);
        spectrum_refresh_spline(*f.r);
        record_colour_compute(f.r, cc);
        expect_line(lines[i + 1], s.names[i], expected_values(f.r, nullptr, cc));
    }
    // The dark spectrum has R = 0 at 600 nm: its density at the wavelength is infinite, while the
    // maximum density, a logarithm of 0 that its formula does not call infinite, is not available.
    const std::vector<std::string> dark = split(lines[3], '\t');
    ASSERT_GT(dark.size(), 16u);
    EXPECT_EQ(dark[15], "inf");  // OD_wl
    EXPECT_EQ(dark[16], "nan");  // OD_max
}

TEST_F(CliIndices, AgainstAStandardOfTheSameFile)
{
    const Spectra s;
    const fs::path csv = write("spectra.csv", s.csv);
    const CliRun r = run("--type transmittance --standard tinted '" + csv.string() + "'");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<std::string> lines = split(r.out, '\n');
    ASSERT_EQ(lines.size(), 4u);
    std::string header = "name";
    for (const char* keys : {kSingleKeys, kPairKeys})
        for (const std::string& k : split(keys, ' '))
            header += "\t" + k;
    EXPECT_EQ(lines[0], header);

    const ScopedColourState state(true);
    const ColourConditions cc = current_colour_conditions();  // D65, 10°, A, 532 nm
    RecordFixture standard = make_record(380, 780, 10, s.values[1]);
    spectrum_refresh_spline(*standard.r);
    standard.r->spectrum_type = TT_SPECTRUM_TRANSMITTANCE;
    record_colour_compute(standard.r, cc);
    for (size_t i = 0; i < s.names.size(); ++i) {
        SCOPED_TRACE(s.names[i]);
        RecordFixture f = make_record(380, 780, 10, s.values[i]);
        spectrum_refresh_spline(*f.r);
        f.r->spectrum_type = TT_SPECTRUM_TRANSMITTANCE;
        record_colour_compute(f.r, cc);
        std::vector<double> expected = expected_values(f.r, standard.r, cc);
        if (i == 1)  // the standard's own line
            std::fill(expected.begin() + static_cast<long>(split(kSingleKeys, ' ').size()), expected.end(), NAN);
        expect_line(lines[i + 1], s.names[i], expected);
    }
}

TEST_F(CliIndices, NamesStayOneField)
{
    // A tab in a quoted name is escaped as the colour command escapes it.
    const fs::path csv = write("names.csv", "nm,\"a\tb\"\n400,0.5\n410,0.5\n420,0.5\n");
    const CliRun r = run("'" + csv.string() + "'");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string body = r.out.substr(r.out.find('\n') + 1);
    EXPECT_EQ(body.rfind("a\\tb\t", 0), 0u) << body;
}

TEST_F(CliIndices, BadArgumentsExitWithTwo)
{
    const fs::path good = write("good.csv", "nm,a\n400,0.5\n410,0.5\n420,0.5\n");
    const struct {
        const char* what;
        std::string args;
        const char* message;
    } cases[] = {
        {"unknown standard", "--standard b '" + good.string() + "'", "'b'"},
        {"unknown type", "--type absorbance '" + good.string() + "'", "absorbance"},
        {"wavelength not whole", "--wavelength 532.5 '" + good.string() + "'", "532.5"},
        {"wavelength not a number", "--wavelength green '" + good.string() + "'", "green"},
        {"unknown metamerism illuminant", "--mi-illuminant CIE_X '" + good.string() + "'", "CIE_X"},
        {"unknown illuminant", "--illuminant CIE_X '" + good.string() + "'", "CIE_X"},
        {"unknown observer", "--observer CIE2006 '" + good.string() + "'", "CIE2006"},
        {"unknown weighting", "--weighting e308 '" + good.string() + "'", "'e308'"},
        {"missing file", "'" + (dir / "absent.csv").string() + "'", "cannot open"},
        {"no file", "", "no CSV file"},
        {"option without value", "'" + good.string() + "' --standard", "needs a value"},
    };
    for (const auto& c : cases) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.exit_code, 2) << c.what;
        EXPECT_TRUE(r.out.empty()) << c.what << ": " << r.out;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    }
    const CliRun help = run("--help");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("Usage: tintrack-cli indices"), std::string::npos);
}

} // namespace
