// Handles to records: empty once the record is gone, never finding a later record that takes
// its memory or its slot, and not shared by a copy of the record.
#include "colour/colour_selections.h"
#include "measure/measurement.h"
#include "measure/record_handle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RecordHandle, EmptyOnceTheRecordGoesAndNeverFindsItsSuccessor)
{
    MeasurementPtr m = measurement_new(MeasurementKind::Standard);
    SpectrumRecord* s = spectrum_add(*m, -1, nullptr);
    Handle<Measurement> hm = m.get();
    Handle<SpectrumRecord> hs = s;
    Handle<SpectrumRecord> again = s;  // a second handle to the same record
    EXPECT_EQ(hm.get(), m.get());
    EXPECT_EQ(hs->header.owner, m.get());

    spectrum_remove(s);
    EXPECT_EQ(hs.get(), nullptr);
    EXPECT_EQ(again.get(), nullptr);
    EXPECT_EQ(hm.get(), m.get());

    // Records made after take the freed memory and slots; the old handles find none of them.
    const Measurement* old = m.get();
    m.reset();
    EXPECT_EQ(hm.get(), nullptr);
    std::vector<MeasurementPtr> later;
    std::vector<Handle<Measurement>> later_handles;
    for (int i = 0; i < 64; ++i) {
        later.push_back(measurement_new(MeasurementKind::Sample));
        later_handles.emplace_back(later.back().get());
    }
    EXPECT_EQ(hm.get(), nullptr);
    EXPECT_EQ(hs.get(), nullptr);
    for (size_t i = 0; i < later.size(); ++i)
        EXPECT_EQ(later_handles[i].get(), later[i].get()) << "reused memory: " << (later[i].get() == old);
}

TEST(RecordHandle, ACopyIsARecordOfItsOwn)
{
    MeasurementPtr m = measurement_new(MeasurementKind::Standard);
    spectrum_add(*m, -1, nullptr);
    Handle<Measurement> original = m.get();
    Handle<SpectrumRecord> spectrum = m->spectra[0];
    {
        Measurement copy(*m);
        Handle<Measurement> of_copy = &copy;
        EXPECT_EQ(of_copy.get(), &copy);
        EXPECT_EQ(original.get(), m.get());
        EXPECT_NE(copy.spectra[0], m->spectra[0]);
    }
    // The copy and its spectra went; the original's handles still find it.
    EXPECT_EQ(original.get(), m.get());
    EXPECT_EQ(spectrum.get(), m->spectra[0]);
}

TEST(RecordHandle, TheCurrentStandardIsNoneOnceItsMeasurementIsReleased)
{
    MeasurementPtr m = measurement_new(MeasurementKind::Standard);
    colour_selections().current_standard = spectrum_add(*m, -1, nullptr);
    ASSERT_NE(colour_selections().current_standard.get(), nullptr);
    m.reset();
    EXPECT_EQ(colour_selections().current_standard.get(), nullptr);
}

} // namespace
