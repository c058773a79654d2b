// Driver signatures: Ed25519ph (RFC 8032, the message pre-hashed with SHA-512) over the whole
// driver file with the bytes of its ".drv.sig" section read as zeros. The section holds a magic
// text, the signer's public key and the signature, then zeros. Signing and checking work on a
// file image in memory; which keys are trusted is driver_trust.h.
#pragma once

#include "device/elf_section.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

using DriverPublicKey = std::array<uint8_t, 32>;
using DriverSecretKey = std::array<uint8_t, 64>;

enum class SignatureFault {
    None,
    NotSharedObject,  // not an ELF shared object (see `elf` for the detail)
    NoSection,        // no usable ".drv.sig" section
    Unsigned,         // the section holds no signature (wrong magic, stray bytes)
    UntrustedKey,     // signed, but by a key that is not trusted
    BadSignature,     // the signature does not match the file
};

struct SignatureCheck {
    SignatureFault fault = SignatureFault::None;
    ElfFault elf = ElfFault::None;
    DriverPublicKey signer{};  // the key named in the section, when it holds one
};

// Checks `image` against the trusted keys.
SignatureCheck signature_verify_image(std::span<const uint8_t> image, std::span<const DriverPublicKey> trusted);
// Signs `image` in place: writes magic, public key and signature into its section. False, with
// the reason in `error`, when the image has no usable section.
bool signature_sign_image(std::span<uint8_t> image, const DriverSecretKey& key, std::string* error = nullptr);

// A new key pair; false when the random source fails.
bool driver_key_generate(DriverPublicKey& public_key, DriverSecretKey& secret_key);
// The public half of a secret key.
DriverPublicKey driver_key_public(const DriverSecretKey& secret_key);

// Lower-case hexadecimal of the bytes.
std::string hex_encode(std::span<const uint8_t> bytes);
// Reads exactly out.size() bytes of hexadecimal, blanks around it allowed; false otherwise.
bool hex_decode(std::string_view text, std::span<uint8_t> out);
// A short English text for a fault ("bad signature", ...).
const char* signature_fault_text(const SignatureCheck& check);
