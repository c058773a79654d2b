// tintrack-cli drivers, run as a separate program.
#include "device_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct CliRun {
    int status = -1;
    std::string out, err;
};

CliRun run_drivers(const std::string& args)
{
    const std::string err = ::testing::TempDir() + "cli_drivers_" + std::to_string(::getpid()) + ".err";
    const std::string cmd = std::string(TINTRACK_BIN_DIR) + "/tintrack-cli drivers " + args + " 2>" + err;
    CliRun r;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            r.out.append(buf, n);
        const int st = pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    r.err = read_bytes(err);
    std::remove(err.c_str());
    return r;
}

TEST(CliDrivers, ListsEveryDriverFileWithItsStatus)
{
    const fs::path dir = fs::path(::testing::TempDir()) / ("cli-drivers-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string tampered = read_bytes(simulator_path());
    tampered[tampered.size() / 3] ^= 4;
    write_bytes((dir / "tampered.drv").string(), tampered);
    write_bytes((dir / "notes.drv").string(), "notes\n");
    write_bytes((dir / "other.txt").string(), "not listed\n");

    const CliRun r = run_drivers("--driver-dir " + dir.string());
    fs::remove_all(dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "file\tname\tstatus\n"
              "argyll.drv\tArgyllCMS instrument\tok\n"
              "simulator.drv\tTintrack SIM-1 simulator\tok\n"
              "notes.drv\t\tnot a shared object\n"
              "tampered.drv\t\tbad signature\n");
}

// The drivers the build ships, beside the program, load and verify.
TEST(CliDrivers, ShippedDriversAreOk)
{
    const CliRun r = run_drivers("");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nargyll.drv\tArgyllCMS instrument\tok\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nsimulator.drv\tTintrack SIM-1 simulator\tok\n"), std::string::npos) << r.out;
}

TEST(CliDrivers, HelpAndBadArguments)
{
    const CliRun help = run_drivers("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: tintrack-cli drivers", 0), 0u);
    EXPECT_EQ(run_drivers("--driver-dir").status, 2);
    const CliRun bad = run_drivers("--frobnicate");
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.out.empty());
    EXPECT_NE(bad.err.find("unknown argument"), std::string::npos);
}

} // namespace
