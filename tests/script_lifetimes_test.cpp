// A running script's variables and the measurements they hold: a measurement released while the
// script waits, however it goes, leaves its variables empty.
#include "fuzz/script_harness.h"
#include "process_state.h"

#include "base/fixed_text.h"
#include "measure/measurement.h"
#include "script/script.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

Measurement* sample_named(std::u16string_view name)
{
    for (Measurement* m : collections().samples())
        if (name_view(m->header.name) == name)
            return m;
    return nullptr;
}

TEST(ScriptLifetimes, AVariableForgetsAMeasurementReleasedByWhoever)
{
    const struct {
        const char* how;
        std::function<void(Measurement& a)> release;
        bool b_kept;  // the other variable's measurement stays
    } cases[] = {
        {"deleted in the tree", [](Measurement& a) { collections().delete_node(&a.header); }, true},
        {"a new document", [](Measurement&) { collections().reset(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ScopedCollections scoped_collections;
        ScopedRecordingHost host;
        ScriptHarnessHost ui;
        Script script(ui, *host, collections(), current_colour_conditions);
        ASSERT_TRUE(script.run_text("CreateMeasurement \"A\" $a\nCreateMeasurement \"B\" $b\n"
                                    "WaitForMeasurement \"next\" $w\nSetComment $a \"late\"\nSetComment $b \"ok\"\n",
                                    "lifetimes.scr"));
        host->run_posted();
        ASSERT_TRUE(script.waiting_for_measurement());
        Measurement* a = sample_named(u"A");
        Measurement* b = sample_named(u"B");
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(script.variables().measurement("a"), a);

        c.release(*a);
        EXPECT_EQ(script.variables().measurement("a"), nullptr);
        EXPECT_EQ(script.variables().measurement("b"), c.b_kept ? b : nullptr);

        // The script goes on: $a is missing, whatever takes the old address later.
        Measurement* next = script_harness_reading(collections(), 1);
        script.measurement_arrived(*next);
        host->run_posted();
        EXPECT_FALSE(script.running());
        ASSERT_FALSE(ui.errors.empty());
        EXPECT_NE(ui.errors[0].message().find("measurement $a not found"), std::string::npos) << ui.errors[0].message();
        EXPECT_TRUE(host.boxes().empty());
        EXPECT_EQ(next->comment[0], 0);
        if (c.b_kept) {
            EXPECT_EQ(text_view(b->comment), u"ok");
        }
    }
}

} // namespace

TEST(ScriptLifetimes, AMeasurementReleasedBeforeItsPostedStepNeverEndsTheWait)
{
    ScopedCollections scoped_collections;
    ScopedRecordingHost host;
    ScriptHarnessHost ui;
    Script script(ui, *host, collections(), current_colour_conditions);
    ASSERT_TRUE(script.run_text("WaitForMeasurement \"next\" $w\nSetComment $w \"bound\"\n", "arrival.scr"));
    host->run_posted();
    ASSERT_TRUE(script.waiting_for_measurement());

    // The operator picks a measurement and deletes it before the posted step runs; the next one
    // made may take its address (an allocator that reuses freed memory at once does).
    Measurement* doomed = script_harness_reading(collections(), 1);
    MeasurementPtr tmpl = measurement_new(MeasurementKind::Sample);  // made first: the copy comes next
    set_grid(*tmpl, {.first = 400, .last = 700, .step = 10});
    script.measurement_arrived(*doomed);
    collections().delete_node(&doomed->header);
    Measurement* successor = collections().create_measurement(tmpl.get(), MeasurementKind::Sample, nullptr);
    ASSERT_NE(successor, nullptr);
    host->run_posted();
    EXPECT_TRUE(script.waiting_for_measurement());
    EXPECT_EQ(successor->comment[0], 0);

    // The wait ends with a measurement handed over while it lives.
    script.measurement_arrived(*successor);
    host->run_posted();
    EXPECT_FALSE(script.running());
    EXPECT_EQ(text_view(successor->comment), u"bound");
}
