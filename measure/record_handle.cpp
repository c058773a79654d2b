#include "measure/record_handle.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Slots live in blocks that never move, so that finding one needs no lock; taking and freeing
// slots is serialised.
struct Slot {
    std::atomic<const void*> record{nullptr};
    std::atomic<uint32_t> generation{1};
};

constexpr uint32_t kBlockSize = 4096;
constexpr uint32_t kMaxBlocks = 4096;  // 16 million records named by handles at once

struct Table {
    std::array<std::atomic<Slot*>, kMaxBlocks> blocks{};
    std::vector<std::unique_ptr<Slot[]>> owned;
    std::vector<uint32_t> free;
    uint32_t next = 1;  // slot 0 is "none"
    std::mutex mutex;
};

Table& table()
{
    // Lives as long as the process: records are still released by other statics' destructors.
    static auto* t = new Table;
    return *t;
}

Slot* slot_at(Table& t, uint32_t index)
{
    Slot* block = t.blocks[index / kBlockSize].load(std::memory_order_acquire);
    return block ? &block[index % kBlockSize] : nullptr;
}

} // namespace

void HandleSlot::release()
{
    if (index_ == 0)
        return;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Slot* s = slot_at(t, index_);
    s->record.store(nullptr, std::memory_order_release);
    s->generation.fetch_add(1, std::memory_order_acq_rel);
    t.free.push_back(index_);
    index_ = 0;
}

bool HandleSlot::take(const void* record, uint32_t& index, uint32_t& generation) const
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    if (index_ == 0) {
        uint32_t i;
        if (!t.free.empty()) {
            i = t.free.back();
            t.free.pop_back();
        } else if (t.next < kBlockSize * kMaxBlocks) {
            i = t.next++;
            if (!t.blocks[i / kBlockSize].load(std::memory_order_relaxed)) {
                t.owned.push_back(std::make_unique<Slot[]>(kBlockSize));
                t.blocks[i / kBlockSize].store(t.owned.back().get(), std::memory_order_release);
            }
        } else {
            return false;  // no slot left: the handle stays empty
        }
        slot_at(t, i)->record.store(record, std::memory_order_release);
        index_ = i;
    }
    index = index_;
    generation = slot_at(t, index_)->generation.load(std::memory_order_acquire);
    return true;
}

namespace handle_detail {

const void* find(uint32_t index, uint32_t generation)
{
    Slot* s = slot_at(table(), index);
    if (!s || s->generation.load(std::memory_order_acquire) != generation)
        return nullptr;
    return s->record.load(std::memory_order_acquire);
}

} // namespace handle_detail
