// Driver signatures: the signature section found in ELF files of both classes and byte orders,
// whatever a hostile file claims; signing and checking; the fuzz seeds as ordinary inputs.
#include "device_fixture.h"

#include "device/driver_signature.h"
#include "device/elf_section.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

struct Section {
    std::string name;
    uint32_t type = 1;  // PROGBITS
    std::string bytes;
};

// A minimal ELF file: header, section-name table, the sections, the section header table.
class ElfBuilder {
public:
    ElfBuilder(bool wide, bool big) : wide_(wide), big_(big) {}

    std::string build(const std::vector<Section>& sections, uint16_t type = 3) const
    {
        const size_t ehsize = wide_ ? 64 : 52, shent = wide_ ? 64 : 40;
        std::string names("\0.shstrtab\0", 11);
        std::vector<size_t> name_at;
        for (const Section& s : sections) {
            name_at.push_back(names.size());
            names += s.name;
            names += '\0';
        }
        std::string out(ehsize, '\0');
        const size_t strings_at = out.size();
        out += names;
        std::vector<size_t> data_at;
        for (const Section& s : sections) {
            align(out);
            data_at.push_back(out.size());
            out += s.bytes;
        }
        align(out);
        const size_t shoff = out.size();
        out += header(0, 0, 0, 0);
        out += header(1, 3, strings_at, names.size());
        for (size_t i = 0; i < sections.size(); ++i)
            out += header(name_at[i], sections[i].type, data_at[i], sections[i].bytes.size());
        std::memcpy(out.data(), "\x7f" "ELF", 4);
        out[4] = wide_ ? 2 : 1;
        out[5] = big_ ? 2 : 1;
        out[6] = 1;
        put(out, 0x10, 2, type);
        put(out, wide_ ? 0x28 : 0x20, wide_ ? 8 : 4, shoff);
        put(out, wide_ ? 0x3a : 0x2e, 2, shent);
        put(out, wide_ ? 0x3c : 0x30, 2, sections.size() + 2);
        put(out, wide_ ? 0x3e : 0x32, 2, 1);
        return out;
    }

private:
    static void align(std::string& s)
    {
        while (s.size() % 8)
            s += '\0';
    }
    void put(std::string& s, size_t at, unsigned bytes, uint64_t v) const
    {
        for (unsigned i = 0; i < bytes; ++i)
            s[at + i] = static_cast<char>(v >> (8 * (big_ ? bytes - 1 - i : i)));
    }
    std::string header(uint32_t name, uint32_t type, uint64_t offset, uint64_t size) const
    {
        std::string h(wide_ ? 64 : 40, '\0');
        put(h, 0, 4, name);
        put(h, 4, 4, type);
        put(h, wide_ ? 0x18 : 0x10, wide_ ? 8 : 4, offset);
        put(h, wide_ ? 0x20 : 0x14, wide_ ? 8 : 4, size);
        return h;
    }
    bool wide_, big_;
};

std::span<const uint8_t> bytes_of(const std::string& s)
{
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::span<uint8_t> bytes_of(std::string& s)
{
    return {reinterpret_cast<uint8_t*>(s.data()), s.size()};
}

const std::vector<Section> kSections = {{".text", 1, std::string(40, '\x90')}, {".drv.sig", 1, std::string(128, '\0')},
                                        {".drv.sig.more", 1, "x"}};

TEST(ElfSection, FoundInBothClassesAndByteOrders)
{
    for (bool wide : {false, true}) {
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::to_string(wide) + std::to_string(big));
            const std::string image = ElfBuilder(wide, big).build(kSections);
            const ElfSection s = elf_find_section(bytes_of(image), ".drv.sig");
            ASSERT_EQ(s.fault, ElfFault::None);
            EXPECT_EQ(s.size, 128u);
            EXPECT_EQ(image.substr(s.offset - 40, 40), std::string(40, '\x90'));
            EXPECT_EQ(elf_find_section(bytes_of(image), ".drv").fault, ElfFault::NoSection);
            EXPECT_EQ(elf_find_section(bytes_of(ElfBuilder(wide, big).build(kSections, 2)), ".drv.sig").fault,
                      ElfFault::NotSharedObject);
        }
    }
}

// Every prefix of a file, and files whose counts and offsets lie, give a fault or the section,
// never a read outside the bytes (the sanitizers watch).
TEST(ElfSection, HostileFilesNeverReadOutside)
{
    const std::string image = ElfBuilder(true, false).build(kSections);
    for (size_t n = 0; n <= image.size(); ++n) {
        const ElfSection s = elf_find_section(bytes_of(image.substr(0, n)), ".drv.sig");
        if (s.fault == ElfFault::None) {
            EXPECT_EQ(n, image.size());
        }
    }
    const size_t shoff = image.size() - 5 * 64;
    auto patched = [&](size_t at, unsigned bytes, uint64_t v) {
        std::string c = image;
        for (unsigned i = 0; i < bytes; ++i)
            c[at + i] = static_cast<char>(v >> (8 * i));
        return elf_find_section(bytes_of(c), ".drv.sig").fault;
    };
    EXPECT_EQ(patched(0x28, 8, UINT64_MAX - 4), ElfFault::Malformed);  // section table offset wraps
    EXPECT_EQ(patched(0x3c, 2, 0xffff), ElfFault::Malformed);         // more sections than bytes
    EXPECT_EQ(patched(0x3e, 2, 40), ElfFault::Malformed);             // name table past the count
    EXPECT_EQ(patched(0x3a, 2, 8), ElfFault::Malformed);              // entries too small
    EXPECT_EQ(patched(shoff + 64 + 0x20, 8, 1u << 30), ElfFault::Malformed);  // name table too long
    EXPECT_EQ(patched(shoff + 3 * 64 + 0x18, 8, image.size() - 10), ElfFault::Malformed);  // section past the end
    EXPECT_EQ(patched(shoff + 3 * 64 + 4, 4, 8), ElfFault::NoSection);  // NOBITS: nothing in the file
    EXPECT_EQ(patched(shoff + 3 * 64, 4, 1u << 31), ElfFault::NoSection);  // name outside the table
    EXPECT_EQ(patched(4, 1, 3), ElfFault::NotElf);
    EXPECT_EQ(patched(0x28, 8, 0), ElfFault::NoSection);
}

TEST(DriverSignature, SignedImagesVerifyOnlyUnchangedAndWithATrustedKey)
{
    DriverPublicKey pub{}, other{};
    DriverSecretKey secret{}, other_secret{};
    ASSERT_TRUE(driver_key_generate(pub, secret));
    ASSERT_TRUE(driver_key_generate(other, other_secret));
    EXPECT_EQ(driver_key_public(secret), pub);
    const std::vector<DriverPublicKey> trusted{other, pub};

    std::string image = ElfBuilder(false, true).build(kSections);
    EXPECT_EQ(signature_verify_image(bytes_of(image), trusted).fault, SignatureFault::Unsigned);
    ASSERT_TRUE(signature_sign_image(bytes_of(image), secret));
    const SignatureCheck ok = signature_verify_image(bytes_of(image), trusted);
    EXPECT_EQ(ok.fault, SignatureFault::None);
    EXPECT_EQ(ok.signer, pub);
    EXPECT_EQ(signature_verify_image(bytes_of(image), std::vector<DriverPublicKey>{other}).fault,
              SignatureFault::UntrustedKey);

    // Signing again gives a valid signature: the section is read as zeros either way.
    std::string resigned = image;
    ASSERT_TRUE(signature_sign_image(bytes_of(resigned), secret));
    EXPECT_EQ(signature_verify_image(bytes_of(resigned), trusted).fault, SignatureFault::None);

    const ElfSection section = elf_find_section(bytes_of(image), ".drv.sig");
    for (size_t at : {size_t{0x30}, section.offset - 1, section.offset + section.size, image.size() - 1,
                      section.offset + 40, section.offset + 100}) {
        std::string changed = image;
        changed[at] ^= 1;
        const SignatureFault f = signature_verify_image(bytes_of(changed), trusted).fault;
        EXPECT_NE(f, SignatureFault::None) << at;
    }
    std::string stray = image;
    stray[section.offset + 120] = 1;
    EXPECT_EQ(signature_verify_image(bytes_of(stray), trusted).fault, SignatureFault::Unsigned);

    std::string small = ElfBuilder(true, false).build({{".drv.sig", 1, std::string(64, '\0')}});
    std::string error;
    EXPECT_FALSE(signature_sign_image(bytes_of(small), secret, &error));
    EXPECT_EQ(error, "bad signature");
}

TEST(DriverSignature, HexKeys)
{
    const uint8_t raw[4] = {0x00, 0x7f, 0xa5, 0xff};
    EXPECT_EQ(hex_encode(raw), "007fa5ff");
    uint8_t out[4];
    EXPECT_TRUE(hex_decode(" 007FA5ff\r\n", out));
    EXPECT_EQ(std::memcmp(out, raw, 4), 0);
    EXPECT_FALSE(hex_decode("007fa5f", out));
    EXPECT_FALSE(hex_decode("007fa5fg", out));
    EXPECT_FALSE(hex_decode("00 7fa5ff", out));
}

TEST(DriverSignature, BuiltSimulatorCarriesTheBuildSignature)
{
    const std::string image = read_bytes(simulator_path());
    const ElfSection s = elf_find_section(bytes_of(image), ".drv.sig");
    ASSERT_EQ(s.fault, ElfFault::None);
    EXPECT_EQ(image.substr(s.offset, 8), "TTDRVSG1");
}

const fs::path kCorpus = fs::path(TINTRACK_SOURCE_DIR) / "tests/fuzz/corpus/driver_file";

TEST(DriverFileFuzzSeeds, SeedsFindTheirSectionOrFault)
{
    if (!fs::is_directory(kCorpus))
        GTEST_SKIP() << "no seed corpus";
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(kCorpus)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string image = read_bytes(entry.path().string());
        const ElfSection s = elf_find_section(bytes_of(image), ".drv.sig");
        EXPECT_EQ(s.fault == ElfFault::None, name.rfind("ok_", 0) == 0);
        if (s.fault == ElfFault::None) {
            EXPECT_EQ(s.size, 128u);
            EXPECT_LE(s.offset + s.size, image.size());
        }
        const DriverPublicKey key{};
        EXPECT_NE(signature_verify_image(bytes_of(image), std::span<const DriverPublicKey>(&key, 1)).fault,
                  SignatureFault::None);
        ++seeds;
    }
    EXPECT_GE(seeds, 7);
}

} // namespace
