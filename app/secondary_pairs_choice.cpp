#include "app/secondary_pairs_choice.h"

#include "colour/illuminant.h"
#include "colour/observer.h"

#include <string>

namespace {

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

int illuminant_index(std::string_view name, std::span<Illuminant* const> list)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (name == list[i]->name || name == list[i]->short_name)
            return static_cast<int>(i);
    return -1;
}

int observer_index(std::string_view name, std::span<Observer* const> list)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (name == list[i]->name || name == std::to_string(list[i]->field_angle))
            return static_cast<int>(i);
    return -1;
}

} // namespace

PairChoices pair_choices(std::string_view text, std::span<Illuminant* const> illuminants,
                         std::span<Observer* const> observers)
{
    PairChoices rows{};
    size_t row = 0;
    while (row < rows.size() && !text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view pair = trimmed(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (pair.empty())
            continue;
        const size_t slash = pair.find('/');
        PairChoice c;
        if (slash != std::string_view::npos) {
            c.illuminant = illuminant_index(trimmed(pair.substr(0, slash)), illuminants);
            c.observer = observer_index(trimmed(pair.substr(slash + 1)), observers);
        }
        if (c.illuminant < 0 || c.observer < 0)
            c = {};
        rows[row++] = c;
    }
    return rows;
}

std::string pairs_setting_text(const PairChoices& rows, std::span<Illuminant* const> illuminants,
                               std::span<Observer* const> observers)
{
    std::string text;
    for (size_t i = 0; i < rows.size(); ++i) {
        const PairChoice& c = rows[i];
        if (c.illuminant < 0 || c.illuminant >= static_cast<int>(illuminants.size()) || c.observer < 0 ||
            c.observer >= static_cast<int>(observers.size()))
            continue;
        bool repeated = false;
        for (size_t j = 0; j < i; ++j)
            repeated = repeated || rows[j] == c;
        if (repeated)
            continue;
        if (!text.empty())
            text += ',';
        text += std::string(illuminants[c.illuminant]->name) + "/" + observers[c.observer]->name;
    }
    return text;
}
