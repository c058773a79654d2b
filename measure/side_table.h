// Data kept beside a record for as long as the record lives: what the fixed driver-boundary layouts
// have no field for. The owner of the records erases an entry when it releases the record, and
// copies it when it copies the record.
#pragma once

#include <mutex>
#include <optional>
#include <unordered_map>

template <typename Record, typename Value>
class SideTable {
public:
    std::optional<Value> find(const Record* record) const
    {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(record);
        if (it == entries_.end())
            return std::nullopt;
        return it->second;
    }
    void set(const Record* record, Value value)
    {
        std::lock_guard lock(mutex_);
        entries_.insert_or_assign(record, std::move(value));
    }
    void erase(const Record* record)
    {
        std::lock_guard lock(mutex_);
        entries_.erase(record);
    }
    void copy(const Record* from, const Record* to)
    {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(from);
        if (it == entries_.end()) {
            entries_.erase(to);
            return;
        }
        Value value = it->second;  // the insert below may rehash and move the entry
        entries_.insert_or_assign(to, std::move(value));
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<const Record*, Value> entries_;
};
