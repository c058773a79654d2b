// The QTX reader's fuzz seeds as ordinary inputs: each reads as its name says (the "bad_" ones
// fail and give nothing), and what a seed gives, written and read back, is written the same again.
#include "qtx_fixture.h"

#include "exchange/qtx_writer.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(TINTRACK_SOURCE_DIR) / "tests/fuzz/corpus/qtx";

TEST_F(QtxTest, FuzzSeedsReadAndRewriteStably)
{
    if (!fs::is_directory(kCorpus))
        GTEST_SKIP() << "no seed corpus";
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(kCorpus)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        collections().reset();
        const bool bad = name.rfind("bad_", 0) == 0;
        EXPECT_EQ(read_qtx(read_file(entry.path())), bad ? -1 : 0);
        ++seeds;
        if (bad) {
            // A file that fails gives nothing, so there is nothing to write.
            EXPECT_TRUE(samples().empty() && standards().empty());
            continue;
        }
        EXPECT_FALSE(samples().empty() && standards().empty());
        std::string first, second;
        ASSERT_TRUE(qtx_document(collections(), nullptr, QtxWriteOptions{}, first));
        collections().reset();
        ASSERT_EQ(read_qtx(first), 0);
        ASSERT_TRUE(qtx_document(collections(), nullptr, QtxWriteOptions{}, second));
        // Standards, batches and their links come back as they were written.
        EXPECT_EQ(second, first);
    }
    EXPECT_GE(seeds, 7);
}

} // namespace
