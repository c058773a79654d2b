// The standard's tolerance dialog driven as the operator would: opened from the measurement
// preferences, it stores the set and the window's tolerance row shows it; a bad field is refused
// with the dialog left open. The global "Tolerances" dialog stores ΔE94 and ΔE2000.
#include "app/dialogs_qt.h"
#include "app/main_dialogs_qt.h"
#include "app/measurement_properties.h"
#include "app/tolerance_dialog.h"
#include "base/settings.h"
#include "collections/document.h"
#include "measure/tolerance_set.h"
#include "../process_state.h"
#include "../record_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <functional>

namespace {

// Runs `act` once the modal dialog named `name` is the active one.
void with_dialog(const QString& name, std::function<void(QDialog&)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (d && d->objectName() == name) {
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

QLineEdit* tolerance_field(QDialog& d, ToleranceField f)
{
    return d.findChild<QLineEdit*>(QStringLiteral("field%1").arg(f));
}

class ToleranceDialogGui : public ::testing::Test {
protected:
    ScopedRecordingHost host;
    Document doc;
    ScopedSettings settings_guard;

    Measurement* standard()
    {
        MeasurementPtr t = make_measurement(400, 700, 10);
        return doc.collections().create_measurement(t.get(), MeasurementKind::Standard, nullptr);
    }
};

TEST_F(ToleranceDialogGui, PropertiesOpenTheDialogWhichStoresTheSet)
{
    Measurement* m = standard();
    ToleranceSet cmc;
    cmc.formula = ToleranceFormula::Cmc;
    cmc.limit = 1.0;
    set_tolerance_set(*m, cmc);
    QString row_after, limit_after;
    bool kl_greyed_under_cmc = false, limit_greyed_when_global = false;
    with_dialog("MyDlg", [&](QDialog& props) {
        with_dialog("ToleranceDialog", [&](QDialog& d) {
            auto* formula = d.findChild<QComboBox*>("formula");
            ASSERT_NE(formula, nullptr);
            EXPECT_EQ(formula->currentIndex(), 1);
            kl_greyed_under_cmc = !tolerance_field(d, kTfKl)->isEnabled();
            formula->setCurrentIndex(3);
            tolerance_field(d, kTfKl)->setText("2");
            tolerance_field(d, kTfLimit)->setText("0,8");
            tolerance_field(d, kTfDl)->setText("-1");
            d.findChild<QPushButton*>("ok")->click();
            EXPECT_TRUE(d.isVisible());  // a negative ΔL* limit is refused
            tolerance_field(d, kTfDl)->setText("0.5");
            auto* global = d.findChild<QCheckBox*>("use_global");
            global->setChecked(true);
            limit_greyed_when_global = !tolerance_field(d, kTfLimit)->isEnabled();
            global->setChecked(false);
            snapshot(d, "tolerance_dialog");
            d.findChild<QPushButton*>("ok")->click();
        });
        props.findChild<QPushButton*>(QStringLiteral("ctl%1").arg(kMpToleranceDialog))->click();
        row_after = props.findChild<QComboBox*>(QStringLiteral("ctl%1").arg(kMpFormula))->currentText();
        limit_after = props.findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(kMpTolerance))->text();
        snapshot(props, "measurement_preferences_tolerance");
        for (QPushButton* b : props.findChildren<QPushButton*>())
            if (b->text() == "OK")
                b->click();
    });
    EXPECT_TRUE(show_measurement_properties(nullptr, doc.collections(), *m));
    EXPECT_TRUE(kl_greyed_under_cmc);
    EXPECT_TRUE(limit_greyed_when_global);
    EXPECT_EQ(row_after, QStringLiteral("ΔE2000 (2:1:1)"));
    EXPECT_EQ(limit_after, QStringLiteral("0.800000"));
    ToleranceSet expected = cmc;
    expected.formula = ToleranceFormula::E2000;
    expected.limit = 0.8;
    expected.kl = 2.0;
    expected.dl = 0.5;
    EXPECT_EQ(tolerance_set(*m), expected);
    ASSERT_EQ(host.boxes().size(), 1u);  // the refusal
    EXPECT_NE(host.boxes()[0].text.find("ΔL*"), std::string::npos) << host.boxes()[0].text;
}

TEST_F(ToleranceDialogGui, CancelKeepsTheSet)
{
    Measurement* m = standard();
    const ToleranceSet before = tolerance_set(*m);
    with_dialog("ToleranceDialog", [](QDialog& d) {
        d.findChild<QComboBox*>("formula")->setCurrentIndex(2);
        d.findChild<QPushButton*>("cancel")->click();
    });
    EXPECT_FALSE(show_tolerance_dialog(nullptr, doc.collections(), *m));
    EXPECT_EQ(tolerance_set(*m), before);
}

TEST_F(ToleranceDialogGui, GlobalTolerancesTakeE94AndE2000)
{
    const auto fill = [](std::initializer_list<const char*> texts, bool expect_refusal) {
        QTimer::singleShot(0, [texts = std::vector<const char*>(texts), expect_refusal] {
            QWidget* d = QApplication::activeModalWidget();
            ASSERT_NE(d, nullptr);
            for (size_t i = 0; i < texts.size(); ++i)
                d->findChild<QLineEdit*>(QStringLiteral("field%1").arg(i))->setText(texts[i]);
            d->findChild<QPushButton*>("ok")->click();
            if (expect_refusal) {
                EXPECT_TRUE(d->isVisible());
                d->findChild<QPushButton*>("cancel")->click();
            }
        });
    };
    fill({"0", "1", "0", "1,5", "0.8"}, false);
    ASSERT_TRUE(tolerances_dialog(nullptr));
    EXPECT_DOUBLE_EQ(settings().tolerance_e94, 1.5);
    EXPECT_DOUBLE_EQ(settings().tolerance_e2000, 0.8);
    fill({"0", "1", "0", "1", "-2"}, true);
    EXPECT_FALSE(tolerances_dialog(nullptr));
    EXPECT_DOUBLE_EQ(settings().tolerance_e2000, 0.8);
    ASSERT_FALSE(host.boxes().empty());
    EXPECT_NE(host.boxes().back().text.find("E2000"), std::string::npos);
}

} // namespace
