#include "cli/measurement_lines.h"

#include "base/encoding.h"
#include "cli/tsv_output.h"
#include "exchange/cxf_vocabulary.h"
#include "measure/measurement.h"
#include "measure/stated_colour.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

namespace {

// Tabs and line breaks inside a name would break the line.
std::string field(std::u16string_view name)
{
    std::string out = utf16_to_utf8(name);
    std::replace_if(out.begin(), out.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return out;
}

} // namespace

void print_measurement_lines(const Measurement& m, bool standard, TristimulusMethod stated)
{
    const int spectra = std::clamp(m.spectrum_count(), 0, kMaxSpectra);
    std::printf("%s\t%s\t%d\t%d-%d/%d", standard ? "standard" : "sample", field(name_view(m.header.name)).c_str(),
                spectra, m.first_wavelength, m.last_wavelength, m.step);
    if (!standard)
        std::printf("\t%s", m.linked_standard ? field(name_view(m.linked_standard->header.name)).c_str() : "");
    std::printf("\n");
    if (stated != TristimulusMethod::Unstated)
        std::printf("\tmethod\t%s\n", std::string(cxf3_method_text(stated)).c_str());
    for (int i = 0; i < spectra; ++i) {
        const SpectrumRecord& s = *m.spectra[i];
        if (const std::optional<StatedColour> colour = stated_colour(s)) {
            std::printf("\tlab\t%s\t%s\t%s\t%s/%s\n", tsv_number(colour->L).c_str(), tsv_number(colour->a).c_str(),
                        tsv_number(colour->b).c_str(), tsv_escape(colour->illuminant).c_str(),
                        tsv_escape(colour->observer).c_str());
            continue;
        }
        std::printf("\tspectrum\t%s\t%d\t%d\t%d\t%d\n", field(name_view(s.header.name)).c_str(), stored_points(s),
                    s.spectrum_type, s.geometry, s.filter);
    }
}
