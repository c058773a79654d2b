#include "exchange/exp_items_data.h"

#include "base/log.h"
#include "exchange/exp_bytes.h"
#include "exchange/exp_lzw.h"
#include "exchange/exp_unscramble.h"

#include <algorithm>
#include <new>

namespace {

constexpr uint8_t kStored = 0;
constexpr uint8_t kLzw = 4;
constexpr size_t kStoredStart = 5;
constexpr size_t kLzwStart = 11;
// What is reserved before decoding: an item table is a few kilobytes, and a size announced by a
// damaged file must not allocate by itself.
constexpr size_t kReserve = size_t{1} << 20;

ExpError unpack(std::span<const uint8_t> data, std::vector<uint8_t>& table)
{
    const ExpBytes b(data);
    const uint8_t kind = b.u8_at(0);
    log_printf("HF: LZW version:   %d\n", kind);
    if (data.empty() || (kind != kStored && kind != kLzw))
        return ExpError::Lzw;

    const size_t start = kind == kStored ? kStoredStart : kLzwStart;
    const uint32_t packed = b.u32_at(1);
    const uint32_t expected = kind == kStored ? packed : b.u32_at(5);
    log_printf("HF: Compressed:    %d bytes\n", static_cast<int32_t>(packed + start));
    log_printf("HF: Uncompressed:  %d bytes\n", static_cast<int32_t>(expected));
    // The packed bytes the data really holds: a size past its end takes what is there.
    const size_t available = data.size() > start ? data.size() - start : 0;
    const std::span<const uint8_t> input =
        data.subspan(std::min(start, data.size()), std::min<size_t>(packed, available));

    table.reserve(std::min<size_t>(expected, kReserve));
    if (kind == kStored) {
        table.assign(input.begin(), input.begin() + std::min<size_t>(input.size(), expected));
    } else if (exp_lzw_decode(input, expected, table) == LzwStatus::BadCode) {
        log_printf("HF: LZW code stream broken after %zu of %u bytes\n", table.size(), expected);
        return ExpError::Lzw;
    }
    if (table.size() < expected)
        log_printf("HF: Decompressed:  %d out of %d bytes\n", static_cast<int32_t>(table.size()),
                   static_cast<int32_t>(expected));
    return ExpError::None;
}

} // namespace

ExpError exp_unpack_items(std::span<const uint8_t> file, const ExpDescriptor& descriptor, std::vector<uint8_t>& table)
{
    table.clear();
    try {
        const std::span<const uint8_t> scrambled = file.subspan(kExpItemsOffset, descriptor.data_size);
        std::vector<uint8_t> data(scrambled.begin(), scrambled.end());
        exp_unscramble(data);
        return unpack(data, table);
    } catch (const std::bad_alloc&) {
        table.clear();
        return ExpError::OutOfMemory;
    }
}
