// The SQLite back end: one file, written ahead (WAL) so readers never block the writer, and
// waiting for another bench's write for up to kBusyTimeoutMs instead of failing at once.
#include "library/library_database.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <unordered_map>

namespace {

// Thirty seconds: how long a call waits on another connection's lock before it fails with
// SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 30000;

// Shortest digits that read back as the same double, so a real read from a column becomes text
// that converts back to the same value.
std::string shortest(double v)
{
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, v);
    return std::string(text, r.ptr);
}

class SqliteDatabase final : public LibraryDatabase {
public:
    SqliteDatabase(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
    // Cached statements are finalized before the connection closes.
    ~SqliteDatabase() override
    {
        for (auto& [sql, statement] : statements_)
            sqlite3_finalize(statement);
        sqlite3_close_v2(db_);
    }

    LibraryBackend backend() const override { return LibraryBackend::Sqlite; }

    LibraryStatus run(std::string_view sql, std::span<const SqlValue> params, SqlRows* rows) override
    {
        sqlite3_stmt* statement = nullptr;
        if (LibraryStatus s = prepare(sql, statement); !s.ok())
            return s;
        // A cached statement may still hold the state and bindings of its last use, so both are
        // cleared before binding anew.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        for (size_t i = 0; i < params.size(); ++i) {
            const SqlValue& p = params[i];
            const int at = static_cast<int>(i + 1);
            switch (p.kind) {
            case SqlValue::Kind::Null: sqlite3_bind_null(statement, at); break;
            case SqlValue::Kind::Integer: sqlite3_bind_int64(statement, at, p.integer); break;
            case SqlValue::Kind::Real: sqlite3_bind_double(statement, at, p.real); break;
            case SqlValue::Kind::Text:
                // With SQLITE_STATIC, SQLite keeps the caller's pointer rather than a copy, so the
                // bytes must live until the steps below finish. A null data pointer would bind
                // NULL, so an empty value is bound as an empty string instead.
                sqlite3_bind_text(statement, at, p.bytes.data() ? p.bytes.data() : "", static_cast<int>(p.bytes.size()),
                                  SQLITE_STATIC);
                break;
            case SqlValue::Kind::Blob:
                sqlite3_bind_blob(statement, at, p.bytes.data() ? p.bytes.data() : "", static_cast<int>(p.bytes.size()),
                                  SQLITE_STATIC);
                break;
            }
        }
        // Steps through every row even when rows is null, so each statement runs to completion.
        // Any code other than ROW or DONE, including BUSY after the timeout, ends the call.
        for (;;) {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW) {
                // The status is built before the reset, so sqlite3_errmsg still reports this
                // step's error.
                LibraryStatus s = failure(rc);
                sqlite3_reset(statement);
                return s;
            }
            if (!rows)
                continue;
            SqlRow& row = rows->emplace_back();
            const int columns = sqlite3_column_count(statement);
            row.resize(static_cast<size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                SqlCell& cell = row[static_cast<size_t>(c)];
                // Integers and reals are turned into text, and text and blobs are read as raw
                // bytes, so every cell holds its value as bytes.
                switch (sqlite3_column_type(statement, c)) {
                case SQLITE_NULL: break;
                case SQLITE_INTEGER:
                    cell.null = false;
                    cell.bytes = std::to_string(sqlite3_column_int64(statement, c));
                    break;
                case SQLITE_FLOAT:
                    cell.null = false;
                    cell.bytes = shortest(sqlite3_column_double(statement, c));
                    break;
                default: {
                    cell.null = false;
                    const void* data = sqlite3_column_blob(statement, c);
                    const int n = sqlite3_column_bytes(statement, c);
                    // An empty blob can come back as a null pointer; the cell then stays empty but
                    // is still marked not null.
                    if (data)
                        cell.bytes.assign(static_cast<const char*>(data), static_cast<size_t>(n));
                }
                }
            }
        }
        // Resetting after the last row ends the statement, so a cached statement does not keep its
        // read open between calls.
        sqlite3_reset(statement);
        return {};
    }

    LibraryStatus run_script(std::string_view sql) override
    {
        char* error = nullptr;
        // sqlite3_exec runs each statement in the text in turn, so a script can carry several
        // statements. Its error message is allocated by SQLite and freed below.
        const int rc = sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &error);
        if (rc == SQLITE_OK)
            return {};
        LibraryStatus s = failure(rc, error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        return s;
    }

    // IMMEDIATE takes the write lock at once: two writers never both read and then find they
    // cannot write; the second waits for the first (the busy timeout).
    LibraryStatus begin_write() override { return run_script("BEGIN IMMEDIATE"); }
    LibraryStatus commit() override { return run_script("COMMIT"); }
    void rollback() override
    {
        // sqlite3_get_autocommit is nonzero when no transaction is open, so the rollback runs only
        // inside one, and its result is ignored.
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    LibraryResult<int64_t> table_count() override
    {
        SqlRows rows;
        if (LibraryStatus s = run("SELECT count(*) FROM sqlite_master WHERE type = 'table'", {}, &rows); !s.ok())
            return s;
        return rows.at(0).at(0).integer();
    }
    LibraryResult<bool> has_table(std::string_view name) override
    {
        SqlRows rows;
        const SqlValue p[] = {SqlValue::text(name)};
        if (LibraryStatus s = run("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", p, &rows);
            !s.ok())
            return s;
        return rows.at(0).at(0).integer() > 0;
    }

    std::string_view id_column_type() const override { return "INTEGER PRIMARY KEY"; }
    std::string_view blob_type() const override { return "BLOB"; }
    std::string_view real_type() const override { return "REAL"; }

    // Maps SQLite's primary result codes to library errors; the open turns extended codes off so
    // these comparisons match. Unless a message is passed, the text is the connection's last
    // error, prefixed with the file path.
    LibraryStatus failure(int rc, const char* message = nullptr)
    {
        const std::string text = path_ + ": " + (message ? message : sqlite3_errmsg(db_));
        if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT)
            return LibraryStatus::failure(LibraryError::NotALibrary, text + " (not a library, or damaged)");
        if (rc == SQLITE_CANTOPEN || rc == SQLITE_PERM || rc == SQLITE_READONLY)
            return LibraryStatus::failure(LibraryError::Unreachable, text);
        return LibraryStatus::failure(LibraryError::Database, text);
    }

private:
    // Statements are prepared once per connection and kept: an import runs the same few
    // statements for every standard.
    LibraryStatus prepare(std::string_view sql, sqlite3_stmt*& statement)
    {
        // Statements are cached under their exact SQL text, so two spellings of one query are
        // prepared separately. A statement that fails to prepare is not cached.
        auto found = statements_.find(std::string(sql));
        if (found != statements_.end()) {
            statement = found->second;
            return {};
        }
        const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
        if (rc != SQLITE_OK)
            return failure(rc);
        statements_.emplace(std::string(sql), statement);
        return {};
    }

    sqlite3* db_;
    std::string path_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

} // namespace

LibraryResult<std::unique_ptr<LibraryDatabase>> sqlite_database_open(const std::string& path)
{
    std::error_code ec;
    // Creates missing parent folders first, because sqlite3_open_v2 does not. Errors here are
    // ignored, and the open below then fails with its own message.
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty() && !std::filesystem::exists(parent, ec))
        std::filesystem::create_directories(parent, ec);
    if (std::filesystem::is_directory(path, ec))
        return LibraryStatus::failure(LibraryError::Unreachable, path + ": is a folder, not a library file");
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // sqlite3_open_v2 can return a handle even when it fails. The handle's message is used when
    // there is one, and the handle is closed either way.
    if (rc != SQLITE_OK) {
        const std::string message = path + ": cannot open (" + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ")";
        sqlite3_close_v2(db);
        return LibraryStatus::failure(LibraryError::Unreachable, message);
    }
    // From here the SqliteDatabase owns the handle, so each early return below closes it through
    // the destructor.
    auto database = std::make_unique<SqliteDatabase>(db, path);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Plain result codes keep the comparisons in failure() to the primary codes.
    sqlite3_extended_result_codes(db, 0);
    // Reading the schema first: a file that is no database fails here, before anything is written.
    if (LibraryStatus s = database->run("PRAGMA schema_version", {}, nullptr); !s.ok())
        return s;
    // WAL lets readers work alongside a writer, and synchronous NORMAL syncs less often in that
    // mode. foreign_keys turns on the key checks, which SQLite leaves off for each new connection.
    // A negative cache_size is in KiB, here 64 MiB.
    if (LibraryStatus s = database->run_script("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; "
                                               "PRAGMA foreign_keys = ON; PRAGMA cache_size = -65536");
        !s.ok())
        return s;
    return std::unique_ptr<LibraryDatabase>(std::move(database));
}
