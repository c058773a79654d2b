#include "colour/colour_snapshot.h"

ColourSnapshot::ColourSnapshot(const ColourConditions& conditions) : conditions_(conditions)
{
    // One copy per illuminant: the current one is often also the D65 or C reference.
    std::vector<std::pair<const Illuminant*, const Illuminant*>> copied;
    auto copy = [&](const Illuminant*& illuminant) {
        if (!illuminant)
            return;
        for (const auto& [original, own] : copied)
            if (original == illuminant) {
                illuminant = own;
                return;
            }
        const Illuminant* own = own_copy(illuminant);
        copied.emplace_back(illuminant, own);
        illuminant = own;
    };
    copy(conditions_.illuminant);
    copy(conditions_.mi_illuminant);
    copy(conditions_.d65);
    copy(conditions_.c);
    // A record of the document lives and dies with the document, on its own thread.
    conditions_.current_standard = nullptr;
}

const Illuminant* ColourSnapshot::own_copy(const Illuminant* illuminant)
{
    illuminants_.push_back(std::make_unique<const Illuminant>(*illuminant));
    return illuminants_.back().get();
}
