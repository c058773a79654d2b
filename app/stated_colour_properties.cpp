#include "app/stated_colour_properties.h"

#include "base/encoding.h"
#include "base/fixed_text.h"
#include "base/text_catalogue.h"
#include "collections/collections.h"
#include "colour/colour_selections.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/stated_conditions.h"
#include "measure/measurement.h"

#include <array>
#include <cmath>
#include <string>

namespace {

constexpr uint32_t kList = kCtlDropDownList;
constexpr double kLargestAb = 200.0;  // no surface colour comes near it; beyond it a typing slip

constexpr std::array<ControlDescription, 14> kControls{{
    {u"button", u"L*a*b*", -1, 4, 4, 212, 32, kCtlGroupBox, 0},
    {u"static", u"L*", -1, 10, 18, 16, 8, 0, 0},
    {u"edit", u"", kScL, 26, 16, 46, 12, 0, 0x200},
    {u"static", u"a*", -1, 78, 18, 16, 8, 0, 0},
    {u"edit", u"", kScA, 94, 16, 46, 12, 0, 0x200},
    {u"static", u"b*", -1, 146, 18, 16, 8, 0, 0},
    {u"edit", u"", kScB, 162, 16, 46, 12, 0, 0x200},
    {u"button", u"Условия", -1, 4, 40, 212, 44, kCtlGroupBox, 0},
    {u"static", u"Источник", -1, 10, 54, 76, 8, 0, 0},
    {u"combobox", u"", kScIlluminant, 90, 52, 120, 120, kList, 0},
    {u"static", u"Наблюдатель", -1, 10, 70, 76, 8, 0, 0},
    {u"combobox", u"", kScObserver, 90, 68, 120, 40, kList, 0},
    {u"button", u"OK", kIdOk, 112, 90, 50, 14, kCtlDefaultButton, 0},
    {u"button", u"Отмена", kIdCancel, 166, 90, 50, 14, 0, 0},
}};

std::u16string selected_item(const FieldMap& fields, int id)
{
    const auto it = fields.find(id);
    if (it == fields.end() || it->second.selected < 0 ||
        static_cast<size_t>(it->second.selected) >= it->second.items.size())
        return {};
    return it->second.items[static_cast<size_t>(it->second.selected)];
}

FieldRefusal refuse(int id, std::u16string message)
{
    return {id, std::move(message)};
}

} // namespace

WindowDescription stated_colour_properties_window()
{
    return {u"Заданный цвет", 220, 110, kControls};
}

FieldMap stated_colour_properties_fields(const StatedColour& colour)
{
    FieldMap f;
    f[kScL].text = field_fixed(colour.L);
    f[kScA].text = field_fixed(colour.a);
    f[kScB].text = field_fixed(colour.b);

    FieldContent& ill = f[kScIlluminant];
    const std::string stated = illuminant_list_name(colour.illuminant);
    for (const Illuminant* i : illuminant_list()) {
        const std::string name(text_view(i->name));
        if (name == stated)
            ill.selected = static_cast<int>(ill.items.size());
        ill.items.push_back(cp1251_to_utf16(name));
    }
    if (ill.selected < 0 && !stated.empty()) {
        ill.selected = static_cast<int>(ill.items.size());
        ill.items.push_back(utf8_to_utf16(stated));
    }

    FieldContent& obs = f[kScObserver];
    for (const Observer* o : observer_list()) {
        if (observer_list_name(colour.observer) == o->name)
            obs.selected = static_cast<int>(obs.items.size());
        obs.items.push_back(cp1251_to_utf16(o->name));
    }
    return f;
}

FieldRefusal stated_colour_from_fields(const FieldMap& fields, StatedColour& out)
{
    if (!field_number(fields, kScL, out.L))
        return refuse_number(kScL, u"L*");
    if (!field_number(fields, kScA, out.a))
        return refuse_number(kScA, u"a*");
    if (!field_number(fields, kScB, out.b))
        return refuse_number(kScB, u"b*");
    if (out.L < 0.0 || out.L > 100.0)
        return refuse(kScL, std::u16string(text16("DlgScLRange")));
    if (std::fabs(out.a) > kLargestAb)
        return refuse(kScA, std::u16string(text16("DlgScARange")));
    if (std::fabs(out.b) > kLargestAb)
        return refuse(kScB, std::u16string(text16("DlgScBRange")));
    const std::u16string ill = selected_item(fields, kScIlluminant);
    if (ill.empty())
        return refuse(kScIlluminant, std::u16string(text16("DlgScChooseIlluminant")));
    const std::u16string obs = selected_item(fields, kScObserver);
    if (obs.empty())
        return refuse(kScObserver, std::u16string(text16("DlgScChooseObserver")));
    out.illuminant = illuminant_list_name(utf16_to_utf8(ill));
    out.observer = std::string(observer_list_name(utf16_to_utf8(obs)));
    return {};
}

FieldRefusal stated_colour_properties_apply(Collections& collections, SpectrumRecord& s, const FieldMap& fields)
{
    StatedColour colour;
    if (FieldRefusal refused = stated_colour_from_fields(fields, colour))
        return refused;
    set_stated_colour(s, colour);
    s.display_colour = 0;  // the swatch shows the new colour
    if (s.header.owner)
        s.header.owner->header.modified = 1;
    s.header.modified = 1;
    collections.mark_modified();
    return {};
}

StatedColour default_stated_colour()
{
    const ColourSelections& sel = colour_selections();
    StatedColour c;
    c.L = 50.0;
    c.illuminant = sel.illuminant ? std::string(text_view(sel.illuminant->name)) : illuminant_list_name("D65");
    c.observer = sel.observer ? sel.observer->name : "CIE1964";
    return c;
}

Measurement* create_colour_only_standard(Collections& collections, const StatedColour& colour)
{
    Measurement* m = collections.create_measurement(nullptr, MeasurementKind::Standard, nullptr);
    if (!m)
        return nullptr;
    SpectrumRecord* s = collections.add_spectrum(*m, -1, nullptr);
    if (!s) {
        collections.delete_node(&m->header);
        return nullptr;
    }
    set_name(s->header.name, u"Lab");
    set_stated_colour(*s, colour);
    collections.mark_modified();
    return m;
}
