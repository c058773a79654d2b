// Circular doubly linked lists of tree nodes with a list head, as the collections and the
// selection lists keep them: the links are the next/previous fields of each node's header.
#pragma once

#include "measure/measurement.h"

#include <cstddef>
#include <iterator>

// Makes `head` an empty list.
inline void list_init(NodeHeader& head)
{
    head.next = head.previous = &head;
}

inline bool list_empty(const NodeHeader& head)
{
    return head.next == &head;
}

// Appends `node` at the end of the list of `head`.
inline void list_append(NodeHeader& head, NodeHeader& node)
{
    node.previous = head.previous;
    node.next = &head;
    head.previous->next = &node;
    head.previous = &node;
}

// Takes `node` out of whatever list it is in and clears its links.
inline void list_unlink(NodeHeader& node)
{
    if (node.next && node.previous) {
        node.previous->next = node.next;
        node.next->previous = node.previous;
    }
    node.next = node.previous = nullptr;
}

// The records of a list, in order. A node header is the first member of every record, so a
// header pointer is the record's pointer.
template <typename Record>
class NodeRange {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Record*;
        using difference_type = std::ptrdiff_t;
        using pointer = Record**;
        using reference = Record*;

        iterator() = default;
        explicit iterator(const NodeHeader* at) : at_(at) {}
        Record* operator*() const { return reinterpret_cast<Record*>(const_cast<NodeHeader*>(at_)); }
        iterator& operator++()
        {
            at_ = at_->next;
            return *this;
        }
        iterator operator++(int)
        {
            iterator before = *this;
            at_ = at_->next;
            return before;
        }
        bool operator==(const iterator& other) const { return at_ == other.at_; }
        bool operator!=(const iterator& other) const { return at_ != other.at_; }

    private:
        const NodeHeader* at_ = nullptr;
    };

    explicit NodeRange(const NodeHeader& head) : head_(&head) {}
    iterator begin() const { return iterator(head_->next); }
    iterator end() const { return iterator(head_); }
    bool empty() const { return list_empty(*head_); }
    Record* front() const { return empty() ? nullptr : *begin(); }

private:
    const NodeHeader* head_;
};
