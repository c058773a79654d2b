// The PDF report against the text report of the same input, side by side: 100 standards with 10
// samples each (31-point spectra on 400..700 nm, D65 and the CIE 1964 observer, every value row
// visible). BM_TextReport is the text of every standard's values report; BM_PdfLayout lays the
// pages out; BM_PdfReport lays them out and writes them as PDF bytes (Qt offscreen for the fonts). At the
// end the PDF report's time is printed against the text report's (target: at most 10x). With
// REPORT_PDF_BENCH_OUT=FILE the PDF of the last run is written there, to look at. BM_PdfPainted
// paints the same pages through QPdfWriter, the way taken when the report's fonts lack a character.
#include "app/core_start.h"
#include "base/paths.h"
#include "colour/colour_conditions.h"
#include "display/report_document.h"
#include "measure/grid.h"
#include "measure/measurement.h"
#include "values/values_report.h"
#include "views/report_pdf_qt.h"

#include "bench_times.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kStandards = 100;
constexpr int kSamplesEach = 10;

MeasurementPtr make(MeasurementKind kind, int k)
{
    MeasurementPtr m = measurement_new(kind);
    set_grid(*m, {.first = 400, .last = 700, .step = 10});
    const std::string name = (kind == MeasurementKind::Standard ? "Standard " : "Sample ") + std::to_string(k);
    set_name(m->header.name, std::u16string(name.begin(), name.end()));
    SpectrumRecord* s = spectrum_add(*m, -1, nullptr);
    set_name(s->header.name, u"45/0");
    for (int i = 0; i < 31; ++i)
        s->values[i] = 0.3 + 0.2 * std::sin(0.1 * i + 0.01 * (k % 97)) + 0.002 * (k % 7);
    s->point_count = 31;
    return m;
}

struct Batch {
    std::vector<MeasurementPtr> owners;
    std::vector<ReportInput> inputs;
};

Batch& batch()
{
    static Batch b;
    if (b.inputs.empty()) {
        for (int s = 0; s < kStandards; ++s) {
            b.owners.push_back(make(MeasurementKind::Standard, s * 100));
            ReportInput in;
            in.standard = b.owners.back()->spectra[0];
            in.values.cc = current_colour_conditions();
            for (int k = 1; k <= kSamplesEach; ++k) {
                b.owners.push_back(make(MeasurementKind::Sample, s * 100 + k));
                in.values.selection.push_back(b.owners.back()->spectra[0]);
            }
            in.sample = in.values.selection.front();
            b.inputs.push_back(std::move(in));
        }
    }
    return b;
}

ReportHeading heading()
{
    ReportHeading h;
    h.version = "bench";
    return h;
}

void BM_TextReport(benchmark::State& state)
{
    Batch& b = batch();
    for (auto _ : state) {
        std::string text;
        for (const ReportInput& in : b.inputs)
            text += values_report_text(in);
        benchmark::DoNotOptimize(text.data());
    }
}

void BM_PdfLayout(benchmark::State& state)
{
    Batch& b = batch();
    for (auto _ : state) {
        const ReportDocument doc = report_document(b.inputs, heading());
        benchmark::DoNotOptimize(doc.pages.data());
    }
}

void BM_PdfReport(benchmark::State& state)
{
    Batch& b = batch();
    size_t bytes = 0, pages = 0;
    for (auto _ : state) {
        const ReportDocument doc = report_document(b.inputs, heading());
        const std::string pdf = report_pdf_bytes(doc, "bench");
        bytes = pdf.size();
        pages = doc.pages.size();
        benchmark::DoNotOptimize(pdf.data());
    }
    if (const char* out = std::getenv("REPORT_PDF_BENCH_OUT")) {
        const std::string pdf = report_pdf_bytes(report_document(b.inputs, heading()), "bench");
        if (FILE* f = std::fopen(out, "wb")) {
            std::fwrite(pdf.data(), 1, pdf.size(), f);
            std::fclose(f);
        }
    }
    state.counters["pdf_bytes"] = static_cast<double>(bytes);
    state.counters["pages"] = static_cast<double>(pages);
}

// The same pages painted through QPdfWriter: the way a report with characters the report's fonts
// lack is written.
void BM_PdfPainted(benchmark::State& state)
{
    Batch& b = batch();
    for (auto _ : state) {
        const ReportDocument doc = report_document(b.inputs, heading());
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(kReportDpi);
        report_paint(doc, writer);
        benchmark::DoNotOptimize(bytes.data());
    }
}

BENCHMARK(BM_TextReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfPainted)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    core_start({.illuminant_folder = program_folder()});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double text = reporter.real("BM_TextReport"), pdf = reporter.real("BM_PdfReport");
    if (text > 0 && pdf > 0)
        std::printf("PDF report / text report of %d standards with %d samples each = %.2f (at most 10)\n", kStandards,
                    kSamplesEach, pdf / text);
    benchmark::Shutdown();
    core_stop();
    return 0;
}
