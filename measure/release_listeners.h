// The listeners told of every release of one kind of record, as many as register. Records are
// released on whatever thread owns them, so one lock serialises announcing and registering; it is
// held while the listeners run, so that a registration that ends waits for a call under way and
// its listener is never called afterwards. The lock is recursive: a listener may release further
// records and may end registrations. A listener must not wait for another thread that releases
// records. Internal to the measure layer (measurement.cpp).
#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

template <typename Record>
class ReleaseListeners {
public:
    using Plain = void (*)(const Record& record);
    using WithContext = void (*)(const Record& record, void* context);

    // A process-wide listener, registered once however often it is added; false when memory is
    // exhausted.
    bool add_once(Plain listener)
    {
        std::lock_guard lock(mutex_);
        if (std::any_of(entries_.begin(), entries_.end(), [listener](const Entry& e) { return e.plain == listener; }))
            return true;
        return push({0, listener, nullptr, nullptr});
    }

    // A listener with its context; the id to remove it with, 0 when memory is exhausted.
    uint64_t add(WithContext listener, void* context)
    {
        std::lock_guard lock(mutex_);
        const uint64_t id = next_id_++;
        return push({id, nullptr, listener, context}) ? id : 0;
    }

    void remove(uint64_t id)
    {
        std::lock_guard lock(mutex_);
        const auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
        if (it == entries_.end())
            return;
        if (depth_ > 0) {
            // An announcement on this thread walks the table: the entry goes quiet now and is
            // erased when the announcement is over.
            *it = Entry{};
            removed_ = true;
        } else {
            entries_.erase(it);
        }
    }

    void announce(const Record& record)
    {
        std::lock_guard lock(mutex_);
        ++depth_;
        const size_t n = entries_.size();  // listeners added meanwhile hear of later releases
        for (size_t i = 0; i < n; ++i) {
            const Entry e = entries_[i];  // a copy: a listener that registers may move the table
            if (e.plain)
                e.plain(record);
            else if (e.with_context)
                e.with_context(record, e.context);
        }
        if (--depth_ == 0 && removed_) {
            std::erase_if(entries_, [](const Entry& e) { return !e.plain && !e.with_context; });
            removed_ = false;
        }
    }

private:
    struct Entry {
        uint64_t id = 0;
        Plain plain = nullptr;
        WithContext with_context = nullptr;
        void* context = nullptr;
    };

    bool push(const Entry& entry)
    {
        try {
            entries_.push_back(entry);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    std::recursive_mutex mutex_;
    std::vector<Entry> entries_;
    uint64_t next_id_ = 1;
    int depth_ = 0;         // announcements under way (on the thread that holds the lock)
    bool removed_ = false;  // entries quietened during an announcement
};
