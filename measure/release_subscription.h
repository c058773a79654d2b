// The registration of a release listener, owned by whoever listens: when it goes (or is reset),
// the listener is taken out of its registry, and no call to it is under way on any thread by the
// time that returns. Movable, not copyable; empty when made by default or when registering failed.
#pragma once

#include <cstdint>

class ReleaseSubscription {
public:
    using End = void (*)(uint64_t id);

    ReleaseSubscription() = default;
    ReleaseSubscription(End end, uint64_t id) : end_(end), id_(id) {}
    ~ReleaseSubscription() { reset(); }
    ReleaseSubscription(ReleaseSubscription&& other) noexcept : end_(other.end_), id_(other.id_)
    {
        other.end_ = nullptr;
    }
    ReleaseSubscription& operator=(ReleaseSubscription&& other) noexcept
    {
        if (this != &other) {
            reset();
            end_ = other.end_;
            id_ = other.id_;
            other.end_ = nullptr;
        }
        return *this;
    }
    ReleaseSubscription(const ReleaseSubscription&) = delete;
    ReleaseSubscription& operator=(const ReleaseSubscription&) = delete;

    void reset()
    {
        if (end_)
            end_(id_);
        end_ = nullptr;
    }
    bool active() const { return end_ != nullptr; }

private:
    End end_ = nullptr;
    uint64_t id_ = 0;
};
