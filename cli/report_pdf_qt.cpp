#include "cli/report_pdf.h"

#include "display/report_document.h"

#include <ctime>

#if TINTRACK_PDF
#include "views/report_pdf_qt.h"

#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#endif

#ifndef TINTRACK_VERSION
#define TINTRACK_VERSION "dev"
#endif

bool write_report_pdf(std::span<const ReportInput> inputs, const std::string& file, const std::string& out,
                      std::string* error)
{
#if TINTRACK_PDF
    // Fonts need a GUI application; no window is ever shown, so the offscreen platform serves
    // unless another one is asked for.
    std::unique_ptr<QGuiApplication> app;
    if (!QGuiApplication::instance()) {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "tintrack-cli";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    ReportHeading heading;
    heading.file = file;
    heading.version = TINTRACK_VERSION;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char buf[32];
    if (localtime_r(&now, &local) && std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local))
        heading.created = buf;
    const ReportDocument doc = report_document(inputs, heading);
    return report_pdf_write(doc, out, "Tintrack report", error);
#else
    (void)inputs, (void)file, (void)out;
    if (error)
        *error = "this tintrack-cli was built without Qt, which PDF reports need";
    return false;
#endif
}
