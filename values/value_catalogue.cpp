#include "values/value_catalogue.h"

#include "values/value_formatters.h"

#include "base/encoding.h"
#include "base/text_catalogue.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <string>

namespace {

using Catalogue = std::array<ValueEntry, kValueRowCount + 1>;

Catalogue make_catalogue()
{
    Catalogue rows{};
    const auto defs = value_row_definitions();
    for (int i = 0; i < kValueRowCount; ++i) {
        const ValueRowDefinition& d = defs[i];
        rows[i] = ValueEntry{d.label, {}, d.format, d.kind, 1, i, d.formatter, d.key, {}};
    }
    // Every walk stops at the first row with an empty label.
    rows[kValueRowCount] = ValueEntry{u"", {}, u"", 0, 0, kValueRowCount, nullptr, "Count", {}};
    return rows;
}

Catalogue& rows()
{
    static Catalogue catalogue = make_catalogue();
    return catalogue;
}

} // namespace

std::span<ValueEntry, kValueRowCount + 1> value_catalogue()
{
    return rows();
}

void value_catalogue_reset()
{
    rows() = make_catalogue();
}

void value_catalogue_release_texts()
{
    for (ValueEntry& row : rows()) {
        row.custom_label = std::u16string();
        row.comment = std::u16string();
    }
}

std::vector<std::string_view> value_captions_untranslated()
{
    std::vector<std::string_view> keys;
    for (const ValueEntry& row : value_catalogue()) {
        if (!row.key || !row.label)
            continue;
        const std::u16string_view label(row.label);
        const bool cyrillic = std::any_of(label.begin(), label.end(), [](char16_t c) { return c >= 0x400 && c <= 0x4FF; });
        if (cyrillic && text_translation(std::string("Value.") + row.key).empty())
            keys.push_back(row.key);
    }
    return keys;
}

int value_row_by_key(std::string_view key)
{
    const Catalogue& c = rows();
    for (int i = 0; i < kValueRowCount; ++i)
        if (key == c[i].key)
            return i;
    return -1;
}

std::u16string_view value_caption(const ValueEntry& row)
{
    if (!row.custom_label.empty())
        return row.custom_label;
    if (text_language() != Language::Russian && row.key) {
        const std::string_view translated = text_translation(std::string("Value.") + row.key);
        if (!translated.empty()) {
            // Converted once per text; kept as long as the process, as the labels are.
            static std::mutex lock;
            static std::map<std::string, std::u16string, std::less<>> converted;
            const std::lock_guard<std::mutex> hold(lock);
            auto [it, added] = converted.try_emplace(std::string(translated));
            if (added)
                it->second = utf8_to_utf16(translated);
            return it->second;
        }
    }
    return std::u16string_view(row.label);
}

ValueOrder value_order_map()
{
    ValueOrder order;
    order.fill(-1);
    const Catalogue& c = rows();
    for (int i = 0; i < kValueRowCount; ++i) {
        const int p = c[i].position;
        if (p >= 0 && p < kValueRowCount)
            order[p] = i;
    }
    return order;
}

bool value_positions_are_permutation()
{
    std::array<bool, kValueRowCount> seen{};
    for (int i = 0; i < kValueRowCount; ++i) {
        const int p = rows()[i].position;
        if (p < 0 || p >= kValueRowCount || seen[p])
            return false;
        seen[p] = true;
    }
    return true;
}

int value_compare_position(const ValueEntry& a, const ValueEntry& b)
{
    return a.position < b.position ? -1 : a.position > b.position ? 1 : 0;
}

int value_compare_caption(const ValueEntry& a, const ValueEntry& b)
{
    // u16string_view compares by code unit (char_traits<char16_t> is unsigned).
    const int c = value_caption(a).compare(value_caption(b));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int value_format(const ValueEntry& row, std::span<char16_t> out, const ValueContext& ctx,
                 const SpectrumRecord* standard, SpectrumRecord* target)
{
    if (!row.formatter) {
        if (!out.empty())
            out[0] = u'\0';
        return 0;
    }
    return row.formatter(out, ctx, standard, target);
}
