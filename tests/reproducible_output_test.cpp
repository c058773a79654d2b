// SOURCE_DATE_EPOCH fixes the time the writers put into files, so that converting the same input
// twice gives byte-identical files in every written format.
#include "cli_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps every byte as written, so line endings take part in the comparison below.
std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ReproducibleOutput, FixedEpochGivesTheSameBytesInEveryFormat)
{
    // The process id keeps this folder apart from other runs of the test that share the temporary
    // folder.
    const fs::path dir = fs::path(::testing::TempDir()) / ("tintrack-reproducible-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string demo = shell_quoted(std::string(TINTRACK_BIN_DIR) + "/demo/demo.cxf");
    const struct {
        const char* name;
        const char* option;
    } outputs[] = {{"out.cxf", ""}, {"out3.cxf", " --cxf3"}, {"out.qtx", ""}, {"out.csv", ""}, {"out.ti3", ""}};
    for (const auto& o : outputs) {
        SCOPED_TRACE(o.name);
        std::string first;
        // Both runs get the same epoch and write to the same path, so any time taken from the
        // clock instead of SOURCE_DATE_EPOCH makes the second file differ from the first.
        for (const char* epoch : {"86400", "86400"}) {
            const fs::path out = dir / o.name;
            const CliRun r = run_shell(std::string("SOURCE_DATE_EPOCH=") + epoch + " " + cli_program() + " convert " +
                                       demo + " " + shell_quoted(out.string()) + o.option);
            ASSERT_EQ(r.exit_code, 0) << r.err;
            if (first.empty())
                first = read_file(out);
            else
                EXPECT_EQ(read_file(out), first);
        }
    }
    // 86400 seconds is exactly one day past the epoch, which gives the midnight UTC creation date
    // expected here.
    EXPECT_NE(read_file(dir / "out3.cxf").find("<CreationDate>1970-01-02T00:00:00+00:00</CreationDate>"),
              std::string::npos);
    // The error_code overload keeps a failed cleanup from throwing out of the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
