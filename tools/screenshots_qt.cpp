// tintrack-screenshots FILE OUTDIR [WIDTH HEIGHT]: opens FILE into the collections, selects the
// first standard with the most samples together with those samples, and every standard's
// recipes, shows the values of the value set "demo.val" beside FILE when there is one, then
// creates every view of the view registry in turn and writes each as OUTDIR/<view>.png. For
// reviewing the views by eye; run it under xvfb-run (tools/screenshots.sh).
#include "app/core_start.h"
#include "base/log.h"
#include "base/settings.h"
#include "collections/collections.h"
#include "display/log_ring.h"
#include "exchange/exchange_files.h"
#include "values/value_set.h"
#include "views/view_registry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QWidget>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

const char* file_stem(ViewKind kind)
{
    switch (kind) {
    case ViewKind::Spectrum: return "spectrum";
    case ViewKind::CieLab: return "cielab";
    case ViewKind::Lab3d: return "lab3d";
    case ViewKind::CieXy: return "ciexy";
    case ViewKind::Visual: return "visual";
    case ViewKind::Qc: return "qc";
    case ViewKind::Measurements: return "measurements";
    case ViewKind::Recipes: return "recipes";
    case ViewKind::Log: return "log";
    }
    return "view";
}

void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The first standard's SCI spectrum as the current standard with the first spectrum of each of
// its samples selected, the first of those as the current sample, and the recipes of the
// standards in the recipe selection.
bool select_demo(Collections& c)
{
    settings().select_samples = 1;
    Measurement* first = nullptr;
    int most = -1;
    for (Measurement* m : c.standards()) {
        int samples = 0;
        for (Measurement* s : c.samples())
            samples += s->linked_standard == m;
        if (m->spectrum_count > 0 && samples > most) {
            first = m;
            most = samples;
        }
        for (int i = 0; i < m->recipe_count; ++i)
            c.recipe_selection_add(m->recipes[i]);
    }
    if (!first)
        return false;
    c.select_spectrum(first->spectra[0], {});
    for (SpectrumRecord* s : c.selection()) {
        c.set_current_sample(s);
        break;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: tintrack-screenshots FILE OUTDIR [WIDTH HEIGHT]\n");
        return 2;
    }
    const int width = argc == 5 ? std::atoi(argv[3]) : 1000;
    const int height = argc == 5 ? std::atoi(argv[4]) : 700;
    const QString out = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "tintrack-screenshots: cannot create %s\n", argv[2]);
        return 2;
    }

    log_ring_attach();
    settings().terminal = 1;
    core_start({.illuminant_folder = QCoreApplication::applicationDirPath().toStdString()});
    Collections& c = collections();
    if (exchange_open_file(argv[1]) != 0) {
        std::fprintf(stderr, "tintrack-screenshots: cannot read %s\n", argv[1]);
        return 2;
    }
    log_printf("main: opened '%s'\n", argv[1]);
    const std::string values = QFileInfo(QString::fromLocal8Bit(argv[1])).dir().filePath(QStringLiteral("demo.val")).toStdString();
    if (QFileInfo::exists(QString::fromStdString(values)) && value_set_load(values))
        log_printf("main: values of '%s'\n", values.c_str());
    if (!select_demo(c)) {
        std::fprintf(stderr, "tintrack-screenshots: %s holds no standard with spectra\n", argv[1]);
        return 2;
    }
    int standards = 0, selected = 0;
    for ([[maybe_unused]] Measurement* m : c.standards())
        ++standards;
    for ([[maybe_unused]] SpectrumRecord* s : c.selection())
        ++selected;
    log_printf("main: %d standards, %d spectra selected\n", standards, selected);

    int written = 0;
    for (const ViewEntry& e : view_entries()) {
        std::unique_ptr<QWidget> view(e.create(nullptr));
        if (!view)
            continue;
        view->resize(width, height);
        view->show();
        settle(300);
        const QString path = QDir(out).filePath(QString::fromLatin1(file_stem(e.kind)) + QStringLiteral(".png"));
        if (!view->grab().save(path)) {
            std::fprintf(stderr, "tintrack-screenshots: cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
        ++written;
    }
    c.reset();
    core_stop();
    return written > 0 ? 0 : 1;
}
