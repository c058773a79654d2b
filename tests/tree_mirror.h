// A collections observer that rebuilds the tree from the announcements alone, as the window's
// tree view does, so that tests can compare it with the collections themselves.
#pragma once

#include "collections/collections.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TreeMirror : public CollectionsObserver {
public:
    struct Item {
        const NodeHeader* node = nullptr;
        uintptr_t parent = 0;  // 0: top level
        std::vector<uintptr_t> children;
        bool bold = false;
        ItemImage image = ItemImage::Plain;
        bool expanded = false;
    };

    uintptr_t item_added(const NodeHeader& node, const ItemPlace& place) override
    {
        const uintptr_t h = next_++;
        Item item;
        item.node = &node;
        item.parent = place.parent ? place.parent->tree_item : 0;
        items_[h] = item;
        std::vector<uintptr_t>& siblings = children_of(item.parent);
        switch (place.placement) {
        case Placement::Last: siblings.push_back(h); break;
        case Placement::First: siblings.insert(siblings.begin(), h); break;
        case Placement::After: {
            auto it = std::find(siblings.begin(), siblings.end(), place.after->tree_item);
            siblings.insert(it == siblings.end() ? it : it + 1, h);
            break;
        }
        }
        ++added;
        return h;
    }
    void item_removed(const NodeHeader& node) override
    {
        const uintptr_t h = node.tree_item;
        if (!items_.count(h))
            return;
        std::vector<uintptr_t>& siblings = children_of(items_[h].parent);
        siblings.erase(std::find(siblings.begin(), siblings.end(), h));
        erase_subtree(h);
        ++removed;
    }
    void item_moved(const NodeHeader& node, const NodeHeader& parent) override
    {
        const uintptr_t h = node.tree_item;
        std::vector<uintptr_t>& old = children_of(items_.at(h).parent);
        old.erase(std::find(old.begin(), old.end(), h));
        items_.at(h).parent = parent.tree_item;
        children_of(parent.tree_item).push_back(h);
        ++moved;
    }
    void item_renamed(const NodeHeader&) override { ++renamed; }
    void item_bold(const NodeHeader& node, bool bold) override { items_.at(node.tree_item).bold = bold; }
    void item_image(const NodeHeader& node, ItemImage image) override { items_.at(node.tree_item).image = image; }
    void children_reordered(const NodeHeader& parent) override
    {
        // The parent is a list head: its list gives the order.
        std::vector<uintptr_t>& children = children_of(parent.tree_item);
        std::vector<uintptr_t> order;
        for (const NodeHeader* n = parent.next; n != &parent; n = n->next)
            if (std::find(children.begin(), children.end(), n->tree_item) != children.end())
                order.push_back(n->tree_item);
        for (uintptr_t h : children)
            if (std::find(order.begin(), order.end(), h) == order.end())
                order.push_back(h);
        children = order;
    }
    void item_expanded(const NodeHeader& node) override { items_.at(node.tree_item).expanded = true; }
    void item_selected(const NodeHeader& node) override { selected = &node; }
    void title_changed(std::string_view t) override { title = std::string(t); }
    void swatch_changed(std::optional<uint32_t> colour) override
    {
        swatch = colour;
        ++swatch_changes;
    }

    // ---- what the tree shows -----------------------------------------------------------------
    bool shown(const NodeHeader& node) const { return items_.count(node.tree_item) != 0; }
    const Item& item(const NodeHeader& node) const { return items_.at(node.tree_item); }
    // Nodes at the top level or under `parent`, in the tree's order.
    std::vector<const NodeHeader*> children(const NodeHeader* parent) const
    {
        const std::vector<uintptr_t>& hs = parent ? items_.at(parent->tree_item).children : top_;
        std::vector<const NodeHeader*> out;
        for (uintptr_t h : hs)
            out.push_back(items_.at(h).node);
        return out;
    }
    const NodeHeader* parent(const NodeHeader& node) const
    {
        const uintptr_t p = item(node).parent;
        return p ? items_.at(p).node : nullptr;
    }
    size_t size() const { return items_.size(); }

    int added = 0, removed = 0, moved = 0, renamed = 0, swatch_changes = 0;
    const NodeHeader* selected = nullptr;
    std::string title;
    std::optional<uint32_t> swatch;

private:
    std::vector<uintptr_t>& children_of(uintptr_t parent) { return parent ? items_.at(parent).children : top_; }
    void erase_subtree(uintptr_t h)
    {
        for (uintptr_t c : items_.at(h).children)
            erase_subtree(c);
        items_.erase(h);
    }

    std::map<uintptr_t, Item> items_;
    std::vector<uintptr_t> top_;
    uintptr_t next_ = 1;
};
