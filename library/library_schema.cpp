#include "library/library_schema.h"

namespace {

constexpr SchemaStep kSteps[] = {
    // Standards by name, each with every version it ever had: saving, deleting and restoring
    // add versions, none is ever overwritten.
    {1, R"(
CREATE TABLE library_meta (key TEXT PRIMARY KEY, value BIGINT NOT NULL);
INSERT INTO library_meta (key, value) VALUES ('schema_version', 0);
CREATE TABLE standards (
    id {ID},
    name TEXT NOT NULL UNIQUE,
    version BIGINT NOT NULL,
    deleted INTEGER NOT NULL);
CREATE TABLE standard_versions (
    standard_id BIGINT NOT NULL REFERENCES standards (id),
    version BIGINT NOT NULL,
    deleted INTEGER NOT NULL,
    user_name TEXT NOT NULL,
    host TEXT NOT NULL,
    saved_at BIGINT NOT NULL,
    change TEXT NOT NULL,
    source TEXT NOT NULL,
    data {BLOB} NOT NULL,
    PRIMARY KEY (standard_id, version));
)"},
    // The colour index: each current standard's L*a*b* per colour condition, with the cell of
    // L*a*b* space it falls in for the search's box. A condition is complete when its revision
    // equals the library's, which every write advances.
    {2, R"(
INSERT INTO library_meta (key, value) VALUES ('revision', 0);
CREATE TABLE lab_conditions (
    id {ID},
    key TEXT NOT NULL UNIQUE,
    revision BIGINT NOT NULL);
CREATE TABLE lab_index (
    condition_id BIGINT NOT NULL REFERENCES lab_conditions (id),
    standard_id BIGINT NOT NULL REFERENCES standards (id),
    cell BIGINT NOT NULL,
    l {REAL},
    a {REAL},
    b {REAL},
    PRIMARY KEY (standard_id, condition_id));
CREATE INDEX lab_index_cell ON lab_index (condition_id, cell);
)"},
};

void replace_all(std::string& text, std::string_view from, std::string_view to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

std::span<const SchemaStep> library_schema_steps()
{
    return kSteps;
}

int library_schema_latest()
{
    return kSteps[std::size(kSteps) - 1].version;
}

std::string library_schema_sql(const SchemaStep& step, const LibraryDatabase& db)
{
    std::string text = step.sql;
    replace_all(text, "{ID}", db.id_column_type());
    replace_all(text, "{BLOB}", db.blob_type());
    replace_all(text, "{REAL}", db.real_type());
    return text;
}

LibraryResult<int> library_schema_migrate(LibraryDatabase& db, int up_to)
{
    if (LibraryStatus s = db.begin_write(); !s.ok())
        return s;
    auto fail = [&](LibraryStatus s) {
        db.rollback();
        return s;
    };
    const LibraryResult<bool> ours = db.has_table("library_meta");
    if (!ours.ok())
        return fail(ours.status);
    int version = 0;
    if (*ours) {
        SqlRows rows;
        if (LibraryStatus s = db.run("SELECT value FROM library_meta WHERE key = 'schema_version'", {}, &rows); !s.ok())
            return fail(s);
        if (rows.empty())
            return fail(LibraryStatus::failure(LibraryError::NotALibrary, "the library has no schema version"));
        version = static_cast<int>(rows[0][0].integer());
        if (version > library_schema_latest())
            return fail(LibraryStatus::failure(
                LibraryError::TooNew, "the library was made by a newer program (schema " + std::to_string(version) +
                                          ", this one knows up to " + std::to_string(library_schema_latest()) + ")"));
    } else {
        const LibraryResult<int64_t> tables = db.table_count();
        if (!tables.ok())
            return fail(tables.status);
        if (*tables > 0)
            return fail(LibraryStatus::failure(LibraryError::NotALibrary,
                                               "the database holds other tables and is not a library of standards"));
    }
    for (const SchemaStep& step : library_schema_steps()) {
        if (step.version <= version || step.version > up_to)
            continue;
        if (LibraryStatus s = db.run_script(library_schema_sql(step, db)); !s.ok())
            return fail(s);
        const SqlValue p[] = {SqlValue::of(int64_t{step.version})};
        if (LibraryStatus s = db.run("UPDATE library_meta SET value = ? WHERE key = 'schema_version'", p); !s.ok())
            return fail(s);
        version = step.version;
    }
    if (LibraryStatus s = db.commit(); !s.ok())
        return fail(s);
    return version;
}
