#include "device/driver_signature.h"

#include "device/driver_api.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kMagic[TT_SIGNATURE_MAGIC_SIZE] = {'T', 'T', 'D', 'R', 'V', 'S', 'G', '1'};
constexpr size_t kKeyAt = TT_SIGNATURE_MAGIC_SIZE;
constexpr size_t kSigAt = kKeyAt + TT_SIGNATURE_KEY_SIZE;
constexpr size_t kUsed = kSigAt + TT_SIGNATURE_SIG_SIZE;
static_assert(kUsed <= TT_SIGNATURE_SECTION_SIZE);
static_assert(sizeof(DriverPublicKey) == crypto_sign_PUBLICKEYBYTES);
static_assert(sizeof(DriverSecretKey) == crypto_sign_SECRETKEYBYTES);
static_assert(TT_SIGNATURE_SIG_SIZE == crypto_sign_BYTES);

bool sodium_ready()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Feeds the image to the pre-hash with the section's bytes read as zeros.
void hash_image(crypto_sign_state& state, std::span<const uint8_t> image, const ElfSection& section)
{
    crypto_sign_update(&state, image.data(), section.offset);
    static constexpr uint8_t kZeros[256] = {};
    for (size_t left = section.size; left > 0;) {
        const size_t n = std::min(left, sizeof kZeros);
        crypto_sign_update(&state, kZeros, n);
        left -= n;
    }
    const size_t end = section.offset + section.size;
    crypto_sign_update(&state, image.data() + end, image.size() - end);
}

ElfSection signature_section(std::span<const uint8_t> image, SignatureCheck& check)
{
    ElfSection section = elf_find_section(image, TT_SIGNATURE_SECTION);
    check.elf = section.fault;
    if (section.fault == ElfFault::None && section.size < kUsed) {
        check.fault = SignatureFault::NoSection;
        return section;
    }
    switch (section.fault) {
    case ElfFault::None: break;
    case ElfFault::NoSection: check.fault = SignatureFault::NoSection; break;
    default: check.fault = SignatureFault::NotSharedObject; break;
    }
    return section;
}

} // namespace

SignatureCheck signature_verify_image(std::span<const uint8_t> image, std::span<const DriverPublicKey> trusted)
{
    SignatureCheck check;
    const ElfSection section = signature_section(image, check);
    if (check.fault != SignatureFault::None)
        return check;
    const uint8_t* bytes = image.data() + section.offset;
    // Only the magic, key and signature may be set: nothing unsigned can ride in the section.
    const bool stray = std::any_of(bytes + kUsed, bytes + section.size, [](uint8_t b) { return b != 0; });
    if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0 || stray) {
        check.fault = SignatureFault::Unsigned;
        return check;
    }
    std::memcpy(check.signer.data(), bytes + kKeyAt, check.signer.size());
    if (std::find(trusted.begin(), trusted.end(), check.signer) == trusted.end()) {
        check.fault = SignatureFault::UntrustedKey;
        return check;
    }
    if (!sodium_ready()) {
        check.fault = SignatureFault::BadSignature;
        return check;
    }
    uint8_t sig[crypto_sign_BYTES];
    std::memcpy(sig, bytes + kSigAt, sizeof sig);
    crypto_sign_state state;
    crypto_sign_init(&state);
    hash_image(state, image, section);
    if (crypto_sign_final_verify(&state, sig, check.signer.data()) != 0)
        check.fault = SignatureFault::BadSignature;
    return check;
}

bool signature_sign_image(std::span<uint8_t> image, const DriverSecretKey& key, std::string* error)
{
    SignatureCheck check;
    const ElfSection section = signature_section(image, check);
    if (check.fault != SignatureFault::None) {
        if (error)
            *error = signature_fault_text(check);
        return false;
    }
    if (!sodium_ready()) {
        if (error)
            *error = "libsodium cannot start";
        return false;
    }
    uint8_t sig[crypto_sign_BYTES];
    crypto_sign_state state;
    crypto_sign_init(&state);
    hash_image(state, image, section);
    crypto_sign_final_create(&state, sig, nullptr, key.data());

    uint8_t* bytes = image.data() + section.offset;
    std::memset(bytes, 0, section.size);
    std::memcpy(bytes, kMagic, sizeof kMagic);
    const DriverPublicKey pub = driver_key_public(key);
    std::memcpy(bytes + kKeyAt, pub.data(), pub.size());
    std::memcpy(bytes + kSigAt, sig, sizeof sig);
    return true;
}

bool driver_key_generate(DriverPublicKey& public_key, DriverSecretKey& secret_key)
{
    return sodium_ready() && crypto_sign_keypair(public_key.data(), secret_key.data()) == 0;
}

DriverPublicKey driver_key_public(const DriverSecretKey& secret_key)
{
    DriverPublicKey pub{};
    crypto_sign_ed25519_sk_to_pk(pub.data(), secret_key.data());
    return pub;
}

std::string hex_encode(std::span<const uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

bool hex_decode(std::string_view text, std::span<uint8_t> out)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (text.size() != out.size() * 2)
        return false;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < out.size(); ++i) {
        const int hi = digit(text[2 * i]), lo = digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return true;
}

const char* signature_fault_text(const SignatureCheck& check)
{
    switch (check.fault) {
    case SignatureFault::None: return "ok";
    case SignatureFault::NotSharedObject: return elf_fault_text(check.elf);
    case SignatureFault::NoSection:
    case SignatureFault::Unsigned:
    case SignatureFault::UntrustedKey:
    case SignatureFault::BadSignature: return "bad signature";
    }
    return "bad signature";
}
