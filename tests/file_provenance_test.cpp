// Where a file's readings came from survives reading and writing it: the reference tile's serial
// number and the software of the readings, per record, through CxF 2, CxF 3 and QTX; a file of
// other software gives its creator as the software of its readings, and a file the program writes
// names the program and its version as its creator.
#include "qtx_fixture.h"

#include "base/fixed_text.h"
#include "collections/document.h"
#include "exchange/cxf2_writer.h"
#include "exchange/cxf3_writer.h"
#include "exchange/exchange_files.h"
#include "exchange/qtx_writer.h"

#include <algorithm>
#include <cstring>

namespace fs = std::filesystem;

namespace {

enum class Format { Cxf2, Cxf3, Qtx };

const char* format_name(Format f)
{
    return f == Format::Cxf2 ? "CxF 2" : f == Format::Cxf3 ? "CxF 3" : "QTX";
}

const std::string kVersion = TINTRACK_VERSION;

class FileProvenance : public QtxTest {
protected:
    // Everything in the collections as the format writes it.
    std::string write_all(Format f)
    {
        CxfWriteOptions o;
        o.now = 1700000000;
        switch (f) {
        case Format::Cxf2: return cxf2_document(collections(), "t.cxf", nullptr, o).text;
        case Format::Cxf3: return cxf3_document(collections(), nullptr, o).text;
        case Format::Qtx: {
            std::string text;
            EXPECT_TRUE(qtx_document(collections(), nullptr, QtxWriteOptions{}, text));
            return text;
        }
        }
        return {};
    }

    // The collections emptied and filled from `text` as the format reads it.
    void read_again(Format f, const std::string& text)
    {
        collections().reset();
        ASSERT_EQ(f == Format::Qtx ? read_qtx(text) : read(text), 0) << text;
    }

    // "reference|software" of every record, sorted: names may change between formats (QTX), the
    // texts may not.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& list : {standards(), samples()})
            for (const Measurement* m : list)
                out.push_back(std::string(text_view(m->reference_serial_number)) + "|" +
                              std::string(text_view(m->software_version)));
        std::sort(out.begin(), out.end());
        return out;
    }

    Measurement* only(std::string_view name)
    {
        for (const auto& list : {standards(), samples()})
            for (Measurement* m : list)
                if (name_of(m->header) == name)
                    return m;
        ADD_FAILURE() << "no measurement " << name;
        return nullptr;
    }
};

std::string software_of(const Measurement* m)
{
    return m ? std::string(text_view(m->software_version)) : std::string("(none)");
}

// A record's own texts come back from each format; one without them stays without, and the file
// names the program as its creator.
TEST_F(FileProvenance, RecordTextsSurviveEachFormat)
{
    struct Case {
        Format format;
        const char* reference;
        const char* software;
        const char* software_read;  // as it reads back
    };
    const Case cases[] = {
        {Format::Cxf2, "WT-7731", "1.0", "1.0"},
        {Format::Cxf3, "WT-7731", "1.0", "1.0"},
        {Format::Qtx, "WT-7731", "1.0", "1.0"},
        {Format::Cxf2, "T&<\"1\">", "Soft 'x' & y", "Soft 'x' & y"},
        {Format::Cxf3, "T&<\"1\">", "Soft 'x' & y", "Soft 'x' & y"},
        {Format::Qtx, "T:1", "Soft 'x' & y", "Soft 'x' & y"},
        // A comma ends a QTX pair: it is written as ";".
        {Format::Cxf2, "", "X-Rite, Inc.", "X-Rite, Inc."},
        {Format::Cxf3, "", "X-Rite, Inc.", "X-Rite, Inc."},
        {Format::Qtx, "", "X-Rite, Inc.", "X-Rite; Inc."},
        {Format::Cxf2, "", "", ""},
        {Format::Cxf3, "", "", ""},
        {Format::Qtx, "", "", ""},
    };
    const WavelengthGrid grid{400, 700, 10};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(format_name(c.format)) + " '" + c.reference + "' '" + c.software + "'");
        collections().reset();
        Measurement* standard = add(MeasurementKind::Standard, "Std", grid, {std::vector<double>(31, 0.5)});
        Measurement* sample = add(MeasurementKind::Sample, "Smp", grid, {std::vector<double>(31, 0.25)}, standard);
        standard->serial_number.assign("SN-1");
        standard->reference_serial_number.assign(c.reference);
        standard->software_version.assign(c.software);
        // The sample's own texts, not its standard's.
        sample->reference_serial_number.assign("WT-2");
        sample->software_version.assign("2.5b");

        const std::string text = write_all(c.format);
        if (c.format == Format::Cxf3) {
            EXPECT_NE(text.find("<Creator>Tintrack " + kVersion + "</Creator>"), std::string::npos) << text;
        } else if (c.format == Format::Cxf2) {
            EXPECT_NE(text.find("<Creator>Tintrack</Creator>\n      <CreatorVersion>" + kVersion + "</CreatorVersion>"),
                      std::string::npos)
                << text;
        }
        read_again(c.format, text);
        const Measurement* std_read = only("Std");
        const Measurement* smp_read = only("Smp");
        ASSERT_TRUE(std_read && smp_read);
        EXPECT_STREQ(std_read->serial_number.c_str(), "SN-1");
        EXPECT_STREQ(std_read->reference_serial_number.c_str(), c.reference);
        EXPECT_EQ(software_of(std_read), c.software_read);
        EXPECT_STREQ(smp_read->reference_serial_number.c_str(), "WT-2");
        EXPECT_EQ(software_of(smp_read), "2.5b");
    }
}

// The creator of a file of other software is the software of its readings, unless a record names
// its own; the program's own files (named as it names itself now or did before) give nothing.
// Written again, the file names the program and the records keep the software they had.
TEST_F(FileProvenance, CreatorOfOtherSoftwareBecomesSoftwareOfReadings)
{
    const std::string points = reflectance_points(400, 10, 31, 0.5, 0.0);
    const auto v2 = [&](std::string_view header) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CxF xmlns=\"http://colorexchangeformat.com/v2\">\n"
               "<Preamble><Header>" +
               std::string(header) +
               "</Header></Preamble>\n<ColorQualityControl Name=\"t\">\n"
               "<StandardAndMeasurement><Standard><Color ColorName=\"Plain\">" +
               spectral("s", "", points) +
               "</Color></Standard>\n<Measurement><Color ColorName=\"Own\">"
               "<CustomAttribute><Name>SoftwareVersion</Name><ValueChoice><StringValue>Firmware 7</StringValue>"
               "</ValueChoice></CustomAttribute>"
               "<CustomAttribute><Name>ReferenceSerialNumber</Name><ValueChoice><StringValue>T-1</StringValue>"
               "</ValueChoice></CustomAttribute>" +
               spectral("s", "", points) + "</Color></Measurement></StandardAndMeasurement>\n</ColorQualityControl>\n</CxF>\n";
    };
    std::string values;
    for (int i = 0; i < 31; ++i)
        values += " 0.5";
    const auto v3 = [&](std::string_view creator) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CxF xmlns=\"http://colorexchangeformat.com/CxF3-core\">\n"
               "<FileInformation><Creator>" +
               std::string(creator) +
               "</Creator><CreationDate>2020-01-02T03:04:05Z</CreationDate><Description>d</Description>"
               "</FileInformation>\n<Resources><ObjectCollection>\n"
               "<Object ObjectType=\"Target\" Name=\"Plain\" Id=\"1\"><CreationDate>2020-01-02T03:04:05Z</CreationDate>"
               "<ColorValues><ReflectanceSpectrum StartWL=\"400\" ColorSpecification=\"cs\">" +
               values +
               "</ReflectanceSpectrum></ColorValues></Object>\n"
               "<Object ObjectType=\"Trial\" Name=\"Own\" Id=\"2\"><CreationDate>2020-01-02T03:04:05Z</CreationDate>"
               "<ColorValues><ReflectanceSpectrum StartWL=\"400\" ColorSpecification=\"cs\">" +
               values +
               "</ReflectanceSpectrum></ColorValues>"
               "<TagCollection Name=\"Instrument\"><Tag Name=\"ReferenceSerialNumber\" Value=\"T-1\"/>"
               "<Tag Name=\"SoftwareVersion\" Value=\"Firmware 7\"/></TagCollection></Object>\n"
               "</ObjectCollection><ColorSpecificationCollection><ColorSpecification Id=\"cs\"><MeasurementSpec>"
               "<WavelengthRange StartWL=\"400\" Increment=\"10\"/></MeasurementSpec></ColorSpecification>"
               "</ColorSpecificationCollection></Resources></CxF>\n";
    };
    struct Case {
        std::string file;
        const char* plain;  // software of the record without its own
    };
    const Case cases[] = {
        {v3("ColorLab Pro 2.3"), "ColorLab Pro 2.3"},
        {v3("  Spectro &amp; Co  "), "Spectro & Co"},
        {v3("Tintrack 0.0.9"), ""},
        {v3("Tintrack"), ""},
        {v3("TintrackLike 1"), "TintrackLike 1"},
        {v2("<Creator>Spectro Suite</Creator><CreatorVersion>4.1</CreatorVersion>"), "Spectro Suite 4.1"},
        {v2("<Creator>Spectro Suite</Creator>"), "Spectro Suite"},
        {v2("<Creator>Tin_track</Creator><CreatorVersion>0.1</CreatorVersion>"), ""},
        {v2("<Creator>Tintrack</Creator><CreatorVersion>0.2</CreatorVersion>"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        collections().reset();
        ASSERT_EQ(read(c.file), 0);
        EXPECT_EQ(software_of(only("Plain")), c.plain);
        EXPECT_EQ(software_of(only("Own")), "Firmware 7");
        EXPECT_STREQ(only("Own")->reference_serial_number.c_str(), "T-1");
        const std::vector<std::string> before = texts();
        for (Format f : {Format::Cxf3, Format::Cxf2, Format::Qtx}) {
            SCOPED_TRACE(format_name(f));
            const std::string text = write_all(f);
            if (f != Format::Qtx) {
                EXPECT_NE(text.find("<Creator>Tintrack"), std::string::npos);
            }
            read_again(f, text);
            EXPECT_EQ(texts(), before);
        }
    }
}

// Files of other software from the shared set: CxF files give their creator to every record, and
// what each record says about its instrument comes back from each format the program writes.
TEST_F(FileProvenance, RealFilesKeepWhereTheirReadingsCameFrom)
{
    const fs::path dir = shared_exchange_dir();
    if (dir.empty())
        GTEST_SKIP() << "no shared exchange files";
    struct Case {
        const char* file;
        const char* software;  // of every record as read
        std::vector<Format> formats;
    };
    const Case cases[] = {
        {"xrite_colorport_sample.cxf", "X-Rite, Inc.", {Format::Cxf3, Format::Cxf2}},
        {"unicode_special_characters.cxf", "Unicode and Special Characters Tester", {Format::Cxf3, Format::Cxf2}},
        {"NEXT_IM.qtx", "", {Format::Qtx, Format::Cxf3, Format::Cxf2}},
        {"332hs628.qtx", "", {Format::Qtx, Format::Cxf3, Format::Cxf2}},
        {"CTMAIL.QTX", "", {Format::Qtx, Format::Cxf3, Format::Cxf2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path path = dir / c.file;
        if (!fs::exists(path))
            continue;
        collections().reset();
        ASSERT_TRUE(exchange_open_file(test_document(), path.string()).ok());
        ASSERT_FALSE(standards().empty() && samples().empty());
        for (const auto& list : {standards(), samples()})
            for (const Measurement* m : list)
                EXPECT_EQ(software_of(m), c.software) << name_of(m->header);
        const std::vector<std::string> before = texts();
        std::vector<std::string> serials;
        for (const auto& list : {standards(), samples()})
            for (const Measurement* m : list)
                serials.push_back(m->serial_number.str());
        std::sort(serials.begin(), serials.end());
        for (Format f : c.formats) {
            SCOPED_TRACE(format_name(f));
            read_again(f, write_all(f));
            EXPECT_EQ(texts(), before);
            std::vector<std::string> again;
            for (const auto& list : {standards(), samples()})
                for (const Measurement* m : list)
                    again.push_back(m->serial_number.str());
            std::sort(again.begin(), again.end());
            EXPECT_EQ(again, serials);
        }
    }
}

} // namespace
