// The printed report without Qt: A4 pages of boxes (text, table cells, lines, polylines,
// ellipses) laid out from the values report of each standard with its samples, the samples'
// judgement under every illuminant/observer pair, the spectral curves and the a*b* diagram with
// the tolerance outline and an L* bar. A painter (PDF, printer) only draws the boxes.
#pragma once

#include "display/curve_graph.h"
#include "values/values_report.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Page units: dots of 1/300 inch on an A4 page.
inline constexpr int kReportDpi = 300;
inline constexpr int kReportPageWidth = 2480;
inline constexpr int kReportPageHeight = 3508;
inline constexpr int kReportMargin = 150;
inline constexpr int kReportBodyFont = 30;   // text height of the tables (about 7 pt)
inline constexpr int kReportTitleFont = 56;
inline constexpr uint32_t kReportNoFill = 0xFFFFFFFFu;

enum class ReportBoxKind { Text, Line, Polyline, Ellipse, Rect };
enum class ReportAlign { Left, Centre, Right };

struct ReportBox {
    ReportBoxKind kind = ReportBoxKind::Text;
    // Text: the cell it is drawn in (cut at its right edge); Ellipse, Rect: the bounding box;
    // Line: from (x, y) to (x + w, y + h).
    int x = 0, y = 0, w = 0, h = 0;
    std::u16string text;
    int font = kReportBodyFont;  // text height
    bool bold = false;
    bool framed = false;  // a table cell: its text is kept off the cell's edges (the grid is drawn as lines)
    ReportAlign align = ReportAlign::Left;
    uint32_t colour = 0;              // of the text or the stroke, 0xRRGGBB
    uint32_t fill = kReportNoFill;    // of a cell, rectangle or ellipse
    bool dashed = false;
    std::vector<PlotPoint> points;    // Polyline, in page units
};

struct ReportPage {
    std::vector<ReportBox> boxes;
};

struct ReportDocument {
    std::vector<ReportPage> pages;
};

// What is the same for every standard of a report.
struct ReportHeading {
    std::string file;      // the file the data came from; empty: not shown
    std::string created;   // the date and time the report was made, as shown
    std::string version;   // the program's version, in each page's footer
};

// The report of each input (a standard with its samples selected, the pairs in its value
// context: the primary one and the secondary ones). Each standard starts a page; a table that
// does not fit continues on the next page under its header row again, and values tables wider
// than the page are split into column groups. Every page ends with "Page N of M" and the version.
// Refreshes the colour blocks of the spectra it shows.
ReportDocument report_document(std::span<const ReportInput> inputs, const ReportHeading& heading);

// The text of every text box of a page, one line each (for checks and searches).
std::u16string report_page_text(const ReportPage& page);
