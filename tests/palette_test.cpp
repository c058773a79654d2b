// The spectrum graph's palette: built-in entries, the ".color" file as written and as read
// (blank, comment and short lines, odd widths), schemes, and loading and saving in a folder.
#include "base/encoding.h"
#include "display/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The process-wide palette back to the built-in one around each test.
struct PaletteTest : ::testing::Test {
    void SetUp() override { spectrum_palette() = default_palette(); }
    void TearDown() override { spectrum_palette() = default_palette(); }
};

TEST_F(PaletteTest, WrittenOneLinePerEntryWithCaptionsInCodePage1251)
{
    const std::string text = palette_text(default_palette());
    const std::string first = text.substr(0, text.find('\n') + 1);
    EXPECT_EQ(first, "FFFFFF 1 #" + utf16_to_cp1251(u"Фон") + "\n");
    EXPECT_NE(text.find("02510C 2 #" + utf16_to_cp1251(u"Спектр эталона") + "\n"), std::string::npos);
    EXPECT_NE(text.find("050C45 1 #" + utf16_to_cp1251(u"Разница эталона и образца") + "\n"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kPaletteEntries);

    Palette back = default_palette();
    palette_apply_scheme(back, PaletteScheme::Dark);
    back.entries[3].width = 5;
    Palette read = default_palette();
    palette_parse(palette_text(back), read);
    EXPECT_EQ(read, back);
}

TEST_F(PaletteTest, ReadingSkipsBlankAndCommentLinesAndMendsWidths)
{
    Palette p = default_palette();
    palette_parse("# a comment first\n"
                  "\n"
                  "   00ff00 3 #ignored caption\r\n"
                  "ABCDEF\n"          // no width: kept
                  "123456 0\n"        // 0 becomes 1
                  "654321 -7\n"       // below 1 becomes 1
                  "0x102030 99999999999999\n"
                  "1FFFFFFF 2\n"      // only 24 bits of colour
                  "zz 4\n",           // no colour digits: black, width not read
                  p);
    const Palette d = default_palette();
    const struct {
        int entry;
        uint32_t colour;
        int width;
    } expected[] = {
        {0, 0x00FF00, 3}, {1, 0xABCDEF, d.entries[1].width}, {2, 0x123456, 1}, {3, 0x654321, 1},
        {4, 0x102030, kMaxLineWidth}, {5, 0xFFFFFF, 2}, {6, 0x000000, d.entries[6].width},
        {7, d.entries[7].colour, d.entries[7].width},  // no line left for it
    };
    for (const auto& e : expected) {
        EXPECT_EQ(p.entries[e.entry].colour, e.colour) << "entry " << e.entry;
        EXPECT_EQ(p.entries[e.entry].width, e.width) << "entry " << e.entry;
    }
}

TEST_F(PaletteTest, ReadingStopsAfterTheLastEntry)
{
    std::string text;
    for (int i = 0; i < kPaletteEntries + 3; ++i)
        text += "00000" + std::to_string(i % 10) + " 2\n";
    Palette p = default_palette();
    palette_parse(text, p);
    EXPECT_EQ(p.entries[kPaletteEntries - 1].colour, 0x000001u);
    EXPECT_EQ(p.entries[kPaletteEntries - 1].width, 2);
}

TEST_F(PaletteTest, SchemesChangeColoursOnly)
{
    Palette p = default_palette();
    p.entries[2].width = 4;
    palette_apply_scheme(p, PaletteScheme::Dark);
    EXPECT_NE(p.entries[0].colour, default_palette().entries[0].colour);
    EXPECT_EQ(p.entries[2].width, 4);
    palette_apply_scheme(p, PaletteScheme::Light);
    for (int i = 0; i < kPaletteEntries; ++i)
        EXPECT_EQ(p.entries[i].colour, default_palette().entries[i].colour);
}

TEST_F(PaletteTest, SavedAndLoadedInTheDataFolderAndAMissingFileLeavesTheBuiltIn)
{
    const fs::path folder = fs::temp_directory_path() / ("tintrack-palette-" + std::to_string(getpid()));
    fs::create_directories(folder);
    EXPECT_FALSE(palette_load(folder.string()));
    EXPECT_EQ(spectrum_palette(), default_palette());

    spectrum_palette().entries[8] = {0x112233, 3};
    ASSERT_TRUE(palette_save(folder.string()));
    EXPECT_EQ(palette_path(folder.string()), (folder / "Spectrum.color").string());
    spectrum_palette() = default_palette();
    ASSERT_TRUE(palette_load(folder.string()));
    EXPECT_EQ(spectrum_palette().entries[8].colour, 0x112233u);
    EXPECT_EQ(spectrum_palette().entries[8].width, 3);

    // A folder that cannot be written: the save fails and says so.
    EXPECT_FALSE(palette_save((folder / "missing" / "deeper").string()));
    fs::remove_all(folder);
}

TEST_F(PaletteTest, FuzzSeedsReadIntoValidEntriesThatWriteBackTheSame)
{
    const fs::path corpus = fs::path(TINTRACK_SOURCE_DIR) / "tests/fuzz/corpus/palette";
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Palette p = default_palette();
        palette_parse(text, p);
        for (const PaletteEntry& e : p.entries) {
            EXPECT_GE(e.width, 1);
            EXPECT_LE(e.width, kMaxLineWidth);
            EXPECT_LE(e.colour, 0xFFFFFFu);
        }
        Palette back = default_palette();
        palette_parse(palette_text(p), back);
        EXPECT_EQ(back, p);
        if (entry.path().filename() == "default.color")
            EXPECT_EQ(p, default_palette());
        ++seeds;
    }
    EXPECT_GE(seeds, 4);
}

} // namespace
