#include "colour/secondary_pairs.h"

#include "colour/illuminant.h"
#include "colour/observer.h"

namespace {

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

const Illuminant* find_illuminant(std::string_view name)
{
    const std::string key(name);
    if (const Illuminant* i = illuminant_by_name(key.c_str()))
        return i;
    for (const Illuminant* i : illuminant_list())
        if (key == i->short_name)
            return i;
    return nullptr;
}

const Observer* find_observer(std::string_view name)
{
    if (name == "2")
        return &observer_cie1931;
    if (name == "10")
        return &observer_cie1964;
    return observer_by_name(std::string(name).c_str());
}

bool parse_pairs(std::string_view text, int max_pairs, std::vector<IlluminantObserverPair>& pairs,
                 std::string& error)
{
    pairs.clear();
    error.clear();
    text = trimmed(text);
    if (text.empty())
        return true;
    for (;;) {
        const size_t comma = text.find(',');
        const std::string_view item = trimmed(text.substr(0, comma));
        const size_t slash = item.find('/');
        if (slash == std::string_view::npos) {
            error = "'" + std::string(item) + "' is not ILLUMINANT/OBSERVER";
            return false;
        }
        const std::string_view ill = trimmed(item.substr(0, slash)), obs = trimmed(item.substr(slash + 1));
        IlluminantObserverPair pair{find_illuminant(ill), find_observer(obs)};
        if (!pair.illuminant) {
            error = "no illuminant named '" + std::string(ill) + "'";
            return false;
        }
        if (!pair.observer) {
            error = "unknown observer '" + std::string(obs) + "' (CIE1931 or CIE1964)";
            return false;
        }
        if (static_cast<int>(pairs.size()) >= max_pairs) {
            error = "at most " + std::to_string(max_pairs) + " illuminant/observer pairs";
            return false;
        }
        pairs.push_back(pair);
        if (comma == std::string_view::npos)
            return true;
        text = text.substr(comma + 1);
    }
}

std::string format_pairs(std::span<const IlluminantObserverPair> pairs)
{
    std::string text;
    for (const IlluminantObserverPair& p : pairs) {
        if (!text.empty())
            text += ',';
        text += p.illuminant ? p.illuminant->name : "?";
        text += '/';
        text += p.observer ? p.observer->name : "?";
    }
    return text;
}

std::vector<ColourConditions> pair_conditions(const ColourConditions& primary,
                                              std::span<const IlluminantObserverPair> secondary)
{
    std::vector<ColourConditions> conditions;
    conditions.reserve(1 + secondary.size());
    conditions.push_back(primary);
    for (const IlluminantObserverPair& p : secondary) {
        ColourConditions& cc = conditions.emplace_back(primary);
        cc.illuminant = p.illuminant;
        cc.observer = p.observer;
    }
    return conditions;
}
