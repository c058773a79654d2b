// The standards and samples: every Measurement of the program lives in one of two circular lists
// whose heads are the roots "Эталоны" and "Образцы" of the measurement tree. Here they are
// created, deleted, renamed, linked, nested, moved between the lists, selected, sorted and found,
// together with the current standard and sample spectra, the two selection lists, the measurement
// in progress and the document's modified flag. Each document owns one (document.h); the tree
// follows it through a CollectionsObserver. User-interface thread only.
#pragma once

#include "collections/collections_observer.h"
#include "collections/node_list.h"
#include "colour/weighting.h"
#include "measure/measurement.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

struct ColorantDatabase;
class UndoStack;

// Modifier keys of a click in the tree.
struct ClickKeys {
    bool ctrl = false;
    bool shift = false;
};

enum class LinkResult { Linked, Unlinked, Refused };

class Collections {
public:
    Collections();
    ~Collections();
    Collections(const Collections&) = delete;
    Collections& operator=(const Collections&) = delete;

    // ---- the tree ----------------------------------------------------------------------------
    // Makes `observer` the one that follows the tree (nullptr: none) and announces the whole tree
    // to it: roots, database, measurements with their spectra and recipes, bold states, images.
    void set_observer(CollectionsObserver* observer);
    const NodeHeader& standards_root() const { return standards_; }
    const NodeHeader& samples_root() const { return samples_; }
    NodeRange<Measurement> standards() const { return NodeRange<Measurement>(standards_); }
    NodeRange<Measurement> samples() const { return NodeRange<Measurement>(samples_); }
    // Whether `m` is one of the collections' measurements.
    bool holds(const Measurement* m) const { return m && places_.count(m) != 0; }
    // The node whose item holds the measurement's item: its root, or the standard a nested sample
    // sits under. nullptr for a measurement not held here.
    const NodeHeader* parent_of(const Measurement& m) const;
    // The active root (shown bold): new readings become standards while it is the standards root.
    const NodeHeader& active_root() const { return *active_root_; }
    int standards_counter() const { return standards_counter_; }
    int samples_counter() const { return samples_counter_; }

    // ---- measurements, spectra, recipes ------------------------------------------------------
    // Creates a standard or sample, optionally from a template whose fields, spectra and recipes
    // are copied, a sample linked to `linked` when that is a standard here. A standard from a
    // template with a name that a standard has already is that standard, unchanged. Unnamed
    // measurements are named "Эталон %d" / "Образец %d" by the kind's counter. nullptr when memory
    // is exhausted. `complete`, when given, tells whether every spectrum and recipe was copied.
    Measurement* create_measurement(const Measurement* tmpl, MeasurementKind kind, Measurement* linked,
                                    bool* complete = nullptr);
    // The same for a record built whole by a reader: it is taken over instead of copied and ends
    // as create_measurement would have made its copy. The reader has looked for a standard of the
    // same name already and decided what to do with it.
    Measurement* adopt_measurement(MeasurementPtr record, MeasurementKind kind, Measurement* linked,
                                   bool* complete = nullptr);
    // The first standard in tree order with exactly this name, or nullptr. Constant time.
    Measurement* find_standard(std::u16string_view name) const;
    // Adds a spectrum to a measurement here (position -1 appends) with its item after the previous
    // spectrum; nullptr when the measurement holds 64 already (logged) or memory is exhausted.
    SpectrumRecord* add_spectrum(Measurement& m, int position, const SpectrumRecord* tmpl);
    // Creates a recipe in a measurement here (recipe_create) with its item after the spectra and
    // recipes; nullptr when it holds 32 already (logged) or memory is exhausted.
    Recipe* add_recipe(Measurement& m, const Recipe* source);
    // Node commands take the nodes as the tree's observer sees them; each is one of the nodes
    // held here (anything else is refused).
    // Deletes a node with its item: a spectrum, a recipe, a measurement with all it owns (a
    // standard's samples lose their link and leave its item) or the colorants database (refused
    // while a recipe uses it). No reference to what is deleted remains. False when refused.
    bool delete_node(const NodeHeader* node);
    // Renames a measurement, spectrum, recipe or the database; false for an empty name or a root.
    bool rename(const NodeHeader* node, std::u16string_view name);
    // "New": deletes every measurement and the colorants database, recreates the roots, clears the
    // current spectra and the modified flag. The final backup of the samples is the caller's.
    void clear_all();

    // The tristimulus method the file a measurement was read from states for its values (Unstated
    // when none was read); kept for the operator, while values always follow the "Weighting" setting.
    TristimulusMethod stated_method(const Measurement& m) const;
    void set_stated_method(const Measurement& m, TristimulusMethod method);

    // ---- links and moves ---------------------------------------------------------------------
    // "Привязать к эталону": links the current sample's measurement to the current standard's, or
    // unlinks it when it is linked to it already; nests or un-nests it with "Nested samples".
    // Refused unless both are set, differ, and belong to a sample and a standard.
    LinkResult link_current();
    // The link command's text: "Отвязать от эталона" when the current sample is linked to the
    // current standard's measurement, else "Привязать к эталону".
    std::u16string_view link_command_text() const;
    // "Переместить в эталоны": each sample with a selected spectrum becomes a standard (or goes,
    // when a standard has its name already); then the standards are sorted, the run is closed and
    // the last new standard is selected. Returns it, or nullptr.
    Measurement* move_to_standards();
    // "Скопировать в образцы": a sample copied from `m`, linked to it when it is a standard.
    Measurement* copy_to_samples(Measurement* m);
    // Links a sample here to a standard here (never toggles), nesting it with "Nested samples";
    // marks both modified. False for anything else.
    bool link_sample(Measurement* sample, Measurement* standard);

    // ---- current spectra and selection -------------------------------------------------------
    const SpectrumRecord* current_standard() const;
    SpectrumRecord* current_sample() const { return current_sample_; }
    // Sets the current standard spectrum (nullptr clears it) with the bold states and images.
    void set_current_standard(const SpectrumRecord* s);
    // Told of every change of the current standard (and at once of the present one): the window
    // hands its document's current standard to the colour operations that read it.
    void set_current_standard_listener(std::function<void(const SpectrumRecord*)> listener);
    // Sets the current sample spectrum and the status-bar swatch.
    void set_current_sample(SpectrumRecord* s);
    // A click on a node's item: a root becomes active (any other item makes the samples root
    // active); a spectrum is selected as select_spectrum does; a recipe is toggled in the recipe
    // selection with Ctrl, else made its only entry.
    void click(const NodeHeader* node, ClickKeys keys);
    // Selecting a spectrum: a sample spectrum is toggled (Ctrl or "Add to sel"), extended to
    // (Shift) or made the only entry of the selection list, becomes the current sample and, with
    // "Select standard", picks its linked standard's spectrum of the same geometry; a standard
    // spectrum becomes the current standard (again: cleared), with "Select samples" selecting the
    // first spectrum of each sample linked to it.
    void select_spectrum(SpectrumRecord* s, ClickKeys keys);
    // "Использовать как эталон" on a sample spectrum: toggles it as the current standard; it also
    // becomes the current sample when there is none. False for any other spectrum.
    bool use_as_standard(SpectrumRecord* s);
    // The command's text for `s`: "Не использовать как эталон" when it is the current standard.
    std::u16string_view use_as_standard_text(const SpectrumRecord& s) const;

    // Makes a node's item the tree's selected item, scrolled into view.
    void make_visible(const NodeHeader& node);

    NodeRange<SpectrumRecord> selection() const { return NodeRange<SpectrumRecord>(selection_); }
    NodeRange<Recipe> recipe_selection() const { return NodeRange<Recipe>(recipe_selection_); }
    // Selection list operations; adding an entry already there, or removing one that is not, is
    // refused. Only spectra and recipes of measurements here are taken.
    bool selection_add(SpectrumRecord* s);
    bool selection_remove(SpectrumRecord* s);
    void selection_clear();
    bool recipe_selection_add(Recipe* r);
    bool recipe_selection_remove(Recipe* r);
    void recipe_selection_clear();

    // ---- sorting and finding -----------------------------------------------------------------
    // Sorts the standards by natural name order, keeping equal names in their order.
    void sort_standards();
    // Finds `text` in the names: the standards after the last match ignoring case, then the
    // samples after the last match exactly. The match's first spectrum is selected; nullptr
    // without a match (the caller tells the operator "Эталон не найден\r\nПроверьте имя эталона").
    Measurement* find_by_name(std::u16string_view text);
    // Editing the search text starts the next search from the top.
    void forget_last_match() { last_match_ = nullptr; }
    Measurement* last_match() const { return last_match_; }

    // ---- copy as text ------------------------------------------------------------------------
    // "Копировать" on a spectrum: the selected spectra (and `clicked` when not among them) as a
    // table of percent values per wavelength of its grid.
    std::u16string clipboard_text(const SpectrumRecord& clicked) const;

    // ---- measurement in progress and document ------------------------------------------------
    Measurement* in_progress() const { return in_progress_; }
    int in_progress_readings() const { return readings_; }
    // Opens an averaging run on a measurement here with 0 readings.
    void open_run(Measurement* m);
    void count_reading() { ++readings_; }
    void close_run();

    bool modified() const { return modified_; }
    void mark_modified();
    void clear_modified();
    // "Tintrack *" while modified, else "Tintrack".
    std::string title() const;

    // Everything back to the state at start: no measurements, database or observer, counters 0.
    void reset();

    // The undo steps of the commands that remove or move measurements; cleared by clear_all.
    UndoStack& undo() { return *undo_; }

    // Internal: records about to be released and the database appearing or going.
    void on_spectrum_released(const SpectrumRecord& s);
    void on_recipe_released(const Recipe& r);
    void on_colorant_db(ColorantDatabase& db, bool created);

private:
    friend class UndoStack;  // puts taken measurements back in their places

    struct Place {
        uint64_t sequence;  // order of the item among its parent's children: higher is later;
                            // for the standards also their order in the list
        bool nested;        // a sample whose item sits under its linked standard
        bool standard;
        TristimulusMethod stated = TristimulusMethod::Unstated;
    };

    void init_roots();
    // Lists a new measurement, names it when unnamed and announces its item.
    Measurement* enter(MeasurementPtr owned, MeasurementKind kind, Measurement* linked);
    // Copies recipes into m, each substrate the copy of its source's (copies[i] of from_spectra[i]).
    void copy_recipes(Measurement& m, std::span<const Recipe* const> sources,
                      std::span<const SpectrumRecord* const> from_spectra, std::span<SpectrumRecord* const> copies,
                      bool* complete);
    void delete_spectrum(SpectrumRecord* s);
    void delete_recipe(Recipe* r);
    void delete_measurement(Measurement* m);
    void move_item(Measurement& m, const NodeHeader& parent);
    void set_active_root(const NodeHeader* root);
    void select(SpectrumRecord* s, ClickKeys keys, bool toggle_standard);
    void select_range(SpectrumRecord* from, SpectrumRecord* to);
    void refresh(const NodeHeader* node);
    void replay();
    void index_add(Measurement* m);
    void index_remove(Measurement* m);
    bool is_standard_here(const Measurement* m) const;
    ItemPlace spectrum_place(const Measurement& m, const SpectrumRecord* s) const;
    ItemPlace recipe_place(const Measurement& m, const Recipe* r) const;
    uintptr_t announce_added(const NodeHeader& node, const ItemPlace& place);
    void forget_current_standard();

    NodeHeader standards_{};
    NodeHeader samples_{};
    NodeHeader selection_{};
    NodeHeader recipe_selection_{};
    const NodeHeader* active_root_ = &samples_;
    int standards_counter_ = 0;
    int samples_counter_ = 0;
    Handle<const SpectrumRecord> current_standard_;
    std::function<void(const SpectrumRecord*)> current_standard_listener_;
    Handle<SpectrumRecord> current_sample_;
    Handle<Measurement> in_progress_;
    int readings_ = 0;
    Handle<Measurement> last_match_;
    bool modified_ = false;
    CollectionsObserver* observer_ = nullptr;
    uint64_t next_sequence_ = 0;
    // The maps' nodes come from one pool, side by side, not scattered between the large records:
    // a lookup in a big collection then costs no walk through thousands of pages.
    std::pmr::unsynchronized_pool_resource pool_{std::pmr::pool_options{256, 0}};
    std::pmr::unordered_map<const Measurement*, Place> places_{&pool_};
    // Standards by exact name, for creating from templates without scanning every standard. The
    // keys are hashes of the names (a name's text moves when it changes): an entry leaves before
    // its name changes or its record goes (index_remove), every hit is checked against the
    // record's name, and a name changed behind the index's back only makes its entry miss.
    std::pmr::unordered_multimap<uint64_t, Measurement*> by_name_{&pool_};
    std::unique_ptr<UndoStack> undo_;
};


// The spectrum of `standard` measured like `sample`: the same geometry and, for a single angle,
// the same angle; else its first spectrum; nullptr when it has none.
const SpectrumRecord* matching_spectrum(const Measurement& standard, const SpectrumRecord& sample);
