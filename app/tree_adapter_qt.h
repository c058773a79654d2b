// The tree of standards and samples: a QTreeWidget that follows the collections through their
// observer (items added, removed, moved, renamed, bold, images, order, expansion, selection),
// sends clicks with their Ctrl/Shift state to the collections and renames in place.
#pragma once

#include "collections/collections_observer.h"

#include <QTreeWidget>

#include <functional>
#include <optional>
#include <string>

class Collections;

class TreeAdapter : public QTreeWidget, public CollectionsObserver {
    Q_OBJECT
public:
    // Shows `collections` (which outlive the tree) once they take it as their observer.
    explicit TreeAdapter(Collections& collections, QWidget* parent = nullptr);
    ~TreeAdapter() override;

    // The node an item shows (nullptr for none).
    static const NodeHeader* node_of(const QTreeWidgetItem* item);
    // The item a node is shown by (nullptr while not shown).
    static QTreeWidgetItem* item_of(const NodeHeader& node);
    // Starts editing the node's label in place.
    void start_rename(const NodeHeader& node);

    // Told when the collections' title or the current sample's swatch change.
    std::function<void(std::string_view title)> on_title;
    std::function<void(std::optional<uint32_t> colour)> on_swatch;

    uintptr_t item_added(const NodeHeader& node, const ItemPlace& place) override;
    void item_removed(const NodeHeader& node) override;
    void item_moved(const NodeHeader& node, const NodeHeader& parent) override;
    void item_renamed(const NodeHeader& node) override;
    void item_bold(const NodeHeader& node, bool bold) override;
    void item_image(const NodeHeader& node, ItemImage image) override;
    void children_reordered(const NodeHeader& parent) override;
    void item_expanded(const NodeHeader& node) override;
    void item_selected(const NodeHeader& node) override;
    void title_changed(std::string_view title) override;
    void swatch_changed(std::optional<uint32_t> colour) override;

signals:
    // The operator asked for the context menu of `node` (nullptr: no node under the cursor).
    void menu_requested(const NodeHeader* node, QPoint global);
    // A click reached the collections: the selection may have changed.
    void clicked_node(const NodeHeader* node);

private:
    void on_item_clicked(QTreeWidgetItem* item);
    void on_item_changed(QTreeWidgetItem* item);

    Collections& collections_;
    bool updating_ = false;  // changes made here, not by the operator's editing
};
