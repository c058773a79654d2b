// The settings store's fuzz seeds as ordinary inputs: reading a store's text in memory gives
// exactly what reading the same store file gives, and never leaves a text setting unterminated.
#include "base/settings.h"
#include "base/settings_store.h"

#include "base/paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

size_t value_bytes(SettingType type)
{
    switch (type) {
    case SettingType::Int: return sizeof(int32_t);
    case SettingType::Double: return sizeof(double);
    case SettingType::Text: return kSettingTextCapacity;
    case SettingType::WideText: return kSettingTextCapacity * sizeof(char16_t);
    }
    return 0;
}

std::string read_seed(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const fs::path kCorpus = fs::path(TINTRACK_SOURCE_DIR) / "tests/fuzz/corpus/settings_store";

TEST(SettingsStoreFuzzSeeds, TextInMemoryReadsLikeTheStoreFile)
{
    if (!fs::is_directory(kCorpus))
        GTEST_SKIP() << "no seed corpus";
    fs::create_directories(config_folder());
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(kCorpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string text = read_seed(entry.path());
        std::ofstream(settings_store_path(), std::ios::binary | std::ios::trunc) << text;

        Settings from_file, from_text;
        ASSERT_TRUE(settings_load(from_file));
        WindowPlacement raw, checked;
        const bool has_place = settings_load_text(text, from_text, &raw);
        const SettingsTable a = settings_table(from_file), b = settings_table(from_text);
        for (size_t k = 0; k < a.size(); ++k) {
            EXPECT_EQ(std::memcmp(a[k].value, b[k].value, value_bytes(a[k].type)), 0) << a[k].name;
            if (b[k].type == SettingType::Text) {
                EXPECT_NE(std::memchr(b[k].value, 0, kSettingTextCapacity), nullptr) << b[k].name;
            }
        }
        // With the whole screen allowed, the file reader takes exactly the placement the text holds.
        EXPECT_EQ(placement_load(checked, INT32_MAX / 2, INT32_MAX / 2, 0, 0),
                  has_place && raw.left >= 0 && raw.top >= 0 && raw.left <= INT32_MAX / 2 &&
                      raw.top <= INT32_MAX / 2);
        ++seeds;
    }
    fs::remove(settings_store_path());
    EXPECT_GT(seeds, 0);
}

TEST(SettingsStoreFuzzSeeds, TypicalSeedSetsItsValuesAndPlacement)
{
    const std::string text = read_seed(kCorpus / "typical.reg");
    if (text.empty())
        GTEST_SKIP() << "no seed corpus";
    Settings s;
    WindowPlacement p;
    ASSERT_TRUE(settings_load_text(text, s, &p));
    EXPECT_EQ(s.wavelength, 550);
    EXPECT_STREQ(s.illuminant_name, "CIE_A");
    EXPECT_EQ(s.decmc_l, 2.0);
    EXPECT_STREQ(s.font_name, "Sans \"Mono\" A\\");
    EXPECT_EQ(s.device_address, std::string(Settings{}.device_address));  // absent: default kept
    EXPECT_EQ(p.length, 44);
    EXPECT_EQ(p.show_command, 1);
    EXPECT_EQ(p.left, 10);
    EXPECT_EQ(p.top, 20);
    EXPECT_EQ(p.right, 800);
    EXPECT_EQ(p.bottom, 600);

    Settings untouched;
    WindowPlacement none;
    EXPECT_FALSE(settings_load_text("\"Main Place\"=hex:2c,00\n", untouched, &none));  // too short
    EXPECT_FALSE(settings_load_text(text, untouched, nullptr));
}

} // namespace
