/*
 * Keeps undo steps for deleting a standard, sample or spectrum, moving selected samples to the
 * standards, and linking a sample. Each command first takes a private copy of what it will remove,
 * with its spectra, recipes, list and sibling positions, selection positions, current spectra and
 * links; it then lets the collections delete the original and pushes the step. undo pops the
 * newest step and replays it in reverse: a lost spectrum, then a link, then a move's created
 * standards, taken measurements and standards order. Every pointer a step holds to another
 * measurement is reachable through each_reference, so retarget and forget can rewrite them all in
 * place.
 */
#include "collections/undo_stack.h"

#include "base/encoding.h"
#include "base/log.h"
#include "recipe/recipe.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Counts are clamped before they serve as loop bounds and indices, so a negative count gives no
// passes and a larger one stops at kMaxSpectra.
int spectrum_count(const Measurement& m)
{
    return std::clamp(m.spectrum_count(), 0, kMaxSpectra);
}

int recipe_count(const Measurement& m)
{
    return std::clamp(m.recipe_count(), 0, kMaxRecipes);
}

std::string utf8_name(const NodeHeader& h)
{
    return utf16_to_utf8(name_view(h.name));
}

// Releases a private copy; its recipes give their colorants' uses back first.
void free_copy(Measurement* m)
{
    // A null copy, as left by a failed measurement_copy, is ignored.
    if (!m)
        return;
    // The last recipe is deleted on each pass until the count is zero, and only then is the
    // measurement itself freed.
    while (m->recipe_count() > 0)
        recipe_delete(m->recipes[recipe_count(*m) - 1]);
    MeasurementDeleter{}(m);
}

// Lets CopyPtr free a copy with its recipes, so an early return from take drops a half-built copy.
struct CopyDeleter {
    void operator()(Measurement* m) const { free_copy(m); }
};
using CopyPtr = std::unique_ptr<Measurement, CopyDeleter>;

// Position of `node` in the list of `head`; the list's length when it is not there.
size_t position_in(const NodeHeader& head, const NodeHeader* node)
{
    size_t i = 0;
    // Counts entries from head.next until it meets `node` or comes round to the head: for a node
    // that is third in the list the result is 2.
    for (const NodeHeader* at = head.next; at != &head && at != node; at = at->next)
        ++i;
    return i;
}

// Puts `node` into the list of `head` so that it is entry `index` (or last).
void insert_at(NodeHeader& head, NodeHeader& node, size_t index)
{
    NodeHeader* before = head.next;
    // The walk stops at the head when `index` is past the end; inserting before the head then
    // makes `node` the last entry. Index 0 makes it the first.
    for (size_t i = 0; i < index && before != &head; ++i)
        before = before->next;
    node.next = before;
    node.previous = before->previous;
    before->previous->next = &node;
    before->previous = &node;
}

// A copy of spectrum `s` appended to `to`, with what spectrum_add leaves behind: its modified
// flag and its fluorescent part.
SpectrumRecord* copy_spectrum(Measurement& to, const SpectrumRecord& s)
{
    // A null result means the spectrum could not be added, and callers treat it as out of memory.
    SpectrumRecord* copy = spectrum_add(to, -1, &s);
    if (!copy)
        return nullptr;
    copy->header.modified = s.header.modified;
    copy->work_buffer = s.work_buffer;
    return copy;
}

} // namespace

// A measurement taken out of the collections, with its place.
struct UndoStack::Taken {
    CopyPtr copy;                  // with its spectra and recipes
    bool standard = false;
    Measurement* linked = nullptr;  // the standard a sample was linked to
    // Whether its item sat under its standard's item; put_back honours it only when the
    // measurement still has a standard to sit under.
    bool nested = false;
    size_t list_index = 0;     // in the standards or samples list
    size_t sibling_index = 0;  // among the measurements under its parent's item
    // Stored back into the measurement's Place by put_back.
    TristimulusMethod stated = TristimulusMethod::Unstated;
    std::vector<std::pair<size_t, int>> selected;          // position in the selection, spectrum
    std::vector<std::pair<size_t, int>> recipes_selected;  // position in the recipe selection, recipe
    // -1 when none of its spectra was current; otherwise an index into its spectra.
    int current_standard = -1;  // spectrum that was the current standard
    int current_sample = -1;
    std::vector<Measurement*> samples;  // of a standard: the samples linked to it, in item order
    // Parallel to samples, 1 where that sample's item sat under this standard.
    std::vector<char> samples_nested;
    std::vector<int32_t> samples_modified;  // their modified flags before they were unlinked
};

// A spectrum taken out of its measurement.
struct UndoStack::TakenSpectrum {
    Measurement* owner = nullptr;
    // Index of the spectrum among the owner's spectra, where it is added back.
    int index = 0;
    CopyPtr holder;  // a copy of the owner holding only the copy of the spectrum
    // Empty when the spectrum was not in the selection.
    std::optional<size_t> selected;
    bool current_standard = false;
    bool current_sample = false;
    // Recipe indices, not pointers; put_back checks each is still in range.
    std::vector<int> substrate_of;  // recipes of the owner whose substrate it was
    int32_t owner_modified = 0;
};

// A step fills only the part its command needs: one Taken for a measurement deletion, spectrum for
// a spectrum deletion, created, taken and standards_order for a move, and sample with the fields
// after it for a link.
struct UndoStack::Step {
    std::vector<Taken> taken;  // in the order they went
    std::optional<TakenSpectrum> spectrum;
    std::vector<Measurement*> created;          // standards a move created
    std::vector<Measurement*> standards_order;  // the standards before a move sorted them
    // A link or unlink: the sample and where it was.
    Measurement* sample = nullptr;
    Measurement* standard_before = nullptr;
    bool nested_before = false;
    size_t sibling_before = 0;
    int32_t modified_before = 0;

    // Hands each measurement pointer to `f` by reference, null ones included, so `f` can rewrite
    // it; the owned copies in taken are not visited.
    template <typename F>
    void each_reference(F f)
    {
        for (Taken& t : taken) {
            f(t.linked);
            for (Measurement*& s : t.samples)
                f(s);
        }
        if (spectrum)
            f(spectrum->owner);
        for (Measurement*& m : created)
            f(m);
        for (Measurement*& m : standards_order)
            f(m);
        f(sample);
        f(standard_before);
    }
};

UndoStack::UndoStack(Collections& c) : c_(c) {}

// Defined here, where Step, Taken and TakenSpectrum are complete, because destroying the deque of
// unique_ptr<Step> needs their full types.
UndoStack::~UndoStack() = default;

void UndoStack::clear()
{
    // Dropping the steps frees their copies through CopyDeleter.
    steps_.clear();
}

void UndoStack::push(std::unique_ptr<Step> step)
{
    // With kDepth at 20, the twenty-first push drops the oldest step.
    steps_.push_back(std::move(step));
    while (steps_.size() > kDepth)
        steps_.pop_front();
}

void UndoStack::retarget(const Measurement* from, Measurement* to)
{
    for (auto& step : steps_)
        step->each_reference([&](Measurement*& m) {
            if (m == from)
                m = to;
        });
}

void UndoStack::forget(const Measurement* m)
{
    // Steps that named `m` now hold null, which the holds and is_standard_here checks in put_back
    // and undo then pass over.
    retarget(m, nullptr);
}

// ---- taking --------------------------------------------------------------------------------

bool UndoStack::take(Measurement* m, Taken& t)
{
    // at() requires `m` to have a place in the collections.
    const Collections::Place& place = c_.places_.at(m);
    // measurement_copy gives the copy without spectra or recipes; they are added below, and any
    // failure returns with the copy freed.
    CopyPtr copy(measurement_copy(*m).release());
    if (!copy)
        return false;
    for (int i = 0; i < spectrum_count(*m); ++i)
        if (!copy_spectrum(*copy, *m->spectra[i]))
            return false;
    // Each recipe's substrate is remapped from the original's spectrum to the copy's spectrum at
    // the same index; one not found among the spectra stays null.
    for (int j = 0; j < recipe_count(*m); ++j) {
        const Recipe* source = m->recipes[j];
        Recipe* r = recipe_create(*copy, source);
        if (!r)
            return false;
        r->header.modified = source->header.modified;
        r->substrate = nullptr;
        for (int i = 0; i < spectrum_count(*m); ++i)
            if (source->substrate == m->spectra[i])
                r->substrate = copy->spectra[i];
    }
    // The flag is copied once the spectra and recipes are in place.
    copy->header.modified = m->header.modified;

    t.standard = place.standard;
    t.linked = m->linked_standard;
    t.nested = place.nested;
    t.stated = place.stated;
    const NodeHeader* parent = c_.parent_of(*m);
    // A standard's item order is its list order, so both indices are the same.
    if (t.standard) {
        t.list_index = t.sibling_index = position_in(c_.standards_, &m->header);
    } else {
        t.list_index = position_in(c_.samples_, &m->header);
        // Counts the samples under the same parent with a lower sequence: if two of them come
        // earlier under its standard, it is sibling 2.
        t.sibling_index = 0;
        for (const Measurement* s : c_.samples())
            if (c_.places_.at(s).sequence < place.sequence && c_.parent_of(*s) == parent)
                ++t.sibling_index;
    }
    for (int i = 0; i < spectrum_count(*m); ++i) {
        const SpectrumRecord* s = m->spectra[i];
        // Pairs of selection position and spectrum index, so put_back can reinsert each spectrum
        // where it stood.
        if (s->header.selected)
            t.selected.emplace_back(position_in(c_.selection_, &s->header), i);
        if (c_.current_standard() == s)
            t.current_standard = i;
        if (c_.current_sample() == s)
            t.current_sample = i;
    }
    for (int j = 0; j < recipe_count(*m); ++j)
        if (m->recipes[j]->header.selected)
            t.recipes_selected.emplace_back(position_in(c_.recipe_selection_, &m->recipes[j]->header), j);
    if (t.standard) {
        std::vector<Measurement*> linked;
        for (Measurement* s : c_.samples())
            if (s->linked_standard == m)
                linked.push_back(s);
        // Sorted by sequence so the samples are relinked in their item order.
        std::sort(linked.begin(), linked.end(), [this](const Measurement* a, const Measurement* b) {
            return c_.places_.at(a).sequence < c_.places_.at(b).sequence;
        });
        for (Measurement* s : linked) {
            t.samples.push_back(s);
            t.samples_nested.push_back(c_.places_.at(s).nested ? 1 : 0);
            t.samples_modified.push_back(s->header.modified);
        }
    }
    t.copy = std::move(copy);
    // The copy stands for the measurement from now on.
    retarget(m, t.copy.get());
    return true;
}

bool UndoStack::delete_node(const NodeHeader* node)
{
    // A null node is refused.
    if (!node)
        return false;
    auto* target = const_cast<NodeHeader*>(node);  // held here when the checks below pass
    if (node->kind == MeasurementKind::Standard || node->kind == MeasurementKind::Sample) {
        auto* m = reinterpret_cast<Measurement*>(target);
        // A measurement the collections do not hold is refused before anything changes.
        if (!c_.holds(m))
            return false;
        auto step = std::make_unique<Step>();
        step->taken.emplace_back();
        // When the copy fails, the deletion still goes ahead, only without an undo step.
        if (!take(m, step->taken.back())) {
            log_printf("main: out of memory, the deletion of '%s' cannot be undone\n", utf8_name(m->header).c_str());
            step.reset();
        }
        // The copy is made first because it is taken from the original, and take has already
        // pointed the older steps at the copy.
        c_.delete_measurement(m);
        if (step)
            push(std::move(step));
        return true;
    }
    if (node->kind == MeasurementKind::Spectrum) {
        auto* s = reinterpret_cast<SpectrumRecord*>(target);
        Measurement* owner = s->header.owner;
        if (!c_.holds(owner))
            return false;
        auto step = std::make_unique<Step>();
        TakenSpectrum& t = step->spectrum.emplace();
        t.owner = owner;
        t.index = 0;
        // If `s` is not among the owner's spectra, the index ends at the count.
        while (t.index < spectrum_count(*owner) && owner->spectra[t.index] != s)
            ++t.index;
        // The holder starts without spectra; copy_spectrum below gives it exactly one, which
        // put_back checks.
        t.holder.reset(measurement_copy(*owner).release());
        if (s->header.selected)
            t.selected = position_in(c_.selection_, &s->header);
        t.current_standard = c_.current_standard() == s;
        t.current_sample = c_.current_sample() == s;
        t.owner_modified = owner->header.modified;
        for (int j = 0; j < recipe_count(*owner); ++j)
            if (owner->recipes[j]->substrate == s)
                t.substrate_of.push_back(j);
        // A missing holder or a failed spectrum copy drops the step, but the spectrum is deleted
        // all the same.
        if (!t.holder || !copy_spectrum(*t.holder, *s)) {
            log_printf("main: out of memory, the deletion of spectrum '%s' cannot be undone\n",
                       utf8_name(s->header).c_str());
            step.reset();
        }
        c_.delete_spectrum(s);
        if (step)
            push(std::move(step));
        return true;
    }
    // Recipes, the colorants database and other kinds go to the collections without a step.
    return c_.delete_node(node);
}

Measurement* UndoStack::move_to_standards()
{
    // As Collections::move_to_standards, keeping each sample that goes and each standard made.
    auto step = std::make_unique<Step>();
    // Snapshot of the standards' order before the new standards are sorted in.
    step->standards_order.assign(c_.standards().begin(), c_.standards().end());
    Measurement* last = nullptr;
    bool moved = false;
    bool undoable = true;
    // Every pass removes the front spectrum from the selection, deletes its sample, or breaks, so
    // the loop ends.
    while (SpectrumRecord* s = c_.selection().front()) {
        Measurement* sample = s->header.owner;
        if (!c_.holds(sample) || sample->header.kind != MeasurementKind::Sample) {
            c_.selection_remove(s);
            continue;
        }
        // A standard of this name that exists already is not recorded in created, so neither a
        // failed copy nor undo deletes it.
        const bool existed = c_.find_standard(name_view(sample->header.name)) != nullptr;
        bool complete = false;
        Measurement* standard = c_.create_measurement(sample, MeasurementKind::Standard, nullptr, &complete);
        if (!standard || !complete) {
            // The sample stays as it is; a partial copy would lose what it could not take.
            log_printf("main: '%s' not moved to the standards: out of memory\n", utf8_name(sample->header).c_str());
            if (standard && !existed)
                c_.delete_measurement(standard);
            break;
        }
        if (!existed)
            step->created.push_back(standard);
        Taken t;
        // After the first failed take, undoable stays false and no further copies are attempted.
        if (undoable && take(sample, t)) {
            step->taken.push_back(std::move(t));
        } else if (undoable) {
            log_printf("main: out of memory, moving '%s' cannot be undone\n", utf8_name(sample->header).c_str());
            undoable = false;
        }
        c_.delete_measurement(sample);
        last = standard;
        moved = true;
    }
    // Sorting and closing the run happen even when nothing moved.
    c_.sort_standards();
    c_.close_run();
    // When nothing moved, the step is dropped without being pushed.
    if (moved) {
        c_.mark_modified();
        if (undoable)
            push(std::move(step));
        else
            clear();  // the steps before may name what went without a copy
    }
    if (last && c_.observer_)
        c_.observer_->item_selected(last->header);
    return last;
}

LinkResult UndoStack::link_current()
{
    const SpectrumRecord* s = c_.current_sample();
    Measurement* sample = s ? s->header.owner : nullptr;
    auto step = std::make_unique<Step>();
    // Records the link, the nesting, the modified flag and the sibling index the same way take
    // does.
    if (c_.holds(sample)) {
        step->sample = sample;
        step->standard_before = sample->linked_standard;
        step->nested_before = c_.places_.at(sample).nested;
        step->modified_before = sample->header.modified;
        const NodeHeader* parent = c_.parent_of(*sample);
        const uint64_t sequence = c_.places_.at(sample).sequence;
        for (const Measurement* other : c_.samples())
            if (c_.places_.at(other).sequence < sequence && c_.parent_of(*other) == parent)
                ++step->sibling_before;
    }
    const LinkResult result = c_.link_current();
    // A step is pushed for every result but Refused; if no held sample was current, it carries
    // nothing and undoing it only marks the document modified.
    if (result != LinkResult::Refused)
        push(std::move(step));
    return result;
}

// ---- putting back --------------------------------------------------------------------------

ItemPlace UndoStack::order_among_siblings(Measurement* m, size_t index)
{
    const NodeHeader* parent = c_.parent_of(*m);
    std::vector<Measurement*> siblings;
    // For a standard, every standard is renumbered in list order, and the index is not used.
    if (c_.places_.at(m).standard) {
        for (Measurement* s : c_.standards())
            siblings.push_back(s);  // their order is the list's, where m is already
    } else {
        for (Measurement* s : c_.samples())
            if (s != m && c_.parent_of(*s) == parent)
                siblings.push_back(s);
        std::sort(siblings.begin(), siblings.end(), [this](const Measurement* a, const Measurement* b) {
            return c_.places_.at(a).sequence < c_.places_.at(b).sequence;
        });
        // An index past the end puts `m` last: index 5 among 3 other siblings makes it the fourth.
        siblings.insert(siblings.begin() + static_cast<long>(std::min(index, siblings.size())), m);
    }
    // Fresh sequences from next_sequence_ make the sequence order match the vector, for `m` and
    // every sibling.
    for (Measurement* s : siblings)
        c_.places_.at(s).sequence = c_.next_sequence_++;

    const auto at = std::find(siblings.begin(), siblings.end(), m);
    // The item goes after the previous sibling's item; the first one goes first under the list
    // head, or, under a standard, after its last recipe, else after its last spectrum.
    if (at != siblings.begin())
        return {parent, Placement::After, &(*(at - 1))->header};
    if (parent->kind == MeasurementKind::ListHead)
        return {parent, Placement::First, nullptr};
    // Under a standard its measurements follow its spectra and recipes.
    const auto* standard = reinterpret_cast<const Measurement*>(parent);
    if (recipe_count(*standard) > 0)
        return {parent, Placement::After, &standard->recipes[recipe_count(*standard) - 1]->header};
    if (spectrum_count(*standard) > 0)
        return {parent, Placement::After, &standard->spectra[spectrum_count(*standard) - 1]->header};
    return {parent, Placement::First, nullptr};
}

void UndoStack::announce_with_children(Measurement& m, const ItemPlace& place)
{
    // The measurement's item is announced before those of its spectra and recipes, whose places
    // are found under it.
    m.header.tree_item = c_.announce_added(m.header, place);
    for (int i = 0; i < spectrum_count(m); ++i)
        m.spectra[i]->header.tree_item = c_.announce_added(m.spectra[i]->header, c_.spectrum_place(m, m.spectra[i]));
    for (int j = 0; j < recipe_count(m); ++j)
        m.recipes[j]->header.tree_item = c_.announce_added(m.recipes[j]->header, c_.recipe_place(m, m.recipes[j]));
}

namespace {

// Puts `node` into a selection list at `position`, as selection_add would at the end.
template <typename Record>
void select_at(NodeHeader& list, Record* r, size_t position)
{
    // The positions are restored in ascending order, so each insertion lands where the entry stood
    // among those already back.
    r->header.selected = 1;
    insert_at(list, r->header, position);
}

} // namespace

void UndoStack::put_back(Taken& t)
{
    // From here on the collections hold the record, and the step no longer frees it.
    Measurement* m = t.copy.release();
    NodeHeader& h = m->header;
    // Only a sample is linked again, and only to a standard the collections still hold.
    m->linked_standard = !t.standard && c_.is_standard_here(t.linked) ? t.linked : nullptr;
    const bool nested = t.nested && m->linked_standard;
    // Goes in at its old list index, or last when the list has grown shorter.
    insert_at(t.standard ? c_.standards_ : c_.samples_, h, t.list_index);
    // Its sequence is set next by order_among_siblings.
    c_.places_[m] = Collections::Place{0, nested, t.standard, t.stated};
    if (t.standard)
        c_.index_add(m);
    announce_with_children(*m, order_among_siblings(m, t.sibling_index));

    // Ascending positions, so each selection entry is reinserted where it stood relative to those
    // already back.
    std::sort(t.selected.begin(), t.selected.end());
    for (const auto& [position, i] : t.selected)
        if (i < spectrum_count(*m))
            select_at(c_.selection_, m->spectra[i], position);
    std::sort(t.recipes_selected.begin(), t.recipes_selected.end());
    for (const auto& [position, j] : t.recipes_selected)
        if (j < recipe_count(*m))
            select_at(c_.recipe_selection_, m->recipes[j], position);
    // The current spectra come back unless others have been chosen meanwhile.
    if (t.current_standard >= 0 && t.current_standard < spectrum_count(*m) && !c_.current_standard())
        c_.set_current_standard(m->spectra[t.current_standard]);
    if (t.current_sample >= 0 && t.current_sample < spectrum_count(*m) && !c_.current_sample())
        c_.set_current_sample(m->spectra[t.current_sample]);
    c_.refresh(&h);
    for (int i = 0; i < spectrum_count(*m); ++i)
        c_.refresh(&m->spectra[i]->header);
    for (int j = 0; j < recipe_count(*m); ++j)
        c_.refresh(&m->recipes[j]->header);

    // A standard's samples are linked again, back under its item when they sat there.
    for (size_t k = 0; k < t.samples.size(); ++k) {
        Measurement* s = t.samples[k];
        // Skips samples that are gone, are no longer samples, or were linked to another standard
        // in the meantime.
        if (!c_.holds(s) || s->header.kind != MeasurementKind::Sample || s->linked_standard)
            continue;
        s->linked_standard = m;
        s->header.modified = t.samples_modified[k];
        if (t.samples_nested[k]) {
            c_.places_.at(s).nested = true;
            c_.move_item(*s, h);
        }
    }
}

void UndoStack::put_back(TakenSpectrum& t)
{
    Measurement* owner = t.owner;
    if (!c_.holds(owner) || !t.holder || t.holder->spectrum_count() != 1)
        return;  // its measurement has gone for good
    // The spectrum goes back at its old index in the owner.
    SpectrumRecord* s = c_.add_spectrum(*owner, t.index, t.holder->spectra[0]);
    if (!s)
        return;
    s->header.modified = t.holder->spectra[0]->header.modified;
    owner->header.modified = t.owner_modified;
    s->work_buffer = t.holder->spectra[0]->work_buffer;
    // A substrate is restored only where the recipe still exists and has none now.
    for (int j : t.substrate_of)
        if (j < recipe_count(*owner) && !owner->recipes[j]->substrate)
            owner->recipes[j]->substrate = s;
    if (t.selected) {
        select_at(c_.selection_, s, *t.selected);
        c_.refresh(&s->header);
    }
    if (t.current_standard && !c_.current_standard())
        c_.set_current_standard(s);
    if (t.current_sample && !c_.current_sample())
        c_.set_current_sample(s);
}

bool UndoStack::undo()
{
    if (steps_.empty())
        return false;
    // The step is taken off the stack before it is replayed.
    std::unique_ptr<Step> step = std::move(steps_.back());
    steps_.pop_back();

    if (step->spectrum)
        put_back(*step->spectrum);

    // The sample's item is removed and announced again, so it reappears under its old parent at
    // its old sibling index.
    if (Measurement* sample = step->sample; c_.holds(sample)) {
        // The sample goes back to the standard it was linked to (or none), at its old place.
        Collections::Place& place = c_.places_.at(sample);
        // The old standard may be none, or may no longer be a standard here; the sample is then
        // left unlinked.
        sample->linked_standard = c_.is_standard_here(step->standard_before) ? step->standard_before : nullptr;
        place.nested = step->nested_before && sample->linked_standard;
        sample->header.modified = step->modified_before;
        if (c_.observer_)
            c_.observer_->item_removed(sample->header);
        announce_with_children(*sample, order_among_siblings(sample, step->sibling_before));
        c_.refresh(&sample->header);
        for (int i = 0; i < spectrum_count(*sample); ++i)
            c_.refresh(&sample->spectra[i]->header);
        for (int j = 0; j < recipe_count(*sample); ++j)
            c_.refresh(&sample->recipes[j]->header);
    }

    // A move: the standards it made go, the samples come back, the standards regain their order.
    for (auto it = step->created.rbegin(); it != step->created.rend(); ++it)
        if (c_.is_standard_here(*it))
            c_.delete_measurement(*it);
    // Put back in the reverse of the order they were taken, so each list index refers to the list
    // as it was when that measurement went: with samples A and B at 0 and 1, both were taken at
    // index 0, so B goes back first at 0, then A at 0, giving A, B.
    for (auto it = step->taken.rbegin(); it != step->taken.rend(); ++it)
        put_back(*it);
    if (!step->standards_order.empty()) {
        std::vector<Measurement*> order;
        // Standards from the snapshot that are still held come first, each once, in their old
        // order.
        for (Measurement* m : step->standards_order)
            if (c_.is_standard_here(m) && std::find(order.begin(), order.end(), m) == order.end())
                order.push_back(m);
        for (Measurement* m : c_.standards())  // made since, or put back from a copy: after them
            if (std::find(order.begin(), order.end(), m) == order.end())
                order.push_back(m);
        // The list is emptied and rebuilt in this order, each standard getting a new sequence.
        list_init(c_.standards_);
        for (Measurement* m : order) {
            list_append(c_.standards_, m->header);
            c_.places_.at(m).sequence = c_.next_sequence_++;
        }
        if (c_.observer_)
            c_.observer_->children_reordered(c_.standards_);
    }
    // Every undo marks the document modified, whatever the step held.
    c_.mark_modified();
    return true;
}
