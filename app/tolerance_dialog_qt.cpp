// The standard's tolerance dialog: draws the content of app/tolerance_dialog.h, greys the fields
// the formula and "use the global tolerance" leave out, and stores what OK reads.
#include "app/dialogs_qt.h"
#include "app/tolerance_dialog.h"
#include "app/ui_text_qt.h"
#include "app/utf16_text_qt.h"

#include "base/encoding.h"
#include "base/host_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace {

class ToleranceDialog : public QDialog {
public:
    // Keeps the set it was opened with in before_, because ok() reads the fields against it and
    // fields that cannot be edited take their values from it.
    ToleranceDialog(QWidget* parent, const ToleranceSet& set) : QDialog(parent), before_(set)
    {
        setObjectName("ToleranceDialog");
        setWindowTitle(to_qstring(tolerance_dialog_title()));
        const ToleranceDialogContent c = tolerance_dialog_content(set);
        auto* layout = new QVBoxLayout(this);

        auto* formula_form = new QFormLayout;
        formula_ = new QComboBox(this);
        formula_->setObjectName("formula");
        for (const std::u16string_view name : tolerance_formula_names())
            formula_->addItem(to_qstring(name));
        // tolerance_dialog_content shows an unknown formula code as ΔE CMC, so the index always
        // falls on one of the four names just added.
        formula_->setCurrentIndex(c.formula);
        formula_form->addRow(ui_text("DlgTolFormula"), formula_);
        layout->addLayout(formula_form);

        // The groups: the total with its factors, then the components.
        auto* total = new QGroupBox(ui_text("DlgTolTotal"), this);
        auto* total_form = new QFormLayout(total);
        global_ = new QCheckBox(to_qstring(tolerance_use_global_label()), total);
        global_->setObjectName("use_global");
        global_->setChecked(c.use_global);
        total_form->addRow(global_);
        // add_field files each edit under its ToleranceField index: 0 to 5 here and 6 to 10 in the
        // components group. That fills all kTfCount slots of fields_, so content() and grey()
        // never meet a null edit.
        for (int f : {kTfLimit, kTfCmcL, kTfCmcC, kTfKl, kTfKc, kTfKh})
            add_field(total_form, total, c, f);
        layout->addWidget(total);
        auto* parts = new QGroupBox(ui_text("DlgTolParts"), this);
        auto* parts_form = new QFormLayout(parts);
        for (int f : {kTfDl, kTfDc, kTfDh, kTfDa, kTfDb})
            add_field(parts_form, parts, c, f);
        layout->addWidget(parts);

        auto* buttons = new QDialogButtonBox(this);
        // OK goes to ok() rather than straight to accept(), so the dialog closes only after
        // tolerance_dialog_read accepts the fields.
        buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName("ok");
        buttons->addButton(ui_text("DlgCancel"), QDialogButtonBox::RejectRole)->setObjectName("cancel");
        connect(buttons, &QDialogButtonBox::accepted, this, &ToleranceDialog::ok);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);

        // Changing the formula or the global tick changes which fields may be edited. The call
        // below greys the first view the same way.
        connect(formula_, &QComboBox::currentIndexChanged, this, &ToleranceDialog::grey);
        connect(global_, &QCheckBox::toggled, this, &ToleranceDialog::grey);
        grey();
    }

    const ToleranceSet& result() const { return result_; }

private:
    void add_field(QFormLayout* form, QWidget* owner, const ToleranceDialogContent& c, int f)
    {
        auto* edit = new QLineEdit(to_qstring(c.fields[static_cast<size_t>(f)]), owner);
        // The name carries the ToleranceField index: ΔL* (kTfDl) becomes "field6".
        edit->setObjectName(QStringLiteral("field%1").arg(f));
        form->addRow(to_qstring(tolerance_field_label(static_cast<ToleranceField>(f))), edit);
        fields_[static_cast<size_t>(f)] = edit;
    }

    // Rebuilds the content from the widgets, greyed fields included. tolerance_dialog_read keeps
    // the earlier values for fields that cannot be edited.
    ToleranceDialogContent content() const
    {
        ToleranceDialogContent c;
        c.formula = formula_->currentIndex();
        c.use_global = global_->isChecked();
        for (size_t i = 0; i < fields_.size(); ++i)
            c.fields[i] = to_u16string(fields_[i]->text());
        return c;
    }

    void grey()
    {
        const ToleranceDialogContent c = content();
        for (size_t i = 0; i < fields_.size(); ++i)
            fields_[i]->setEnabled(tolerance_field_enabled(c, static_cast<ToleranceField>(i)));
    }

    // On refusal the message goes out under the window's title and the refused field takes the
    // focus, with the dialog still open. result_ is set only when the fields are accepted.
    void ok()
    {
        const ToleranceDialogResult r = tolerance_dialog_read(content(), before_);
        if (!r.ok()) {
            host().message_box(utf16_to_utf8(r.message), windowTitle().toStdString(), MessageIcon::Error,
                               MessageButtons::Ok);
            fields_[static_cast<size_t>(r.refused)]->setFocus();
            return;
        }
        result_ = r.set;
        accept();
    }

    ToleranceSet before_, result_;
    QComboBox* formula_ = nullptr;
    QCheckBox* global_ = nullptr;
    std::array<QLineEdit*, kTfCount> fields_{};
};

} // namespace

// Cancel leaves the standard untouched and returns false. On OK the set is stored, and the
// standard is marked modified only if the set changed.
bool show_tolerance_dialog(QWidget* parent, Collections& collections, Measurement& standard)
{
    ToleranceDialog d(parent, tolerance_set(standard));
    if (d.exec() != QDialog::Accepted)
        return false;
    tolerance_dialog_apply(collections, standard, d.result());
    return true;
}
