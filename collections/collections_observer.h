// How the tree of standards and samples follows the collections: every change of a node's item
// is announced here, and whoever shows the tree (the window's tree view, a recording observer in
// the tests) adapts it. The item handle a node keeps is the observer's; the core never reads it.
#pragma once

#include "measure/record_fwd.h"

#include <cstdint>
#include <optional>
#include <string_view>

// Image of a node's item.
enum class ItemImage : int {
    Plain = 0,
    Selected = 1,         // a spectrum or recipe in a selection list
    CurrentStandard = 2,  // the current standard spectrum and its measurement
};

// Where a new item goes among the children of its parent.
enum class Placement { Last, First, After };

struct ItemPlace {
    const NodeHeader* parent;   // nullptr: the top level
    Placement placement;
    const NodeHeader* after;    // the sibling it follows, for Placement::After
};

class CollectionsObserver {
public:
    virtual ~CollectionsObserver() = default;

    // A node got an item at `place`; returns the item handle the node keeps (0 allowed).
    virtual uintptr_t item_added(const NodeHeader& node, const ItemPlace& place) = 0;
    // The node's item goes, with every item under it.
    virtual void item_removed(const NodeHeader& node) = 0;
    // The node's item, with everything under it and its bold state and image, becomes the last
    // child of `parent`.
    virtual void item_moved(const NodeHeader& node, const NodeHeader& parent) = 0;
    // The node's name changed.
    virtual void item_renamed(const NodeHeader& node) = 0;
    virtual void item_bold(const NodeHeader& node, bool bold) = 0;
    virtual void item_image(const NodeHeader& node, ItemImage image) = 0;
    // The children of `parent` were reordered; the new order is the collection's list order.
    virtual void children_reordered(const NodeHeader& parent) = 0;
    // The node's item is expanded (its children shown).
    virtual void item_expanded(const NodeHeader& node) = 0;
    // The node's item becomes the tree's selected item and is scrolled into view.
    virtual void item_selected(const NodeHeader& node) = 0;
    // The window title changed ("Tintrack" or "Tintrack *").
    virtual void title_changed(std::string_view title) = 0;
    // The current sample spectrum changed: the status bar's swatch shows `colour` (0xRRGGBB), or
    // nothing without a current sample.
    virtual void swatch_changed(std::optional<uint32_t> colour) = 0;
};
