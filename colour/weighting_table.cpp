#include "colour/weighting_table.h"

#include <atomic>
#include <memory>

namespace {

// Bumped whenever the illuminant list changes; a table of an older generation is never used.
std::atomic<uint64_t> g_generation{1};

constexpr int kSlots = 8;  // current, metamerism, D65 and C references on a few grids

struct ThreadTables {
    std::unique_ptr<WeightingTable> slots[kSlots];
    int last = 0;  // slot of the last hit, tried first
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
             uint64_t generation)
{
    return t && t->illuminant == ill && t->observer == obs && t->grid == grid && t->generation == generation;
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
           uint64_t generation)
{
    t.illuminant = &ill;
    t.observer = &obs;
    t.grid = grid;
    t.generation = generation;
    t.points = grid.points();
    double xn = 0.0, k = 0.0, zn = 0.0;
    for (int i = 0; i < t.points; ++i) {
        const PointWeights w = point_weights(ill, obs, grid.wavelength_int(i));
        t.weights[3 * i] = w.x;
        t.weights[3 * i + 1] = w.y;
        t.weights[3 * i + 2] = w.z;
        xn += w.x;
        k += w.y;
        zn += w.z;
    }
    t.xn = xn;
    t.k = k;
    t.zn = zn;
}

} // namespace

const WeightingTable* weighting_table(const Illuminant* ill, const Observer* obs, const WavelengthGrid& grid)
{
    const uint64_t generation = g_generation.load(std::memory_order_acquire);
    ThreadTables& tables = thread_tables();
    if (matches(tables.slots[tables.last].get(), ill, obs, grid, generation))
        return tables.slots[tables.last].get();
    for (int i = 0; i < kSlots; ++i)
        if (matches(tables.slots[i].get(), ill, obs, grid, generation)) {
            tables.last = i;
            return tables.slots[i].get();
        }
    if (!ill || !obs || !kept(ill, obs))
        return nullptr;
    std::unique_ptr<WeightingTable>& slot = tables.slots[tables.next];
    if (!slot)
        slot = std::make_unique<WeightingTable>();
    build(*slot, *ill, *obs, grid, generation);
    tables.last = tables.next;
    tables.next = (tables.next + 1) % kSlots;
    return slot.get();
}

void weighting_tables_invalidate()
{
    g_generation.fetch_add(1, std::memory_order_acq_rel);
}
