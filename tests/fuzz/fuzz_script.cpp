// Feeds arbitrary bytes to the script reader and interpreter as a script, without an instrument:
// the waits are answered by the harness. The script must end with its variables emptied.
#include "fuzz_document.h"
#include "script_harness.h"

#include "base/host_services.h"
#include "base/settings.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RecordingHost* host = [] {
        auto h = std::make_unique<RecordingHost>(false, false);
        RecordingHost* p = h.get();
        set_host(std::move(h));
        return p;
    }();
    settings() = Settings{};
    fuzz_document().collections().reset();
    const bool ended = run_script_harness(std::string_view(reinterpret_cast<const char*>(data), size), *host, fuzz_document().collections());
    fuzz_document().collections().reset();
    if (!ended)
        __builtin_trap();
    return 0;
}
