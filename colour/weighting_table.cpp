#include "colour/weighting_table.h"

#include "colour/e308_weights.h"

#include <atomic>
#include <memory>

namespace weighting_detail {

// A table of an older generation than this is never used.
std::atomic<uint64_t> generation{1};
thread_local constinit const WeightingTable* last_used = nullptr;

} // namespace weighting_detail

namespace {

constexpr int kSlots = 8;  // current, metamerism, D65 and C references on a few grids and weightings

struct ThreadTables {
    std::unique_ptr<WeightingTable> slots[kSlots];
    int next = 0;  // slot the next new table replaces
};

// Plain pointer for the hot path (one thread-local load, no guard call); the owner frees the
// tables when the thread ends.
thread_local ThreadTables* t_tables = nullptr;

ThreadTables& thread_tables()
{
    if (!t_tables) {
        struct Owner {
            ~Owner()
            {
                weighting_detail::last_used = nullptr;
                delete t_tables;
                t_tables = nullptr;
            }
        };
        static thread_local Owner owner;
        (void)owner;
        t_tables = new ThreadTables;
    }
    return *t_tables;
}

bool matches(const WeightingTable* t, const Illuminant* ill, const Observer* obs, const WavelengthGrid& grid,
             Weighting weighting, uint64_t generation)
{
    return t && t->illuminant == ill && t->observer == obs && t->grid == grid && t->weighting == weighting &&
           t->generation == generation;
}

bool kept(const Illuminant* ill, const Observer* obs)
{
    if (obs != &observer_cie1931 && obs != &observer_cie1964)
        return false;
    for (const Illuminant* listed : illuminant_list())
        if (listed == ill)
            return true;
    return false;
}

void build(WeightingTable& t, const Illuminant& ill, const Observer& obs, const WavelengthGrid& grid,
           Weighting weighting, uint64_t generation)
{
    t.illuminant = &ill;
    t.observer = &obs;
    t.grid = grid;
    t.weighting = weighting;
    t.generation = generation;
    t.points = grid.points();
    if (weighting != Weighting::Sum)
        e308_weights(ill, obs, grid, weighting, std::span(t.wx, t.points), std::span(t.wy, t.points),
                     std::span(t.wz, t.points));
    double xn = 0.0, k = 0.0, zn = 0.0;
    for (int i = 0; i < t.points; ++i) {
        if (weighting == Weighting::Sum) {
            const PointWeights w = point_weights(ill, obs, grid.wavelength_int(i));
            t.wx[i] = w.x;
            t.wy[i] = w.y;
            t.wz[i] = w.z;
        }
        xn += t.wx[i];
        k += t.wy[i];
        zn += t.wz[i];
    }
    t.xn = xn;
    t.k = k;
    t.zn = zn;
}

} // namespace

void weighting_table_fill(WeightingTable& table, const Illuminant& illuminant, const Observer& observer,
                          const WavelengthGrid& grid, Weighting weighting)
{
    build(table, illuminant, observer, grid, weighting, 0);
}

const WeightingTable* weighting_detail::find_or_build(const Illuminant* ill, const Observer* obs,
                                                      const WavelengthGrid& grid, Weighting weighting)
{
    const uint64_t current = generation.load(std::memory_order_relaxed);
    ThreadTables& tables = thread_tables();
    for (const std::unique_ptr<WeightingTable>& slot : tables.slots)
        if (matches(slot.get(), ill, obs, grid, weighting, current))
            return last_used = slot.get();
    if (!ill || !obs || !kept(ill, obs))
        return nullptr;
    std::unique_ptr<WeightingTable>& slot = tables.slots[tables.next];
    if (!slot)
        slot = std::make_unique<WeightingTable>();
    build(*slot, *ill, *obs, grid, weighting, current);
    tables.next = (tables.next + 1) % kSlots;
    return last_used = slot.get();
}

void weighting_tables_invalidate()
{
    weighting_detail::generation.fetch_add(1, std::memory_order_relaxed);
}
