#include "exchange/exp_lzw.h"

#include <algorithm>
#include <memory>

namespace {

constexpr unsigned kReset = 0;
constexpr unsigned kStop = 257;
constexpr unsigned kFirstFree = 258;
constexpr unsigned kMinWidth = 9;
constexpr unsigned kMaxWidth = 16;
constexpr unsigned kCodes = 1u << kMaxWidth;

class Decoder {
public:
    Decoder(std::vector<uint8_t>& out, size_t expected) : out_(out), limit_(out.size() + expected) {}

    LzwStatus run(std::span<const uint8_t> input)
    {
        size_t in = 0;
        uint32_t bits = 0;
        unsigned held = 0;
        reset();
        while (out_.size() < limit_) {
            // Bytes go above the bits held, up to 24 bits of look-ahead.
            while (held <= 16 && in < input.size()) {
                bits |= uint32_t{input[in++]} << held;
                held += 8;
            }
            if (held < width_)  // the input is exhausted; what is left is padding
                return LzwStatus::Done;
            const unsigned code = bits & ((1u << width_) - 1);
            bits >>= width_;
            held -= width_;
            if (code == kReset) {
                reset();
                continue;
            }
            if (code == kStop)
                return LzwStatus::Done;
            if (!take(code))
                return LzwStatus::BadCode;
        }
        return LzwStatus::Done;
    }

private:
    void reset()
    {
        width_ = kMinWidth;
        next_ = kFirstFree;
        previous_ = 0;  // none: the next code is a literal and adds no entry
    }

    // Outputs the string of `code` (with `extra` appended when it is not 0x100) and returns its
    // first byte.
    uint8_t emit(unsigned code, unsigned extra)
    {
        uint8_t* end = stack_.get() + kCodes;
        uint8_t* p = end;
        if (extra < 0x100)
            *--p = static_cast<uint8_t>(extra);
        while (code >= kFirstFree) {
            *--p = last_[code];
            code = prefix_[code];
        }
        *--p = static_cast<uint8_t>(code - 1);
        const size_t room = limit_ - out_.size();
        out_.insert(out_.end(), p, p + std::min<size_t>(room, static_cast<size_t>(end - p)));
        return *p;
    }

    bool take(unsigned code)
    {
        if (previous_ == 0) {
            if (code >= kFirstFree)
                return false;
            emit(code, 0x100);
            previous_ = code;
            return true;
        }
        uint8_t first;
        if (code < next_) {
            first = emit(code, 0x100);
        } else if (code == next_) {
            // The string being defined: the previous one followed by its own first byte.
            first = first_byte(previous_);
            emit(previous_, first);
        } else {
            return false;
        }
        if (next_ < kCodes) {
            prefix_[next_] = static_cast<uint16_t>(previous_);
            last_[next_] = first;
            ++next_;
            if (width_ < kMaxWidth && next_ == (1u << width_))
                ++width_;
        }
        previous_ = code;
        return true;
    }

    uint8_t first_byte(unsigned code) const
    {
        while (code >= kFirstFree)
            code = prefix_[code];
        return static_cast<uint8_t>(code - 1);
    }

    std::vector<uint8_t>& out_;
    size_t limit_;
    unsigned width_ = kMinWidth;
    unsigned next_ = kFirstFree;
    unsigned previous_ = 0;
    // Entries are written before they are read (only codes below next_ are looked up), so the
    // tables need no clearing.
    std::unique_ptr<uint16_t[]> prefix_ = std::make_unique_for_overwrite<uint16_t[]>(kCodes);
    std::unique_ptr<uint8_t[]> last_ = std::make_unique_for_overwrite<uint8_t[]>(kCodes);
    std::unique_ptr<uint8_t[]> stack_ = std::make_unique_for_overwrite<uint8_t[]>(kCodes + 1);
};

} // namespace

LzwStatus exp_lzw_decode(std::span<const uint8_t> input, size_t expected, std::vector<uint8_t>& out)
{
    expected = std::min(expected, SIZE_MAX - out.size());
    return Decoder(out, expected).run(input);
}
