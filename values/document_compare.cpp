#include "values/document_compare.h"

#include "collections/document.h"
#include "colour/delta_e.h"
#include "colour/record_colour.h"
#include "measure/measurement.h"

#include <cmath>
#include <limits>
#include <map>
#include <string_view>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const SpectrumRecord* spectrum_named(const Measurement& m, std::u16string_view name)
{
    for (int i = 0; i < m.spectrum_count(); ++i)
        if (name_view(m.spectra[i]->header.name) == name)
            return m.spectra[i];
    return nullptr;
}

// The pair's two spectra: the first measurement's first, and the second's of that name or its
// first. Either is nullptr when a measurement has none.
std::pair<const SpectrumRecord*, const SpectrumRecord*> spectra_of(const Measurement& a, const Measurement& b)
{
    if (a.spectrum_count() == 0 || b.spectrum_count() == 0)
        return {nullptr, nullptr};
    const SpectrumRecord* first = a.spectra[0];
    const SpectrumRecord* same = spectrum_named(b, name_view(first->header.name));
    return {first, same ? same : b.spectra[0]};
}

Lab lab_of(const SpectrumRecord* s, const ColourConditions& cc)
{
    Lab lab{kNaN, kNaN, kNaN};
    if (!s || record_lab(s, lab, cc) != 1)
        return {kNaN, kNaN, kNaN};
    return lab;
}

ComparedRow one_sided(const Measurement& m, bool standard, ComparedIn found)
{
    ComparedRow row;
    row.name = std::u16string(name_view(m.header.name));
    row.standard = standard;
    row.found = found;
    row.de2000 = row.decmc = row.dl = row.da = row.db = kNaN;
    return row;
}

struct Side {
    std::vector<const Measurement*> list;
    std::vector<bool> paired;
};

template <typename Range>
Side side_of(const Range& range)
{
    Side s;
    for (const Measurement* m : range)
        s.list.push_back(m);
    s.paired.assign(s.list.size(), false);
    return s;
}

} // namespace

std::vector<ComparedRow> compare_documents(const Document& first, const Document& second)
{
    const ColourConditions cc_a = first.conditions(), cc_b = second.conditions();
    const Collections &ca = first.collections(), &cb = second.collections();
    Side sides[2][2] = {{side_of(ca.standards()), side_of(cb.standards())},
                        {side_of(ca.samples()), side_of(cb.samples())}};
    std::vector<ComparedRow> rows;
    for (int kind = 0; kind < 2; ++kind) {
        Side &a = sides[kind][0], &b = sides[kind][1];
        // The second document's measurements of each name, in order, taken one by one.
        std::map<std::u16string_view, std::vector<size_t>> waiting;
        for (size_t j = b.list.size(); j-- > 0;)
            waiting[name_view(b.list[j]->header.name)].push_back(j);
        for (size_t i = 0; i < a.list.size(); ++i) {
            auto it = waiting.find(name_view(a.list[i]->header.name));
            if (it == waiting.end() || it->second.empty())
                continue;
            const size_t j = it->second.back();
            it->second.pop_back();
            a.paired[i] = b.paired[j] = true;
            const auto [sa, sb] = spectra_of(*a.list[i], *b.list[j]);
            const Lab la = lab_of(sa, cc_a), lb = lab_of(sb, cc_b);
            ComparedRow row;
            row.name = std::u16string(name_view(a.list[i]->header.name));
            row.standard = kind == 0;
            row.de2000 = delta_e_2000(&la, &lb);
            row.decmc = delta_e_cmc(la, lb, cc_a.cmc);
            row.dl = lb.L - la.L;
            row.da = lb.a - la.a;
            row.db = lb.b - la.b;
            rows.push_back(std::move(row));
        }
    }
    for (int side = 0; side < 2; ++side)
        for (int kind = 0; kind < 2; ++kind) {
            const Side& s = sides[kind][side];
            for (size_t i = 0; i < s.list.size(); ++i)
                if (!s.paired[i])
                    rows.push_back(one_sided(*s.list[i], kind == 0,
                                             side == 0 ? ComparedIn::OnlyFirst : ComparedIn::OnlySecond));
        }
    return rows;
}
