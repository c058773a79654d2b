// The CSV export for ColorECSpert: the identification and mode fields, the 40 values on the fixed
// grid, the measurements a list writes, and the file through the save dispatcher.
#include "qtx_fixture.h"

#include "collections/document.h"
#include "exchange/csv_export.h"
#include "exchange/exchange_files.h"

#include <cstdio>

namespace {

namespace fs = std::filesystem;

// The value fields of one line, after its identification and mode.
std::vector<std::string> value_fields(const std::string& line)
{
    std::vector<std::string> out;
    size_t p = line.find(";;");
    p = line.find(';', p + 2) + 1;
    while (p < line.size() && line[p] != '\r') {
        const size_t q = line.find(';', p);
        out.push_back(line.substr(p, q - p));
        p = q + 1;
    }
    return out;
}

std::string percent(double v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

using CsvExportTest = QtxTest;

TEST_F(CsvExportTest, ALineHoldsTheNamesTheModeAnd40Values)
{
    Measurement* m = add(MeasurementKind::Standard, "Blue$", {360, 750, 10}, {ramp(40, 0.1, 0.01)});
    SpectrumRecord& s = *m->spectra[0];
    s.geometry = TT_GEOMETRY_SPIN;
    s.filter = TT_FILTER_400_EXCLUDED;
    s.aperture = 80;
    const std::string text = csv_measurement_text(*m);
    ASSERT_EQ(text.rfind("Blue 1$;;RCIEM;", 0), 0u) << text;
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    const std::vector<std::string> v = value_fields(text);
    ASSERT_EQ(v.size(), 40u);
    EXPECT_EQ(v[0], "10.00");
    EXPECT_EQ(v[17], "27.00");
    EXPECT_EQ(v[39], "49.00");
    // A name without "$", names with a field or line separator, and characters without a code.
    set_name(m->header.name, u"Red;1\u4e00");
    set_name(s.header.name, u"a\nb");
    EXPECT_EQ(csv_measurement_text(*m).rfind("Red,1? a b;;RCIEM;", 0), 0u);
}

TEST_F(CsvExportTest, ModeCodeLetters)
{
    struct Case {
        int type, geometry, filter, aperture;
        const char* code;
    };
    const Case cases[] = {
        {TT_SPECTRUM_REFLECTANCE, TT_GEOMETRY_SPIN, TT_FILTER_400_EXCLUDED, 101, "RCIEL"},
        {TT_SPECTRUM_TRANSMITTANCE, TT_GEOMETRY_SPEX, TT_FILTER_D65, 100, "TCEIM"},
        {TT_SPECTRUM_TOTAL_TRANSMITTANCE, TT_GEOMETRY_ANGLE, TT_FILTER_NONE, 61, "TCXXM"},
        {TT_SPECTRUM_HAZE, TT_GEOMETRY_TEXT, TT_FILTER_420_EXCLUDED, 60, "XCXXS"},
        {TT_SPECTRUM_CUSTOM, TT_GEOMETRY_ALL, TT_FILTER_400_PARTIAL, 31, "XCXXS"},
        {TT_SPECTRUM_REFLECTANCE, TT_GEOMETRY_SPIN, TT_FILTER_M1, 30, "RCIXU"},
        {TT_SPECTRUM_REFLECTANCE, TT_GEOMETRY_SPIN, TT_FILTER_NONE, 1, "RCIXU"},
        {TT_SPECTRUM_REFLECTANCE, TT_GEOMETRY_SPIN, TT_FILTER_NONE, 0, "RCIXS"},
        {TT_SPECTRUM_REFLECTANCE, TT_GEOMETRY_SPIN, TT_FILTER_NONE, -1, "RCIXX"},
    };
    SpectrumRecord s{};
    for (const Case& c : cases) {
        s.spectrum_type = c.type;
        s.geometry = c.geometry;
        s.filter = c.filter;
        s.aperture = c.aperture;
        EXPECT_EQ(csv_mode_code(s), c.code);
    }
}

TEST_F(CsvExportTest, ValuesOutsideTheGridRepeatTheEndsAndBetweenFollowTheLinearRule)
{
    // 400..700 nm by 20: 410 nm lies between two points.
    std::vector<double> v = ramp(16, 0.2, 0.02);
    v[0] = 0.25;
    v[15] = -0.05;  // negative: written as 0.00
    Measurement* m = add(MeasurementKind::Sample, "m", {400, 700, 20}, {v});
    const std::vector<std::string> f = value_fields(csv_measurement_text(*m));
    ASSERT_EQ(f.size(), 40u);
    for (int i = 0; i <= 4; ++i)  // 360..400
        EXPECT_EQ(f[i], "25.00") << i;
    EXPECT_EQ(f[5], percent((0.25 + 0.22) / 2 * 100));  // 410
    EXPECT_EQ(f[6], percent(22));                        // 420
    // 690 lies between 680 and 700 (the rule reads the stored negative value), then 700..750.
    for (int i = 33; i < 40; ++i)
        EXPECT_EQ(f[i], i == 33 ? percent((0.48 - 0.05) / 2 * 100) : "0.00") << i;
}

TEST_F(CsvExportTest, ListsWriteEveryExportableSpectrum)
{
    const WavelengthGrid g{400, 700, 10};
    Measurement* a = add(MeasurementKind::Standard, "A", g, {ramp(31, 0.5, 0), ramp(31, 0.4, 0)});
    add(MeasurementKind::Standard, "B", g, {});
    Measurement* c = add(MeasurementKind::Standard, "C", g, {ramp(31, 0.3, 0)});
    c->no_export = 1;
    add(MeasurementKind::Sample, "S", g, {ramp(31, 0.2, 0)}, a);
    std::string text;
    ASSERT_TRUE(csv_document(collections(), &collections().standards_root(), text));
    EXPECT_EQ(text.find("A 1;;"), 0u);
    EXPECT_NE(text.find("\r\nA 2;;"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    ASSERT_TRUE(csv_document(collections(), &c->header, text));
    EXPECT_TRUE(text.empty());
    ASSERT_TRUE(csv_document(collections(), nullptr, text));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    EXPECT_FALSE(csv_document(collections(), &a->spectra[0]->header, text));

    const fs::path dir = fs::path(::testing::TempDir()) / ("csv-export-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "out.CSV";
    ASSERT_TRUE(exchange_save_file(test_document(), file.string(), static_cast<int>(SaveFilter::Csv),
                                const_cast<NodeHeader*>(&collections().samples_root())).ok());
    EXPECT_EQ(read_file(file).rfind("S 1;;RCIXS;20.00;", 0), 0u);
    // Written only: the open dispatcher reads no CSV.
    EXPECT_FALSE(exchange_open_file(test_document(), file.string()).ok());
    EXPECT_FALSE(csv_save(collections(), (dir / "missing" / "x.csv").string(), nullptr).ok());
    EXPECT_TRUE(log_.contains("CSV: cannot write"));
    fs::remove_all(dir);
}

} // namespace
