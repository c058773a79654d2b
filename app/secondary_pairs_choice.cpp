#include "app/secondary_pairs_choice.h"

#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/secondary_pairs.h"

#include <algorithm>
#include <vector>

namespace {

template <typename T>
int index_of(std::span<T* const> list, const T* item)
{
    const auto at = std::find(list.begin(), list.end(), item);
    return at == list.end() ? -1 : static_cast<int>(at - list.begin());
}

} // namespace

PairChoices pair_choices(std::string_view text, std::span<Illuminant* const> illuminants,
                         std::span<Observer* const> observers, std::string* error)
{
    PairChoices rows{};
    std::vector<IlluminantObserverPair> pairs;
    std::string why;
    if (!parse_pairs(text, kMaxSecondaryPairs, pairs, why)) {
        if (error)
            *error = why;
        return rows;
    }
    for (size_t i = 0; i < pairs.size() && i < rows.size(); ++i) {
        const PairChoice c{index_of(illuminants, pairs[i].illuminant), index_of(observers, pairs[i].observer)};
        if (c.illuminant >= 0 && c.observer >= 0)
            rows[i] = c;
    }
    return rows;
}

std::string pairs_setting_text(const PairChoices& rows, std::span<Illuminant* const> illuminants,
                               std::span<Observer* const> observers)
{
    std::vector<IlluminantObserverPair> pairs;
    for (const PairChoice& c : rows) {
        if (c.illuminant < 0 || c.illuminant >= static_cast<int>(illuminants.size()) || c.observer < 0 ||
            c.observer >= static_cast<int>(observers.size()))
            continue;
        const IlluminantObserverPair pair{illuminants[c.illuminant], observers[c.observer]};
        if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end())
            pairs.push_back(pair);
    }
    return format_pairs(pairs);
}
