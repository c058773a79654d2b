// The values export: the report in both table modes and its blank rules, the text file, the
// values JSON and the colours JSON.
#include "process_state.h"
#include "test_home.h"
#include "value_fixture.h"

#include "colour/record_colour.h"
#include "values/value_set.h"
#include "values/values_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct Recorded {
    std::vector<std::string> calls;  // "line:<text>" and "break:<n>"
};

ReportCallbacks recorder(Recorded& r)
{
    ReportCallbacks cb;
    cb.context = &r;
    cb.line = [](void* c, std::u16string_view text) {
        static_cast<Recorded*>(c)->calls.push_back("line:" + utf16_to_utf8(text));
    };
    cb.brk = [](void* c, int full) { static_cast<Recorded*>(c)->calls.push_back("break:" + std::to_string(full)); };
    return cb;
}

class ValuesReport : public ::testing::Test {
protected:
    ValuesReport()
    {
        in_.values.cc = current_colour_conditions();
        standard_ = value_measurement(u"Std", 1, MeasurementKind::Standard);
        sample_ = value_measurement(u"Smp");
        for (int p = 0; p < 31; ++p)
            sample_->spectra[0]->values[p] = 0.4;
        // A small set, so that the expected report is short: a heading, L* and ΔEab*.
        value_set_load_text("Standard\nL\ndEab\n");
    }

    SpectrumRecord* s() { return standard_->spectra[0]; }
    SpectrumRecord* t() { return sample_->spectra[0]; }

    ScopedColourState colour_{true};
    ScopedValueCatalogue catalogue_;
    ReportInput in_;
    MeasurementPtr standard_;
    MeasurementPtr sample_;
};

TEST_F(ValuesReport, NothingToReportAndHiddenValues)
{
    Recorded r;
    EXPECT_EQ(values_report(in_, recorder(r)), 0);
    in_.hide_values = true;
    in_.standard = s();
    EXPECT_EQ(values_report(in_, recorder(r)), 1);
    EXPECT_TRUE(r.calls.empty());
    in_.hide_values = false;
    EXPECT_EQ(values_report(in_, ReportCallbacks{}), 0);  // no callbacks
    MeasurementPtr orphan_owner = value_measurement(u"X");
    SpectrumPtr orphan = spectrum_new();
    in_.sample = orphan.get();  // a sample without owner
    EXPECT_EQ(values_report(in_, recorder(r)), 0);
    EXPECT_TRUE(r.calls.empty());
}

TEST_F(ValuesReport, StandardAloneIsShownEvenWithShowStandardOff)
{
    in_.standard = s();
    in_.show_standard = false;
    Recorded r;
    ASSERT_EQ(values_report(in_, recorder(r)), 1);
    const std::string L = utf16_to_utf8(u"L*:\t") + value_text("L", in_.values, s(), s());
    // The difference row is blank in the only column and left out; so is the heading naming the
    // standard a sample is judged against.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"break:0",
                                                 "line:Sample:\tStd", "break:1", "line:\t(R1)", "break:1",
                                                 "line:" + L, "break:1"}));
}

TEST_F(ValuesReport, OneLinePerValueAndOneLinePerSpectrum)
{
    in_.standard = s();
    in_.sample = t();
    in_.values.selection = {t()};
    Recorded r;
    ASSERT_EQ(values_report(in_, recorder(r)), 1);
    const std::string Ls = value_text("L", in_.values, s(), s());
    const std::string Lt = value_text("L", in_.values, s(), t());
    const std::string dE = value_text("dEab", in_.values, s(), t());
    ASSERT_FALSE(dE.empty());
    EXPECT_EQ(r.calls, (std::vector<std::string>{
                           "line:Standard:\tStd (R1) ", "break:1", "break:0",
                           "line:Sample:\tStd\tSmp", "break:1", "line:\t(R1)\t(R1)", "break:1",
                           "line:L*:\t" + Ls + "\t" + Lt, "break:1",
                           "line:" + utf16_to_utf8(u"ΔEab*:\t\t") + dE, "break:1"}));

    // Mode 1 with the standard only: the difference row stays as an empty cell.
    in_.table_mode = 1;
    in_.sample = nullptr;
    in_.values.selection.clear();
    r.calls.clear();
    ASSERT_EQ(values_report(in_, recorder(r)), 1);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"break:0", "line:" + utf16_to_utf8(u"\tL*\tΔEab*"), "break:1",
                                                 "line:Std(R1):\t" + Ls + "\t", "break:1"}));
}

TEST_F(ValuesReport, SaysWhenTheValuesFollowTheE308Weighting)
{
    in_.standard = s();
    in_.sample = t();
    Recorded plain;
    ASSERT_EQ(values_report(in_, recorder(plain)), 1);
    EXPECT_EQ(plain.calls.front(), "line:Standard:\tStd (R1) ");  // the plain sum adds no line

    in_.values.cc.weighting = Weighting::E308Table6;
    Recorded e308;
    ASSERT_EQ(values_report(in_, recorder(e308)), 1);
    ASSERT_GE(e308.calls.size(), 2u);
    EXPECT_EQ(e308.calls[0], "line:Weighting:\tASTM E308 Table 6");
    EXPECT_EQ(e308.calls[1], "break:1");
    EXPECT_EQ(std::vector<std::string>(e308.calls.begin() + 2, e308.calls.end()).size(), plain.calls.size());
}

TEST_F(ValuesReport, TextExportWritesUtf8)
{
    const std::string home = make_test_home("tintrack-report");
    in_.standard = s();
    in_.sample = t();
    in_.values.selection = {t()};
    const fs::path file = fs::path(home) / "values.txt";
    ASSERT_TRUE(values_text_export(file.string(), in_).ok());
    std::ifstream f(file, std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    EXPECT_EQ(text.str(), values_report_text(in_));
    EXPECT_NE(text.str().find("\xCE\x94" "Eab*:\t\t"), std::string::npos);  // Δ in UTF-8
    EXPECT_EQ(text.str().substr(0, 28), "Standard:\tStd (R1) \n\nSample:");
    const Result failed = values_text_export((fs::path(home) / "no/folder/x.txt").string(), in_);
    EXPECT_EQ(failed.code(), ResultCode::CannotWrite);
    EXPECT_EQ(failed.where().source, (fs::path(home) / "no/folder/x.txt").string());
    EXPECT_FALSE(failed.message().empty());
    remove_test_home(home);
}

TEST_F(ValuesReport, ValuesJsonEscapesAndKeepsIdentityRows)
{
    set_name(sample_->header.name, u"Panel 12\" \\ B");
    value_set_load_text("L\n");  // Name and WebColor hidden: written all the same
    value_catalogue()[value_row_by_key("L")].custom_label = u"L \"star\"";
    const std::string doc = values_json(s(), t(), in_.values);
    const std::string Ls = value_text("L", in_.values, s(), s());
    const std::string Lt = value_text("L", in_.values, s(), t());
    const std::string web = value_text("WebColor", in_.values, s(), t());
    EXPECT_EQ(doc, "{\n\"L\":{\"name\":\"L \\\"star\\\"\",\"std\":\"" + Ls + "\",\"smp\":\"" + Lt +
                       "\"},\n\"Name\":{\"name\":\"Name\",\"std\":\"Std\",\"smp\":\"Panel 12\\\" \\\\ B\"},"
                       "\n\"WebColor\":{\"name\":\"WebColor\",\"std\":\"" +
                       value_text("WebColor", in_.values, s(), s()) + "\",\"smp\":\"" + web + "\"}\n}\n");

    // A standard alone, or as its own sample: every sample value is empty.
    for (SpectrumRecord* sample : {static_cast<SpectrumRecord*>(nullptr), s()}) {
        const std::string alone = values_json(s(), sample, in_.values);
        EXPECT_EQ(alone.find("\"smp\":\"\"}"), alone.find("\"smp\":"));
        EXPECT_EQ(alone.find("\"smp\":\"S"), std::string::npos);
    }

    // The buffer form cuts at its capacity and terminates.
    char small[16];
    EXPECT_EQ(values_json(small, sizeof small, s(), t(), in_.values), 15u);
    EXPECT_EQ(std::string(small), doc.substr(0, 15));
}

TEST_F(ValuesReport, ColoursJson)
{
    EXPECT_EQ(colours_json({}, in_.values.cc), "[\n]\n");
    EXPECT_EQ(colours_json(nullptr, 0, {}, in_.values.cc), 4u);
    MeasurementPtr empty = measurement_new(MeasurementKind::Sample);
    set_name(empty->header.name, u"No \"spectra\"");
    t()->display_colour = 0x80A0B0C0u;
    Measurement* list[] = {sample_.get(), empty.get()};
    const std::string doc = colours_json(list, in_.values.cc);
    EXPECT_EQ(doc, "[\n{\"name\":\"Smp\",\"color\":\"#A0B0C0\"},\n{\"name\":\"No \\\"spectra\\\"\",\"color\":\"#000000\"}\n]\n");
    EXPECT_EQ(colours_json(nullptr, 0, list, in_.values.cc), doc.size());
    // A display colour not yet valid is computed and kept.
    s()->display_colour = 0;
    Measurement* one[] = {standard_.get()};
    colours_json(one, in_.values.cc);
    EXPECT_NE(s()->display_colour & 0x80000000u, 0u);
}

} // namespace
