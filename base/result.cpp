#include "base/result.h"

std::string result_text(const Result& r)
{
    if (r.ok())
        return {};
    std::string out;
    if (!r.where().source.empty())
        out += r.where().source + ": ";
    if (r.where().line > 0)
        out += "line " + std::to_string(r.where().line) + ": ";
    if (!r.where().element.empty())
        out += r.where().element + ": ";
    return out + r.message();
}
