// Spectra CSV reader: grid, names and values as read, quoted fields and the forms spreadsheets
// write, the fault and its line for rejected tables, the limits, files and pipes, and the fuzz seeds.
#include "exchange/reflectance_csv.h"
#include "measure/measurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(ReflectanceCsv, ReadsNamesGridAndValues)
{
    // Blank lines, padding, quotes, CRLF, signs, exponents and a last line without its newline.
    const ReflectanceCsv t = reflectance_csv_parse("\r\n nm , \"white\" ,grey\r\n\n380, 1 ,+5e-1\r\n385,0.25,.5\n 390 ,1E0,0");
    ASSERT_EQ(t.error, ReflectanceCsvError::None) << t.message;
    EXPECT_EQ(t.names, (std::vector<std::string>{"white", "grey"}));
    EXPECT_EQ(t.first, 380);
    EXPECT_EQ(t.last, 390);
    EXPECT_EQ(t.step, 5);
    ASSERT_EQ(t.values.size(), 2u);
    EXPECT_EQ(t.values[0], (std::vector<double>{1.0, 0.25, 1.0}));
    EXPECT_EQ(t.values[1], (std::vector<double>{0.5, 0.5, 0.0}));
}

// Quoted fields as RFC 4180 has them, and the forms spreadsheets write: byte-order mark, CR-only
// line ends, semicolons with decimal commas.
TEST(ReflectanceCsv, ReadsQuotedFieldsLineEndsAndSemicolons)
{
    using Values = std::vector<std::vector<double>>;
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> names;
        Values values;
    } cases[] = {
        {"comma inside quotes", "nm,\"a,b\",c\n400,1,2\n410,3,4\n", {"a,b", "c"}, {{1, 3}, {2, 4}}},
        {"doubled quotes", "nm,\"say \"\"hi\"\"\",\"\"\"\"\n400,1,2\n410,3,4\n", {"say \"hi\"", "\""}, {{1, 3}, {2, 4}}},
        {"line end inside quotes", "nm,\"two\r\nlines\",x\n400,1,2\n410,3,4\n", {"two\r\nlines", "x"}, {{1, 3}, {2, 4}}},
        {"every field quoted", "\"nm\",\"a\"\n\"400\",\"0.5\"\n\"410\",\"1\"\n", {"a"}, {{0.5, 1}}},
        {"blanks kept inside quotes only", "nm , \" a \" ,\"\"\n400,1,2\n410,3,4\n", {" a ", ""}, {{1, 3}, {2, 4}}},
        {"quote inside an unquoted field", "nm,5\"\n400,1\n410,2\n", {"5\""}, {{1, 2}}},
        {"byte-order mark", "\xEF\xBB\xBFnm,a\n400,0.5\n410,0.25\n", {"a"}, {{0.5, 0.25}}},
        {"CR-only line ends", "nm,a\r\r400,0.5\r410,0.25", {"a"}, {{0.5, 0.25}}},
        {"mixed line ends", "nm,a\r\n400,0.5\r410,0.25\n420,1\n", {"a"}, {{0.5, 0.25, 1}}},
        {"semicolons, decimal commas", "nm;a;\"b;c\"\n400;0,5;1\n410,0;0.25;1e-1\n", {"a", "b;c"}, {{0.5, 0.25}, {1, 0.1}}},
        {"semicolons, comma in a name", "nm;x,y\n400;0,5\n410;1\n", {"x,y"}, {{0.5, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ReflectanceCsv t = reflectance_csv_parse(c.text);
        ASSERT_EQ(t.error, ReflectanceCsvError::None) << t.message;
        EXPECT_EQ(t.names, c.names);
        EXPECT_EQ(t.values, c.values);
        EXPECT_EQ(t.step, 10);
    }
}

TEST(ReflectanceCsv, RejectsWithTheFaultAndItsLine)
{
    const struct {
        std::string text;
        ReflectanceCsvError error;
        int line;
        const char* message;
    } cases[] = {
        {"", ReflectanceCsvError::NoHeader, 0, "no header line"},
        {" \n\r\n", ReflectanceCsvError::NoHeader, 0, "no header line"},
        // Header errors say what was found.
        {"\n\nnm\n400,1\n", ReflectanceCsvError::BadHeader, 3, "the header must read 'nm,<name1>,<name2>,...', found 'nm'"},
        {"wl,a\n400,1\n", ReflectanceCsvError::BadHeader, 1, "found 'wl,a'"},
        {"400,0.5\n410,0.5\n", ReflectanceCsvError::BadHeader, 1, "found '400,0.5'"},
        {"\xEF\xBB\xBFwl;a\n", ReflectanceCsvError::BadHeader, 1, "found 'wl;a'"},
        {"nm,a\n\n400,1,2\n", ReflectanceCsvError::FieldCount, 3, "3 fields, the header has 2"},
        {"nm,a\n400.5,1\n", ReflectanceCsvError::BadWavelength, 2, "'400.5' is not a whole wavelength in nm"},
        {"nm,a\n-10,1\n", ReflectanceCsvError::BadWavelength, 2, "not a whole wavelength"},
        {"nm,a\n100001,1\n", ReflectanceCsvError::BadWavelength, 2, "not a whole wavelength"},
        {"nm,a\n,1\n", ReflectanceCsvError::BadWavelength, 2, "'' is not a whole wavelength"},
        {"nm,a\n400,1\n410,nan\n", ReflectanceCsvError::BadNumber, 3, "'nan' is not a number"},
        {"nm,a\n400,inf\n", ReflectanceCsvError::BadNumber, 2, "not a number"},
        {"nm,a\n400,1e999\n", ReflectanceCsvError::BadNumber, 2, "not a number"},
        {"nm,a\n400,0,5\n", ReflectanceCsvError::FieldCount, 2, "fields"},  // decimal comma needs ';'
        {"nm;a\n400;1.234,5\n", ReflectanceCsvError::BadNumber, 2, "'1.234,5' is not a number"},
        {"nm,a\n400,0.5\n", ReflectanceCsvError::TooFewPoints, 0, "at least two wavelengths"},
        {"nm,a\n400,1\n400,1\n", ReflectanceCsvError::UnevenGrid, 0, "(at 400 nm)"},
        {"nm,a\n400,1\n410,1\n430,1\n", ReflectanceCsvError::UnevenGrid, 0, "(at 430 nm)"},
        // Line numbers count CR-only ends and the lines inside a quoted field.
        {"nm,a\r400,1\r410,x\r", ReflectanceCsvError::BadNumber, 3, "'x' is not a number"},
        {"nm,\"a\nb\"\n400,1\n410,x\n", ReflectanceCsvError::BadNumber, 4, "'x' is not a number"},
        {"nm,\"a\n400,1\n410,1\n", ReflectanceCsvError::BadQuote, 1, "no closing quote"},
        {"nm,\"a\"b,c\n", ReflectanceCsvError::BadQuote, 1, "after the closing quote"},
        {"nm,a\n400,\"1\" 2\n", ReflectanceCsvError::BadQuote, 2, "after the closing quote"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ReflectanceCsv t = reflectance_csv_parse(c.text);
        EXPECT_EQ(t.error, c.error);
        EXPECT_EQ(t.error_line, c.line);
        EXPECT_NE(t.message.find(c.message), std::string::npos) << t.message;
    }
}

// A table at each limit the reader checks is read; one past it is refused.
TEST(ReflectanceCsv, HoldsPointsAndLinesUpToTheirLimits)
{
    std::string text = "nm,a\n";
    for (int i = 0; i < kMaxPoints; ++i)
        text += std::to_string(i) + ",0.5\n";
    const ReflectanceCsv full = reflectance_csv_parse(text);
    ASSERT_EQ(full.error, ReflectanceCsvError::None) << full.message;
    EXPECT_EQ(full.values[0].size(), static_cast<size_t>(kMaxPoints));
    EXPECT_EQ(full.last, kMaxPoints - 1);

    const ReflectanceCsv over = reflectance_csv_parse(text + std::to_string(kMaxPoints) + ",0.5\n");
    EXPECT_EQ(over.error, ReflectanceCsvError::TooManyPoints);
    EXPECT_EQ(over.message, "more than 1024 wavelengths");

    // A header padded with blanks to the line limit, ending in CRLF, and a data line at the limit.
    const auto padded = [](std::string line, size_t length) { return line + std::string(length - line.size(), ' '); };
    const std::string at_limit = padded("nm,a", kReflectanceCsvLineBytes) + "\r\n400,0.5\n" +
                                 padded("410,0.25", kReflectanceCsvLineBytes);
    const ReflectanceCsv longest = reflectance_csv_parse(at_limit);
    EXPECT_EQ(longest.error, ReflectanceCsvError::None) << longest.message;
    EXPECT_EQ(longest.values, (std::vector<std::vector<double>>{{0.5, 0.25}}));

    const struct {
        std::string text;
        int line;
    } too_long[] = {
        {padded("nm,a", kReflectanceCsvLineBytes + 1) + "\n400,0.5\n410,0.25\n", 1},
        {"nm,a\n400,0.5\n" + padded("410,0.25", kReflectanceCsvLineBytes + 1), 3},
        {"nm,\"" + std::string(kReflectanceCsvLineBytes, '\n') + "\"\n400,0.5\n410,0.25\n", 1},  // one record
        {"nm,a\n400,0.5\n410," + std::string(1 << 20, '0'), 3},
    };
    for (const auto& c : too_long) {
        const ReflectanceCsv t = reflectance_csv_parse(c.text);
        EXPECT_EQ(t.error, ReflectanceCsvError::LineTooLong) << c.line;
        EXPECT_EQ(t.error_line, c.line);
        EXPECT_EQ(t.message, "the line is longer than 32768 bytes");
    }
}

// Text from the file quoted in a message is cut short, so that a message stays one readable line.
TEST(ReflectanceCsv, QuotesAtMostTheStartOfAField)
{
    const ReflectanceCsv t = reflectance_csv_parse("nm,a\n400," + std::string(10000, 'x') + "\n");
    EXPECT_EQ(t.error, ReflectanceCsvError::BadNumber);
    EXPECT_LT(t.message.size(), 100u) << t.message;
    EXPECT_NE(t.message.find("'xxxxxxxx"), std::string::npos) << t.message;
    EXPECT_NE(t.message.find("...' is not a number"), std::string::npos) << t.message;
}

TEST(ReflectanceCsv, ReadsFilesAndPipesAndSaysWhyItRefusesOthers)
{
    const fs::path dir = fs::temp_directory_path() / ("tintrack-spectra-csv-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "a.csv", std::ios::binary) << "nm,a\n400,0.5\n410,0.25\n";
    const ReflectanceCsv t = reflectance_csv_read((dir / "a.csv").string());
    EXPECT_EQ(t.error, ReflectanceCsvError::None) << t.message;
    EXPECT_EQ(t.values, (std::vector<std::vector<double>>{{0.5, 0.25}}));

    // A named pipe with a writer on the other end.
    const fs::path fifo = dir / "pipe.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << "nm,p\n400,1\n410,0\n"; });
    const ReflectanceCsv piped = reflectance_csv_read(fifo.string());
    writer.join();
    EXPECT_EQ(piped.error, ReflectanceCsvError::None) << piped.message;
    EXPECT_EQ(piped.names, (std::vector<std::string>{"p"}));

    const struct {
        std::string path;
        ReflectanceCsvError error;
        const char* reason;
    } cases[] = {
        {(dir / "absent.csv").string(), ReflectanceCsvError::CannotOpen, "No such file or directory"},
        {(dir / "a.csv" / "x").string(), ReflectanceCsvError::CannotOpen, "Not a directory"},
        {dir.string(), ReflectanceCsvError::NotAFile, "is a folder"},
        {"/dev/zero", ReflectanceCsvError::NotAFile, "is a character device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const ReflectanceCsv r = reflectance_csv_read(c.path);
        EXPECT_EQ(r.error, c.error);
        EXPECT_NE(r.message.find("'" + c.path + "'"), std::string::npos) << r.message;
        EXPECT_NE(r.message.find(c.reason), std::string::npos) << r.message;
    }
    fs::remove_all(dir);
}

// The fuzz seeds as ordinary inputs: an accepted table always fits a spectrum record.
TEST(ReflectanceCsvFuzzSeeds, EverySeedParsesSafely)
{
    const fs::path corpus = fs::path(TINTRACK_SOURCE_DIR) / "tests/fuzz/corpus/reflectance_csv";
    if (!fs::is_directory(corpus))
        GTEST_SKIP() << "no seed corpus";
    int seeds = 0, accepted = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const ReflectanceCsv t = reflectance_csv_parse(text.str());
        ++seeds;
        if (t.error != ReflectanceCsvError::None) {
            EXPECT_FALSE(t.message.empty());
            continue;
        }
        ++accepted;
        ASSERT_GT(t.step, 0);
        const size_t points = static_cast<size_t>((t.last - t.first) / t.step + 1);
        EXPECT_LE(points, static_cast<size_t>(kMaxPoints));
        ASSERT_EQ(t.values.size(), t.names.size());
        for (const auto& v : t.values) {
            EXPECT_EQ(v.size(), points);
            for (const double x : v)
                EXPECT_TRUE(std::isfinite(x));
        }
    }
    EXPECT_GT(seeds, 0);
    EXPECT_GT(accepted, 0);  // the seeds include tables that get past every check
}

// The seeds that the fuzzer starts from at each limit the reader checks stay at those limits.
TEST(ReflectanceCsvFuzzSeeds, LimitSeedsSitAtTheLimits)
{
    const fs::path corpus = fs::path(TINTRACK_SOURCE_DIR) / "tests/fuzz/corpus/reflectance_csv";
    if (!fs::is_directory(corpus))
        GTEST_SKIP() << "no seed corpus";
    const struct {
        const char* seed;
        ReflectanceCsvError error;
        size_t points;         // of an accepted table
        size_t longest_line;   // bytes, without the line end
    } cases[] = {
        {"points_1024.csv", ReflectanceCsvError::None, static_cast<size_t>(kMaxPoints), 0},
        {"points_1025.csv", ReflectanceCsvError::TooManyPoints, 0, 0},
        {"wavelengths_0_to_100000.csv", ReflectanceCsvError::None, 1001, 0},
        {"wavelength_100001.csv", ReflectanceCsvError::BadWavelength, 0, 0},
        {"line_at_limit.csv", ReflectanceCsvError::None, 2, kReflectanceCsvLineBytes},
        {"line_over_limit.csv", ReflectanceCsvError::LineTooLong, 0, kReflectanceCsvLineBytes + 1},
        {"data_line_over_limit.csv", ReflectanceCsvError::LineTooLong, 0, kReflectanceCsvLineBytes + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        std::ifstream in(corpus / c.seed, std::ios::binary);
        ASSERT_TRUE(in) << "missing seed";
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_LE(text.str().size(), 65536u);  // what make fuzz lets an input grow to
        const ReflectanceCsv t = reflectance_csv_parse(text.str());
        EXPECT_EQ(t.error, c.error) << t.message;
        if (c.error == ReflectanceCsvError::None) {
            ASSERT_FALSE(t.values.empty());
            EXPECT_EQ(t.values[0].size(), c.points);
        }
        if (c.longest_line) {
            size_t longest = 0;
            std::string line;
            while (std::getline(text, line))
                longest = std::max(longest, line.size() - (line.ends_with('\r') ? 1 : 0));
            EXPECT_EQ(longest, c.longest_line);
        }
    }
}

} // namespace
