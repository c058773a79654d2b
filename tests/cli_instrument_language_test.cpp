// The simulated instrument's own texts (calibration prompts, its reason for a failed reading)
// reach the operator of tintrack-cli measure in the interface language the program chose, whatever
// a caller left in the environment variable through which the program states it to drivers.
#include "cli_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(CliInstrumentLanguage, TheSimulatorSpeaksTheProgramsLanguage)
{
    const std::string out = ::testing::TempDir() + "cli-instrument-language-" + std::to_string(::getpid()) + ".cxf";
    const struct {
        const char* locale;
        const char* stray;  // left in the caller's environment; the program's own choice wins
        const char* place_tile;
        const char* trap_measured;
        const char* reading_failed;
    } cases[] = {
        {"ru_RU.UTF-8", "en", "Установите белую плитку на измерительное отверстие",
         "Белая плитка измерена. Установите чёрную ловушку", "Измерение не удалось"},
        {"en_GB.UTF-8", "ru", "Place the white tile on the measuring port",
         "The white tile is measured. Place the black trap", "The measurement failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const std::string env =
            std::string("LC_ALL= LC_MESSAGES=") + c.locale + " TINTRACK_LANGUAGE=" + c.stray + " ";
        fs::remove(out);
        const CliRun calibrated = run_shell(env + "setsid -w " + cli_program() +
                                            " measure --driver simulator.drv --calibrate --yes " + shell_quoted(out));
        EXPECT_EQ(calibrated.exit_code, 0) << calibrated.err;
        EXPECT_NE(calibrated.err.find(c.place_tile), std::string::npos) << calibrated.err;
        EXPECT_NE(calibrated.err.find(c.trap_measured), std::string::npos) << calibrated.err;

        fs::remove(out);
        const CliRun failed = run_shell(env + "TT_SIM_READING_ERROR=-7 setsid -w " + cli_program() +
                                        " measure --driver simulator.drv --yes " + shell_quoted(out));
        EXPECT_EQ(failed.exit_code, 1) << failed.err;
        EXPECT_NE(failed.err.find(c.reading_failed), std::string::npos) << failed.err;
        EXPECT_FALSE(fs::exists(out));
    }
    fs::remove(out);
}

} // namespace
