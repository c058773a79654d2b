// Internal to the CxF reader: the element handlers of one document layout (the older layout
// without namespace, version 2, CxF 3), fed by the parser with local element names, and the
// pieces they share.
#pragma once

#include "exchange/cxf_import.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Attributes as the parser gives them: name, value, name, value, ..., nullptr.
class XmlAttributes {
public:
    explicit XmlAttributes(const char** list) : list_(list) {}
    // The value of attribute `name`, or nullptr when the element has none.
    const char* find(std::string_view name) const
    {
        for (const char** a = list_; a && a[0]; a += 2)
            if (name == a[0])
                return a[1];
        return nullptr;
    }
    std::string_view get(std::string_view name) const
    {
        const char* v = find(name);
        return v ? std::string_view(v) : std::string_view();
    }

private:
    const char** list_;
};

class CxfLayout {
public:
    virtual ~CxfLayout() = default;
    // Back to the state at the start of a document; any measurement being read is dropped.
    virtual void reset() = 0;
    // `name` is the element's local name; an element of another namespace comes with a name
    // that is none of the layout's. Tags are balanced, so a layout may know the element that
    // ends from the ones it saw start.
    virtual void start(std::string_view name, XmlAttributes attributes) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(std::string_view chars) = 0;
};

std::unique_ptr<CxfLayout> make_cxf_older_layout(CxfImport& import);
std::unique_ptr<CxfLayout> make_cxf2_layout(CxfImport& import);
std::unique_ptr<CxfLayout> make_cxf3_layout(CxfImport& import);

// The element stack of a layout: which recognised elements are open, innermost last. `Element`
// is an enumeration whose value 0 stands for elements the layout does not know.
template <typename Element, size_t Count>
class ElementStack {
public:
    void clear()
    {
        stack_.clear();
        std::fill(std::begin(open_), std::end(open_), 0);
    }
    void push(Element e)
    {
        stack_.push_back(e);
        ++open_[static_cast<size_t>(e)];
    }
    void pop()
    {
        if (stack_.empty())
            return;
        --open_[static_cast<size_t>(stack_.back())];
        stack_.pop_back();
    }
    // The innermost open element: at an end tag, the one that ends (tags are balanced).
    Element top() const { return stack_.empty() ? Element{} : stack_.back(); }
    // Whether an element of this kind is open (the one being started or ended not counted).
    bool in(Element e) const { return open_[static_cast<size_t>(e)] > 0; }
    // The element directly around the one being started or ended.
    Element parent() const { return stack_.empty() ? Element{} : stack_.back(); }
    // The innermost open element of any of `kinds`, or Element{}.
    Element innermost(std::initializer_list<Element> kinds) const
    {
        for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
            for (Element k : kinds)
                if (*it == k)
                    return k;
        return Element{};
    }

private:
    std::vector<Element> stack_;
    int open_[Count] = {};
};

// Character data of the element being read: emptied at every start tag, collected while an
// element whose text is used is open. Text past kCxfTextLimit bytes is not kept: every field it
// goes to is far smaller, and numbers are short.
inline constexpr size_t kCxfTextLimit = 65536;

class ElementText {
public:
    void clear()
    {
        text_.clear();
        open_ = 0;
    }
    // At a start tag: the text is emptied; `used` when the element's text is read.
    void start(bool used)
    {
        text_.clear();
        if (used)
            ++open_;
    }
    // At an end tag, after the text was read.
    void end(bool used)
    {
        if (used && open_ > 0)
            --open_;
    }
    void append(std::string_view chars)
    {
        if (open_ > 0 && text_.size() < kCxfTextLimit)
            text_.append(chars.substr(0, kCxfTextLimit - text_.size()));
    }
    std::string_view view() const { return text_; }

private:
    std::string text_;
    int open_ = 0;
};

// Sets a double field from text as the C library's atof reads it in the "C" locale.
double cxf_double(std::string_view text);
// An integer as atoi reads it, saturated to the int32 range.
int32_t cxf_int(std::string_view text);
// A double turned into a whole number of the int32 range (nearest; NaN gives 0).
int32_t cxf_round(double value);
