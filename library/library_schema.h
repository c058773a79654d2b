// The library's tables, one text for both engines, and the steps that bring an older library up to
// this program's schema. The version a library is at is kept in library_meta ('schema_version').
// A step, once released, never changes: a later change is a new step.
#pragma once

#include "library/library_database.h"

#include <span>

struct SchemaStep {
    int version;      // the version the library is at after this step
    const char* sql;  // {ID}, {BLOB} and {REAL} stand for the engine's spellings
};

// Every step in order; the last one's version is the program's schema.
std::span<const SchemaStep> library_schema_steps();
int library_schema_latest();

// The step's text for this engine.
std::string library_schema_sql(const SchemaStep& step, const LibraryDatabase& db);

// Creates the tables of an empty database, or runs the steps an older library lacks, up to
// `up_to`, in one write transaction. NotALibrary when the database holds other tables and none of
// ours; TooNew when its schema is past what this program knows. Nothing is changed on failure.
LibraryResult<int> library_schema_migrate(LibraryDatabase& db, int up_to = library_schema_latest());
