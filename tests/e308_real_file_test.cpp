// The E308 weighting against a real file: a CxF 3 file written by instrument software whose
// ColorSpecification names ASTM E308 Table 5 holds CIELab values beside the spectra they came from. The
// test reads both (a small expat pass over that one file's layout, not a CxF reader) and prints the
// median, 95th percentile and largest ΔE*ab between the stored values and ours in each mode. The
// file's spectra stop at 680 nm, so a residual remains in every mode. Skipped without the file.
#include "colour/cielab.h"
#include "colour/delta_e.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "colour/tristimulus.h"
#include "measure/measurement.h"
#include "process_state.h"
#include "record_fixture.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct StoredColour {
    Lab lab{NAN, NAN, NAN};
    int start_wl = 0;
    std::vector<double> spectrum;
};

struct CxfContent {
    std::string illuminant, observer, method;
    int increment = 0;
    std::vector<StoredColour> objects;
};

// Element names arrive as "namespace-URI|local-name"; only the local name matters here.
std::string local_name(const XML_Char* name)
{
    const std::string n = name;
    const size_t bar = n.rfind('|');
    return bar == std::string::npos ? n : n.substr(bar + 1);
}

struct Reader {
    CxfContent content;
    std::string text;
    bool in_object = false;

    static void start(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        Reader& r = *static_cast<Reader*>(data);
        const std::string local = local_name(name);
        r.text.clear();
        auto attribute = [&](const char* wanted) -> const char* {
            for (int i = 0; attributes[i]; i += 2)
                if (local_name(attributes[i]) == wanted)
                    return attributes[i + 1];
            return nullptr;
        };
        if (local == "Object") {
            r.content.objects.emplace_back();
            r.in_object = true;
        } else if (local == "ReflectanceSpectrum" && r.in_object) {
            if (const char* start_wl = attribute("StartWL"))
                r.content.objects.back().start_wl = std::atoi(start_wl);
        } else if (local == "WavelengthRange") {
            if (const char* increment = attribute("Increment"))
                r.content.increment = std::atoi(increment);
        }
    }
    static void end(void* data, const XML_Char* name)
    {
        Reader& r = *static_cast<Reader*>(data);
        const std::string local = local_name(name);
        StoredColour* object = r.in_object ? &r.content.objects.back() : nullptr;
        if (local == "Object")
            r.in_object = false;
        else if (object && local == "L")
            object->lab.L = std::strtod(r.text.c_str(), nullptr);
        else if (object && local == "A")
            object->lab.a = std::strtod(r.text.c_str(), nullptr);
        else if (object && local == "B" && std::isnan(object->lab.b))
            object->lab.b = std::strtod(r.text.c_str(), nullptr);  // the sRGB block has a B as well
        else if (object && local == "ReflectanceSpectrum") {
            std::istringstream values(r.text);
            object->spectrum.assign(std::istream_iterator<double>(values), std::istream_iterator<double>());
        } else if (local == "Illuminant")
            r.content.illuminant = r.text;
        else if (local == "Observer")
            r.content.observer = r.text;
        else if (local == "Method")
            r.content.method = r.text;
        r.text.clear();
    }
    static void characters(void* data, const XML_Char* s, int len)
    {
        static_cast<Reader*>(data)->text.append(s, static_cast<size_t>(len));
    }
};

bool read_cxf(const fs::path& path, CxfContent& content)
{
    std::ifstream in(path, std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Reader reader;
    XML_Parser parser = XML_ParserCreateNS(nullptr, '|');
    XML_SetUserData(parser, &reader);
    XML_SetElementHandler(parser, &Reader::start, &Reader::end);
    XML_SetCharacterDataHandler(parser, &Reader::characters);
    const bool ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    content = std::move(reader.content);
    return ok;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const double pos = p * static_cast<double>(v.size() - 1);
    const size_t i = static_cast<size_t>(pos);
    return i + 1 < v.size() ? v[i] + (pos - static_cast<double>(i)) * (v[i + 1] - v[i]) : v.back();
}

TEST(E308RealFile, StoredLabOfAnE308Table5CxfFile)
{
    const fs::path dir = fs::path(TINTRACK_SHARED_DIR) / "data/exchange";
    if (!fs::is_directory(dir))
        GTEST_SKIP() << "no shared exchange files";
    // The file whose colour specification names E308_Table5 and holds spectra with their CIELab.
    CxfContent cxf;
    fs::path found;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        CxfContent c;
        if (e.path().extension() != ".cxf" || !read_cxf(e.path(), c) || c.method != "E308_Table5")
            continue;
        if (std::any_of(c.objects.begin(), c.objects.end(), [](const StoredColour& o) { return !o.spectrum.empty(); })) {
            cxf = std::move(c);
            found = e.path();
        }
    }
    if (found.empty())
        GTEST_SKIP() << "no CxF 3 file with E308_Table5 spectra";
    ASSERT_EQ(cxf.illuminant, "D50");
    ASSERT_EQ(cxf.observer, "2_Degree");
    ASSERT_EQ(cxf.increment, 10);

    const ScopedColourState state(true);
    const Illuminant* d50 = illuminant_by_name("CIE_D50");
    ASSERT_NE(d50, nullptr);
    std::vector<double> de[3];  // plain sum, Table 5, Table 6
    for (const StoredColour& o : cxf.objects) {
        ASSERT_FALSE(o.spectrum.empty());
        ASSERT_FALSE(std::isnan(o.lab.L) || std::isnan(o.lab.a) || std::isnan(o.lab.b));
        const int n = static_cast<int>(o.spectrum.size());
        RecordFixture f = make_record(o.start_wl, o.start_wl + (n - 1) * cxf.increment, cxf.increment, o.spectrum);
        for (Weighting w : {Weighting::Sum, Weighting::E308Table5, Weighting::E308Table6}) {
            TristimulusBlock b;
            ASSERT_TRUE(tristimulus_block(f.r, d50, &observer_cie1931, b, w));
            const Lab ours = xyz_to_lab(b);
            de[static_cast<int>(w)].push_back(delta_e_ab(&o.lab, &ours));
        }
    }
    ASSERT_GT(de[0].size(), 100u);
    const char* names[3] = {"plain sum", "E308 Table 5", "E308 Table 6"};
    double median[3], p95[3], largest[3];
    for (int m = 0; m < 3; ++m) {
        median[m] = percentile(de[m], 0.5);
        p95[m] = percentile(de[m], 0.95);
        largest[m] = *std::max_element(de[m].begin(), de[m].end());
        std::printf("%s, %zu colours, %s: dE*ab median %.4f, 95th percentile %.4f, largest %.4f\n",
                    found.filename().c_str(), de[m].size(), names[m], median[m], p95[m], largest[m]);
    }
    // Whatever the file names, its values are those of the E308 weights without the bandpass
    // correction: Table 6 comes closest, well inside the plain sum's distances; the Table 5 weights
    // on these spectra lie farther off than either.
    EXPECT_LT(median[2], median[0]);
    EXPECT_LT(p95[2], 0.6 * p95[0]);
    EXPECT_LT(largest[2], largest[0]);
    EXPECT_GT(median[1], median[2]);
}

} // namespace
