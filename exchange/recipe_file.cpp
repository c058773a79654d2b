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
#include <memory>
#include <string>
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

// A recipe table read whole: the colorant names of the header and the rows, still as text.
struct RecipeFileTable {
    struct Row {
        int number;  // line number, for log lines
        std::string name;
        std::vector<double> amounts;  // by column
    };
    std::vector<std::u16string> colorants;  // by column; empty where the header names none
    std::vector<Row> rows;
};

namespace {

constexpr std::string_view kErrorTitle = "Recipe file open error!";

// Why a table from `source` cannot be read; success when it can.
Result parse_table(std::string_view text, const std::string& source, RecipeFileTable& table)
{
    const auto fail = [&](ResultCode code, std::string why, long line) {
        return Result::failure(code, std::move(why), {source, line, {}}, std::string(kErrorTitle));
    };
    size_t pos = 0;
    std::string_view line;
    if (!next_line(text, pos, line))
        return fail(ResultCode::NothingRead, "The recipe file is empty!", 0);
    if (line.size() > kRecipeFileLineBytes)
        return fail(ResultCode::Syntax,
                    "The first line of the recipe file is longer than " + std::to_string(kRecipeFileLineBytes) +
                        " bytes!",
                    1);
    const std::vector<std::string_view> header = fields_of(line);
    bool named = false;
    for (size_t k = 1; k < header.size(); ++k) {
        const std::string_view name = trim(header[k]);
        table.colorants.push_back(cp1251_to_utf16(name));
        named = named || !name.empty();
    }
    // Without a colorant no amount has a place: this is no recipe table.
    if (!named)
        return fail(ResultCode::NothingRead, "The first line of the recipe file names no colorant!", 1);

    int number = 1;
    while (next_line(text, pos, line)) {
        ++number;
        if (line.size() > kRecipeFileLineBytes) {
            log_printf("main: recipe file: line %d is longer than %zu bytes and is skipped\n", number,
                       kRecipeFileLineBytes);
            continue;
        }
        const std::vector<std::string_view> fields = fields_of(line);
        RecipeFileTable::Row row{number, std::string(fields[0]), {}};
        for (size_t k = 1; k < fields.size() && k - 1 < table.colorants.size(); ++k)
            row.amounts.push_back(amount_of(fields[k]));
        table.rows.push_back(std::move(row));
    }
    return Result::success();
}

void import_table(const RecipeFileTable& table, Collections& collections)
{
    // Each amount column takes the colorant its header names (not the database's colorant at that
    // position, which differs when the database held colorants before).
    std::vector<Colorant*> columns;
    for (const std::u16string& name : table.colorants) {
        Colorant* c = nullptr;
        if (!name.empty()) {
            Colorant tmpl{};
            copy_text(tmpl.name, std::u16string_view(name));
            tmpl.density = 1.0;
            c = colorant_db_find_or_add(nullptr, &tmpl, false);
        }
        columns.push_back(c);
    }

    std::vector<std::pair<std::string, Measurement*>> names;
    for (NodeRange<Measurement> list : {collections.standards(), collections.samples()})
        for (Measurement* m : list)
            names.emplace_back(utf16_to_cp1251(name_view(m->header.name)), m);

    for (const RecipeFileTable::Row& row : table.rows) {
        Measurement* target = nullptr;
        for (const auto& [name, m] : names)
            if (name == row.name) {
                target = m;
                break;
            }
        if (!target)
            continue;
        const RecipePtr recipe = recipe_new();
        if (!recipe)
            return;
        for (size_t k = 0; k < row.amounts.size(); ++k) {
            const double amount = row.amounts[k];
            if (!(amount > 0.0) || !std::isfinite(amount) || !columns[k])
                continue;
            // A colorant named in two columns is one component of their sum.
            RecipeComponent* same = std::find_if(recipe->components, recipe->components + recipe->component_count,
                                                 [&](const RecipeComponent& rc) { return rc.colorant == columns[k]; });
            if (same != recipe->components + recipe->component_count) {
                same->amount += amount / 1000.0;
                continue;
            }
            if (recipe->component_count == kMaxComponents) {
                log_printf("main: recipe file: line %d has more than %d colorants; the rest are left out\n", row.number,
                           kMaxComponents);
                break;
            }
            recipe->components[recipe->component_count++] = {columns[k], amount / 1000.0};
        }
        if (recipe->component_count > 0)
            collections.add_recipe(*target, recipe.get());
    }
}

} // namespace

Result recipe_file_import(std::string_view text, Collections& collections)
{
    RecipeFileTable table;
    if (Result r = parse_table(text, "recipe data", table); !r.ok()) {
        log_printf("main: recipe file: %s\n", r.message().c_str());
        return r;
    }
    import_table(table, collections);
    return Result::success();
}

RecipeFileReader::RecipeFileReader(Collections& collections) : collections_(collections) {}

RecipeFileReader::~RecipeFileReader() = default;

Result RecipeFileReader::load(const std::string& path)
{
    table_.reset();
    std::string text, why;
    if (input_file_read(path, text, why) != InputFileError::None) {
        log_printf("main: recipe file: %s\n", why.c_str());
        return Result::failure(ResultCode::CannotOpen, "Can't open recipe file for reading!", {path, 0, {}},
                               std::string(kErrorTitle));
    }
    auto table = std::make_unique<RecipeFileTable>();
    if (Result r = parse_table(text, path, *table); !r.ok()) {
        log_printf("main: recipe file: %s: %s\n", path.c_str(), r.message().c_str());
        return r;
    }
    table_ = std::move(table);
    return Result::success();
}

void RecipeFileReader::commit()
{
    if (table_)
        import_table(*table_, collections_);
    table_.reset();
}
