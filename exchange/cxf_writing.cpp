#include "exchange/cxf_writing.h"

#include "collections/collections.h"
#include "measure/grid.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

bool excluded(const Measurement* m)
{
    return m->no_export != 0;
}

class Selector {
public:
    explicit Selector(CxfSelection& out) : out_(out) {}

    // Adds `m` to `group` unless it is excluded or chosen already.
    void take(CxfGroup& group, Measurement* m)
    {
        if (m && !excluded(m) && chosen_.insert(m).second)
            group.push_back(m);
    }
    bool chosen(const Measurement* m) const { return chosen_.count(m) != 0; }

    void push(CxfGroup&& group)
    {
        if (!group.empty())
            out_.groups.push_back(std::move(group));
    }

    void alone(Measurement* m)
    {
        CxfGroup g;
        take(g, m);
        push(std::move(g));
    }

    // A standard and all its samples of `samples` not chosen yet, in list order.
    void with_samples(Measurement* standard)
    {
        CxfGroup g;
        take(g, standard);
        if (const auto it = by_standard_.find(standard); it != by_standard_.end())
            for (Measurement* s : it->second)
                take(g, s);
        push(std::move(g));
    }

    void index_samples(NodeRange<Measurement> samples)
    {
        for (Measurement* s : samples)
            if (s->linked_standard)
                by_standard_[s->linked_standard].push_back(s);
    }

    // Each sample of `samples` not chosen yet that has a standard opens a group of the standard
    // and its samples.
    void groups_of(NodeRange<Measurement> samples)
    {
        for (Measurement* s : samples)
            if (!chosen(s) && !excluded(s) && s->linked_standard)
                with_samples(s->linked_standard);
    }

    // The samples of `samples` that are written without their standard, each alone.
    void loose(NodeRange<Measurement> samples)
    {
        for (Measurement* s : samples)
            if (!s->linked_standard || excluded(s->linked_standard))
                alone(s);
    }

    void each(NodeRange<Measurement> list)
    {
        for (Measurement* m : list)
            alone(m);
    }

private:
    CxfSelection& out_;
    std::unordered_set<const Measurement*> chosen_;
    std::unordered_map<const Measurement*, std::vector<Measurement*>> by_standard_;
};

} // namespace

bool cxf_select(const Collections& collections, const NodeHeader* what, bool with_standards, CxfOrder order,
                CxfSelection& out)
{
    out = CxfSelection{};
    Selector s(out);
    const bool v3 = order == CxfOrder::Version3;
    if (!what) {
        s.index_samples(collections.samples());
        if (v3) {
            s.loose(collections.samples());
            for (Measurement* standard : collections.standards())
                s.with_samples(standard);
        } else {
            s.groups_of(collections.samples());
            s.each(collections.standards());
            s.each(collections.samples());
        }
    } else if (what == &collections.standards_root() || what == &collections.samples_root()) {
        const NodeRange<Measurement> list(*what);
        if (with_standards) {
            s.index_samples(list);
            if (v3)
                s.loose(list);
            s.groups_of(list);
        }
        s.each(list);
    } else if (what->kind == MeasurementKind::Standard || what->kind == MeasurementKind::Sample) {
        auto* m = reinterpret_cast<Measurement*>(const_cast<NodeHeader*>(what));
        CxfGroup g;
        if (!excluded(m)) {
            if (m->header.kind == MeasurementKind::Sample && with_standards)
                s.take(g, m->linked_standard);
            s.take(g, m);
        }
        s.push(std::move(g));
    } else {
        return false;
    }
    for (const CxfGroup& g : out.groups)
        for (const Measurement* m : g) {
            ++out.measurements;
            out.points += static_cast<size_t>(std::clamp(m->spectrum_count(), 0, kMaxSpectra)) *
                          static_cast<size_t>(grid_of(*m).points());
        }
    return true;
}
