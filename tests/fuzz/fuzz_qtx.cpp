// Feeds arbitrary bytes to the QTX reader and checks what it put into the collections: one
// spectrum of 2..1024 values per measurement, on the grid its count and REFLLOW/REFLINTERVAL give,
// and terminated texts. What was read is written again and must read back
// into as many measurements, with the same values.
#include "base/host_services.h"
#include "base/recording_host.h"
#include "collections/collections.h"
#include "fuzz_document.h"
#include "exchange/qtx_reader.h"
#include "exchange/qtx_writer.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A text field holds less than its capacity: the reader cut what was longer.
template <typename Field>
bool terminated(const Field& field, size_t capacity = Field::capacity)
{
    return field.size() < capacity;
}

void check(const Measurement& m)
{
    if (m.spectrum_count() != 1 || !m.spectra[0] || m.spectra[0]->header.owner != &m)
        __builtin_trap();
    const int n = m.spectra[0]->point_count;
    if (n < 2 || n > kMaxPoints)
        __builtin_trap();
    if (m.last_wavelength != m.first_wavelength + int64_t{n - 1} * m.step)
        __builtin_trap();
    if (!terminated(m.header.name, kNameCapacity) || !terminated(m.manufacturer, kNameCapacity) ||
        !terminated(m.model, kNameCapacity) || !terminated(m.serial_number, kTextCapacity))
        __builtin_trap();
    if (m.header.kind == MeasurementKind::Sample && m.linked_standard &&
        m.linked_standard->header.kind != MeasurementKind::Standard)
        __builtin_trap();
}

std::vector<const Measurement*> all()
{
    std::vector<const Measurement*> out;
    for (const Measurement* m : fuzz_document().collections().standards())
        out.push_back(m);
    for (const Measurement* m : fuzz_document().collections().samples())
        out.push_back(m);
    return out;
}

bool same_value(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    if (std::isinf(a) || std::isinf(b))
        return a == b;
    // Written as percent with six decimals.
    return std::fabs(a - b) <= 1e-8 + 1e-15 * std::fabs(a);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    auto host = std::make_unique<RecordingHost>(false, false);  // no message boxes on stderr
    set_host(std::move(host));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_document().collections().reset();
    const Result result = QtxReader(fuzz_document().collections()).read_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
    // A failure says why.
    if (!result.ok() && result.message().empty())
        __builtin_trap();
    const std::vector<const Measurement*> read = all();
    // A file that fails gives nothing; one that reads gives something.
    if (result.ok() == read.empty())
        __builtin_trap();
    if (!result.ok()) {
        fuzz_document().collections().reset();
        return 0;
    }
    for (const Measurement* m : read)
        check(*m);

    std::string text;
    if (!qtx_document(fuzz_document().collections(), nullptr, QtxWriteOptions{}, text))
        __builtin_trap();
    std::vector<std::vector<double>> values;
    for (const Measurement* m : read) {
        const SpectrumRecord& s = *m->spectra[0];
        values.emplace_back(s.values.begin(), s.values.begin() + std::min<size_t>(s.values.size(), s.point_count));
        values.back().resize(static_cast<size_t>(s.point_count), 0.0);  // points past those stored read as 0
    }
    // The sections come in the writer's order: compare by the values each one holds.
    fuzz_document().collections().reset();
    if (!QtxReader(fuzz_document().collections()).read_bytes(text).ok())
        __builtin_trap();
    const std::vector<const Measurement*> back = all();
    if (back.size() != read.size())
        __builtin_trap();
    size_t matched = 0;
    for (const Measurement* m : back) {
        check(*m);
        const SpectrumRecord& s = *m->spectra[0];
        for (const auto& v : values) {
            if (v.size() != static_cast<size_t>(s.point_count))
                continue;
            bool same = true;
            for (size_t i = 0; i < v.size() && same; ++i)
                same = same_value(v[i] < 0 ? 0.0 : v[i], s.values[i]);
            if (same) {
                ++matched;
                break;
            }
        }
    }
    if (matched != back.size())
        __builtin_trap();
    fuzz_document().collections().reset();
    return 0;
}
