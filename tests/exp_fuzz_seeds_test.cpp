// The EXP fuzz target's seeds as ordinary inputs: built by tests/exp_builder.h (set
// TINTRACK_WRITE_EXP_SEEDS=1 to write them again), each reads as its name says ("bad_" ones fail,
// leaving nothing behind).
#include "exp_builder.h"
#include "process_state.h"

#include "exchange/exp_reader.h"
#include "recipe/colorant_db.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using exp_build::Packing;
using exp_build::Blueprint;

const fs::path kCorpus = fs::path(TINTRACK_SOURCE_DIR) / "tests/fuzz/corpus/exp";

std::vector<std::pair<std::string, Blueprint>> seeds()
{
    std::vector<float> v(40);
    for (int i = 0; i < 40; ++i)
        v[i] = 5.0f + 2.0f * static_cast<float>(i);
    Blueprint base;
    base.records = {exp_build::record("D65", v, "R-IEL", "W1/90.5+K2/9.5"), exp_build::record("x", v, "R", {}, true),
                    exp_build::record("A", v, "T-EES", "K2/1")};
    std::vector<std::pair<std::string, Blueprint>> out;
    auto add = [&](std::string name, auto change) {
        Blueprint s = base;
        change(s);
        out.emplace_back(std::move(name), std::move(s));
    };
    add("stored_4_9.exp", [](Blueprint&) {});
    add("lzw_10_4.exp", [](Blueprint& s) { s.packing = Packing::Lzw; s.major = 10; });
    add("lzw_resets_3_9.exp", [](Blueprint& s) { s.packing = Packing::LzwWithResets; s.minor = 3; });
    add("short_table.exp", [](Blueprint& s) { s.announce_extra = 9; });
    add("no_recipes_31_points.exp", [](Blueprint& s) {
        s.columns = {exp_build::text_column("NAME", 8), exp_build::spectral_column(31), exp_build::text_column("TYPE", 16),
                     exp_build::text_column("MODE", 5)};
    });
    add("bad_checksum.exp", [](Blueprint& s) { s.bad_checksum = true; });
    add("bad_no_columns.exp", [](Blueprint& s) { s.columns.clear(); });
    add("bad_scrambled_otherwise.exp", [](Blueprint& s) { s.scramble = false; s.packing = Packing::Lzw; });
    return out;
}

TEST(ExpFuzzSeeds, ReadAsTheirNamesSay)
{
    if (std::getenv("TINTRACK_WRITE_EXP_SEEDS")) {
        fs::create_directories(kCorpus);
        for (const auto& [name, blueprint] : seeds())
            std::ofstream(kCorpus / name, std::ios::binary) << exp_build::as_string(exp_build::file(blueprint));
    }
    if (!fs::is_directory(kCorpus))
        GTEST_SKIP() << "no seed corpus";
    ScopedCollections collections_;
    ScopedRecordingHost host;
    int count = 0;
    for (const auto& entry : fs::directory_iterator(kCorpus)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        collections().reset();
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const bool bad = name.rfind("bad_", 0) == 0;
        EXPECT_EQ(ExpReader(collections()).read_bytes(bytes).ok(), !bad);
        EXPECT_EQ(collections().standards().empty(), bad);
        ++count;
    }
    EXPECT_GE(count, 8);
}

} // namespace
