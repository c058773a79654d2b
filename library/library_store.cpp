#include "library/library_store.h"

#include "base/encoding.h"
#include "colour/record_colour.h"
#include "library/library_schema.h"
#include "library/standard_codec.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <utility>

namespace {

// The index divides L*a*b* into cubes of this edge; a search reads the cubes its box meets.
constexpr double kCellSize = 4.0;
constexpr int64_t kCellOffset = int64_t{1} << 20;
// Past this many runs of cells a search reads the whole condition at once.
constexpr int64_t kMaxCellRuns = 400;
constexpr int64_t kNoCell = -1;  // a standard without colour under the condition

int64_t cell_coordinate(double v)
{
    const double c = std::floor(v / kCellSize);
    return static_cast<int64_t>(std::clamp(c, -double(kCellOffset), double(kCellOffset - 1))) + kCellOffset;
}

int64_t cell_key(int64_t l, int64_t a, int64_t b)
{
    return (l << 42) | (a << 21) | b;
}

bool lab_finite(const Lab& lab)
{
    return std::isfinite(lab.L) && std::isfinite(lab.a) && std::isfinite(lab.b);
}

std::string system_user()
{
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name)
        return pw->pw_name;
    if (const char* user = std::getenv("USER"))
        return user;
    return "unknown";
}

std::string system_host()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return "unknown";
    return name;
}

// The note with who, where and when filled in.
SaveNote completed(const SaveNote& note)
{
    SaveNote n = note;
    if (n.user.empty())
        n.user = system_user();
    if (n.host.empty())
        n.host = system_host();
    if (n.time == 0)
        n.time = static_cast<int64_t>(std::time(nullptr));
    return n;
}

// The smallest radius whose bound reaches `target`; infinite when none within any L*a*b* range.
template <typename Bound>
double radius_for(double target, Bound bound)
{
    double hi = 1.0;
    while (bound(hi) < target) {
        hi *= 2.0;
        if (hi > 8192.0)
            return std::numeric_limits<double>::infinity();
    }
    double lo = 0.0;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2.0;
        (bound(mid) < target ? lo : hi) = mid;
    }
    return hi;
}

constexpr const char* kVersionColumns =
    "v.version, v.deleted, v.user_name, v.host, v.saved_at, v.change, v.source";

// The current version of every standard not deleted, with its bytes: name, the version columns,
// data; a WHERE clause may follow with AND.
const std::string kCurrentStandards = std::string("SELECT s.name, ") + kVersionColumns +
                                      ", v.data FROM standards s JOIN standard_versions v ON v.standard_id = s.id AND "
                                      "v.version = s.version WHERE s.deleted = 0";

// The stored standard's bytes and m's, both without creation times, to compare what the two
// hold whatever their times; empty when they cannot be compared so. The stored one is decoded
// without colorants, so a standard with recipes is compared with its times (a version too many,
// never one too few).
std::pair<std::string, std::string> timeless(std::string_view stored, const Measurement& m)
{
    if (m.recipe_count() > 0)
        return {};
    const LibraryResult<MeasurementPtr> before = standard_decode(stored, nullptr);
    if (!before.ok())
        return {};
    return {standard_encode(**before, false), standard_encode(m, false)};
}

StandardVersion version_of(const SqlRow& row, size_t at)
{
    StandardVersion v;
    v.version = row[at].integer();
    v.deleted = row[at + 1].integer() != 0;
    v.user = row[at + 2].bytes;
    v.host = row[at + 3].bytes;
    v.time = row[at + 4].integer();
    v.change = row[at + 5].bytes;
    v.source = row[at + 6].bytes;
    return v;
}

LibraryStatus not_found(std::string_view name)
{
    return LibraryStatus::failure(LibraryError::NotFound, "no standard \"" + std::string(name) + "\" in the library");
}

} // namespace

Lab library_standard_lab(const Measurement& standard, const LibraryCondition& condition)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    Lab lab{nan, nan, nan};
    if (standard.spectrum_count() == 0)
        return lab;
    const ColourConditions cc = library_colour_conditions(condition);
    if (record_lab(standard.spectra[0], lab, cc) != 1 || !lab_finite(lab))
        return {nan, nan, nan};
    return lab;
}

struct LibraryStore::Impl {
    struct Indexed {
        LibraryCondition condition;
        std::string key;
        int64_t id = 0;
    };

    std::unique_ptr<LibraryDatabase> db;
    std::vector<Indexed> indexed;

    // Ends a write transaction that failed with `s`, leaving the library as it was.
    LibraryStatus abandon(LibraryStatus s)
    {
        db->rollback();
        return s;
    }

    // Advances the library's revision inside a write; the new one.
    LibraryResult<int64_t> next_revision()
    {
        SqlRows rows;
        if (LibraryStatus s =
                db->run("UPDATE library_meta SET value = value + 1 WHERE key = 'revision' RETURNING value", {}, &rows);
            !s.ok())
            return s;
        if (rows.empty())
            return LibraryStatus::failure(LibraryError::NotALibrary, "the library has no revision");
        return rows[0][0].integer();
    }

    struct Current {
        int64_t id = 0, version = 0;
        bool deleted = false;
    };
    LibraryResult<std::optional<Current>> current(std::string_view name)
    {
        SqlRows rows;
        const SqlValue p[] = {SqlValue::text(name)};
        if (LibraryStatus s = db->run("SELECT id, version, deleted FROM standards WHERE name = ?", p, &rows); !s.ok())
            return s;
        if (rows.empty())
            return std::optional<Current>();
        return std::optional<Current>(Current{rows[0][0].integer(), rows[0][1].integer(), rows[0][2].integer() != 0});
    }

    // Starts a change of the standard `name` that must exist: the write transaction, the library's
    // next revision (into `revision`) and the standard's current version. A failure has abandoned
    // the transaction.
    LibraryResult<Current> begin_change(std::string_view name, int64_t& revision)
    {
        if (LibraryStatus s = db->begin_write(); !s.ok())
            return s;
        const LibraryResult<int64_t> next = next_revision();
        if (!next.ok())
            return abandon(next.status);
        revision = *next;
        LibraryResult<std::optional<Current>> found = current(name);
        if (!found.ok())
            return abandon(found.status);
        if (!*found)
            return abandon(not_found(name));
        return **found;
    }

    LibraryResult<std::string> data(int64_t id, int64_t version)
    {
        SqlRows rows;
        const SqlValue p[] = {SqlValue::of(id), SqlValue::of(version)};
        if (LibraryStatus s =
                db->run("SELECT data FROM standard_versions WHERE standard_id = ? AND version = ?", p, &rows);
            !s.ok())
            return s;
        if (rows.empty())
            return LibraryStatus::failure(LibraryError::NotFound, "no version " + std::to_string(version));
        return std::move(rows[0][0].bytes);
    }

    LibraryStatus add_version(int64_t id, int64_t version, bool deleted, const SaveNote& note, std::string_view change,
                              std::string_view bytes)
    {
        const SqlValue p[] = {SqlValue::of(id),           SqlValue::of(version),      SqlValue::of(int64_t{deleted}),
                              SqlValue::text(note.user),  SqlValue::text(note.host),  SqlValue::of(note.time),
                              SqlValue::text(change),     SqlValue::text(note.source), SqlValue::blob(bytes)};
        if (LibraryStatus s = db->run("INSERT INTO standard_versions (standard_id, version, deleted, user_name, host, "
                                      "saved_at, change, source, data) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                      p);
            !s.ok() || version == 1)
            return s;  // a new standard's row names its first version already
        const SqlValue q[] = {SqlValue::of(version), SqlValue::of(int64_t{deleted}), SqlValue::of(id)};
        return db->run("UPDATE standards SET version = ?, deleted = ? WHERE id = ?", q);
    }

    // One row of the colour index, waiting to be written.
    struct IndexRow {
        int64_t condition_id = 0, standard_id = 0, cell = kNoCell;
        Lab lab{};
    };

    static IndexRow index_row(int64_t condition_id, int64_t standard_id, const Lab& lab)
    {
        const bool usable = lab_finite(lab);
        return {condition_id, standard_id,
                usable ? cell_key(cell_coordinate(lab.L), cell_coordinate(lab.a), cell_coordinate(lab.b)) : kNoCell,
                lab};
    }

    LibraryStatus put_index_row(int64_t condition_id, int64_t standard_id, const Lab& lab)
    {
        return put_index_row(index_row(condition_id, standard_id, lab));
    }

    LibraryStatus put_index_row(const IndexRow& row)
    {
        const bool usable = row.cell != kNoCell;
        const SqlValue none;
        const SqlValue p[] = {SqlValue::of(row.condition_id), SqlValue::of(row.standard_id), SqlValue::of(row.cell),
                              usable ? SqlValue::of(row.lab.L) : none, usable ? SqlValue::of(row.lab.a) : none,
                              usable ? SqlValue::of(row.lab.b) : none};
        return db->run("INSERT INTO lab_index (condition_id, standard_id, cell, l, a, b) VALUES (?, ?, ?, ?, ?, ?) "
                       "ON CONFLICT (standard_id, condition_id) DO NOTHING",
                       p);
    }

    // The standard's rows for the conditions this store keeps current, added to `rows`.
    void index_rows(int64_t standard_id, const Measurement& m, std::vector<IndexRow>& rows) const
    {
        for (const Indexed& c : indexed)
            rows.push_back(index_row(c.id, standard_id, library_standard_lab(m, c.condition)));
    }

    // Writes the rows of a save together after its standards, in the order of the index's key:
    // a large import then extends the index page by page instead of interleaving it with the
    // versions. A standard saved twice in one batch keeps the rows of its last version.
    LibraryStatus put_index_rows(std::vector<IndexRow>& rows)
    {
        // Rows of one standard and condition keep the order they were made in: the last is kept.
        std::stable_sort(rows.begin(), rows.end(), [](const IndexRow& x, const IndexRow& y) {
            return std::pair(x.standard_id, x.condition_id) < std::pair(y.standard_id, y.condition_id);
        });
        std::vector<IndexRow> kept;
        kept.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            if (i + 1 == rows.size() || rows[i + 1].standard_id != rows[i].standard_id ||
                rows[i + 1].condition_id != rows[i].condition_id)
                kept.push_back(rows[i]);
        for (const IndexRow& row : kept)
            if (LibraryStatus s = put_index_row(row); !s.ok())
                return s;
        return {};
    }

    // The standard's rows for the conditions this store keeps current.
    LibraryStatus index_standard(int64_t standard_id, const Measurement& m)
    {
        for (const Indexed& c : indexed)
            if (LibraryStatus s = put_index_row(c.id, standard_id, library_standard_lab(m, c.condition)); !s.ok())
                return s;
        return {};
    }

    LibraryStatus index_bytes(int64_t standard_id, std::string_view bytes)
    {
        if (indexed.empty())
            return {};
        LibraryResult<MeasurementPtr> m = standard_decode(bytes, nullptr);
        if (!m.ok())
            return m.status;
        return index_standard(standard_id, **m);
    }

    // After a write from revision `before` to `after`: the conditions kept current here are still
    // complete when they were before it.
    LibraryStatus advance_indexed(int64_t before, int64_t after)
    {
        for (const Indexed& c : indexed) {
            const SqlValue p[] = {SqlValue::of(after), SqlValue::of(c.id), SqlValue::of(before)};
            if (LibraryStatus s = db->run("UPDATE lab_conditions SET revision = ? WHERE id = ? AND revision = ?", p);
                !s.ok())
                return s;
        }
        return {};
    }

    // Fills in the rows a condition lacks (standards saved by stores that did not keep it, or
    // before it was first searched), so that its index holds every current standard.
    LibraryStatus complete(const Indexed& c)
    {
        SqlRows rows;
        const SqlValue p[] = {SqlValue::of(c.id)};
        const char* check = "SELECT c.revision, m.value FROM lab_conditions c, library_meta m "
                            "WHERE c.id = ? AND m.key = 'revision'";
        if (LibraryStatus s = db->run(check, p, &rows); !s.ok())
            return s;
        if (!rows.empty() && rows[0][0].integer() == rows[0][1].integer())
            return {};
        if (LibraryStatus s = db->begin_write(); !s.ok())
            return s;
        rows.clear();
        if (LibraryStatus s = db->run(check, p, &rows); !s.ok() || rows.empty())
            return abandon(s.ok() ? LibraryStatus::failure(LibraryError::NotALibrary, "the index lost a condition") : s);
        const int64_t revision = rows[0][1].integer();
        rows.clear();
        if (LibraryStatus s = db->run("SELECT s.id, v.data FROM standards s JOIN standard_versions v "
                                      "ON v.standard_id = s.id AND v.version = s.version WHERE s.deleted = 0 AND "
                                      "NOT EXISTS (SELECT 1 FROM lab_index i WHERE i.condition_id = ? AND "
                                      "i.standard_id = s.id)",
                                      p, &rows);
            !s.ok())
            return abandon(s);
        for (const SqlRow& row : rows) {
            LibraryResult<MeasurementPtr> m = standard_decode(row[1].bytes, nullptr);
            const Lab lab = m.ok() ? library_standard_lab(**m, c.condition)
                                   : Lab{std::nan(""), std::nan(""), std::nan("")};
            if (LibraryStatus s = put_index_row(c.id, row[0].integer(), lab); !s.ok())
                return abandon(s);
        }
        const SqlValue q[] = {SqlValue::of(revision), SqlValue::of(c.id)};
        if (LibraryStatus s = db->run("UPDATE lab_conditions SET revision = ? WHERE id = ?", q); !s.ok())
            return abandon(s);
        if (LibraryStatus s = db->commit(); !s.ok())
            return abandon(s);
        return {};
    }

    struct Candidate {
        int64_t id;
        Lab lab;
        double delta_e;
    };
    // The indexed standards in the cells the box meets, or all of them when `everything`.
    LibraryStatus candidates(int64_t condition_id, const Lab& q, double r_l, double r_ab, bool everything,
                             std::vector<Candidate>& out)
    {
        out.clear();
        SqlRows rows;
        if (everything) {
            const SqlValue p[] = {SqlValue::of(condition_id), SqlValue::of(int64_t{0})};
            if (LibraryStatus s = db->run("SELECT standard_id, l, a, b FROM lab_index WHERE condition_id = ? AND "
                                          "cell >= ?",
                                          p, &rows);
                !s.ok())
                return s;
        } else {
            const int64_t l0 = cell_coordinate(q.L - r_l), l1 = cell_coordinate(q.L + r_l);
            const int64_t a0 = cell_coordinate(q.a - r_ab), a1 = cell_coordinate(q.a + r_ab);
            const int64_t b0 = cell_coordinate(q.b - r_ab), b1 = cell_coordinate(q.b + r_ab);
            for (int64_t l = l0; l <= l1; ++l)
                for (int64_t a = a0; a <= a1; ++a) {
                    // Cells of one L* and a* row are one run of keys.
                    const SqlValue p[] = {SqlValue::of(condition_id), SqlValue::of(cell_key(l, a, b0)),
                                          SqlValue::of(cell_key(l, a, b1))};
                    if (LibraryStatus s = db->run("SELECT standard_id, l, a, b FROM lab_index WHERE condition_id = ? "
                                                  "AND cell BETWEEN ? AND ?",
                                                  p, &rows);
                        !s.ok())
                        return s;
                }
        }
        out.reserve(rows.size());
        for (const SqlRow& row : rows)
            out.push_back({row[0].integer(), {row[1].real(), row[2].real(), row[3].real()}, 0.0});
        return {};
    }
};

LibraryStore::LibraryStore(std::unique_ptr<Impl> impl, int schema_version)
    : impl_(std::move(impl)), schema_version_(schema_version)
{
}

LibraryStore::~LibraryStore() = default;

LibraryResult<std::unique_ptr<LibraryStore>> LibraryStore::open(const LibraryLocation& location,
                                                                const LibraryOpenOptions& options)
{
    LibraryResult<std::unique_ptr<LibraryDatabase>> db = location.backend == LibraryBackend::Sqlite
                                                             ? sqlite_database_open(location.target)
                                                             : postgres_database_open(location.target);
    if (!db.ok())
        return db.status;
    return open(std::move(*db), options);
}

LibraryResult<std::unique_ptr<LibraryStore>> LibraryStore::open(std::unique_ptr<LibraryDatabase> db,
                                                                const LibraryOpenOptions& options)
{
    const int up_to = options.schema_up_to > 0 ? options.schema_up_to : library_schema_latest();
    LibraryResult<int> version = library_schema_migrate(*db, up_to);
    if (!version.ok())
        return version.status;
    auto impl = std::make_unique<Impl>();
    impl->db = std::move(db);
    return std::unique_ptr<LibraryStore>(new LibraryStore(std::move(impl), *version));
}

LibraryResult<std::vector<SaveOutcome>> LibraryStore::save(std::span<const Measurement* const> standards,
                                                           const SaveNote& given)
{
    Impl& d = *impl_;
    const SaveNote note = completed(given);
    if (LibraryStatus s = d.db->begin_write(); !s.ok())
        return s;
    const LibraryResult<int64_t> revision = d.next_revision();
    if (!revision.ok())
        return d.abandon(revision.status);
    std::vector<SaveOutcome> outcomes;
    outcomes.reserve(standards.size());
    bool any_change = false;
    std::vector<Impl::IndexRow> index_rows;
    index_rows.reserve(standards.size() * d.indexed.size());
    for (const Measurement* m : standards) {
        SaveOutcome& outcome = outcomes.emplace_back();
        outcome.name = utf16_to_utf8(m->header.name.view());
        if (outcome.name.empty())
            return d.abandon(LibraryStatus::failure(LibraryError::BadData, "a standard without a name is not saved"));
        const std::string bytes = standard_encode(*m);
        // Looked up first: RETURNING would make SQLite build a temporary table for every row.
        LibraryResult<std::optional<Impl::Current>> current = d.current(outcome.name);
        if (!current.ok())
            return d.abandon(current.status);
        SqlRows made;
        if (!*current) {
            const SqlValue name[] = {SqlValue::text(outcome.name)};
            if (LibraryStatus s = d.db->run("INSERT INTO standards (name, version, deleted) VALUES (?, 1, 0)", name);
                !s.ok())
                return d.abandon(s);
            if (LibraryStatus s = d.db->run("SELECT id FROM standards WHERE name = ?", name, &made); !s.ok())
                return d.abandon(s);
            if (made.empty())
                return d.abandon(LibraryStatus::failure(LibraryError::Database, "a new standard was not kept"));
        }
        int64_t id = 0;
        std::string change = note.change;
        if (*current) {
            const Impl::Current c = **current;
            LibraryResult<std::string> stored = d.data(c.id, c.version);
            if (!stored.ok())
                return d.abandon(stored.status);
            // A standard read again from the same file is the same standard, even when the file gave
            // no creation time and reading it gave the time of the reading.
            const auto [was, is] = *stored == bytes ? std::pair<std::string, std::string>() : timeless(*stored, *m);
            if (!c.deleted && (*stored == bytes || (!was.empty() && was == is))) {
                outcome.version = c.version;
                continue;
            }
            if (change.empty())
                change = c.deleted      ? "saved again after deletion"
                         : was.empty() ? standard_changes(*stored, bytes)
                                       : standard_changes(was, is);
            id = c.id;
            outcome.version = c.version + 1;
            const SqlValue p[] = {SqlValue::of(id)};
            if (LibraryStatus s = d.db->run("DELETE FROM lab_index WHERE standard_id = ?", p); !s.ok())
                return d.abandon(s);
        } else {
            id = made.at(0).at(0).integer();
            outcome.version = 1;
            if (change.empty())
                change = "new";
        }
        if (LibraryStatus s = d.add_version(id, outcome.version, false, note, change, bytes); !s.ok())
            return d.abandon(s);
        d.index_rows(id, *m, index_rows);
        outcome.changed = any_change = true;
    }
    if (LibraryStatus s = d.put_index_rows(index_rows); !s.ok())
        return d.abandon(s);
    // Nothing changed: the revision stays, so no index has to look again.
    if (!any_change) {
        d.db->rollback();
        return outcomes;
    }
    if (LibraryStatus s = d.advance_indexed(*revision - 1, *revision); !s.ok())
        return d.abandon(s);
    if (LibraryStatus s = d.db->commit(); !s.ok())
        return d.abandon(s);
    return outcomes;
}

LibraryResult<SaveOutcome> LibraryStore::save(const Measurement& standard, const SaveNote& note)
{
    const Measurement* one[] = {&standard};
    LibraryResult<std::vector<SaveOutcome>> outcomes = save(one, note);
    if (!outcomes.ok())
        return outcomes.status;
    return std::move(outcomes->front());
}

LibraryResult<std::vector<StandardEntry>> LibraryStore::list()
{
    SqlRows rows;
    if (LibraryStatus s = impl_->db->run(kCurrentStandards + " ORDER BY s.name", {}, &rows); !s.ok())
        return s;
    std::vector<StandardEntry> entries;
    entries.reserve(rows.size());
    for (SqlRow& row : rows)
        entries.push_back({std::move(row[0].bytes), version_of(row, 1), std::move(row[8].bytes)});
    return entries;
}

LibraryResult<StandardEntry> LibraryStore::find(std::string_view name)
{
    SqlRows rows;
    const SqlValue p[] = {SqlValue::text(name)};
    if (LibraryStatus s = impl_->db->run(kCurrentStandards + " AND s.name = ?", p, &rows); !s.ok())
        return s;
    if (rows.empty())
        return not_found(name);
    return StandardEntry{std::move(rows[0][0].bytes), version_of(rows[0], 1), std::move(rows[0][8].bytes)};
}

LibraryResult<int64_t> LibraryStore::remove(std::string_view name, const SaveNote& given)
{
    Impl& d = *impl_;
    const SaveNote note = completed(given);
    int64_t revision = 0;
    const LibraryResult<Impl::Current> current = d.begin_change(name, revision);
    if (!current.ok())
        return current.status;
    const Impl::Current c = *current;
    if (c.deleted)
        return d.abandon(not_found(name));
    LibraryResult<std::string> stored = d.data(c.id, c.version);
    if (!stored.ok())
        return d.abandon(stored.status);
    if (LibraryStatus s = d.add_version(c.id, c.version + 1, true, note, note.change.empty() ? "deleted" : note.change,
                                        *stored);
        !s.ok())
        return d.abandon(s);
    const SqlValue p[] = {SqlValue::of(c.id)};
    if (LibraryStatus s = d.db->run("DELETE FROM lab_index WHERE standard_id = ?", p); !s.ok())
        return d.abandon(s);
    // Its rows are gone from every condition: each stays as complete as it was.
    const SqlValue q[] = {SqlValue::of(revision), SqlValue::of(revision - 1)};
    if (LibraryStatus s = d.db->run("UPDATE lab_conditions SET revision = ? WHERE revision = ?", q); !s.ok())
        return d.abandon(s);
    if (LibraryStatus s = d.db->commit(); !s.ok())
        return d.abandon(s);
    return c.version + 1;
}

LibraryResult<std::vector<StandardVersion>> LibraryStore::history(std::string_view name)
{
    SqlRows rows;
    const SqlValue p[] = {SqlValue::text(name)};
    if (LibraryStatus s = impl_->db->run(std::string("SELECT ") + kVersionColumns +
                                             " FROM standard_versions v JOIN standards s ON s.id = v.standard_id "
                                             "WHERE s.name = ? ORDER BY v.version",
                                         p, &rows);
        !s.ok())
        return s;
    if (rows.empty())
        return not_found(name);
    std::vector<StandardVersion> versions;
    for (const SqlRow& row : rows)
        versions.push_back(version_of(row, 0));
    return versions;
}

LibraryResult<std::string> LibraryStore::version_data(std::string_view name, int64_t version)
{
    LibraryResult<std::optional<Impl::Current>> current = impl_->current(name);
    if (!current.ok())
        return current.status;
    if (!*current)
        return not_found(name);
    return impl_->data((*current)->id, version);
}

LibraryResult<int64_t> LibraryStore::restore(std::string_view name, int64_t version, const SaveNote& given)
{
    Impl& d = *impl_;
    const SaveNote note = completed(given);
    int64_t revision = 0;
    const LibraryResult<Impl::Current> current = d.begin_change(name, revision);
    if (!current.ok())
        return current.status;
    const Impl::Current c = *current;
    LibraryResult<std::string> stored = d.data(c.id, version);
    if (!stored.ok())
        return d.abandon(LibraryStatus::failure(LibraryError::NotFound, "\"" + std::string(name) + "\" has no version " +
                                                                            std::to_string(version)));
    const std::string change = note.change.empty() ? "restored version " + std::to_string(version) : note.change;
    if (LibraryStatus s = d.add_version(c.id, c.version + 1, false, note, change, *stored); !s.ok())
        return d.abandon(s);
    const SqlValue p[] = {SqlValue::of(c.id)};
    if (LibraryStatus s = d.db->run("DELETE FROM lab_index WHERE standard_id = ?", p); !s.ok())
        return d.abandon(s);
    if (LibraryStatus s = d.index_bytes(c.id, *stored); !s.ok())
        return d.abandon(s);
    if (LibraryStatus s = d.advance_indexed(revision - 1, revision); !s.ok())
        return d.abandon(s);
    if (LibraryStatus s = d.db->commit(); !s.ok())
        return d.abandon(s);
    return c.version + 1;
}

LibraryStatus LibraryStore::index_condition(const LibraryCondition& condition)
{
    Impl& d = *impl_;
    const std::string key = library_condition_key(condition);
    if (key.empty())
        return LibraryStatus::failure(LibraryError::BadQuery, "a colour condition needs an illuminant and an observer");
    for (const Impl::Indexed& c : d.indexed)
        if (c.key == key)
            return {};
    const SqlValue p[] = {SqlValue::text(key)};
    SqlRows rows;
    if (LibraryStatus s = d.db->run("SELECT id FROM lab_conditions WHERE key = ?", p, &rows); !s.ok())
        return s;
    if (rows.empty()) {
        if (LibraryStatus s = d.db->begin_write(); !s.ok())
            return s;
        if (LibraryStatus s = d.db->run("INSERT INTO lab_conditions (key, revision) VALUES (?, -1) "
                                        "ON CONFLICT (key) DO NOTHING",
                                        p);
            !s.ok())
            return d.abandon(s);
        if (LibraryStatus s = d.db->commit(); !s.ok())
            return d.abandon(s);
        if (LibraryStatus s = d.db->run("SELECT id FROM lab_conditions WHERE key = ?", p, &rows); !s.ok())
            return s;
        if (rows.empty())
            return LibraryStatus::failure(LibraryError::Database, "the index condition was not kept");
    }
    d.indexed.push_back({condition, key, rows[0][0].integer()});
    return {};
}

LibraryResult<std::vector<NearestStandard>> LibraryStore::nearest(const Lab& query, const LibraryCondition& condition,
                                                                  const SearchFormula& formula, int count)
{
    Impl& d = *impl_;
    if (!lab_finite(query))
        return LibraryStatus::failure(LibraryError::BadQuery, "the colour to search for is not a number");
    if (LibraryStatus s = index_condition(condition); !s.ok())
        return s;
    const std::string key = library_condition_key(condition);
    const Impl::Indexed* c = nullptr;
    for (const Impl::Indexed& i : d.indexed)
        if (i.key == key)
            c = &i;
    if (LibraryStatus s = d.complete(*c); !s.ok())
        return s;

    std::vector<Impl::Candidate> found;
    const size_t want = static_cast<size_t>(std::max(count, 0));
    // The box grows until the `want`-th nearest inside it is no farther than anything outside can
    // be (delta_e_outside_box); then nothing outside can come nearer.
    double target = 0.5;
    for (;;) {
        const double r_l = radius_for(target, [&](double r) { return delta_e_beyond_lightness(formula, query, r); });
        const double r_ab = radius_for(target, [&](double r) { return delta_e_beyond_chroma(formula, query, r); });
        bool everything = !std::isfinite(r_l) || !std::isfinite(r_ab);
        if (!everything) {
            const int64_t runs = (cell_coordinate(query.L + r_l) - cell_coordinate(query.L - r_l) + 1) *
                                 (cell_coordinate(query.a + r_ab) - cell_coordinate(query.a - r_ab) + 1);
            everything = runs > kMaxCellRuns;
        }
        if (LibraryStatus s = d.candidates(c->id, query, r_l, r_ab, everything, found); !s.ok())
            return s;
        for (Impl::Candidate& candidate : found)
            candidate.delta_e = search_delta_e(formula, candidate.lab, query);
        const size_t n = std::min(want, found.size());
        auto nearer = [](const Impl::Candidate& x, const Impl::Candidate& y) {
            return x.delta_e < y.delta_e || (x.delta_e == y.delta_e && x.id < y.id);
        };
        std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(n), found.end(), nearer);
        found.resize(n);
        if (everything || (n == want && (n == 0 || found.back().delta_e <= target)))
            break;
        target = n == want ? found.back().delta_e : target * 4.0;
    }

    std::vector<NearestStandard> nearest;
    for (const Impl::Candidate& candidate : found) {
        SqlRows rows;
        const SqlValue p[] = {SqlValue::of(candidate.id)};
        if (LibraryStatus s = d.db->run("SELECT s.name, v.source FROM standards s JOIN standard_versions v ON "
                                        "v.standard_id = s.id AND v.version = s.version WHERE s.id = ?",
                                        p, &rows);
            !s.ok())
            return s;
        if (rows.empty())
            continue;  // deleted by another bench since
        nearest.push_back({rows[0][0].bytes, candidate.delta_e, candidate.lab, rows[0][1].bytes});
    }
    return nearest;
}

LibraryResult<std::vector<NearestStandard>> LibraryStore::nearest(const SpectrumRecord& query,
                                                                  const LibraryCondition& condition,
                                                                  const SearchFormula& formula, int count)
{
    Lab lab{};
    if (!condition.illuminant || !condition.observer ||
        record_lab(&query, lab, library_colour_conditions(condition)) != 1 || !lab_finite(lab))
        return LibraryStatus::failure(LibraryError::BadQuery, "the spectrum has no colour under this condition");
    return nearest(lab, condition, formula, count);
}
