// Value sets: the line grammar, load, merge and save with its column layout, the default set at
// start and at exit, and the shipped default.val.
#include "process_state.h"
#include "test_home.h"

#include "base/encoding.h"
#include "base/log.h"
#include "values/value_catalogue.h"
#include "values/value_selector.h"
#include "values/value_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string read_text(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_text(const fs::path& p, std::string_view text)
{
    std::ofstream(p, std::ios::binary) << text;
}

ValueEntry& row(const char* key)
{
    return value_catalogue()[value_row_by_key(key)];
}

// Keys of the visible rows in display order.
std::vector<std::string> visible_keys()
{
    std::vector<std::string> keys;
    for (int index : value_order_map())
        if (index >= 0 && value_catalogue()[index].visible)
            keys.push_back(value_catalogue()[index].key);
    return keys;
}

class ValueSet : public ::testing::Test {
protected:
    void SetUp() override { root_ = make_test_home("tintrack-valueset"); }
    void TearDown() override { remove_test_home(root_); }
    fs::path path(const char* name) const { return fs::path(root_) / name; }

    ScopedValueCatalogue catalogue_;
    std::string root_;
};

TEST(ValueSetGrammar, LinesAsTheReaderSeesThem)
{
    struct Case {
        std::string_view line;
        std::string_view key;
        bool hidden;
        std::string_view caption;
        std::string_view comment;
    };
    const Case cases[] = {
        {"L", "L", false, "", ""},
        {"  \t-dE2000 Mine # note", "dE2000", true, "Mine", "note"},
        {"L#x", "L", false, "", "x"},
        {"dEcmc   Delta E CMC    # ## two  words  ", "dEcmc", false, "Delta E CMC", "two  words"},
        {"a caption#", "a", false, "caption", ""},
        {"b\r", "b", false, "", ""},
        {"C Chroma\r\n", "C", false, "Chroma", ""},
        {"# a comment line", "", false, "", ""},
        {"   ", "", false, "", ""},
        {"-", "", true, "", ""},
        {std::string_view("H\0 hidden", 9), "H", false, "", ""},  // the text ends at a zero byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line));
        const ValueSetLine l = value_set_parse_line(c.line);
        EXPECT_EQ(l.key, c.key);
        EXPECT_EQ(l.hidden, c.hidden);
        EXPECT_EQ(l.caption, c.caption);
        EXPECT_EQ(l.comment, c.comment);
    }
}

TEST_F(ValueSet, ASetOfThreeRowsShowsThemFirstAndHidesTheRestInCatalogueOrder)
{
    value_set_load_text("L\r\nb\nunknown_key\n\n# comment\na\n");
    EXPECT_EQ(visible_keys(), (std::vector<std::string>{"L", "b", "a"}));
    EXPECT_EQ(row("L").position, 0);
    EXPECT_EQ(row("b").position, 1);
    EXPECT_EQ(row("a").position, 2);
    EXPECT_EQ(row("Sample").position, 3);
    EXPECT_EQ(row("Standard").position, 4);
    EXPECT_EQ(row("GOST_30113").position, 141);
    EXPECT_TRUE(value_positions_are_permutation());
}

TEST_F(ValueSet, LoadTakesCaptionsNotCommentsAndMergeFillsOnlyWhatIsMissing)
{
    row("L").comment = u"old";
    value_set_load_text("-dE2000 Mine # note\nL\ndEab Delta E ab\n");
    EXPECT_EQ(row("dE2000").visible, 0);
    EXPECT_EQ(row("dE2000").custom_label, u"Mine");
    EXPECT_TRUE(row("dE2000").comment.empty());
    EXPECT_TRUE(row("L").comment.empty());  // a load releases what was there

    value_set_merge_text("dE2000 Other # from the default\n-L # x\ndEab Theirs\nb Bee\n");
    EXPECT_EQ(row("dE2000").custom_label, u"Mine");
    EXPECT_EQ(row("dE2000").comment, u"from the default");
    EXPECT_EQ(row("dE2000").visible, 0);  // merging never shows or hides
    EXPECT_EQ(row("L").visible, 1);
    EXPECT_EQ(row("L").comment, u"x");
    EXPECT_EQ(row("dEab").custom_label, u"Delta E ab");
    EXPECT_EQ(row("b").custom_label, u"Bee");
    EXPECT_EQ(row("b").visible, 0);
}

TEST_F(ValueSet, SaveWritesColumns25And50InCodePage1251)
{
    value_set_load_text("L\n-dEcmc\n");
    row("dEcmc").custom_label = u"CMC";
    row("L").custom_label = u"Lightness";
    row("L").comment = u"main";
    row("b").custom_label = u"Δb ≥ 0 — жёлтый";
    row("a").comment = u"very-long-caption-follows";
    row("a").custom_label = u"a caption that runs past column fifty, surely";
    const std::string text = value_set_text();
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    ASSERT_EQ(lines.size(), 142u);
    EXPECT_EQ(lines[0], "L" + std::string(24, ' ') + "Lightness" + std::string(16, ' ') + "# main");
    // Hidden rows follow the visible one in catalogue order: a, b, ... dEcmc.
    EXPECT_EQ(lines[1].substr(0, 27), "-Sample");
    EXPECT_EQ(lines[15], "-a" + std::string(23, ' ') + "a caption that runs past column fifty, surely # very-long-caption-follows");
    EXPECT_EQ(lines[16], "-b" + std::string(23, ' ') + "?b ? 0 \x97 \xE6\xB8\xEB\xF2\xFB\xE9");
    EXPECT_EQ(lines[32], "-dEcmc" + std::string(19, ' ') + "CMC");

    // The characters code page 1251 lacks come back as "?".
    value_set_load_text(text);
    EXPECT_EQ(row("b").custom_label, u"?b ? 0 — жёлтый");
    EXPECT_EQ(row("b").visible, 0);
    EXPECT_EQ(visible_keys(), (std::vector<std::string>{"L"}));
}

TEST_F(ValueSet, SaveAndLoadReproduceTheSetAndCommentsComeBackThroughAMerge)
{
    value_set_load_text("dEcmc CMC 2:1 # the lab's tolerance\nL\n-dE2000 CIEDE2000\nb\n");
    value_set_merge_text("dEcmc # the lab's tolerance\n");
    auto rows = value_catalogue();
    std::swap(rows[value_row_by_key("L")].position, rows[value_row_by_key("b")].position);
    row("C").visible = 1;  // shown in the selector: keeps its position among the hidden ones
    ASSERT_TRUE(value_set_save(path("mine.val").string()));
    const auto before = std::vector<ValueEntry>(rows.begin(), rows.end());

    value_catalogue_reset();
    ASSERT_TRUE(value_set_load(path("mine.val").string()));
    ASSERT_TRUE(value_set_merge(path("mine.val").string()));
    for (int i = 0; i < kValueRowCount; ++i) {
        SCOPED_TRACE(rows[i].key);
        EXPECT_EQ(rows[i].visible, before[i].visible);
        EXPECT_EQ(rows[i].custom_label, before[i].custom_label);
        EXPECT_EQ(rows[i].comment, before[i].comment);
    }
    EXPECT_EQ(visible_keys(), (std::vector<std::string>{"dEcmc", "b", "L", "C"}));
}

TEST_F(ValueSet, RepeatedKeysLongLinesAndOddBytesKeepThePositionsAPermutation)
{
    std::string text = "L\nL Second\n-L\na\n";
    text += std::string(300, 'x') + "\n";               // read as two pieces, neither a key
    text += std::string(250, ' ') + "dEab\n";           // 254 bytes: one piece, the key at its end
    text += std::string(255, ' ') + "db\n";              // "db" starts the second piece
    text += std::string_view("\xff\xfe\x01#\x80-Z\r\r\n\0 b\n", 14);
    text += "b";  // no line end at the end of the file
    value_set_load_text(text);
    EXPECT_TRUE(value_positions_are_permutation());
    EXPECT_EQ(visible_keys(), (std::vector<std::string>{"L", "a", "dEab", "db", "b"}));
    EXPECT_TRUE(row("L").custom_label.empty());  // the first line of a key counts
}

TEST_F(ValueSet, FilesThatCannotBeReadChangeNothing)
{
    value_set_load_text("L\n");
    EXPECT_FALSE(value_set_load(path("missing.val").string()));
    EXPECT_FALSE(value_set_merge(path("missing.val").string()));
    EXPECT_EQ(visible_keys(), (std::vector<std::string>{"L"}));
    EXPECT_FALSE(value_set_save(path("no/such/folder/x.val").string()));
}

TEST_F(ValueSet, DefaultSetAtStartAndAtExit)
{
    const fs::path program = path("program");
    const fs::path data = path("datafolder");
    fs::create_directories(program);
    fs::create_directories(data);
    write_text(program / "default.val", "L Lightness # from the program\na # red-green\nb\n");

    // Without a user file the program's set is used, and its captions and comments are merged.
    log_open(path("run.log").string());
    EXPECT_EQ(value_set_start(data.string(), program.string()), (program / "default.val").string());
    log_close();
    EXPECT_EQ(read_text(path("run.log")), "Using '" + (program / "default.val").string() + "'\n");
    EXPECT_EQ(visible_keys(), (std::vector<std::string>{"L", "a", "b"}));
    EXPECT_EQ(row("a").comment, u"red-green");

    // The user's own set wins; the program's file still lends captions and comments.
    write_text(data / "default.val", "b\n-L\n");
    EXPECT_EQ(value_set_start(data.string(), program.string()), (data / "default.val").string());
    EXPECT_EQ(visible_keys(), (std::vector<std::string>{"b"}));
    EXPECT_EQ(row("L").custom_label, u"Lightness");
    EXPECT_EQ(row("L").visible, 0);

    // At exit the set goes to the user's default.val and the texts are released.
    row("b").custom_label = u"yellow-blue";
    EXPECT_TRUE(value_set_finish(data.string()));
    EXPECT_TRUE(row("b").custom_label.empty());
    EXPECT_TRUE(row("L").custom_label.empty());
    const std::string saved = read_text(data / "default.val");
    EXPECT_EQ(saved.substr(0, saved.find('\n')), "b" + std::string(24, ' ') + "yellow-blue");

    // Choosing another set loads it and merges the program's file.
    write_text(data / "other.val", "a\n");
    EXPECT_TRUE(value_set_choose((data / "other.val").string(), program.string()));
    EXPECT_EQ(visible_keys(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(row("L").comment, u"from the program");
}

TEST_F(ValueSet, ShippedDefaultListsEveryRowInCatalogueOrderWithAComment)
{
    const fs::path shipped = fs::path(TINTRACK_BIN_DIR) / "default.val";
    ASSERT_TRUE(fs::exists(shipped)) << "the build copies data/default.val beside the programs";
    EXPECT_EQ(read_text(shipped), read_text(fs::path(TINTRACK_SOURCE_DIR) / "data/default.val"));
    ASSERT_TRUE(value_set_load(shipped.string()));
    ASSERT_TRUE(value_set_merge(shipped.string()));
    for (int i = 0; i < kValueRowCount; ++i) {
        const ValueEntry& r = value_catalogue()[i];
        SCOPED_TRACE(r.key);
        EXPECT_EQ(r.visible, 1);
        EXPECT_EQ(r.position, i);
        EXPECT_TRUE(r.custom_label.empty());  // the catalogue's own captions stay
        EXPECT_FALSE(r.comment.empty());
    }
}

TEST_F(ValueSet, FuzzSeedsLoadAndMergeSafely)
{
    const fs::path corpus = fs::path(TINTRACK_SOURCE_DIR) / "tests/fuzz/corpus/value_set";
    if (!fs::is_directory(corpus))
        GTEST_SKIP() << "no seed corpus";
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string text = read_text(entry.path());
        value_set_load_text(text);
        value_set_merge_text(text);
        EXPECT_TRUE(value_positions_are_permutation());
        value_set_load_text(value_set_text());
        EXPECT_TRUE(value_positions_are_permutation());
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
}

} // namespace

namespace {

TEST(ValueSelector, ShowHideMoveAndCaptions)
{
    ScopedValueCatalogue catalogue;
    value_set_load_text("L\na\nb\n");
    const int L = value_row_by_key("L"), a = value_row_by_key("a"), b = value_row_by_key("b");
    EXPECT_EQ(value_selector_visible(), (std::vector<int>{L, a, b}));
    const std::vector<int> hidden = value_selector_hidden();
    ASSERT_EQ(hidden.size(), 139u);
    for (size_t i = 1; i < hidden.size(); ++i)
        EXPECT_LE(value_compare_caption(value_catalogue()[hidden[i - 1]], value_catalogue()[hidden[i]]), 0);

    // The first entry cannot go up, the last cannot go down.
    EXPECT_FALSE(value_selector_move(L, true));
    EXPECT_FALSE(value_selector_move(b, false));
    EXPECT_TRUE(value_selector_move(L, false));
    EXPECT_EQ(value_selector_visible(), (std::vector<int>{a, L, b}));

    // A shown row keeps its position: after the rows visible when the set was loaded.
    const int dEab = value_row_by_key("dEab");
    EXPECT_TRUE(value_selector_show(dEab));
    EXPECT_FALSE(value_selector_show(dEab));
    EXPECT_EQ(value_selector_visible().back(), dEab);
    EXPECT_TRUE(value_selector_hide(a));
    EXPECT_EQ(value_selector_visible(), (std::vector<int>{L, b, dEab}));
    EXPECT_FALSE(value_selector_move(a, true));  // hidden rows do not move
    EXPECT_TRUE(value_positions_are_permutation());

    EXPECT_FALSE(value_selector_set_caption(L, u""));
    EXPECT_TRUE(value_catalogue()[L].custom_label.empty());
    EXPECT_TRUE(value_selector_set_caption(L, u"Светлота"));
    EXPECT_EQ(value_caption(value_catalogue()[L]), u"Светлота");
}

} // namespace
