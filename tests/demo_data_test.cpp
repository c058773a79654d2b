// The demo data set: the committed file is what the generator writes today, and it fills every
// view — standards with linked samples, three spectra each, tolerances, passing and failing
// samples, recipes.
#include "collections/collections.h"
#include "collections/document.h"
#include "colour/record_colour.h"
#include "colour/tolerance.h"
#include "exchange/exchange_files.h"
#include "process_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

const std::string kDemo = std::string(TINTRACK_SOURCE_DIR) + "/data/demo/demo.cxf";

// The file's lines without the ChangeHistory dates of the writing itself.
std::string without_dates(const std::string& path)
{
    std::ifstream in(path);
    std::string line, out;
    while (std::getline(in, line))
        if (line.find("<ChangeHistory>") == std::string::npos)
            out += line + "\n";
    return out;
}

TEST(DemoData, CommittedFileIsTheGeneratorsOutput)
{
    // The document carries its file name: write a "demo.cxf" of its own.
    std::string folder = (std::filesystem::temp_directory_path() / "tintrack-demo-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string out = folder + "/demo.cxf";
    const std::string cmd = std::string(TINTRACK_BIN_DIR) + "/tintrack-gen-demo '" + out + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string fresh = without_dates(out);
    std::filesystem::remove_all(folder);
    EXPECT_FALSE(fresh.empty());
    EXPECT_TRUE(fresh == without_dates(kDemo)) << "run tintrack-gen-demo data/demo/demo.cxf";
}

TEST(DemoData, FillsEveryView)
{
    ScopedColourState colour(true);
    ScopedCollections guard;
    ASSERT_TRUE(exchange_open_file(test_document(), kDemo).ok());
    Collections& c = collections();
    int standards = 0, passes = 0, fails = 0;
    for (Measurement* s : c.standards()) {
        ++standards;
        EXPECT_EQ(s->spectrum_count(), 3);
        EXPECT_GT(s->tolerances[0], 0.0);
        EXPECT_GE(s->recipe_count(), 1);
        int samples = 0;
        for (Measurement* m : c.samples()) {
            if (m->linked_standard != s)
                continue;
            ++samples;
            EXPECT_EQ(m->spectrum_count(), 3);
            record_colour_compute(s->spectra[0]);
            record_colour_compute(m->spectra[0]);
            (sample_passes(s->spectra[0], m->spectra[0]) ? passes : fails)++;
        }
        EXPECT_GE(samples, 2);
    }
    EXPECT_GE(standards, 6);
    EXPECT_GT(passes, 5);
    EXPECT_GT(fails, 5);
}

}  // namespace
