// Draws the printed report's pages with QPainter: into a PDF file (A4, text as text, fonts
// embedded) or onto any paged device such as a printer.
#pragma once

#include "display/report_document.h"

#include <string>

class QPagedPaintDevice;

// Paints every page of `doc` on `device`, scaled from page units to the device's resolution.
// False when the device cannot be painted on.
bool report_paint(const ReportDocument& doc, QPagedPaintDevice& device);
// The document as PDF bytes; empty when it could not be produced.
std::string report_pdf_bytes(const ReportDocument& doc, const std::string& title);
// Writes the document as a PDF file, replacing `path` atomically. False, with the reason in
// `error`, when it could not.
bool report_pdf_write(const ReportDocument& doc, const std::string& path, const std::string& title,
                      std::string* error);
