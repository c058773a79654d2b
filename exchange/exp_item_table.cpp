#include "exchange/exp_item_table.h"

#include "base/log.h"
#include "exchange/exp_bytes.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr size_t kLogText = 261;     // texts are cut to this for the log
constexpr size_t kMaxColumnName = 255;
constexpr size_t kMinItemBytes = 44;  // fewer than any item takes: the reserve is only a hint

struct Version {
    bool zero_terminated;  // texts end with a zero instead of starting with their length
    bool extended;         // minor version above 3: longer prelude, a second unknown text, a further word per item
};

// A text of the table's prelude: its length in `length_bytes` bytes, the text and a zero byte; or
// zero-terminated.
std::string_view prelude_text(ExpBytes& b, const Version& v, size_t length_bytes)
{
    if (v.zero_terminated)
        return b.zero_terminated();
    const size_t n = length_bytes == 1 ? b.u8() : b.u16();
    const std::string_view t = b.text(n);
    b.skip(1);
    return t;
}

void log_text(const char* label, std::string_view t)
{
    log_printf("HF: %s\"%.*s\"\n", label, static_cast<int>(std::min(t.size(), kLogText)), t.data());
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

const ExpColumn* ExpLayout::find(std::string_view name) const
{
    for (const ExpColumn& c : columns)
        if (c.name.size() == name.size() &&
            std::equal(c.name.begin(), c.name.end(), name.begin(), [](char a, char b) { return lower(a) == lower(b); }))
            return &c;
    return nullptr;
}

ExpError exp_read_item_table(std::span<const uint8_t> table, const ExpDescriptor& descriptor, ExpLayout& out)
{
    const Version v{descriptor.major > 9, descriptor.minor > 3};
    ExpBytes b(table, v.extended ? 34 : 18);
    log_text("File name:     ", prelude_text(b, v, 1));
    log_text("Description:   ", prelude_text(b, v, 2));
    log_text("File ext:      ", prelude_text(b, v, 2));
    log_text("Unknown:       ", prelude_text(b, v, 2));
    if (v.extended)
        log_text("Unknown:       ", prelude_text(b, v, 2));
    const size_t flags_at = b.position();
    const uint8_t flags = b.u8();
    const uint8_t encryption = b.u8();
    b.seek(flags_at + 7);
    const uint16_t items = b.u16();
    if (!b.ok())
        return ExpError::ItemTableCut;
    log_printf("HF: Flags:         0x%02X\n", flags);
    log_printf("HF: Encryption:    0x%02X\n", encryption);
    log_printf("HF: Items count:   %u\n", items);
    b.seek(flags_at + 13);

    out.columns.clear();
    out.columns.reserve(std::min<size_t>(items, table.size() / kMinItemBytes));
    for (unsigned i = 0; i < items; ++i) {
        ExpColumn c;
        std::string_view name;
        if (v.zero_terminated) {
            name = b.zero_terminated();
        } else {
            name = b.text(b.u8());
            b.skip(1);
        }
        c.name.assign(name.substr(0, kMaxColumnName));
        const size_t at = b.position();
        c.type = b.u16_at(at);
        c.storage = b.u16_at(at + 2);
        c.flag = b.u16_at(at + 37);
        b.seek(at + 39);
        if (v.extended)
            c.unknown = b.u16();
        c.count = b.u8();
        c.element_size = b.u16();
        c.id = b.u16();
        b.skip(c.count);
        if (!b.ok() || !b.holds(at, 39)) {
            log_printf("HF: the item table ends inside item %u of %u\n", i + 1, items);
            return ExpError::ItemTableCut;
        }
        out.columns.push_back(std::move(c));
    }

    uint64_t elements = 0, data = 0;
    for (ExpColumn& c : out.columns) {
        c.offset = data;
        data += c.size();
        elements += c.count;
    }
    out.header_size = elements == 0 ? 8 : 8 + ((elements - 1) / 8 + 1);
    out.data_size = data;
    for (ExpColumn& c : out.columns)
        c.offset += out.header_size;

    log_printf("HF:      Name      Type Stor Flag Unkn  Size    Id   Off\n");
    log_printf("HF: ------------------------------------------------------\n");
    for (const ExpColumn& c : out.columns) {
        std::string shown = c.name;
        if (c.count > 1)
            shown += "[" + std::to_string(c.count) + "]";
        log_printf("HF: %-14s %04X %04X %04X %04X %5u %5u %5u\n", shown.c_str(), c.type, c.storage, c.flag,
                   c.unknown, c.element_size, c.id, static_cast<unsigned>(c.offset));
    }
    log_printf("HF: Record header: %d bytes\n", static_cast<int>(out.header_size));
    log_printf("HF: Record data:   %lld bytes\n", static_cast<long long>(out.data_size));
    log_printf("HF: Record size:   %lld bytes\n", static_cast<long long>(out.record_size()));
    return ExpError::None;
}
