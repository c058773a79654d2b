// Where a library of standards lives: an SQLite file on this machine (a path, or "sqlite:PATH")
// or a PostgreSQL server shared by several benches ("postgresql://..." or "postgres://...", the
// connection URI libpq takes).
#pragma once

#include "library/library_result.h"

#include <string>
#include <string_view>

enum class LibraryBackend { Sqlite, Postgres };

struct LibraryLocation {
    LibraryBackend backend = LibraryBackend::Sqlite;
    std::string target;  // the file path, or the connection URI as given
};

// The location a text names; BadLocation for an empty text or a scheme this program does not open.
LibraryResult<LibraryLocation> library_location_parse(std::string_view text);
// The user's own library: library.sqlite in the per-user data folder.
LibraryLocation library_location_default();
// The location as a person reads it in a message: the path, or the URI without its password.
std::string library_location_text(const LibraryLocation& location);
