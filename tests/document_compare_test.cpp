#include "base/encoding.h"
#include "collections/document.h"
#include "colour/delta_e.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/record_colour.h"
#include "process_state.h"
#include "record_fixture.h"
#include "values/document_compare.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A measurement of one flat spectrum (or, with `named`, of a second one by that name first).
Measurement* add(Document& d, MeasurementKind kind, std::u16string_view name, double level,
                 std::u16string_view named = {}, double named_level = 0)
{
    MeasurementPtr t = make_measurement(400, 700, 10);
    set_name(t->header.name, name);
    const auto spectrum = [&](double v, std::u16string_view spectrum_name) {
        SpectrumRecord* s = spectrum_add(*t, -1, nullptr);
        if (!spectrum_name.empty())
            set_name(s->header.name, spectrum_name);
        for (int k = 0; k < 31; ++k)
            s->values[k] = v + 0.002 * k;
    };
    spectrum(level, u"M");
    if (!named.empty())
        spectrum(named_level, named);
    return d.collections().create_measurement(t.get(), kind, nullptr);
}

class DocumentCompare : public ::testing::Test {
protected:
    void SetUp() override
    {
        ColourConditions cc;
        cc.illuminant = illuminant_by_name("CIE_D65");
        cc.observer = &observer_cie1964;
        ASSERT_NE(cc.illuminant, nullptr);
        ours.set_conditions(cc);
        theirs.set_conditions(cc);
    }

    ScopedColourState colour{true};
    Document ours, theirs;
};

Lab lab_of(const SpectrumRecord* s, const ColourConditions& cc)
{
    Lab lab{};
    EXPECT_EQ(record_lab(s, lab, cc), 1);
    return lab;
}

TEST_F(DocumentCompare, PairsByNameAndKindInOrderAndListsWhatOneSideLacks)
{
    Measurement* red_a = add(ours, MeasurementKind::Standard, u"Red", 0.30);
    Measurement* red_b = add(theirs, MeasurementKind::Standard, u"Red", 0.32);
    add(ours, MeasurementKind::Standard, u"Blue", 0.20);
    add(theirs, MeasurementKind::Standard, u"Green", 0.25);
    // Samples of one name pair in order; a third one has no partner.
    Measurement* s1a = add(ours, MeasurementKind::Sample, u"Batch", 0.40);
    Measurement* s2a = add(ours, MeasurementKind::Sample, u"Batch", 0.50);
    Measurement* s1b = add(theirs, MeasurementKind::Sample, u"Batch", 0.41);
    Measurement* s2b = add(theirs, MeasurementKind::Sample, u"Batch", 0.50);
    add(theirs, MeasurementKind::Sample, u"Batch", 0.60);
    // A standard and a sample of one name are not a pair.
    add(ours, MeasurementKind::Sample, u"Red", 0.30);

    const std::vector<ComparedRow> rows = compare_documents(ours, theirs);
    struct Expected {
        std::u16string name;
        bool standard;
        ComparedIn found;
    };
    const Expected expected[] = {
        {u"Red", true, ComparedIn::Both},          {u"Batch", false, ComparedIn::Both},
        {u"Batch", false, ComparedIn::Both},       {u"Blue", true, ComparedIn::OnlyFirst},
        {u"Red", false, ComparedIn::OnlyFirst},    {u"Green", true, ComparedIn::OnlySecond},
        {u"Batch", false, ComparedIn::OnlySecond},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].name, expected[i].name);
        EXPECT_EQ(rows[i].standard, expected[i].standard);
        EXPECT_EQ(rows[i].found, expected[i].found);
        EXPECT_EQ(std::isnan(rows[i].de2000), rows[i].found != ComparedIn::Both);
    }

    // The differences are the second's colour against the first's, computed independently here.
    const ColourConditions cc = ours.conditions();
    const auto check = [&](const ComparedRow& row, const Measurement* a, const Measurement* b) {
        const Lab la = lab_of(a->spectra[0], cc), lb = lab_of(b->spectra[0], cc);
        EXPECT_DOUBLE_EQ(row.de2000, delta_e_2000(la, lb, De2000Factors{}));
        EXPECT_DOUBLE_EQ(row.decmc, delta_e_cmc(la, lb, CmcFactors{}));
        EXPECT_DOUBLE_EQ(row.dl, lb.L - la.L);
        EXPECT_DOUBLE_EQ(row.da, lb.a - la.a);
        EXPECT_DOUBLE_EQ(row.db, lb.b - la.b);
    };
    check(rows[0], red_a, red_b);
    check(rows[1], s1a, s1b);
    check(rows[2], s2a, s2b);
    EXPECT_GT(rows[0].de2000, 0.5);
    EXPECT_LT(rows[2].de2000, 1e-9);  // the same readings
}

// Of two spectra the second document's of the same name is taken, else its first; the colour of
// each side is taken under its own conditions.
TEST_F(DocumentCompare, TheSameNamedSpectrumAndEachDocumentsConditions)
{
    add(ours, MeasurementKind::Standard, u"Panel", 0.30);
    // Theirs lists "M" second: it is the one compared, not their first spectrum.
    MeasurementPtr t = make_measurement(400, 700, 10);
    set_name(t->header.name, u"Panel");
    for (const auto& [name, v] : {std::pair{u"SCE", 0.9}, std::pair{u"M", 0.30}}) {
        SpectrumRecord* s = spectrum_add(*t, -1, nullptr);
        set_name(s->header.name, name);
        for (int k = 0; k < 31; ++k)
            s->values[k] = v + 0.002 * k;
    }
    theirs.collections().create_measurement(t.get(), MeasurementKind::Standard, nullptr);
    std::vector<ComparedRow> rows = compare_documents(ours, theirs);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_LT(rows[0].de2000, 1e-9);

    ColourConditions under_a = theirs.conditions();
    under_a.illuminant = illuminant_by_name("CIE_A");
    ASSERT_NE(under_a.illuminant, nullptr);
    theirs.set_conditions(under_a);
    rows = compare_documents(ours, theirs);
    EXPECT_GT(rows[0].de2000, 0.1);  // the same spectrum under another illuminant
}

} // namespace
