#include "app/measurement_properties.h"

#include "app/tolerance_dialog.h"
#include "base/encoding.h"
#include "base/text_catalogue.h"
#include "collections/collections.h"
#include "measure/record_fwd.h"
#include "measure/tolerance_set.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr uint32_t kShown = kCtlReadOnly;
constexpr uint32_t kEdge = 0x200;

// Dialog units: the comment, instrument and spectrum groups on the left; other and tolerances on
// the right; the buttons under the right column.
constexpr std::array<ControlDescription, 44> kControls{{
    {u"button", u"Комментарий", -1, 4, 4, 152, 50, kCtlGroupBox, 0},
    {u"edit", u"", kMpComment, 10, 16, 140, 12, 0, kEdge},
    {u"combobox", u"", kMpPresets, 10, 34, 140, 80, kCtlDropDownList, 0},

    {u"button", u"Прибор", -1, 4, 58, 152, 90, kCtlGroupBox, 0},
    {u"static", u"Производитель", -1, 10, 72, 66, 8, 0, 0},
    {u"edit", u"", kMpManufacturer, 78, 70, 72, 12, kShown, kEdge},
    {u"static", u"Модель", -1, 10, 86, 66, 8, 0, 0},
    {u"edit", u"", kMpModel, 78, 84, 72, 12, kShown, kEdge},
    {u"static", u"S/N прибора", -1, 10, 100, 66, 8, 0, 0},
    {u"edit", u"", kMpSerial, 78, 98, 72, 12, kShown, kEdge},
    {u"static", u"S/N эталона", -1, 10, 114, 66, 8, 0, 0},
    {u"edit", u"", kMpReferenceSerial, 78, 112, 72, 12, kShown, kEdge},
    {u"static", u"Версия ПО.", -1, 10, 128, 66, 8, 0, 0},
    {u"edit", u"", kMpSoftware, 78, 126, 72, 12, kShown, kEdge},

    {u"button", u"Спектр", -1, 4, 152, 152, 62, kCtlGroupBox, 0},
    {u"static", u"Min, нм", -1, 10, 166, 66, 8, 0, 0},
    {u"edit", u"", kMpFirst, 78, 164, 72, 12, kShown, kEdge},
    {u"static", u"Max, нм", -1, 10, 180, 66, 8, 0, 0},
    {u"edit", u"", kMpLast, 78, 178, 72, 12, kShown, kEdge},
    {u"static", u"Шаг, нм", -1, 10, 194, 66, 8, 0, 0},
    {u"edit", u"", kMpStep, 78, 192, 72, 12, kShown, kEdge},

    {u"button", u"Разное", -1, 164, 4, 172, 76, kCtlGroupBox, 0},
    {u"static", u"Связан с", -1, 170, 18, 58, 8, 0, 0},
    {u"edit", u"", kMpLinked, 232, 16, 98, 12, kShown, kEdge},
    {u"static", u"Изменено", -1, 170, 32, 58, 8, 0, 0},
    {u"edit", u"", kMpModified, 232, 30, 98, 12, kShown, kEdge},
    {u"static", u"Толщина", -1, 170, 46, 58, 8, 0, 0},
    {u"edit", u"", kMpThickness, 232, 44, 98, 12, 0, kEdge},
    {u"button", u"Установить эту толщину везде", kMpThicknessEverywhere, 170, 62, 160, 10, kCtlCheckBox, 0},

    {u"button", u"Допуски", -1, 164, 84, 172, 208, kCtlGroupBox, 0},
    {u"combobox", u"", kMpFormula, 170, 96, 104, 60, kCtlDropDownList, 0},
    {u"button", u"Допуски...", kMpToleranceDialog, 278, 95, 52, 14, 0, 0},
    {u"static", u"(dE)", -1, 170, 114, 58, 8, 0, 0},
    {u"edit", u"", kMpTolerance, 232, 112, 98, 12, 0, kEdge},
    {u"static", u"ΔL*", -1, 170, 128, 58, 8, 0, 0},
    {u"edit", u"", kMpTolerance + 1, 232, 126, 98, 12, 0, kEdge},
    {u"static", u"Δa*", -1, 170, 142, 58, 8, 0, 0},
    {u"edit", u"", kMpTolerance + 2, 232, 140, 98, 12, 0, kEdge},
    {u"static", u"Δb*", -1, 170, 156, 58, 8, 0, 0},
    {u"edit", u"", kMpTolerance + 3, 232, 154, 98, 12, 0, kEdge},
    {u"static", u"ΔC*", -1, 170, 170, 58, 8, 0, 0},
    {u"edit", u"", kMpTolerance + 4, 232, 168, 98, 12, 0, kEdge},
    {u"static", u"ΔH*", -1, 170, 184, 58, 8, 0, 0},
    {u"edit", u"", kMpTolerance + 5, 232, 182, 98, 12, 0, kEdge},
}};

// The list view and the buttons, kept apart so the table above stays readable.
constexpr std::array<ControlDescription, 3> kTail{{
    {u"SysListView32", u"", kMpPoints, 170, 200, 160, 86, 0, kEdge},
    {u"button", u"OK", kIdOk, 230, 298, 50, 14, kCtlDefaultButton, 0},
    {u"button", u"Отмена", kIdCancel, 284, 298, 50, 14, 0, 0},
}};

constexpr auto kAllControls = [] {
    std::array<ControlDescription, kControls.size() + kTail.size()> all{};
    std::copy(kControls.begin(), kControls.end(), all.begin());
    std::copy(kTail.begin(), kTail.end(), all.begin() + kControls.size());
    return all;
}();

constexpr std::array<CommentPreset, 5> kPresets{{
    {u"Калибровочный образец", u"F_cal-smp"},
    {u"Калибровочный субстрат", u"F_cal-subs"},
    {u"Эталон для профилирования", u"Profile"},
    {u"Калибровочный образец ЛКМ", u"VUZ-smp"},
    {u"Подложка ЛКМ", u"VUZ-subs"},
}};

constexpr std::array<std::u16string_view, 6> kToleranceLabels{u"(dE)", u"ΔL*", u"Δa*", u"Δb*", u"ΔC*", u"ΔH*"};

template <size_t N>
std::u16string_view bounded(const char16_t (&text)[N])
{
    return std::u16string_view(text, std::find(text, text + N, u'\0') - text);
}

template <size_t N>
std::u16string bounded(const char (&text)[N])
{
    return text8_to_utf16(std::string_view(text, std::find(text, text + N, '\0') - text));
}

template <size_t N>
std::u16string_view bounded(const TextField<char16_t, N>& text)
{
    return text.view();
}

template <size_t N>
std::u16string bounded(const TextField<char, N>& text)
{
    return text8_to_utf16(text.view());
}

std::u16string_view field_text(const FieldMap& fields, int id)
{
    const auto it = fields.find(id);
    return it == fields.end() ? std::u16string_view{} : std::u16string_view(it->second.text);
}

bool is_standard(const Measurement& m)
{
    return m.header.kind == MeasurementKind::Standard;
}

} // namespace

std::span<const CommentPreset> comment_presets()
{
    return kPresets;
}

int comment_preset_for(std::u16string_view comment)
{
    for (size_t i = 0; i < kPresets.size(); ++i)
        if (kPresets[i].keyword == comment)
            return static_cast<int>(i);
    return -1;
}

WindowDescription measurement_properties_window()
{
    return {u"Свойства измерения", 340, 316, kAllControls};
}

FieldMap measurement_properties_fields(const Measurement& m)
{
    FieldMap f;
    f[kMpComment].text = bounded(m.comment);
    FieldContent& presets = f[kMpPresets];
    for (const CommentPreset& p : kPresets)
        presets.items.emplace_back(shown_caption(p.shown));
    presets.selected = comment_preset_for(f[kMpComment].text);

    f[kMpManufacturer].text = bounded(m.manufacturer);
    f[kMpModel].text = bounded(m.model);
    f[kMpSerial].text = bounded(m.serial_number);
    f[kMpReferenceSerial].text = bounded(m.reference_serial_number);
    f[kMpSoftware].text = bounded(m.software_version);
    f[kMpFirst].text = field_fixed(m.first_wavelength, 0);
    f[kMpLast].text = field_fixed(m.last_wavelength, 0);
    f[kMpStep].text = field_fixed(m.step, 0);

    const Measurement* linked = is_standard(m) ? nullptr : m.linked_standard;
    f[kMpLinked].text = linked ? std::u16string(bounded(linked->header.name)) : std::u16string();
    f[kMpModified].text = text16(m.header.modified ? "DlgMpYes" : "DlgMpNo");
    f[kMpThickness].text = field_fixed(m.thickness);
    f[kMpThicknessEverywhere].checked = false;

    // A standard edits its own tolerances; a sample shows its standard's, greyed.
    const Measurement* tol = is_standard(m) ? &m : linked;
    FieldContent& formula = f[kMpFormula];
    // Each formula with the factors of the set; a code this program does not know selects none.
    const ToleranceSet set = tol ? tolerance_set(*tol) : ToleranceSet{};
    for (int i = 0; i < static_cast<int>(tolerance_formula_names().size()); ++i)
        formula.items.push_back(tolerance_formula_caption(set, i));
    formula.enabled = is_standard(m);
    formula.selected = tol && tolerance_formula_known(tol->tolerance_formula) ? tol->tolerance_formula : -1;
    f[kMpToleranceDialog].enabled = is_standard(m);
    for (int i = 0; i < 6; ++i) {
        FieldContent& field = f[kMpTolerance + i];
        field.enabled = is_standard(m);
        if (tol)
            field.text = field_fixed(tol->tolerances[i]);
    }
    // OK stores the points of a standard only: a sample's are shown, not offered for editing.
    FieldContent& points = f[kMpPoints];
    points.enabled = is_standard(m);
    points.columns = {u"x", u"y"};
    for (const auto& p : m.tolerance_points)
        points.rows.push_back({field_general(p[0]), field_general(p[1])});
    return f;
}

FieldRefusal measurement_properties_apply(Collections& collections, Measurement& m, const FieldMap& fields)
{
    // Everything is read and checked first: a refused field leaves the record untouched.
    double thickness = 0;
    if (!field_number(fields, kMpThickness, thickness) || thickness < 0)
        return refuse_number(kMpThickness, text16("DlgMpThickness"));
    const bool standard = is_standard(m);
    int formula = m.tolerance_formula;
    double tolerances[6];
    double points[4][2];
    if (standard) {
        const auto it = fields.find(kMpFormula);
        if (it != fields.end() && tolerance_formula_known(it->second.selected))
            formula = it->second.selected;
        for (int i = 0; i < 6; ++i)
            if (!field_number(fields, kMpTolerance + i, tolerances[i]) || tolerances[i] < 0)
                return refuse_number(kMpTolerance + i, kToleranceLabels[static_cast<size_t>(i)]);
        for (size_t row = 0; row < 4; ++row)
            for (size_t c = 0; c < 2; ++c)
                if (!cell_number(fields, kMpPoints, row, c, points[row][c])) {
                    std::u16string label = u"xy";
                    label += static_cast<char16_t>(u'1' + row);
                    label += c == 0 ? u" x" : u" y";
                    return refuse_number(kMpPoints, label);
                }
    }

    // The whole comment the record can hold: a longer one read from a file is not cut short by OK.
    const std::u16string_view comment = field_text(fields, kMpComment);
    m.comment.assign(comment);
    m.thickness = thickness;
    if (standard) {
        m.tolerance_formula = formula;
        std::copy(std::begin(tolerances), std::end(tolerances), m.tolerances.begin());
        for (size_t row = 0; row < 4; ++row) {
            m.tolerance_points[row][0] = points[row][0];
            m.tolerance_points[row][1] = points[row][1];
        }
    }

    const auto everywhere = fields.find(kMpThicknessEverywhere);
    if (everywhere != fields.end() && everywhere->second.checked && bounded(m.comment) == u"VUZ-smp") {
        for (Measurement* other : collections.standards())
            if (other != &m && bounded(other->comment) == u"VUZ-smp") {
                other->thickness = thickness;
                other->header.modified = 1;
            }
    }
    m.header.modified = 1;
    collections.mark_modified();
    return {};
}

void measurement_properties_choice(int id, int index, FieldMap& fields)
{
    if (id == kMpPresets && index >= 0 && static_cast<size_t>(index) < kPresets.size())
        fields[kMpComment].text = std::u16string(kPresets[static_cast<size_t>(index)].keyword);
}

void measurement_properties_tolerance_fields(const Measurement& m, FieldMap& fields)
{
    FieldMap fresh = measurement_properties_fields(m);
    fields[kMpFormula] = fresh[kMpFormula];
    for (int i = 0; i < 6; ++i)
        fields[kMpTolerance + i] = fresh[kMpTolerance + i];
}
