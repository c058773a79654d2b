// A frozen copy of the colour conditions for work on another thread (a driver's colour services
// on the automatic-connection thread or the driver's own threads), while the user-interface
// thread goes on changing the settings, the selections and the illuminant list. It never changes
// once made and holds nothing that the user-interface thread changes or frees: the illuminants it
// names are its own copies, the observers are the program's two fixed tables, and it names no
// record of the document (the current standard stays empty).
#pragma once

#include "colour/colour_conditions.h"
#include "colour/illuminant.h"

#include <memory>
#include <vector>

class ColourSnapshot {
public:
    // Copies `conditions` and the illuminants they name. Make it on the thread that owns them.
    explicit ColourSnapshot(const ColourConditions& conditions);
    ColourSnapshot(const ColourSnapshot&) = delete;
    ColourSnapshot& operator=(const ColourSnapshot&) = delete;

    // The conditions, pointing at the snapshot's own illuminants; valid while the snapshot lives.
    const ColourConditions& conditions() const { return conditions_; }

private:
    const Illuminant* own_copy(const Illuminant* illuminant);

    std::vector<std::unique_ptr<const Illuminant>> illuminants_;
    ColourConditions conditions_;
};
