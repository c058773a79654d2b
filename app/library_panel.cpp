/*
 * Turns library store results into the Library window's list rows and carries out its document
 * actions, with no Qt types involved. A search by name walks the store's whole list and decodes
 * each standard for its L*a*b*; a search by colour passes to the store's nearest query and formats
 * the distances it returns. Adding to the document reads every named standard before any is
 * adopted, and saving hands all of the document's standards to one store save after the condition
 * index is brought up to date. LibraryReadingFollower keeps one flag, set by a closed sample
 * reading and cleared by the next take.
 */
#include "app/library_panel.h"

#include "base/encoding.h"
#include "base/number_text.h"
#include "base/text_case.h"
#include "base/text_catalogue.h"
#include "library/standard_codec.h"
#include "recipe/colorant_db.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Non-finite values become an empty cell instead of text; finite ones become fixed-point text with
// precision decimals.
std::string number(double v, int precision)
{
    return std::isfinite(v) ? format_fixed(v, precision) : std::string();
}

// Every colour cell goes through number(), so a Lab with non-finite components leaves its cells
// blank while the other cells of the row still fill.
void put_lab(LibraryRow& row, const Lab& lab)
{
    row.L = number(lab.L, 2);
    row.a = number(lab.a, 2);
    row.b = number(lab.b, 2);
}

} // namespace

// Only these three fields of the document's conditions go into the library condition; nothing else
// from them reaches a search or the index.
LibraryCondition library_document_condition(const Document& doc)
{
    const ColourConditions cc = doc.conditions();
    return {cc.illuminant, cc.observer, cc.weighting};
}

// Rows keep the order of found, one row per entry; reserve sizes the vector once because the count
// is known in advance.
std::vector<LibraryRow> library_rows(std::span<const NearestStandard> found)
{
    std::vector<LibraryRow> rows;
    rows.reserve(found.size());
    for (const NearestStandard& n : found) {
        LibraryRow row;
        row.name = n.name;
        row.delta_e = number(n.delta_e, 2);
        put_lab(row, n.lab);
        row.source = n.source;
        rows.push_back(std::move(row));
    }
    return rows;
}

LibraryResult<std::vector<LibraryRow>> library_search_name(LibraryStore& store, std::u16string_view text,
                                                           const LibraryCondition& condition)
{
    // The whole list is read and filtered here, so the cost grows with the size of the library,
    // not with the number of matches.
    LibraryResult<std::vector<StandardEntry>> entries = store.list();
    if (!entries.ok())
        return entries.status;
    std::vector<LibraryRow> rows;
    for (const StandardEntry& e : *entries) {
        // Entry names are UTF-8 and the typed text is UTF-16, so each name is converted before the
        // case-insensitive substring test; an empty text skips the test and every entry passes.
        if (!text.empty() && find_ignoring_case(utf8_to_utf16(e.name), text) == std::u16string_view::npos)
            continue;
        LibraryRow row;
        row.name = e.name;
        // The source column shows the source of the entry's current version.
        row.source = e.current.source;
        // Without colorants: the colour is all the row needs.
        if (const LibraryResult<MeasurementPtr> m = standard_decode(e.data, nullptr); m.ok())
            put_lab(row, library_standard_lab(**m, condition));
        rows.push_back(std::move(row));
    }
    return rows;
}

LibraryResult<std::vector<LibraryRow>> library_search_nearest(LibraryStore& store, const SpectrumRecord& sample,
                                                              const LibraryCondition& condition, int count)
{
    // SearchFormula{} takes the default formula; a failed query returns only its status, with no
    // partial rows.
    const LibraryResult<std::vector<NearestStandard>> found = store.nearest(sample, condition, SearchFormula{}, count);
    if (!found.ok())
        return found.status;
    return library_rows(*found);
}

LibraryResult<LibraryAddCounts> library_add_to_document(LibraryStore& store, Document& doc,
                                                        std::span<const std::string> names)
{
    Collections& c = doc.collections();
    LibraryAddCounts counts;
    std::vector<MeasurementPtr> read;
    // First pass only reads: any failed lookup or decode returns before the document is touched,
    // so one bad name adds nothing at all.
    for (const std::string& name : names) {
        // A name already among the document's standards is counted as kept and is not fetched from
        // the store.
        if (c.find_standard(utf8_to_utf16(name))) {
            ++counts.kept;
            continue;
        }
        const LibraryResult<StandardEntry> entry = store.find(name);
        if (!entry.ok())
            return entry.status;
        LibraryResult<MeasurementPtr> m = standard_decode(entry->data, nullptr);
        // Recipes come along with their colorants; the colorants database (a node of the tree) is
        // made only for a standard that has recipes.
        if (m.ok() && standard_changes(entry->data, standard_encode(**m)).find("recipes") != std::string::npos)
            m = standard_decode(entry->data, colorant_db_get());
        // The store's error code is kept and the standard's name is put in quotes before its
        // message, as "\"Red 12\": " followed by the message.
        if (!m.ok())
            return LibraryStatus::failure(m.status.code, "\"" + name + "\": " + m.status.message);
        read.push_back(std::move(*m));
    }
    // Second pass, with every standard read: only now is the document changed.
    for (MeasurementPtr& m : read) {
        // Two chosen rows of one name: the second finds the first already there.
        if (c.find_standard(name_view(m->header.name))) {
            ++counts.kept;
            continue;
        }
        // Taken over whole: a copy would count each recipe's colorant uses twice.
        if (!c.adopt_measurement(std::move(m), MeasurementKind::Standard, nullptr))
            return LibraryStatus::failure(LibraryError::Database, "out of memory");
        ++counts.added;
    }
    // Only a real addition sets the modified mark; an add where every name was kept leaves the
    // mark as it was.
    if (counts.added > 0)
        c.mark_modified();
    return counts;
}

LibraryResult<LibrarySaveCounts> library_save_document(LibraryStore& store, const Document& doc)
{
    std::vector<const Measurement*> standards;
    for (const Measurement* m : doc.collections().standards())
        standards.push_back(m);
    // No standards: zero counts are returned without touching the index or the store.
    if (standards.empty())
        return LibrarySaveCounts{};
    // The index is brought up to date first, so a failure there stops before anything is saved.
    if (LibraryStatus s = store.index_condition(library_document_condition(doc)); !s.ok())
        return s;
    SaveNote note;
    // The note records the document's file as the source of the saved versions.
    note.source = doc.file();
    const LibraryResult<std::vector<SaveOutcome>> saved = store.save(standards, note);
    if (!saved.ok())
        return saved.status;
    LibrarySaveCounts counts;
    for (const SaveOutcome& o : *saved)
        ++(o.changed ? counts.saved : counts.unchanged);
    return counts;
}

std::string library_save_status(const LibrarySaveCounts& counts)
{
    // The catalogue text takes the saved count as its first value and the unchanged count as its
    // second.
    return text_filled("LibrarySaved", {std::to_string(counts.saved), std::to_string(counts.unchanged)});
}

std::string library_add_status(const LibraryAddCounts& counts)
{
    return text_filled("LibraryAdded", {std::to_string(counts.added), std::to_string(counts.kept)});
}

void LibraryReadingFollower::reading_closed(const Measurement& m)
{
    // Only a sample's reading arms the follower; closing a standard's reading leaves the flag as
    // it was, armed or not.
    if (m.header.kind == MeasurementKind::Sample)
        armed_ = true;
}

const SpectrumRecord* LibraryReadingFollower::take(const Collections& collections, bool window_open)
{
    // std::exchange clears the flag on every call, so a reading is handed over at most once, even
    // when the window was closed and nothing was returned.
    if (!std::exchange(armed_, false) || !window_open)
        return nullptr;
    const SpectrumRecord* s = collections.current_sample();
    // The current sample must be a spectrum whose owner is a Sample measurement; a spectrum
    // without an owner, or owned by a standard, gives nullptr.
    if (!s || !s->header.owner || s->header.owner->header.kind != MeasurementKind::Sample)
        return nullptr;
    return s;
}
