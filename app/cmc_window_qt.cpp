// The dEcmc coefficients window: cf, l and c each with a field, a scroll bar in hundredths and the
// range limits. The values take effect as the bar moves; Cancel restores those it opened with.
#include "app/command_panel.h"
#include "app/dialogs_qt.h"
#include "app/ui_text_qt.h"

#include "base/encoding.h"
#include "base/settings.h"
#include "values/cmc_parameters.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <array>

namespace {

// Returns a reference into the live settings, so every write through it changes the value the rest
// of the program reads at once. The return after the switch only runs for a value outside the
// three listed, and then yields cf.
double& setting_of(CmcParameter p)
{
    Settings& s = settings();
    switch (p) {
    case CmcParameter::Cf: return s.decmc_cf;
    case CmcParameter::L: return s.decmc_l;
    case CmcParameter::C: return s.decmc_c;
    }
    return s.decmc_cf;
}

// Row i holds one parameter's field and bar. Moving a bar writes the setting and repaints straight
// away, and `remembered_` keeps the values from opening so that `reject` can put them back.
class CmcWindow : public QDialog {
public:
    CmcWindow(QWidget* parent, CommandPanel* panel, std::function<void()> repaint)
        : QDialog(parent), panel_(panel), repaint_(std::move(repaint))
    {
        setObjectName("dEcmcDialog");
        setWindowTitle(QStringLiteral("dEcmc"));
        auto* grid = new QGridLayout;
        // Row order is cf, l, c. `param(i)` casts the row index straight to the enum, so it names
        // the same parameter as `params[i]` only while the enum's values are 0, 1 and 2 in this
        // order.
        constexpr std::array<CmcParameter, 3> params{CmcParameter::Cf, CmcParameter::L, CmcParameter::C};
        constexpr std::array<const char*, 3> names{"cf = ", "l = ", "c = "};
        for (int i = 0; i < 3; ++i) {
            const CmcParameter p = params[static_cast<size_t>(i)];
            const CmcRange range = cmc_range(p);
            // Captured before any signal is connected, so it is the value from before the window
            // could change anything.
            remembered_[static_cast<size_t>(i)] = setting_of(p);
            auto* edit = new QLineEdit;
            edit->setObjectName(QStringLiteral("field%1").arg(i));
            edit->setMaximumWidth(70);
            auto* bar = new QScrollBar(Qt::Horizontal);
            bar->setObjectName(QStringLiteral("bar%1").arg(i));
            bar->setRange(range.bar_low, range.bar_high);
            bar->setSingleStep(1);
            bar->setPageStep(10);
            bar->setMinimumWidth(200);
            fields_[static_cast<size_t>(i)] = edit;
            bars_[static_cast<size_t>(i)] = bar;
            grid->addWidget(new QLabel(names[static_cast<size_t>(i)]), i, 0);
            grid->addWidget(edit, i, 1);
            grid->addWidget(new QLabel(QString::fromStdString(cmc_field_text(range.low))), i, 2);
            grid->addWidget(bar, i, 3);
            grid->addWidget(new QLabel(QString::fromStdString(cmc_field_text(range.high))), i, 4);
            // Goes through `show_value`, which blocks the bar's signals. Placing the bar here
            // therefore neither rewrites the setting nor repaints.
            show_value(i, setting_of(p));
            // A user move converts the position back to a value, stores it, mirrors it as field
            // text and repaints. Here nothing is blocked, so every step of the bar takes effect
            // live.
            connect(bar, &QScrollBar::valueChanged, this, [this, i, p](int position) {
                const double v = cmc_bar_value(p, position);
                setting_of(p) = v;
                fields_[static_cast<size_t>(i)]->setText(QString::fromStdString(cmc_field_text(v)));
                changed();
            });
            // `editingFinished` fires on Enter or when the field loses focus.
            connect(edit, &QLineEdit::editingFinished, this, [this, i] { field_left(i); });
        }
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        // Standard buttons would speak Qt's own language, not the interface's.
        buttons->button(QDialogButtonBox::Cancel)->setText(ui_text("DlgCancel"));
        // `reject` is virtual, so the connection to `QDialog::reject` still runs this class's
        // override and restores the values.
        connect(buttons, &QDialogButtonBox::accepted, this, &CmcWindow::ok);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(grid);
        layout->addWidget(buttons);
    }

    void reject() override
    {
        // Cancel and closing the window put back the values it opened with.
        for (int i = 0; i < 3; ++i)
            setting_of(param(i)) = remembered_[static_cast<size_t>(i)];
        // Repaints so the view drops the previewed values.
        changed();
        QDialog::reject();
    }

private:
    static CmcParameter param(int i) { return static_cast<CmcParameter>(i); }

    // Used for the initial fill and after a field edit. The bar is moved silently so that its
    // `valueChanged` handler does not run.
    void show_value(int i, double v)
    {
        fields_[static_cast<size_t>(i)]->setText(QString::fromStdString(cmc_field_text(v)));
        const QSignalBlocker block(bars_[static_cast<size_t>(i)]);
        bars_[static_cast<size_t>(i)]->setValue(cmc_bar_position(param(i), v));
    }

    // A field left: its number clamped into the range, written back, the bar moved to it.
    void field_left(int i)
    {
        const double v = cmc_read_field(param(i), fields_[static_cast<size_t>(i)]->text().toStdString());
        setting_of(param(i)) = v;
        // Without the blocker, moving the bar would store `cmc_bar_value` of the new position,
        // which may differ from the value read from the field and would replace it.
        show_value(i, v);
        changed();
    }

    // Rereads every field, so the stored values match what is shown even if a field's
    // `editingFinished` never ran. It then rewrites the text of panel control 1303 from the new l
    // and c.
    void ok()
    {
        for (int i = 0; i < 3; ++i)
            setting_of(param(i)) = cmc_read_field(param(i), fields_[static_cast<size_t>(i)]->text().toStdString());
        // No panel is needed; without one only the settings change.
        if (panel_)
            panel_->set_text(1303, utf8_to_utf16(cmc_button_text(settings().decmc_l, settings().decmc_c)));
        changed();
        accept();
    }

    void changed()
    {
        if (repaint_)
            repaint_();
    }

    CommandPanel* panel_;
    std::function<void()> repaint_;
    std::array<double, 3> remembered_{};
    std::array<QLineEdit*, 3> fields_{};
    std::array<QScrollBar*, 3> bars_{};
};

} // namespace

// Runs the window modally. It returns true only for OK; on Cancel or close the settings are
// already restored.
bool show_cmc_parameters(QWidget* parent, CommandPanel* panel, const std::function<void()>& repaint)
{
    CmcWindow w(parent, panel, repaint);
    return w.exec() == QDialog::Accepted;
}
