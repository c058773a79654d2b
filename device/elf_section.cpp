#include "device/elf_section.h"

#include <cstring>

namespace {

// ELF constants (System V ABI).
constexpr uint8_t kMagic[4] = {0x7f, 'E', 'L', 'F'};
constexpr int kClass32 = 1, kClass64 = 2;
constexpr int kDataLittle = 1, kDataBig = 2;
constexpr uint16_t kTypeShared = 3;        // ET_DYN
constexpr uint32_t kSectionNoBits = 8;     // SHT_NOBITS
constexpr uint16_t kExtendedIndex = 0xffff;  // SHN_XINDEX

// Reads fixed-width integers of the image's class and byte order, each one range-checked.
class Reader {
public:
    Reader(std::span<const uint8_t> image, bool wide, bool big) : image_(image), wide_(wide), big_(big) {}

    bool wide() const { return wide_; }

    bool u16(uint64_t at, uint16_t& out) const { return read(at, 2, out); }
    bool u32(uint64_t at, uint32_t& out) const { return read(at, 4, out); }
    // An address-sized field: 4 bytes in a 32-bit file, 8 in a 64-bit one.
    bool word(uint64_t at, uint64_t& out) const
    {
        if (wide_)
            return read(at, 8, out);
        uint32_t v;
        if (!read(at, 4, v))
            return false;
        out = v;
        return true;
    }

private:
    template <typename T>
    bool read(uint64_t at, unsigned bytes, T& out) const
    {
        if (at > image_.size() || image_.size() - at < bytes)
            return false;
        uint64_t v = 0;
        for (unsigned i = 0; i < bytes; ++i) {
            const unsigned shift = big_ ? 8 * (bytes - 1 - i) : 8 * i;
            v |= uint64_t{image_[at + i]} << shift;
        }
        out = static_cast<T>(v);
        return true;
    }

    std::span<const uint8_t> image_;
    bool wide_;
    bool big_;
};

// Field offsets of the file header and of a section header, by class.
struct Layout {
    uint64_t shoff, shentsize, shnum, shstrndx;  // in the file header
    uint64_t name, type, offset, size, link;     // in a section header
    uint64_t min_entsize;
};
constexpr Layout kLayout32{0x20, 0x2e, 0x30, 0x32, 0x00, 0x04, 0x10, 0x14, 0x18, 0x28};
constexpr Layout kLayout64{0x28, 0x3a, 0x3c, 0x3e, 0x00, 0x04, 0x18, 0x20, 0x28, 0x40};

struct SectionHeader {
    uint32_t name = 0, type = 0, link = 0;
    uint64_t offset = 0, size = 0;
};

bool read_section(const Reader& r, const Layout& l, uint64_t at, SectionHeader& s)
{
    return r.u32(at + l.name, s.name) && r.u32(at + l.type, s.type) && r.word(at + l.offset, s.offset) &&
           r.word(at + l.size, s.size) && r.u32(at + l.link, s.link);
}

bool in_image(std::span<const uint8_t> image, uint64_t offset, uint64_t size)
{
    return offset <= image.size() && size <= image.size() - offset;
}

ElfSection fault(ElfFault f)
{
    ElfSection s;
    s.fault = f;
    return s;
}

} // namespace

ElfSection elf_find_section(std::span<const uint8_t> image, std::string_view name)
{
    if (image.size() < 16 || std::memcmp(image.data(), kMagic, 4) != 0)
        return fault(ElfFault::NotElf);
    const int cls = image[4], data = image[5];
    if ((cls != kClass32 && cls != kClass64) || (data != kDataLittle && data != kDataBig))
        return fault(ElfFault::NotElf);
    const Reader r(image, cls == kClass64, data == kDataBig);
    const Layout& l = r.wide() ? kLayout64 : kLayout32;

    uint16_t type = 0, entsize = 0, count16 = 0, strndx16 = 0;
    uint64_t shoff = 0;
    if (!r.u16(0x10, type) || !r.word(l.shoff, shoff) || !r.u16(l.shentsize, entsize) ||
        !r.u16(l.shnum, count16) || !r.u16(l.shstrndx, strndx16))
        return fault(ElfFault::Malformed);
    if (type != kTypeShared)
        return fault(ElfFault::NotSharedObject);
    if (shoff == 0)
        return fault(ElfFault::NoSection);
    if (entsize < l.min_entsize)
        return fault(ElfFault::Malformed);

    // Section 0 holds the real count and string-table index when they do not fit the header.
    SectionHeader first;
    if (!in_image(image, shoff, entsize) || !read_section(r, l, shoff, first))
        return fault(ElfFault::Malformed);
    const uint64_t count = count16 != 0 ? count16 : first.size;
    const uint64_t strndx = strndx16 == kExtendedIndex ? first.link : strndx16;
    if (count == 0 || count > image.size() / entsize || !in_image(image, shoff, count * entsize))
        return fault(ElfFault::Malformed);
    if (strndx >= count)
        return fault(ElfFault::Malformed);

    SectionHeader names;
    if (!read_section(r, l, shoff + strndx * entsize, names) || names.type == kSectionNoBits ||
        !in_image(image, names.offset, names.size))
        return fault(ElfFault::Malformed);
    const std::span<const uint8_t> strings = image.subspan(names.offset, names.size);

    for (uint64_t i = 1; i < count; ++i) {
        SectionHeader s;
        if (!read_section(r, l, shoff + i * entsize, s))
            return fault(ElfFault::Malformed);
        // The name must end inside the string table.
        if (s.name >= strings.size() || strings.size() - s.name <= name.size())
            continue;
        if (std::memcmp(strings.data() + s.name, name.data(), name.size()) != 0 ||
            strings[s.name + name.size()] != 0)
            continue;
        if (s.type == kSectionNoBits || s.size == 0)
            return fault(ElfFault::NoSection);
        if (!in_image(image, s.offset, s.size))
            return fault(ElfFault::Malformed);
        ElfSection found;
        found.offset = static_cast<size_t>(s.offset);
        found.size = static_cast<size_t>(s.size);
        return found;
    }
    return fault(ElfFault::NoSection);
}

const char* elf_fault_text(ElfFault f)
{
    switch (f) {
    case ElfFault::None: return "ok";
    case ElfFault::NotElf: return "not a shared object";
    case ElfFault::NotSharedObject: return "not a shared object";
    case ElfFault::Malformed: return "damaged ELF file";
    case ElfFault::NoSection: return "no signature section";
    }
    return "unknown";
}
