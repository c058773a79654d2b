#include "app/tab_row_qt.h"

#include "views/view_registry.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString tab_text(ViewKind kind)
{
    const std::u16string name = view_caption(kind);
    return QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

TabRow::TabRow(Document& doc, ViewKind initial, QWidget* parent) : QWidget(parent), doc_(doc), active_(initial)
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    stack_ = new QStackedWidget(this);
    layout_->addWidget(stack_, 1);
}

QWidget* TabRow::widget_for(ViewKind kind)
{
    if (auto it = widgets_.find(kind); it != widgets_.end())
        return it->second;
    QWidget* w = create_view(kind, doc_, stack_);
    if (!w)
        w = new QWidget(stack_);  // not built yet: an empty area
    w->setObjectName(tab_text(kind));
    stack_->addWidget(w);
    widgets_[kind] = w;
    return w;
}

void TabRow::rebuild(bool terminal, bool show_tabs)
{
    listed_ = visible_views(terminal);
    if (std::find(listed_.begin(), listed_.end(), active_) == listed_.end())
        active_ = listed_.front();
    // The tab row is destroyed and made again, as the setting toggles.
    delete tabs_;
    tabs_ = nullptr;
    if (show_tabs) {
        tabs_ = new QTabBar(this);
        tabs_->setExpanding(false);
        for (ViewKind kind : listed_)
            tabs_->addTab(tab_text(kind));
        const auto at = std::find(listed_.begin(), listed_.end(), active_) - listed_.begin();
        tabs_->setCurrentIndex(static_cast<int>(at));
        layout_->insertWidget(0, tabs_);
        connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
            if (index >= 0 && index < static_cast<int>(listed_.size()))
                activate(listed_[static_cast<size_t>(index)]);
        });
    }
    stack_->setCurrentWidget(widget_for(active_));
}

void TabRow::activate(ViewKind kind)
{
    const auto it = std::find(listed_.begin(), listed_.end(), kind);
    if (it == listed_.end())
        return;
    const bool changed = kind != active_;
    active_ = kind;
    stack_->setCurrentWidget(widget_for(kind));
    if (tabs_ && tabs_->currentIndex() != it - listed_.begin())
        tabs_->setCurrentIndex(static_cast<int>(it - listed_.begin()));
    if (changed)
        emit view_changed(kind);
}

QWidget* TabRow::active_widget() const
{
    const auto it = widgets_.find(active_);
    return it == widgets_.end() ? nullptr : it->second;
}

void TabRow::refresh()
{
    if (QWidget* w = active_widget())
        w->update();
}
