// The shared text helpers every reader uses: leading numbers as atoi/atof read them in the "C"
// locale, blanks, fixed-capacity fields, and the atomic file writer.
#include "base/atomic_file.h"
#include "base/fixed_text.h"
#include "base/number_text.h"
#include "base/text_case.h"
#include "base/text_scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <fstream>
#include <sstream>
#include <utility>

#include <sys/stat.h>

namespace fs = std::filesystem;

TEST(NumberText, LeadingNumbersReadLikeAtoiAndAtof)
{
    const struct {
        const char* text;
        int32_t integer;
        double number;
    } cases[] = {
        {"  42 nm", 42, 42.0},
        {"+7", 7, 7.0},
        {"-3.75e1x", -3, -37.5},
        {"\t\v12,5", 12, 12.0},  // the decimal separator is a point, whatever the locale
        {"99999999999", INT32_MAX, 99999999999.0},
        {"-99999999999", INT32_MIN, -99999999999.0},
        {"abc", 0, 0.0},
        {"", 0, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(leading_int(c.text), c.integer) << c.text;
        EXPECT_EQ(leading_double(c.text), c.number) << c.text;
    }
    EXPECT_TRUE(std::isinf(leading_double("1e999")));
}

TEST(NumberText, TypedNumbersTakeADecimalCommaAndNothingElse)
{
    const struct {
        const char* text;
        bool ok;
        double number;
    } cases[] = {
        {"12,5", true, 12.5}, {" 0.25 ", true, 0.25}, {"+3", true, 3}, {"-1", true, -1}, {"1,5,0", false, 0},
        {"1.5kg", false, 0}, {"", false, 0},          {"inf", false, 0}, {"nan", false, 0}, {"1e999", false, 0},
    };
    for (const auto& c : cases) {
        double v = 0;
        EXPECT_EQ(parse_typed_number(c.text, v), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(v, c.number) << c.text;
    }
}

TEST(NumberText, FixedFormattingIsPrintfInTheCLocale)
{
    // The program formats with printf's "%.Nf" whatever locale the window set; compare with
    // printf itself (this test process keeps the "C" locale) on awkward values.
    std::mt19937_64 random(7);
    std::vector<double> values = {0.0, -0.0, 0.5, 1.5, 2.5, 0.125, 1e21, -1e-7, 123456.789, 0.1 + 0.2};
    for (int i = 0; i < 200; ++i)
        values.push_back(std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 60)) *
                         (i % 2 ? -1 : 1));
    for (double v : values)
        for (int precision : {0, 2, 3, 6}) {
            char expected[512];
            std::snprintf(expected, sizeof expected, "%.*f", precision, v);
            EXPECT_EQ(format_fixed(v, precision), expected) << v << " " << precision;
        }
    EXPECT_EQ(format_fixed(NAN, 2), "nan");
    EXPECT_EQ(format_fixed(-INFINITY, 2), "-inf");
}

TEST(TextCase, NamesCompareIgnoringCaseInLatinGreekAndCyrillic)
{
    EXPECT_TRUE(equal_ignoring_case(u"Пигмент БЕЛЫЙ Ёж", u"пигмент белый ёж"));
    EXPECT_TRUE(equal_ignoring_case(u"ÀÉÎ ŁŚŻ ΣΩ Ґ", u"àéî łśż σω ґ"));
    EXPECT_FALSE(equal_ignoring_case(u"Red", u"Reds"));
    EXPECT_FALSE(equal_ignoring_case(u"Red 1", u"Red 2"));
    EXPECT_EQ(find_ignoring_case(u"Эталон RED 12", u"red 1"), 7u);
    EXPECT_EQ(find_ignoring_case(u"ab", u"abc"), std::u16string_view::npos);
    EXPECT_EQ(find_ignoring_case(u"abc", u""), 0u);
    EXPECT_EQ(lower_case(u'×'), u'×');  // between the Latin-1 capitals, no letter
    EXPECT_EQ(lower_case(u'1'), u'1');
}

TEST(TextScan, OneSetOfBlanks)
{
    EXPECT_EQ(trim(" \t\r\n\v\fa b \r\n"), "a b");
    EXPECT_EQ(trim(" \t "), "");
    EXPECT_EQ(skip_blanks("\f x "), "x ");
}

TEST(FixedText, CopiesAreCutToFitAndTerminated)
{
    char small[4];
    copy_text(small, std::string_view("abcdef"));
    EXPECT_EQ(text_view(small), "abc");
    char16_t wide[3] = {u'x', u'y', u'z'};  // no terminator: the view stops at the capacity
    EXPECT_EQ(text_view(wide), u"xyz");
    copy_text(wide, std::u16string_view(u"q"));
    EXPECT_EQ(text_view(wide), u"q");
}

class AtomicFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("tintrack-atomic-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    static std::string read(const fs::path& p)
    {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir_;
};

TEST_F(AtomicFile, ReplacesTheTargetAndKeepsALinkToIt)
{
    const fs::path target = dir_ / "target.txt", link = dir_ / "link.txt";
    ASSERT_TRUE(atomic_write_file(target.string(), "old"));
    fs::create_symlink(target, link);
    ASSERT_TRUE(atomic_write_file(link.string(), "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read(target), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);  // no temporary left
}

// A new file gets 0666 less the umask, whatever it is; a replaced file keeps its mode, also when
// written through a link. The modes are the program's own doing, so they hold for root too.
TEST_F(AtomicFile, NewFileFollowsTheUmaskAndAReplacedOneKeepsItsMode)
{
    const fs::path target = dir_ / "target.txt", link = dir_ / "link.txt";
    fs::create_symlink(target, link);
    struct stat st {};
    struct UmaskGuard {
        mode_t saved = ::umask(022);
        ~UmaskGuard() { ::umask(saved); }
    } guard;
    for (const auto& [mask, expected] : {std::pair<mode_t, mode_t>{022, 0644}, {027, 0640}, {077, 0600}, {0, 0666}}) {
        SCOPED_TRACE(::testing::Message() << "umask " << std::oct << mask);
        ::umask(mask);
        const fs::path fresh = dir_ / "fresh.txt";
        ASSERT_TRUE(atomic_write_file(fresh.string(), "first"));
        ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, expected);
        fs::remove(fresh);
    }
    ::umask(077);  // a replaced file's mode owes nothing to the umask
    ASSERT_TRUE(atomic_write_file(target.string(), "first"));
    for (const mode_t mode : {0644u, 0640u, 0755u, 0400u}) {
        SCOPED_TRACE(::testing::Message() << std::oct << mode);
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        for (const fs::path& path : {target, link}) {  // also when written through the link
            ASSERT_TRUE(atomic_write_file(path.string(), "again"));
            ASSERT_EQ(::stat(target.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, mode);
        }
    }
}

// A link whose file does not exist yet: the file is made where the link points, relative to the
// link's folder, also at the end of a chain; the links stay links.
TEST_F(AtomicFile, ALinkToAFileNotThereYetIsKept)
{
    fs::create_directories(dir_ / "real");
    fs::create_symlink("real/doc.cxf", dir_ / "doc.cxf");  // relative to the link's folder
    fs::create_symlink(dir_ / "doc.cxf", dir_ / "chain.cxf");
    for (const char* name : {"doc.cxf", "chain.cxf"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(atomic_write_file((dir_ / name).string(), name));
        EXPECT_TRUE(fs::is_symlink(dir_ / name));
        EXPECT_EQ(read(dir_ / "real" / "doc.cxf"), name);
        fs::remove(dir_ / "real" / "doc.cxf");
    }
    // A loop of links is refused, and the links are left as they are.
    fs::create_symlink(dir_ / "b", dir_ / "a");
    fs::create_symlink(dir_ / "a", dir_ / "b");
    std::string error;
    EXPECT_FALSE(atomic_write_file((dir_ / "a").string(), "x", &error));
    EXPECT_NE(error.find("Too many levels of symbolic links"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_symlink(dir_ / "a"));
    EXPECT_TRUE(fs::is_empty(dir_ / "real"));
}

TEST_F(AtomicFile, RefusesToReplaceWhatIsNotARegularFile)
{
    // A named pipe, also behind a link: replacing it by a file would destroy what the user set up
    // (for a link to a device, as root, the device itself).
    const fs::path fifo = dir_ / "pipe", link = dir_ / "link";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, link);
    for (const fs::path& path : {fifo, link}) {
        SCOPED_TRACE(path.filename().string());
        std::string error;
        EXPECT_FALSE(atomic_write_file(path.string(), "x", &error));
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
        EXPECT_TRUE(fs::is_fifo(fifo));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST_F(AtomicFile, FailureSaysWhyAndLeavesNothing)
{
    std::string error;
    EXPECT_FALSE(atomic_write_file((dir_ / "missing" / "f.txt").string(), "x", &error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(dir_));
}
