#include "exchange/exp_bytes.h"

uint32_t ExpBytes::value_at(size_t offset, size_t n) const
{
    if (!holds(offset, n))
        return 0;
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i)
        v |= uint32_t{bytes_[offset + i]} << (8 * i);
    return v;
}

uint32_t ExpBytes::take(size_t n)
{
    if (!holds(pos_, n)) {
        ok_ = false;
        pos_ = bytes_.size();
        return 0;
    }
    const uint32_t v = value_at(pos_, n);
    pos_ += n;
    return v;
}

std::string_view ExpBytes::text(size_t n)
{
    if (!holds(pos_, n)) {
        ok_ = false;
        pos_ = bytes_.size();
        return {};
    }
    const std::string_view t(reinterpret_cast<const char*>(bytes_.data()) + pos_, n);
    pos_ += n;
    return t;
}

std::string_view ExpBytes::zero_terminated()
{
    size_t end = pos_;
    while (end < bytes_.size() && bytes_[end] != 0)
        ++end;
    if (end >= bytes_.size()) {
        ok_ = false;
        pos_ = bytes_.size();
        return {};
    }
    const std::string_view t(reinterpret_cast<const char*>(bytes_.data()) + pos_, end - pos_);
    pos_ = end + 1;
    return t;
}
