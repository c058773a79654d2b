// The printed report's pages as a PDF file (A4, text as text, fonts embedded), or drawn with
// QPainter onto any paged device such as a printer.
#pragma once

#include "display/report_document.h"

#include <string>

class QPagedPaintDevice;

// Paints every page of `doc` on `device`, scaled from page units to the device's resolution.
// False when the device cannot be painted on.
bool report_paint(const ReportDocument& doc, QPagedPaintDevice& device);
// The document as PDF bytes; empty when it could not be produced. Written directly (a report of
// hundreds of pages in a fraction of a second) when the report's fonts have every character of
// its texts, else painted through QPdfWriter, whose text layout falls back to other fonts.
std::string report_pdf_bytes(const ReportDocument& doc, const std::string& title);
// Writes the document as a PDF file, replacing `path` atomically. False, with the reason in
// `error`, when it could not.
bool report_pdf_write(const ReportDocument& doc, const std::string& path, const std::string& title,
                      std::string* error);
