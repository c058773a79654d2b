#include "app/pairs_dialog_qt.h"

#include "app/secondary_pairs_choice.h"
#include "app/ui_text_qt.h"
#include "base/fixed_text.h"
#include "base/settings.h"
#include "colour/colour_selections.h"
#include "colour/illuminant.h"
#include "colour/observer.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

bool secondary_pairs_dialog(QWidget* parent)
{
    const auto illuminants = illuminant_list();
    const auto observers = observer_list();
    Settings& s = settings();
    std::string error;
    const PairChoices before = pair_choices(
        std::string_view(s.secondary_pairs, strnlen(s.secondary_pairs, sizeof s.secondary_pairs)), illuminants,
        observers, &error);

    QDialog d(parent);
    d.setObjectName("SecondaryPairs");
    d.setWindowTitle(ui_text("DlgPairsTitle"));
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(new QLabel(ui_text("DlgPairsPrompt"), &d));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(ui_text("DlgIlluminant"), &d), 0, 1);
    grid->addWidget(new QLabel(ui_text("DlgObserver"), &d), 0, 2);
    std::array<QComboBox*, kMaxSecondaryPairs> ill{}, obs{};
    for (int row = 0; row < kMaxSecondaryPairs; ++row) {
        grid->addWidget(new QLabel(ui_text("DlgPairsPair").arg(row + 2), &d), row + 1, 0);
        ill[row] = new QComboBox(&d);
        ill[row]->setObjectName(QStringLiteral("illuminant%1").arg(row));
        ill[row]->addItem(ui_text("DlgPairsNone"));
        for (const Illuminant* i : illuminants)
            ill[row]->addItem(QString::fromUtf8(i->name));
        ill[row]->setCurrentIndex(before[row].illuminant + 1);
        obs[row] = new QComboBox(&d);
        obs[row]->setObjectName(QStringLiteral("observer%1").arg(row));
        for (const Observer* o : observers)
            obs[row]->addItem(QString::fromUtf8(o->name));
        // A row without a pair offers the current observer.
        const auto current = std::find(observers.begin(), observers.end(), colour_selections().observer);
        obs[row]->setCurrentIndex(before[row].illuminant >= 0 || current == observers.end()
                                      ? before[row].observer
                                      : static_cast<int>(current - observers.begin()));
        // An observer means nothing without an illuminant.
        QComboBox* o = obs[row];
        const auto follow = [o](int index) { o->setEnabled(index > 0); };
        QObject::connect(ill[row], &QComboBox::currentIndexChanged, o, follow);
        follow(ill[row]->currentIndex());
        grid->addWidget(ill[row], row + 1, 1);
        grid->addWidget(obs[row], row + 1, 2);
    }
    layout->addLayout(grid);
    if (!error.empty()) {
        // The setting holds pairs the judgement cannot use: say so, OK replaces them.
        auto* why = new QLabel(ui_text("DlgPairsNotUsed") + QLatin1Char(' ') + QString::fromStdString(error), &d);
        why->setObjectName("error");
        why->setWordWrap(true);
        layout->addWidget(why);
    }
    auto* buttons = new QDialogButtonBox(&d);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole)->setObjectName("ok");
    buttons->addButton(QStringLiteral("&") + ui_text("DlgCancel"), QDialogButtonBox::RejectRole)->setObjectName("cancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    layout->addWidget(buttons);
    if (d.exec() != QDialog::Accepted)
        return false;

    PairChoices chosen{};
    for (int row = 0; row < kMaxSecondaryPairs; ++row)
        chosen[row] = {ill[row]->currentIndex() - 1, obs[row]->currentIndex()};
    const std::string text = pairs_setting_text(chosen, illuminants, observers);
    if (text == std::string_view(s.secondary_pairs, strnlen(s.secondary_pairs, sizeof s.secondary_pairs)))
        return false;
    copy_text(s.secondary_pairs, std::string_view(text));
    return true;
}
