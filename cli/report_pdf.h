// The PDF form of the values report for 'tintrack-cli report --pdf'.
#pragma once

#include "values/values_report.h"

#include <span>
#include <string>

// Lays out the report of each input and writes it as a PDF file to `out` (atomically). `file`
// is the data's file, named in each standard's heading. False, with the reason in `error`, when
// it could not be written or the program was built without Qt.
bool write_report_pdf(std::span<const ReportInput> inputs, const std::string& file, const std::string& out,
                      std::string* error);
