// The item table of an EXP database: the file's names and its columns, each placed in the
// fixed-size record.
#pragma once

#include "exchange/exp_error.h"
#include "exchange/exp_header.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ExpColumn {
    std::string name;           // up to 255 bytes
    uint16_t type = 0;
    uint16_t storage = 0;
    uint16_t flag = 0;
    uint16_t unknown = 0;       // the further word of tables after minor version 3, else 0
    uint8_t count = 0;          // elements; 0 takes no room in the record
    uint16_t element_size = 0;  // bytes
    uint16_t id = 0;
    uint64_t offset = 0;        // from the start of a record, its header included

    uint64_t size() const { return uint64_t{element_size} * count; }
};

struct ExpLayout {
    std::vector<ExpColumn> columns;
    uint64_t header_size = 0;  // 8, and one bit per element of every column
    uint64_t data_size = 0;
    uint64_t record_size() const { return header_size + data_size; }

    // The column named `name` ignoring ASCII case, first of them, or nullptr.
    const ExpColumn* find(std::string_view name) const;
};

// Parses and logs ("HF: ") the item table unpacked from the items segment, and lays out the
// record. None, or ItemTableCut when the table ends inside a field.
ExpError exp_read_item_table(std::span<const uint8_t> table, const ExpDescriptor& descriptor, ExpLayout& out);
