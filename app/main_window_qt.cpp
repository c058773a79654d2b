#include "app/main_window_qt.h"

#include "app/command_panel.h"
#include "app/core_start.h"
#include "app/device_dialogs_qt.h"
#include "app/file_dialogs_qt.h"
#include "app/file_rules.h"
#include "app/host_services_qt.h"
#include "app/library_window_qt.h"
#include "app/script_host_qt.h"
#include "app/main_dialogs_qt.h"
#include "app/setting_switches.h"
#include "app/startup.h"
#include "app/tab_row_qt.h"
#include "app/tree_adapter_qt.h"
#include "base/encoding.h"
#include "base/fixed_text.h"
#include "base/log.h"
#include "base/number_text.h"
#include "base/paths.h"
#include "base/product.h"
#include "base/settings.h"
#include "base/settings_store.h"
#include "base/text_catalogue.h"
#include "collections/collections.h"
#include "colour/colour_conditions.h"
#include "colour/colour_selections.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/weighting.h"
#include "device/colour_service.h"
#include "device/connection.h"
#include "readings/readings.h"
#include "script/script.h"
#include "script/script_list.h"
#include "values/batch_statistics.h"
#include "values/cmc_parameters.h"
#include "values/value_set.h"
#include "views/curve_view_qt.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <ctime>
#include <string>
#include <vector>

namespace {

// A failure the operator is told of, in an error box with its caption (else the program's name);
// a refusal without a message is not shown.
void show_failure(const Result& r)
{
    if (!r.ok() && !r.message().empty())
        host().message_box(r.message(), r.caption().empty() ? kProductName : r.caption(), MessageIcon::Error,
                           MessageButtons::Ok);
}

// Show commands of the placement record.
constexpr int32_t kShowNormal = 1;
constexpr int32_t kShowMinimised = 2;
constexpr int32_t kShowMaximised = 3;

// The standard search's criteria, in the order of "Search type".
constexpr const char16_t* kSearchCriteria[] = {u"Spectrum", u"dEab", u"dEcmc", u"VCI", u"dEeff(*)", u"RMSD(*)"};
// "Measure as": a sample (linked to the current standard) or a standard, by the setting's code.
constexpr const char* kMeasureAsChoices[] = {"MeasureAsSample", "MeasureAsStandard"};

std::vector<std::u16string> texts_of(std::initializer_list<const char*> keys)
{
    std::vector<std::u16string> out;
    for (const char* key : keys)
        out.push_back(utf8_to_utf16(text(key)));
    return out;
}

std::u16string from_settings_text(const char* text, size_t capacity)
{
    return cp1251_to_utf16(text_view(text, capacity));
}

} // namespace

MainWindow::MainWindow(QtHost* host, QWidget* parent, MainWindowOptions options)
    : QMainWindow(parent), options_(std::move(options)), host_(host)
{
    setWindowTitle(QString::fromUtf8(kProductName.data(), static_cast<qsizetype>(kProductName.size())));
    resize(1000, 700);
    if (host_)
        host_->attach(this);
    settings().timestamp = static_cast<int32_t>(std::time(nullptr));
    // The colour operations that read the current standard see the window's.
    document_.collections().set_current_standard_listener(
        [](const SpectrumRecord* s) { colour_selections().current_standard = s; });

    // The panel's tool window, the view tabs and the tree, in this order.
    panel_dock_ = new QDockWidget(this);
    panel_dock_->setObjectName("ToolWin");
    panel_dock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    panel_dock_->setTitleBarWidget(new QWidget(panel_dock_));  // a bare vertical strip
    addDockWidget(Qt::LeftDockWidgetArea, panel_dock_);
    panel_dock_->hide();  // until a panel is placed in it

    // The status bar's swatch of the current sample, before the tree announces one.
    swatch_ = new QLabel(this);
    swatch_->setObjectName("swatch");
    swatch_->setFixedSize(32, 14);
    statusBar()->addPermanentWidget(swatch_);

    const Settings& s = settings();
    tabs_ = new TabRow(document_, initial_view(from_settings_text(s.view_mode, sizeof s.view_mode)));
    tabs_->rebuild(s.terminal != 0, s.show_tabs != 0);
    connect(tabs_, &TabRow::view_changed, this, [this](ViewKind kind) {
        copy_text(settings().view_mode, std::string_view(utf16_to_cp1251(view_name(kind))));
        follow_spectrum_view();
    });
    build_tree_area();
    build_menus();

    // The instrument: the driver list and the chosen driver with its port, rate and condition lists.
    device_dialogs_ = std::make_unique<QtDeviceDialogs>(this);
    ReadingsOptions ro;
    ro.refresh_views = [this] {
        refresh_views();
        // An open Library window lists the standards nearest a new sample.
        if (library_window_)
            library_window_->after_reading();
    };
    ro.as_standard = [] { return settings().measure_as == 1; };
    // A closed averaging run may be what a running script waits for.
    ro.run_closed = [this](Measurement& m) {
        if (library_window_)
            library_window_->reading_closed(m);
        if (script_)
            script_->measurement_arrived(m);
    };
    ro.report = show_failure;
    // Into the window's document, under the conditions the operator chooses.
    readings_ = std::make_unique<Readings>(document_, ::host(), ro);
    script_host_ = std::make_unique<QtScriptHost>(tabs_, *readings_, [this] { return panel_; },
                                                  [this] { refresh_views(); });
    script_ = std::make_unique<Script>(*script_host_, ::host(), document_);
    script_host_->set_script(script_.get());
    ConnectionOptions co;
    co.driver_folder = options_.driver_folder;
    co.observer = this;
    co.readings = readings_.get();
    co.dialogs = device_dialogs_.get();
    co.conditions = [this] { return document_.conditions(); };
    co.report = show_failure;
    connection_ = std::make_unique<Connection>(::host(), co);
    connection_->start();

    // The observers and the illuminant files.
    core_start();
    restore_placement();
    show_colour_selection();
    update_title();
    setAcceptDrops(true);
}

MainWindow::~MainWindow()
{
    save_at_exit();
    // The Library window works on the document: it goes first.
    delete library_window_;
    library_window_ = nullptr;
    Collections& c = document_.collections();
    c.set_observer(nullptr);
    connection_.reset();
    script_.reset();
    readings_.reset();
    // The tree and the views show the document: they go before it does.
    delete takeCentralWidget();
    splitter_ = nullptr;
    tree_ = nullptr;
    search_ = nullptr;
    tabs_ = nullptr;
    // The document goes with the window; its records leave the colour selections as they go.
    c.set_current_standard_listener({});
    if (host_)
        host_->attach(nullptr);
}

void MainWindow::build_tree_area()
{
    auto* area = new QWidget;
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    search_ = new QLineEdit(area);
    search_->setObjectName("search");
    search_->setPlaceholderText(QString::fromUtf8(text("Search")));
    layout->addWidget(search_);
    tree_ = new TreeAdapter(document_.collections(), area);
    layout->addWidget(tree_, 1);
    connect(search_, &QLineEdit::returnPressed, this, &MainWindow::find_by_name);
    connect(search_, &QLineEdit::textEdited, this, [this] { document_.collections().forget_last_match(); });

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName("SizeWEWin");
    splitter_->addWidget(area);
    splitter_->addWidget(tabs_);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({std::max(settings().samples_width, 40), 850});
    setCentralWidget(splitter_);

    tree_->on_title = [this](std::string_view) { update_title(); };
    tree_->on_swatch = [this](std::optional<uint32_t> colour) { show_swatch(colour); };
    connect(tree_, &TreeAdapter::clicked_node, this, [this](const NodeHeader* node) {
        // A script waiting for a measurement takes the one the operator picks.
        if (script_ && node && script_->waiting_for_measurement()) {
            const bool measurement = node->kind == MeasurementKind::Sample || node->kind == MeasurementKind::Standard;
            if (Measurement* m = measurement ? reinterpret_cast<Measurement*>(const_cast<NodeHeader*>(node))
                                             : node->owner)
                script_->measurement_selected(*m);
        }
        refresh_views();
    });
    connect(tree_, &TreeAdapter::menu_requested, this, &MainWindow::show_tree_menu);
    document_.collections().set_observer(tree_);
    tree_->expandAll();
}

void MainWindow::set_panel(QWidget* widget, CommandPanel* panel)
{
    panel_ = panel;
    if (widget) {
        panel_dock_->setWidget(widget);
        panel_dock_->show();
    }
    // The menus name the panel's captions and shortcuts: the language file is read by now.
    build_menus();
    sync_panel();
}

void MainWindow::set_file_chooser(FileChooser* chooser)
{
    chooser_ = chooser;
}

void MainWindow::sync_panel()
{
    if (!panel_)
        return;
    for (int c = 0; c < kDeviceControlCount; ++c)
        on_control_changed(static_cast<DeviceControl>(c), connection_->control(static_cast<DeviceControl>(c)));
    Settings& s = settings();
    for (const SettingSwitch& sw : setting_switches())
        panel_->set_checked(command_int(sw.id), s.*sw.value != 0);
    std::vector<std::u16string> criteria(std::begin(kSearchCriteria), std::end(kSearchCriteria));
    panel_->set_items(command_int(CommandId::SearchCriterion), criteria,
                      s.search_type >= 0 && s.search_type < static_cast<int>(criteria.size()) ? s.search_type : 0);
    panel_->set_text(command_int(CommandId::DeviceUvScale), utf8_to_utf16(format_fixed(s.uv_scale, 2)));
    panel_->set_items(command_int(CommandId::MeasureAs), texts_of({kMeasureAsChoices[0], kMeasureAsChoices[1]}),
                      s.measure_as == 1 ? 1 : 0);
    // The languages in the order of their codes: Russian, English.
    panel_->set_items(command_int(CommandId::Language), texts_of({"LanguageRussian", "LanguageEnglish"}),
                      language_from_code(s.language) == Language::English ? 1 : 0);
    panel_->set_text(command_int(CommandId::CmcCoefficients), utf8_to_utf16(cmc_button_text(s.decmc_l, s.decmc_c)));
    fill_colour_lists();
    fill_value_sets();
    fill_scripts();
}

void MainWindow::fill_colour_lists()
{
    if (!panel_)
        return;
    const ColourSelections& sel = colour_selections();
    std::vector<std::u16string> names;
    int selected = -1;
    for (const Illuminant* ill : illuminant_list()) {
        if (ill == sel.illuminant)
            selected = static_cast<int>(names.size());
        names.push_back(utf8_to_utf16(ill->name));
    }
    panel_->set_items(command_int(CommandId::Illuminant), names, selected);
    names.clear();
    selected = -1;
    for (const Observer* o : observer_list()) {
        if (o == sel.observer)
            selected = static_cast<int>(names.size());
        names.push_back(utf8_to_utf16(o->name));
    }
    panel_->set_items(command_int(CommandId::Observer), names, selected);
    const std::vector<std::u16string> weightings = texts_of({"WeightingSum", "WeightingE308T5", "WeightingE308T6"});
    panel_->set_items(command_int(CommandId::Weighting), weightings,
                      static_cast<int>(weighting_from_code(settings().weighting)));
}

void MainWindow::fill_value_sets()
{
    if (value_set_file_.empty())
        value_set_file_ = "default.val";
    if (!panel_)
        return;
    std::vector<std::string> files = files_with_suffix(data_folder(), ".val");
    if (std::find(files.begin(), files.end(), "default.val") == files.end())
        files.insert(files.begin(), "default.val");  // saved there at exit
    std::vector<std::u16string> names;
    int selected = -1;
    for (const std::string& f : files) {
        if (f == value_set_file_)
            selected = static_cast<int>(names.size());
        names.push_back(utf8_to_utf16(f));
    }
    panel_->set_items(command_int(CommandId::ValueSet), names, selected);
}

void MainWindow::fill_scripts()
{
    if (!panel_)
        return;
    std::vector<std::u16string> names;
    int selected = -1;
    const std::string chosen(text_view(settings().script_name));
    for (const std::string& f : script_names()) {
        if (f == chosen)
            selected = static_cast<int>(names.size());
        names.push_back(utf8_to_utf16(f));
    }
    panel_->set_items(command_int(CommandId::ScriptSelect), names, selected);
}

void MainWindow::on_control_changed(DeviceControl control, const ControlState& state)
{
    if (!panel_)
        return;
    const int id = device_control_id(control);
    switch (control) {
    case DeviceControl::Type:
    case DeviceControl::Port:
    case DeviceControl::Rate:
    case DeviceControl::Geometry:
    case DeviceControl::Mode:
    case DeviceControl::Filter:
    case DeviceControl::Aperture: {
        std::vector<std::u16string> texts;
        texts.reserve(state.entries.size());
        for (const ListEntry& e : state.entries)
            texts.push_back(utf8_to_utf16(e.text));
        panel_->set_items(id, texts, state.selected);
        break;
    }
    case DeviceControl::ForceCalibration:
    case DeviceControl::Auto:
        panel_->set_checked(id, state.value != 0);
        break;
    case DeviceControl::Address:
    case DeviceControl::FilterPosition:
    case DeviceControl::Period:
    case DeviceControl::Average:
        panel_->set_text(id, utf8_to_utf16(state.text));
        break;
    default:
        break;
    }
    panel_->set_enabled(id, state.enabled);
}

void MainWindow::start_run(const std::string& start_file)
{
    if (!start_file.empty()) {
        log_printf("Loading '%s'\n", start_file.c_str());
        open_path(start_file, true);
    }
    connection_->start_autoconnect();
    log_printf("Ready ...\n");
    fill_value_sets();
}

void MainWindow::update_title()
{
    std::string title(kProductName);
    if (const std::string& file = document_.file(); !file.empty()) {
        const size_t slash = file.find_last_of('/');
        title = file.substr(slash == std::string::npos ? 0 : slash + 1) + " - " + title;
    }
    if (document_.collections().modified())
        title += " *";
    setWindowTitle(QString::fromStdString(title));
}

// With no current sample the spectrum graph's cursor colour shows in the status bar's swatch.
void MainWindow::follow_spectrum_view()
{
    if (auto* view = qobject_cast<SpectrumView*>(tabs_->active_widget()))
        connect(view, &SpectrumView::cursor_colour, this, &MainWindow::show_cursor_colour, Qt::UniqueConnection);
}

void MainWindow::show_cursor_colour(quint32 rgb)
{
    show_swatch(static_cast<uint32_t>(rgb));
}

void MainWindow::show_swatch(std::optional<uint32_t> colour)
{
    if (!colour) {
        swatch_->setStyleSheet(QString());
        return;
    }
    swatch_->setStyleSheet(QStringLiteral("background-color: #%1;").arg(*colour & 0xffffff, 6, 16, QChar(u'0')));
}

void MainWindow::refresh_views()
{
    // The views follow the colour conditions, and so do the drivers' colour services on their
    // threads: they get a fresh copy.
    const ColourConditions cc = document_.conditions();
    colour_service_publish(cc);
    tabs_->refresh();
    // The selected samples' batch statistics in the status bar, beside the conditions they use.
    host().status_text(3, batch_statistics_summary(selection_batch_statistics(document_.collections(), cc)));
    emit views_refreshed();
}

void MainWindow::show_colour_selection()
{
    // The status bar tells which illuminant, observer and (when not the plain sum) weighting are
    // in use.
    const ColourSelections& selected = colour_selections();
    std::string text = selected.illuminant ? selected.illuminant->name : "-";
    if (selected.observer)
        text += std::string(", ") + selected.observer->name + " (" +
                utf16_to_utf8(cp1251_to_utf16(selected.observer->short_name)) + ")";
    if (const Weighting w = weighting_from_code(settings().weighting); w != Weighting::Sum)
        text += w == Weighting::E308Table5 ? ", ASTM E308 Table 5" : ", ASTM E308 Table 6";
    host().status_text(1, text);
}

void MainWindow::restore_placement()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize size = screen->size();
    const int icon = style()->pixelMetric(QStyle::PM_LargeIconSize);
    WindowPlacement p;
    if (!placement_load(p, size.width(), size.height(), icon, icon))
        return;
    placement_restored_ = true;
    // The stored size is fitted to the screen's free area: a damaged one would otherwise become a
    // window (and a window image) of that size, and be saved again at exit.
    const QRect free = screen->availableGeometry();
    const PlacementRect r = placement_clamp(
        {p.left, p.top, p.right, p.bottom},
        {free.x(), free.y(), free.x() + free.width(), free.y() + free.height()});
    if (r.right > r.left && r.bottom > r.top)
        setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    else
        move(r.left, r.top);
    // A window closed while minimised comes back as a normal window.
    show_command_ = p.show_command == kShowMaximised ? kShowMaximised : kShowNormal;
}

void MainWindow::show_as_placed()
{
    if (show_command_ == kShowMaximised)
        showMaximized();
    else
        show();
}

WindowPlacement MainWindow::placement() const
{
    WindowPlacement p;
    p.show_command = isMaximized() ? kShowMaximised : isMinimized() ? kShowMinimised : kShowNormal;
    p.min_x = p.min_y = -1;  // no minimised or maximised position of its own
    p.max_x = p.max_y = -1;
    QRect r = normalGeometry();
    if (!r.isValid())
        r = geometry();
    p.left = r.x();
    p.top = r.y();
    p.right = r.x() + r.width();
    p.bottom = r.y() + r.height();
    return p;
}

void MainWindow::save_at_exit()
{
    if (saved_)
        return;
    saved_ = true;
    // The exit order: the reading timer, dropped files, the value set, the instrument (automatic
    // connection, then disconnect), the final backup of the samples, then the settings and last
    // the placement.
    host().timer_kill(kReadingTimerId);
    setAcceptDrops(false);
    if (const QList<int> sizes = splitter_->sizes(); !sizes.isEmpty() && sizes.front() > 0)
        settings().samples_width = sizes.front();
    value_set_finish(data_folder());
    connection_->shutdown();
    readings_->at_exit();
    startup_save_settings(placement());
}

bool MainWindow::instrument_released()
{
    if (connection_->begin_shutdown())
        return true;
    // A connect in progress gives up on the stop request; until its thread has ended the window
    // stays live and says what it waits for, then closes.
    if (!waiting_for_instrument_) {
        waiting_for_instrument_ = true;
        host().status_text(0, std::string(text("WaitingForInstrument")));
        auto* poll = new QTimer(this);
        poll->setInterval(50);
        connect(poll, &QTimer::timeout, this, [this, poll] {
            if (connection_->autoconnect_running())
                return;
            poll->stop();
            poll->deleteLater();
            close();
        });
        poll->start();
    }
    return false;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!saved_ && !instrument_released()) {
        event->ignore();
        return;
    }
    save_at_exit();
    event->accept();
}

void MainWindow::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    if (!painted_) {
        painted_ = true;
        // Announce once this paint has reached the screen.
        QTimer::singleShot(0, this, &MainWindow::first_shown);
    }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    // Dropped files are added to the lists, as "Add" does.
    bool any = false;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile())
            continue;
        open_path(url.toLocalFile().toStdString(), true);
        any = true;
    }
    if (any)
        event->acceptProposedAction();
}
