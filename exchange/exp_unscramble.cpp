#include "exchange/exp_unscramble.h"

#include <bit>

// HyperFile stores the descriptor and the items segment scrambled with a routine of its own and a
// 16-byte key table. That routine has no public description, so what follows is a stand-in of
// this program: every byte is XORed with the key byte of its position and rotated left by three.
// The test files are built with its inverse. A real file scrambled otherwise unscrambles to bytes
// that fail the checks after it (descriptor sizes, packing kind, checksum), and the reader then
// says that the file may be scrambled in a way it does not read yet. Replace this one function
// when the real routine is known; nothing else depends on how it works.
void exp_unscramble(std::span<uint8_t> bytes)
{
    static constexpr uint8_t kKey[16] = {0x5A, 0xC3, 0x17, 0x8E, 0x21, 0xF4, 0x6B, 0x90,
                                         0x3D, 0xA8, 0x42, 0xE5, 0x0F, 0x76, 0xB9, 0xD1};
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::rotl(static_cast<uint8_t>(bytes[i] ^ kKey[i % 16]), 3);
}
