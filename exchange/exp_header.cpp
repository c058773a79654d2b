#include "exchange/exp_header.h"

#include "base/log.h"
#include "exchange/exp_bytes.h"
#include "exchange/exp_unscramble.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr uint32_t kSignature = 0x00534350;  // "PCS" and a zero byte
constexpr uint32_t kFicType = 0x00070001;
constexpr size_t kDescriptorOffset = 90;
constexpr size_t kDescriptorSize = 24;

// A zero-terminated text of the field [offset, end), cut at the field's end.
std::string field_text(std::span<const uint8_t> file, size_t offset, size_t end)
{
    std::string out;
    for (size_t i = offset; i < end && file[i] != 0; ++i)
        out += static_cast<char>(file[i]);
    return out;
}

} // namespace

ExpError exp_read_header(std::span<const uint8_t> file, ExpDescriptor& out)
{
    log_printf("HF: \n");
    log_printf("HF: ----- File header ------\n");
    const ExpBytes b(file);
    if (!b.holds(0, 4) || b.u32_at(0) != kSignature)
        return ExpError::NoPcs;
    log_printf("HF: Header size:   %d bytes\n", static_cast<int32_t>(b.u32_at(4)));
    if (!b.holds(8, 4) || b.u32_at(8) != kFicType)
        return ExpError::NotFic;
    log_printf("HF: Type:          0x%08X\n", b.u32_at(8));
    if (file.size() < kExpItemsOffset) {
        log_printf("HF: the file holds %zu bytes, fewer than the %zu of the header\n", file.size(), kExpItemsOffset);
        return ExpError::HeaderCut;
    }
    log_printf("HF: Version:       %d\n", b.u8_at(14));
    log_printf("HF: LangID:        0x%04X\n", b.u16_at(18));
    log_printf("HF: Analysis GUID: %s\n", field_text(file, 20, 53).c_str());
    log_printf("HF: File GUID:     %s\n", field_text(file, 53, 86).c_str());
    log_printf("HF: unk:           0x%02X\n", b.u8_at(86));
    log_printf("HF: Flags:         0x%02X\n", b.u8_at(87));
    log_printf("HF: Encryption:    0x%02X\n", b.u8_at(88));
    log_printf("HF: Compression:   0x%02X\n", b.u8_at(89));

    std::array<uint8_t, kDescriptorSize> d{};
    std::copy_n(file.begin() + kDescriptorOffset, kDescriptorSize, d.begin());
    exp_unscramble(d);
    const ExpBytes db(d);
    out.minor = db.u16_at(0);
    out.major = db.u16_at(2);
    out.generation = db.u32_at(4);
    out.segment_size = db.u32_at(8);
    out.data_size = db.u32_at(12);
    log_printf("HF: Version:       %d.%d\n", out.major, out.minor);
    log_printf("HF: Generation:    %d\n", static_cast<int32_t>(out.generation));
    log_printf("HF: Segment size:  %d\n", static_cast<int32_t>(out.segment_size));
    log_printf("HF: Data size:     %d\n", static_cast<int32_t>(out.data_size));
    if (out.data_size > file.size() - kExpItemsOffset)
        return ExpError::HeaderTooLarge;
    return ExpError::None;
}
