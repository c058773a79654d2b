// The context menu of a tree node: its items in order with their texts and greying, built from
// the node's kind and the state of the collections and the colorants database.
#pragma once

#include "app/command_ids.h"

#include <string>
#include <vector>

class Collections;
struct NodeHeader;

struct MenuItem {
    int id = 0;              // 0: a separator
    std::u16string text;
    bool enabled = true;
};

// The menu for `node` of `collections` (nullptr: no node under the cursor). Empty when the node
// has no menu.
std::vector<MenuItem> tree_menu(const Collections& collections, const NodeHeader* node);
