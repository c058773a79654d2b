#include "base/loaded_modules.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <link.h>
#include <mutex>
#include <sched.h>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr size_t kMaxModules = 256;
constexpr size_t kMaxSegments = 1024;
constexpr size_t kNameCapacity = 128;  // longer base names are cut

struct Segment {
    uintptr_t begin = 0;
    uintptr_t end = 0;  // one past the last byte
    uint32_t module = 0;
};

// One snapshot. Every name keeps its last byte '\0', so reading a name is bounded whatever else
// happens to the table.
struct Snapshot {
    Segment segments[kMaxSegments];
    size_t segment_count = 0;
    char names[kMaxModules][kNameCapacity] = {};
    size_t module_count = 0;
};

// Two snapshots: a refresh fills the one that is not published, then publishes it. A lookup
// counts itself in `g_readers` before it takes the published one, and a refresh waits until no
// lookup runs before it reuses the older one, so a lookup never sees a table being rewritten.
Snapshot g_snapshots[2];
std::atomic<Snapshot*> g_published{nullptr};
std::atomic<int> g_readers{0};
std::mutex g_refresh_mutex;  // one refresh at a time, and the names below
// Modules loaded under a name that is not their file's: that name, and the file's path.
std::vector<std::pair<std::string, std::string>> g_names;
static_assert(std::atomic<Snapshot*>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "lookups run in signal handlers");

const char* base_name(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

int add_module(dl_phdr_info* info, size_t, void* data)
{
    auto& snap = *static_cast<Snapshot*>(data);
    if (snap.module_count == kMaxModules)
        return 1;  // table full: stop
    // The loader lists the program first, without a name; it is named as the program was started
    // (argv[0]), as dladdr() names it.
    const char* name = info->dlpi_name;
    if (!name || !*name) {
        if (snap.module_count != 0)
            return 0;  // an unnamed module other than the program cannot be named either
        name = program_invocation_name;
    }
    for (const auto& [loaded_as, path] : g_names)
        if (loaded_as == name) {
            name = path.c_str();
            break;
        }
    const auto index = static_cast<uint32_t>(snap.module_count++);
    std::strncpy(snap.names[index], base_name(name), kNameCapacity - 1);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || ph.p_memsz == 0)
            continue;
        if (snap.segment_count == kMaxSegments)
            return 1;
        Segment& seg = snap.segments[snap.segment_count++];
        seg.begin = info->dlpi_addr + ph.p_vaddr;
        seg.end = seg.begin + ph.p_memsz;
        seg.module = index;
    }
    return 0;
}

} // namespace

void loaded_modules_refresh()
{
    std::lock_guard lock(g_refresh_mutex);
    Snapshot* next = g_published.load() == &g_snapshots[0] ? &g_snapshots[1] : &g_snapshots[0];
    // A lookup that took `next` while it was still published may be reading it.
    while (g_readers.load() != 0)
        sched_yield();
    next->segment_count = 0;
    next->module_count = 0;
    std::memset(next->names, 0, sizeof next->names);
    dl_iterate_phdr(add_module, next);
    g_published.store(next);
}

void loaded_modules_name(std::string_view loaded_as, std::string_view path)
{
    std::lock_guard lock(g_refresh_mutex);
    std::erase_if(g_names, [&](const auto& n) { return n.first == loaded_as; });
    if (!path.empty())
        g_names.emplace_back(loaded_as, path);
}

const char* loaded_module_name(uintptr_t address, char* buf, size_t size)
{
    if (address == 0 || !buf || size == 0)
        return nullptr;
    g_readers.fetch_add(1);
    const Snapshot* snap = g_published.load();
    bool found = false;
    if (snap)
        for (size_t i = 0; i < snap->segment_count; ++i) {
            const Segment& seg = snap->segments[i];
            if (address >= seg.begin && address < seg.end) {
                const char* name = snap->names[seg.module];
                size_t n = 0;
                for (; n + 1 < size && name[n] != '\0'; ++n)
                    buf[n] = name[n];
                buf[n] = '\0';
                found = n > 0;
                break;
            }
        }
    g_readers.fetch_sub(1);
    return found ? buf : nullptr;
}
