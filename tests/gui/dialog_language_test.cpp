// The dialogs and secondary windows speak the interface language: under English no text a user
// reads (titles, labels, buttons, group boxes, list entries, table headers and cells, tooltips,
// placeholders, messages of a refused field) is Russian; under Russian the captions stay Russian.
#include "app/dialogs_qt.h"
#include "app/host_services_qt.h"
#include "app/main_dialogs_qt.h"
#include "app/measurement_properties.h"
#include "app/pairs_dialog_qt.h"
#include "base/text_catalogue.h"
#include "collections/document.h"
#include "views/palette_editor_qt.h"
#include "../process_state.h"
#include "../record_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every text of `top` and its children a user reads, each with the widget that shows it.
std::vector<std::pair<QString, QString>> shown_texts(QWidget& top)
{
    std::vector<std::pair<QString, QString>> out;
    auto add = [&](const QObject* w, const QString& text) {
        if (!text.isEmpty())
            out.emplace_back(QString::fromLatin1(w->metaObject()->className()) + " '" + w->objectName() + "'", text);
    };
    add(&top, top.windowTitle());
    QList<QWidget*> widgets = top.findChildren<QWidget*>();
    widgets.prepend(&top);
    for (QWidget* w : widgets) {
        add(w, w->toolTip());
        if (auto* label = qobject_cast<QLabel*>(w))
            add(w, label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(w, button->text());
        if (auto* group = qobject_cast<QGroupBox*>(w))
            add(w, group->title());
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            add(w, edit->placeholderText());
        if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i)
                add(w, combo->itemText(i));
        if (auto* table = qobject_cast<QTableWidget*>(w)) {
            for (int c = 0; c < table->columnCount(); ++c) {
                if (const QTableWidgetItem* h = table->horizontalHeaderItem(c))
                    add(w, h->text());
                for (int r = 0; r < table->rowCount(); ++r)
                    if (const QTableWidgetItem* item = table->item(r, c))
                        add(w, item->text());
            }
        }
        if (auto* tree = qobject_cast<QTreeWidget*>(w))
            for (int c = 0; c < tree->columnCount(); ++c)
                add(w, tree->headerItem()->text(c));
    }
    return out;
}

bool has_cyrillic(const QString& s)
{
    for (const QChar c : s)
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF)
            return true;
    return false;
}

// Runs `act` on the modal dialog once its loop runs, then closes it unchanged.
void on_modal(std::function<void(QDialog&)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(*d);
            d->done(QDialog::Rejected);
        }
    });
    timer->start();
}

std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class DialogLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
        standard_ = doc_.collections().create_measurement(t_.get(), MeasurementKind::Standard, nullptr);
        ASSERT_NE(standard_, nullptr);
    }
    void TearDown() override
    {
        text_language_set(Language::Russian);
        text_catalogue_clear();
    }

    // Every window the program opens from its commands and from other windows, with its texts.
    std::vector<std::pair<std::string, std::vector<std::pair<QString, QString>>>> open_all()
    {
        std::vector<std::pair<std::string, std::vector<std::pair<QString, QString>>>> all;
        const auto modal = [&](const char* name, const std::function<void()>& open) {
            std::vector<std::pair<QString, QString>> texts;
            on_modal([&](QDialog& d) { texts = shown_texts(d); });
            open();
            EXPECT_FALSE(texts.empty()) << name << " opened no window";
            all.emplace_back(name, std::move(texts));
        };
        modal("tolerances", [] { tolerances_dialog(nullptr); });
        modal("metamerism", [] { metamerism_dialog(nullptr); });
        modal("secondary pairs", [] { secondary_pairs_dialog(nullptr); });
        modal("cmc", [] { show_cmc_parameters(nullptr, nullptr, [] {}); });
        modal("correction", [&] { correction_dialog(nullptr, *record_.r); });
        modal("spectrum properties", [&] { show_spectrum_properties(nullptr, doc_.collections(), *record_.r); });
        modal("measurement properties", [&] { show_measurement_properties(nullptr, doc_.collections(), *standard_); });
        modal("standard's tolerances", [&] { show_tolerance_dialog(nullptr, doc_.collections(), *standard_); });
        modal("stated colour", [&] { show_new_colour_only_standard(nullptr, doc_.collections()); });
        modal("message box", [] {
            QtHost qt_host;
            qt_host.message_box("?", "?", MessageIcon::Question, MessageButtons::YesNoCancel);
        });
        modal("retry box", [] {
            QtHost qt_host;
            qt_host.message_box("?", "?", MessageIcon::Error, MessageButtons::AbortRetryIgnore);
        });
        modal("question with check", [] {
            QtHost qt_host;
            bool checked = false;
            qt_host.question_with_check("?", "?", "?", checked);
        });
        modal("script input", [] {
            std::string value;
            script_input_dialog(nullptr, value);
        });

        QWidget* values = show_value_selector(nullptr, {});
        all.emplace_back("value selector", shown_texts(*values));
        values->close();
        QWidget* palette = open_palette_editor(nullptr, [] {});
        all.emplace_back("palette", shown_texts(*palette));
        palette->close();
        QTest::qWait(20);
        return all;
    }

    ScopedRecordingHost host_;
    Document doc_;
    ScopedSettings settings_guard_;
    RecordFixture record_ = make_record(400, 700, 10, ramp(31, 0.2, 0.01));
    MeasurementPtr t_ = make_measurement(400, 700, 10);
    Measurement* standard_ = nullptr;
};

} // namespace

TEST_F(DialogLanguage, EnglishShowsNoRussianText)
{
    ASSERT_GT(text_catalogue_load(read_text(std::string(TINTRACK_BIN_DIR) + "/english.lng")), 0);
    text_language_set(Language::English);
    for (const auto& [name, texts] : open_all())
        for (const auto& [widget, text] : texts)
            EXPECT_FALSE(has_cyrillic(text)) << name << ": " << widget.toStdString() << " shows \""
                                             << text.toStdString() << "\"";

    // A refused field's message speaks English too, under the window's English title.
    on_modal([](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(kMpThickness))->setText("abc");
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == "OK")
                b->click();
    });
    EXPECT_FALSE(show_measurement_properties(nullptr, doc_.collections(), *standard_));
    ASSERT_EQ(host_.boxes().size(), 1u);
    EXPECT_EQ(host_.boxes()[0].caption, "Measurement preferences");
    EXPECT_EQ(host_.boxes()[0].text, "Enter a number in the field “Thickness”");
}

TEST_F(DialogLanguage, RussianKeepsTheRussianCaptions)
{
    const auto all = open_all();
    const auto shows = [&](const std::string& window, const QString& text) {
        for (const auto& [name, texts] : all)
            if (name == window)
                for (const auto& shown : texts)
                    if (shown.second == text)
                        return true;
        return false;
    };
    EXPECT_TRUE(shows("spectrum properties", QStringLiteral("Свойства спектра")));
    EXPECT_TRUE(shows("measurement properties", QStringLiteral("Комментарий")));
    EXPECT_TRUE(shows("standard's tolerances", QStringLiteral("Цветовое различие")));
    EXPECT_TRUE(shows("palette", QStringLiteral("Спектр эталона")));
    EXPECT_TRUE(shows("value selector", QStringLiteral("Скрытые данные")));
    EXPECT_TRUE(shows("secondary pairs", QStringLiteral("Отмена").prepend('&')));
    EXPECT_TRUE(shows("message box", QStringLiteral("Нет")));
    EXPECT_TRUE(shows("retry box", QStringLiteral("Повторить")));
    EXPECT_TRUE(shows("question with check", QStringLiteral("Нет")));
}
