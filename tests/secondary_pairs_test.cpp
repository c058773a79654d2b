// Illuminant/observer pairs as text and the conditions of the pairs judged together.
#include "process_state.h"

#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/secondary_pairs.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(SecondaryPairs, ParseAndFormat)
{
    const ScopedColourState state(true);
    struct Case {
        const char* text;
        int max;
        const char* formatted;  // nullptr: refused
        const char* message;
    };
    const Case cases[] = {
        {"", 2, "", ""},
        {"CIE_A/CIE1964,CIE_F11/CIE1964", 2, "CIE_A/CIE1964,CIE_F11/CIE1964", ""},
        {" A / 2 , D65/10", 2, "CIE_A/CIE1931,CIE_D65/CIE1964", ""},
        {"CIE_A/CIE1964,CIE_F11/CIE1964,CIE_D50/CIE1931", 2, nullptr, "at most 2"},
        {"CIE_A/CIE1964,CIE_F11/CIE1964,CIE_D50/CIE1931", 3, "CIE_A/CIE1964,CIE_F11/CIE1964,CIE_D50/CIE1931", ""},
        {"CIE_Q/CIE1964", 2, nullptr, "no illuminant named 'CIE_Q'"},
        {"CIE_A/CIE2000", 2, nullptr, "unknown observer 'CIE2000'"},
        {"CIE_A", 2, nullptr, "'CIE_A' is not ILLUMINANT/OBSERVER"},
        {"CIE_A/CIE1964,", 2, nullptr, "is not ILLUMINANT/OBSERVER"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        std::vector<IlluminantObserverPair> pairs;
        std::string error;
        const bool ok = parse_pairs(k.text, k.max, pairs, error);
        EXPECT_EQ(ok, k.formatted != nullptr) << error;
        if (ok) {
            EXPECT_EQ(format_pairs(pairs), k.formatted);
        }
        EXPECT_NE(error.find(k.message), std::string::npos) << error;
    }
}

TEST(SecondaryPairs, ConditionsOfTheCurrentPairs)
{
    const ScopedColourState state(true);
    std::snprintf(settings().secondary_pairs, sizeof settings().secondary_pairs, "%s", "CIE_A/CIE1931");
    settings().tolerance_e2000 = 0.7;
    std::string error = "stale";
    const std::vector<ColourConditions> pairs = current_pair_conditions(&error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].illuminant, current_colour_conditions().illuminant);
    EXPECT_EQ(pairs[1].illuminant, illuminant_by_name("CIE_A"));
    EXPECT_EQ(pairs[1].observer, &observer_cie1931);
    EXPECT_EQ(pairs[1].tolerance_e2000, 0.7);  // everything else is the primary's

    std::snprintf(settings().secondary_pairs, sizeof settings().secondary_pairs, "%s", "CIE_Z/CIE1931");
    EXPECT_EQ(current_pair_conditions(&error).size(), 1u);
    EXPECT_NE(error.find("Secondary pairs: no illuminant named 'CIE_Z'"), std::string::npos) << error;
}

} // namespace
