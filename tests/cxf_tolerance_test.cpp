// A standard's tolerance set through CxF 2 and CxF 3: every formula with its factors, limit and
// component limits written and read back, and the documents of standards whose set files of before
// could hold (ΔE*ab or CMC, factors of 1) as they were.
#include "cxf_fixture.h"
#include "record_fixture.h"

#include "exchange/cxf2_writer.h"
#include "exchange/cxf3_writer.h"
#include "exchange/cxf_tolerance.h"
#include "exchange/tolerance_extended.h"
#include "measure/tolerance_set.h"

namespace {

CxfWriteOptions options()
{
    CxfWriteOptions o;
    o.now = 1700000000;
    return o;
}

struct Format {
    const char* name;
    std::string (*write)(NodeHeader* what);
};
const Format kFormats[] = {
    {"CxF 2", [](NodeHeader* what) { return cxf2_document(collections(), "t.cxf", what, options()).text; }},
    {"CxF 3", [](NodeHeader* what) { return cxf3_document(collections(), what, options()).text; }},
};

// Values that "%g" writes exactly, as CxF 2 writes numbers.
std::vector<ToleranceSet> sets()
{
    std::vector<ToleranceSet> out;
    const auto add = [&out](ToleranceFormula f, double limit) -> ToleranceSet& {
        out.push_back({});
        out.back().formula = f;
        out.back().limit = limit;
        return out.back();
    };
    add(ToleranceFormula::Cmc, 1.5).cmc_l = 2.0;
    ToleranceSet& ab = add(ToleranceFormula::Eab, 2.0);
    ab.da = 0.4;
    ab.db = 0.6;
    ToleranceSet& e94 = add(ToleranceFormula::E94, 1.0);
    e94.dl = 0.5;
    e94.dc = 0.25;
    e94.dh = 0.125;
    ToleranceSet& e00 = add(ToleranceFormula::E2000, 0.8);
    e00.kl = 2.0;
    e00.kc = 1.25;
    e00.kh = 1.5;
    add(ToleranceFormula::E2000, 0.0).dl = 0.75;  // component limits only
    ToleranceSet& cmc = add(ToleranceFormula::Cmc, 1.2);
    cmc.cmc_l = 1.4;
    cmc.cmc_c = 0.7;
    cmc.dh = 0.3;
    return out;
}

// What a format keeps of a set. CxF 2 names the formula in the ΔE block, which a set without a
// limit does not write; CxF 3 keeps every set that states anything.
ToleranceSet kept(const Format& f, const ToleranceSet& set)
{
    ToleranceSet none{.formula = ToleranceFormula::Eab};
    if (std::string_view(f.name) == "CxF 3")
        return tolerance_set_stated(set) ? set : none;
    ToleranceSet k = set;
    if (k.limit <= 0)
        k.formula = ToleranceFormula::Eab;
    return k;
}

class CxfToleranceTest : public CxfTest {
protected:
    Measurement* standard(const ToleranceSet& set)
    {
        Measurement* st = add(MeasurementKind::Standard, "Std", {400, 700, 10}, {ramp(31, 0.3, 0.01)});
        set_tolerance_set(*st, set);
        return st;
    }
};

TEST_F(CxfToleranceTest, SetsReadBackAsWritten)
{
    for (const Format& f : kFormats)
        for (const ToleranceSet& set : sets()) {
            SCOPED_TRACE(std::string(f.name) + " formula " + std::to_string(static_cast<int>(set.formula)) + " limit " +
                         std::to_string(set.limit));
            collections().reset();
            standard(set);
            const std::string text = f.write(nullptr);
            collections().reset();
            ASSERT_EQ(read(text), 0);
            ASSERT_EQ(standards().size(), 1u);
            EXPECT_EQ(tolerance_set(*standards()[0]), kept(f, set)) << text;
            EXPECT_FALSE(log_.contains("Unknown namespace")) << log_.text();
        }
}

TEST_F(CxfToleranceTest, OrdinarySetsWriteTheBlocksOfBeforeAndCxf3KeepsThem)
{
    // ΔE CMC with its limit and factors of 1: the blocks of before, and no factor attribute.
    ToleranceSet cmc;
    cmc.formula = ToleranceFormula::Cmc;
    cmc.limit = 1.5;
    cmc.dl = 0.5;
    Measurement* st = standard(cmc);
    const std::string v2 = cxf2_document(collections(), "t.cxf", nullptr, options()).text;
    EXPECT_NE(v2.find("        </Device>\n"
                      "        <Tolerance>\n"
                      "          <FunctionGeneric>\n"
                      "            <Name>dEcmc</Name>\n"
                      "          </FunctionGeneric>\n"
                      "          <Limits>\n"
                      "            <HighTolerance>1.5</HighTolerance>\n"
                      "            <LowTolerance>-1.5</LowTolerance>\n"
                      "          </Limits>\n"
                      "        </Tolerance>\n"
                      "        <Tolerance>\n"
                      "          <FunctionGeneric>\n"
                      "            <Name>dL</Name>\n"),
              std::string::npos)
        << v2;
    EXPECT_EQ(v2.find("dEcmc_"), std::string::npos);
    EXPECT_EQ(v2.find("dE2000"), std::string::npos);
    // A standard without any tolerance: its CxF 3 object ends as before.
    set_tolerance_set(*st, ToleranceSet{.formula = ToleranceFormula::Eab});
    const std::string v3 = cxf3_document(collections(), nullptr, options()).text;
    EXPECT_NE(v3.find("        <PhysicalAttributes/>\n      </Object>\n"), std::string::npos) << v3;
    EXPECT_EQ(v3.find("tt:"), std::string::npos);
    // A CMC limit at 1:1 is kept too (CxF 3 has no tolerance field of its own, so a save used to
    // lose it): the set is an element of the object, after its values, with its factors when not 1.
    set_tolerance_set(*st, cmc);
    EXPECT_NE(cxf3_document(collections(), nullptr, options())
                  .text.find("        <PhysicalAttributes/>\n"
                             "        <tt:Tolerance xmlns:tt=\"urn:tintrack:cxf3-tolerance\" Formula=\"dEcmc\" "
                             "Limit=\"1.5\" dL=\"0.5\"/>\n"
                             "      </Object>\n"),
              std::string::npos);
    cmc.cmc_l = 2;
    set_tolerance_set(*st, cmc);
    EXPECT_NE(cxf3_document(collections(), nullptr, options())
                  .text.find("        <PhysicalAttributes/>\n"
                             "        <tt:Tolerance xmlns:tt=\"urn:tintrack:cxf3-tolerance\" Formula=\"dEcmc\" "
                             "Limit=\"1.5\" dL=\"0.5\" l=\"2\"/>\n"
                             "      </Object>\n"),
              std::string::npos);
}

TEST_F(CxfToleranceTest, SamplesCarryNoSet)
{
    ToleranceSet e00;
    e00.formula = ToleranceFormula::E2000;
    e00.limit = 0.8;
    e00.kl = 2.0;
    Measurement* st = standard({});
    Measurement* sm = add(MeasurementKind::Sample, "Smp", {400, 700, 10}, {ramp(31, 0.3, 0.01)}, st);
    set_tolerance_set(*sm, e00);
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.name);
        const std::string text = f.write(nullptr);
        EXPECT_EQ(text.find("dE2000"), std::string::npos) << text;
    }
}

// CxF 3 files of other programs: a Tolerance of another namespace, or ours outside an Object, is
// not taken; attributes that are no numbers or factors of 0 keep what the set had.
TEST_F(CxfToleranceTest, Cxf3ElementsOutsideTheirPlaceAreSkipped)
{
    const std::string doc =
        "<?xml version=\"1.0\"?>\n"
        "<CxF xmlns=\"http://colorexchangeformat.com/CxF3-core\" xmlns:o=\"urn:other\" "
        "xmlns:tt=\"urn:tintrack:cxf3-tolerance\">\n"
        "<Resources><ObjectCollection>\n"
        "<Object ObjectType=\"Target\" Name=\"A\" Id=\"1\"><ColorValues>"
        "<ReflectanceSpectrum StartWL=\"400\">0.1 0.2 0.3</ReflectanceSpectrum></ColorValues>"
        "<o:Tolerance Formula=\"dE2000\" Limit=\"3\"/></Object>\n"
        "<Object ObjectType=\"Target\" Name=\"B\" Id=\"2\"><ColorValues>"
        "<ReflectanceSpectrum StartWL=\"400\">0.1 0.2 0.3</ReflectanceSpectrum>"
        "<tt:Tolerance Formula=\"dE94\" Limit=\"3\"/></ColorValues>"
        "<tt:Tolerance Formula=\"dE99\" Limit=\"2\" kL=\"0\" l=\"x\" dH=\"0.5\"/></Object>\n"
        "</ObjectCollection></Resources></CxF>\n";
    ASSERT_EQ(read(doc), 0);
    const Measurement* a = collections().find_standard(u"A");
    const Measurement* b = collections().find_standard(u"B");
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(has_own_tolerance(*a));
    ToleranceSet expected{.formula = ToleranceFormula::Eab, .limit = 2.0, .dh = 0.5};
    EXPECT_EQ(tolerance_set(*b), expected);
}

} // namespace
