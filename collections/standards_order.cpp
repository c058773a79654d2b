// Sorting the standards and finding measurements by name.
#include "collections/collections.h"

#include "base/text_catalogue.h"
#include "base/text_case.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

void Collections::sort_standards()
{
    // Natural name order, equal names in their order. The repeated exchange of neighbours that
    // defines the order is an insertion sort; natural_compare is a total preorder, so any stable
    // sort gives the same sequence, here in O(n log n).
    //
    // The records lie kilobytes apart, and following the list from record to record waits for
    // memory at every step. The list order is read from the places instead (a standard's
    // sequence is its list position), and each record is touched twice, with independent loads
    // and stores: once to copy its name beside the others, once to write its links.
    struct Key {
        size_t offset, length;
        size_t from;  // position in the list before sorting
    };
    std::vector<std::pair<uint64_t, Measurement*>> in_list;
    for (const auto& [m, place] : places_)
        if (place.standard)
            in_list.emplace_back(place.sequence, const_cast<Measurement*>(m));
    std::sort(in_list.begin(), in_list.end());
    const size_t n = in_list.size();
    std::vector<Measurement*> before(n);
    for (size_t i = 0; i < n; ++i)
        before[i] = in_list[i].second;
    std::u16string names;
    std::vector<Key> keys;
    keys.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const std::u16string_view name = name_view(before[i]->header.name);
        keys.push_back({names.size(), name.size(), i});
        names += name;
    }
    const std::u16string_view all = names;
    const auto less = [all](const Key& a, const Key& b) {
        return natural_compare(all.substr(a.offset, a.length), all.substr(b.offset, b.length)) < 0;
    };
    // Files are mostly written in name order: then the order stands as it is, in n - 1 compares.
    if (std::is_sorted(keys.begin(), keys.end(), less)) {
        if (observer_)
            observer_->children_reordered(standards_);
        return;
    }
    std::stable_sort(keys.begin(), keys.end(), less);
    std::vector<NodeHeader*> sorted(n);
    std::vector<size_t> rank(n);
    for (size_t k = 0; k < n; ++k) {
        sorted[k] = &before[keys[k].from]->header;
        rank[keys[k].from] = k;
    }
    for (size_t i = 0; i < n; ++i) {
        const size_t k = rank[i];
        NodeHeader& h = before[i]->header;
        h.previous = k > 0 ? sorted[k - 1] : &standards_;
        h.next = k + 1 < n ? sorted[k + 1] : &standards_;
        places_.at(before[i]).sequence = next_sequence_ + k;
    }
    if (n > 0) {
        standards_.next = sorted.front();
        standards_.previous = sorted.back();
    }
    next_sequence_ += n;
    if (observer_)
        observer_->children_reordered(standards_);
}

Measurement* Collections::find_by_name(std::u16string_view text)
{
    Measurement* found = nullptr;
    const bool after_sample = last_match_ && last_match_->header.kind == MeasurementKind::Sample;
    if (!after_sample) {
        const NodeHeader* at = last_match_ ? last_match_->header.next : standards_.next;
        for (; at != &standards_ && !found; at = at->next)
            if (find_ignoring_case(name_view(at->name), text) != std::u16string_view::npos)
                found = reinterpret_cast<Measurement*>(const_cast<NodeHeader*>(at));
    }
    if (!found) {
        const NodeHeader* at = after_sample ? last_match_->header.next : samples_.next;
        for (; at != &samples_ && !found; at = at->next)
            if (name_view(at->name).find(text) != std::u16string_view::npos)
                found = reinterpret_cast<Measurement*>(const_cast<NodeHeader*>(at));
    }
    last_match_ = found;
    if (!found)
        return nullptr;
    // Finding a standard that is current already keeps it current.
    SpectrumRecord* first = found->spectrum_count() > 0 ? found->spectra[0] : nullptr;
    if (first)
        select(first, ClickKeys{}, false);
    if (observer_)
        observer_->item_selected(first ? first->header : found->header);
    return found;
}
