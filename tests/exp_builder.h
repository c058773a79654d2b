// Builds EXP databases (WinDev HyperFile data files as ColorECSpert keeps them) for the tests and
// the fuzz target: the fixed header, the descriptor and the items segment scrambled with the
// inverse of the reader's unscrambling, the item table stored or LZW-packed behind its checksum,
// and the records segment. A Blueprint describes the file; its fault fields ask for broken ones.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace exp_build {

using Bytes = std::vector<uint8_t>;

// The inverse of exp_unscramble: rotate right by three, then XOR with the key byte of the position.
inline void scramble(uint8_t* p, size_t n)
{
    static constexpr uint8_t kKey[16] = {0x5A, 0xC3, 0x17, 0x8E, 0x21, 0xF4, 0x6B, 0x90,
                                         0x3D, 0xA8, 0x42, 0xE5, 0x0F, 0x76, 0xB9, 0xD1};
    for (size_t i = 0; i < n; ++i)
        p[i] = static_cast<uint8_t>(std::rotr(p[i], 3) ^ kKey[i % 16]);
}

inline void put16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

inline void put32(Bytes& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

inline void set32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// LSB-first codes at the width the decoder will read them with: the encoder follows the
// decoder's dictionary, which lags its own by one entry.
class LzwWriter {
public:
    void emit(unsigned code)
    {
        bits_ |= uint64_t{code} << held_;
        held_ += width_;
        while (held_ >= 8) {
            out_.push_back(static_cast<uint8_t>(bits_));
            bits_ >>= 8;
            held_ -= 8;
        }
        if (code == 0) {
            next_ = 258;
            width_ = 9;
            has_previous_ = false;
        } else if (code != 257) {
            if (has_previous_ && next_ < 65536) {
                ++next_;
                if (width_ < 16 && next_ == (1u << width_))
                    ++width_;
            }
            has_previous_ = true;
        }
    }
    Bytes finish()
    {
        if (held_ > 0)
            out_.push_back(static_cast<uint8_t>(bits_));
        held_ = 0;
        return out_;
    }

private:
    Bytes out_;
    uint64_t bits_ = 0;
    unsigned held_ = 0;
    unsigned width_ = 9;
    unsigned next_ = 258;
    bool has_previous_ = false;
};

// Greedy LZW of `in`: optionally a reset code first and a reset after every `reset_every` codes;
// the end code last unless `end_code` is false.
inline Bytes lzw_encode(const Bytes& in, bool leading_reset = false, size_t reset_every = 0, bool end_code = true)
{
    LzwWriter w;
    if (leading_reset)
        w.emit(0);
    if (!in.empty()) {
        std::unordered_map<uint32_t, unsigned> dict;
        unsigned next = 258;
        unsigned current = in[0] + 1u;
        size_t codes = 0;
        for (size_t i = 1; i < in.size(); ++i) {
            const uint32_t key = current << 8 | in[i];
            if (auto it = dict.find(key); it != dict.end()) {
                current = it->second;
                continue;
            }
            w.emit(current);
            if (reset_every && ++codes % reset_every == 0) {
                w.emit(0);
                dict.clear();
                next = 258;
            } else if (next < 65536) {
                dict[key] = next++;
            }
            current = in[i] + 1u;
        }
        w.emit(current);
    }
    if (end_code)
        w.emit(257);
    return w.finish();
}

struct Column {
    std::string name;
    uint8_t count = 1;
    uint16_t element_size = 1;
    uint16_t type = 0;
    uint16_t id = 0;
};

inline Column text_column(std::string name, uint16_t size) { return {std::move(name), 1, size}; }
inline Column spectral_column(uint8_t count = 40) { return {"SPECTRAL", count, 4}; }

// The four columns the reader needs and the recipe text, with room for a name of 31 bytes.
inline std::vector<Column> standard_columns()
{
    return {text_column("NAME", 32), spectral_column(), text_column("TYPE", 32), text_column("MODE", 8),
            text_column("INFORM", 64)};
}

struct Record {
    bool deleted = false;
    std::map<std::string, Bytes> values;  // column name -> bytes, cut or zero-padded to the column
};

inline Bytes text(std::string_view s)
{
    return Bytes(s.begin(), s.end());
}

inline Bytes floats(const std::vector<float>& v)
{
    Bytes b;
    for (float f : v)
        put32(b, std::bit_cast<uint32_t>(f));
    return b;
}

// A record of the standard columns.
inline Record record(std::string_view type, const std::vector<float>& percent, std::string_view mode,
                     std::string_view inform = {}, bool deleted = false)
{
    Record r;
    r.deleted = deleted;
    r.values["NAME"] = text("n");
    r.values["SPECTRAL"] = floats(percent);
    r.values["TYPE"] = text(type);
    r.values["MODE"] = text(mode);
    if (!inform.empty())
        r.values["INFORM"] = text(inform);
    return r;
}

enum class Packing { Stored, Lzw, LzwWithResets };

struct Blueprint {
    uint16_t minor = 4;
    uint16_t major = 9;
    Packing packing = Packing::Stored;
    std::vector<Column> columns = standard_columns();
    std::vector<Record> records;
    // Faults.
    bool bad_checksum = false;
    std::optional<uint8_t> kind;             // packing kind byte other than the packing's own
    std::optional<uint32_t> data_size;       // the descriptor's data size instead of the real one
    std::optional<uint32_t> segment_size;    // the descriptor's segment size instead of the real one
    uint32_t announce_extra = 0;             // announced unpacked size beyond the real table
    std::optional<size_t> table_cut;         // table bytes kept (before the checksum is set)
    bool scramble = true;                    // false: a file scrambled otherwise than the reader expects
};

inline void put_text(Bytes& b, const Blueprint& s, std::string_view t, int length_bytes)
{
    if (s.major > 9) {
        b.insert(b.end(), t.begin(), t.end());
        b.push_back(0);
        return;
    }
    if (length_bytes == 1)
        b.push_back(static_cast<uint8_t>(t.size()));
    else
        put16(b, static_cast<uint32_t>(t.size()));
    b.insert(b.end(), t.begin(), t.end());
    b.push_back(0);
}

// Stores the checksum of an item table (XORed with `flip`) in its first two bytes.
inline void set_checksum(Bytes& t, uint16_t flip = 0)
{
    uint32_t sum = 0;
    for (size_t i = 2; i < t.size(); ++i)
        sum += t[i];
    const uint16_t check = static_cast<uint16_t>((sum + (sum >> 16)) ^ flip);
    if (t.size() >= 2) {
        t[0] = static_cast<uint8_t>(check);
        t[1] = static_cast<uint8_t>(check >> 8);
    }
}

inline Bytes item_table(const Blueprint& s)
{
    Bytes t(s.minor > 3 ? 34 : 18, 0xEE);
    put_text(t, s, "COLORS", 1);
    put_text(t, s, "Spectra of ColorECSpert", 2);
    put_text(t, s, ".fic", 2);
    put_text(t, s, "unk", 2);
    if (s.minor > 3)
        put_text(t, s, "unk2", 2);
    t.push_back(0x01);  // flags
    t.push_back(0x00);  // encryption
    t.insert(t.end(), 5, 0xEE);
    put16(t, static_cast<uint32_t>(s.columns.size()));
    t.insert(t.end(), 4, 0xEE);
    for (const Column& c : s.columns) {
        if (s.major > 9) {
            t.insert(t.end(), c.name.begin(), c.name.end());
            t.push_back(0);
        } else {
            t.push_back(static_cast<uint8_t>(c.name.size()));
            t.insert(t.end(), c.name.begin(), c.name.end());
            t.push_back(0xEE);
        }
        put16(t, c.type);
        put16(t, 0x0102);  // storage
        for (int i = 0; i < 8; ++i)
            put32(t, 0xEEEEEEEE);
        t.push_back(0xEE);
        put16(t, 0x0010);  // flag
        if (s.minor > 3)
            put16(t, 0xEEEE);
        t.push_back(c.count);
        put16(t, c.element_size);
        put16(t, c.id);
        t.insert(t.end(), c.count, 0xEE);
    }
    if (s.table_cut && *s.table_cut < t.size())
        t.resize(*s.table_cut);
    set_checksum(t, s.bad_checksum ? 1 : 0);
    return t;
}

inline Bytes items_data(const Blueprint& s)
{
    const Bytes table = item_table(s);
    const uint32_t announced = static_cast<uint32_t>(table.size()) + s.announce_extra;
    Bytes d;
    if (s.packing == Packing::Stored) {
        d.push_back(s.kind.value_or(0));
        put32(d, announced);
        d.insert(d.end(), table.begin(), table.end());
    } else {
        const Bytes code = s.packing == Packing::Lzw ? lzw_encode(table) : lzw_encode(table, true, 7);
        d.push_back(s.kind.value_or(4));
        put32(d, static_cast<uint32_t>(code.size()));
        put32(d, announced);
        put16(d, 0);
        d.insert(d.end(), code.begin(), code.end());
    }
    return d;
}

// Offsets of the columns in a record (its header included) and the record size.
struct Layout {
    std::map<std::string, size_t> offset;
    size_t size = 0;
};

inline Layout layout(const Blueprint& s)
{
    size_t elements = 0, data = 0;
    for (const Column& c : s.columns)
        elements += c.count;
    const size_t header = elements == 0 ? 8 : 8 + (elements - 1) / 8 + 1;
    Layout l;
    for (const Column& c : s.columns) {
        l.offset.emplace(c.name, header + data);
        data += size_t{c.element_size} * c.count;
    }
    l.size = header + data;
    return l;
}

// A whole file around items-segment data (scrambled here unless `scramble` is false) and the
// records segment from its 44-byte header on.
inline Bytes assemble(Bytes data, const Bytes& records, uint16_t minor, uint16_t major, bool compressed = false,
                      std::optional<uint32_t> data_size = {}, std::optional<uint32_t> segment_size = {},
                      bool scramble_items = true)
{
    Bytes f(114, 0);
    std::memcpy(f.data(), "PCS", 4);
    set32(f, 4, 114);
    set32(f, 8, 0x00070001);
    f[14] = 7;
    f[18] = 0x19;
    f[19] = 0x04;
    std::memcpy(f.data() + 20, "{AN-GUID}", 9);
    std::memcpy(f.data() + 53, "{FILE-GUID}", 11);
    f[87] = 0x01;
    f[89] = compressed ? 1 : 0;

    const uint32_t segment = static_cast<uint32_t>((data.size() + 15) / 16 * 16);
    Bytes descriptor;
    put16(descriptor, minor);
    put16(descriptor, major);
    put32(descriptor, 3);  // generation
    put32(descriptor, segment_size.value_or(segment));
    put32(descriptor, data_size.value_or(static_cast<uint32_t>(data.size())));
    descriptor.resize(24, 0);
    if (scramble_items) {
        scramble(descriptor.data(), descriptor.size());
        scramble(data.data(), data.size());
    }
    std::memcpy(f.data() + 90, descriptor.data(), 24);
    f.insert(f.end(), data.begin(), data.end());
    f.resize(114 + segment, 0);
    f.insert(f.end(), records.begin(), records.end());
    return f;
}

inline Bytes file(const Blueprint& s)
{
    const Layout l = layout(s);
    Bytes records(44 + l.size, 0);
    uint32_t enabled = 0, deleted = 0;
    for (const Record& r : s.records)
        ++(r.deleted ? deleted : enabled);
    set32(records, 4, enabled);
    set32(records, 12, deleted);
    for (const Record& r : s.records) {
        Bytes slot(l.size, 0);
        slot[0] = r.deleted ? 0x80 : 0x00;
        for (const Column& c : s.columns) {
            const auto v = r.values.find(c.name);
            if (v == r.values.end())
                continue;
            const size_t room = size_t{c.element_size} * c.count;
            std::memcpy(slot.data() + l.offset.at(c.name), v->second.data(), std::min(room, v->second.size()));
        }
        records.insert(records.end(), slot.begin(), slot.end());
    }
    return assemble(items_data(s), records, s.minor, s.major, s.packing != Packing::Stored, s.data_size,
                    s.segment_size, s.scramble);
}

inline std::string as_string(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

} // namespace exp_build
