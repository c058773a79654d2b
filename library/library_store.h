// A library of standards in a database: every standard by name with all its versions, and a colour
// index to find the standards nearest a colour. Saving a changed standard adds a version (who,
// where, when, what changed); deleting adds a version that marks it deleted; any version can be
// restored as a new one. Nothing is overwritten, so nothing is lost.
//
// Every operation returns a status (or a value with one) and throws nothing; a failed write
// leaves the library as it was. One store is one connection: use it from one thread at a time,
// and open one store per thread or process; several may write the same library at once.
#pragma once

#include "colour/colour_types.h"
#include "library/colour_search.h"
#include "library/library_database.h"
#include "library/library_location.h"
#include "library/library_result.h"
#include "measure/measurement.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Who saves, and why. Empty user or host are the process's own; time 0 is now (seconds since
// 1970); an empty change is worked out from what differs.
struct SaveNote {
    std::string user;
    std::string host;
    int64_t time = 0;
    std::string change;
    std::string source;  // where the standard came from (the file it was imported from)
};

struct SaveOutcome {
    std::string name;
    int64_t version = 0;
    bool changed = false;  // false: the stored version was the same, none was added
};

// One version of a standard, as the history lists it.
struct StandardVersion {
    int64_t version = 0;
    bool deleted = false;
    std::string user, host;
    int64_t time = 0;
    std::string change;
    std::string source;
};

// A standard's current version with its stored bytes (standard_codec.h turns them into a
// measurement).
struct StandardEntry {
    std::string name;
    StandardVersion current;
    std::string data;
};

struct NearestStandard {
    std::string name;
    double delta_e = 0.0;
    Lab lab{};
    std::string source;
};

struct LibraryOpenOptions {
    // Migrate no further than this schema version (for a library kept at an older version).
    int schema_up_to = 0;  // 0: the program's own
};

class LibraryStore {
public:
    // Opens the library at `location`, creating or migrating its schema.
    static LibraryResult<std::unique_ptr<LibraryStore>> open(const LibraryLocation& location,
                                                             const LibraryOpenOptions& options = {});
    // The same over a connection already made.
    static LibraryResult<std::unique_ptr<LibraryStore>> open(std::unique_ptr<LibraryDatabase> db,
                                                             const LibraryOpenOptions& options = {});
    ~LibraryStore();

    int schema_version() const { return schema_version_; }

    // Saves each measurement as the standard of its name, all in one transaction (all or none).
    LibraryResult<std::vector<SaveOutcome>> save(std::span<const Measurement* const> standards, const SaveNote& note);
    LibraryResult<SaveOutcome> save(const Measurement& standard, const SaveNote& note);
    // The current standards (not deleted), by name.
    LibraryResult<std::vector<StandardEntry>> list();
    // The current version of a standard not deleted; NotFound otherwise.
    LibraryResult<StandardEntry> find(std::string_view name);
    // Marks a standard deleted (a new version); the number of that version.
    LibraryResult<int64_t> remove(std::string_view name, const SaveNote& note);
    // Every version of a standard, oldest first; deleted standards keep theirs.
    LibraryResult<std::vector<StandardVersion>> history(std::string_view name);
    // The bytes of one version.
    LibraryResult<std::string> version_data(std::string_view name, int64_t version);
    // Makes `version` current again as a new version (undeleting the standard); its number.
    LibraryResult<int64_t> restore(std::string_view name, int64_t version, const SaveNote& note);

    // Keeps the index of this condition current with every save of this store from now on
    // (a search does so for its own condition).
    LibraryStatus index_condition(const LibraryCondition& condition);
    // The `count` standards nearest the colour under the condition, nearest first.
    LibraryResult<std::vector<NearestStandard>> nearest(const Lab& query, const LibraryCondition& condition,
                                                        const SearchFormula& formula, int count);
    // The same for a measured spectrum (its colour under the condition).
    LibraryResult<std::vector<NearestStandard>> nearest(const SpectrumRecord& query, const LibraryCondition& condition,
                                                        const SearchFormula& formula, int count);

    struct Impl;

private:
    explicit LibraryStore(std::unique_ptr<Impl> impl, int schema_version);
    std::unique_ptr<Impl> impl_;
    int schema_version_ = 0;
};

// The L*a*b* the index keeps for a standard: that of its first spectrum under the condition (a
// colour-only standard's stated colour); NaN when it has none.
Lab library_standard_lab(const Measurement& standard, const LibraryCondition& condition);
