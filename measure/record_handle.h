// Handles: references to a measurement, spectrum or recipe that the record's end turns empty, so
// that whoever keeps one (the current standard and sample, the recipe dialog, a script's
// variables) can never reach a record that is gone. A record takes a slot in a process-wide table
// the first time a handle names it; its destruction empties the slot and makes it new (its
// generation changes), so no handle to the old record matches a record that reuses the slot.
#pragma once

#include <cstdint>

// The slot a record holds while handles name it. A copy of a record is another record: it holds
// no slot until a handle names it.
class HandleSlot {
public:
    HandleSlot() = default;
    HandleSlot(const HandleSlot&) {}
    HandleSlot& operator=(const HandleSlot&) { return *this; }
    ~HandleSlot() { release(); }

    // Ends every handle to the record now (its release has begun).
    void release();
    // The slot of `record` (taken at the first call) and its generation; false when the table is full.
    bool take(const void* record, uint32_t& index, uint32_t& generation) const;

private:
    mutable uint32_t index_ = 0;  // 0: no handle has named the record
};

namespace handle_detail {
// The record in slot `index` when it is still of `generation`, else none.
const void* find(uint32_t index, uint32_t generation);
} // namespace handle_detail

// A reference to a record of type Record (which has header.slot) that reads as none once the
// record is gone. It converts to Record* as a pointer does, so that holders read it as one.
template <typename Record>
class Handle {
public:
    Handle() = default;
    Handle(Record* record) { *this = record; }
    Handle& operator=(Record* record)
    {
        index_ = generation_ = 0;
        if (record && !record->header.slot.take(record, index_, generation_))
            index_ = generation_ = 0;
        return *this;
    }

    Record* get() const
    {
        return index_ ? static_cast<Record*>(const_cast<void*>(handle_detail::find(index_, generation_))) : nullptr;
    }
    operator Record*() const { return get(); }
    Record* operator->() const { return get(); }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};
