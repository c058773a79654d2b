// The CxF reader's fuzz seeds as ordinary inputs: each reads as its name says (the "bad_" ones
// fail and give nothing), and what a seed gives, written as version 2 and read back, is written
// the same again.
#include "cxf_fixture.h"

#include "exchange/cxf2_writer.h"
#include "exchange/cxf3_writer.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(TINTRACK_SOURCE_DIR) / "tests/fuzz/corpus/cxf_reader";

TEST_F(CxfTest, FuzzSeedsReadAndRewriteStably)
{
    if (!fs::is_directory(kCorpus))
        GTEST_SKIP() << "no seed corpus";
    CxfWriteOptions o;
    o.now = 1700000000;
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(kCorpus)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        collections().reset();
        const bool bad = name.rfind("bad_", 0) == 0;
        EXPECT_EQ(read(read_file(entry.path())), bad ? -1 : 0);
        ++seeds;
        if (bad) {
            // A file that fails gives nothing, so there is nothing to write.
            EXPECT_TRUE(standards().empty() && samples().empty());
            continue;
        }
        EXPECT_FALSE(standards().empty() && samples().empty());
        const std::string first = cxf2_document(collections(), "seed.cxf", nullptr, o).text;
        const std::string v3 = cxf3_document(collections(), nullptr, o).text;
        collections().reset();
        ASSERT_EQ(read(first), 0);
        EXPECT_EQ(cxf2_document(collections(), "seed.cxf", nullptr, o).text, first);
        collections().reset();
        EXPECT_EQ(read(v3), 0);
    }
    EXPECT_GE(seeds, 6);
}

} // namespace
