// The values views on the demo data: each paints without Qt warnings, shows what the collections
// hold and answers the operator as it should (list selection and copy, verdict colours, patch
// colours, log scrolling, recipe orientation).
#include "../process_state.h"
#include "base/encoding.h"
#include "collections/document.h"
#include "colour/tolerance.h"
#include "display/colour_patches.h"
#include "display/log_ring.h"
#include "display/qc_verdict.h"
#include "exchange/exchange_files.h"
#include "views/values_views.h"
#include "views/view_registry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QWheelEvent>

#include <memory>

namespace {

QStringList g_warnings;

void record_warning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // The offscreen platform says it cannot pass size hints to a window system; that is its own.
    if (type != QtDebugMsg && type != QtInfoMsg && !text.contains(QStringLiteral("propagateSizeHints")))
        g_warnings << text;
}

void settle(int ms = 50)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

QColor rgb(uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

bool image_has(const QImage& image, QColor colour)
{
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

class ValuesViewsGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        value_catalogue_reset();
        ASSERT_TRUE(exchange_open_file(doc_, TINTRACK_BIN_DIR "/demo/demo.cxf").ok());
        Collections& c = doc_.collections();
        settings().select_samples = 1;
        standard_ = c.standards().front();
        ASSERT_NE(standard_, nullptr);
        ASSERT_GT(standard_->spectrum_count(), 0);
        c.select_spectrum(standard_->spectra[0], {});
        ASSERT_FALSE(c.selection().empty()) << "the demo standard has samples";
        c.set_current_sample(c.selection().front());
        for (Measurement* m : c.standards())
            for (int i = 0; i < m->recipe_count(); ++i)
                c.recipe_selection_add(m->recipes[i]);
        g_warnings.clear();
        previous_ = qInstallMessageHandler(record_warning);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous_);
        value_catalogue_reset();
    }

    std::unique_ptr<QWidget> show(ViewKind kind, int w = 800, int h = 500)
    {
        std::unique_ptr<QWidget> view(create_view(kind, doc_, nullptr));
        if (view) {
            view->resize(w, h);
            view->show();
            settle();
        }
        return view;
    }

    ScopedColourState colour_{true};
    Document doc_;  // the demo file, opened for each test
    Measurement* standard_ = nullptr;
    QtMessageHandler previous_ = nullptr;
};

TEST_F(ValuesViewsGui, EveryValuesViewIsRegisteredAndPaintsCleanly)
{
    settings().terminal = 1;
    for (ViewKind kind : {ViewKind::Visual, ViewKind::Qc, ViewKind::Measurements, ViewKind::Recipes, ViewKind::Log}) {
        std::unique_ptr<QWidget> view = show(kind);
        ASSERT_NE(view, nullptr) << utf16_to_utf8(view_name(kind));
        const QImage image = view->grab().toImage();
        EXPECT_FALSE(image.isNull());
    }
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ValuesViewsGui, MeasurementsListSelectsAndCopiesRows)
{
    std::unique_ptr<QWidget> view = show(ViewKind::Measurements);
    auto* table = view->findChild<QTableWidget*>();
    ASSERT_NE(table, nullptr);
    int selected = 0;
    for ([[maybe_unused]] SpectrumRecord* s : doc_.collections().selection())
        ++selected;
    // "Show standard" is on: the standard's row, then the selected samples.
    EXPECT_EQ(table->rowCount(), 1 + selected);
    EXPECT_EQ(table->columnWidth(0), 100);
    const int name_column = [&] {
        for (int c = 0; c < table->columnCount(); ++c)
            if (table->horizontalHeaderItem(c)->text() == QStringLiteral("Name"))
                return c;
        return -1;
    }();
    ASSERT_GE(name_column, 0);

    // A click on the second row selects it; Ctrl+C copies the captions and that row.
    const QRect cell = table->visualItemRect(table->item(1, name_column));
    QMouseEvent press(QEvent::MouseButtonPress, cell.center(), table->viewport()->mapToGlobal(cell.center()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, cell.center(), table->viewport()->mapToGlobal(cell.center()),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &press);
    QApplication::sendEvent(table->viewport(), &release);
    ASSERT_EQ(table->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(table->selectionModel()->selectedRows().front().row(), 1);
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(table, &copy);
    const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);  // path, captions, the row, and the empty rest after the last end
    EXPECT_TRUE(lines[1].startsWith(table->horizontalHeaderItem(0)->text() + QLatin1Char('\t')));
    EXPECT_EQ(lines[2].split(QLatin1Char('\t')).value(name_column), table->item(1, name_column)->text());

    // Turning "Show standard" off drops the standard's row at the next paint.
    settings().show_standard = 0;
    view->update();
    settle();
    EXPECT_EQ(table->rowCount(), selected);
    settings().show_standard = 1;
}

TEST_F(ValuesViewsGui, QcShowsTheVerdictOnABandOfItsColour)
{
    std::unique_ptr<QWidget> view = show(ViewKind::Qc);
    const QcVerdict verdict = current_qc_verdict(doc_.collections(), doc_.conditions(), u'.');
    ASSERT_FALSE(verdict.pairs.empty());
    const uint32_t shown = verdict.passes ? kVerdictPassColour : kVerdictFailColour;
    const uint32_t other = verdict.passes ? kVerdictFailColour : kVerdictPassColour;
    const QImage image = view->grab().toImage();
    EXPECT_TRUE(image_has(image, rgb(shown)));
    EXPECT_FALSE(image_has(image, rgb(other)));

    // Another sample of the standard with the other verdict turns the band over.
    Collections& c = doc_.collections();
    SpectrumRecord* flipped = nullptr;
    for (SpectrumRecord* s : c.selection())
        if (s != c.current_standard() && sample_passes(c.current_standard(), s) != verdict.passes)
            flipped = s;
    ASSERT_NE(flipped, nullptr) << "the demo standard has passing and failing samples";
    c.set_current_sample(flipped);
    view->update();
    settle();
    EXPECT_TRUE(image_has(view->grab().toImage(), rgb(other)));
}

TEST_F(ValuesViewsGui, PatchesShowTheStandardAboveEachSample)
{
    std::unique_ptr<QWidget> view = show(ViewKind::Visual, 600, 400);
    const QImage image = view->grab().toImage();
    const std::vector<Patch> patches = current_patches_layout(doc_.collections(), doc_.conditions(), 600, 400);
    ASSERT_FALSE(patches.empty());
    for (const Patch& p : patches) {
        ASSERT_EQ(p.parts.size(), 2u);
        for (const PatchPart& part : p.parts) {
            // Bottom-right corner of each half, away from its caption.
            const QPoint at(part.rect.x + part.rect.width - 3, part.rect.y + part.rect.height - 3);
            EXPECT_EQ(image.pixelColor(at), rgb(part.colour)) << utf16_to_utf8(part.text);
        }
    }
}

TEST_F(ValuesViewsGui, LogFollowsNewLinesAndKeepsAScrolledBackView)
{
    log_ring().clear();
    std::unique_ptr<QWidget> view = show(ViewKind::Log, 600, 200);
    for (int i = 0; i < 200; ++i)
        log_printf("main: line %d\n", i);
    settle(250);
    auto* bar = view->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum()) << "at the newest lines";

    // One wheel notch up: one line back. New lines then keep that view.
    QWheelEvent wheel(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.get(), &wheel);
    EXPECT_EQ(bar->value(), bar->maximum() - 1);
    const int top = bar->value();
    for (int i = 0; i < 5; ++i)
        log_printf("main: more %d\n", i);
    settle(250);
    EXPECT_EQ(bar->value(), top) << "the same lines stay in view";
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &end);
    EXPECT_EQ(bar->value(), bar->maximum());
    view->hide();
    EXPECT_FALSE(bar->isVisible());
    log_set_sink({});
}

TEST_F(ValuesViewsGui, RecipeListTurnsWithTheMode)
{
    std::unique_ptr<QWidget> view = show(ViewKind::Recipes);
    auto* table = view->findChild<QTableWidget*>();
    ASSERT_NE(table, nullptr);
    int recipes = 0;
    for ([[maybe_unused]] Recipe* r : doc_.collections().recipe_selection())
        ++recipes;
    ASSERT_GT(recipes, 1);
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QStringLiteral("Рецептура"));
    EXPECT_EQ(table->rowCount(), recipes);

    settings().recipe_list_mode = 1;
    view->update();
    settle();
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QStringLiteral("Колорант"));
    EXPECT_EQ(table->columnCount(), 1 + recipes);
    EXPECT_EQ(table->item(table->rowCount() - 1, 0)->text(), QStringLiteral("ΔE"));

    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(table, &copy);
    const QString text = QApplication::clipboard()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Колорант\t")));
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), table->rowCount() + 1);
    settings().recipe_list_mode = 0;
}

}  // namespace
