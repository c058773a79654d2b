// CxF files written by other software (the shared sample set, read where it is present): what
// each holds is what the collections get, and it survives being written and read back.
#include "cxf_fixture.h"

#include "collections/document.h"
#include "exchange/cxf2_writer.h"
#include "collections/collections.h"
#include "exchange/cxf3_writer.h"
#include "exchange/exchange_files.h"

#include <algorithm>
#include <cmath>
#include <regex>

namespace {

namespace fs = std::filesystem;

const fs::path kShared = fs::path(TINTRACK_SHARED_DIR) / "data" / "exchange";

// The numbers of each ReflectanceSpectrum of a CxF 3 text, in document order.
std::vector<std::vector<double>> spectra_in(const std::string& text)
{
    std::vector<std::vector<double>> out;
    static const std::regex element("<cc:ReflectanceSpectrum[^>]*>([^<]*)</cc:ReflectanceSpectrum>");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), element); it != std::sregex_iterator(); ++it) {
        std::istringstream words((*it)[1].str());
        std::vector<double> v;
        for (std::string w; words >> w;)
            v.push_back(std::stod(w));
        out.push_back(v);
    }
    return out;
}

class CxfSharedFiles : public CxfTest {
protected:
    void SetUp() override
    {
        if (!fs::is_directory(kShared))
            GTEST_SKIP() << "no shared sample files at " << kShared;
    }
};

TEST_F(CxfSharedFiles, XriteTargetGivesItsStandardsWithEverySpectralValue)
{
    const fs::path file = kShared / "xrite_colorport_sample.cxf";
    const std::vector<std::vector<double>> expected = spectra_in(read_file(file));
    ASSERT_EQ(expected.size(), 144u);

    ASSERT_TRUE(exchange_open_file(test_document(), file.string()).ok());
    EXPECT_TRUE(host_.boxes().empty());
    EXPECT_TRUE(log_.contains("CxF: v3\n"));
    EXPECT_TRUE(CxfTest::samples().empty());
    const std::vector<Measurement*> st = CxfTest::standards();
    ASSERT_EQ(st.size(), 144u);
    for (size_t k = 0; k < st.size(); ++k) {
        const Measurement& m = *st[k];
        SCOPED_TRACE(name_of(m.header));
        // Sorted as the program shows them: "1", "2", ..., "144", each object's own values.
        EXPECT_EQ(name_of(m.header), std::to_string(k + 1));
        EXPECT_EQ(m.header.created, 1181808000);  // 2007-06-14T00:00:00-08:00
        EXPECT_EQ(grid_of(m), (WavelengthGrid{380, 680, 10}));
        ASSERT_EQ(m.spectrum_count(), 1);
        const SpectrumRecord& s = *m.spectra[0];
        EXPECT_EQ(s.geometry, TT_GEOMETRY_ANGLE);
        EXPECT_EQ(s.angle, 45.0);
        EXPECT_EQ(s.filter, TT_FILTER_NONE);
        EXPECT_EQ(s.spectrum_type, TT_SPECTRUM_REFLECTANCE);
        EXPECT_EQ(collections().stated_method(m), TristimulusMethod::E308Table5);
        ASSERT_EQ(s.point_count, 31);
        for (int i = 0; i < 31; ++i)
            EXPECT_EQ(s.values[i], expected[k][static_cast<size_t>(i)]) << i;
    }
}

TEST_F(CxfSharedFiles, ObjectsWithoutReflectanceSpectraStayAndEmptyFilesOpenEmpty)
{
    // CIELab-only objects become colour-only standards (one record holding the stated colour, no
    // spectral values); spectra on irregular wavelengths (CustomSpectrum) are carried onto an even
    // grid. The objects keep their names and comments.
    const struct {
        const char* file;
        size_t standards;
        const char* first;
        const char* comment;
    } cases[] = {
        {"unicode_special_characters.cxf", 12, "Color\u2122 \u2022 \u6f22\u5b57 & \u00d1o\u00f1o",
         "Object name with trademark symbol, bullet, Chinese characters, ampersand, and Spanish \u00f1"},
        {"custom_spectrum_irregular.cxf", 4, "Irregular Wavelength Sample", "Sample with non-uniform wavelength intervals"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        collections().reset();
        EXPECT_TRUE(exchange_open_file(test_document(), (kShared / c.file).string()).ok());
        EXPECT_TRUE(host_.boxes().empty());
        EXPECT_TRUE(CxfTest::samples().empty());
        std::vector<Measurement*> st;
        for (Measurement* m : collections().standards())
            st.push_back(m);
        ASSERT_EQ(st.size(), c.standards);
        const auto first = std::find_if(st.begin(), st.end(), [&](const Measurement* m) { return name_of(m->header) == c.first; });
        ASSERT_NE(first, st.end());
        EXPECT_EQ(utf16_to_utf8(name_view((*first)->comment, kCommentCapacity)), c.comment);
        for (const Measurement* m : st)
            EXPECT_EQ(m->spectrum_count(), 1) << name_of(m->header);
    }
    EXPECT_FALSE(log_.contains("which is not read")) << log_.text();

    // Sections without any object: an empty document, opened as one without a message.
    collections().reset();
    EXPECT_TRUE(exchange_open_file(test_document(), (kShared / "empty_sections.cxf").string()).ok());
    EXPECT_TRUE(host_.boxes().empty());
    EXPECT_TRUE(CxfTest::standards().empty());
}

TEST_F(CxfSharedFiles, XriteTargetSurvivesBothLayouts)
{
    ASSERT_TRUE(exchange_open_file(test_document(), (kShared / "xrite_colorport_sample.cxf").string()).ok());
    std::vector<std::vector<double>> before;
    for (const Measurement* m : collections().standards())
        before.emplace_back(m->spectra[0]->values.data(), m->spectra[0]->values.data() + 31);
    CxfWriteOptions o;
    o.now = 1700000000;
    const std::string v2 = cxf2_document(collections(), "x.cxf", nullptr, o).text;
    const std::string v3 = cxf3_document(collections(), nullptr, o).text;
    for (const std::string* text : {&v2, &v3}) {
        collections().reset();
        ASSERT_EQ(read(*text), 0);
        collections().sort_standards();
        const std::vector<Measurement*> st = CxfTest::standards();
        ASSERT_EQ(st.size(), 144u);
        for (size_t k = 0; k < st.size(); ++k) {
            ASSERT_EQ(st[k]->spectra[0]->point_count, 31);
            EXPECT_EQ(grid_of(*st[k]), (WavelengthGrid{380, 680, 10}));
            EXPECT_EQ(st[k]->spectra[0]->geometry, TT_GEOMETRY_ANGLE);
            // Version 2 writes six significant digits ("%g"), CxF 3 six decimals ("%f"); the file
            // has up to seven digits.
            for (int i = 0; i < 31; ++i) {
                const double v = before[k][static_cast<size_t>(i)];
                EXPECT_NEAR(st[k]->spectra[0]->values[i], v, text == &v2 ? 5.0001e-6 * std::fabs(v) : 5.0001e-7);
            }
        }
    }
}

} // namespace
