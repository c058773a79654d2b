// Feeds arbitrary bytes to the EXP reader three ways: as a whole file; as an unpacked item table
// and records segment wrapped in a valid header with a correct checksum (so that the table and
// the record walk are reached without solving the scrambling and the checksum); and as an LZW code
// stream. Checks that a failure leaves the collections empty and that what was imported keeps
// every capacity of the records.
#include "../exp_builder.h"

#include "base/host_services.h"
#include "base/recording_host.h"
#include "collections/collections.h"
#include "fuzz_document.h"
#include "exchange/exp_lzw.h"
#include "exchange/exp_reader.h"
#include "measure/measurement.h"
#include "recipe/colorant_db.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// A text field holds less than its capacity: the reader cut what was longer.
template <typename Field>
bool terminated(const Field& field, size_t capacity = Field::capacity)
{
    return field.size() < capacity;
}

void check(const Measurement& m)
{
    if (m.spectrum_count() != 1 || m.recipe_count() < 0 || m.recipe_count() > 1 || !terminated(m.header.name))
        __builtin_trap();
    const SpectrumRecord* s = m.spectra[0];
    if (!s || s->header.owner != &m || s->point_count < 0 || s->point_count > 255 || !terminated(s->header.name))
        __builtin_trap();
    for (int i = 0; i < m.recipe_count(); ++i) {
        const Recipe* r = m.recipes[i];
        if (!r || r->component_count < 1 || r->component_count > kMaxComponents)
            __builtin_trap();
        for (int k = 0; k < r->component_count; ++k)
            if (!r->components[k].colorant)
                __builtin_trap();
    }
}

void read_and_check(const uint8_t* data, size_t size)
{
    Collections& c = fuzz_document().collections();
    c.reset();
    const Result result = ExpReader(c).read_bytes(std::span(data, size));
    if (!result.ok() && (!c.standards().empty() || colorant_db()))
        __builtin_trap();  // a failure must leave the collections as they were
    for (const Measurement* m : c.standards())
        check(*m);
    if (const ColorantDatabase* db = colorant_db(); db && (db->count < 0 || db->count > kMaxColorants))
        __builtin_trap();
    c.reset();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    set_host(std::make_unique<RecordingHost>(false, false));  // no message boxes on stderr
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    read_and_check(data, size);

    // The bytes as the item table (its first bytes choose the version) and, after the segment's
    // header, as the records.
    exp_build::Bytes table(data, data + size);
    exp_build::set_checksum(table);
    exp_build::Bytes packed = {0};
    exp_build::put32(packed, static_cast<uint32_t>(table.size()));
    packed.insert(packed.end(), table.begin(), table.end());
    exp_build::Bytes records(44, 0);
    records.insert(records.end(), data, data + size);
    const uint16_t minor = size > 2 ? data[2] % 8 : 4;
    const uint16_t major = size > 3 ? data[3] % 16 : 9;
    const exp_build::Bytes file = exp_build::assemble(packed, records, minor, major);
    read_and_check(file.data(), file.size());

    std::vector<uint8_t> out;
    if (exp_lzw_decode(std::span(data, size), size_t{1} << 20, out) == LzwStatus::Done && out.size() > (size_t{1} << 20))
        __builtin_trap();
    return 0;
}
