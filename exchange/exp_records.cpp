#include "exchange/exp_records.h"

#include "base/encoding.h"
#include "base/log.h"
#include "exchange/exp_bytes.h"
#include "measure/measurement.h"

#include <algorithm>
#include <bit>

namespace {

constexpr size_t kSlotsAfter = 44;  // the segment's own header; one record size follows it
constexpr uint8_t kDeleted = 0x80;  // top bit of a slot's first byte
constexpr int kGridPoints = 40;     // 360 to 750 nm by 10 nm

struct Columns {
    const ExpColumn* spectral = nullptr;
    const ExpColumn* type = nullptr;
    const ExpColumn* mode = nullptr;
    const ExpColumn* inform = nullptr;
};

ExpError find_columns(const ExpLayout& layout, Columns& c)
{
    if (!layout.find("NAME"))
        return ExpError::NoName;
    c.spectral = layout.find("SPECTRAL");
    if (!c.spectral)
        return ExpError::NoSpectral;
    if (c.spectral->count > 0 && c.spectral->element_size != sizeof(float)) {
        log_printf("HF: column 'SPECTRAL' has elements of %u bytes\n", c.spectral->element_size);
        return ExpError::SpectralNotFloats;
    }
    c.type = layout.find("TYPE");
    if (!c.type)
        return ExpError::NoType;
    c.mode = layout.find("MODE");
    if (!c.mode)
        return ExpError::NoMode;
    c.inform = layout.find("INFORM");
    return ExpError::None;
}

// The column's bytes in a record, as text up to the first zero.
std::string_view column_text(std::span<const uint8_t> record, const ExpColumn& c)
{
    const auto* p = reinterpret_cast<const char*>(record.data() + c.offset);
    const size_t n = static_cast<size_t>(c.size());
    return std::string_view(p, std::find(p, p + n, '\0') - p);
}

ExpEntry entry_of(std::span<const uint8_t> record, const Columns& c)
{
    ExpEntry e;
    e.name = cp1251_to_utf16(column_text(record, *c.type).substr(0, kNameCapacity - 1));
    e.values.resize(c.spectral->count);
    for (size_t i = 0; i < e.values.size(); ++i) {
        uint32_t bits = 0;
        for (size_t k = 0; k < 4; ++k)
            bits |= uint32_t{record[c.spectral->offset + 4 * i + k]} << (8 * k);
        e.values[i] = static_cast<double>(std::bit_cast<float>(bits)) * 0.01;
    }
    e.mode = exp_mode(column_text(record, *c.mode));
    if (c.inform)
        e.recipe = exp_recipe_components(column_text(record, *c.inform));
    return e;
}

} // namespace

ExpError exp_read_records(std::span<const uint8_t> file, const ExpDescriptor& descriptor, const ExpLayout& layout,
                          std::vector<ExpEntry>& out)
{
    const ExpBytes b(file);
    const uint64_t segment = uint64_t{kExpItemsOffset} + descriptor.segment_size;
    if (segment + 16 > file.size()) {
        log_printf("HF: the records segment would start at %llu, past the %zu bytes of the file\n",
                   static_cast<unsigned long long>(segment), file.size());
        return ExpError::RecordsOutside;
    }
    log_printf("HF: Enabled:       %d\n", static_cast<int32_t>(b.u32_at(segment + 4)));
    log_printf("HF: Deleted:       %d\n", static_cast<int32_t>(b.u32_at(segment + 12)));

    Columns c;
    if (const ExpError e = find_columns(layout, c); e != ExpError::None)
        return e;
    if (c.spectral->count != kGridPoints)
        log_printf("HF: column 'SPECTRAL' holds %u values per record for the %d points of 360-750 nm\n",
                   c.spectral->count, kGridPoints);

    const uint64_t size = layout.record_size();
    // Every column lies inside the record by construction of the layout; the walk keeps every
    // record inside the file.
    for (uint64_t slot = segment + kSlotsAfter + size; slot <= file.size() && size <= file.size() - slot; slot += size) {
        const std::span<const uint8_t> record = file.subspan(slot, size);
        if (record[0] & kDeleted)
            continue;
        out.push_back(entry_of(record, c));
    }
    return ExpError::None;
}
