#include "base/encoding.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

namespace {

TEST(Encoding, Utf8AndUtf16RoundTrip)
{
    const std::u16string texts[] = {
        u"", u"abc", u"Образец №1 — ΔE", u"€ 12,5", u"\U0001D11E clef", u"\u007F\u0080\u07FF\u0800\uFFFF",
    };
    for (const std::u16string& t : texts)
        EXPECT_EQ(utf8_to_utf16(utf16_to_utf8(t)), t);
    EXPECT_EQ(utf16_to_utf8(u"Я\U0001D11E"), "\xD0\xAF\xF0\x9D\x84\x9E");
}

TEST(Encoding, BrokenInputBecomesReplacementCharacters)
{
    const struct {
        std::string utf8;
        std::u16string expected;
    } cases[] = {
        {"\x80", u"\uFFFD"},                        // lone continuation byte
        {"a\xE2\x82" "b", u"a\uFFFD" "b"},          // cut sequence: one replacement
        {"\xE2\x82", u"\uFFFD"},                    // cut at the end of the text
        {"\xC0\xAF", u"\uFFFD\uFFFD"},              // overlong form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},    // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xFF", u"\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.utf8));
        EXPECT_EQ(utf8_to_utf16(c.utf8), c.expected);
    }
    EXPECT_EQ(utf16_to_utf8(std::u16string(u"\xD800" "a")), "\xEF\xBF\xBD" "a");
    EXPECT_EQ(utf16_to_utf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

TEST(Encoding, Cp1251TableAgreesWithIconv)
{
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == iconv_t(-1))
        GTEST_SKIP() << "iconv has no CP1251";
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        // Every byte survives the round trip, the unassigned 0x98 included.
        const char16_t ch = cp1251_to_unicode(static_cast<unsigned char>(b));
        EXPECT_EQ(static_cast<unsigned char>(unicode_to_cp1251(ch)), b);
        if (b == 0x98)
            continue;
        char in = static_cast<char>(b), out[8] = {};
        char* pin = &in;
        char* pout = out;
        size_t nin = 1, nout = sizeof out;
        ASSERT_NE(iconv(cd, &pin, &nin, &pout, &nout), size_t(-1));
        EXPECT_EQ(utf16_to_utf8(std::u16string(1, ch)), std::string(out, pout));
    }
    iconv_close(cd);
}

TEST(Encoding, Cp1251MarksCharactersWithoutACode)
{
    EXPECT_EQ(cp1251_to_utf16("\xC0\xFF\xA8\xB9\x88"), u"АяЁ№€");
    EXPECT_EQ(utf16_to_cp1251(u"Ёлка №5 €"), "\xA8\xEB\xEA\xE0 \xB9" "5 \x88");
    EXPECT_EQ(utf16_to_cp1251(u"日本 a\U0001F600b"), "?? a?b");  // a surrogate pair is one character
    EXPECT_EQ(utf16_to_cp1251(std::u16string(1, char16_t(0xD800))), "?");
}

} // namespace
