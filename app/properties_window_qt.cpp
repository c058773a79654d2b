// The generic modal window of the properties tables: one Qt control per control description,
// placed in dialog units of the window font, filled from the fields and read back on OK.
#include "app/dialogs_qt.h"
#include "app/measurement_properties.h"
#include "app/record_properties.h"
#include "app/stated_colour_properties.h"
#include "app/utf16_text_qt.h"

#include "base/encoding.h"
#include "base/host_services.h"
#include "base/text_catalogue.h"
#include "collections/collections.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <functional>
#include <map>

namespace {

using OkHandler = std::function<FieldRefusal(const FieldMap&)>;
using ChoiceHandler = std::function<void(int id, int index, FieldMap& fields)>;

// Keeps its own copy of the fields; the caller sees the edited values only through the OK and
// choice handlers, which receive that copy. Controls are reached through `controls_`, which maps a
// control id to its widget.
class PropertiesWindow : public QDialog {
public:
    // The order matters: every control is built first, then the window is sized, then
    // `show_fields` runs, because filling needs `controls_` complete. For example, with an average
    // character width of 7 and a height of 16, a 220×190 table gives 385×380 pixels.
    PropertiesWindow(QWidget* parent, const WindowDescription& d, FieldMap fields, OkHandler ok, ChoiceHandler choice)
        : QDialog(parent), fields_(std::move(fields)), ok_(std::move(ok)), choice_(std::move(choice))
    {
        setWindowTitle(to_qstring(shown_caption(d.title)));
        setObjectName("MyDlg");
        const QFontMetrics m(font());
        // Dialog units: x in quarters of the average character width, y in eighths of the height.
        const int cx = std::max(1, m.averageCharWidth()), cy = std::max(1, m.height());
        auto rect = [&](const ControlDescription& c) {
            // Integer division truncates. With the example metrics, x=90, y=52 maps to (157, 104).
            return QRect(c.x * cx / 4, c.y * cy / 8, c.width * cx / 4, c.height * cy / 8);
        };
        for (const ControlDescription& c : d.controls)
            build(c, rect(c));
        setFixedSize(d.width * cx / 4, d.height * cy / 8);
        show_fields();
    }

private:
    // Creates the widget for one description from its class name and the button style bits. The
    // field is consulted here only for its `enabled` flag; its content is put in later by
    // `show_fields`.
    void build(const ControlDescription& c, QRect r)
    {
        const FieldContent* field = nullptr;
        if (auto it = fields_.find(c.id); it != fields_.end())
            field = &it->second;
        QWidget* w = nullptr;
        // Labels, group frames, check boxes and push buttons show their caption through
        // `shown_caption`; edits, combo boxes and tables ignore the caption.
        if (c.class_name == u"static") {
            w = new QLabel(to_qstring(shown_caption(c.caption)), this);
        } else if (c.class_name == u"edit") {
            auto* edit = new QLineEdit(this);
            if (c.style & kCtlReadOnly) {
                // Read-only fields on the window's own colour, as shown values rather than inputs.
                edit->setReadOnly(true);
                QPalette p = edit->palette();
                p.setColor(QPalette::Base, p.color(QPalette::Window));
                edit->setPalette(p);
            }
            w = edit;
        } else if (c.class_name == u"combobox") {
            auto* combo = new QComboBox(this);
            // `activated` fires on user picks only, so refilling the box in `show_fields` does not
            // call back into `chosen`.
            connect(combo, &QComboBox::activated, this, [this, id = c.id](int index) { chosen(id, index); });
            // The table's height is the dropped list's; the closed box takes its natural height.
            r.setHeight(combo->sizeHint().height());
            w = combo;
        } else if (c.class_name == u"button") {
            // The low four bits pick the button kind: 0x7 is a group frame, 0x3 a check box, and
            // anything else a push button.
            if ((c.style & 0xF) == kCtlGroupBox) {
                w = new QGroupBox(to_qstring(shown_caption(c.caption)), this);
            } else if ((c.style & 0xF) == kCtlCheckBox) {
                w = new QCheckBox(to_qstring(shown_caption(c.caption)), this);
            } else {
                auto* button = new QPushButton(to_qstring(shown_caption(c.caption)), this);
                button->setDefault(c.style & kCtlDefaultButton);
                // With auto-default off, focus moving to another push button does not make that
                // button the one Enter presses.
                button->setAutoDefault(false);
                // OK goes through `ok()`, which validates the fields; Cancel rejects without
                // reading any field.
                if (c.id == kIdOk)
                    connect(button, &QPushButton::clicked, this, &PropertiesWindow::ok);
                else if (c.id == kIdCancel)
                    connect(button, &QPushButton::clicked, this, &QDialog::reject);
                else if (c.id >= 0)
                    // Other buttons go to the window's choice handler, with no index.
                    connect(button, &QPushButton::clicked, this, [this, id = c.id] { chosen(id, -1); });
                w = button;
            }
        } else if (c.class_name == u"SysListView32") {
            auto* table = new QTableWidget(this);
            table->verticalHeader()->setVisible(false);
            table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
            // Cells are edited by double-click, F2 or simply typing.
            table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
            w = table;
        }
        // A class name not listed above produces no widget and is silently skipped.
        if (!w)
            return;
        w->setGeometry(r);
        // Enabled state is decided once here: either the style's disabled bit or a field with
        // `enabled` false disables the control. `show_fields` does not revisit this.
        if (c.style & kCtlDisabled)
            w->setEnabled(false);
        if (field && !field->enabled)
            w->setEnabled(false);
        // Only ids of 0 or more are registered, so labels and frames (id -1) can be neither filled
        // nor focused. The object name is "ctl" followed by the id, such as "ctl110".
        if (c.id >= 0) {
            w->setObjectName(QStringLiteral("ctl%1").arg(c.id));
            controls_[c.id] = w;
        }
    }

    // Puts every field's content into its control.
    void show_fields()
    {
        // Fields without a control are skipped. The widget type, found by cast, decides which part
        // of `FieldContent` is used.
        for (auto& [id, field] : fields_) {
            const auto it = controls_.find(id);
            if (it == controls_.end())
                continue;
            QWidget* w = it->second;
            if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                edit->setText(to_qstring(field.text));
                // Moves the cursor back to the start so a long value shows its beginning.
                edit->setCursorPosition(0);
            } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
                // Blocks signals while the items are rebuilt; a `selected` of -1 leaves the box
                // empty.
                const QSignalBlocker block(combo);
                combo->clear();
                for (const auto& item : field.items)
                    combo->addItem(to_qstring(item));
                combo->setCurrentIndex(field.selected);
            } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
                box->setChecked(field.checked);
            } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
                // The table is rebuilt from `columns` and `rows`; a row with fewer cells than
                // columns leaves the rest empty.
                table->setColumnCount(static_cast<int>(field.columns.size()));
                QStringList headers;
                for (const auto& h : field.columns)
                    headers << to_qstring(h);
                table->setHorizontalHeaderLabels(headers);
                table->setRowCount(static_cast<int>(field.rows.size()));
                for (size_t r = 0; r < field.rows.size(); ++r)
                    for (size_t c = 0; c < field.rows[r].size(); ++c)
                        table->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(to_qstring(field.rows[r][c])));
            }
        }
    }

    // Reads every control back into its field.
    void read_fields()
    {
        // Iterates over the controls, not the fields. `fields_[id]` therefore creates entries for
        // registered controls that had no field, such as OK and Cancel, and leaves those entries
        // at their defaults.
        for (auto& [id, w] : controls_) {
            FieldContent& field = fields_[id];
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                field.text = to_u16string(edit->text());
            else if (auto* combo = qobject_cast<QComboBox*>(w))
                field.selected = combo->currentIndex();
            else if (auto* box = qobject_cast<QCheckBox*>(w))
                field.checked = box->isChecked();
            else if (auto* table = qobject_cast<QTableWidget*>(w)) {
                // Copies only cells that exist both in the table and in the field's rows; the row
                // and column lists themselves never change here.
                for (int r = 0; r < table->rowCount() && static_cast<size_t>(r) < field.rows.size(); ++r)
                    for (int c = 0; c < table->columnCount() && static_cast<size_t>(c) < field.rows[r].size(); ++c)
                        if (const QTableWidgetItem* item = table->item(r, c))
                            field.rows[r][c] = to_u16string(item->text());
            }
        }
    }

    // Without a choice handler, nothing happens. Otherwise the controls are read first so the
    // handler sees the current typing. The handler may change any field, and then every control is
    // refilled from the result.
    void chosen(int id, int index)
    {
        if (!choice_)
            return;
        read_fields();
        choice_(id, index, fields_);
        show_fields();
    }

    // Accepts only when the handler returns a refusal with an empty message. A refusal shows its
    // message in an error box titled with the window's title, focuses the refused control if it is
    // registered, and keeps the window open.
    void ok()
    {
        read_fields();
        if (const FieldRefusal refused = ok_(fields_)) {
            host().message_box(utf16_to_utf8(refused.message), windowTitle().toStdString(), MessageIcon::Error,
                               MessageButtons::Ok);
            if (auto it = controls_.find(refused.id); it != controls_.end())
                it->second->setFocus();
            return;
        }
        accept();
    }

    FieldMap fields_;
    OkHandler ok_;
    ChoiceHandler choice_;
    std::map<int, QWidget*> controls_;
};

// Runs the window modally on the stack. It returns true only when OK was accepted; Cancel or
// closing the window gives false.
bool run(QWidget* parent, const WindowDescription& d, FieldMap fields, OkHandler ok, ChoiceHandler choice = {})
{
    PropertiesWindow w(parent, d, std::move(fields), std::move(ok), std::move(choice));
    return w.exec() == QDialog::Accepted;
}

} // namespace

// A record that `stated_colour` reads as an L*a*b* colour gets the stated-colour table; any other
// record gets the spectrum table. The handlers capture by reference and are used only while `exec`
// runs inside this call.
bool show_spectrum_properties(QWidget* parent, Collections& collections, SpectrumRecord& s)
{
    // A colour given as L*a*b* has its colour and conditions to edit, and no measuring conditions.
    if (const std::optional<StatedColour> stated = stated_colour(s))
        return run(parent, stated_colour_properties_window(), stated_colour_properties_fields(*stated),
                   [&](const FieldMap& f) { return stated_colour_properties_apply(collections, s, f); });
    return run(parent, spectrum_properties_window(), spectrum_properties_fields(s),
               [&](const FieldMap& f) { return spectrum_properties_apply(collections, s, f); });
}

bool show_new_colour_only_standard(QWidget* parent, Collections& collections)
{
    // Starts from the default stated colour. OK succeeds only when the fields parse and the
    // standard is actually created.
    return run(parent, stated_colour_properties_window(), stated_colour_properties_fields(default_stated_colour()),
               [&collections](const FieldMap& f) {
                   StatedColour colour;
                   FieldRefusal refused = stated_colour_from_fields(f, colour);
                   if (!refused && !create_colour_only_standard(collections, colour))
                       refused = {kScL, std::u16string(text16("DlgOutOfMemory"))};
                   return refused;
               });
}

bool show_measurement_properties(QWidget* parent, Collections& collections, Measurement& m)
{
    // "Допуски..." opens the standard's tolerance dialog over this window; what it stores shows
    // in the tolerance fields, which OK then keeps.
    const auto choice = [&](int id, int index, FieldMap& fields) {
        if (id != kMpToleranceDialog) {
            measurement_properties_choice(id, index, fields);
            return;
        }
        // Runs from a click in the running properties window, so the active modal widget that
        // becomes the tolerance dialog's parent is that window. The tolerance fields are refreshed
        // only when the dialog returns true; `chosen` then shows them.
        if (show_tolerance_dialog(QApplication::activeModalWidget(), collections, m))
            measurement_properties_tolerance_fields(m, fields);
    };
    return run(parent, measurement_properties_window(), measurement_properties_fields(m),
               [&](const FieldMap& f) { return measurement_properties_apply(collections, m, f); }, choice);
}
