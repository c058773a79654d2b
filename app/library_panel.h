// What the Library window shows and does, without Qt: the rows of its list from a search by name
// or by colour, the standards "Add to document" brings in, the save of the document's standards
// and the status line it leaves, and when a reading asks for the nearest standards by itself.
#pragma once

#include "collections/document.h"
#include "library/library_store.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// How many standards "Nearest to the current sample" and a new reading list.
inline constexpr int kLibraryNearestCount = 10;

// One line of the list; the numbers as the list shows them (empty: none).
struct LibraryRow {
    std::string name;
    std::string delta_e;  // dE00 to the sample: only for a search by colour
    std::string L, a, b;
    std::string source;
};

// The document's illuminant, observer and weighting as the library's condition.
LibraryCondition library_document_condition(const Document& doc);

// The rows of a search by colour, nearest first.
std::vector<LibraryRow> library_rows(std::span<const NearestStandard> found);

// The current standards whose name holds `text` (letter case ignored; an empty text: every one),
// by name, with their L*a*b* under the condition. A stored standard that cannot be read back
// still gets its row, without a colour.
LibraryResult<std::vector<LibraryRow>> library_search_name(LibraryStore& store, std::u16string_view text,
                                                           const LibraryCondition& condition);

// The standards nearest the sample spectrum under the condition by dE2000.
LibraryResult<std::vector<LibraryRow>> library_search_nearest(LibraryStore& store, const SpectrumRecord& sample,
                                                              const LibraryCondition& condition,
                                                              int count = kLibraryNearestCount);

struct LibraryAddCounts {
    int added = 0;
    int kept = 0;  // a standard of that name was in the document already and stays as it is
};

// "Add to document": the named standards of the library become standards of the document. Every
// one is read first, so a standard that is missing or unreadable adds none of them.
LibraryResult<LibraryAddCounts> library_add_to_document(LibraryStore& store, Document& doc,
                                                        std::span<const std::string> names);

struct LibrarySaveCounts {
    int saved = 0;      // a new version was added
    int unchanged = 0;  // the library held the same already
};

// "Save standards to library": every standard of the document in one transaction (all or none),
// the index of the document's condition kept current with them.
LibraryResult<LibrarySaveCounts> library_save_document(LibraryStore& store, const Document& doc);

// The status line after a save: "3 saved, 1 unchanged".
std::string library_save_status(const LibrarySaveCounts& counts);
// The status line after an add: "2 added, 1 already in the document".
std::string library_add_status(const LibraryAddCounts& counts);

// Follows the readings for an open Library window: the end of a sample's reading arms it, and the
// refresh after that reading hands over, once, the spectrum to search the nearest standards with
// (the document's current sample, which the reading has just become).
class LibraryReadingFollower {
public:
    // A reading (or an averaging run) of `m` was closed.
    void reading_closed(const Measurement& m);
    // After the reading's refresh: the sample spectrum to search with, or nullptr when no sample
    // reading is pending, the window is closed or there is no current sample. Disarms.
    const SpectrumRecord* take(const Collections& collections, bool window_open);

private:
    bool armed_ = false;
};
