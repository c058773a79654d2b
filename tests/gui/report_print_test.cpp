// The Print command's path: the report painted page by page on a printer. A printer that writes
// PDF stands in for a real one, so the pages can be read back as text.
#include "../process_state.h"
#include "../value_fixture.h"

#include "colour/colour_conditions.h"
#include "display/report_document.h"
#include "values/value_set.h"
#include "values/values_report.h"
#include "views/report_pdf_qt.h"

#include <gtest/gtest.h>

#include <QPrinter>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string pdf_text(const fs::path& pdf)
{
    std::string out;
    const std::string command = "pdftotext -layout '" + pdf.string() + "' - 2>/dev/null";
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

TEST(ReportPrint, EveryPageReachesThePrinterWithItsText)
{
    ScopedColourState colour{true};
    ScopedValueCatalogue catalogue;
    value_set_load_text("Standard\nL\na\nb\ndEab\n");
    const MeasurementPtr standard = value_measurement(u"Print standard", 1, MeasurementKind::Standard);
    std::vector<MeasurementPtr> samples;
    ReportInput in;
    in.values.cc = current_colour_conditions();
    in.standard = standard->spectra[0];
    // Enough samples for the report to run over more than one page.
    for (int i = 0; i < 40; ++i) {
        samples.push_back(value_measurement(u"Lot " + utf8_to_utf16(std::to_string(100 + i))));
        for (int p = 0; p < 31; ++p)
            samples.back()->spectra[0]->values[p] = 0.45 + 0.002 * i;
        in.values.selection.push_back(samples.back()->spectra[0]);
    }
    const ReportDocument doc = report_document(std::span(&in, 1), {.file = "print.cxf", .created = "", .version = "1"});
    ASSERT_GT(doc.pages.size(), 1u);

    const fs::path out = fs::path(::testing::TempDir()) / ("tintrack-print-" + std::to_string(::getpid()) + ".pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(out.string()));
        ASSERT_TRUE(report_paint(doc, printer));
    }
    const std::string text = pdf_text(out);
    if (text.empty())
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_NE(text.find("Print standard"), std::string::npos) << text;
    EXPECT_NE(text.find("Lot 139"), std::string::npos);
    const std::string last = std::to_string(doc.pages.size());
    EXPECT_NE(text.find(" " + last + " "), std::string::npos) << "the page number of the last page";
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), static_cast<long>(doc.pages.size()));
    fs::remove(out);
}

} // namespace
