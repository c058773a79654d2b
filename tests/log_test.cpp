// The log file: each open keeps the previous run's log, one generation deep.
#include "base/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LogFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "tintrack-log-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        log_ = dir_ / "Tintrack.log";
        kept_ = dir_ / "Tintrack.log.1";
    }
    void TearDown() override
    {
        log_close();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // One program run: opens the log, writes `line`, closes it.
    void run(const std::string& line)
    {
        ASSERT_TRUE(log_open(log_.string()));
        log_printf("%s\n", line.c_str());
        log_close();
    }

    fs::path dir_;
    fs::path log_;
    fs::path kept_;
};

TEST_F(LogFile, OpeningKeepsThePreviousLogAsOneGeneration)
{
    run("first run");  // nothing to keep yet
    EXPECT_EQ(read_text(log_), "first run\n");
    EXPECT_FALSE(fs::exists(kept_));

    run("second run");
    EXPECT_EQ(read_text(log_), "second run\n");
    EXPECT_EQ(read_text(kept_), "first run\n");

    run("third run");  // the older kept log is replaced, not shifted further
    EXPECT_EQ(read_text(log_), "third run\n");
    EXPECT_EQ(read_text(kept_), "second run\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

} // namespace
