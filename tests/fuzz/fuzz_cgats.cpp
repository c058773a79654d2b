// Feeds arbitrary bytes to the CGATS reader (as a .ti3 and, with the header check, as a .txt) and
// to ArgyllCMS's spectral files as illuminants. What the reader puts into the collections keeps
// the capacities of the records and one grid per file, and the .ti3 file written from it reads
// back to the same number of measurements.
#include "base/cgats_table.h"
#include "base/host_services.h"
#include "base/recording_host.h"
#include "collections/collections.h"
#include "fuzz_document.h"
#include "colour/colour_conditions.h"
#include "colour/illuminant.h"
#include "colour/illuminant_sp.h"
#include "colour/observer.h"
#include "exchange/cgats_reader.h"
#include "exchange/cgats_writer.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

// Equal energy over the observers' range: the writer's conditions, built once.
const Illuminant& equal_energy()
{
    static const std::unique_ptr<Illuminant> e = [] {
        auto ill = std::make_unique<Illuminant>();
        ill->first_wavelength = 360;
        ill->last_wavelength = 830;
        ill->step = 5;
        for (int i = 0; i <= (830 - 360) / 5; ++i)
            ill->values[i] = 1.0;
        illuminant_white_point(*ill, observer_cie1931, ill->white_cie1931);
        illuminant_white_point(*ill, observer_cie1964, ill->white_cie1964);
        return ill;
    }();
    return *e;
}

size_t count_and_check(const Collections& c)
{
    size_t n = 0;
    for (const NodeRange<Measurement>& list : {c.standards(), c.samples()})
        for (const Measurement* m : list) {
            ++n;
            if (m->spectrum_count() < 1 || m->spectrum_count() > kMaxSpectra || !grid_of(*m).valid())
                __builtin_trap();
            for (int i = 0; i < m->spectrum_count(); ++i)
                if (m->spectra[i]->point_count != grid_of(*m).points())
                    __builtin_trap();
            if (m->linked_standard && !c.holds(m->linked_standard))
                __builtin_trap();
        }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    set_host(std::make_unique<RecordingHost>(false, false));  // no message boxes on stderr
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto ill = std::make_unique<Illuminant>();
    std::string why;
    if (illuminant_sp_parse(text, "fuzz", *ill, why) && !illuminant_grid(*ill).valid())
        __builtin_trap();

    Collections& c = fuzz_document().collections();
    c.reset();
    const bool as_txt = CgatsReader(c, true).read_text(text, "fuzz.txt").ok();
    if (as_txt && !cgats_has_header(text))
        __builtin_trap();
    c.reset();
    if (!CgatsReader(c, false).read_text(text, "fuzz.ti3").ok()) {
        if (count_and_check(c) != 0)  // a file is taken whole or not at all
            __builtin_trap();
        return 0;
    }
    const size_t read = count_and_check(c);
    if (read == 0)  // a file whose standards are all there already (none here) or that holds none
        __builtin_trap();

    ColourConditions cc;
    cc.illuminant = &equal_energy();
    cc.observer = &observer_cie1964;
    const std::string written = cgats_document(c, nullptr, cc, "now", why);
    const size_t standards = static_cast<size_t>(std::distance(c.standards().begin(), c.standards().end()));
    c.reset();
    if (written.empty() || !CgatsReader(c, true).read_text(written, "written.ti3").ok())
        __builtin_trap();
    // Standards of one name are one standard; everything else comes back one for one.
    if (count_and_check(c) > read || count_and_check(c) < read - standards)
        __builtin_trap();
    c.reset();
    return 0;
}
