// tintrack-cli colour, run as a program: output against the library, and its argument errors.
#include "base/settings.h"
#include "colour/colour_selections.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/record_colour.h"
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

class CliColour : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("tintrack-cli-colour-" + std::to_string(::getpid()));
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
        const std::string cmd = std::string("'") + TINTRACK_BIN_DIR + "/tintrack-cli' colour " + args + " >'" +
                                (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
        const int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir / "out"), slurp(dir / "err")};
    }
};

// Two spectra on 400..700/10 as the CLI reads them, and the same values for the library.
std::string sample_csv(std::vector<double>& ramp, std::vector<double>& step)
{
    std::string csv = "nm,ramp,\"step\"\r\n";
    for (int l = 400, i = 0; l <= 700; l += 10, ++i) {
        ramp.push_back(0.05 + 0.025 * i);
        step.push_back(l < 560 ? 0.08 : 0.7);
        csv += std::to_string(l) + "," + std::to_string(ramp.back()) + "," + std::to_string(step.back()) + "\r\n";
    }
    return csv;
}

TEST_F(CliColour, PrintsTheColourBlockOfEverySpectrum)
{
    std::vector<double> ramp, step;
    const fs::path csv = write("spectra.csv", sample_csv(ramp, step));
    const CliRun r = run("--illuminant CIE_A --observer CIE1931 '" + csv.string() + "'");
    ASSERT_EQ(r.exit_code, 0) << r.err;

    // The library's values for the same spectra, illuminant and observer.
    const ScopedColourState state(true);
    ColourConditions cc;
    cc.illuminant = illuminant_by_name("CIE_A");
    cc.observer = &observer_cie1931;
    ASSERT_NE(cc.illuminant, nullptr);
    MeasurementPtr m = make_measurement(400, 700, 10);
    SpectrumRecord* rec = spectrum_add(*m, -1, nullptr);

    std::istringstream lines(r.out);
    std::string line;
    const std::pair<const char*, const std::vector<double>*> expected[] = {{"ramp", &ramp}, {"step", &step}};
    for (const auto& [name, values] : expected) {
        ASSERT_TRUE(std::getline(lines, line)) << "missing line for " << name;
        std::copy(values->begin(), values->end(), rec->values);  // the CSV text holds these values exactly
        rec->point_count = static_cast<int>(values->size());
        record_colour_compute(rec, cc);
        std::istringstream fields(line);
        std::string field;
        std::getline(fields, field, '\t');
        EXPECT_EQ(field, name);
        for (int i = 0; i < kColourCacheSize; ++i) {
            ASSERT_TRUE(std::getline(fields, field, '\t')) << name << " value " << i;
            const double v = std::strtod(field.c_str(), nullptr);
            EXPECT_NEAR(v, rec->colour[i], 1e-9 * std::max(1.0, std::fabs(rec->colour[i]))) << name << " #" << i;
        }
        EXPECT_FALSE(std::getline(fields, field, '\t')) << "more than 23 values";
    }
    EXPECT_FALSE(std::getline(lines, line));
}

TEST_F(CliColour, DefaultsToD65AndTenDegrees)
{
    const fs::path csv = write("white.csv", "nm,white\n400,1\n500,1\n600,1\n700,1\n");
    const CliRun r = run("'" + csv.string() + "'");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // L a b ... then Xn of D65 for the 10° observer on these four wavelengths: a plain white.
    std::istringstream fields(r.out);
    std::string name, L, a;
    std::getline(fields, name, '\t');
    std::getline(fields, L, '\t');
    std::getline(fields, a, '\t');
    EXPECT_EQ(name, "white");
    EXPECT_EQ(L, "100");
    EXPECT_EQ(a, "0");
    const CliRun other = run("--observer CIE1931 '" + csv.string() + "'");
    EXPECT_NE(other.out, r.out);
}

TEST_F(CliColour, BadArgumentsAndInputsExitWithTwo)
{
    const fs::path good = write("good.csv", "nm,a\n400,0.5\n410,0.5\n420,0.5\n");
    std::string too_long = "nm,a\n";
    for (int l = 0; l <= 1024; ++l)
        too_long += std::to_string(l) + ",0.5\n";
    const struct {
        const char* what;
        std::string args;
        const char* message;
    } cases[] = {
        {"uneven grid", "'" + write("uneven.csv", "nm,a\n400,0.5\n410,0.5\n425,0.5\n").string() + "'", "even"},
        {"descending grid", "'" + write("down.csv", "nm,a\n420,0.5\n410,0.5\n400,0.5\n").string() + "'", "even"},
        {"too many points", "'" + write("long.csv", too_long).string() + "'", "1024"},
        {"not a number", "'" + write("nan.csv", "nm,a\n400,0.5\n410,x\n").string() + "'", "not a number"},
        {"missing field", "'" + write("short.csv", "nm,a,b\n400,0.5,0.5\n410,0.5\n").string() + "'", "fields"},
        {"no header", "'" + write("head.csv", "400,0.5\n410,0.5\n").string() + "'", "header"},
        {"one wavelength", "'" + write("one.csv", "nm,a\n400,0.5\n").string() + "'", "two wavelengths"},
        {"missing file", "'" + (dir / "absent.csv").string() + "'", "cannot open"},
        {"no file", "", "no CSV file"},
        {"unknown illuminant", "--illuminant CIE_X '" + good.string() + "'", "CIE_X"},
        {"unknown observer", "--observer CIE2006 '" + good.string() + "'", "CIE2006"},
        {"empty illuminant folder", "--illuminant-dir '" + dir.string() + "' '" + good.string() + "'", "CIE_D65"},
        {"unknown option", "--bogus '" + good.string() + "'", "--bogus"},
        {"option without value", "'" + good.string() + "' --observer", "needs a value"},
    };
    for (const auto& c : cases) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.exit_code, 2) << c.what;
        EXPECT_TRUE(r.out.empty()) << c.what << ": " << r.out;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    }

    const CliRun ok = run("--illuminant-dir '" + std::string(TINTRACK_BIN_DIR) + "' '" + good.string() + "'");
    EXPECT_EQ(ok.exit_code, 0) << ok.err;
    const CliRun help = run("--help");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("Usage: tintrack-cli colour"), std::string::npos);
}

} // namespace
