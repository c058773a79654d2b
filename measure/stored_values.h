// The values of a spectrum on its grid, held for the points stored so far. A point past them
// reads as 0, as it always did on a record's zero-filled grid, and storing a point stores the
// points before it as 0 first.
//
// They also hold the slopes of the spline through them. Marking the spline takes the grid and
// the point count; the slopes themselves are computed when first read, or before the values are
// next changed, so they are always those of the values as they were when marked, and a spectrum
// whose spline nobody reads never holds them.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class StoredValues {
public:
    StoredValues() = default;
    StoredValues(const StoredValues& other);
    StoredValues& operator=(const StoredValues& other);
    ~StoredValues() = default;

    double operator[](size_t i) const { return i < size_ ? values_[i] : 0.0; }
    double& operator[](size_t i)
    {
        settle();
        if (i >= size_)
            resize_to(i + 1);
        return values_[i];
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The stored points; writing through data() stays inside size().
    const double* data() const { return values_.get(); }
    double* data()
    {
        settle();
        return values_.get();
    }
    std::span<const double> span() const { return {values_.get(), size_}; }
    const double* begin() const { return values_.get(); }
    const double* end() const { return values_.get() + size_; }
    double* begin() { return data(); }
    double* end() { return values_.get() + size_; }
    // The first n points, stored as 0 where none was yet.
    std::span<double> first(size_t n)
    {
        settle();
        if (n > size_)
            resize_to(n);
        return {values_.get(), n};
    }
    void assign(std::span<const double> values);
    void resize(size_t n)
    {
        settle();
        resize_to(n);
    }
    void clear();

    // Marks the spline through the first `points` values at wavelengths first + i * step.
    void mark_spline(int32_t first, int32_t step, int points);
    // No spline any more: values written next need no slopes of the old ones.
    void forget_spline() { mark_spline(0, 0, 0); }
    // Sets the slopes as they are (a driver's record).
    void set_slopes(std::span<const double> slopes);
    // The slopes, computed now when marked and not yet computed; none when never marked.
    std::span<const double> slopes() const
    {
        if (pending_.load(std::memory_order_acquire)) [[unlikely]]
            build();
        return {slopes_.get(), slopes_ ? static_cast<size_t>(spline_points_) : 0};
    }

private:
    void settle()
    {
        if (pending_.load(std::memory_order_acquire))
            build();
    }
    void build() const;
    // Stores n points: those past the stored ones are 0, those past n are dropped.
    void resize_to(size_t n);

    std::unique_ptr<double[]> values_;
    uint32_t size_ = 0, capacity_ = 0;
    mutable std::unique_ptr<double[]> slopes_;
    int32_t spline_first_ = 0, spline_step_ = 0;
    int32_t spline_points_ = 0;  // slopes held or marked
    mutable std::atomic<bool> pending_{false};
};

// The first n values as an array for the arithmetic loops: the stored values themselves, or, when
// fewer are stored, a copy in `scratch` that is 0 past them.
inline const double* values_over(const StoredValues& values, size_t n, std::vector<double>& scratch)
{
    if (values.size() >= n)
        return values.data();
    scratch.assign(n, 0.0);
    std::copy(values.span().begin(), values.span().end(), scratch.begin());
    return scratch.data();
}

// The same with a scratch of the calling thread's own, for records that store fewer points than
// their grid (rare: the common path is the first test, inline).
const double* padded_values(const StoredValues& values, size_t n);
inline const double* values_over(const StoredValues& values, size_t n)
{
    return values.size() >= n ? values.data() : padded_values(values, n);
}
