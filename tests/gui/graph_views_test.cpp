// The graph views paint a small data set without Qt warnings, and the mouse and keys change what
// the views say they do: the spectrum graph's cursor, zoom and node editing, the a*b* zoom and
// readout, the CIE xy readout, and the palette editor. (The 3D view has its own test on an X server.)
#include "../diagram_fixture.h"
#include "../process_state.h"

#include "base/settings.h"
#include "collections/document.h"
#include "display/ab_diagram.h"
#include "display/palette.h"
#include "display/curve_graph.h"
#include "views/ab_view_qt.h"
#include "views/graph_paint_qt.h"
#include "views/palette_editor_qt.h"
#include "views/curve_view_qt.h"
#include "views/view_registry.h"
#include "views/xy_view_qt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableWidget>
#include <QWheelEvent>

#include <cstdlib>
#include <memory>

namespace {

// Qt warnings and criticals issued during the guard's lifetime.
class ScopedQtWarnings {
public:
    ScopedQtWarnings() { previous_ = qInstallMessageHandler(&ScopedQtWarnings::handle); texts().clear(); }
    ~ScopedQtWarnings() { qInstallMessageHandler(previous_); }
    static QStringList& texts()
    {
        static QStringList list;
        return list;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
            texts() << text;
    }
    QtMessageHandler previous_;
};

// Core, a document of its own and a recording host; a standard with two linked samples, the second current.
struct GraphViews : ::testing::Test {
    ScopedColourState colour{true};
    ScopedSettings settings_guard;
    Document doc;
    ScopedRecordingHost recording;
    SpectrumRecord* standard = nullptr;
    SpectrumRecord* sample = nullptr;
    SpectrumRecord* other = nullptr;

    void SetUp() override
    {
        spectrum_palette() = default_palette();
        standard = add_coloured(doc.collections(), MeasurementKind::Standard, u"Беж RAL 1001", {72, 5, 25});
        ASSERT_NE(standard, nullptr);
        other = add_coloured(doc.collections(), MeasurementKind::Sample, u"Партия 1", {71, 6.5, 23}, standard->header.owner);
        sample = add_coloured(doc.collections(), MeasurementKind::Sample, u"Партия 2", {73, 4, 27.5}, standard->header.owner);
        ASSERT_TRUE(other && sample);
        Collections& c = doc.collections();
        c.set_current_standard(standard);
        c.selection_add(other);
        c.selection_add(sample);
        c.set_current_sample(sample);
    }

    // The widget painted at 640 x 420, written as a PNG when TINTRACK_VIEW_PNG_DIR names a folder.
    static QImage paint(QWidget& w, const char* name)
    {
        w.resize(640, 420);
        const QImage image = w.grab().toImage();
        if (const char* dir = std::getenv("TINTRACK_VIEW_PNG_DIR"))
            image.save(QString::fromUtf8(dir) + "/" + name + ".png");
        return image;
    }
    static int count_colour(const QImage& image, uint32_t rgb)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == rgb;
        return n;
    }
};

void send_mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
                Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, held, keys);
    QApplication::sendEvent(&w, &event);
}

void send_wheel(QWidget& w, QPoint at, int delta)
{
    QWheelEvent event(QPointF(at), w.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &event);
}

void send_key(QWidget& w, QEvent::Type type, int key)
{
    QKeyEvent event(type, key, type == QEvent::KeyPress ? Qt::ControlModifier : Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

TEST_F(GraphViews, EveryGraphViewIsRegistered)
{
    for (ViewKind kind : {ViewKind::Spectrum, ViewKind::CieLab, ViewKind::Lab3d, ViewKind::CieXy}) {
        std::unique_ptr<QWidget> w(create_view(kind, doc, nullptr));
        EXPECT_NE(w, nullptr) << qPrintable(qt_text(view_name(kind)));
    }
}

TEST_F(GraphViews, SpectrumGraphPaintsTheCurvesAndFollowsTheMouse)
{
    ScopedQtWarnings warnings;
    SpectrumView view(doc);
    const QImage image = paint(view, "spectrum");
    EXPECT_TRUE(ScopedQtWarnings::texts().isEmpty()) << qPrintable(ScopedQtWarnings::texts().join('\n'));
    EXPECT_GT(count_colour(image, 0x02510C), 100);  // the standard
    EXPECT_GT(count_colour(image, 0x460426), 100);  // the current sample
    EXPECT_GT(count_colour(image, 0x802020), 50);   // the other sample
    EXPECT_EQ(recording->status(2).rfind("532 nm : ", 0), 0u) << recording->status(2);

    const QFontMetrics fm(graph_font());
    const SpectrumGeometry g = spectrum_geometry(view.width(), view.height(), fm.horizontalAdvance("000"),
                                                 fm.height(), view.state().scale);
    int announced = 0;
    QObject::connect(&view, &SpectrumView::wavelength_changed, [&](int nm) { announced = nm; });
    const int x600 = g.x_of(600);
    send_mouse(view, QEvent::MouseButtonPress, {x600, 50}, Qt::LeftButton, Qt::LeftButton);
    send_mouse(view, QEvent::MouseButtonRelease, {x600, 50}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(settings().wavelength, g.wavelength_at(x600));
    EXPECT_EQ(announced, settings().wavelength);
    view.grab();
    EXPECT_EQ(recording->status(2).rfind(std::to_string(announced) + " nm : ", 0), 0u) << recording->status(2);

    send_wheel(view, {100, 100}, 5 * 120);
    EXPECT_EQ(view.state().scale, 160);

    // Ctrl held: the sample's point at 600 nm is dragged down to 30 %.
    const SpectrumGeometry g2 = spectrum_geometry(view.width(), view.height(), fm.horizontalAdvance("000"),
                                                  fm.height(), view.state().scale);
    send_key(view, QEvent::KeyPress, Qt::Key_Control);
    ASSERT_TRUE(view.state().edit_mode);
    const int node_y = g2.y_of(sample->values[20]);
    send_mouse(view, QEvent::MouseButtonPress, {g2.x_of(600), node_y}, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(view.state().dragged, 600);
    send_mouse(view, QEvent::MouseMove, {g2.x_of(600), g2.y_of(0.3)}, Qt::NoButton, Qt::LeftButton);
    EXPECT_NEAR(sample->values[20], 0.3, 0.01);
    EXPECT_TRUE(doc.collections().modified());
    send_mouse(view, QEvent::MouseButtonRelease, {g2.x_of(600), g2.y_of(0.3)}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(view.state().dragged.has_value());
    send_key(view, QEvent::KeyRelease, Qt::Key_Control);
    EXPECT_FALSE(view.state().edit_mode);

    // The difference and absorption modes paint without warnings too, and the difference curve shows.
    settings().show_difference = 1;
    const QImage difference = paint(view, "spectrum-difference");
    EXPECT_GT(count_colour(difference, 0x050C45), 50);
    settings().show_absorption = 1;
    paint(view, "spectrum-absorption");
    EXPECT_TRUE(ScopedQtWarnings::texts().isEmpty()) << qPrintable(ScopedQtWarnings::texts().join('\n'));
}

TEST_F(GraphViews, SpectrumGraphWithTheSampleAsStandardDrawsNoDifference)
{
    settings().show_difference = 1;
    doc.collections().set_current_standard(sample);
    SpectrumView view(doc);
    const QImage image = paint(view, "spectrum-same");
    EXPECT_EQ(count_colour(image, 0x050C45), 0);
}

TEST_F(GraphViews, AbDiagramPaintsZoomsAndReadsThePointer)
{
    ScopedQtWarnings warnings;
    AbView view(doc);
    const QImage image = paint(view, "cielab");
    EXPECT_TRUE(ScopedQtWarnings::texts().isEmpty()) << qPrintable(ScopedQtWarnings::texts().join('\n'));
    EXPECT_GT(count_colour(image, 0x004000), 5);  // the current sample's label
    for (int i = 0; i < 10; ++i)
        send_wheel(view, {100, 100}, 120);
    EXPECT_NEAR(view.zoom(), 0.5, 1e-12);
    send_mouse(view, QEvent::MouseButtonPress, {300, 200}, Qt::RightButton, Qt::RightButton);
    send_mouse(view, QEvent::MouseMove, {300, 158}, Qt::NoButton, Qt::RightButton);  // 20 units up
    EXPECT_NEAR(view.zoom(), 0.9, 1e-9);
    send_mouse(view, QEvent::MouseButtonRelease, {300, 158}, Qt::RightButton, Qt::NoButton);
    send_mouse(view, QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(recording->status(2).rfind("a = -", 0), 0u) << recording->status(2);
    paint(view, "cielab-zoomed");
    EXPECT_TRUE(ScopedQtWarnings::texts().isEmpty()) << qPrintable(ScopedQtWarnings::texts().join('\n'));
}

TEST_F(GraphViews, XyDiagramPaintsTheLocusAndReadsThePointer)
{
    ScopedQtWarnings warnings;
    XyView view(doc);
    const QImage image = paint(view, "ciexy");
    EXPECT_TRUE(ScopedQtWarnings::texts().isEmpty()) << qPrintable(ScopedQtWarnings::texts().join('\n'));
    EXPECT_GT(count_colour(image, 0x808080), 200);  // grid and locus
    send_mouse(view, QEvent::MouseMove, {1, 419}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(recording->status(2), "x = 0.00 y = 0.00");
    send_mouse(view, QEvent::MouseMove, {639, 0}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(recording->status(2), "x = 1.00 y = 1.00");
}

TEST_F(GraphViews, PaletteEditorChangesThePaletteAtOnce)
{
    int repaints = 0;
    PaletteEditor editor(nullptr, [&] { ++repaints; });
    QTableWidget& table = *editor.table();
    ASSERT_EQ(table.rowCount(), kPaletteEntries);
    EXPECT_EQ(table.horizontalHeaderItem(0)->text(), QStringLiteral("Элемент"));
    EXPECT_EQ(table.horizontalHeaderItem(1)->text(), QStringLiteral("Толщ"));
    EXPECT_EQ(table.horizontalHeaderItem(2)->text(), QStringLiteral("Цвет"));
    EXPECT_EQ(table.item(2, 0)->text(), QStringLiteral("Спектр текущего образца"));
    EXPECT_EQ(table.item(2, 1)->text(), QStringLiteral("2"));

    // An edited width is stored, limited to at least 1.
    table.item(3, 1)->setData(Qt::EditRole, 4);
    EXPECT_EQ(spectrum_palette().entries[3].width, 4);
    table.item(3, 1)->setData(Qt::EditRole, 0);
    EXPECT_EQ(spectrum_palette().entries[3].width, 1);
    EXPECT_EQ(table.item(3, 1)->text(), QStringLiteral("1"));

    // The colour chooser opens on the entry's colour; its choice is stored and shown.
    uint32_t offered = 0;
    editor.set_colour_chooser([&](uint32_t rgb) { offered = rgb; return std::optional<uint32_t>(0x123456); });
    editor.choose_colour(1);
    EXPECT_EQ(offered, 0x02510Cu);
    EXPECT_EQ(spectrum_palette().entries[1].colour, 0x123456u);
    EXPECT_EQ(table.item(1, 2)->background().color().rgb() & 0xFFFFFF, 0x123456u);
    editor.set_colour_chooser([](uint32_t) { return std::optional<uint32_t>(); });  // cancelled
    editor.choose_colour(1);
    EXPECT_EQ(spectrum_palette().entries[1].colour, 0x123456u);

    editor.apply_scheme(1);
    Palette dark = default_palette();
    palette_apply_scheme(dark, PaletteScheme::Dark);
    EXPECT_EQ(spectrum_palette().entries[0].colour, dark.entries[0].colour);
    EXPECT_EQ(spectrum_palette().entries[3].width, 1);
    editor.apply_scheme(0);
    EXPECT_EQ(spectrum_palette().entries[1].colour, 0x02510Cu);
    EXPECT_EQ(repaints, 5);

    // The entry function opens one editor and raises it again.
    PaletteEditor* first = open_palette_editor(nullptr, [] {});
    EXPECT_EQ(open_palette_editor(nullptr, [] {}), first);
    first->close();
}

} // namespace
