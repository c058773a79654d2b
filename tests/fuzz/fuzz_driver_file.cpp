// libFuzzer target for driver files: finding the signature section and checking the signature
// of any bytes must stay inside them and never crash.
#include "device/driver_signature.h"
#include "device/elf_section.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> image(data, size);
    const ElfSection s = elf_find_section(image, ".drv.sig");
    if (s.fault == ElfFault::None && (s.offset > size || s.size > size - s.offset))
        __builtin_trap();
    static const DriverPublicKey kKey{};
    signature_verify_image(image, std::span<const DriverPublicKey>(&kKey, 1));
    return 0;
}
