// Painting the graph views into an offscreen 1000 x 700 image: the spectrum graph with n selected
// 31-point spectra (n = 1,000; linear and spline curves) and the a*b* diagram with n selected
// spectra (n = 10,000), in milliseconds per frame. The floor is a bare QPainter pass drawing the
// same polylines from points made in advance: what painting costs before any of the graph's work.
// The spectrum graph must stay under 50 ms per frame for 1,000 spectra so that the cursor follows
// the mouse.
#include "bench_document.h"
#include "app/core_start.h"
#include "base/settings.h"
#include "collections/document.h"
#include "measure/grid.h"
#include "measure/interpolation.h"
#include "measure/measurement.h"
#include "views/ab_view_qt.h"
#include "views/curve_view_qt.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const QSize kFrame(1000, 700);

// n selected samples and a standard in the document, 31 points on 400..700 nm each.
void fill_collections(int n)
{
    static int filled = -1;
    if (filled == n)
        return;
    filled = n;
    Collections& c = bench_document().collections();
    c.reset();
    for (int k = 0; k <= n; ++k) {
        Measurement* m = c.create_measurement(nullptr, k ? MeasurementKind::Sample : MeasurementKind::Standard, nullptr);
        set_grid(*m, {.first = 400, .last = 700, .step = 10});
        SpectrumRecord* s = c.add_spectrum(*m, -1, nullptr);
        for (int i = 0; i < 31; ++i)
            s->values[i] = 0.4 + 0.3 * std::sin(0.15 * i + 0.01 * k) + 0.05 * std::cos(0.003 * k * i);
        s->point_count = 31;
        spline_build(*s);
        if (k == 0)
            c.set_current_standard(s);
        else
            c.selection_add(s);
    }
    c.set_current_sample(c.selection().front());
}

void BM_SpectrumGraph(benchmark::State& state)
{
    fill_collections(static_cast<int>(state.range(0)));
    settings().use_spline = static_cast<int32_t>(state.range(1));
    settings().hide_values = static_cast<int32_t>(!state.range(2));
    QImage image(kFrame, QImage::Format_RGB32);
    SpectrumViewState view;
    for (auto _ : state) {
        QPainter p(&image);
        benchmark::DoNotOptimize(paint_spectrum_graph(p, kFrame, view, bench_document()));
    }
    settings().hide_values = 0;
    state.SetLabel(std::string(state.range(1) ? "spline" : "linear") + (state.range(2) ? ", values" : ", no values"));
}
BENCHMARK(BM_SpectrumGraph)
    ->Args({1000, 0, 1})
    ->Args({1000, 1, 1})
    ->Args({1000, 0, 0})
    ->Args({1000, 1, 0})
    ->Unit(benchmark::kMillisecond);

// The floor: the same number of 31-point polylines, points made once, drawn with the same pen.
void BM_PolylineFloor(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<QPolygon> lines(n, QPolygon(31));
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < 31; ++i)
            lines[k].setPoint(i, 40 + i * 30, 350 + static_cast<int>(250 * std::sin(0.15 * i + 0.01 * k)));
    QImage image(kFrame, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::white);
        p.setPen(QPen(QColor(0x80, 0x20, 0x20), 1));
        for (const QPolygon& line : lines)
            p.drawPolyline(line);
    }
}
BENCHMARK(BM_PolylineFloor)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_AbDiagram(benchmark::State& state)
{
    fill_collections(static_cast<int>(state.range(0)));
    settings().hide_values = static_cast<int32_t>(!state.range(1));
    QImage image(kFrame, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        paint_ab_diagram(p, kFrame, 0.0, bench_document());
    }
    settings().hide_values = 0;
    state.SetLabel(state.range(1) ? "values" : "no values");
}
BENCHMARK(BM_AbDiagram)->Args({10000, 1})->Args({10000, 0})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    core_start();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench_document().collections().reset();
    core_stop();
    return 0;
}
