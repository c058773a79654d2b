#include "exchange/exp_recipe_text.h"

#include "base/encoding.h"
#include "base/number_text.h"

std::vector<ExpComponent> exp_recipe_components(std::string_view text)
{
    std::vector<ExpComponent> out;
    size_t pos = 0;
    for (;;) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
        const size_t slash = text.find('/', pos);
        if (slash == std::string_view::npos)
            return out;  // a last part without amount is no component
        size_t end = text.find('+', slash + 1);
        if (end == std::string_view::npos)
            end = text.size();
        if (slash > pos)
            out.push_back({u"Пигмент " + cp1251_to_utf16(text.substr(pos, slash - pos)),
                           leading_double(text.substr(slash + 1, end - slash - 1))});
        if (end >= text.size())
            return out;
        pos = end + 1;
    }
}
