/*
 * Implements the main window's modal dialogs on one FormDialog base: a prompt, a form layout the
 * caller fills and OK and Cancel buttons. OK passes through an optional accept_check hook, so a
 * dialog stays open until the hook agrees. The numbers template builds numeric dialogs from arrays
 * of labels and values and writes back only after acceptance; the tolerance and correction dialogs
 * use it, while the metamerism and script dialogs build their own fields. On Cancel each function
 * returns false and changes nothing.
 */
#include "app/main_dialogs_qt.h"

#include "app/ui_text_qt.h"
#include "base/text_catalogue.h"
#include "base/host_services.h"
#include "base/number_text.h"
#include "base/product.h"
#include "base/settings.h"
#include "base/fixed_text.h"
#include "colour/colour_selections.h"
#include "colour/illuminant.h"
#include "measure/record_fwd.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <cstring>
#include <functional>

namespace {

// A dialog with a prompt, a form of fields and "&OK" / "&Cancel".
class FormDialog : public QDialog {
public:
    FormDialog(QWidget* parent, const QString& title, const QString& prompt) : QDialog(parent)
    {
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(prompt, this));
        form_ = new QFormLayout;
        layout->addLayout(form_);
        auto* buttons = new QDialogButtonBox(this);
        // The object names "ok" and "cancel" let the buttons be found by name.
        buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole)->setObjectName("ok");
        buttons->addButton(QStringLiteral("&") + ui_text("DlgCancel"), QDialogButtonBox::RejectRole)->setObjectName("cancel");
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            // Without a check OK accepts at once; with one, a false result keeps the dialog open
            // so the user can correct the field.
            if (!accept_check || accept_check())
                accept();
        });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
    }
    QFormLayout* form() { return form_; }
    std::function<bool()> accept_check;

private:
    QFormLayout* form_;
};

// Number fields shown with "%f"; OK takes them only when all are numbers.
template <size_t N>
bool numbers(QWidget* parent, std::string_view title, std::string_view prompt, const std::array<const char*, N>& labels,
             std::array<double, N>& values, bool non_negative = false)
{
    // The title and prompt are catalogue keys, turned into interface text here.
    FormDialog d(parent, ui_text(title), ui_text(prompt));
    std::array<QLineEdit*, N> fields{};
    for (size_t i = 0; i < N; ++i) {
        // Each field shows its current value with six decimals, so 1.5 appears as 1.500000.
        fields[i] = new QLineEdit(QString::fromStdString(format_fixed(values[i], 6)), &d);
        fields[i]->setObjectName(QStringLiteral("field%1").arg(i));
        d.form()->addRow(QString::fromUtf8(labels[i]), fields[i]);
    }
    // Parsed values go into a separate array, so a cancelled or refused dialog never changes
    // values.
    std::array<double, N> read{};
    // Captured by reference: the lambda runs only inside d.exec(), while fields and read still
    // exist.
    d.accept_check = [&] {
        for (size_t i = 0; i < N; ++i) {
            if (!parse_typed_number(fields[i]->text().toStdString(), read[i])) {
                // A field that is no number would otherwise be stored as 0.
                host().message_box(std::string(text("BadNumber")) + " " + labels[i], kProductName, MessageIcon::Error,
                                   MessageButtons::Ok);
                fields[i]->setFocus();
                return false;
            }
            if (non_negative && read[i] < 0) {
                // A negative limit no sample could meet.
                host().message_box(std::string(text("NegativeTolerance")) + " " + labels[i], kProductName,
                                   MessageIcon::Error, MessageButtons::Ok);
                fields[i]->setFocus();
                return false;
            }
        }
        return true;
    };
    // Cancel returns false before values is touched.
    if (d.exec() != QDialog::Accepted)
        return false;
    // All N values are written together, only after every field passed the check.
    values = read;
    return true;
}

} // namespace

bool tolerances_dialog(QWidget* parent)
{
    Settings& s = settings();
    // E94 and E2000 follow the older three, so the fields keep their places. 0 leaves one unset;
    // a standard without its own limit is judged by E2000, else E94, else Ecmc, else Eab.
    std::array<double, 5> v{s.tolerance_eab, s.tolerance_ecmc, s.tolerance_wi, s.tolerance_e94, s.tolerance_e2000};
    // The labels follow the order of v, so each field writes back to its own setting; true makes
    // negative limits refused.
    if (!numbers<5>(parent, "DlgTolerancesTitle", "DlgTolerancesPrompt", {"Eab", "Ecmc", "WI", "E94", "E2000"}, v,
                    true))
        return false;
    s.tolerance_eab = v[0];
    s.tolerance_ecmc = v[1];
    s.tolerance_wi = v[2];
    s.tolerance_e94 = v[3];
    s.tolerance_e2000 = v[4];
    return true;
}

bool metamerism_dialog(QWidget* parent)
{
    FormDialog d(parent, ui_text("DlgMetamerismTitle"), ui_text("DlgMetamerismPrompt"));
    ColourSelections& sel = colour_selections();
    // The first illuminant is only shown, read-only, and is empty when no illuminant is selected.
    auto* first = new QLineEdit(sel.illuminant ? QString::fromUtf8(sel.illuminant->name) : QString(), &d);
    first->setReadOnly(true);
    first->setObjectName("illuminant1");
    d.form()->addRow(ui_text("DlgIlluminant1"), first);
    auto* second = new QComboBox(&d);
    second->setObjectName("illuminant2");
    const auto list = illuminant_list();
    for (const Illuminant* ill : list) {
        second->addItem(QString::fromUtf8(ill->name));
        // Preselects the current metamerism illuminant; when it is not in the list the combo stays
        // on its first item.
        if (ill == sel.mi_illuminant)
            second->setCurrentIndex(second->count() - 1);
    }
    d.form()->addRow(ui_text("DlgIlluminant2"), second);
    // A negative index happens only when the list is empty.
    if (d.exec() != QDialog::Accepted || second->currentIndex() < 0)
        return false;
    // Combo items were added in list order, so the index maps straight into list.
    const Illuminant* chosen = list[static_cast<size_t>(second->currentIndex())];
    // Choosing the illuminant already in use returns false, so the caller skips the refresh.
    if (chosen == sel.mi_illuminant)
        return false;
    sel.mi_illuminant = chosen;
    // The choice is also kept in the settings under its name.
    copy_text(settings().mi_illuminant, std::string_view(chosen->name));
    return true;
}

bool script_input_dialog(QWidget* parent, std::string& value, std::string_view prompt)
{
    // An empty prompt takes the catalogue's text asking for a value.
    if (prompt.empty())
        prompt = text("DlgScriptEnterValue");
    FormDialog d(parent, ui_text("DlgScriptInput"), QString::fromUtf8(prompt.data(), static_cast<qsizetype>(prompt.size())));
    auto* field = new QLineEdit(QString::fromStdString(value), &d);
    field->setObjectName("field0");
    d.form()->addRow(field);
    if (d.exec() != QDialog::Accepted)
        return false;
    // value changes only on OK; on Cancel the caller's string is left as it was.
    value = field->text().toStdString();
    return true;
}

bool correction_dialog(QWidget* parent, SpectrumRecord& record)
{
    // The three correction values go through the same numeric dialog; negatives are allowed here.
    std::array<double, 3> v{record.correction[0], record.correction[1], record.correction[2]};
    if (!numbers<3>(parent, "DlgCorrectionTitle", "DlgCorrectionPrompt", {"dL*", "da*", "db*"}, v))
        return false;
    // All three values are copied back together after OK.
    std::copy(v.begin(), v.end(), record.correction.begin());
    return true;
}
