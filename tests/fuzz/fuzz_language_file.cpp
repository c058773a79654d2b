// Feeds arbitrary bytes to the language-file parser: every entry it makes must be a catalogue
// control with a caption free of the characters that end one, and no trailing blank.
#include "app/control_catalogue.h"
#include "app/language_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const PanelEntry& e : language_parse(text)) {
        if (!control_catalogue_find(e.control.key))
            __builtin_trap();
        for (char16_t c : e.caption)
            if (c == u'#' || c == u'$' || c == u'\r' || c == u'\n' || c == u'\0')
                __builtin_trap();
        if (!e.caption.empty() && e.caption.back() == u' ')
            __builtin_trap();
    }
    return 0;
}
