// The library of standards against both engines: an SQLite file and a PostgreSQL server started
// for the test (tests/support/postgres_server.h). The same behaviour is expected of both.
#include "library/library_schema.h"
#include "library/library_store.h"
#include "library/standard_codec.h"

#include "library_test_standards.h"
#include "support/postgres_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string file_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

SaveNote note(const char* user, int64_t time, const char* source = "")
{
    SaveNote n;
    n.user = user;
    n.host = "bench-2";
    n.time = time;
    n.source = source;
    return n;
}

class LibraryStoreTest : public ::testing::TestWithParam<LibraryBackend> {
protected:
    void SetUp() override
    {
        if (GetParam() == LibraryBackend::Postgres) {
            PostgresServer& server = PostgresServer::shared();
            if (!server.binaries_found())
                GTEST_SKIP() << "no PostgreSQL server programs under /usr/lib/postgresql (package postgresql)";
            ASSERT_TRUE(server.running()) << server.error();
            const std::string uri = server.new_database();
            ASSERT_FALSE(uri.empty()) << server.error();
            location_ = {LibraryBackend::Postgres, uri};
        } else {
            folder_ = fs::temp_directory_path() / ("tintrack-library-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
            fs::remove_all(folder_);
            fs::create_directories(folder_);
            location_ = {LibraryBackend::Sqlite, (folder_ / "library.sqlite").string()};
        }
    }
    void TearDown() override
    {
        if (!folder_.empty())
            fs::remove_all(folder_);
    }

    std::unique_ptr<LibraryStore> open_store(const LibraryOpenOptions& options = {})
    {
        LibraryResult<std::unique_ptr<LibraryStore>> store = LibraryStore::open(location_, options);
        EXPECT_TRUE(store.ok()) << store.status.message;
        return store.ok() ? std::move(*store) : nullptr;
    }

    std::unique_ptr<LibraryDatabase> open_database()
    {
        auto db = location_.backend == LibraryBackend::Sqlite ? sqlite_database_open(location_.target)
                                                              : postgres_database_open(location_.target);
        EXPECT_TRUE(db.ok()) << db.status.message;
        return db.ok() ? std::move(*db) : nullptr;
    }

    LibraryLocation location_;
    fs::path folder_;
};

// The brute-force answer: every current standard's colour under the condition, ranked.
std::vector<std::pair<std::string, double>> brute_nearest(LibraryStore& store, const Lab& q, const SearchFormula& f,
                                                          size_t count)
{
    std::vector<std::pair<std::string, double>> all;
    const LibraryResult<std::vector<StandardEntry>> entries = store.list();
    for (const StandardEntry& e : *entries) {
        const LibraryResult<MeasurementPtr> m = standard_decode(e.data, nullptr);
        const Lab lab = library_standard_lab(**m, library_test_condition());
        if (std::isfinite(lab.L))
            all.emplace_back(e.name, search_delta_e(f, lab, q));
    }
    std::sort(all.begin(), all.end(), [](const auto& x, const auto& y) { return x.second < y.second; });
    all.resize(std::min(all.size(), count));
    return all;
}

void expect_same_nearest(LibraryStore& store, const Lab& q, const SearchFormula& f, size_t count)
{
    const auto expected = brute_nearest(store, q, f, count);
    const LibraryResult<std::vector<NearestStandard>> found =
        store.nearest(q, library_test_condition(), f, static_cast<int>(count));
    ASSERT_TRUE(found.ok()) << found.status.message;
    ASSERT_EQ(found->size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((*found)[i].name, expected[i].first) << "rank " << i << " formula " << static_cast<int>(f.formula)
                                                       << " query " << q.L << "," << q.a << "," << q.b;
        EXPECT_DOUBLE_EQ((*found)[i].delta_e, expected[i].second) << "rank " << i;
    }
}

} // namespace

TEST_P(LibraryStoreTest, SavingAddsVersionsAndDeletedStandardsCanBeRestored)
{
    std::unique_ptr<LibraryStore> store = open_store();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->schema_version(), library_schema_latest());
    MeasurementPtr m = library_test_measured("RAL 3020", 0.3, 0.4);
    const std::string first = standard_encode(*m);

    LibraryResult<SaveOutcome> saved = store->save(*m, note("ana", 1700000000, "reds.qtx"));
    ASSERT_TRUE(saved.ok()) << saved.status.message;
    EXPECT_EQ(saved->version, 1);
    EXPECT_TRUE(saved->changed);
    // The same standard again adds nothing, also when it was read again from a file that gives no
    // creation time and so carries the time of the reading.
    saved = store->save(*m, note("ana", 1700000100));
    EXPECT_EQ(saved->version, 1);
    EXPECT_FALSE(saved->changed);
    m->header.created += 5;
    m->spectra[0]->header.created += 5;
    saved = store->save(*m, note("ana", 1700000150));
    EXPECT_EQ(saved->version, 1);
    EXPECT_FALSE(saved->changed);

    m->spectra[0]->values[10] = 0.95;
    m->header.created += 5;
    saved = store->save(*m, note("ben", 1700000200));
    EXPECT_EQ(saved->version, 2);
    EXPECT_TRUE(saved->changed);
    EXPECT_EQ(store->history("RAL 3020")->back().change, "spectra changed");
    EXPECT_EQ(store->find("RAL 3020")->data, standard_encode(*m));

    ASSERT_EQ(*store->remove("RAL 3020", note("ben", 1700000300)), 3);
    EXPECT_EQ(store->find("RAL 3020").status.code, LibraryError::NotFound);
    EXPECT_TRUE(store->list()->empty());
    EXPECT_EQ(store->remove("RAL 3020", note("ben", 1700000300)).status.code, LibraryError::NotFound);

    const LibraryResult<std::vector<StandardVersion>> history = store->history("RAL 3020");
    ASSERT_TRUE(history.ok());
    ASSERT_EQ(history->size(), 3u);
    EXPECT_EQ((*history)[0].user, "ana");
    EXPECT_EQ((*history)[0].host, "bench-2");
    EXPECT_EQ((*history)[0].time, 1700000000);
    EXPECT_EQ((*history)[0].change, "new");
    EXPECT_EQ((*history)[0].source, "reds.qtx");
    EXPECT_EQ((*history)[1].change, "spectra changed");
    EXPECT_TRUE((*history)[2].deleted);

    ASSERT_EQ(*store->restore("RAL 3020", 1, note("cem", 1700000400)), 4);
    const LibraryResult<StandardEntry> restored = store->find("RAL 3020");
    ASSERT_TRUE(restored.ok());
    EXPECT_EQ(restored->data, first);
    EXPECT_EQ(restored->current.change, "restored version 1");
    EXPECT_EQ(store->history("RAL 3020")->size(), 4u);
    EXPECT_EQ(store->restore("RAL 3020", 9, {}).status.code, LibraryError::NotFound);
    EXPECT_EQ(store->history("nobody").status.code, LibraryError::NotFound);

    // A failed save of several standards keeps none of them.
    MeasurementPtr unnamed = library_test_measured("", 0.5, 0.0);
    MeasurementPtr other = library_test_measured("Other", 0.5, 0.0);
    const Measurement* batch[] = {other.get(), unnamed.get()};
    EXPECT_EQ(store->save(batch, {}).status.code, LibraryError::BadData);
    EXPECT_EQ(store->find("Other").status.code, LibraryError::NotFound);
    EXPECT_EQ(store->list()->size(), 1u);
}

TEST_P(LibraryStoreTest, TwoBenchesWritingAtOnceLoseNothing)
{
    std::unique_ptr<LibraryStore> first = open_store(), second = open_store();
    ASSERT_TRUE(first && second);
    // Both keep the search index current while they write.
    ASSERT_TRUE(first->index_condition(library_test_condition()).ok());
    ASSERT_TRUE(second->index_condition(library_test_condition()).ok());
    constexpr int kEach = 30;
    auto bench = [&](LibraryStore* store, const char* prefix, std::vector<std::string>* errors) {
        for (int i = 0; i < kEach; ++i) {
            const double offset = prefix[0] == 'A' ? 0.0 : 0.5;  // no two standards of one colour
            MeasurementPtr own = library_test_stated(std::string(prefix) + std::to_string(i), 40 + i, i + offset, -i);
            MeasurementPtr shared = library_test_stated("Shared", 50, i, prefix[0]);
            for (const Measurement* m : {own.get(), shared.get()}) {
                const LibraryResult<SaveOutcome> r = store->save(*m, note(prefix, 1700000000 + i));
                if (!r.ok())
                    errors->push_back(r.status.message);
            }
        }
    };
    std::vector<std::string> errors_a, errors_b;
    std::thread a(bench, first.get(), "A", &errors_a), b(bench, second.get(), "B", &errors_b);
    a.join();
    b.join();
    EXPECT_TRUE(errors_a.empty()) << errors_a.front();
    EXPECT_TRUE(errors_b.empty()) << errors_b.front();

    const LibraryResult<std::vector<StandardEntry>> all = first->list();
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all->size(), size_t{2 * kEach + 1});
    // Every save of the shared standard was a different colour: each is one version.
    EXPECT_EQ(second->history("Shared")->size(), size_t{2 * kEach});
    // And the index both kept answers as a search over every standard does.
    expect_same_nearest(*first, Lab{45, 3, -3}, SearchFormula{}, 5);
}

TEST_P(LibraryStoreTest, NearestStandardsAreThoseOfASearchOverAll)
{
    std::unique_ptr<LibraryStore> store = open_store();
    ASSERT_TRUE(store);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lightness(20, 95), axis(-70, 70), level(0.05, 0.9), slope(-0.4, 0.4);
    std::vector<MeasurementPtr> standards;
    for (int i = 0; i < 400; ++i)
        standards.push_back(library_test_stated("S" + std::to_string(i), lightness(random), axis(random), axis(random)));
    for (int i = 0; i < 60; ++i)
        standards.push_back(library_test_measured("M" + std::to_string(i), level(random), slope(random)));
    standards.push_back(measurement_new(MeasurementKind::Standard));  // no spectrum: never a result
    set_name(standards.back()->header.name, u"Empty");
    std::vector<const Measurement*> batch;
    for (const MeasurementPtr& m : standards)
        batch.push_back(m.get());
    ASSERT_TRUE(store->save(batch, note("ana", 1700000000, "import.cxf")).ok());

    for (int i = 0; i < 25; ++i) {
        const Lab q{lightness(random), axis(random), axis(random)};
        for (ToleranceFormula formula :
             {ToleranceFormula::E2000, ToleranceFormula::Eab, ToleranceFormula::Cmc, ToleranceFormula::E94}) {
            SearchFormula f;
            f.formula = formula;
            expect_same_nearest(*store, q, f, 5);
        }
    }
    // Far outside every colour, and more standards asked for than there are.
    expect_same_nearest(*store, Lab{5, 120, 120}, SearchFormula{}, 3);
    expect_same_nearest(*store, Lab{50, 0, 0}, SearchFormula{}, 1000);
    const auto found = store->nearest(Lab{50, 0, 0}, library_test_condition(), SearchFormula{}, 1);
    EXPECT_EQ(found->front().source, "import.cxf");

    // Changes by this store and by another one (which never searched) both reach the index.
    const Lab q{60, 10, 10};
    const std::string nearest_name = store->nearest(q, library_test_condition(), SearchFormula{}, 1)->front().name;
    ASSERT_TRUE(store->remove(nearest_name, {}).ok());
    std::unique_ptr<LibraryStore> other = open_store();
    ASSERT_TRUE(other->save(*library_test_stated("Exact", 60, 10, 10), {}).ok());
    ASSERT_TRUE(other->save(*library_test_stated("S7", 60.2, 10, 10), {}).ok());
    expect_same_nearest(*store, q, SearchFormula{}, 5);
    EXPECT_EQ(store->nearest(q, library_test_condition(), SearchFormula{}, 1)->front().name, "Exact");

    // A measured spectrum is searched by its colour under the condition.
    const Lab measured = library_standard_lab(*standards[400], library_test_condition());
    const auto by_spectrum = store->nearest(*standards[400]->spectra[0], library_test_condition(), SearchFormula{}, 1);
    ASSERT_TRUE(by_spectrum.ok()) << by_spectrum.status.message;
    EXPECT_EQ(by_spectrum->front().name, "M0");
    EXPECT_EQ(by_spectrum->front().delta_e, 0.0);
    EXPECT_EQ(by_spectrum->front().lab.L, measured.L);
    EXPECT_EQ(store->nearest(q, LibraryCondition{}, SearchFormula{}, 1).status.code, LibraryError::BadQuery);
}

// An import that names a standard twice keeps both as versions and indexes the colour of the
// last, as a store that keeps the condition current writes the index with the save itself.
TEST_P(LibraryStoreTest, ABatchNamingAStandardTwiceIndexesItsLastColour)
{
    std::unique_ptr<LibraryStore> store = open_store();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->index_condition(library_test_condition()).ok());
    const MeasurementPtr first = library_test_stated("Twice", 50, 0, 0), other = library_test_stated("Other", 70, 5, 5),
                         last = library_test_stated("Twice", 30, 20, 20);
    const Measurement* batch[] = {first.get(), other.get(), last.get()};
    const LibraryResult<std::vector<SaveOutcome>> saved = store->save(batch, {});
    ASSERT_TRUE(saved.ok()) << saved.status.message;
    EXPECT_EQ((*saved)[0].version, 1);
    EXPECT_EQ((*saved)[2].version, 2);
    EXPECT_EQ(store->history("Twice")->size(), 2u);

    const std::unique_ptr<LibraryStore> fresh = open_store();
    ASSERT_TRUE(fresh);
    for (LibraryStore* s : {store.get(), fresh.get()}) {
        const auto found = s->nearest(Lab{30, 20, 20}, library_test_condition(), SearchFormula{}, 3);
        ASSERT_TRUE(found.ok()) << found.status.message;
        ASSERT_EQ(found->size(), 2u);
        EXPECT_EQ(found->front().name, "Twice");
        EXPECT_EQ(found->front().delta_e, 0.0);
        EXPECT_EQ((*found)[1].name, "Other");
    }
}

TEST_P(LibraryStoreTest, AnOlderLibraryIsMigratedWithItsStandards)
{
    // A library as the first schema made it, with one standard.
    {
        std::unique_ptr<LibraryDatabase> db = open_database();
        ASSERT_TRUE(db);
        ASSERT_EQ(*library_schema_migrate(*db, 1), 1);
        const std::string bytes = standard_encode(*library_test_stated("Old", 55, 5, 5));
        const SqlValue name[] = {SqlValue::text("Old")};
        ASSERT_TRUE(db->run("INSERT INTO standards (name, version, deleted) VALUES (?, 1, 0)", name).ok());
        const SqlValue version[] = {SqlValue::text("Old"), SqlValue::blob(bytes)};
        ASSERT_TRUE(db->run("INSERT INTO standard_versions (standard_id, version, deleted, user_name, host, saved_at, "
                            "change, source, data) SELECT id, 1, 0, 'ana', 'old-bench', 1600000000, 'new', '', ? "
                            "FROM standards WHERE name = ?",
                            std::vector<SqlValue>{version[1], version[0]})
                        .ok());
    }
    std::unique_ptr<LibraryStore> store = open_store();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->schema_version(), library_schema_latest());
    ASSERT_TRUE(store->find("Old").ok());
    EXPECT_EQ(store->history("Old")->front().host, "old-bench");
    const auto found = store->nearest(Lab{55, 5, 5}, library_test_condition(), SearchFormula{}, 1);
    ASSERT_TRUE(found.ok()) << found.status.message;
    EXPECT_EQ(found->front().name, "Old");
    ASSERT_TRUE(store->save(*library_test_stated("Old", 56, 5, 5), {}).ok());
    EXPECT_EQ(store->history("Old")->size(), 2u);
}

TEST_P(LibraryStoreTest, ALibraryOfANewerProgramOrOfSomethingElseIsLeftAlone)
{
    {
        std::unique_ptr<LibraryStore> store = open_store();
        ASSERT_TRUE(store->save(*library_test_stated("Kept", 50, 1, 1), {}).ok());
    }
    {
        std::unique_ptr<LibraryDatabase> db = open_database();
        ASSERT_TRUE(db->run("UPDATE library_meta SET value = 99 WHERE key = 'schema_version'", {}).ok());
    }
    LibraryResult<std::unique_ptr<LibraryStore>> newer = LibraryStore::open(location_);
    EXPECT_EQ(newer.status.code, LibraryError::TooNew);
    EXPECT_NE(newer.status.message.find("99"), std::string::npos) << newer.status.message;
    {
        std::unique_ptr<LibraryDatabase> db = open_database();
        SqlRows rows;
        ASSERT_TRUE(db->run("SELECT count(*) FROM standard_versions", {}, &rows).ok());
        EXPECT_EQ(rows[0][0].integer(), 1);
        // A database of other tables is not taken for a library.
        ASSERT_TRUE(db->run_script("DROP TABLE lab_index; DROP TABLE lab_conditions; DROP TABLE standard_versions; "
                                   "DROP TABLE standards; DROP TABLE library_meta; CREATE TABLE orders (id INTEGER)")
                        .ok());
    }
    LibraryResult<std::unique_ptr<LibraryStore>> foreign = LibraryStore::open(location_);
    EXPECT_EQ(foreign.status.code, LibraryError::NotALibrary);
    std::unique_ptr<LibraryDatabase> db = open_database();
    LibraryResult<bool> untouched = db->has_table("library_meta");
    EXPECT_FALSE(*untouched);
}

INSTANTIATE_TEST_SUITE_P(Engines, LibraryStoreTest, ::testing::Values(LibraryBackend::Sqlite, LibraryBackend::Postgres),
                         [](const auto& info) {
                             return std::string(info.param == LibraryBackend::Sqlite ? "Sqlite" : "Postgres");
                         });

TEST(LibraryOpen, AFileThatIsNoDatabaseIsReportedAndLeftAsItWas)
{
    const fs::path path = fs::temp_directory_path() / ("tintrack-not-a-library-" + std::to_string(::getpid()));
    const std::string garbage = "This is a text file, not a library of standards.\n" + std::string(4096, 'x');
    std::ofstream(path, std::ios::binary) << garbage;
    const LibraryResult<std::unique_ptr<LibraryStore>> store =
        LibraryStore::open({LibraryBackend::Sqlite, path.string()});
    EXPECT_EQ(store.status.code, LibraryError::NotALibrary);
    EXPECT_NE(store.status.message.find(path.string()), std::string::npos) << store.status.message;
    EXPECT_EQ(file_bytes(path), garbage);
    EXPECT_FALSE(fs::exists(path.string() + "-wal"));
    fs::remove(path);

    const LibraryResult<std::unique_ptr<LibraryStore>> folder =
        LibraryStore::open({LibraryBackend::Sqlite, fs::temp_directory_path().string()});
    EXPECT_EQ(folder.status.code, LibraryError::Unreachable);
}

TEST(LibraryOpen, AServerThatCannotBeReachedIsReported)
{
    const LibraryResult<std::unique_ptr<LibraryStore>> store = LibraryStore::open(
        {LibraryBackend::Postgres, "postgresql:///library?host=/nonexistent-tintrack-socket&connect_timeout=2"});
    EXPECT_EQ(store.status.code, LibraryError::Unreachable);
    EXPECT_NE(store.status.message.find("cannot reach the library server"), std::string::npos) << store.status.message;
}
