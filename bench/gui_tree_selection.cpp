// A selection change in the tree to the repainted active view: a click on a spectrum of one of
// 1,000 samples (alternating between two, so that each click changes the selection) goes to the
// collections, the tree shows the new bold states and images, and the active view is repainted.
// The time runs until the view's paint event has been handled. Offscreen Qt.
#include "app/main_window_qt.h"
#include "app/tab_row_qt.h"
#include "app/tree_adapter_qt.h"
#include "app/core_start.h"
#include "collections/collections.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <string>

namespace {

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    int painted = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++painted;
        return QObject::eventFilter(o, e);
    }
};

void BM_TreeSelectionToRepaintedView(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    MainWindow w(nullptr, nullptr, MainWindowOptions{.driver_folder = "/nonexistent"});
    Collections& c = w.document().collections();
    for (int i = 0; i < n; ++i) {
        MeasurementPtr t = measurement_new(MeasurementKind::Sample);
        const std::string name = "Sample " + std::to_string(i);
        set_name(t->header.name, std::u16string(name.begin(), name.end()));
        set_grid(*t, {.first = 400, .last = 700, .step = 10});
        Measurement* m = c.create_measurement(t.get(), MeasurementKind::Sample, nullptr);
        SpectrumRecord* s = c.add_spectrum(*m, -1, nullptr);
        for (int k = 0; k < 31; ++k)
            s->values[k] = 0.2 + 0.01 * k;
        s->point_count = 31;
    }
    w.resize(1000, 700);
    w.show();
    for (int i = 0; i < 50; ++i)
        QApplication::processEvents();
    QWidget* view = w.tab_row()->active_widget();
    PaintCounter counter;
    view->installEventFilter(&counter);
    const Measurement* first = c.samples().front();
    const Measurement* last = *std::next(c.samples().begin(), n - 1);
    bool flip = false;
    for (auto _ : state) {
        const Measurement* m = flip ? first : last;
        flip = !flip;
        const int before = counter.painted;
        w.tree()->itemClicked(TreeAdapter::item_of(m->spectra[0]->header), 0);
        while (counter.painted == before)
            QApplication::processEvents(QEventLoop::AllEvents);
    }
    view->removeEventFilter(&counter);
    c.reset();
}
BENCHMARK(BM_TreeSelectionToRepaintedView)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    core_start({.illuminant_folder = TINTRACK_BIN_DIR});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    core_stop();
    return 0;
}
