// The rows of the secondary-pairs dialog read from the setting text and written back.
#include "process_state.h"

#include "app/secondary_pairs_choice.h"
#include "colour/illuminant.h"
#include "colour/observer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int illuminant_at(const char* name)
{
    const auto list = illuminant_list();
    for (size_t i = 0; i < list.size(); ++i)
        if (std::string(list[i]->name) == name)
            return static_cast<int>(i);
    return -1;
}

int observer_at(const char* name)
{
    const auto list = observer_list();
    for (size_t i = 0; i < list.size(); ++i)
        if (std::string(list[i]->name) == name)
            return static_cast<int>(i);
    return -1;
}

} // namespace

TEST(SecondaryPairsChoice, SettingTextReadsIntoRowsAndBack)
{
    ScopedColourState colour{true};
    const int a = illuminant_at("CIE_A"), f11 = illuminant_at("CIE_F11");
    const int o2 = observer_at("CIE1931"), o10 = observer_at("CIE1964");
    ASSERT_GE(a, 0);
    ASSERT_GE(f11, 0);
    const PairChoice none{};
    struct Case {
        const char* text;
        PairChoice first, second;
        const char* written;  // the rows written back
    };
    const Case cases[] = {
        {"CIE_A/CIE1964,CIE_F11/CIE1964", {a, o10}, {f11, o10}, "CIE_A/CIE1964,CIE_F11/CIE1964"},
        {" A / 10 , F11/2", {a, o10}, {f11, o2}, "CIE_A/CIE1964,CIE_F11/CIE1931"},  // short names, fields
        {"CIE_A/CIE1931", {a, o2}, none, "CIE_A/CIE1931"},
        {"", none, none, ""},
        {"CIE_A/CIE1964,CIE_A/CIE1964", {a, o10}, {a, o10}, "CIE_A/CIE1964"},  // a repeat is written once
        // What the judgement would not use shows as no pairs at all.
        {"CIE_Q/CIE1964,CIE_A/CIE1931", none, none, ""},
        {"CIE_A/CIE1964,CIE_F11/CIE1931,CIE_C/CIE1931", none, none, ""},
        {"CIE_A", none, none, ""},
    };
    for (const Case& c : cases) {
        std::string error;
        const PairChoices rows = pair_choices(c.text, illuminant_list(), observer_list(), &error);
        EXPECT_EQ(error.empty(), c.first.illuminant >= 0 || std::string_view(c.text).empty()) << c.text;
        EXPECT_EQ(rows[0], c.first) << c.text;
        EXPECT_EQ(rows[1], c.second) << c.text;
        EXPECT_EQ(pairs_setting_text(rows, illuminant_list(), observer_list()), c.written) << c.text;
    }
}
