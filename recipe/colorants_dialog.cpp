#include "recipe/colorants_dialog.h"

#include "base/encoding.h"
#include "base/fixed_text.h"
#include "base/number_text.h"
#include "base/result.h"
#include "base/text_catalogue.h"
#include "base/text_case.h"
#include "recipe/colorant_db.h"

#include <array>
#include <cmath>

namespace {

// The columns' captions, as keys of the text catalogue.
constexpr std::array<std::string_view, kColorantColumns> kHeaders{
    "RecipeColumnColorant",          "RecipeColorantsDensity", "RecipeColumnPricePerKg",
    "RecipeColorantsConcentration", "RecipeColorantsBase",    "RecipeColorantsUsed"};

constexpr std::string_view kCaption = "RecipeColorantsCaption";
constexpr std::string_view kNotANumber = "RecipeNotANumber";
constexpr std::string_view kBadDensity = "RecipeColorantsBadDensity";
constexpr std::string_view kNameTaken = "RecipeColorantNameTaken";
constexpr std::string_view kNameEmpty = "RecipeColorantNameEmpty";

std::u16string widen(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// `message` and kCaption are keys of the text catalogue.
Result refuse(std::string_view message)
{
    return Result::failure(ResultCode::Refused, std::string(text(message)), {}, std::string(text(kCaption)));
}

// A refusal the operator is not told of: the edit changes nothing.
Result ignored()
{
    return Result::failure(ResultCode::Refused, {});
}


Colorant* row_of(const ColorantDatabase& db, int row)
{
    return row >= 0 && row < db.count ? db.colorants[row] : nullptr;
}

} // namespace

std::u16string_view colorants_dialog_header(ColorantColumn column)
{
    const int i = static_cast<int>(column);
    return i >= 0 && i < kColorantColumns ? text16(kHeaders[static_cast<size_t>(i)]) : std::u16string_view();
}

bool colorants_dialog_editable(ColorantColumn column)
{
    return column == ColorantColumn::Name || column == ColorantColumn::Density || column == ColorantColumn::Price ||
           column == ColorantColumn::Concentration;
}

std::u16string colorants_dialog_cell(const ColorantDatabase& db, int row, ColorantColumn column)
{
    const Colorant* c = row_of(db, row);
    if (!c)
        return {};
    switch (column) {
    case ColorantColumn::Name: return std::u16string(text_view(c->name));
    case ColorantColumn::Density: return widen(format_fixed(c->density, 6));
    case ColorantColumn::Price: return widen(format_fixed(c->price, 2));
    case ColorantColumn::Concentration: return widen(format_fixed(c->concentration, 2));
    case ColorantColumn::Base: return c == db.base ? u"*" : u"";
    case ColorantColumn::Used: return widen(std::to_string(c->use_count));
    }
    return {};
}

bool colorants_dialog_can_add(const ColorantDatabase& db)
{
    return db.count < kMaxColorants;
}

Colorant* colorants_dialog_add(ColorantDatabase& db)
{
    return colorant_db_find_or_add(&db, nullptr, false);
}

bool colorants_dialog_delete(ColorantDatabase& db, int row)
{
    return colorant_db_remove(db, row);
}

bool colorants_dialog_make_base(ColorantDatabase& db, int row)
{
    Colorant* c = row_of(db, row);
    if (!c)
        return false;
    db.base = c;
    db.header.modified = 1;
    return true;
}

bool colorant_rename(ColorantDatabase& db, Colorant& c, std::u16string_view name)
{
    if (name.empty())
        return false;
    if (const Colorant* other = colorant_db_find(db, name); other && other != &c)
        return false;
    copy_text(c.name, name);
    db.header.modified = 1;
    return true;
}

Result colorants_dialog_edit(ColorantDatabase& db, int row, ColorantColumn column, std::u16string_view text)
{
    Colorant* c = row_of(db, row);
    if (!c || !colorants_dialog_editable(column))
        return ignored();
    if (column == ColorantColumn::Name) {
        if (text.empty())
            return refuse(kNameEmpty);
        return colorant_rename(db, *c, text) ? Result::success() : refuse(kNameTaken);
    }
    double v = 0;
    if (!parse_typed_number(utf16_to_utf8(text), v) || v < 0)
        return refuse(kNotANumber);
    switch (column) {
    case ColorantColumn::Density:
        if (!(v > kNearZero))
            return refuse(kBadDensity);  // volumes divide by it
        c->density = v;
        break;
    case ColorantColumn::Price: c->price = v; break;
    case ColorantColumn::Concentration: c->concentration = v; break;
    default: return ignored();
    }
    db.header.modified = 1;
    return Result::success();
}
