// An optional value kept on the heap, copied with its holder: one pointer in the holder while
// empty, for data that few records carry.
#pragma once

#include <memory>
#include <utility>

template <typename T>
class CopyBox {
public:
    CopyBox() = default;
    CopyBox(const CopyBox& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    CopyBox(CopyBox&&) noexcept = default;
    CopyBox& operator=(const CopyBox& other)
    {
        if (this != &other)
            value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        return *this;
    }
    CopyBox& operator=(CopyBox&&) noexcept = default;

    const T* get() const { return value_.get(); }
    explicit operator bool() const { return value_ != nullptr; }
    void set(T value) { value_ = std::make_unique<T>(std::move(value)); }
    void reset() { value_.reset(); }

private:
    std::unique_ptr<T> value_;
};
