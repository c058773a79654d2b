#include "exchange/exp_checksum.h"

#include "base/log.h"

uint16_t exp_checksum(std::span<const uint8_t> table)
{
    uint32_t sum = 0;
    for (size_t i = 2; i < table.size(); ++i)
        sum += table[i];
    return static_cast<uint16_t>(sum + (sum >> 16));
}

ExpError exp_verify_checksum(std::span<const uint8_t> table)
{
    const uint16_t data = exp_checksum(table);
    if (table.size() < 2) {
        log_printf("HF: the item table holds %zu bytes, too few for its checksum\n", table.size());
        return ExpError::Checksum;
    }
    const uint16_t stored = static_cast<uint16_t>(table[0] | table[1] << 8);
    if (stored != data) {
        log_printf("HF: Orig checksum: 0x%04X\n", stored);
        log_printf("HF: Data checksum: 0x%04X\n", data);
        return ExpError::Checksum;
    }
    log_printf("HF: Checksum OK:   0x%04X\n", data);
    return ExpError::None;
}
