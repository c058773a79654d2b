// Undo for the commands that remove or move measurements: deleting a standard, a sample or a
// spectrum, moving samples to the standards and linking or unlinking a sample. Each command run
// through here keeps what it took away (copies of the measurements with their spectra and
// recipes, their places in the lists and the tree, their links, selections and current spectra)
// so that the last kDepth of them can be put back, newest first.
//
// The copies are private records; the originals are deleted the ordinary way, so whoever held
// them hears of it. Steps name other measurements (a sample's standard, a standard's samples)
// by pointer: when a later step deletes one of them, the older steps are pointed at its copy,
// which becomes the live record again when that step is undone; when anything else deletes one,
// the older steps forget it. Owned by the collections, which clear it when the document is
// replaced. User-interface thread only.
#pragma once

#include "collections/collections.h"

#include <cstddef>
#include <deque>
#include <memory>

class UndoStack {
public:
    static constexpr size_t kDepth = 20;  // steps kept; the oldest goes first

    explicit UndoStack(Collections& c);
    ~UndoStack();
    UndoStack(const UndoStack&) = delete;
    UndoStack& operator=(const UndoStack&) = delete;

    // Collections::delete_node, with an undo step for a standard, sample or spectrum (recipes and
    // the colorants database are deleted without one). False when refused.
    bool delete_node(const NodeHeader* node);
    // Collections::move_to_standards, with one undo step for every sample moved.
    Measurement* move_to_standards();
    // Collections::link_current, with an undo step when the link changed.
    LinkResult link_current();

    // Puts back what the newest step took away and marks the document modified; false when there
    // is no step.
    bool undo();
    bool can_undo() const { return !steps_.empty(); }
    size_t size() const { return steps_.size(); }
    void clear();

    // Internal (Collections): `m` is deleted outside the steps; the steps forget it.
    void forget(const Measurement* m);

private:
    struct Taken;
    struct TakenSpectrum;
    struct Step;

    void push(std::unique_ptr<Step> step);
    // A copy of `m` with all it knows to put it back; the older steps are pointed at the copy.
    bool take(Measurement* m, Taken& out);
    void put_back(Taken& t);
    void put_back(TakenSpectrum& t);
    // Gives `m` (held) the sequence that makes it child `index` of its parent's measurements and
    // returns where its item goes.
    ItemPlace order_among_siblings(Measurement* m, size_t index);
    void announce_with_children(Measurement& m, const ItemPlace& place);
    void retarget(const Measurement* from, Measurement* to);

    Collections& c_;
    std::deque<std::unique_ptr<Step>> steps_;
};
