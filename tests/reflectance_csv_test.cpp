// Spectra CSV reader: grid, names and values as read, the fault and its line for rejected tables,
// the point limit, and the fuzz seeds.
#include "exchange/reflectance_csv.h"
#include "measure/measurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

TEST(ReflectanceCsv, RejectsWithTheFaultAndItsLine)
{
    const struct {
        const char* text;
        ReflectanceCsvError error;
        int line;
        const char* message;
    } cases[] = {
        {"", ReflectanceCsvError::NoHeader, 0, "no header line"},
        {" \n\r\n", ReflectanceCsvError::NoHeader, 0, "no header line"},
        {"\n\nnm\n400,1\n", ReflectanceCsvError::BadHeader, 3, "the header must read"},
        {"wl,a\n400,1\n", ReflectanceCsvError::BadHeader, 1, "the header must read"},
        {"nm,a\n\n400,1,2\n", ReflectanceCsvError::FieldCount, 3, "3 fields, the header has 2"},
        {"nm,a\n400.5,1\n", ReflectanceCsvError::BadWavelength, 2, "'400.5' is not a whole wavelength in nm"},
        {"nm,a\n-10,1\n", ReflectanceCsvError::BadWavelength, 2, "not a whole wavelength"},
        {"nm,a\n100001,1\n", ReflectanceCsvError::BadWavelength, 2, "not a whole wavelength"},
        {"nm,a\n,1\n", ReflectanceCsvError::BadWavelength, 2, "'' is not a whole wavelength"},
        {"nm,a\n400,1\n410,nan\n", ReflectanceCsvError::BadNumber, 3, "'nan' is not a number"},
        {"nm,a\n400,inf\n", ReflectanceCsvError::BadNumber, 2, "not a number"},
        {"nm,a\n400,1e999\n", ReflectanceCsvError::BadNumber, 2, "not a number"},
        {"nm,a\n400,0,5\n", ReflectanceCsvError::FieldCount, 2, "fields"},  // decimal comma
        {"nm,a\n400,0.5\n", ReflectanceCsvError::TooFewPoints, 0, "at least two wavelengths"},
        {"nm,a\n400,1\n400,1\n", ReflectanceCsvError::UnevenGrid, 0, "(at 400 nm)"},
        {"nm,a\n400,1\n410,1\n430,1\n", ReflectanceCsvError::UnevenGrid, 0, "(at 430 nm)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ReflectanceCsv t = reflectance_csv_parse(c.text);
        EXPECT_EQ(t.error, c.error);
        EXPECT_EQ(t.error_line, c.line);
        EXPECT_NE(t.message.find(c.message), std::string::npos) << t.message;
    }
}

TEST(ReflectanceCsv, HoldsAtMostTheRecordCapacity)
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
}

TEST(ReflectanceCsv, ReadsFilesAndReportsThoseItCannotOpen)
{
    const fs::path dir = fs::temp_directory_path() / ("tintrack-spectra-csv-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "a.csv", std::ios::binary) << "nm,a\n400,0.5\n410,0.25\n";
    const ReflectanceCsv t = reflectance_csv_read((dir / "a.csv").string());
    EXPECT_EQ(t.error, ReflectanceCsvError::None) << t.message;
    EXPECT_EQ(t.values, (std::vector<std::vector<double>>{{0.5, 0.25}}));
    const ReflectanceCsv missing = reflectance_csv_read((dir / "absent.csv").string());
    EXPECT_EQ(missing.error, ReflectanceCsvError::CannotOpen);
    EXPECT_NE(missing.message.find("absent.csv"), std::string::npos);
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

} // namespace
