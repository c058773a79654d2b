// Sorting the standards and finding measurements by name.
#include "collections/collections.h"

#include "base/host_services.h"
#include "base/product.h"
#include "base/text_case.h"

#include <algorithm>
#include <vector>

void Collections::sort_standards()
{
    // Natural name order, equal names in their order. The repeated exchange of neighbours that
    // defines the order is an insertion sort; natural_compare is a total preorder, so any stable
    // sort gives the same sequence, here in O(n log n).
    std::vector<Measurement*> order(standards().begin(), standards().end());
    std::stable_sort(order.begin(), order.end(), [](const Measurement* a, const Measurement* b) {
        return natural_compare(name_view(a->header.name), name_view(b->header.name)) < 0;
    });
    list_init(standards_);
    for (Measurement* m : order) {
        list_append(standards_, m->header);
        places_.at(m).sequence = next_sequence_++;
    }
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
    if (!found) {
        host().message_box("Эталон не найден\r\nПроверьте имя эталона", kProductName, MessageIcon::Error,
                           MessageButtons::Ok);
        return nullptr;
    }
    // Finding a standard that is current already keeps it current.
    SpectrumRecord* first = found->spectrum_count > 0 ? found->spectra[0] : nullptr;
    if (first)
        select(first, ClickKeys{}, false);
    if (observer_)
        observer_->item_selected(first ? first->header : found->header);
    return found;
}
