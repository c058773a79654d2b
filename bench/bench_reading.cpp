// One reading through the connection (the simulated instrument, reporting synchronously, to the
// readings sink) beside its floor: the instrument's own `measure` entry called directly. The
// difference is what the program adds to a reading: the event, the checked copy of the result.
#include "base/fixed_text.h"
#include "base/host_services.h"
#include "base/recording_host.h"
#include "base/settings.h"
#include "colour/colour_conditions.h"
#include "device/connection.h"
#include "device/driver_result.h"
#include "device/reading_sink.h"

#include <benchmark/benchmark.h>

namespace {

class CountingSink : public ReadingSink {
public:
    NextReading on_result(const Measurement& result) override
    {
        spectra += result.spectrum_count();
        return NextReading::None;
    }
    void on_memory_record(const Measurement&) override {}
    long spectra = 0;
};

struct Connected {
    CountingSink sink;
    std::unique_ptr<Connection> connection;

    Connected()
    {
        set_host(std::make_unique<RecordingHost>(false, false));
        settings() = Settings{};
        copy_text(settings().device_name, "simulator.drv");
        settings().device_geometry = 4;  // SPIN and SPEX from every reading
        ConnectionOptions o;
        o.readings = &sink;
        o.conditions = current_colour_conditions;
        connection = std::make_unique<Connection>(host(), o);
        connection->start();
        connection->connect_command();
    }
    ~Connected()
    {
        connection.reset();
        set_host(nullptr);
    }
};

void BM_ReadingThroughConnection(benchmark::State& state)
{
    Connected c;
    if (!c.connection->connected()) {
        state.SkipWithError("the simulator does not connect");
        return;
    }
    for (auto _ : state)
        c.connection->measure();
    state.SetItemsProcessed(state.iterations());
    state.counters["spectra"] = static_cast<double>(c.sink.spectra) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReadingThroughConnection);

void BM_InstrumentMeasureOnly(benchmark::State& state)
{
    Connected c;
    Spectro* d = c.connection->driver();
    if (!c.connection->connected() || !d) {
        state.SkipWithError("the simulator does not connect");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(d->measure());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InstrumentMeasureOnly);

void BM_ResultCopy(benchmark::State& state)
{
    Connected c;
    Spectro* d = c.connection->driver();
    if (!c.connection->connected() || !d || d->measure() < 0) {
        state.SkipWithError("the simulator does not measure");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(driver_result_copy(d->result));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResultCopy);

} // namespace

BENCHMARK_MAIN();
