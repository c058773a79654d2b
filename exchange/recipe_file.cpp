#include "exchange/recipe_file.h"

#include "base/encoding.h"
#include "base/fixed_text.h"
#include "base/log.h"
#include "base/number_text.h"
#include "base/text_scan.h"
#include "collections/collections.h"
#include "exchange/input_file.h"
#include "recipe/colorant_db.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Fields of a line split at ';'.
std::vector<std::string_view> fields_of(std::string_view line)
{
    std::vector<std::string_view> out;
    for (;;) {
        const size_t semicolon = line.find(';');
        out.push_back(line.substr(0, semicolon));
        if (semicolon == std::string_view::npos)
            return out;
        line.remove_prefix(semicolon + 1);
    }
}

// The next line from `pos`, without its line end (LF, CRLF or CR); false at the end of the text.
bool next_line(std::string_view text, size_t& pos, std::string_view& line)
{
    if (pos >= text.size())
        return false;
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos)
        end = text.size();
    line = text.substr(pos, end - pos);
    pos = end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2 : end + 1;
    return true;
}

// An amount as written: a point or a comma as decimal separator; otherwise the number it starts with.
double amount_of(std::string_view field)
{
    double v = 0;
    return parse_typed_number(field, v) ? v : leading_double(field);
}

} // namespace

int recipe_file_import(std::string_view text, Collections& collections)
{
    size_t pos = 0;
    std::string_view line;
    if (!next_line(text, pos, line))
        return -1;
    if (line.size() > kRecipeFileLineBytes) {
        log_printf("main: recipe file: the first line is longer than %zu bytes\n", kRecipeFileLineBytes);
        return -1;
    }

    // Each amount column takes the colorant its header names (not the database's colorant at that
    // position, which differs when the database held colorants before).
    std::vector<Colorant*> columns;
    const std::vector<std::string_view> header = fields_of(line);
    for (size_t k = 1; k < header.size(); ++k) {
        const std::string_view name = trim(header[k]);
        Colorant* c = nullptr;
        if (!name.empty()) {
            Colorant tmpl{};
            copy_text(tmpl.name, std::u16string_view(cp1251_to_utf16(name)));
            tmpl.density = 1.0;
            c = colorant_db_find_or_add(nullptr, &tmpl, false);
        }
        columns.push_back(c);
    }

    std::vector<std::pair<std::string, Measurement*>> names;
    for (NodeRange<Measurement> list : {collections.standards(), collections.samples()})
        for (Measurement* m : list)
            names.emplace_back(utf16_to_cp1251(name_view(m->header.name)), m);

    int number = 1;
    while (next_line(text, pos, line)) {
        ++number;
        if (line.size() > kRecipeFileLineBytes) {
            log_printf("main: recipe file: line %d is longer than %zu bytes and is skipped\n", number,
                       kRecipeFileLineBytes);
            continue;
        }
        const std::vector<std::string_view> fields = fields_of(line);
        Measurement* target = nullptr;
        for (const auto& [name, m] : names)
            if (name == fields[0]) {
                target = m;
                break;
            }
        if (!target)
            continue;
        const RecipePtr recipe = recipe_new();
        if (!recipe)
            return 0;
        for (size_t k = 1; k < fields.size() && k - 1 < columns.size(); ++k) {
            const double amount = amount_of(fields[k]);
            if (!(amount > 0.0) || !std::isfinite(amount) || !columns[k - 1])
                continue;
            // A colorant named in two columns is one component of their sum.
            RecipeComponent* same = std::find_if(recipe->components, recipe->components + recipe->component_count,
                                                 [&](const RecipeComponent& rc) { return rc.colorant == columns[k - 1]; });
            if (same != recipe->components + recipe->component_count) {
                same->amount += amount / 1000.0;
                continue;
            }
            if (recipe->component_count == kMaxComponents) {
                log_printf("main: recipe file: line %d has more than %d colorants; the rest are left out\n", number,
                           kMaxComponents);
                break;
            }
            recipe->components[recipe->component_count++] = {columns[k - 1], amount / 1000.0};
        }
        if (recipe->component_count > 0)
            collections.add_recipe(*target, recipe.get());
    }
    return 0;
}

int recipe_file_open(const std::string& path)
{
    std::string text, why;
    if (input_file_read(path, text, why) != InputFileError::None) {
        log_printf("main: recipe file: %s\n", why.c_str());
        return -1;
    }
    return recipe_file_import(text, collections());
}
