/*
 * Mirrors the collections' nodes in a QTreeWidget. Each item holds its node's address under
 * kNodeRole, item_added returns the item's address, and item_of reads an item back from the node's
 * tree_item. The observer callbacks change items under an Updating guard that raises updating_, so
 * the itemChanged signals they cause are not taken for the operator's renames. Operator clicks go
 * to the collections with their Ctrl/Shift state. Edits made in place go to rename, and the old
 * label comes back when the rename is refused.
 */
#include "app/tree_adapter_qt.h"

#include "base/encoding.h"
#include "collections/collections.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>

#include <unordered_set>
#include <vector>

namespace {

// Holds the NodeHeader address as a quintptr. Items without it give 0, which node_of turns into
// nullptr.
constexpr int kNodeRole = Qt::UserRole + 1;

std::u16string_view node_name(const NodeHeader& node)
{
    return name_view(node.name);
}

QString label(const NodeHeader& node)
{
    const std::u16string_view n = node_name(node);
    return QString::fromUtf16(n.data(), static_cast<qsizetype>(n.size()));
}

// A small square marking the item's image: plain, in a selection list, the current standard.
QIcon image_icon(ItemImage image)
{
    // Built once, on the first call, and indexed by the ItemImage value: a grey outline, then a
    // blue and a red filled square. Any value outside 0 to 2 gets the outline.
    static const QIcon icons[3] = {
        [] {
            QPixmap p(12, 12);
            p.fill(Qt::transparent);
            QPainter g(&p);
            g.setPen(QColor(0x80, 0x80, 0x80));
            g.drawRect(1, 1, 9, 9);
            return QIcon(p);
        }(),
        [] {
            QPixmap p(12, 12);
            p.fill(Qt::transparent);
            QPainter g(&p);
            g.fillRect(1, 1, 10, 10, QColor(0x30, 0x70, 0xd0));
            return QIcon(p);
        }(),
        [] {
            QPixmap p(12, 12);
            p.fill(Qt::transparent);
            QPainter g(&p);
            g.fillRect(1, 1, 10, 10, QColor(0xd0, 0x40, 0x30));
            return QIcon(p);
        }(),
    };
    const int i = static_cast<int>(image);
    return icons[i >= 0 && i < 3 ? i : 0];
}

// Raises the flag for its scope and then puts back the value it found, not false. A guard nested
// inside another therefore leaves the outer one's flag raised.
class Updating {
public:
    explicit Updating(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~Updating() { flag_ = before_; }

private:
    bool& flag_;
    bool before_;
};

} // namespace

TreeAdapter::TreeAdapter(Collections& collections, QWidget* parent)
    : QTreeWidget(parent), collections_(collections)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setEditTriggers(QAbstractItemView::NoEditTriggers);  // renaming starts from the menu only
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);  // large collections lay out without measuring every row
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { on_item_clicked(item); });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { on_item_changed(item); });
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        emit menu_requested(node_of(itemAt(at)), viewport()->mapToGlobal(at));
    });
}

TreeAdapter::~TreeAdapter() = default;

const NodeHeader* TreeAdapter::node_of(const QTreeWidgetItem* item)
{
    return item ? reinterpret_cast<const NodeHeader*>(item->data(0, kNodeRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem* TreeAdapter::item_of(const NodeHeader& node)
{
    return reinterpret_cast<QTreeWidgetItem*>(node.tree_item);
}

uintptr_t TreeAdapter::item_added(const NodeHeader& node, const ItemPlace& place)
{
    Updating guard(updating_);
    auto* item = new QTreeWidgetItem;
    item->setText(0, label(node));
    item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
    item->setIcon(0, image_icon(ItemImage::Plain));
    // The list head cannot be edited, so neither start_rename nor the operator can rename it.
    if (node.kind != MeasurementKind::ListHead)
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    QTreeWidgetItem* parent = place.parent ? item_of(*place.parent) : nullptr;
    const auto count = [&] { return parent ? parent->childCount() : topLevelItemCount(); };
    const auto insert = [&](int at) {
        if (parent)
            parent->insertChild(at, item);
        else
            insertTopLevelItem(at, item);
    };
    switch (place.placement) {
    case Placement::Last:
        insert(count());
        break;
    case Placement::First:
        insert(0);
        break;
    case Placement::After: {
        QTreeWidgetItem* after = place.after ? item_of(*place.after) : nullptr;
        // With no "after" node, or one not found under this parent, the item goes last. An "after"
        // at index 2 puts the new item at 3.
        const int at = !after ? -1 : parent ? parent->indexOfChild(after) : indexOfTopLevelItem(after);
        insert(at < 0 ? count() : at + 1);
        break;
    }
    }
    return reinterpret_cast<uintptr_t>(item);
}

void TreeAdapter::item_removed(const NodeHeader& node)
{
    Updating guard(updating_);
    delete item_of(node);  // takes its children along
}

// The item becomes the last child of its new parent. Nothing happens when either of them is not
// shown. An item at top level has no parent item to remove it, so it is taken out of the top
// level.
void TreeAdapter::item_moved(const NodeHeader& node, const NodeHeader& parent)
{
    Updating guard(updating_);
    QTreeWidgetItem* item = item_of(node);
    QTreeWidgetItem* to = item_of(parent);
    if (!item || !to)
        return;
    if (QTreeWidgetItem* from = item->parent())
        from->removeChild(item);
    else
        takeTopLevelItem(indexOfTopLevelItem(item));
    to->addChild(item);
}

void TreeAdapter::item_renamed(const NodeHeader& node)
{
    Updating guard(updating_);
    if (QTreeWidgetItem* item = item_of(node))
        item->setText(0, label(node));
}

void TreeAdapter::item_bold(const NodeHeader& node, bool bold)
{
    Updating guard(updating_);
    if (QTreeWidgetItem* item = item_of(node)) {
        QFont f = item->font(0);
        f.setBold(bold);
        item->setFont(0, f);
    }
}

void TreeAdapter::item_image(const NodeHeader& node, ItemImage image)
{
    Updating guard(updating_);
    if (QTreeWidgetItem* item = item_of(node))
        item->setIcon(0, image_icon(image));
}

void TreeAdapter::children_reordered(const NodeHeader& parent)
{
    Updating guard(updating_);
    QTreeWidgetItem* p = item_of(parent);
    if (!p)
        return;
    // The expansion state is saved here and put back once the children are added again.
    const bool expanded = p->isExpanded();
    QList<QTreeWidgetItem*> taken = p->takeChildren();
    // The list gives the order of the measurements; items not in it (nested ones elsewhere, the
    // samples under a standard) keep theirs after them.
    // Sets, not list scans: a root of 10,000 standards is reordered after every file read.
    std::unordered_set<QTreeWidgetItem*> children(taken.begin(), taken.end());
    QList<QTreeWidgetItem*> ordered;
    ordered.reserve(taken.size());
    // The sibling list is circular through next, starting and ending at the parent. erase
    // returning 0 keeps an item from being placed twice. With children [A,B,C,X] and the list
    // C,A,B, the result is [C,A,B,X].
    for (const NodeHeader* n = parent.next; n && n != &parent; n = n->next)
        if (QTreeWidgetItem* it = item_of(*n); it && children.erase(it))
            ordered.push_back(it);
    if (!children.empty())
        for (QTreeWidgetItem* it : taken)
            if (children.count(it))
                ordered.push_back(it);
    p->addChildren(ordered);
    p->setExpanded(expanded);
}

void TreeAdapter::item_expanded(const NodeHeader& node)
{
    if (QTreeWidgetItem* item = item_of(node))
        item->setExpanded(true);
}

// Setting the current item from code does not emit itemClicked, so the collections are not sent a
// click.
void TreeAdapter::item_selected(const NodeHeader& node)
{
    if (QTreeWidgetItem* item = item_of(node)) {
        setCurrentItem(item);
        scrollToItem(item);
    }
}

void TreeAdapter::title_changed(std::string_view title)
{
    if (on_title)
        on_title(title);
}

void TreeAdapter::swatch_changed(std::optional<uint32_t> colour)
{
    if (on_swatch)
        on_swatch(colour);
}

// NoEditTriggers only blocks edits started by the operator. editItem still opens the editor for
// items flagged as editable.
void TreeAdapter::start_rename(const NodeHeader& node)
{
    if (QTreeWidgetItem* item = item_of(node)) {
        setCurrentItem(item);
        editItem(item, 0);
    }
}

void TreeAdapter::on_item_clicked(QTreeWidgetItem* item)
{
    const NodeHeader* node = node_of(item);
    if (!node)
        return;
    // Reads the modifiers when the click signal arrives, so that Ctrl or Shift extend the
    // selection in the collections.
    const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
    collections_.click(node, {.ctrl = mods.testFlag(Qt::ControlModifier), .shift = mods.testFlag(Qt::ShiftModifier)});
    emit clicked_node(node);
}

void TreeAdapter::on_item_changed(QTreeWidgetItem* item)
{
    // Ignores the signals raised by this adapter's own text, font and icon changes.
    if (updating_)
        return;
    const NodeHeader* node = node_of(item);
    if (!node)
        return;
    const QString text = item->text(0);
    // An edit closed without a change leaves the collections alone.
    if (text == label(*node))
        return;
    const std::u16string name(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
    if (!collections_.rename(node, name)) {
        // Guarded so that putting the old label back does not come back here as another rename.
        Updating guard(updating_);
        item->setText(0, label(*node));  // refused (an empty name): the old one comes back
    }
}
