// The values of a spectrum on its grid (or the slopes of its spline), held for the points stored
// so far. A point past them reads as 0, as it always did on a record's zero-filled grid, and
// storing a point stores the points before it as 0 first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

class SpectrumValues {
public:
    double operator[](size_t i) const { return i < values_.size() ? values_[i] : 0.0; }
    double& operator[](size_t i)
    {
        if (i >= values_.size())
            values_.resize(i + 1, 0.0);
        return values_[i];
    }

    size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    // The stored points; writing through data() stays inside size().
    const double* data() const { return values_.data(); }
    double* data() { return values_.data(); }
    std::span<const double> span() const { return values_; }
    auto begin() { return values_.begin(); }
    auto end() { return values_.end(); }
    auto begin() const { return values_.begin(); }
    auto end() const { return values_.end(); }
    std::span<double> span() { return values_; }
    // The first n points, stored as 0 where none was yet.
    std::span<double> first(size_t n)
    {
        if (n > values_.size())
            values_.resize(n, 0.0);
        return std::span<double>(values_).first(n);
    }

    void assign(std::span<const double> values) { values_.assign(values.begin(), values.end()); }
    void resize(size_t n) { values_.resize(n, 0.0); }
    void clear() { values_.clear(); values_.shrink_to_fit(); }

    bool operator==(const SpectrumValues&) const = default;

private:
    std::vector<double> values_;
};

// The first n values as an array for the arithmetic loops: the stored values themselves, or, when
// fewer are stored, a copy in `scratch` that is 0 past them.
inline const double* values_over(const SpectrumValues& values, size_t n, std::vector<double>& scratch)
{
    if (values.size() >= n)
        return values.data();
    scratch.assign(n, 0.0);
    std::copy(values.span().begin(), values.span().end(), scratch.begin());
    return scratch.data();
}
