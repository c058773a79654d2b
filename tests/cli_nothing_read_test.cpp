// tintrack-cli list and convert on files that hold nothing the program can read: each exits with
// 2 and says why, and convert writes nothing.
#include "cli_run.h"
#include "cxf_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class CliNothingRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(::testing::TempDir()) / ("cli-nothing-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string file(const char* name, std::string_view text)
    {
        write_file(dir_ / name, text);
        return shell_quoted((dir_ / name).string());
    }

    fs::path dir_;
};

TEST_F(CliNothingRead, ListAndConvertExitWithTwoAndTheReason)
{
    const char* const qtx_reason = "QTX open error!: No standard or batch with a spectrum found in the QTX file!";
    const char* const cxf_reason = "CxF open error!: No standard, sample or colorant found in the CxF file!";
    const struct {
        const char* what;
        std::string path;
        const char* reason;
    } cases[] = {
        {"a text file renamed .qtx", file("notes.qtx", "Shopping list\nmilk, bread\n"), qtx_reason},
        {"QTX sections none of which is readable",
         file("broken.qtx", "[STANDARD_DATA 0]\nSTD_NAME=a\nSTD_R=5\n[BATCH_DATA 0]\nBAT_NAME=b\n"), qtx_reason},
        {"CxF 2 measurement outside any group",
         file("loose.cxf", cxf2_text("<Measurement><Color ColorName=\"C\"/></Measurement>")), cxf_reason},
        {"CxF of objects in another namespace",
         file("other.cxf", "<CxF xmlns=\"urn:other\"><ObjectCollection><Object Name=\"O\"/></ObjectCollection></CxF>"),
         cxf_reason},
        {"a recipe file of prose", file("prose.recipe", "Dear colleague,\nhere are the recipes.\n"),
         "Recipe file open error!: The first line of the recipe file names no colorant!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun list = run_shell(cli_program() + " list " + c.path);
        EXPECT_EQ(list.exit_code, 2);
        EXPECT_EQ(list.out, "");
        EXPECT_NE(list.err.find(c.reason), std::string::npos) << list.err;
        EXPECT_NE(list.err.find("tintrack-cli list: cannot read"), std::string::npos) << list.err;

        const fs::path out = dir_ / "out.cxf";
        const CliRun convert = run_shell(cli_program() + " convert " + c.path + " " + shell_quoted(out.string()));
        EXPECT_EQ(convert.exit_code, 2);
        EXPECT_NE(convert.err.find(c.reason), std::string::npos) << convert.err;
        EXPECT_FALSE(fs::exists(out));
    }
    // A CxF document without any object is an empty document, not a failure.
    EXPECT_EQ(run_shell(cli_program() + " list " + file("empty.cxf", cxf3_text("<ObjectCollection/>"))).exit_code, 0);
}

} // namespace
