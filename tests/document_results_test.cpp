// Documents side by side and faults as Results: the views' content and the values report of one
// document follow its own collections and current standard whatever another document does, and a
// driver's fault and a script's error come back to the caller as Results, with no message box.
#include "device_fixture.h"
#include "fuzz/script_harness.h"
#include "process_state.h"
#include "record_fixture.h"

#include "base/fixed_text.h"
#include "base/settings.h"
#include "collections/document.h"
#include "colour/colour_conditions.h"
#include "device/connection.h"
#include "display/qc_verdict.h"
#include "values/batch_statistics.h"
#include "values/values_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A measurement of `kind` in `c` with one flat spectrum at `level` on 400..700 nm by 10 nm.
SpectrumRecord* add(Collections& c, const char16_t* name, MeasurementKind kind, double level)
{
    MeasurementPtr tmpl = make_measurement(400, 700, 10);
    set_name(tmpl->header.name, name);
    SpectrumRecord* s = spectrum_add(*tmpl, -1, nullptr);
    for (int i = 0; i < 31; ++i)
        s->values[i] = level + 0.002 * i;
    s->point_count = 31;
    Measurement* m = c.create_measurement(tmpl.get(), kind, nullptr);
    return m ? m->spectra[0] : nullptr;
}

// A standard and a sample, both current and the sample selected.
struct Pair {
    SpectrumRecord* standard;
    SpectrumRecord* sample;
};
Pair fill(Document& d, const char16_t* standard, double standard_level, const char16_t* sample, double sample_level)
{
    Collections& c = d.collections();
    Pair p{add(c, standard, MeasurementKind::Standard, standard_level),
           add(c, sample, MeasurementKind::Sample, sample_level)};
    c.set_current_standard(p.standard);
    c.set_current_sample(p.sample);
    c.selection_add(p.sample);
    return p;
}

TEST(DocumentsSideBySide, EachDocumentKeepsItsOwnVerdictAndReport)
{
    ScopedColourState colour(true);
    ScopedCollections window_document;  // the process-wide one stays empty
    Document a, b;
    const Pair in_a = fill(a, u"A std", 0.40, u"A smp", 0.43);
    const Pair in_b = fill(b, u"B std", 0.70, u"B smp", 0.20);
    ASSERT_TRUE(in_a.standard && in_a.sample && in_b.standard && in_b.sample);
    EXPECT_EQ(a.conditions().current_standard, in_a.standard);
    EXPECT_EQ(b.conditions().current_standard, in_b.standard);

    const QcVerdict verdict_a = current_qc_verdict(a.collections(), a.conditions(), u'.');
    ASSERT_FALSE(verdict_a.pairs.empty());
    EXPECT_EQ(verdict_a.standard, u"A std");
    EXPECT_EQ(verdict_a.sample, u"A smp");
    const QcVerdict verdict_b = current_qc_verdict(b.collections(), b.conditions(), u'.');
    ASSERT_FALSE(verdict_b.pairs.empty());
    EXPECT_EQ(verdict_b.standard, u"B std");
    EXPECT_NE(verdict_b.pairs[0].de, verdict_a.pairs[0].de);

    int produced = 0;
    const std::string report_a = values_report_text(current_report_input(a.collections(), a.conditions()), &produced);
    ASSERT_EQ(produced, 1);
    EXPECT_NE(report_a.find("A std"), std::string::npos) << report_a;
    EXPECT_EQ(report_a.find("B std"), std::string::npos) << report_a;
    EXPECT_EQ(selection_batch_statistics(a.collections(), a.conditions()).count, 1u);

    // B's current standard becomes its sample's twin, then none: A sees nothing of it.
    SpectrumRecord* other = add(b.collections(), u"B std 2", MeasurementKind::Standard, 0.21);
    b.collections().set_current_standard(other);
    EXPECT_EQ(b.conditions().current_standard, other);
    EXPECT_EQ(a.conditions().current_standard, in_a.standard);
    const QcVerdict again_a = current_qc_verdict(a.collections(), a.conditions(), u'.');
    EXPECT_EQ(again_a.standard, u"A std");
    EXPECT_EQ(again_a.pairs[0].de, verdict_a.pairs[0].de);
    EXPECT_EQ(values_report_text(current_report_input(a.collections(), a.conditions())), report_a);
    EXPECT_EQ(current_qc_verdict(b.collections(), b.conditions(), u'.').standard, u"B std 2");

    b.collections().set_current_standard(nullptr);
    EXPECT_TRUE(current_qc_verdict(b.collections(), b.conditions(), u'.').pairs.empty());
    EXPECT_EQ(current_qc_verdict(a.collections(), a.conditions(), u'.').pairs[0].de, verdict_a.pairs[0].de);
    EXPECT_EQ(values_report_text(current_report_input(a.collections(), a.conditions())), report_a);
}

// ---- faults as Results -----------------------------------------------------------------------

class FaultsAsResults : public ::testing::Test {
protected:
    void SetUp() override
    {
        dev_ = fs::path(::testing::TempDir()) / ("faults-dev-" + std::to_string(::getpid()));
        fs::remove_all(dev_);
        fs::create_directories(dev_);
        copy_text(settings().device_name, "simulator.drv");
        settings().device_force_cal = 0;
        settings().device_auto = 0;
    }
    void TearDown() override
    {
        connection_.reset();
        fs::remove_all(dev_);
    }
    Connection& start()
    {
        ConnectionOptions o;
        o.driver_folder = TINTRACK_BIN_DIR;
        o.device_folder = dev_.string();
        o.readings = &sink_;
        o.dialogs = &dialogs_;
        o.report = [this](const Result& r) { reported_.push_back(r); };
        connection_ = std::make_unique<Connection>(*host_, o);
        connection_->start();
        return *connection_;
    }

    ScopedSettings settings_;
    ScopedEnv env_;
    ScopedRecordingHost host_;
    RecordingDialogs dialogs_;
    RecordingSink sink_;
    fs::path dev_;
    std::vector<Result> reported_;
    std::unique_ptr<Connection> connection_;
};

TEST_F(FaultsAsResults, ADriverFaultComesBackWithItsCodeMessageAndPlace)
{
    const struct {
        const char* variable;
        const char* value;
        bool connect_first;  // the fault is a reading's, on a connected instrument
        const char* message;
        const char* operation;
        const char* status;
    } cases[] = {
        {"TT_SIM_CONNECT_FAILURES", "1", false, "Ошибка подключения к Tintrack SIM-1 simulator", "connect", ""},
        {"TT_SIM_READING_ERROR", "-5:Lamp failure", true, "Ошибка измерения -5\n\rLamp failure", "measure",
         "Ошибка измерения"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.variable);
        reported_.clear();
        Connection& c = start();
        if (k.connect_first) {
            c.connect_command();
            ASSERT_TRUE(c.connected());
        }
        {
            ScopedEnv fault{{k.variable, k.value}};
            if (k.connect_first)
                c.measure();
            else
                c.connect_command();
        }
        ASSERT_EQ(reported_.size(), 1u);
        const Result& r = reported_[0];
        EXPECT_EQ(r.code(), ResultCode::Device);
        EXPECT_EQ(r.message(), k.message);
        EXPECT_EQ(r.caption(), "");  // the program's name
        EXPECT_EQ(r.where().source, "simulator.drv");
        EXPECT_EQ(r.where().element, k.operation);
        EXPECT_EQ(result_text(r), std::string("simulator.drv: ") + k.operation + ": " + k.message);
        EXPECT_TRUE(host_.boxes().empty());
        if (*k.status)
            EXPECT_EQ(host_->status(0), k.status);
        connection_.reset();
    }
}

TEST(ScriptResults, AScriptErrorComesBackWithItsLineAndNoBox)
{
    ScopedCollections scoped_collections;
    ScopedRecordingHost host;
    ScriptHarnessHost ui;
    Script script(ui, *host, collections(), current_colour_conditions);
    ASSERT_TRUE(script.run_text("CreateMeasurement \"m\" $m\n\nSetComment $nope \"x\"\nSetComment $m", "check.scr"));
    host->run_posted();
    EXPECT_FALSE(script.running());
    ASSERT_EQ(ui.errors.size(), 2u);
    const struct {
        long line;
        const char* message;
    } expected[] = {
        {3, "At line number 3:\r\nmeasurement $nope not found\r\nfor function SetComment"},
        {4, "At line number 4:\r\nSyntax error in SetComment"},
    };
    for (size_t i = 0; i < 2; ++i) {
        const Result& r = ui.errors[i];
        EXPECT_EQ(r.code(), ResultCode::Script);
        EXPECT_EQ(r.message(), expected[i].message);
        EXPECT_EQ(r.caption(), "Script ERROR");
        EXPECT_EQ(r.where().source, "check.scr");
        EXPECT_EQ(r.where().line, expected[i].line);
    }
    EXPECT_TRUE(host.boxes().empty());

    // A script that cannot start says why, also without a box.
    const Result unreadable = script.run_file("/nonexistent/x.scr", "x.scr");
    EXPECT_EQ(unreadable.code(), ResultCode::CannotOpen);
    EXPECT_EQ(unreadable.where().source, "/nonexistent/x.scr");
    EXPECT_EQ(script.run_text("# nothing\n", "empty.scr").code(), ResultCode::NothingRead);
    EXPECT_TRUE(host.boxes().empty());
}

} // namespace
