// The files the reading benchmarks share: a CxF version 2 file of standards written by the
// program's own writer, a QTX file as Datacolor's software writes it, and the two floors a reader
// of each stands on (a bare expat pass, a split into lines and key=value pairs).
#pragma once

#include "bench_document.h"
#include "collections/collections.h"
#include "exchange/cxf2_writer.h"
#include "exchange/input_file.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace bench_files {

// A folder of this run's own for a bench's files, "tintrack-bench-NAME-PID" in the temporary
// folder, made at the first call.
inline std::filesystem::path temp_folder(const std::string& name)
{
    std::filesystem::path p =
        std::filesystem::temp_directory_path() / ("tintrack-bench-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p;
}


constexpr WavelengthGrid kGrid{400, 700, 10};  // 31 points

inline CxfWriteOptions cxf_options()
{
    CxfWriteOptions o;
    o.now = 1700000000;
    return o;
}

// `standards` standards named in their natural order, each with `spectra` spectra on kGrid of
// values with four decimals, written to `path` as CxF version 2. Fills and then empties the
// collections; run it in a child process where the peak of a later load must be that load's own.
inline bool write_cxf_standards(const std::string& path, int standards, int spectra)
{
    Collections& c = bench_document().collections();
    c.reset();
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> value(0, 10000);
    for (int i = 1; i <= standards; ++i) {
        MeasurementPtr t = measurement_new(MeasurementKind::Standard);
        const std::string name = "Standard " + std::to_string(i);
        set_name(t->header.name, std::u16string(name.begin(), name.end()));
        set_grid(*t, kGrid);
        t->header.created = 1600000000 + i;
        Measurement* m = c.create_measurement(t.get(), MeasurementKind::Standard, nullptr);
        for (int k = 0; k < spectra; ++k) {
            SpectrumRecord* s = c.add_spectrum(*m, -1, nullptr);
            s->geometry = k;
            for (int p = 0; p < kGrid.points(); ++p)
                s->values[p] = value(rng) / 10000.0;
            s->point_count = kGrid.points();
        }
    }
    const bool ok = cxf2_save(c, path, nullptr, cxf_options()).ok();
    c.reset();
    return ok;
}

// `standards` sections as Datacolor's software writes them: STD_ keys, CR LF, a 31-point
// reflectance with six decimals and a trailing comma, and the keys a reader skips.
inline bool write_qtx_standards(const std::string& path, int standards)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> value(0, 100000000);
    std::string text;
    char buffer[64];
    for (int i = 0; i < standards; ++i) {
        text += "[STANDARD_DATA " + std::to_string(i) + "]\r\n";
        text += "STD_NAME=Standard " + std::to_string(i + 1) + "\r\n";
        text += "STD_FRM_FILE_NAME=\r\n";
        text += "STD_DATETIME=" + std::to_string(1023373219 + i) + ",\r\n";
        text += "STD_REFLPOINTS=31,\r\nSTD_REFLINTERVAL=10,\r\nSTD_REFLLOW=400,\r\n";
        text += "STD_VIEWING=%R LAV SCI d/8 UV Inc\r\n";
        text += "STD_R=";
        for (int p = 0; p < kGrid.points(); ++p) {
            std::snprintf(buffer, sizeof buffer, "%.6f,", value(rng) / 1e6);
            text += buffer;
        }
        text += "\r\nSTD_X=40.998524,\r\nSTD_Y=41.953693,\r\nSTD_Z=38.180565,\r\nCMC_l=2.000000,\r\nCMC_c=1.000000,\r\n";
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

inline void XMLCALL no_start(void*, const XML_Char*, const XML_Char**) {}
inline void XMLCALL no_end(void*, const XML_Char*) {}
inline void XMLCALL no_text(void*, const XML_Char*, int) {}

// The floor of an XML reader: the CxF reader's parser set-up and block loop with handlers that
// do nothing.
inline bool expat_pass(const std::string& path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    XML_Parser p = XML_ParserCreateNS(nullptr, '|');
    if (!file || !p) {
        if (p)
            XML_ParserFree(p);
        return false;
    }
    XML_SetElementHandler(p, no_start, no_end);
    XML_SetCharacterDataHandler(p, no_text);
    char block[4096];
    bool ok = true;
    for (;;) {
        const size_t n = std::fread(block, 1, sizeof block, file.get());
        const bool final = n < sizeof block;
        if (XML_Parse(p, block, static_cast<int>(n), final) == XML_STATUS_ERROR) {
            ok = false;
            break;
        }
        if (final)
            break;
    }
    XML_ParserFree(p);
    return ok;
}

// The floor of a QTX reader: the file read whole as the reader reads it, cut into lines without
// their CR, and each line into the key before "=" and the value after it. The number of keys.
inline size_t split_pass(const std::string& path)
{
    std::string bytes, message;
    if (input_file_read(path, bytes, message) != InputFileError::None)
        return 0;
    size_t keys = 0, value_bytes = 0;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* line_end = lf ? lf : end;
        const char* e = line_end;
        if (e > p && e[-1] == '\r')
            --e;
        if (const char* eq = static_cast<const char*>(std::memchr(p, '=', static_cast<size_t>(e - p)))) {
            ++keys;
            value_bytes += static_cast<size_t>(e - eq - 1);
        }
        p = line_end + 1;
    }
    benchmark::DoNotOptimize(value_bytes);
    return keys;
}

} // namespace bench_files
