// The PostgreSQL back end: a server several benches share. Every write runs in a transaction that
// first takes one advisory lock, so writers follow one another as SQLite's do; readers never wait.
#include "library/library_database.h"

#include <libpq-fe.h>

#include <charconv>
#include <cmath>
#include <memory>

namespace {

// The advisory lock every writer of a library takes ("TTLIB" in its bytes).
constexpr const char* kWriteLock = "SELECT pg_advisory_xact_lock(362541615426)";
// Compared with what PQftype reports for a result column: only columns of this type arrive as the
// server's hex text and go through bytea_bytes.
constexpr unsigned kByteaType = 17;

// libpq error messages end in a newline, so trailing newlines and spaces are dropped and the text
// can follow a prefix. A null message gives an empty string.
std::string trimmed(const char* message)
{
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Formats a double for a text parameter. std::to_chars gives the shortest digits that read back as
// the same value, and NaN and the infinities are spelled the way PostgreSQL's text input for
// double precision takes them.
std::string shortest(double v)
{
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "Infinity" : "-Infinity";
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, v);
    return std::string(text, r.ptr);
}

int hex_digit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// bytea as the server writes it in text: "\x" and two hex digits a byte.
std::string bytea_bytes(const char* text, int length)
{
    std::string out;
    // Text without the \x prefix yields no bytes. With it, each pair of digits makes one byte, so
    // "\x0aff" becomes the two bytes 0x0a and 0xff; a last unpaired digit is not read.
    if (length >= 2 && text[0] == '\\' && text[1] == 'x') {
        out.reserve(static_cast<size_t>(length - 2) / 2);
        for (int i = 2; i + 1 < length; i += 2)
            out.push_back(static_cast<char>(hex_digit(text[i]) << 4 | hex_digit(text[i + 1])));
    }
    return out;
}

// Lets a Result own a PGresult and free it with PQclear on every return path.
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

class PostgresDatabase final : public LibraryDatabase {
public:
    explicit PostgresDatabase(PGconn* connection) : connection_(connection) {}
    ~PostgresDatabase() override { PQfinish(connection_); }

    LibraryBackend backend() const override { return LibraryBackend::Postgres; }

    LibraryStatus run(std::string_view sql, std::span<const SqlValue> params, SqlRows* rows) override
    {
        // "?" becomes "$1", "$2"...: the schema and statements are written once for both engines.
        std::string text;
        text.reserve(sql.size() + 8);
        int number = 0;
        for (char c : sql) {
            if (c == '?')
                text += "$" + std::to_string(++number);
            else
                text += c;
        }
        // Each parameter's text is kept in values so its pointer stays valid until PQexecParams
        // returns. Lengths matter only for the binary blobs, and formats left at 0 mean text.
        std::vector<std::string> values(params.size());
        std::vector<const char*> pointers(params.size());
        std::vector<int> lengths(params.size()), formats(params.size());
        for (size_t i = 0; i < params.size(); ++i) {
            const SqlValue& p = params[i];
            switch (p.kind) {
            // A null pointer sends SQL NULL; continue skips the pointer assignment below, so the
            // pointer stays null.
            case SqlValue::Kind::Null: pointers[i] = nullptr; continue;
            case SqlValue::Kind::Integer: values[i] = std::to_string(p.integer); break;
            case SqlValue::Kind::Real: values[i] = shortest(p.real); break;
            case SqlValue::Kind::Text: values[i] = std::string(p.bytes); break;
            case SqlValue::Kind::Blob:
                values[i] = std::string(p.bytes);
                formats[i] = 1;  // binary: the bytes as they are
                break;
            }
            pointers[i] = values[i].data();
            lengths[i] = static_cast<int>(values[i].size());
        }
        // No parameter types are given, so the server infers them from the statement. Result
        // format 0 asks for text, which is why bytea columns come back hex-encoded.
        Result result(PQexecParams(connection_, text.c_str(), static_cast<int>(params.size()), nullptr,
                                   pointers.data(), lengths.data(), formats.data(), 0));
        return take(result.get(), rows);
    }

    LibraryStatus run_script(std::string_view sql) override
    {
        Result result(PQexec(connection_, std::string(sql).c_str()));
        return take(result.get(), nullptr);
    }

    LibraryStatus begin_write() override
    {
        // The advisory lock is taken inside the transaction, so it is held until COMMIT or
        // ROLLBACK and the next writer waits until then. If the lock cannot be taken, the
        // transaction just begun is rolled back.
        if (LibraryStatus s = run_script("BEGIN"); !s.ok())
            return s;
        if (LibraryStatus s = run_script(kWriteLock); !s.ok()) {
            rollback();
            return s;
        }
        return {};
    }
    LibraryStatus commit() override { return run_script("COMMIT"); }
    void rollback() override
    {
        // Does nothing when no transaction is open, so it can follow any failure. A transaction
        // left in error by a failed statement is still ended.
        if (PQtransactionStatus(connection_) != PQTRANS_IDLE)
            Result(PQexec(connection_, "ROLLBACK"));
    }

    LibraryResult<int64_t> table_count() override
    {
        SqlRows rows;
        if (LibraryStatus s = run("SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema()",
                                  {}, &rows);
            !s.ok())
            return s;
        return rows.at(0).at(0).integer();
    }
    LibraryResult<bool> has_table(std::string_view name) override
    {
        SqlRows rows;
        const SqlValue p[] = {SqlValue::text(name)};
        if (LibraryStatus s = run("SELECT count(*) FROM information_schema.tables "
                                  "WHERE table_schema = current_schema() AND table_name = ?",
                                  p, &rows);
            !s.ok())
            return s;
        return rows.at(0).at(0).integer() > 0;
    }

    // Engine-specific column types, so the same schema text can be written for both engines.
    std::string_view id_column_type() const override { return "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"; }
    std::string_view blob_type() const override { return "BYTEA"; }
    std::string_view real_type() const override { return "DOUBLE PRECISION"; }

private:
    LibraryStatus take(PGresult* result, SqlRows* rows)
    {
        // A null PGresult means libpq could not run or send the command. It is treated as a fatal
        // error, and the message is then taken from the connection.
        const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // A failure with the connection gone is reported as Unreachable, so a caller can tell
            // a lost server from a failed statement.
            const bool lost = PQstatus(connection_) != CONNECTION_OK;
            const std::string message = trimmed(result ? PQresultErrorMessage(result) : PQerrorMessage(connection_));
            return LibraryStatus::failure(lost ? LibraryError::Unreachable : LibraryError::Database,
                                          "library server: " + message);
        }
        // Rows are read only for statements that return tuples, and only when the caller asked for
        // them. They are appended after any rows already in *rows.
        if (!rows || status != PGRES_TUPLES_OK)
            return {};
        const int n = PQntuples(result), columns = PQnfields(result);
        for (int r = 0; r < n; ++r) {
            // Each row gets one cell per column. NULL cells are skipped and stay as constructed;
            // present values have null cleared.
            SqlRow& row = rows->emplace_back(static_cast<size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(result, r, c))
                    continue;
                SqlCell& cell = row[static_cast<size_t>(c)];
                cell.null = false;
                const char* value = PQgetvalue(result, r, c);
                const int length = PQgetlength(result, r, c);
                if (PQftype(result, c) == kByteaType)
                    cell.bytes = bytea_bytes(value, length);
                else
                    cell.bytes.assign(value, static_cast<size_t>(length));
            }
        }
        return {};
    }

    PGconn* connection_;
};

// A notice processor that drops every server notice instead of letting libpq print it.
void quiet_notices(void*, const char*) {}

} // namespace

LibraryResult<std::unique_ptr<LibraryDatabase>> postgres_database_open(const std::string& uri)
{
    // PQconnectdb returns null only when it cannot allocate the connection object. Any other
    // failure shows in PQstatus, and the connection still needs PQfinish.
    PGconn* connection = PQconnectdb(uri.c_str());
    if (!connection)
        return LibraryStatus::failure(LibraryError::Unreachable, "library server: out of memory");
    if (PQstatus(connection) != CONNECTION_OK) {
        const std::string message = trimmed(PQerrorMessage(connection));
        PQfinish(connection);
        return LibraryStatus::failure(LibraryError::Unreachable, "cannot reach the library server: " + message);
    }
    PQsetNoticeProcessor(connection, quiet_notices, nullptr);
    // From here the PostgresDatabase owns the connection, so the early return below closes it
    // through the destructor.
    auto database = std::make_unique<PostgresDatabase>(connection);
    // Doubles come back with every digit they need to read back the same.
    if (LibraryStatus s = database->run_script("SET extra_float_digits = 3"); !s.ok())
        return s;
    return std::unique_ptr<LibraryDatabase>(std::move(database));
}
