// The line reader of standard input: lines, numbers and too-long marks as the text split the plain
// way gives them, whatever the size of the reads; and the fuzz seeds as ordinary inputs.
#include "fuzz/line_input_oracle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

TEST(LineInput, SplitsLikeTheWholeTextAtEveryReadSize)
{
    const struct {
        std::string text;
        size_t limit;
        std::vector<LineResult> lines;
    } cases[] = {
        {"", 8, {}},
        {"\n", 8, {{false, "", 1}}},
        {"a\nb", 8, {{false, "a", 1}, {false, "b", 2}}},
        {"a\r\nb\rc\n\rd\r\r\n", 8, {{false, "a", 1}, {false, "b", 2}, {false, "c", 3}, {false, "", 4}, {false, "d", 5}, {false, "", 6}}},
        {"12345\n123456\r\n1234\r", 5, {{false, "12345", 1}, {true, "", 2}, {false, "1234", 3}}},
        {"1234567", 5, {{true, "", 1}}},
        {"123456\r\n\r\nx", 0, {{true, "", 1}, {false, "", 2}, {true, "", 3}}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(expected_lines(c.text, c.limit), c.lines) << c.text;  // the oracle itself
        for (size_t chunk = 1; chunk <= c.text.size() + 1; ++chunk) {
            SCOPED_TRACE(c.text + " read " + std::to_string(chunk) + " bytes at a time");
            std::vector<LineResult> got;
            ASSERT_TRUE(line_input_results(c.text, c.limit, chunk, got));
            EXPECT_EQ(got, c.lines);
        }
    }
}

TEST(LineInputFuzzSeeds, EverySeedSplitsLikeTheWholeText)
{
    const fs::path corpus = fs::path(TINTRACK_SOURCE_DIR) / "tests/fuzz/corpus/line_input";
    if (!fs::is_directory(corpus))
        GTEST_SKIP() << "no seed corpus";
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::stringstream s;
        s << std::ifstream(entry.path(), std::ios::binary).rdbuf();
        const std::string data = s.str();
        const LineInputCase c = line_input_case(data);
        std::vector<LineResult> got;
        ASSERT_TRUE(line_input_results(c.text, c.limit, c.chunk, got));
        EXPECT_EQ(got, expected_lines(c.text, c.limit));
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
}

} // namespace
