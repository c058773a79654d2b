// The windows the main window opens, driven as the operator would: the properties windows accept,
// cancel and refuse a bad number; the dEcmc window applies its bars live and restores on Cancel;
// the value selector shows and moves rows; the colorants and recipe dialogs edit their models.
#include "app/command_panel.h"
#include "app/dialogs_qt.h"
#include "app/measurement_properties.h"
#include "app/record_properties.h"
#include "collections/document.h"
#include "../process_state.h"
#include "../record_fixture.h"
#include "recipe/colorant_db.h"
#include "recipe/recipe.h"
#include "values/value_catalogue.h"
#include "values/value_selector.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <functional>
#include <map>

namespace {

// Runs `act` on the modal dialog once it is open (exec() is running its loop by then).
void with_modal(std::function<void(QDialog&)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(*d);
        }
    });
    timer->start();
}

// With TINTRACK_SCREENSHOTS set to a folder, the window as shown is saved there as NAME.png.
void snapshot(QWidget& w, const char* name)
{
    const char* dir = std::getenv("TINTRACK_SCREENSHOTS");
    if (!dir || !*dir)
        return;
    QApplication::processEvents();
    w.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

void click(QDialog& d, const QString& text)
{
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == text) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString();
}

QLineEdit* field(QDialog& d, int id)
{
    return d.findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(id));
}

class DialogsTest : public ::testing::Test {
protected:
    ScopedRecordingHost host;
    Document doc;
    ScopedSettings settings_guard;
};

TEST_F(DialogsTest, SpectrumPropertiesRefusesABadNumberThenCancelChangesNothing)
{
    RecordFixture f = make_record(400, 700, 10, ramp(31, 0.2, 0.01));
    f.r->filter = TT_FILTER_460_EXCLUDED;
    bool was_read_only = false;
    QString filter_shown;
    with_modal([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Свойства спектра"));
        snapshot(d, "spectrum_preferences");
        was_read_only = field(d, kSpAngle)->isReadOnly();
        auto* filter = d.findChild<QComboBox*>(QStringLiteral("ctl%1").arg(kSpFilter));
        filter_shown = filter->currentText();
        EXPECT_FALSE(filter->isEnabled());
        field(d, kSpCorrL)->setText("1,25");
        field(d, kSpCorrB)->setText("zwei");
        click(d, "OK");
        EXPECT_TRUE(d.isVisible());  // refused: still open
        click(d, "Отмена");
    });
    EXPECT_FALSE(show_spectrum_properties(nullptr, doc.collections(), *f.r));
    EXPECT_TRUE(was_read_only);
    EXPECT_EQ(filter_shown, QStringLiteral("Unknown"));
    ASSERT_EQ(host.boxes().size(), 1u);
    EXPECT_EQ(host.boxes()[0].caption, "Свойства спектра");
    EXPECT_EQ(f.r->correction[0], 0.0);
    EXPECT_FALSE(doc.collections().modified());
}

TEST_F(DialogsTest, SpectrumPropertiesOkStoresTheCorrection)
{
    RecordFixture f = make_record(400, 700, 10, ramp(31, 0.2, 0.01));
    with_modal([&](QDialog& d) {
        field(d, kSpCorrL)->setText("1,25");
        field(d, kSpCorrA)->setText("-2");
        click(d, "OK");
    });
    EXPECT_TRUE(show_spectrum_properties(nullptr, doc.collections(), *f.r));
    EXPECT_EQ(f.r->correction[0], 1.25);
    EXPECT_EQ(f.r->correction[1], -2.0);
    EXPECT_TRUE(host.boxes().empty());
    EXPECT_TRUE(doc.collections().modified());
}

TEST_F(DialogsTest, MeasurementPropertiesPresetAndTolerancePoint)
{
    MeasurementPtr t = make_measurement(400, 700, 10);
    Measurement* m = doc.collections().create_measurement(t.get(), MeasurementKind::Standard, nullptr);
    with_modal([&](QDialog& d) {
        snapshot(d, "measurement_preferences");
        auto* presets = d.findChild<QComboBox*>(QStringLiteral("ctl%1").arg(kMpPresets));
        presets->setCurrentIndex(3);
        emit presets->activated(3);
        EXPECT_EQ(field(d, kMpComment)->text(), QStringLiteral("VUZ-smp"));
        EXPECT_TRUE(field(d, kMpManufacturer)->isReadOnly());
        field(d, kMpThickness)->setText("2,5");
        auto* points = d.findChild<QTableWidget*>(QStringLiteral("ctl%1").arg(kMpPoints));
        points->item(1, 0)->setText("0.3127");
        click(d, "OK");
    });
    EXPECT_TRUE(show_measurement_properties(nullptr, doc.collections(), *m));
    EXPECT_EQ(std::u16string_view(m->comment), u"VUZ-smp");
    EXPECT_EQ(m->thickness, 2.5);
    EXPECT_EQ(m->tolerance_points[1][0], 0.3127);
}

class RecordingPanel : public CommandPanel {
public:
    std::map<int, std::u16string> texts;
    std::u16string text(int id) const override { return texts.count(id) ? texts.at(id) : u""; }
    int selected(int) const override { return -1; }
    bool checked(int) const override { return false; }
    void set_items(int, std::span<const std::u16string>, int) override {}
    void set_checked(int, bool) override {}
    void set_text(int id, std::u16string_view t) override { texts[id] = std::u16string(t); }
    void set_enabled(int, bool) override {}
};

TEST_F(DialogsTest, CmcWindowAppliesBarsLiveAndCancelRestores)
{
    RecordingPanel panel;
    int repaints = 0;
    double seen_l = 0;
    with_modal([&](QDialog& d) {
        snapshot(d, "decmc_coefficients");
        auto* l_bar = d.findChild<QScrollBar*>("bar1");
        l_bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        seen_l = settings().decmc_l;
        EXPECT_EQ(d.findChild<QLineEdit*>("field1")->text(), QStringLiteral("1.10"));
        click(d, "Отмена");
    });
    EXPECT_FALSE(show_cmc_parameters(nullptr, &panel, [&] { ++repaints; }));
    EXPECT_DOUBLE_EQ(seen_l, 1.1);
    EXPECT_EQ(settings().decmc_l, 1.0);
    EXPECT_GE(repaints, 2);
    EXPECT_TRUE(panel.texts.empty());

    with_modal([&](QDialog& d) {
        auto* l = d.findChild<QLineEdit*>("field1");
        l->setText("7");  // clamped to 2.00
        click(d, "OK");
    });
    EXPECT_TRUE(show_cmc_parameters(nullptr, &panel, [&] { ++repaints; }));
    EXPECT_EQ(settings().decmc_l, 2.0);
    EXPECT_EQ(panel.texts[1303], u"Ecmc(2:1)...");
}

TEST_F(DialogsTest, ValueSelectorShowsAHiddenRowAndMovesIt)
{
    ScopedValueCatalogue catalogue;
    const int row = value_row_by_key("dEcmc");
    ASSERT_TRUE(value_selector_hide(row));
    int repaints = 0;
    QWidget* w = show_value_selector(nullptr, [&] { ++repaints; });
    snapshot(*w, "value_selector");
    auto* hidden = w->findChild<QTreeWidget*>("hiddenList");
    auto* visible = w->findChild<QTreeWidget*>("visibleList");
    ASSERT_EQ(hidden->topLevelItemCount(), 1);
    EXPECT_EQ(visible->topLevelItemCount(), kValueRowCount - 1);
    hidden->setCurrentItem(hidden->topLevelItem(0));
    QTest::mouseClick(w->findChild<QPushButton*>("showButton"), Qt::LeftButton);
    EXPECT_EQ(hidden->topLevelItemCount(), 0);
    EXPECT_EQ(visible->topLevelItemCount(), kValueRowCount);
    EXPECT_TRUE(value_catalogue()[static_cast<size_t>(row)].visible);
    EXPECT_EQ(repaints, 1);

    // Up moves it one place and keeps it selected; at the top it stops.
    const int before = value_catalogue()[static_cast<size_t>(row)].position;
    QTest::mouseClick(w->findChild<QPushButton*>("upButton"), Qt::LeftButton);
    EXPECT_EQ(value_catalogue()[static_cast<size_t>(row)].position, before - 1);
    EXPECT_EQ(visible->currentItem()->data(0, Qt::UserRole).toInt(), row);
    // A caption typed over the item becomes the row's; an empty one is not taken.
    visible->currentItem()->setText(0, "Mine");
    EXPECT_EQ(value_caption(value_catalogue()[static_cast<size_t>(row)]), u"Mine");
    visible->currentItem()->setText(0, "");
    EXPECT_EQ(value_caption(value_catalogue()[static_cast<size_t>(row)]), u"Mine");
    EXPECT_EQ(visible->currentItem()->text(0), QStringLiteral("Mine"));
    EXPECT_EQ(show_value_selector(nullptr, {}), w);  // one window
    QTest::mouseClick(w->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    QTest::qWait(20);
}

TEST_F(DialogsTest, ColorantsDialogAddsAndEditsInPlace)
{
    ColorantDatabase* db = colorant_db_get();
    ASSERT_NE(db, nullptr);
    with_modal([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Колоранты"));
        QTest::mouseClick(d.findChild<QPushButton*>("addButton"), Qt::LeftButton);
        auto* table = d.findChild<QTableWidget*>("colorants");
        ASSERT_EQ(table->rowCount(), 1);
        EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("Новый колорант"));
        snapshot(d, "colorants");
        table->item(0, 2)->setText("12,5");  // price
        EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("12.50"));
        click(d, "OK");
    });
    EXPECT_TRUE(show_colorants_dialog(nullptr, *db));
    ASSERT_EQ(db->count, 1);
    EXPECT_EQ(db->colorants[0]->price, 12.5);
}

TEST_F(DialogsTest, RecipeDialogShowsComponentsInTheChosenUnit)
{
    settings().recipe_units = 1;  // "% веса"
    Colorant a = colorant_template(), b = colorant_template();
    std::u16string_view(u"Blue").copy(a.name, 4);
    a.name[4] = u'\0';
    std::u16string_view(u"White").copy(b.name, 5);
    b.name[5] = u'\0';
    Colorant* blue = colorant_db_find_or_add(nullptr, &a, false);
    Colorant* white = colorant_db_find_or_add(nullptr, &b, true);
    MeasurementPtr t = make_measurement(400, 700, 10);
    Measurement* m = doc.collections().create_measurement(t.get(), MeasurementKind::Standard, nullptr);
    Recipe* r = doc.collections().add_recipe(*m, nullptr);
    ASSERT_NE(r, nullptr);
    recipe_add_component(*r, white, white)->amount = 80;
    recipe_add_component(*r, blue, white)->amount = 20;
    with_modal([&](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("RecipeDialog"));
        auto* table = d.findChild<QTableWidget*>("components");
        ASSERT_EQ(table->rowCount(), 3);
        EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QStringLiteral("% веса"));
        EXPECT_EQ(table->item(2, 0)->text(), QStringLiteral("Всего:"));
        snapshot(d, "recipe");
        // Typing 30 % for blue: the base gives way.
        table->item(1, 1)->setText("30");
        EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("70.000000"));
        click(d, "OK");
    });
    EXPECT_TRUE(show_recipe_dialog(nullptr, *r));
    EXPECT_NEAR(r->components[1].amount / (r->components[0].amount + r->components[1].amount), 0.3, 1e-12);
}

} // namespace
