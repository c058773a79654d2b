// Finding a named section in an ELF file held in memory, for the driver signature: where its
// bytes lie in the file. Reads 32- and 64-bit files of either byte order and trusts nothing in
// them: every offset, size and count is checked against the image before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

enum class ElfFault {
    None,
    NotElf,           // no ELF identification, or an unknown class or byte order
    NotSharedObject,  // an ELF file of another type (executable, object file, core)
    Malformed,        // a header, table or name runs outside the image
    NoSection,        // no section of that name (or one without bytes in the file)
};

struct ElfSection {
    ElfFault fault = ElfFault::None;
    size_t offset = 0;  // of the section's bytes in the image
    size_t size = 0;
};

// The first section named `name` in `image`, which must be a shared object (ET_DYN).
ElfSection elf_find_section(std::span<const uint8_t> image, std::string_view name);
// A short English text for a fault ("not a shared object", ...).
const char* elf_fault_text(ElfFault fault);
