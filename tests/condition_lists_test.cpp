// Condition codes as the panel and the files show them, and the panel lists built from a
// driver's capabilities with their selection and enable rules.
#include "device/condition_lists.h"
#include "measure/condition_text.h"
#include "measure/measurement.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ConditionText, CodesAndTheirTexts)
{
    EXPECT_STREQ(spectrum_type_text(0), "Reflectance");
    EXPECT_STREQ(spectrum_type_text(2), "TotalTransmittance");
    EXPECT_STREQ(spectrum_type_text(4), "Custom");
    EXPECT_STREQ(spectrum_type_text(5), "Unknown");
    EXPECT_STREQ(spectrum_type_text(-1), "Unknown");

    EXPECT_STREQ(filter_text(0), "No filter");
    EXPECT_STREQ(filter_text(6), "460nm Partial");
    EXPECT_STREQ(filter_text(14), "M3");
    EXPECT_STREQ(filter_text(15), "Unknown");
    for (int code = -1; code <= 15; ++code)
        EXPECT_EQ(filter_has_position(code), code == 2 || code == 4 || code == 10) << code;

    EXPECT_EQ(aperture_text(80), "8.0 mm");
    EXPECT_EQ(aperture_text(45), "4.5 mm");
    EXPECT_EQ(aperture_text(150), "15.0 mm");
}

TEST(ConditionText, GeometryOfARecord)
{
    SpectrumPtr r = spectrum_new();
    r->geometry = TT_GEOMETRY_ANGLE;
    r->angle = 45.0;
    EXPECT_EQ(geometry_text(*r), "45/0");
    r->geometry_text.assign("45as0");
    EXPECT_EQ(geometry_text(*r), "45as0");
    r->geometry = TT_GEOMETRY_TEXT;
    EXPECT_EQ(geometry_text(*r), "45as0");
    r->geometry = TT_GEOMETRY_ALL;
    EXPECT_EQ(geometry_text(*r), "All");
    r->geometry = 7;
    EXPECT_EQ(geometry_text(*r), "Unknown");
    // An unterminated text is read within its field only.
    r->geometry = TT_GEOMETRY_TEXT;
    r->geometry_text.assign(std::string(kTextCapacity, 'x'));
    EXPECT_EQ(geometry_text(*r).size(), size_t{kTextCapacity - 1});
    EXPECT_EQ(geometry_text(TT_GEOMETRY_ANGLE, 1e300, "").substr(0, 5), "10000");  // never past its buffer
}

void no_op(int) {}
void no_op2(int, int) {}

TEST(ConditionLists, SingleAngleInstrumentShowsOneDisabledEntry)
{
    Spectro d{};
    d.geometries[TT_GEOMETRY_ANGLE] = 45;
    d.set_geometry = no_op;
    int32_t setting = 0;
    const ConditionListState s = condition_list_fill(ConditionList::Geometry, &d, setting);
    ASSERT_EQ(s.entries.size(), 1u);
    EXPECT_EQ(s.entries[0], (ListEntry{"45/0", 2}));
    EXPECT_EQ(s.selected, 0);
    EXPECT_FALSE(s.enabled);
    EXPECT_EQ(setting, 2);
}

TEST(ConditionLists, EntriesSelectionAndEnableRules)
{
    Spectro d{};
    d.geometries[TT_GEOMETRY_SPIN] = 1;
    d.geometries[TT_GEOMETRY_TEXT] = 1;
    d.geometry_text = "d/0";
    d.modes[TT_SPECTRUM_REFLECTANCE] = 1;
    d.modes[TT_SPECTRUM_HAZE] = 1;
    d.filters[0] = d.filters[4] = d.filters[11] = 1;
    d.apertures[0] = 150;
    d.apertures[1] = 45;
    d.aperture_count = 2;
    d.set_geometry = d.set_mode = d.set_aperture = no_op;
    d.set_filter = no_op2;

    int32_t geometry = 3, mode = 3, filter = 4, aperture = 45;
    const ConditionListState g = condition_list_fill(ConditionList::Geometry, &d, geometry);
    EXPECT_EQ(g.entries, (std::vector<ListEntry>{{"SPIN", 0}, {"d/0", 3}}));
    EXPECT_EQ(g.selected, 1);
    EXPECT_TRUE(g.enabled);
    const ConditionListState m = condition_list_fill(ConditionList::Mode, &d, mode);
    EXPECT_EQ(m.entries, (std::vector<ListEntry>{{"Reflectance", 0}, {"Haze", 3}}));
    EXPECT_EQ(m.selected, 1);
    const ConditionListState f = condition_list_fill(ConditionList::Filter, &d, filter);
    EXPECT_EQ(f.entries, (std::vector<ListEntry>{{"UV No filter", 0}, {"UV 420nm Partial", 4}, {"UV M0", 11}}));
    EXPECT_TRUE(filter_position_enabled(f));
    const ConditionListState a = condition_list_fill(ConditionList::Aperture, &d, aperture);
    EXPECT_EQ(a.entries, (std::vector<ListEntry>{{"15.0 mm", 150}, {"4.5 mm", 45}}));  // the driver's order
    EXPECT_EQ(a.selected, 1);
    EXPECT_EQ(aperture, 45);

    // Without the setter a list stays disabled; an unknown setting falls back to the first entry.
    d.set_filter = nullptr;
    filter = 9;
    const ConditionListState f2 = condition_list_fill(ConditionList::Filter, &d, filter);
    EXPECT_FALSE(f2.enabled);
    EXPECT_EQ(f2.selected, 0);
    EXPECT_EQ(filter, 0);
    EXPECT_FALSE(filter_position_enabled(f2));

    // An aperture count beyond the table is held to it; without a driver the lists are empty.
    d.aperture_count = 1000;
    EXPECT_EQ(condition_list_fill(ConditionList::Aperture, &d, aperture).entries.size(), 10u);
    int32_t untouched = 77;
    const ConditionListState none = condition_list_fill(ConditionList::Aperture, nullptr, untouched);
    EXPECT_TRUE(none.entries.empty());
    EXPECT_EQ(none.selected, -1);
    EXPECT_FALSE(none.enabled);
    EXPECT_EQ(untouched, 77);
}

} // namespace
