// The one seam between the library and a database engine: statements with "?" parameters, rows
// of cells, and a write transaction no other writer interleaves with. SQLite (a file on this
// machine) and PostgreSQL (a shared server) implement it; the schema, the versions and the search
// are written once above it (library_store.h). Not thread-safe: one connection per thread.
#pragma once

#include "library/library_location.h"
#include "library/library_result.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A statement parameter.
struct SqlValue {
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    int64_t integer = 0;
    double real = 0.0;
    std::string_view bytes;  // text or blob; the caller keeps them alive for the statement

    static SqlValue of(int64_t v) { return {Kind::Integer, v, 0.0, {}}; }
    static SqlValue of(double v) { return {Kind::Real, 0, v, {}}; }
    static SqlValue text(std::string_view v) { return {Kind::Text, 0, 0.0, v}; }
    static SqlValue blob(std::string_view v) { return {Kind::Blob, 0, 0.0, v}; }
};

// A result cell: its bytes (numbers as their shortest exact text, blobs as they are), or null.
struct SqlCell {
    bool null = true;
    std::string bytes;

    int64_t integer() const;
    double real() const;  // NaN for null
};
using SqlRow = std::vector<SqlCell>;
using SqlRows = std::vector<SqlRow>;

class LibraryDatabase {
public:
    virtual ~LibraryDatabase() = default;

    virtual LibraryBackend backend() const = 0;
    // Runs one statement; its rows, when it has any and `rows` is given, are appended there.
    virtual LibraryStatus run(std::string_view sql, std::span<const SqlValue> params, SqlRows* rows = nullptr) = 0;
    // Runs statements without parameters, one after another (the schema's steps).
    virtual LibraryStatus run_script(std::string_view sql) = 0;
    // Starts a transaction that holds off every other writer until commit or rollback (they wait).
    virtual LibraryStatus begin_write() = 0;
    virtual LibraryStatus commit() = 0;
    virtual void rollback() = 0;
    // Number of tables the database holds, and whether one of them is `name`.
    virtual LibraryResult<int64_t> table_count() = 0;
    virtual LibraryResult<bool> has_table(std::string_view name) = 0;
    // The engine's spelling of an id column, a blob and a double in the shared schema text.
    virtual std::string_view id_column_type() const = 0;
    virtual std::string_view blob_type() const = 0;
    virtual std::string_view real_type() const = 0;
};

// A connection to the file (created, with its folder, when missing). Unreachable when it cannot
// be opened; NotALibrary when the file is no SQLite database.
LibraryResult<std::unique_ptr<LibraryDatabase>> sqlite_database_open(const std::string& path);
// A connection to the server at the URI. Unreachable when it cannot be reached or refuses us.
LibraryResult<std::unique_ptr<LibraryDatabase>> postgres_database_open(const std::string& uri);
