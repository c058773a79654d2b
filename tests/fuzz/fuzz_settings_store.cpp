// Feeds arbitrary bytes to the settings store reader as the text of the store file, then checks
// that every text setting is still terminated inside its variable.
#include "base/settings.h"
#include "base/settings_store.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto s = std::make_unique<Settings>();
    WindowPlacement placement;
    settings_load_text(std::string_view(reinterpret_cast<const char*>(data), size), *s, &placement);
    for (const SettingEntry& e : settings_table(*s)) {
        if (e.type == SettingType::Text &&
            std::memchr(e.value, 0, kSettingTextCapacity) == nullptr)
            __builtin_trap();
        if (e.type == SettingType::WideText) {
            const auto* text = static_cast<const char16_t*>(e.value);
            size_t n = 0;
            while (n < kSettingTextCapacity && text[n])
                ++n;
            if (n == kSettingTextCapacity)
                __builtin_trap();
        }
    }
    return 0;
}
