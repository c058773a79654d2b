// tintrack-screenshots FILE OUTDIR [WIDTH HEIGHT]: opens FILE into a document of its own, selects the
// first standard with the most samples together with those samples, and every standard's
// recipes, shows the values of the value set "demo.val" beside FILE when there is one, then
// creates every view of the view registry in turn and writes each as OUTDIR/<view>.png.
// tintrack-screenshots --window FILE OUTDIR: starts the main window as the program does with FILE,
// makes the same selection, writes the window with each view as OUTDIR/window_<view>.png, then
// opens each dialog and window of the commands in turn and writes it as OUTDIR/dialog_<name>.png.
// For reviewing by eye; run it under xvfb-run (tools/screenshots.sh).
#include "app/command_ids.h"
#include "app/control_panel_qt.h"
#include "app/core_start.h"
#include "app/dialogs_qt.h"
#include "app/host_services_qt.h"
#include "app/language_file.h"
#include "app/library_window_qt.h"
#include "app/main_window_qt.h"
#include "app/startup.h"
#include "app/tab_row_qt.h"
#include "base/host_services.h"
#include "base/log.h"
#include "base/fixed_text.h"
#include "base/settings.h"
#include "base/text_catalogue.h"
#include "collections/collections.h"
#include "collections/document.h"
#include "colour/colour_selections.h"
#include "colour/tolerance.h"
#include "display/log_ring.h"
#include "exchange/exchange_files.h"
#include "values/value_set.h"
#include "views/view_registry.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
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
        if (m->spectrum_count() > 0 && samples > most) {
            first = m;
            most = samples;
        }
        for (int i = 0; i < m->recipe_count(); ++i)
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

bool save_grab(QWidget* w, const QString& path)
{
    if (!w->grab().save(path)) {
        std::fprintf(stderr, "tintrack-screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The visible top-level windows other than `main`.
std::set<QWidget*> other_windows(const QWidget* main)
{
    std::set<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != main && w->isVisible() && w->isWindow())
            out.insert(w);
    return out;
}

void close_window(QWidget* w)
{
    if (auto* d = qobject_cast<QDialog*>(w))
        d->reject();
    else
        w->close();
}

// Runs `open` and writes every window it opens (a modal one while it waits, a modeless one after
// it returns) as OUTDIR/dialog_<name>[_n].png, then closes it unchanged.
int shoot_opening(MainWindow& window, const std::function<void()>& open, const char* name, const QString& out)
{
    const std::set<QWidget*> before = other_windows(&window);
    int shots = 0;
    auto shoot_new = [&] {
        for (QWidget* w : other_windows(&window)) {
            if (before.count(w))
                continue;
            settle(200);
            const QString suffix = shots ? QStringLiteral("_%1").arg(shots) : QString();
            if (save_grab(w, QDir(out).filePath(QStringLiteral("dialog_%1%2.png").arg(QLatin1String(name), suffix))))
                ++shots;
            close_window(w);
            return true;
        }
        return false;
    };
    // A modal window runs its own loop inside on_command: the timer takes it from there.
    QTimer modal;
    QObject::connect(&modal, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget())
            shoot_new();
    });
    modal.start(150);
    open();
    modal.stop();
    settle(150);
    while (shoot_new())
        settle(50);
    if (!shots)
        std::fprintf(stderr, "tintrack-screenshots: %s opened no window\n", name);
    return shots;
}

// The windows of command `id`, as shoot_opening writes them.
int shoot_command(MainWindow& window, int id, const char* name, const QString& out)
{
    return shoot_opening(window, [&] { window.on_command(id); }, name, out);
}

// The main window with `file` open: writes it with each view, then each dialog. The number of
// PNGs written, or -1 when the file holds nothing to show.
int shoot_window(QtHost& qt_host, const char* file, const QString& out)
{
    MainWindow window(&qt_host);
    auto* panel = new ControlPanel(panel_entries());
    window.set_panel(panel, panel);
    QObject::connect(panel, &ControlPanel::command, &window, &MainWindow::on_command);
    window.start_run(file);
    window.resize(1280, 900);
    window.show();
    settle(500);
    Collections& c = window.document().collections();
    if (!select_demo(c)) {
        std::fprintf(stderr, "tintrack-screenshots: %s holds no standard with spectra\n", file);
        return -1;
    }
    int written = 0;
    for (const ViewEntry& e : view_entries()) {
        window.tab_row()->activate(e.kind);
        settle(400);
        written += save_grab(&window, QDir(out).filePath(QStringLiteral("window_%1.png").arg(QLatin1String(file_stem(e.kind)))));
    }
    // The QC verdict under secondary pairs, for a sample that passes and one that fails; the a*b*
    // diagram in the fixed frame beside its zoomed one.
    Settings& s = settings();
    const Settings kept = s;
    copy_text(s.secondary_pairs, std::string_view("CIE_A/CIE1964,CIE_F11/CIE1964"));
    SpectrumRecord* const current = c.current_sample();
    for (const bool pass : {true, false}) {
        for (SpectrumRecord* sample : c.selection()) {
            if (sample == c.current_standard() || sample_passes(c.current_standard(), sample) != pass)
                continue;
            c.set_current_sample(sample);
            window.tab_row()->activate(ViewKind::Qc);
            window.tab_row()->refresh();
            settle(400);
            written += save_grab(&window, QDir(out).filePath(pass ? QStringLiteral("window_qc_pairs_pass.png")
                                                                  : QStringLiteral("window_qc_pairs_fail.png")));
            break;
        }
    }
    c.set_current_sample(current);
    s.ab_zoom = 0;
    window.tab_row()->activate(ViewKind::CieLab);
    window.tab_row()->refresh();
    settle(400);
    written += save_grab(&window, QDir(out).filePath(QStringLiteral("window_cielab_fixed.png")));
    s = kept;
    window.tab_row()->refresh();

    window.tab_row()->activate(ViewKind::Spectrum);
    const SpectrumRecord* spectrum = c.current_standard();
    const Measurement* standard = spectrum ? spectrum->header.owner : nullptr;
    struct Shot { CommandId id; const char* name; const NodeHeader* context; };
    const Shot shots[] = {
        {CommandId::Tolerances, "tolerances", nullptr},
        {CommandId::MetamerismIlluminants, "metamerism", nullptr},
        {CommandId::SecondaryPairs, "secondary_pairs", nullptr},
        {CommandId::CmcCoefficients, "cmc", nullptr},
        {CommandId::ValuesSelector, "values_selector", nullptr},
        {CommandId::Palette, "palette", nullptr},
        {CommandId::CorrectionValues, "correction", spectrum ? &spectrum->header : nullptr},
        {CommandId::SpectrumProperties, "spectrum_properties", spectrum ? &spectrum->header : nullptr},
        {CommandId::MeasurementProperties, "measurement_properties", standard ? &standard->header : nullptr},
        {CommandId::EditColorantsDatabase, "colorants", nullptr},
        {CommandId::EditRecipe, "recipe", standard && standard->recipe_count() ? &standard->recipes[0]->header : nullptr},
        {CommandId::About, "about", nullptr},
    };
    for (const Shot& s : shots) {
        window.set_context_node(s.context);
        written += shoot_command(window, command_int(s.id), s.name, out);
    }
    // The Library window over a library of the file's standards, in a folder of its own, listing
    // those nearest the current sample.
    QTemporaryDir library_folder;
    written += shoot_opening(window, [&] {
        window.on_command(command_int(CommandId::FileLibrary));
        auto* library = window.findChild<LibraryWindow*>("LibraryWindow");
        if (!library || !library_folder.isValid())
            return;
        library->location_field()->setText(library_folder.filePath(QStringLiteral("library.sqlite")));
        library->save_to_library();
        if (c.current_sample())
            library->search_nearest();
        else
            library->search_name();
    }, "library", out);
    // Windows opened from other windows rather than by a command.
    if (spectrum && spectrum->header.owner) {
        Measurement& m = *spectrum->header.owner;
        written += shoot_opening(window, [&] { show_tolerance_dialog(&window, c, m); }, "tolerance", out);
    }
    // Each menu of the menu bar, opened under its title.
    int menu_index = 0;
    for (QAction* title : window.menuBar()->actions()) {
        QMenu* menu = title->menu();
        if (!menu)
            continue;
        window.menuBar()->setActiveAction(title);
        settle(300);
        written += save_grab(menu, QDir(out).filePath(QStringLiteral("menu_%1.png").arg(++menu_index)));
        menu->hide();
        settle(100);
    }
    // The question before a deletion, closed unanswered (nothing is deleted).
    if (standard)
        written += shoot_opening(window, [&] {
            window.set_context_node(&standard->header);
            window.on_command(command_int(CommandId::DeleteStandard));
        }, "delete_question", out);
    // Nothing was changed on purpose: closing asks no question.
    c.clear_modified();
    window.close();
    settle(200);
    return written;
}

// Starts up as the program does (settings, folders, log), shoots the window and ends as it does.
int window_shots(const char* file, const QString& out)
{
    auto owned_host = std::make_unique<QtHost>();
    QtHost& qt_host = *owned_host;
    set_host(std::move(owned_host));
    StartupState state;
    if (startup_begin(state, host(), {.install_crash_handler = false})) {
        set_host(nullptr);
        return 2;
    }
    const int written = shoot_window(qt_host, file, out);
    startup_end(state);
    set_host(nullptr);
    return written < 0 ? 2 : written > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc == 4 && std::string_view(argv[1]) == "--window") {
        const QString out = QString::fromLocal8Bit(argv[3]);
        if (!QDir().mkpath(out)) {
            std::fprintf(stderr, "tintrack-screenshots: cannot create %s\n", argv[3]);
            return 2;
        }
        return window_shots(argv[2], out);
    }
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
    // The views alone show the language of the locale, as a first start of the program would.
    if (const Language language = language_from_environment(); language != Language::Russian) {
        text_language_set(language);
        language_load((QCoreApplication::applicationDirPath() + QStringLiteral("/") +
                       QString::fromLatin1(language_file_name(language))).toStdString());
    }
    core_start({.illuminant_folder = QCoreApplication::applicationDirPath().toStdString()});
    // The views show this document; the colour operations that read the current standard see its standard.
    Document doc;
    Collections& c = doc.collections();
    c.set_current_standard_listener([](const SpectrumRecord* s) { colour_selections().current_standard = s; });
    if (const Result r = exchange_open_file(doc, argv[1]); !r.ok()) {
        std::fprintf(stderr, "%s: %s\n", r.caption().c_str(), r.message().c_str());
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
        std::unique_ptr<QWidget> view(e.create(doc, nullptr));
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
