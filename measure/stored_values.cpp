#include "measure/stored_values.h"

#include "measure/interpolation.h"

#include <mutex>

namespace {

// Readers on two threads may ask for the same pending slopes at once: one computes them.
std::mutex& build_mutex()
{
    static std::mutex m;
    return m;
}

} // namespace

const double* padded_values(const StoredValues& values, size_t n)
{
    thread_local std::vector<double> scratch;
    return values_over(values, n, scratch);
}

StoredValues::StoredValues(const StoredValues& other)
{
    *this = other;
}

StoredValues& StoredValues::operator=(const StoredValues& other)
{
    if (this == &other)
        return *this;
    values_.reset();
    size_ = capacity_ = 0;
    if (other.size_ != 0) {
        values_ = std::make_unique_for_overwrite<double[]>(other.size_);
        std::copy_n(other.values_.get(), other.size_, values_.get());
        size_ = capacity_ = other.size_;
    }
    spline_first_ = other.spline_first_;
    spline_step_ = other.spline_step_;
    spline_points_ = other.spline_points_;
    const bool pending = other.pending_.load(std::memory_order_acquire);
    slopes_.reset();
    if (!pending && other.slopes_) {
        slopes_ = std::make_unique<double[]>(static_cast<size_t>(spline_points_));
        std::copy_n(other.slopes_.get(), spline_points_, slopes_.get());
    }
    pending_.store(pending, std::memory_order_release);
    return *this;
}

void StoredValues::mark_spline(int32_t first, int32_t step, int points)
{
    slopes_.reset();
    spline_first_ = first;
    spline_step_ = step;
    spline_points_ = std::max(points, 0);
    pending_.store(spline_points_ > 0, std::memory_order_release);
}

void StoredValues::set_slopes(std::span<const double> slopes)
{
    pending_.store(false, std::memory_order_release);
    spline_points_ = static_cast<int32_t>(slopes.size());
    slopes_ = slopes.empty() ? nullptr : std::make_unique<double[]>(slopes.size());
    std::copy(slopes.begin(), slopes.end(), slopes_.get());
}

void StoredValues::build() const
{
    std::lock_guard lock(build_mutex());
    if (!pending_.load(std::memory_order_relaxed))
        return;
    const size_t n = static_cast<size_t>(spline_points_);
    std::vector<double> x(n), y(n, 0.0);
    for (size_t i = 0; i < n; ++i)
        x[i] = static_cast<double>(int64_t{spline_first_} + static_cast<int64_t>(i) * spline_step_);
    std::copy_n(values_.get(), std::min<size_t>(n, size_), y.begin());
    auto slopes = std::make_unique<double[]>(n);
    spline_slopes(static_cast<int>(n), x.data(), y.data(), slopes.get());
    slopes_ = std::move(slopes);
    pending_.store(false, std::memory_order_release);
}

void StoredValues::assign(std::span<const double> values)
{
    settle();
    resize_to(values.size());
    std::copy(values.begin(), values.end(), values_.get());
}

void StoredValues::clear()
{
    settle();
    values_.reset();
    size_ = capacity_ = 0;
}

void StoredValues::resize_to(size_t n)
{
    if (n > capacity_) {
        // Points are stored one after another as a file is read: grow in steps.
        const size_t capacity = std::max<size_t>(n, std::min<size_t>(size_t{capacity_} * 2, 1024));
        auto grown = std::make_unique_for_overwrite<double[]>(capacity);
        std::copy_n(values_.get(), size_, grown.get());
        values_ = std::move(grown);
        capacity_ = static_cast<uint32_t>(capacity);
    }
    if (n > size_)
        std::fill(values_.get() + size_, values_.get() + n, 0.0);
    size_ = static_cast<uint32_t>(n);
}
