/*
 * Gives the generic properties window everything it needs for one spectrum record.
 * `spectrum_properties_window` returns the static control table, `spectrum_properties_fields`
 * turns the record into a FieldMap, and `spectrum_properties_apply` handles OK. The drop-downs are
 * disabled and the other condition edits are read-only, so only the three CIELab corrections come
 * back changed. Apply parses all three before it writes any of them to the record.
 */
#include "app/record_properties.h"

#include "base/encoding.h"
#include "collections/collections.h"
#include "measure/record_fwd.h"

#include <array>
#include <string>

namespace {

// Condition drop-downs are disabled and condition edits are read-only, so the window shows the
// record's measuring conditions without letting them be changed.
constexpr uint32_t kList = kCtlDropDownList | kCtlDisabled;
constexpr uint32_t kShown = kCtlReadOnly;

// Dialog units: two groups, one above the other, and the buttons under them.
constexpr std::array<ControlDescription, 24> kControls{{
    {u"button", u"Коррекция Lab", -1, 4, 4, 212, 32, kCtlGroupBox, 0},
    {u"static", u"ΔL*", -1, 10, 18, 16, 8, 0, 0},
    {u"edit", u"", kSpCorrL, 26, 16, 46, 12, 0, 0x200},
    {u"static", u"Δa*", -1, 78, 18, 16, 8, 0, 0},
    {u"edit", u"", kSpCorrA, 94, 16, 46, 12, 0, 0x200},
    {u"static", u"Δb*", -1, 146, 18, 16, 8, 0, 0},
    {u"edit", u"", kSpCorrB, 162, 16, 46, 12, 0, 0x200},

    {u"button", u"Условия измерения", -1, 4, 40, 212, 124, kCtlGroupBox, 0},
    {u"static", u"Спектр", -1, 10, 54, 76, 8, 0, 0},
    {u"combobox", u"", kSpType, 90, 52, 120, 80, kList, 0},
    {u"static", u"Геометрия", -1, 10, 70, 76, 8, 0, 0},
    {u"combobox", u"", kSpGeometry, 90, 68, 120, 80, kList, 0},
    {u"static", u"Угол", -1, 10, 86, 76, 8, 0, 0},
    {u"edit", u"", kSpAngle, 90, 84, 120, 12, kShown, 0x200},
    {u"static", u"Апертура, мм", -1, 10, 102, 76, 8, 0, 0},
    {u"edit", u"", kSpAperture, 90, 100, 120, 12, kShown, 0x200},
    {u"static", u"УФ Фильтр", -1, 10, 118, 76, 8, 0, 0},
    {u"combobox", u"", kSpFilter, 90, 116, 120, 120, kList, 0},
    {u"static", u"Значение УФ", -1, 10, 134, 76, 8, 0, 0},
    {u"edit", u"", kSpFilterPosition, 90, 132, 120, 12, kShown, 0x200},
    {u"static", u"Температура °C", -1, 10, 150, 76, 8, 0, 0},
    {u"edit", u"", kSpTemperature, 90, 148, 120, 12, kShown, 0x200},

    {u"button", u"OK", kIdOk, 112, 170, 50, 14, kCtlDefaultButton, 0},
    {u"button", u"Отмена", kIdCancel, 166, 170, 50, 14, 0, 0},
}};

// Indexed by the record's `spectrum_type` code: 0 is Reflectance and 4 is Custom.
constexpr std::array<std::u16string_view, 5> kSpectrumTypes{
    u"Reflectance", u"Transmittance", u"TotalTransmittance", u"Haze", u"Custom"};

// Codes 5 and 6 read "Unknown" here (the instrument panel names them); 11..14 likewise.
constexpr std::array<std::u16string_view, 15> kFilters{
    u"None", u"400nm Excluded", u"400nm Partial", u"420nm Excluded", u"420nm Partial",
    u"Unknown", u"Unknown", u"D65", u"SP64 Whiteness", u"SP64 DayGlo", u"Custom",
    u"Unknown", u"Unknown", u"Unknown", u"Unknown"};

// A code outside [0, count) becomes -1, so the combo box shows no selection. For example, type
// code 5 with five names gives -1.
int selection(int code, size_t count)
{
    return code >= 0 && static_cast<size_t>(code) < count ? code : -1;
}

// Reads at most `capacity` bytes and stops at the first zero byte, then decodes them as CP1251.
// The text is cut at `capacity` even when no terminator comes earlier.
std::u16string bounded(const char* text, size_t capacity)
{
    size_t n = 0;
    while (n < capacity && text[n])
        ++n;
    return cp1251_to_utf16(std::string_view(text, n));
}

} // namespace

WindowDescription spectrum_properties_window()
{
    return {u"Свойства спектра", 220, 190, kControls};
}

std::u16string_view spectrum_properties_filter_name(int code)
{
    // An out-of-range code gives an empty name rather than indexing past the table.
    return selection(code, kFilters.size()) < 0 ? u"" : kFilters[static_cast<size_t>(code)];
}

FieldMap spectrum_properties_fields(const SpectrumRecord& s)
{
    FieldMap f;
    f[kSpCorrL].text = field_fixed(s.correction[0]);
    f[kSpCorrA].text = field_fixed(s.correction[1]);
    f[kSpCorrB].text = field_fixed(s.correction[2]);

    FieldContent& type = f[kSpType];
    type.items.assign(kSpectrumTypes.begin(), kSpectrumTypes.end());
    type.selected = selection(s.spectrum_type, kSpectrumTypes.size());

    FieldContent& geometry = f[kSpGeometry];
    // The fourth entry is the record's own geometry text, so geometry code 3 selects it; codes
    // 0..2 select the fixed names.
    geometry.items = {u"SPIN", u"SPEX", u"Angle", bounded(s.geometry_text.c_str(), kTextCapacity)};
    geometry.selected = selection(s.geometry, geometry.items.size());

    f[kSpAngle].text = field_fixed(s.angle, 1);
    // The stored aperture is divided by ten for display in millimetres, so a stored 80 shows as
    // "8.0".
    f[kSpAperture].text = field_fixed(s.aperture / 10.0, 1);
    FieldContent& filter = f[kSpFilter];
    filter.items.assign(kFilters.begin(), kFilters.end());
    filter.selected = selection(s.filter, kFilters.size());
    f[kSpFilterPosition].text = field_fixed(s.filter_position, 0);
    f[kSpTemperature].text = field_fixed(s.temperature, 2);
    return f;
}

FieldRefusal spectrum_properties_apply(Collections& collections, SpectrumRecord& s, const FieldMap& fields)
{
    // Each correction field is paired with the label used in its refusal message.
    constexpr std::array<std::pair<int, std::u16string_view>, 3> kCorrections{
        {{kSpCorrL, u"ΔL*"}, {kSpCorrA, u"Δa*"}, {kSpCorrB, u"Δb*"}}};
    double values[3];
    // All three values are parsed before any is stored. The first field that is not a number,
    // checked in L, a, b order, refuses OK and leaves the record untouched.
    for (size_t i = 0; i < 3; ++i)
        if (!field_number(fields, kCorrections[i].first, values[i]))
            return refuse_number(kCorrections[i].first, kCorrections[i].second);
    for (size_t i = 0; i < 3; ++i)
        s.correction[i] = values[i];
    // The owner may be absent; when present, its header is flagged as modified as well as the
    // collections.
    if (s.header.owner)
        s.header.owner->header.modified = 1;
    collections.mark_modified();
    return {};
}
