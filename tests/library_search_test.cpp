// The colour side of the library search: the bound that lets the search read a box of L*a*b*, and
// the library location texts.
#include "library/colour_search.h"
#include "library/library_location.h"

#include <gtest/gtest.h>

#include <random>

// For every formula, a standard outside the box around the query differs from it by at least the
// bound: random pairs over the whole range of colours, boxes that just miss the standard.
TEST(LibrarySearchBound, NoStandardOutsideTheBoxIsNearerThanTheBound)
{
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> lightness(-5.0, 110.0), axis(-140.0, 140.0), fraction(0.0, 1.0);
    std::uniform_real_distribution<double> factor(0.5, 2.0);
    for (ToleranceFormula formula :
         {ToleranceFormula::Eab, ToleranceFormula::Cmc, ToleranceFormula::E94, ToleranceFormula::E2000}) {
        for (int i = 0; i < 200000; ++i) {
            SearchFormula f;
            f.formula = formula;
            if (i % 2) {
                f.de2000 = {factor(random), factor(random), factor(random)};
                f.cmc = {factor(random), factor(random)};
            }
            const Lab q{lightness(random), axis(random), axis(random)};
            // Half the standards near the query, where the bound is tightest.
            const double near = i % 2 ? 1.0 : 0.05;
            const Lab s{q.L + near * (lightness(random) - 50.0), q.a + near * axis(random), q.b + near * axis(random)};
            const double dl = std::fabs(s.L - q.L), dab = std::max(std::fabs(s.a - q.a), std::fabs(s.b - q.b));
            // A box that misses the standard in L* (any a*b* size), then one that misses it in a*b*.
            const double de = search_delta_e(f, s, q);
            const double below_l = dl * fraction(random), below_ab = dab * fraction(random);
            ASSERT_LE(delta_e_outside_box(f, q, below_l, 1e6), de)
                << static_cast<int>(formula) << " q " << q.L << "," << q.a << "," << q.b << " s " << s.L << "," << s.a
                << "," << s.b;
            ASSERT_LE(delta_e_outside_box(f, q, 1e6, below_ab), de)
                << static_cast<int>(formula) << " q " << q.L << "," << q.a << "," << q.b << " s " << s.L << "," << s.a
                << "," << s.b;
        }
    }
}

TEST(LibrarySearchBound, GrowsWithTheBox)
{
    const Lab q{50.0, 30.0, -20.0};
    for (ToleranceFormula formula :
         {ToleranceFormula::Eab, ToleranceFormula::Cmc, ToleranceFormula::E94, ToleranceFormula::E2000}) {
        SearchFormula f;
        f.formula = formula;
        double before = 0.0;
        for (double r = 0.5; r < 500.0; r *= 2.0) {
            const double bound = delta_e_outside_box(f, q, r, r);
            EXPECT_GT(bound, before) << static_cast<int>(formula) << " at " << r;
            before = bound;
        }
    }
}

TEST(LibraryLocation, TextsNameTheirDatabase)
{
    struct Case {
        const char* text;
        bool ok;
        LibraryBackend backend;
        const char* target;
    };
    const Case cases[] = {
        {"/data/lab/library.sqlite", true, LibraryBackend::Sqlite, "/data/lab/library.sqlite"},
        {"sqlite:relative/lib.db", true, LibraryBackend::Sqlite, "relative/lib.db"},
        {"postgresql://lab@server/standards", true, LibraryBackend::Postgres, "postgresql://lab@server/standards"},
        {"postgres://server/standards", true, LibraryBackend::Postgres, "postgres://server/standards"},
        {"PostgreSQL://server/x", true, LibraryBackend::Postgres, "PostgreSQL://server/x"},
        {"", false, LibraryBackend::Sqlite, ""},
        {"sqlite:", false, LibraryBackend::Sqlite, ""},
        {"mysql://server/standards", false, LibraryBackend::Sqlite, ""},
    };
    for (const Case& c : cases) {
        const LibraryResult<LibraryLocation> location = library_location_parse(c.text);
        ASSERT_EQ(location.ok(), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(location.status.code, LibraryError::BadLocation) << c.text;
            EXPECT_FALSE(location.status.message.empty()) << c.text;
            continue;
        }
        EXPECT_EQ(location->backend, c.backend) << c.text;
        EXPECT_EQ(location->target, c.target) << c.text;
    }
    EXPECT_EQ(library_location_text({LibraryBackend::Postgres, "postgresql://lab:secret@server/db"}),
              "postgresql://lab:***@server/db");
    EXPECT_NE(library_location_default().target.find("/Tintrack/library.sqlite"), std::string::npos);
}
