// The quick decimal parser gives what std::from_chars gives, bit for bit and to the same end,
// for the plain decimals it handles itself and for everything it hands on.
#include "base/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

void expect_same(const std::string& text)
{
    double quick = 1.0, exact = 1.0;
    const char* b = text.data();
    const char* e = b + text.size();
    const auto q = parse_double(b, e, quick);
    const auto x = std::from_chars(b, e, exact);
    EXPECT_EQ(q.ec, x.ec) << text;
    EXPECT_EQ(q.ptr, x.ptr) << text;
    EXPECT_EQ(std::memcmp(&quick, &exact, sizeof quick), 0) << text << ": " << quick << " vs " << exact;
}

TEST(ParseDouble, SameAsFromCharsForEveryShape)
{
    for (const char* t : {"0", "-0", "-0.0", "12.345", "45.", ".5", "-.25", "007.50", "99.99999999999999",
                          "123456789012345", "1234567890123456", "0.1234567890123456789012", "1e5", "2.5E-3",
                          "12,3", "12abc", "1.2.3", "0x10", "inf", "-nan", ".", "-", "", "+1", "5;", "1 2",
                          "0.0000000000000000000001", "0.00000000000000000000001"})
        expect_same(t);
}

TEST(ParseDouble, SameAsFromCharsForRandomReflectances)
{
    std::mt19937_64 gen(5);
    std::uniform_real_distribution<double> value(-5.0, 150.0);
    std::uniform_int_distribution<int> places(0, 12);
    char buffer[64];
    for (int i = 0; i < 20000; ++i) {
        std::snprintf(buffer, sizeof buffer, "%.*f", places(gen), value(gen));
        expect_same(buffer);
    }
}

} // namespace
