// Current spectra, clicks in the tree, the selection lists and links between samples and
// standards.
#include "collections/collections.h"

#include "base/encoding.h"
#include "base/text_catalogue.h"
#include "base/settings.h"
#include "colour/display_colour.h"

#include <algorithm>
#include <cmath>
#include <vector>

const SpectrumRecord* matching_spectrum(const Measurement& standard, const SpectrumRecord& sample)
{
    // The count is clamped to 0..kMaxSpectra, so a negative count finds nothing and returns
    // nullptr, and an oversized count never reads past the spectra array.
    const int n = std::clamp(standard.spectrum_count(), 0, kMaxSpectra);
    for (int i = 0; i < n; ++i) {
        const SpectrumRecord* s = standard.spectra[i];
        if (s->geometry != sample.geometry)
            continue;
        // Single-angle spectra must also agree in angle within kNearZero; the negated comparison
        // also skips a NaN difference.
        if (s->geometry == TT_GEOMETRY_ANGLE && !(std::fabs(s->angle - sample.angle) < kNearZero))
            continue;
        return s;
    }
    // With no match at all, the standard's first spectrum stands in; nullptr only when it has no
    // spectra.
    return n > 0 ? standard.spectra[0] : nullptr;
}

namespace {

SpectrumRecord* first_spectrum(const Measurement& m)
{
    return m.spectrum_count() > 0 ? m.spectra[0] : nullptr;
}

} // namespace

const SpectrumRecord* Collections::current_standard() const
{
    return current_standard_;
}

void Collections::set_current_standard_listener(std::function<void(const SpectrumRecord*)> listener)
{
    // The listener is called at once with the present standard (possibly nullptr), so it starts in
    // step without waiting for a change.
    current_standard_listener_ = std::move(listener);
    if (current_standard_listener_)
        current_standard_listener_(current_standard_);
}

void Collections::forget_current_standard()
{
    // Unlike set_current_standard, this clears without refreshing any item and without the
    // equality check; only the listener hears of it.
    current_standard_ = nullptr;
    if (current_standard_listener_)
        current_standard_listener_(nullptr);
}

void Collections::set_current_standard(const SpectrumRecord* s)
{
    const SpectrumRecord* previous = current_standard();
    // Setting the same spectrum again is a no-op, so the listener is not called twice.
    if (previous == s)
        return;
    current_standard_ = s;
    if (current_standard_listener_)
        current_standard_listener_(s);
    // Both the old and the new spectrum are refreshed, each with its measurement's item, so that
    // image and bold state move together; spectra whose measurement is no longer held here are
    // skipped.
    for (const SpectrumRecord* r : {previous, s})
        if (r && holds(r->header.owner)) {
            refresh(&r->header);
            refresh(&r->header.owner->header);
        }
}

void Collections::set_current_sample(SpectrumRecord* s)
{
    current_sample_ = s;
    if (observer_)
        observer_->swatch_changed(s ? std::optional<uint32_t>(record_web_colour(s)) : std::nullopt);
}

void Collections::set_active_root(const NodeHeader* root)
{
    if (root == active_root_)
        return;
    const NodeHeader* previous = active_root_;
    active_root_ = root;
    // Both roots are refreshed so the bold mark leaves the old one and appears on the new one.
    refresh(previous);
    refresh(root);
}

void Collections::click(const NodeHeader* target, ClickKeys keys)
{
    if (!target)
        return;
    // A click on a root only changes the active root; nothing is selected.
    if (target == &standards_ || target == &samples_) {
        set_active_root(target);
        return;
    }
    auto* node = const_cast<NodeHeader*>(target);  // held here when select checks pass
    // Any other item activates the samples root first, so a click on a measurement item does only
    // this.
    set_active_root(&samples_);
    if (node->kind == MeasurementKind::Spectrum) {
        select_spectrum(reinterpret_cast<SpectrumRecord*>(node), keys);
    } else if (node->kind == MeasurementKind::Recipe) {
        auto* r = reinterpret_cast<Recipe*>(node);
        // Recipes of measurements not held here are ignored after the root switch.
        if (!holds(r->header.owner))
            return;
        if (keys.ctrl) {
            // Ctrl toggles: removal fails when the recipe is not selected, and then it is added
            // instead.
            if (!recipe_selection_remove(r))
                recipe_selection_add(r);
        } else {
            recipe_selection_clear();
            recipe_selection_add(r);
        }
    }
}

void Collections::select_spectrum(SpectrumRecord* s, ClickKeys keys)
{
    // Clicks pass toggle_standard true, so clicking the current standard again clears it.
    select(s, keys, true);
}

void Collections::select(SpectrumRecord* s, ClickKeys keys, bool toggle_standard)
{
    if (!s || !holds(s->header.owner))
        return;
    Measurement& m = *s->header.owner;
    if (m.header.kind == MeasurementKind::Sample) {
        // Ctrl or the "Add to sel" setting toggles; Shift extends from the current sample; a plain
        // click makes this the only selected spectrum.
        if (keys.ctrl || settings().add_to_sel) {
            if (!selection_remove(s))
                selection_add(s);
        } else if (keys.shift) {
            select_range(current_sample_, s);
        } else {
            selection_clear();
            selection_add(s);
        }
        // The current sample changes only after select_range, which used the previous current
        // sample as its anchor.
        set_current_sample(s);
        // With "Select standard", the linked standard's spectrum of matching geometry becomes the
        // current standard.
        if (m.linked_standard && settings().select_standard)
            if (const SpectrumRecord* t = matching_spectrum(*m.linked_standard, *s))
                set_current_standard(t);
        return;
    }
    // A standard spectrum that is already current is cleared only when toggling is asked for;
    // otherwise nothing changes.
    if (s == current_standard()) {
        if (toggle_standard)
            set_current_standard(nullptr);
        return;
    }
    if (settings().select_samples) {
        // The selection is cleared even when no sample is linked; samples without spectra are
        // skipped, and the last spectrum added becomes the current sample.
        selection_clear();
        SpectrumRecord* last = nullptr;
        for (Measurement* sample : samples())
            if (sample->linked_standard == &m)
                if (SpectrumRecord* first = first_spectrum(*sample)) {
                    selection_add(first);
                    last = first;
                }
        if (last)
            set_current_sample(last);
    }
    set_current_standard(s);
}

void Collections::select_range(SpectrumRecord* from, SpectrumRecord* to)
{
    // The samples whose items lie between the two, both included, among the children of the
    // item that holds the clicked sample; from another branch only the clicked sample counts.
    Measurement& end = *to->header.owner;
    // The anchor falls back to the clicked measurement when there is no current sample, or when it
    // is not held here or is not a sample.
    Measurement* start = from && holds(from->header.owner) && from->header.owner->header.kind == MeasurementKind::Sample
                             ? from->header.owner
                             : &end;
    const NodeHeader* parent = parent_of(end);
    if (parent_of(*start) != parent)
        start = &end;
    // Sequences order items under one parent; swapping makes the direction irrelevant. Example:
    // anchor 7, clicked 3 selects the samples under that parent with sequences 3 to 7.
    uint64_t lo = places_.at(start).sequence, hi = places_.at(&end).sequence;
    if (lo > hi)
        std::swap(lo, hi);
    std::vector<Measurement*> range;
    for (Measurement* sample : samples()) {
        const uint64_t sequence = places_.at(sample).sequence;
        if (sequence >= lo && sequence <= hi && parent_of(*sample) == parent)
            range.push_back(sample);
    }
    // The samples list is not in item order, so the range is sorted to add spectra in the tree's
    // order.
    std::sort(range.begin(), range.end(),
              [this](const Measurement* a, const Measurement* b) { return places_.at(a).sequence < places_.at(b).sequence; });
    for (Measurement* sample : range) {
        // Already-selected spectra are refused by selection_add and keep their place; samples
        // without spectra are still expanded.
        if (SpectrumRecord* first = first_spectrum(*sample))
            selection_add(first);
        if (observer_)
            observer_->item_expanded(sample->header);
    }
}

bool Collections::use_as_standard(SpectrumRecord* s)
{
    // Only spectra of sample measurements held here qualify; the selection lists are left as they
    // are.
    if (!s || !holds(s->header.owner) || s->header.owner->header.kind != MeasurementKind::Sample)
        return false;
    if (s == current_standard()) {
        set_current_standard(nullptr);
        return true;
    }
    set_current_standard(s);
    if (!current_sample_)
        set_current_sample(s);
    return true;
}

std::u16string_view Collections::use_as_standard_text(const SpectrumRecord& s) const
{
    // The text is chosen by comparing identity with the current standard, not by comparing
    // content.
    return text16(&s == current_standard() ? "MenuDontUseAsStandard" : "MenuUseAsStandard");
}

// ---- selection lists -----------------------------------------------------------------------

bool Collections::selection_add(SpectrumRecord* s)
{
    // The selected flag guards against duplicates, and the spectrum's own header links form the
    // list, so a header sits in at most one list.
    if (!s || s->header.selected || !holds(s->header.owner))
        return false;
    s->header.selected = 1;
    list_append(selection_, s->header);
    refresh(&s->header);
    return true;
}

bool Collections::selection_remove(SpectrumRecord* s)
{
    if (!s || !s->header.selected || !holds(s->header.owner))
        return false;
    // list_unlink also clears the header's links, leaving them null.
    list_unlink(s->header);
    s->header.selected = 0;
    refresh(&s->header);
    return true;
}

void Collections::selection_clear()
{
    // Each removal shortens the list, so the loop ends when the front is null.
    while (SpectrumRecord* s = selection().front())
        selection_remove(s);
}

bool Collections::recipe_selection_add(Recipe* r)
{
    if (!r || r->header.selected || !holds(r->header.owner))
        return false;
    r->header.selected = 1;
    list_append(recipe_selection_, r->header);
    refresh(&r->header);
    return true;
}

bool Collections::recipe_selection_remove(Recipe* r)
{
    if (!r || !r->header.selected || !holds(r->header.owner))
        return false;
    list_unlink(r->header);
    r->header.selected = 0;
    refresh(&r->header);
    return true;
}

void Collections::recipe_selection_clear()
{
    while (Recipe* r = recipe_selection().front())
        recipe_selection_remove(r);
}

// ---- links ---------------------------------------------------------------------------------

LinkResult Collections::link_current()
{
    const SpectrumRecord* t = current_standard();
    SpectrumRecord* s = current_sample_;
    // Refused without both spectra, or when the standard and the sample are the same spectrum.
    if (!s || !t || s == t)
        return LinkResult::Refused;
    Measurement* sample = s->header.owner;
    Measurement* standard = t->header.owner;
    // Only a standard can be linked to: a sample used as standard would leave the link dangling
    // when it is deleted.
    if (!holds(sample) || sample->header.kind != MeasurementKind::Sample || !is_standard_here(standard))
        return LinkResult::Refused;

    // at() cannot throw here, because holds(sample) was checked above.
    Place& place = places_.at(sample);
    LinkResult result;
    // Linking again to the same standard unlinks it, so the command toggles.
    if (sample->linked_standard == standard) {
        sample->linked_standard = nullptr;
        result = LinkResult::Unlinked;
    } else {
        sample->linked_standard = standard;
        result = LinkResult::Linked;
    }
    // A nested sample leaves the item of the standard it no longer belongs to.
    const bool nest = result == LinkResult::Linked && settings().nested_samples != 0;
    // The item moves only when nesting state changes; unlinking a nested sample returns it to the
    // samples root, while a non-nested sample linked with nesting off stays put.
    if (place.nested || nest) {
        place.nested = nest;
        move_item(*sample, nest ? standard->header : samples_);
    }
    // Both the measurement and the document are marked modified, even on unlink.
    sample->header.modified = 1;
    mark_modified();
    return result;
}

bool Collections::link_sample(Measurement* sample, Measurement* standard)
{
    if (!holds(sample) || sample->header.kind != MeasurementKind::Sample || !is_standard_here(standard))
        return false;
    Place& place = places_.at(sample);
    // Unlike link_current this never unlinks; relink records whether the standard actually
    // changes.
    const bool relink = sample->linked_standard != standard;
    sample->linked_standard = standard;
    const bool nest = settings().nested_samples != 0;
    // The item moves when nesting was switched, or when it is nested and the standard changed; for
    // example, nested under A and relinked to B, it moves under B.
    if (place.nested != nest || (nest && relink)) {
        place.nested = nest;
        move_item(*sample, nest ? standard->header : samples_);
    }
    sample->header.modified = 1;
    mark_modified();
    return true;
}

void Collections::make_visible(const NodeHeader& node)
{
    // Without an observer nothing happens, since the tree is the observer's.
    if (observer_)
        observer_->item_selected(node);
}

std::u16string_view Collections::link_command_text() const
{
    const SpectrumRecord* t = current_standard();
    // The check is between measurements: a sample linked to the standard's measurement counts
    // whichever of its spectra is current.
    const bool linked = current_sample_ && t && current_sample_->header.owner &&
                        current_sample_->header.owner->linked_standard == t->header.owner;
    return text16(linked ? "MenuUnlinkFromStandard" : "MenuLinkToStandard");
}
