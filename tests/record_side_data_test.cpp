// What the records keep beside their fixed layouts: a standard's tolerance set and a spectrum's
// stated colour travel with copies and go with the record.
#include "measure/measurement.h"
#include "measure/stated_colour.h"
#include "measure/tolerance_set.h"

#include <gtest/gtest.h>

TEST(RecordSideData, ToleranceSetRoundTripsAndTravelsWithACopy)
{
    MeasurementPtr m = measurement_new(MeasurementKind::Standard);
    ASSERT_TRUE(m);
    EXPECT_FALSE(has_own_tolerance(*m));
    ToleranceSet set;
    set.formula = ToleranceFormula::E2000;
    set.limit = 0.8;
    set.dl = 0.5;
    set.cmc_l = 2.0;
    set.kl = 2.0;
    set_tolerance_set(*m, set);
    EXPECT_EQ(tolerance_set(*m), set);
    EXPECT_TRUE(has_own_tolerance(*m));
    EXPECT_EQ(m->tolerance_formula, 3);  // formula and limits are the record's own fields

    MeasurementPtr copy = measurement_copy(*m);
    ASSERT_TRUE(copy);
    EXPECT_EQ(tolerance_set(*copy), set);

    // Factors back at 1 leave nothing beside the record; a fresh record reads the defaults.
    set.cmc_l = set.kl = 1.0;
    set_tolerance_set(*copy, set);
    EXPECT_EQ(tolerance_set(*copy).kl, 1.0);
    EXPECT_EQ(tolerance_set(*m).kl, 2.0);
    EXPECT_FALSE(tolerance_formula_known(4));
    EXPECT_TRUE(tolerance_formula_known(3));
}

TEST(RecordSideData, StatedColourTravelsWithATemplateCopyOnly)
{
    MeasurementPtr m = measurement_new(MeasurementKind::Standard);
    ASSERT_TRUE(m);
    SpectrumRecord* s = spectrum_add(*m, -1, nullptr);
    ASSERT_TRUE(s);
    EXPECT_FALSE(stated_colour(*s));
    const StatedColour red{45.0, 60.5, 30.25, "D65", "CIE1964"};
    set_stated_colour(*s, red);
    ASSERT_TRUE(stated_colour(*s));
    EXPECT_EQ(*stated_colour(*s), red);

    SpectrumRecord* copy = spectrum_add(*m, -1, s);
    ASSERT_TRUE(copy);
    EXPECT_EQ(stated_colour(*copy), red);
    SpectrumRecord* plain = spectrum_add(*m, -1, nullptr);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(stated_colour(*plain));

    clear_stated_colour(*copy);
    EXPECT_FALSE(stated_colour(*copy));
    EXPECT_TRUE(stated_colour(*s));
}
