// Helpers for the CxF tests: a fixture with empty collections, a recorded host and the log
// captured; documents wrapped in the version 2 or CxF 3 root; measurements built in the
// collections; and the time zone set for a scope.
#pragma once

#include "process_state.h"

#include "base/encoding.h"
#include "collections/collections.h"
#include "exchange/cxf_reader.h"
#include "measure/grid.h"
#include "measure/measurement.h"
#include "recipe/colorant_db.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// The process's time zone (TZ) for the guard's lifetime.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old, had_ = true;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::string old_;
    bool had_ = false;
};

inline std::string read_file(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const std::filesystem::path& p, std::string_view bytes)
{
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A version 2 document around `groups` (the content of ColorQualityControl).
inline std::string cxf2_text(std::string_view groups)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<CxF xmlns=\"http://colorexchangeformat.com/v2\">\n"
           "<ColorQualityControl Name=\"t\">\n" +
           std::string(groups) + "</ColorQualityControl>\n</CxF>\n";
}

// `n` ReflectancePoint elements from `first` by `step`, values start, start + slope, ...
inline std::string reflectance_points(int first, int step, int n, double start, double slope)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += "<ReflectancePoint Wavelength=\"" + std::to_string(first + i * step) + ".0\">" +
               std::to_string(start + slope * i) + "</ReflectancePoint>\n";
    return out;
}

// A version 2 spectral colour space named `name` with `body` (conditions, attributes) and points.
inline std::string spectral(std::string_view name, std::string_view body, std::string_view points)
{
    return "<ColorSpaceSpectral Name=\"" + std::string(name) + "\">\n" + std::string(body) + std::string(points) +
           "</ColorSpaceSpectral>\n";
}

// A CxF 3 document around the content of Resources.
inline std::string cxf3_text(std::string_view resources)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<CxF xmlns=\"http://colorexchangeformat.com/CxF3-core\"><Resources>\n" +
           std::string(resources) + "</Resources></CxF>\n";
}

inline std::u16string u16(std::string_view utf8)
{
    return utf8_to_utf16(utf8);
}

inline std::string name_of(const NodeHeader& h)
{
    return utf16_to_utf8(name_view(h.name));
}

// Empty collections and no colorants database, default settings, a recording host and the log
// captured, for each test.
class CxfTest : public ::testing::Test {
protected:
    // Reads a document from memory as a file holding it would be read: 0, or -1 with the failure
    // in read_result_.
    int read(std::string_view text)
    {
        read_result_ = CxfReader(collections()).read_bytes(text);
        return read_result_.ok() ? 0 : -1;
    }

    std::vector<Measurement*> standards() const
    {
        return {collections().standards().begin(), collections().standards().end()};
    }
    std::vector<Measurement*> samples() const
    {
        return {collections().samples().begin(), collections().samples().end()};
    }

    // A measurement in the collections on `grid` with one spectrum per entry of `spectra`.
    Measurement* add(MeasurementKind kind, std::string_view name, WavelengthGrid grid,
                     const std::vector<std::vector<double>>& spectra, Measurement* linked = nullptr)
    {
        MeasurementPtr t = measurement_new(kind);
        set_name(t->header.name, u16(name));
        set_grid(*t, grid);
        t->header.created = 1600000000;
        Measurement* m = collections().create_measurement(t.get(), kind, linked);
        for (size_t k = 0; k < spectra.size(); ++k) {
            SpectrumRecord* s = collections().add_spectrum(*m, -1, nullptr);
            for (size_t i = 0; i < spectra[k].size(); ++i)
                s->values[i] = spectra[k][i];
            s->point_count = static_cast<int>(spectra[k].size());
            s->header.created = 1600000000 + static_cast<int>(k);
        }
        return m;
    }

    ScopedCollections collections_guard_;
    ScopedRecordingHost host_;
    Result read_result_;  // of the last read
    ScopedLogCapture log_;
};
