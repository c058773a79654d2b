#include "collections/collections.h"

#include "collections/undo_stack.h"
#include "base/file_time.h"
#include "base/text_catalogue.h"
#include "base/encoding.h"
#include "base/log.h"
#include "base/product.h"
#include "base/settings.h"
#include "recipe/colorant_db.h"
#include "recipe/recipe.h"
#include "recipe/recipe_dialog.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace {

// The live collections, for the release listeners: a record being released belongs to at most
// one of them, which is told (the others find it is not theirs). One per open document; few.
std::vector<Collections*>& live()
{
    static std::vector<Collections*> all;
    return all;
}

void spectrum_released(const SpectrumRecord& s)
{
    for (Collections* c : live())
        c->on_spectrum_released(s);
}

void recipe_released(const Recipe& r)
{
    for (Collections* c : live())
        c->on_recipe_released(r);
}

void colorant_db_changed(ColorantDatabase& db, bool created)
{
    for (Collections* c : live())
        c->on_colorant_db(db, created);
}

std::string utf8_name(const NodeHeader& h)
{
    return utf16_to_utf8(name_view(h.name));
}

int spectrum_count(const Measurement& m)
{
    return std::clamp(m.spectrum_count(), 0, kMaxSpectra);
}

int recipe_count(const Measurement& m)
{
    return std::clamp(m.recipe_count(), 0, kMaxRecipes);
}

} // namespace

Collections::Collections()
    : undo_(std::make_unique<UndoStack>(*this))
{
    // Each listener is registered once however often it subscribes.
    record_release_subscribe(spectrum_released);
    recipe_release_subscribe(recipe_released);
    colorant_db_set_listener(colorant_db_changed);
    live().push_back(this);
    init_roots();
}

Collections::~Collections()
{
    observer_ = nullptr;  // whoever showed the tree is gone by now
    reset();
    std::erase(live(), this);
    if (live().empty())
        colorant_db_set_listener(nullptr);
}

void Collections::init_roots()
{
    for (NodeHeader* root : {&standards_, &samples_, &selection_, &recipe_selection_}) {
        *root = NodeHeader{};
        root->kind = MeasurementKind::ListHead;
        list_init(*root);
    }
    set_name(standards_.name, utf8_to_utf16(text("TreeStandards")));
    set_name(samples_.name, utf8_to_utf16(text("TreeSamples")));
    active_root_ = &samples_;
    if (observer_) {
        standards_.tree_item = announce_added(standards_, {nullptr, Placement::Last, nullptr});
        samples_.tree_item = announce_added(samples_, {nullptr, Placement::Last, nullptr});
        refresh(&samples_);
    }
}

uintptr_t Collections::announce_added(const NodeHeader& node, const ItemPlace& place)
{
    return observer_ ? observer_->item_added(node, place) : 0;
}

// ---- the tree ------------------------------------------------------------------------------

TristimulusMethod Collections::stated_method(const Measurement& m) const
{
    const auto it = places_.find(&m);
    return it == places_.end() ? TristimulusMethod::Unstated : it->second.stated;
}

void Collections::set_stated_method(const Measurement& m, TristimulusMethod method)
{
    if (const auto it = places_.find(&m); it != places_.end())
        it->second.stated = method;
}

const NodeHeader* Collections::parent_of(const Measurement& m) const
{
    const auto it = places_.find(&m);
    if (it == places_.end())
        return nullptr;
    if (m.header.kind == MeasurementKind::Standard)
        return &standards_;
    if (it->second.nested && m.linked_standard)
        return &m.linked_standard->header;
    return &samples_;
}

ItemPlace Collections::spectrum_place(const Measurement& m, const SpectrumRecord* s) const
{
    int p = 0;
    while (p < spectrum_count(m) && m.spectra[p] != s)
        ++p;
    if (p == 0)
        return {&m.header, Placement::First, nullptr};
    return {&m.header, Placement::After, &m.spectra[p - 1]->header};
}

ItemPlace Collections::recipe_place(const Measurement& m, const Recipe* r) const
{
    // Recipes follow the spectra, before any nested sample.
    int p = 0;
    while (p < recipe_count(m) && m.recipes[p] != r)
        ++p;
    if (p > 0)
        return {&m.header, Placement::After, &m.recipes[p - 1]->header};
    if (spectrum_count(m) > 0)
        return {&m.header, Placement::After, &m.spectra[spectrum_count(m) - 1]->header};
    return {&m.header, Placement::First, nullptr};
}

bool Collections::is_standard_here(const Measurement* m) const
{
    return m && m->header.kind == MeasurementKind::Standard && holds(m);
}

void Collections::refresh(const NodeHeader* node)
{
    if (!observer_ || !node)
        return;
    const SpectrumRecord* standard = current_standard();
    const NodeHeader* standard_node = standard ? &standard->header : nullptr;
    const Measurement* standard_owner = standard ? standard->header.owner : nullptr;
    bool bold = false;
    ItemImage image = ItemImage::Plain;
    switch (node->kind) {
    case MeasurementKind::ListHead:
        bold = node == active_root_;
        break;
    case MeasurementKind::Standard:
    case MeasurementKind::Sample:
        bold = standard_owner && &standard_owner->header == node;
        image = bold ? ItemImage::CurrentStandard : ItemImage::Plain;
        break;
    case MeasurementKind::Spectrum:
        bold = node->selected || node == standard_node;
        image = node == standard_node ? ItemImage::CurrentStandard
                : node->selected          ? ItemImage::Selected
                                          : ItemImage::Plain;
        break;
    case MeasurementKind::Recipe:
        bold = node->selected != 0;
        image = bold ? ItemImage::Selected : ItemImage::Plain;
        break;
    default:
        return;
    }
    observer_->item_bold(*node, bold);
    observer_->item_image(*node, image);
}

void Collections::set_observer(CollectionsObserver* observer)
{
    observer_ = observer;
    replay();
}

void Collections::replay()
{
    // Items first (roots, database, standards with their spectra and recipes, then samples in
    // item order so that nested ones find their standard), then bold states and images.
    auto add = [this](NodeHeader& node, const ItemPlace& place) { node.tree_item = announce_added(node, place); };
    auto add_children = [&](Measurement& m) {
        for (int i = 0; i < spectrum_count(m); ++i)
            add(m.spectra[i]->header, spectrum_place(m, m.spectra[i]));
        for (int i = 0; i < recipe_count(m); ++i)
            add(m.recipes[i]->header, recipe_place(m, m.recipes[i]));
    };
    add(standards_, {nullptr, Placement::Last, nullptr});
    add(samples_, {nullptr, Placement::Last, nullptr});
    if (ColorantDatabase* db = colorant_db())
        add(db->header, {nullptr, Placement::Last, nullptr});
    for (Measurement* m : standards()) {
        add(m->header, {&standards_, Placement::Last, nullptr});
        add_children(*m);
    }
    std::vector<Measurement*> in_order(samples().begin(), samples().end());
    std::sort(in_order.begin(), in_order.end(),
              [this](const Measurement* a, const Measurement* b) { return places_.at(a).sequence < places_.at(b).sequence; });
    for (Measurement* m : in_order) {
        add(m->header, {parent_of(*m), Placement::Last, nullptr});
        add_children(*m);
    }
    if (!observer_)
        return;
    refresh(&standards_);
    refresh(&samples_);
    if (const SpectrumRecord* s = current_standard(); s && holds(s->header.owner)) {
        refresh(&s->header);
        refresh(&s->header.owner->header);
    }
    for (SpectrumRecord* s : selection())
        refresh(&s->header);
    for (Recipe* r : recipe_selection())
        refresh(&r->header);
    observer_->title_changed(title());
    set_current_sample(current_sample_);
}

// ---- creating ------------------------------------------------------------------------------

namespace {

uint64_t name_key(std::u16string_view name)
{
    return std::hash<std::u16string_view>{}(name);
}

} // namespace

void Collections::index_add(Measurement* m)
{
    by_name_.emplace(name_key(name_view(m->header.name)), m);
}

void Collections::index_remove(Measurement* m)
{
    auto [first, last] = by_name_.equal_range(name_key(name_view(m->header.name)));
    for (auto it = first; it != last; ++it)
        if (it->second == m) {
            by_name_.erase(it);
            return;
        }
    // The name was changed behind the index's back: find the entry by its measurement.
    for (auto it = by_name_.begin(); it != by_name_.end(); ++it)
        if (it->second == m) {
            by_name_.erase(it);
            return;
        }
}

Measurement* Collections::find_standard(std::u16string_view name) const
{
    // Usually one standard has the name; of several, the first in tree order.
    Measurement* best = nullptr;
    auto [first, last] = by_name_.equal_range(name_key(name));
    for (auto it = first; it != last; ++it) {
        Measurement* m = it->second;
        if (name_view(m->header.name) != name)
            continue;  // another name of the same key, or renamed behind the index's back
        if (!best || places_.at(m).sequence < places_.at(best).sequence)
            best = m;
    }
    return best;
}

Measurement* Collections::create_measurement(const Measurement* tmpl, MeasurementKind kind, Measurement* linked,
                                             bool* complete)
{
    if (complete)
        *complete = true;
    if (kind != MeasurementKind::Standard && kind != MeasurementKind::Sample)
        return nullptr;
    if (kind == MeasurementKind::Standard && tmpl && tmpl->header.name[0] != 0)
        if (Measurement* existing = find_standard(name_view(tmpl->header.name)))
            return existing;

    // A copy's header and owned tables are its own; nothing is shared with the template.
    MeasurementPtr owned = tmpl ? measurement_copy(*tmpl) : measurement_new(kind);
    if (!owned) {
        log_printf("main: out of memory, measurement '%s' not created\n", tmpl ? utf8_name(tmpl->header).c_str() : "");
        if (complete)
            *complete = false;
        return nullptr;
    }
    Measurement* m = enter(std::move(owned), kind, linked);
    if (tmpl) {
        const int n = std::clamp(tmpl->spectrum_count(), 0, kMaxSpectra);
        if (tmpl->spectrum_count() > kMaxSpectra) {
            log_printf("main: '%s' lists %d spectra, %d dropped\n", utf8_name(tmpl->header).c_str(),
                       tmpl->spectrum_count(), tmpl->spectrum_count() - kMaxSpectra);
            if (complete)
                *complete = false;
        }
        SpectrumRecord* copies[kMaxSpectra] = {};
        for (int i = 0; i < n; ++i) {
            if (!tmpl->spectra[i])
                continue;
            copies[i] = add_spectrum(*m, -1, tmpl->spectra[i]);
            if (!copies[i] && complete)
                *complete = false;
        }
        const Recipe* sources[kMaxRecipes] = {};
        const int nr = std::clamp(tmpl->recipe_count(), 0, kMaxRecipes);
        const SpectrumRecord* originals[kMaxSpectra] = {};
        for (int i = 0; i < n; ++i)
            originals[i] = tmpl->spectra[i];
        for (int j = 0; j < nr; ++j)
            sources[j] = tmpl->recipes[j];
        copy_recipes(*m, {sources, static_cast<size_t>(nr)}, {originals, static_cast<size_t>(n)},
                     {copies, static_cast<size_t>(n)}, complete);
    }
    m->header.modified = 0;
    return m;
}

Measurement* Collections::adopt_measurement(MeasurementPtr record, MeasurementKind kind, Measurement* linked,
                                            bool* complete)
{
    if (complete)
        *complete = true;
    if (!record || (kind != MeasurementKind::Standard && kind != MeasurementKind::Sample))
        return nullptr;

    // What a copy leaves behind stays behind: the links, the accumulators, spectra past 64. The
    // recipes are copied back in below, as create_measurement copies them, so that they are made
    // by the one function that checks them.
    Measurement& r = *record;
    r.header.tree_item = 0;
    r.header.owner = nullptr;
    r.header.next = r.header.previous = nullptr;
    r.accumulators.clear();
    if (r.spectrum_count() > kMaxSpectra) {
        log_printf("main: '%s' lists %d spectra, %d dropped\n", utf8_name(r.header).c_str(), r.spectrum_count(),
                   r.spectrum_count() - kMaxSpectra);
        while (r.spectrum_count() > kMaxSpectra)
            r.spectra.take(r.spectra[kMaxSpectra]);
        if (complete)
            *complete = false;
    }
    std::vector<RecipePtr> recipes;
    while (!r.recipes.empty() && recipes.size() < static_cast<size_t>(kMaxRecipes)) {
        recipes.push_back(r.recipes.take(r.recipes[0]));
        recipes.back()->header.owner = nullptr;  // released below as no recipe of the collections
    }
    r.recipes.clear();

    Measurement* m = enter(std::move(record), kind, linked);
    const int n = m->spectrum_count();
    SpectrumRecord* spectra[kMaxSpectra] = {};
    for (int i = 0; i < n; ++i) {
        spectrum_settle(*m, i);
        spectra[i] = m->spectra[i];
        spectra[i]->header.tree_item = announce_added(spectra[i]->header, spectrum_place(*m, spectra[i]));
    }
    if (!recipes.empty()) {
        const Recipe* sources[kMaxRecipes] = {};
        for (size_t j = 0; j < recipes.size(); ++j)
            sources[j] = recipes[j].get();
        // The recipes' substrates are m's own spectra, which stayed where they were.
        const SpectrumRecord* originals[kMaxSpectra] = {};
        std::copy_n(spectra, n, originals);
        copy_recipes(*m, {sources, recipes.size()}, {originals, static_cast<size_t>(n)},
                     {spectra, static_cast<size_t>(n)}, complete);
    }
    m->header.modified = 0;
    return m;
}

Measurement* Collections::enter(MeasurementPtr owned, MeasurementKind kind, Measurement* linked)
{
    const bool standard = kind == MeasurementKind::Standard;
    Measurement* m = owned.get();
    NodeHeader& h = m->header;
    h.kind = kind;
    h.written = 0;
    h.selected = 0;
    if (h.created == 0)
        h.created = static_cast<int32_t>(file_time_now());

    int& counter = standard ? standards_counter_ : samples_counter_;
    ++counter;
    if (h.name[0] == 0) {
        const std::u16string name = utf8_to_utf16(text(standard ? "NewStandard" : "NewSample")) + u" " +
                                    utf8_to_utf16(std::to_string(counter));
        set_name(h.name, name);
    }
    m->linked_standard = !standard && is_standard_here(linked) ? linked : nullptr;

    owned.release();
    list_append(standard ? standards_ : samples_, h);
    places_[m] = Place{next_sequence_++, m->linked_standard != nullptr && settings().nested_samples != 0, standard};
    if (standard)
        index_add(m);
    h.tree_item = announce_added(h, {parent_of(*m), Placement::Last, nullptr});
    return m;
}

void Collections::copy_recipes(Measurement& m, std::span<const Recipe* const> sources,
                               std::span<const SpectrumRecord* const> from_spectra,
                               std::span<SpectrumRecord* const> copies, bool* complete)
{
    for (const Recipe* source : sources) {
        if (!source)
            continue;
        Recipe* r = add_recipe(m, source);
        if (!r) {
            if (complete)
                *complete = false;
            continue;
        }
        // The copy's substrate is the copy of the source's substrate; the source's own recipes
        // are left as they are.
        r->substrate = nullptr;
        for (size_t i = 0; i < from_spectra.size(); ++i)
            if (source->substrate && source->substrate == from_spectra[i])
                r->substrate = copies[i];
    }
}

SpectrumRecord* Collections::add_spectrum(Measurement& m, int position, const SpectrumRecord* tmpl)
{
    SpectrumRecord* s = spectrum_add(m, position, tmpl);
    if (!s) {
        log_printf("main: spectrum '%s' not added to '%s': %s\n", tmpl ? utf16_to_utf8(name_view(tmpl->header.name)).c_str() : "",
                   utf8_name(m.header).c_str(), m.spectrum_count() >= kMaxSpectra ? "64 spectra already" : "out of memory");
        return nullptr;
    }
    if (holds(&m))
        s->header.tree_item = announce_added(s->header, spectrum_place(m, s));
    return s;
}

Recipe* Collections::add_recipe(Measurement& m, const Recipe* source)
{
    Recipe* r = recipe_create(m, source);
    if (r && holds(&m))
        r->header.tree_item = announce_added(r->header, recipe_place(m, r));
    return r;
}

// ---- deleting ------------------------------------------------------------------------------

bool Collections::delete_node(const NodeHeader* target)
{
    if (!target)
        return false;
    // Every node that passes the checks below is one of ours to change.
    auto* node = const_cast<NodeHeader*>(target);
    switch (node->kind) {
    case MeasurementKind::Spectrum: {
        auto* s = reinterpret_cast<SpectrumRecord*>(node);
        if (!holds(s->header.owner))
            return false;
        delete_spectrum(s);
        return true;
    }
    case MeasurementKind::Recipe: {
        auto* r = reinterpret_cast<Recipe*>(node);
        if (!holds(r->header.owner))
            return false;
        delete_recipe(r);
        return true;
    }
    case MeasurementKind::Standard:
    case MeasurementKind::Sample: {
        auto* m = reinterpret_cast<Measurement*>(node);
        if (!holds(m))
            return false;
        delete_measurement(m);
        return true;
    }
    case MeasurementKind::ColorantsDatabase: {
        auto* db = reinterpret_cast<ColorantDatabase*>(node);
        if (db != colorant_db())
            return false;
        if (const int used = colorant_db_used_count(*db); used > 0) {
            log_printf("main: colorants database in use (%d uses), not deleted\n", used);
            return false;
        }
        colorant_db_free(db);  // the listener takes its item away
        return true;
    }
    default:
        return false;
    }
}

void Collections::delete_spectrum(SpectrumRecord* s)
{
    Measurement* owner = s->header.owner;
    if (owner == in_progress_)
        close_run();  // the run's readings are counted by position
    const bool was_standard = current_standard() == s;
    if (was_standard)
        forget_current_standard();
    if (current_sample_ == s)
        set_current_sample(nullptr);
    if (s->header.selected)
        selection_remove(s);
    if (observer_)
        observer_->item_removed(s->header);
    s->header.tree_item = 0;  // gone from the tree already
    spectrum_remove(s);
    if (was_standard && owner)
        refresh(&owner->header);
}

void Collections::delete_recipe(Recipe* r)
{
    if (r->header.selected)
        recipe_selection_remove(r);
    if (observer_)
        observer_->item_removed(r->header);
    r->header.tree_item = 0;
    recipe_delete(r);
}

void Collections::move_item(Measurement& m, const NodeHeader& parent)
{
    places_.at(&m).sequence = next_sequence_++;
    if (observer_)
        observer_->item_moved(m.header, parent);
}

void Collections::delete_measurement(Measurement* m)
{
    undo_->forget(m);
    if (m == in_progress_)
        close_run();
    if (m == last_match_)
        last_match_ = nullptr;
    if (m->header.kind == MeasurementKind::Standard) {
        // Its samples stay, unlinked, and leave its item before it goes.
        for (Measurement* s : samples()) {
            if (s->linked_standard != m)
                continue;
            s->linked_standard = nullptr;
            s->header.modified = 1;
            if (Place& p = places_.at(s); p.nested) {
                p.nested = false;
                move_item(*s, samples_);
            }
        }
    }
    if (const SpectrumRecord* standard = current_standard(); standard && standard->header.owner == m)
        forget_current_standard();
    if (current_sample_ && current_sample_->header.owner == m)
        set_current_sample(nullptr);
    for (int i = 0; i < spectrum_count(*m); ++i)
        if (m->spectra[i]->header.selected)
            selection_remove(m->spectra[i]);
    // Recipes go one by one so that their colorants get their uses back.
    while (m->recipe_count() > 0) {
        Recipe* r = m->recipes[recipe_count(*m) - 1];
        if (r->header.selected)
            recipe_selection_remove(r);
        recipe_delete(r);
    }
    if (observer_)
        observer_->item_removed(m->header);
    if (m->header.kind == MeasurementKind::Standard)
        index_remove(m);
    list_unlink(m->header);
    places_.erase(m);
    MeasurementDeleter{}(m);
}

// ---- names ---------------------------------------------------------------------------------

bool Collections::rename(const NodeHeader* target, std::u16string_view name)
{
    if (!target || name.empty())
        return false;
    auto* node = const_cast<NodeHeader*>(target);
    switch (node->kind) {
    case MeasurementKind::Standard:
    case MeasurementKind::Sample: {
        auto* m = reinterpret_cast<Measurement*>(node);
        if (!holds(m))
            return false;
        const bool standard = node->kind == MeasurementKind::Standard;
        if (standard)
            index_remove(m);
        set_name(node->name, name);
        if (standard)
            index_add(m);
        node->modified = 1;
        break;
    }
    case MeasurementKind::Spectrum:
    case MeasurementKind::Recipe:
        if (!holds(node->owner))
            return false;
        set_name(node->name, name);
        node->modified = 1;
        node->owner->header.modified = 1;
        break;
    case MeasurementKind::ColorantsDatabase:
        set_name(node->name, name);
        node->modified = 1;
        break;
    default:
        return false;
    }
    if (observer_)
        observer_->item_renamed(*node);
    mark_modified();
    return true;
}

// ---- released records and the database -----------------------------------------------------

void Collections::on_spectrum_released(const SpectrumRecord& s)
{
    // Whatever path releases a spectrum, nothing here keeps pointing at it and its item goes.
    if (current_sample_ == &s)
        set_current_sample(nullptr);
    Measurement* owner = s.header.owner;
    if (!holds(owner))
        return;
    if (current_standard() == &s)
        forget_current_standard();
    if (s.header.selected)
        selection_remove(const_cast<SpectrumRecord*>(&s));
    if (observer_ && s.header.tree_item)
        observer_->item_removed(s.header);
    refresh(&owner->header);
}

void Collections::on_recipe_released(const Recipe& r)
{
    if (!holds(r.header.owner))
        return;
    if (r.header.selected)
        recipe_selection_remove(const_cast<Recipe*>(&r));
    if (observer_ && r.header.tree_item)
        observer_->item_removed(r.header);
}

void Collections::on_colorant_db(ColorantDatabase& db, bool created)
{
    if (!observer_)
        return;
    if (created)
        db.header.tree_item = observer_->item_added(db.header, {nullptr, Placement::Last, nullptr});
    else
        observer_->item_removed(db.header);
}

// ---- run and document ----------------------------------------------------------------------

void Collections::open_run(Measurement* m)
{
    in_progress_ = holds(m) ? m : nullptr;
    readings_ = 0;
}

void Collections::close_run()
{
    in_progress_ = nullptr;
    readings_ = 0;
}

void Collections::mark_modified()
{
    if (modified_)
        return;
    modified_ = true;
    if (observer_)
        observer_->title_changed(title());
}

void Collections::clear_modified()
{
    if (!modified_)
        return;
    modified_ = false;
    if (observer_)
        observer_->title_changed(title());
}

std::string Collections::title() const
{
    std::string t(kProductName);
    if (modified_)
        t += " *";
    return t;
}

void Collections::clear_all()
{
    // A new document: nothing of the old one comes back, and the copies give their colorants'
    // uses back before the database goes.
    undo_->clear();
    close_run();
    last_match_ = nullptr;
    selection_clear();
    recipe_selection_clear();
    set_current_standard(nullptr);
    set_current_sample(nullptr);
    // Samples first: a standard's deletion then has no samples to unlink.
    while (Measurement* m = samples().front())
        delete_measurement(m);
    while (Measurement* m = standards().front())
        delete_measurement(m);
    // This document's recipes are gone. The database is the program's, shared by every open
    // document: it goes unless another document's recipes still use its colorants.
    if (ColorantDatabase* db = colorant_db(); db && (live().size() == 1 || colorant_db_used_count(*db) == 0))
        colorant_db_free(db);
    recipe_dialog_open(nullptr);
    if (observer_) {
        observer_->item_removed(standards_);
        observer_->item_removed(samples_);
    }
    init_roots();
    clear_modified();
}

void Collections::reset()
{
    observer_ = nullptr;
    clear_all();
    standards_counter_ = samples_counter_ = 0;
    next_sequence_ = 0;
    observer_ = nullptr;
    init_roots();
    // The maps give their bucket tables back before the pool returns its memory.
    decltype(places_)(&pool_).swap(places_);
    decltype(by_name_)(&pool_).swap(by_name_);
    pool_.release();
}
