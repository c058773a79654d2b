// The value selector "Отображение величин": hidden rows on the left by caption, visible rows on
// the right in display order; show, hide, move and rename change the current set at once. Several
// rows can be selected (Shift and Ctrl): show, hide and move take them all.
#include "app/dialogs_qt.h"
#include "app/keyboard_hook_qt.h"
#include "app/ui_text_qt.h"
#include "app/utf16_text_qt.h"

#include "base/host_services.h"
#include "base/paths.h"
#include "values/value_catalogue.h"
#include "values/value_selector.h"
#include "values/value_set.h"

#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// A modeless window that changes the value set at once. current_ and selected_ survive refill(),
// which rebuilds both lists from the selector's current hidden and visible rows.
class ValueSelectorWindow : public QDialog {
public:
    ValueSelectorWindow(QWidget* parent, std::function<void()> repaint, KeyboardHook* hook)
        : QDialog(parent), repaint_(std::move(repaint)), hook_(hook)
    {
        setObjectName("ValueSelector");
        setWindowTitle(ui_text("DlgValTitle"));
        // Combined with the QPointer in open_selector, closing deletes the window, and the next
        // show_value_selector builds a new one.
        setAttribute(Qt::WA_DeleteOnClose);
        setModal(false);
        hidden_ = make_list(ui_text("DlgValHidden"), "hiddenList");
        visible_ = make_list(ui_text("DlgValVisible"), "visibleList");

        auto* show = button(QStringLiteral(">>"), "showButton", [this] { move_across(hidden_, true); });
        auto* hide = button(QStringLiteral("<<"), "hideButton", [this] { move_across(visible_, false); });
        auto* up = button(ui_text("DlgValUp"), "upButton", [this] { move(true); });
        auto* down = button(ui_text("DlgValDown"), "downButton", [this] { move(false); });
        auto* middle = new QVBoxLayout;
        middle->addStretch(1);
        for (QPushButton* b : {show, hide, up, down})
            middle->addWidget(b);
        middle->addStretch(1);

        auto* lists = new QHBoxLayout;
        lists->addWidget(hidden_, 1);
        lists->addLayout(middle);
        lists->addWidget(visible_, 1);

        comment_ = new QLabel;
        comment_->setObjectName("comment");
        comment_->setWordWrap(true);
        comment_->setMinimumHeight(fontMetrics().height() * 2);
        auto* save = button(ui_text("DlgValSaveAs"), "saveButton", [this] { save_as(); });
        // Every change is already applied when it is made, so OK only closes.
        auto* ok = button(QStringLiteral("OK"), "okButton", [this] { close(); });
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(comment_, 1);
        bottom->addWidget(save);
        bottom->addWidget(ok);

        auto* layout = new QVBoxLayout(this);
        layout->addLayout(lists, 1);
        layout->addLayout(bottom);
        resize(560, 480);
        refill();
    }

private:
    // Each item holds its catalogue row under Qt::UserRole. Editing starts with the edit key or a
    // click on an already selected item.
    QTreeWidget* make_list(const QString& header, const char* name)
    {
        auto* list = new QTreeWidget;
        list->setObjectName(name);
        list->setColumnCount(1);
        list->setHeaderLabels({header});
        list->setRootIsDecorated(false);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        connect(list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { renamed(item); });
        connect(list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
            // A null current item, as while a list is cleared, leaves current_ as it was.
            if (item) {
                current_ = item->data(0, Qt::UserRole).toInt();
                show_comment();
            }
        });
        return list;
    }

    template <typename F>
    QPushButton* button(const QString& text, const char* name, F f)
    {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        // Keeps Enter from pressing whichever button last had the focus.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, f);
        return b;
    }

    // The selected rows in list order.
    static std::vector<int> rows_of(const QTreeWidget* list)
    {
        std::vector<int> rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (const QTreeWidgetItem* item = list->topLevelItem(i); item->isSelected())
                rows.push_back(item->data(0, Qt::UserRole).toInt());
        return rows;
    }

    void fill(QTreeWidget* list, const std::vector<int>& rows)
    {
        // Without the blocker, clearing and adding items would fire currentItemChanged and
        // itemChanged, which would overwrite current_ and call renamed(). NoUpdate moves the
        // current item without touching the selection, which is then taken from selected_.
        const QSignalBlocker block(list);
        list->clear();
        const auto catalogue = value_catalogue();
        for (int row : rows) {
            auto* item = new QTreeWidgetItem(list, {to_qstring(value_caption(catalogue[static_cast<size_t>(row)]))});
            item->setData(0, Qt::UserRole, row);
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            if (row == current_) {
                list->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
                list->scrollToItem(item);
            }
            if (std::find(selected_.begin(), selected_.end(), row) != selected_.end())
                item->setSelected(true);
        }
    }

    void refill()
    {
        fill(hidden_, value_selector_hidden());
        fill(visible_, value_selector_visible());
        show_comment();
    }

    void show_comment()
    {
        const auto catalogue = value_catalogue();
        // current_ starts at -1, which shows an empty comment until a row becomes current.
        comment_->setText(current_ >= 0 && current_ < kValueRowCount
                              ? to_qstring(catalogue[static_cast<size_t>(current_)].comment) : QString());
    }

    // ">>" and "<<": the selected rows go to the other list, which takes the focus; they stay selected there.
    void move_across(QTreeWidget* from, bool show)
    {
        // Only the rows the selector accepts are moved. If it accepts none, nothing is refilled or
        // repainted.
        std::vector<int> moved;
        for (int row : rows_of(from))
            if (show ? value_selector_show(row) : value_selector_hide(row))
                moved.push_back(row);
        if (moved.empty())
            return;
        selected_ = moved;
        // current_ stays put when it moved with the others, and otherwise jumps to the first moved
        // row. With rows 3 and 7 moved and current_ at 5, current_ becomes 3.
        if (std::find(moved.begin(), moved.end(), current_) == moved.end())
            current_ = moved.front();
        refill();
        (show ? visible_ : hidden_)->setFocus();
        changed();
    }

    void move(bool up)
    {
        const std::vector<int> rows = rows_of(visible_);
        // The selected visible rows are sent in list order. A refused move leaves the lists and
        // the selection untouched.
        if (!value_selector_move_rows(rows, up))
            return;
        selected_ = rows;
        refill();
        visible_->setFocus();
        changed();
    }

    void renamed(QTreeWidgetItem* item)
    {
        const int row = item->data(0, Qt::UserRole).toInt();
        // An empty caption is not taken: the old one shows again.
        if (value_selector_set_caption(row, to_u16string(item->text(0))))
            changed();
        // The refill runs even when the caption is refused, which puts the old caption back. The
        // selection narrows to the edited row.
        current_ = row;
        selected_ = {row};
        refill();
    }

    void save_as()
    {
        QString path;
        {
            // The keyboard hook is paused only while the file dialog is open. It resumes when this
            // block ends, before the saving starts.
            KeyboardHookPause pause(hook_);
            QFileDialog dialog(this, QString(), QString::fromStdString(data_folder()),
                               ui_text("DlgValFileFilter"));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(QStringLiteral("val"));  // so the overwrite question names the real file
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return;
            path = dialog.selectedFiles().front();
        }
        // A name typed without the suffix gets it: "values" is saved as "values.val".
        if (!path.endsWith(QStringLiteral(".val")))
            path += QStringLiteral(".val");
        // On failure the message joins the catalogue's text with the path.
        if (!value_set_save(path.toStdString()))
            host().message_box(std::string(text("DlgValNotSaved")) + " " + path.toStdString(), std::string(text("DlgValTitle")),
                               MessageIcon::Error, MessageButtons::Ok);
    }

    void changed()
    {
        if (repaint_)
            repaint_();
    }

    std::function<void()> repaint_;
    KeyboardHook* hook_;
    QTreeWidget* hidden_ = nullptr;
    QTreeWidget* visible_ = nullptr;
    QLabel* comment_ = nullptr;
    int current_ = -1;
    std::vector<int> selected_;  // selected again after a refill
};

// A single selector window for the whole program. QPointer turns null once the window is deleted
// on close.
QPointer<ValueSelectorWindow>& open_selector()
{
    static QPointer<ValueSelectorWindow> window;
    return window;
}

} // namespace

// While a window is open it is only raised and activated. The parent, repaint and hook given with
// later calls are not used until it has been closed.
QWidget* show_value_selector(QWidget* parent, const std::function<void()>& repaint, KeyboardHook* hook)
{
    QPointer<ValueSelectorWindow>& w = open_selector();
    if (!w)
        w = new ValueSelectorWindow(parent, repaint, hook);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}
