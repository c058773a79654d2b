// Feeds arbitrary bytes to the CxF reader, checks that a failed read took nothing, that what a
// read put into the collections keeps every capacity of the records, and that the version 2 and
// CxF 3 documents written from it read back without error.
#include "base/host_services.h"
#include "base/recording_host.h"
#include "collections/collections.h"
#include "fuzz_document.h"
#include "exchange/cxf2_writer.h"
#include "exchange/cxf3_writer.h"
#include "exchange/cxf_reader.h"
#include "measure/measurement.h"
#include "recipe/colorant_db.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

// A text field holds less than its capacity: the reader cut what was longer.
template <typename Field>
bool terminated(const Field& field, size_t capacity = Field::capacity)
{
    return field.size() < capacity;
}

void check(const Measurement& m)
{
    if (m.spectrum_count() < 0 || m.spectrum_count() > kMaxSpectra || m.recipe_count() < 0 || m.recipe_count() > kMaxRecipes ||
        m.custom_value_count < 0 || m.custom_value_count > kMaxCustomValues)
        __builtin_trap();
    if (!terminated(m.header.name, kNameCapacity) || !terminated(m.comment, kCommentCapacity) ||
        !terminated(m.manufacturer, kNameCapacity) || !terminated(m.model, kNameCapacity) ||
        !terminated(m.serial_number, kTextCapacity))
        __builtin_trap();
    for (int i = 0; i < m.spectrum_count(); ++i) {
        const SpectrumRecord* s = m.spectra[i];
        if (!s || s->header.owner != &m || s->point_count < 2 || s->point_count > kMaxPoints ||
            !terminated(s->header.name, kNameCapacity) || !terminated(s->geometry_text, kTextCapacity))
            __builtin_trap();
    }
    for (int i = 0; i < m.recipe_count(); ++i) {
        const Recipe* r = m.recipes[i];
        if (!r || r->component_count < 0 || r->component_count > kMaxComponents ||
            (r->substrate && r->substrate->header.owner != &m))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    set_host(std::make_unique<RecordingHost>(false, false));  // no message boxes on stderr
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Collections& c = fuzz_document().collections();
    c.reset();
    if (!CxfReader(c).read_bytes(std::string_view(reinterpret_cast<const char*>(data), size)).ok()) {
        // Nothing of a file that failed is taken.
        if (!c.standards().empty() || !c.samples().empty() || colorant_db())
            __builtin_trap();
        c.reset();
        return 0;
    }
    for (const Measurement* m : c.standards())
        check(*m);
    for (const Measurement* m : c.samples()) {
        check(*m);
        if (m->linked_standard && !c.holds(m->linked_standard))
            __builtin_trap();
    }
    if (const ColorantDatabase* db = colorant_db(); db && (db->count < 0 || db->count > kMaxColorants))
        __builtin_trap();

    CxfWriteOptions options;
    options.now = 1700000000;
    // CxF 3 carries no colorants: a file of colorants alone gives it nothing to read back.
    const bool measurements = !c.standards().empty() || !c.samples().empty();
    const std::string v2 = cxf2_document(c, "fuzz.cxf", nullptr, options).text;
    const std::string v3 = measurements ? cxf3_document(c, nullptr, options).text : std::string();
    for (const std::string* text : {&v2, &v3}) {
        if (text->empty())
            continue;
        c.reset();
        if (!CxfReader(c).read_bytes(*text).ok())
            __builtin_trap();
    }
    c.reset();
    return 0;
}
