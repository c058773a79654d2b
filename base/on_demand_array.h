// A fixed-size array that takes memory only once written: until then every element reads as a
// value-initialised T (0 for numbers), as in a zero-filled record. For blocks that most records
// never fill (custom values, tolerance points, a colour cache not computed yet). A copy copies
// the elements; writing through a non-const accessor allocates them.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <cstddef>
#include <memory>

template <typename T, size_t N>
class OnDemandArray {
public:
    using Array = std::array<T, N>;

    OnDemandArray() = default;
    OnDemandArray(const OnDemandArray& other) : array_(other.array_ ? std::make_unique<Array>(*other.array_) : nullptr) {}
    OnDemandArray(OnDemandArray&&) noexcept = default;
    OnDemandArray& operator=(const OnDemandArray& other)
    {
        if (this != &other)
            array_ = other.array_ ? std::make_unique<Array>(*other.array_) : nullptr;
        return *this;
    }
    OnDemandArray& operator=(OnDemandArray&&) noexcept = default;

    const T& operator[](size_t i) const { return read()[i]; }
    T& operator[](size_t i) { return write()[i]; }
    static constexpr size_t size() { return N; }
    const T* data() const { return read().data(); }
    T* data() { return write().data(); }
    auto begin() const { return read().begin(); }
    auto end() const { return read().end(); }
    auto begin() { return write().begin(); }
    auto end() { return write().end(); }
    // True once any element may differ from T{}.
    bool allocated() const { return array_ != nullptr; }
    // Back to all T{}, without memory.
    void clear() { array_.reset(); }
    // Takes N elements; stays without memory when every one is T{} to the bit.
    void assign(const T* values)
    {
        static const T zero{};
        bool all_zero = true;
        for (size_t i = 0; i < N && all_zero; ++i)
            all_zero = std::memcmp(&values[i], &zero, sizeof(T)) == 0;
        if (all_zero)
            clear();
        else
            std::copy(values, values + N, write().begin());
    }

private:
    const Array& read() const
    {
        static const Array zeros{};
        return array_ ? *array_ : zeros;
    }
    Array& write()
    {
        if (!array_)
            array_ = std::make_unique<Array>();
        return *array_;
    }

    std::unique_ptr<Array> array_;
};
