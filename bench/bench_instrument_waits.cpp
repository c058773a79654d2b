// What the operator waits for around the ArgyllCMS driver, against the stand-in spotread of the
// tests (tests/fake_spotread): the `measure` call beside the whole reading (the call returns at
// once, the reading arrives later as an event), and the end of the automatic connection asked
// while its `connect` waits for an instrument that never answers, beside that wait (the timeout
// the thread would otherwise sit out).
#include "bench_times.h"

#include "base/fixed_text.h"
#include "base/host_services.h"
#include "base/recording_host.h"
#include "base/settings.h"
#include "colour/colour_conditions.h"
#include "device/connection.h"
#include "device/reading_sink.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

constexpr double kTimeoutSeconds = 5.0;  // TINTRACK_ARGYLL_TIMEOUT for the waiting connect

class CountingSink : public ReadingSink {
public:
    NextReading on_result(const Measurement&) override
    {
        ++readings;
        return NextReading::None;
    }
    void on_memory_record(const Measurement&) override {}
    long readings = 0;
};

RecordingHost* g_host = nullptr;

// Runs the posted tasks until `done` holds; false after a minute.
bool run_until(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        g_host->run_posted();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::unique_ptr<Connection> argyll_connection(CountingSink& sink)
{
    settings() = Settings{};
    copy_text(settings().device_name, "argyll.drv");
    ConnectionOptions o;
    o.readings = &sink;
    o.conditions = current_colour_conditions;
    auto c = std::make_unique<Connection>(host(), o);
    c->start();
    return c;
}

// The ArgyllCMS driver connected to the stand-in spotread, or nullptr with the benchmark skipped.
std::unique_ptr<Connection> connected_argyll(benchmark::State& state, CountingSink& sink)
{
    setenv("FAKE_SPOTREAD_START", "ok", 1);
    auto c = argyll_connection(sink);
    c->connect_command();
    if (c->connected())
        return c;
    state.SkipWithError("the ArgyllCMS driver does not connect to the stand-in spotread");
    return nullptr;
}

void BM_MeasureCall(benchmark::State& state)
{
    CountingSink sink;
    const auto c = connected_argyll(state, sink);
    if (!c)
        return;
    for (auto _ : state) {
        c->measure();
        state.PauseTiming();
        const long before = sink.readings;
        if (!run_until([&] { return sink.readings > before; }))
            state.SkipWithError("no reading came");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MeasureCall)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_WholeReading(benchmark::State& state)
{
    CountingSink sink;
    const auto c = connected_argyll(state, sink);
    if (!c)
        return;
    for (auto _ : state) {
        const long before = sink.readings;
        c->measure();
        if (!run_until([&] { return sink.readings > before; }))
            state.SkipWithError("no reading came");
    }
}
BENCHMARK(BM_WholeReading)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// "Device auto" turned off while `connect` waits: from the command to the thread's end.
void BM_StopWaitingConnect(benchmark::State& state)
{
    setenv("FAKE_SPOTREAD_START", "hang", 1);
    for (auto _ : state) {
        state.PauseTiming();
        // The stand-in writes its process ids to its log once it hangs.
        const std::string log = std::getenv("FAKE_SPOTREAD_LOG");
        std::remove(log.c_str());
        CountingSink sink;
        auto c = argyll_connection(sink);
        c->set_auto(true);
        const bool waiting = run_until([&] {
            FILE* f = std::fopen(log.c_str(), "r");
            int pids = 0;
            char word[64];
            while (f && std::fscanf(f, "%63s", word) == 1)
                pids += std::string(word) == "pid";
            if (f)
                std::fclose(f);
            return pids >= 2;
        });
        state.ResumeTiming();
        c->set_auto(false);
        const bool ended = run_until([&] { return !c->autoconnect_running(); });
        state.PauseTiming();
        if (!waiting || !ended)
            state.SkipWithError("the stand-in spotread did not start or the thread did not end");
        c.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StopWaitingConnect)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::string fake = std::string(TINTRACK_SOURCE_DIR) + "/tests/fake_spotread";
    const char* path = std::getenv("PATH");
    setenv("PATH", (fake + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    const std::string log = "/tmp/bench_instrument_waits_" + std::to_string(getpid()) + ".log";
    setenv("FAKE_SPOTREAD_LOG", log.c_str(), 1);
    setenv("TINTRACK_ARGYLL_TIMEOUT", std::to_string(static_cast<int>(kTimeoutSeconds)).c_str(), 1);
    auto host = std::make_unique<RecordingHost>(false, false);
    g_host = host.get();
    set_host(std::move(host));

    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double call = reporter.real("BM_MeasureCall"), reading = reporter.real("BM_WholeReading");
    const double stop = reporter.real("BM_StopWaitingConnect");
    if (call > 0 && reading > 0)
        std::printf("measure call / whole reading: %.3f (the call does not wait for the reading)\n", call / reading);
    if (stop > 0)
        std::printf("stop while connecting / the instrument wait of %.0f s: %.3f (the stop does not wait it out)\n",
                    kTimeoutSeconds, stop / (kTimeoutSeconds * 1000.0));
    benchmark::Shutdown();
    set_host(nullptr);
    std::remove(log.c_str());
    return 0;
}
