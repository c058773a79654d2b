// Commands that move measurements between the collections and copy them out.
#include "collections/collections.h"

#include "base/encoding.h"
#include "base/log.h"
#include "collections/clipboard_table.h"
#include "measure/grid.h"

#include <vector>

Measurement* Collections::move_to_standards()
{
    Measurement* last = nullptr;
    bool moved = false;
    while (SpectrumRecord* s = selection().front()) {
        Measurement* sample = s->header.owner;
        if (!holds(sample) || sample->header.kind != MeasurementKind::Sample) {
            selection_remove(s);
            continue;
        }
        bool complete = false;
        Measurement* standard = create_measurement(sample, MeasurementKind::Standard, nullptr, &complete);
        if (!standard || !complete) {
            // The sample stays as it is; a partial copy would lose what it could not take.
            log_printf("main: '%s' not moved to the standards: out of memory\n",
                       utf16_to_utf8(name_view(sample->header.name)).c_str());
            if (standard)
                delete_measurement(standard);
            break;
        }
        // A standard of that name existed: the sample goes without being copied.
        delete_measurement(sample);
        last = standard;
        moved = true;
    }
    sort_standards();
    close_run();
    if (moved)
        mark_modified();
    if (last && observer_)
        observer_->item_selected(last->header);
    return last;
}

Measurement* Collections::copy_to_samples(Measurement* m)
{
    if (!holds(m))
        return nullptr;
    Measurement* linked = m->header.kind == MeasurementKind::Standard ? m : nullptr;
    Measurement* sample = create_measurement(m, MeasurementKind::Sample, linked);
    if (!sample)
        return nullptr;
    if (observer_)
        observer_->item_selected(sample->header);
    mark_modified();
    return sample;
}

std::u16string Collections::clipboard_text(const SpectrumRecord& clicked) const
{
    std::vector<const SpectrumRecord*> columns(selection().begin(), selection().end());
    if (!clicked.header.selected)
        columns.push_back(&clicked);
    const Measurement* owner = clicked.header.owner;
    return clipboard_table(owner ? grid_of(*owner) : WavelengthGrid{}, columns);
}
