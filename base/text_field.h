// A record's text field: at most Capacity - 1 units, as the fixed fields of the exchange formats
// and the driver records allow, held on the heap only while not empty (one pointer in the record).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

template <typename Char, size_t Capacity>
class TextField {
public:
    static_assert(Capacity > 1);
    static constexpr size_t capacity = Capacity;
    using View = std::basic_string_view<Char>;

    TextField() = default;
    TextField(const TextField& other) { assign(other.view()); }
    TextField(TextField&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
    TextField& operator=(const TextField& other)
    {
        if (this != &other)
            assign(other.view());
        return *this;
    }
    TextField& operator=(TextField&& other) noexcept
    {
        std::swap(text_, other.text_);
        return *this;
    }
    ~TextField() { delete[] text_; }

    // Takes `s` up to its first zero unit, cut to Capacity - 1 units.
    void assign(View s)
    {
        s = s.substr(0, std::min(s.find(Char(0)), Capacity - 1));
        if (s.empty()) {
            clear();
            return;
        }
        Char* text = new Char[s.size() + 1];
        std::copy(s.begin(), s.end(), text);
        text[s.size()] = Char(0);
        delete[] text_;
        text_ = text;
    }
    void clear()
    {
        delete[] text_;
        text_ = nullptr;
    }

    View view() const { return text_ ? View(text_) : View(); }
    operator View() const { return view(); }
    std::basic_string<Char> str() const { return std::basic_string<Char>(view()); }
    // Zero-terminated; a static empty text when the field is empty.
    const Char* c_str() const
    {
        static constexpr Char empty_text[1] = {};
        return text_ ? text_ : empty_text;
    }
    bool empty() const { return text_ == nullptr; }
    size_t size() const { return view().size(); }
    // The unit at i <= size(); the unit at size() is the terminating zero.
    Char operator[](size_t i) const { return c_str()[i]; }

    friend bool operator==(const TextField& a, const TextField& b) { return a.view() == b.view(); }
    friend bool operator==(const TextField& a, View b) { return a.view() == b; }

private:
    Char* text_ = nullptr;
};

template <size_t N>
using Text16 = TextField<char16_t, N>;
template <size_t N>
using Text8 = TextField<char, N>;
