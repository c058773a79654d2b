// The path of a reading into the collections: filing, averaging with its spreads, the guard of
// the 64 spectra, standard search by every type, the virtual standard, memory records and the
// backups; and a run through the connection against the simulated instrument.
#include "device_fixture.h"
#include "process_state.h"
#include "tree_mirror.h"

#include "base/atomic_file.h"
#include "base/fixed_text.h"
#include "base/settings.h"
#include "collections/document.h"
#include "colour/colour_conditions.h"
#include "colour/delta_e.h"
#include "colour/record_colour.h"
#include "device/connection.h"
#include "exchange/exchange_files.h"
#include "measure/grid.h"
#include "readings/averaging.h"
#include "readings/readings.h"
#include "readings/standard_search.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kPoints = 31;  // 400..700 by 10

struct Condition {
    int geometry;
    double level;  // reflectance at 400 nm; the spectrum rises from there
    double angle = 0.0;
};

// An instrument result on 400..700/10: one spectrum per condition, named by its geometry.
MeasurementPtr result_of(std::initializer_list<Condition> conditions, double shift = 0.0)
{
    MeasurementPtr m = measurement_new(MeasurementKind::Sample);
    set_grid(*m, {.first = 400, .last = 700, .step = 10});
    for (const Condition& c : conditions) {
        SpectrumRecord* s = spectrum_add(*m, -1, nullptr);
        s->geometry = c.geometry;
        s->angle = c.angle;
        set_name(s->header.name, c.geometry == TT_GEOMETRY_SPIN ? u"SPIN" : c.geometry == TT_GEOMETRY_SPEX ? u"SPEX" : u"A");
        for (int i = 0; i < kPoints; ++i)
            s->values[i] = std::min(1.0, c.level + shift + 0.015 * i * (1.0 + shift));
        s->point_count = kPoints;
        spectrum_refresh_spline(*s);
    }
    return m;
}

std::u16string name_of(const SpectrumRecord* s)
{
    return std::u16string(name_view(s->header.name));
}

// Backups written by the tests: a small file naming the samples, written as the real writer does.
int count_writer(const Collections&, const ColourConditions&, const std::string& path, NodeHeader* samples)
{
    int n = 0;
    for (const NodeHeader* h = samples->next; h != samples; h = h->next)
        ++n;
    return atomic_write_file(path, "samples " + std::to_string(n)) ? 1 : 0;
}

int failing_writer(const Collections&, const ColourConditions&, const std::string&, NodeHeader*)
{
    return 0;
}

class ReadingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data_ = fs::path(::testing::TempDir()) / ("readings-" + std::to_string(::getpid()));
        fs::remove_all(data_);
        fs::create_directories(data_);
        collections().set_observer(&tree_);
        settings().beep = 0;
    }
    void TearDown() override { fs::remove_all(data_); }

    Readings make(SamplesWriter writer = count_writer)
    {
        ReadingsOptions o;
        o.backup_writer = writer;
        o.data_folder = data_.string();
        o.run_closed = [this](Measurement& m) { closed_.push_back(&m); };
        o.clock = [this] { return now_; };
        o.report = [this](const Result& r) { reported_.push_back(r); };
        return Readings(collections(), current_colour_conditions, *host_, o);
    }
    std::vector<std::string> backups() const
    {
        std::vector<std::string> out;
        if (fs::exists(data_ / "backup"))
            for (const auto& e : fs::directory_iterator(data_ / "backup"))
                out.push_back(e.path().string());
        return out;
    }
    Measurement* only_sample() const
    {
        EXPECT_EQ(std::distance(collections().samples().begin(), collections().samples().end()), 1);
        return collections().samples().front();
    }
    // The spectra of a measurement as the tree shows them, in order.
    std::vector<const NodeHeader*> tree_spectra(const Measurement& m) const { return tree_.children(&m.header); }

    ScopedColourState colour_{true};
    ScopedCollections collections_;
    ScopedRecordingHost host_;
    TreeMirror tree_;
    fs::path data_;
    std::vector<Measurement*> closed_;
    std::vector<Result> reported_;  // what the readings told the operator
    // The time the backups are named after: a later second makes a later file name.
    std::chrono::system_clock::time_point now_{std::chrono::seconds(1767225600)};
};

// Three readings of a two-condition instrument: two averages first, then the readings with their
// numbers, each reading's count −3; MCDM is the mean ΔE of the readings from the mean; no spread
// below 20 readings; the run asks for the timer until its last reading.
TEST_F(ReadingsTest, AveragingThreeReadingsOfTwoConditions)
{
    settings().device_geometry = TT_GEOMETRY_ALL;
    settings().device_average = 3;
    settings().device_period = 2;
    Readings r = make();
    const double shifts[] = {0.0, 0.02, -0.01};
    std::vector<NextReading> next;
    for (double shift : shifts)
        next.push_back(r.on_result(*result_of({{TT_GEOMETRY_SPIN, 0.2}, {TT_GEOMETRY_SPEX, 0.1}}, shift)));
    EXPECT_EQ(next, (std::vector<NextReading>{NextReading::AfterPeriod, NextReading::AfterPeriod, NextReading::None}));
    EXPECT_EQ(collections().in_progress(), nullptr);

    Measurement* m = only_sample();
    ASSERT_EQ(m->spectrum_count(), 8);
    ASSERT_EQ(closed_, std::vector<Measurement*>{m});
    const std::vector<std::u16string> names = {u"Average SPIN", u"Average SPEX", u"SPIN 1", u"SPEX 1",
                                               u"SPIN 2", u"SPEX 2", u"SPIN 3", u"SPEX 3"};
    const std::vector<const NodeHeader*> shown = tree_spectra(*m);
    ASSERT_EQ(shown.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(name_of(m->spectra[i]), names[i]);
        EXPECT_EQ(shown[i], &m->spectra[i]->header) << "tree position " << i;
        EXPECT_EQ(m->spectra[i]->reading_count, i < 2 ? 3 : -3);
    }
    EXPECT_EQ(m->accumulator_count(), 0);

    const ColourConditions cc = current_colour_conditions();
    for (int k = 0; k < 2; ++k) {
        const SpectrumRecord& avg = *m->spectra[k];
        EXPECT_EQ(avg.geometry, k == 0 ? TT_GEOMETRY_SPIN : TT_GEOMETRY_SPEX);
        for (int i = 0; i < kPoints; ++i) {
            const double mean = (m->spectra[2 + k]->values[i] + m->spectra[4 + k]->values[i] + m->spectra[6 + k]->values[i]) / 3;
            EXPECT_NEAR(avg.values[i], mean, 1e-14);
        }
        Lab mean_lab, lab;
        ASSERT_EQ(record_lab(&avg, mean_lab, cc), 1);
        double sum_ab = 0.0, sum_cmc = 0.0;
        for (int j = 0; j < 3; ++j) {
            const SpectrumRecord& reading = *m->spectra[2 + k + 2 * j];
            ASSERT_EQ(record_lab(&reading, lab, cc), 1);
            const double de = std::sqrt(std::pow(lab.L - mean_lab.L, 2) + std::pow(lab.a - mean_lab.a, 2) +
                                        std::pow(lab.b - mean_lab.b, 2));
            EXPECT_NEAR(reading.reading_statistics[kStatDeltaEab], de, 1e-9);
            EXPECT_GT(de, 0.1);
            sum_ab += de;
            sum_cmc += delta_e_cmc(mean_lab, lab, cc.cmc);
        }
        EXPECT_NEAR(avg.reading_statistics[kStatMcdmEab], sum_ab / 3, 1e-9);
        EXPECT_NEAR(avg.reading_statistics[kStatMcdmEcmc], sum_cmc / 3, 1e-9);
        EXPECT_EQ(avg.reading_statistics[kStatSEab], 0.0);
        EXPECT_EQ(avg.reading_statistics[kStatSEcmc], 0.0);
    }
    // The last average is selected; the posted status stays after the handler's own.
    EXPECT_EQ(collections().current_sample(), m->spectra[1]);
    EXPECT_EQ(tree_.selected, &m->spectra[1]->header);
    EXPECT_EQ(host_->status(0), "Образец измерен");
    host_->run_posted();
    EXPECT_EQ(host_->status(0), "Образец измерен");
    EXPECT_TRUE(collections().modified());
}

// From 20 readings on, sEab and sEcmc are the sample standard deviations (divisor n − 1).
TEST_F(ReadingsTest, TwentyReadingsGiveTheSpreadOfTheReadings)
{
    settings().device_geometry = TT_GEOMETRY_SPIN;
    settings().device_average = 20;
    Readings r = make();
    for (int j = 0; j < 20; ++j)
        r.on_result(*result_of({{TT_GEOMETRY_SPEX, 0.5}, {TT_GEOMETRY_SPIN, 0.2}}, 0.003 * ((j * 7) % 11) - 0.015));
    Measurement* m = only_sample();
    ASSERT_EQ(m->spectrum_count(), 21);
    EXPECT_EQ(m->spectra[0]->geometry, TT_GEOMETRY_SPIN);
    const double* stats = m->spectra[0]->reading_statistics.data();
    double mean = 0.0, mean_cmc = 0.0;
    for (int j = 1; j <= 20; ++j) {
        mean += m->spectra[j]->reading_statistics[kStatDeltaEab] / 20;
        mean_cmc += m->spectra[j]->reading_statistics[kStatDeltaEcmc] / 20;
    }
    double ss = 0.0, ss_cmc = 0.0;
    for (int j = 1; j <= 20; ++j) {
        ss += std::pow(m->spectra[j]->reading_statistics[kStatDeltaEab] - mean, 2);
        ss_cmc += std::pow(m->spectra[j]->reading_statistics[kStatDeltaEcmc] - mean_cmc, 2);
    }
    EXPECT_NEAR(stats[kStatMcdmEab], mean, 1e-12);
    EXPECT_GT(stats[kStatSEab], 0.0);
    EXPECT_NEAR(stats[kStatSEab], std::sqrt(ss / 19), 1e-12);
    EXPECT_NEAR(stats[kStatSEcmc], std::sqrt(ss_cmc / 19), 1e-12);
}

// Without a spectrum of the chosen geometry nothing is filed; with one, only the first of it.
TEST_F(ReadingsTest, TheGeometrySettingFiltersTheResult)
{
    Readings r = make();
    settings().device_geometry = TT_GEOMETRY_SPEX;
    r.on_result(*result_of({{TT_GEOMETRY_SPIN, 0.2}}));
    EXPECT_TRUE(collections().samples().empty());
    EXPECT_TRUE(collections().standards().empty());

    r.on_result(*result_of({{TT_GEOMETRY_SPIN, 0.2}, {TT_GEOMETRY_SPEX, 0.1}, {TT_GEOMETRY_SPEX, 0.3}}));
    Measurement* m = only_sample();
    ASSERT_EQ(m->spectrum_count(), 1);
    EXPECT_EQ(m->spectra[0]->geometry, TT_GEOMETRY_SPEX);
    EXPECT_DOUBLE_EQ(m->spectra[0]->values[0], 0.1);
    EXPECT_EQ(name_of(m->spectra[0]), u"SPEX");  // a single reading keeps the instrument's name
}

// A run of 100 readings of two conditions cannot fit 64 spectra: it closes when one more reading
// and the averages would not fit, with its averages and every reading kept.
TEST_F(ReadingsTest, ALongRunClosesBeforeTheMeasurementIsFull)
{
    settings().device_geometry = TT_GEOMETRY_ALL;
    settings().device_average = 100;
    settings().device_period = 1;
    ScopedLogCapture log;
    Readings r = make();
    int readings = 0;
    while (readings < 40 && (readings == 0 || collections().in_progress())) {
        r.on_result(*result_of({{TT_GEOMETRY_SPIN, 0.2}, {TT_GEOMETRY_SPEX, 0.1}}, 0.001 * readings));
        ++readings;
    }
    EXPECT_EQ(readings, 31);
    Measurement* m = only_sample();
    EXPECT_EQ(m->spectrum_count(), 64);
    EXPECT_EQ(m->spectra[0]->reading_count, 31);
    EXPECT_EQ(m->spectra[63]->reading_count, -31);
    EXPECT_EQ(name_of(m->spectra[63]), u"SPEX 31");
    EXPECT_TRUE(log.contains("main: Averaging run of 'Образец 1' closed after 31 readings: 64 spectra\n"));
    // The next reading starts a new sample.
    r.on_result(*result_of({{TT_GEOMETRY_SPIN, 0.2}, {TT_GEOMETRY_SPEX, 0.1}}));
    ASSERT_NE(collections().in_progress(), nullptr);
    EXPECT_NE(collections().in_progress(), m);
    EXPECT_EQ(collections().in_progress()->spectrum_count(), 2);
}

// New readings are standards while the standards root is active; a sample is linked to the
// current standard unless the search will link it; a waiting script names the result.
TEST_F(ReadingsTest, KindLinkAndName)
{
    settings().device_geometry = TT_GEOMETRY_ALL;
    Readings r = make();
    collections().click(&collections().standards_root(), {});
    r.on_result(*result_of({{TT_GEOMETRY_SPIN, 0.2}}));
    Measurement* standard = collections().standards().front();
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(name_view(standard->header.name), u"Эталон 1");
    EXPECT_EQ(collections().current_standard(), standard->spectra[0]);

    collections().click(&collections().samples_root(), {});
    r.set_script_name(u"Batch 7");
    r.on_result(*result_of({{TT_GEOMETRY_SPIN, 0.25}}));
    Measurement* sample = collections().samples().front();
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(name_view(sample->header.name), u"Batch 7");
    EXPECT_EQ(sample->linked_standard, standard);

    r.set_script_name(std::nullopt);
    settings().search_standard = 1;
    collections().set_current_standard(standard->spectra[0]);
    collections().delete_node(&standard->header);  // nothing to find: the search says so
    r.on_result(*result_of({{TT_GEOMETRY_SPIN, 0.25}}));
    ASSERT_EQ(reported_.size(), 1u);
    EXPECT_EQ(reported_[0].message(), "Эталон не найден\r\nПроверьте геометрию эталонов и образца");
    EXPECT_EQ(reported_[0].caption(), "");  // the program's name
    EXPECT_TRUE(host_.boxes().empty());
    EXPECT_EQ(reinterpret_cast<Measurement*>(collections().samples_root().previous)->linked_standard, nullptr);
}

class SearchTest : public ReadingsTest {
protected:
    Measurement* standard(std::initializer_list<Condition> conditions)
    {
        MeasurementPtr t = result_of(conditions);
        return collections().create_measurement(t.get(), MeasurementKind::Standard, nullptr);
    }
    SpectrumRecord* sample(std::initializer_list<Condition> conditions)
    {
        MeasurementPtr t = result_of(conditions);
        return collections().create_measurement(t.get(), MeasurementKind::Sample, nullptr)->spectra[0];
    }
};

// Every type finds the closest standard; equal distances keep the first in tree order; "Search
// geom" skips spectra of another geometry for the per-spectrum types.
TEST_F(SearchTest, EachTypeFindsTheClosestStandard)
{
    const ColourConditions cc = current_colour_conditions();
    standard({{TT_GEOMETRY_SPEX, 0.30}, {TT_GEOMETRY_SPIN, 0.40}});
    Measurement* near = standard({{TT_GEOMETRY_SPEX, 0.21}, {TT_GEOMETRY_SPIN, 0.30}});
    standard({{TT_GEOMETRY_SPEX, 0.21}, {TT_GEOMETRY_SPIN, 0.30}});  // as near, but later
    Measurement* other_geometry = standard({{TT_GEOMETRY_SPIN, 0.2}});
    SpectrumRecord* s = sample({{TT_GEOMETRY_SPEX, 0.2}});
    for (SearchType type : {SearchType::Spectrum, SearchType::DeltaEab, SearchType::DeltaEcmc}) {
        const SearchMatch m = search_standard(*s, collections().standards(), type, true, cc);
        EXPECT_EQ(m.spectrum, near->spectra[0]) << static_cast<int>(type);
        EXPECT_GT(m.distance, 0.0);
        // Without the geometry rule the SPIN spectrum of the same values wins.
        const SearchMatch any = search_standard(*s, collections().standards(), type, false, cc);
        EXPECT_EQ(any.spectrum, other_geometry->spectra[0]) << static_cast<int>(type);
        EXPECT_NEAR(any.distance, 0.0, 1e-9);
    }
}

// The effect-finish types compare multi-angle specimens by the standards' first spectra; a
// standard without angle records (the formulas answer −1) is never the match.
TEST_F(SearchTest, EffectTypesNeedAngleRecords)
{
    const ColourConditions cc = current_colour_conditions();
    standard({{TT_GEOMETRY_SPIN, 0.2}});
    standard({{TT_GEOMETRY_ANGLE, 0.05, 15}, {TT_GEOMETRY_ANGLE, 0.04, 45}, {TT_GEOMETRY_ANGLE, 0.03, 110}});
    Measurement* close = standard({{TT_GEOMETRY_ANGLE, 0.21, 15}, {TT_GEOMETRY_ANGLE, 0.16, 45}, {TT_GEOMETRY_ANGLE, 0.11, 110}});
    SpectrumRecord* s = sample({{TT_GEOMETRY_ANGLE, 0.2, 15}, {TT_GEOMETRY_ANGLE, 0.15, 45}, {TT_GEOMETRY_ANGLE, 0.1, 110}});
    for (SearchType type : {SearchType::Vci, SearchType::DeltaEeff, SearchType::RmsdMulti}) {
        const SearchMatch m = search_standard(*s, collections().standards(), type, true, cc);
        EXPECT_EQ(m.spectrum, close->spectra[0]) << static_cast<int>(type);
        EXPECT_GT(m.distance, 0.0) << static_cast<int>(type);
    }
    SpectrumRecord* flat = sample({{TT_GEOMETRY_SPIN, 0.2}});
    for (SearchType type : {SearchType::Vci, SearchType::DeltaEeff, SearchType::RmsdMulti})
        EXPECT_EQ(search_standard(*flat, collections().standards(), type, true, cc).spectrum, nullptr)
            << static_cast<int>(type);
}

// Two standards at exactly the same distance: the one higher in the tree is linked, nested with
// "Nested samples"; its first recipe becomes the recipe selection.
TEST_F(SearchTest, AfterAMeasurementTheFirstOfEqualStandardsIsLinkedAndNested)
{
    settings().search_standard = 1;
    settings().search_type = 1;
    settings().nested_samples = 1;
    settings().device_geometry = TT_GEOMETRY_ALL;
    Measurement* first = standard({{TT_GEOMETRY_SPIN, 0.22}});
    Measurement* second = standard({{TT_GEOMETRY_SPIN, 0.22}});
    set_name(second->header.name, u"Second");
    Readings r = make();
    r.on_result(*result_of({{TT_GEOMETRY_SPIN, 0.2}}));
    Measurement* m = only_sample();
    EXPECT_EQ(m->linked_standard, first);
    EXPECT_EQ(tree_.parent(m->header), &first->header);
    EXPECT_EQ(collections().current_standard(), first->spectra[0]);
    EXPECT_EQ(collections().current_sample(), m->spectra[0]);

    // The command again: the current standard stays current.
    EXPECT_EQ(r.search_standard(m->spectra[0]), first->spectra[0]);
    EXPECT_EQ(collections().current_standard(), first->spectra[0]);
    // Only for spectra of samples.
    EXPECT_EQ(r.search_standard(first->spectra[0]), nullptr);

    // A standard's first recipe replaces the recipe selection, or joins it with Ctrl.
    Recipe* own = collections().add_recipe(*first, nullptr);
    collections().add_recipe(*first, nullptr);
    Recipe* other = collections().add_recipe(*second, nullptr);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    collections().recipe_selection_add(other);
    r.search_standard(m->spectra[0], true);
    EXPECT_EQ(std::vector<Recipe*>(collections().recipe_selection().begin(), collections().recipe_selection().end()),
              (std::vector<Recipe*>{other, own}));
    collections().recipe_selection_remove(own);
    r.search_standard(m->spectra[0]);
    EXPECT_EQ(std::vector<Recipe*>(collections().recipe_selection().begin(), collections().recipe_selection().end()),
              std::vector<Recipe*>{own});
}

// A virtual standard from spectra of two geometries: one mean spectrum per geometry, named and
// conditioned after the first spectrum of each; the standard is "Virtual %d" by the counter.
TEST_F(ReadingsTest, VirtualStandardAveragesEachCondition)
{
    Readings r = make();
    EXPECT_EQ(r.create_virtual_standard(), nullptr);  // nothing selected
    std::vector<Measurement*> samples;
    for (double level : {0.1, 0.2, 0.4}) {
        MeasurementPtr t = result_of({{TT_GEOMETRY_SPIN, level}, {TT_GEOMETRY_SPEX, level / 2}});
        t->spectra[0]->aperture = 80;
        samples.push_back(collections().create_measurement(t.get(), MeasurementKind::Sample, nullptr));
    }
    collections().create_measurement(nullptr, MeasurementKind::Standard, nullptr);  // "Эталон 1"
    for (Measurement* m : samples) {
        collections().selection_add(m->spectra[1]);
        collections().selection_add(m->spectra[0]);
    }
    Measurement* v = r.create_virtual_standard();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(name_view(v->header.name), u"Virtual 2");
    EXPECT_EQ(v->header.kind, MeasurementKind::Standard);
    EXPECT_EQ(collections().standards_root().previous, &v->header);
    ASSERT_EQ(v->spectrum_count(), 2);
    EXPECT_EQ(v->spectra[0]->geometry, TT_GEOMETRY_SPEX);  // the first condition in list order
    EXPECT_EQ(v->spectra[1]->geometry, TT_GEOMETRY_SPIN);
    EXPECT_EQ(v->spectra[1]->aperture, 80);
    EXPECT_EQ(name_of(v->spectra[1]), u"SPIN");
    for (int i = 0; i < kPoints; ++i) {
        EXPECT_NEAR(v->spectra[1]->values[i], (0.1 + 0.2 + 0.4) / 3 + 0.015 * i, 1e-12);
        EXPECT_NEAR(v->spectra[0]->values[i], (0.05 + 0.1 + 0.2) / 3 + 0.015 * i, 1e-12);
    }
    EXPECT_EQ(tree_.selected, &v->header);
    EXPECT_EQ(tree_spectra(*v).size(), 2u);
}

TEST_F(ReadingsTest, AMemoryRecordBecomesAMeasurementOfItsKind)
{
    Readings r = make();
    MeasurementPtr record = result_of({{TT_GEOMETRY_SPIN, 0.3}});
    record->header.kind = MeasurementKind::Standard;
    set_name(record->header.name, u"Stored 1");
    r.on_memory_record(*record);
    ASSERT_NE(collections().find_standard(u"Stored 1"), nullptr);
    EXPECT_EQ(collections().find_standard(u"Stored 1")->spectrum_count(), 1);
    EXPECT_TRUE(collections().modified());
}

// Backups in the data folder: the second replaces the first; a final one stays for good; a
// failed write leaves the previous backup whole; without changes nothing is written. A backup is
// no save: the document stays modified, so that New and Open still ask.
TEST_F(ReadingsTest, BackupsReplaceTheLastAndKeepTheFinal)
{
    settings().backup_measure = 1;
    settings().device_geometry = TT_GEOMETRY_ALL;
    Readings r = make();
    EXPECT_FALSE(r.backup_samples(false));  // nothing modified
    r.on_result(*result_of({{TT_GEOMETRY_SPIN, 0.3}}));
    EXPECT_TRUE(collections().modified());
    EXPECT_EQ(collections().title(), "Tintrack *");
    ASSERT_EQ(backups().size(), 1u);
    const std::string first = backups()[0];
    EXPECT_EQ(r.backup().last_file(), first);
    EXPECT_EQ(first, r.backup().file_for(1767225600));  // named after the clock it was given
    EXPECT_EQ(fs::path(first).filename().string().size(), std::string("2026-01-01_00-00-00.cxf").size());

    now_ += std::chrono::seconds(1);  // a later file name
    r.on_result(*result_of({{TT_GEOMETRY_SPIN, 0.3}}));
    ASSERT_EQ(backups().size(), 1u);
    EXPECT_NE(backups()[0], first);
    EXPECT_EQ(read_bytes(backups()[0]), "samples 2");

    // The final backup (exit, "New") stays; the next one does not touch it.
    collections().mark_modified();
    ASSERT_TRUE(r.backup_samples(true));
    EXPECT_EQ(r.backup().last_file(), "");
    EXPECT_EQ(backups().size(), 1u);  // the final backup replaced the last one of the run
    const std::vector<std::string> kept = backups();
    now_ += std::chrono::seconds(1);
    r.on_result(*result_of({{TT_GEOMETRY_SPIN, 0.3}}));
    EXPECT_EQ(backups().size(), kept.size() + 1);
    for (const std::string& f : kept)
        EXPECT_TRUE(fs::exists(f)) << f;
}

// "New" backs the samples up for good before they go; at exit likewise.
TEST_F(ReadingsTest, NewAndExitLeaveTheirBackups)
{
    Readings r = make();
    collections().create_measurement(nullptr, MeasurementKind::Sample, nullptr);
    collections().mark_modified();
    r.clear_all();
    EXPECT_TRUE(collections().samples().empty());
    ASSERT_EQ(backups().size(), 1u);
    EXPECT_EQ(read_bytes(backups()[0]), "samples 1");
    EXPECT_EQ(r.backup().last_file(), "");

    now_ += std::chrono::seconds(1);
    collections().create_measurement(nullptr, MeasurementKind::Sample, nullptr);
    collections().create_measurement(nullptr, MeasurementKind::Sample, nullptr);
    collections().mark_modified();
    r.at_exit();
    ASSERT_EQ(backups().size(), 2u);
    EXPECT_TRUE(collections().modified());
}

// A reading within the second after "New" must not overwrite the backup New kept of the old
// samples, nor delete it at the next backup.
TEST_F(ReadingsTest, AKeptBackupSurvivesABackupInTheSameSecond)
{
    settings().backup_measure = 1;
    settings().device_geometry = TT_GEOMETRY_ALL;
    Readings r = make();
    collections().create_measurement(nullptr, MeasurementKind::Sample, nullptr);
    collections().create_measurement(nullptr, MeasurementKind::Sample, nullptr);
    collections().mark_modified();
    r.clear_all();  // "New": the old samples are backed up for good
    ASSERT_EQ(backups().size(), 1u);
    const std::string kept = backups()[0];
    ASSERT_EQ(read_bytes(kept), "samples 2");

    r.on_result(*result_of({{TT_GEOMETRY_SPIN, 0.3}}));  // same second
    now_ += std::chrono::seconds(1);
    r.on_result(*result_of({{TT_GEOMETRY_SPIN, 0.3}}));  // replaces the run's own backup only
    ASSERT_TRUE(fs::exists(kept));
    EXPECT_EQ(read_bytes(kept), "samples 2");
    EXPECT_EQ(backups().size(), 2u);
}

// The program's own backup is a CxF version 2 file of the samples that opens again.
TEST_F(ReadingsTest, TheBackupIsACxfFileOfTheSamples)
{
    settings().device_geometry = TT_GEOMETRY_ALL;
    settings().backup_measure = 1;
    ReadingsOptions o;
    o.data_folder = data_.string();
    Readings r(collections(), current_colour_conditions, *host_, o);
    r.set_script_name(u"Backed up");
    r.on_result(*result_of({{TT_GEOMETRY_SPIN, 0.3}, {TT_GEOMETRY_SPEX, 0.2}}));
    ASSERT_EQ(backups().size(), 1u);
    const std::string file = backups()[0];
    collections().reset();
    ASSERT_TRUE(exchange_open_file(test_document(), file).ok());
    Measurement* m = collections().samples().front();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(name_view(m->header.name), u"Backed up");
    ASSERT_EQ(m->spectrum_count(), 2);
    EXPECT_NEAR(m->spectra[1]->values[0], 0.2, 1e-6);
}

TEST_F(ReadingsTest, AFailedBackupLeavesThePreviousOneWhole)
{
    Readings good = make();
    collections().create_measurement(nullptr, MeasurementKind::Sample, nullptr);
    collections().mark_modified();
    ASSERT_TRUE(good.backup_samples(false));
    const std::string previous = good.backup().last_file();

    ScopedLogCapture log;
    Readings bad = make(failing_writer);
    collections().mark_modified();
    EXPECT_FALSE(bad.backup_samples(false));
    EXPECT_TRUE(collections().modified());
    EXPECT_EQ(read_bytes(previous), "samples 1");
    EXPECT_TRUE(log.contains("main: Backup '"));
}

// ---- through the connection ------------------------------------------------------------------

class ReadingsThroughSimulator : public ReadingsTest {
protected:
    void SetUp() override
    {
        ReadingsTest::SetUp();
        copy_text(settings().device_name, "simulator.drv");
        settings().device_force_cal = 0;
        settings().device_geometry = TT_GEOMETRY_ALL;
    }
    void TearDown() override
    {
        connection_.reset();
        ReadingsTest::TearDown();
    }
    Connection& connect(Readings& readings)
    {
        ConnectionOptions o;
        o.driver_folder = TINTRACK_BIN_DIR;
        o.readings = &readings;
        o.conditions = current_colour_conditions;
        connection_ = std::make_unique<Connection>(*host_, o);
        connection_->start();
        connection_->connect_command();
        EXPECT_TRUE(connection_->connected());
        return *connection_;
    }
    ScopedEnv env_;
    std::unique_ptr<Connection> connection_;
};

// An averaging run on the reading timer: three readings of SPIN and SPEX give two averages and six
// readings, each spectrum on the instrument's grid.
TEST_F(ReadingsThroughSimulator, AnAveragingRunOnTheReadingTimer)
{
    settings().device_average = 3;
    settings().device_period = 1;
    Readings r = make();
    Connection& c = connect(r);
    c.measure();
    ASSERT_TRUE(host_->fire_timer(kReadingTimerId));
    ASSERT_TRUE(host_->fire_timer(kReadingTimerId));
    EXPECT_FALSE(host_->timer_running(kReadingTimerId));
    Measurement* m = only_sample();
    ASSERT_EQ(m->spectrum_count(), 8);
    EXPECT_EQ(m->spectra[0]->reading_count, 3);
    EXPECT_EQ(m->spectra[7]->reading_count, -3);
    EXPECT_GT(m->spectra[0]->reading_statistics[kStatMcdmEab], 0.0);  // the instrument's noise
    EXPECT_EQ(grid_of(*m), (WavelengthGrid{.first = 400, .last = 700, .step = 10}));
}

// A connection lost in the middle of a run keeps the readings taken; the run stays open and ends
// with the next reading after the instrument is back.
TEST_F(ReadingsThroughSimulator, ALostConnectionKeepsTheReadingsOfTheRun)
{
    env_.set("TT_SIM_LOSE_AFTER", "2");
    settings().device_average = 3;
    settings().device_period = 1;
    settings().device_auto = 1;
    Readings r = make();
    Connection& c = connect(r);
    c.measure();
    ASSERT_TRUE(host_->fire_timer(kReadingTimerId));
    host_->run_posted();
    Measurement* m = only_sample();
    EXPECT_EQ(m->spectrum_count(), 4);
    EXPECT_EQ(collections().in_progress(), m);
    ASSERT_TRUE(wait_until(*host_, [&] { return c.connected(); }));
    EXPECT_EQ(m->spectrum_count(), 4);
    ASSERT_TRUE(host_->fire_timer(kReadingTimerId));
    EXPECT_EQ(m->spectrum_count(), 8);
    EXPECT_EQ(collections().in_progress(), nullptr);
    EXPECT_EQ(name_of(m->spectra[7]).back(), u'3');
}

} // namespace
