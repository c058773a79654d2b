/*
 * Lays out the printable report as pages of positioned boxes (text, lines, rectangles, polylines,
 * ellipses) without drawing anything. report_document gives each input whose standard has an owner
 * its own run of pages. Each run holds a title, a key/value heading, the values table split into
 * column groups, the judgement and batch statistics tables, and the spectrum and a*b* plots. A
 * Flow holds the page list and the current vertical position; every section asks it for room
 * before placing boxes, and it starts a new page when the room runs out. Page footers are added
 * last, once the total page count is known.
 */
#include "display/report_document.h"

#include "base/encoding.h"
#include "base/text_catalogue.h"
#include "collections/node_list.h"
#include "colour/qc_judgement.h"
#include "display/ab_diagram.h"
#include "display/diagram_content.h"
#include "display/qc_verdict.h"
#include "measure/measurement.h"
#include "values/batch_statistics.h"
#include "colour/weighting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <iterator>

namespace {

// Rows are one and a half body fonts tall; every table row and heading line steps by this.
constexpr int kRowHeight = kReportBodyFont * 3 / 2;
constexpr int kContentWidth = kReportPageWidth - 2 * kReportMargin;
// The footer sits in the bottom margin, one body font below where content must stop.
constexpr int kFooterTop = kReportPageHeight - kReportMargin + kReportBodyFont;
constexpr int kContentBottom = kReportPageHeight - kReportMargin;
constexpr int kCaptionColumn = 520;   // the values table's caption column
constexpr int kValueColumn = 240;     // each spectrum's column
constexpr int kPlotHeight = 900;
constexpr uint32_t kHeaderFill = 0xE4E8EE;
constexpr uint32_t kGridColour = 0xC8C8C8;
// Curve colours of the samples in turn; the standard is black.
constexpr uint32_t kCurveColours[] = {0xD02020, 0x2050D0, 0x1E9E3A, 0xD08000, 0x8030C0,
                                      0x00A0A0, 0xA05020, 0xC02080, 0x607080, 0x90A000};

std::u16string u16(const std::string& s)
{
    return utf8_to_utf16(s);
}


std::u16string caption(std::string_view key)
{
    return std::u16string(text16(key));
}

// Returns an en dash for NaN or infinity; the format defaults to two decimals.
std::u16string number(double v, const char* format = "%.2f")
{
    if (!std::isfinite(v))
        return u"–";
    char buf[32];
    std::snprintf(buf, sizeof buf, format, v);
    return u16(buf);
}

std::u16string record_name(const SpectrumRecord* r)
{
    // Gives the owner's name, then the spectrum's own name in parentheses when it is non-empty and
    // differs. A null record, or one without an owner, starts from an empty name.
    std::u16string name = r && r->header.owner ? std::u16string(name_view(r->header.owner->header.name)) : u"";
    if (r && !name_view(r->header.name).empty() && name_view(r->header.name) != name)
        name += u" (" + std::u16string(name_view(r->header.name)) + u")";
    return name;
}

std::vector<std::u16string> split_tabs(std::u16string_view line)
{
    std::vector<std::u16string> cells;
    size_t start = 0;
    // Always yields at least one cell: "a\t\tb" gives "a", "", "b", and a trailing tab adds a
    // final empty cell.
    for (;;) {
        const size_t tab = line.find(u'\t', start);
        cells.emplace_back(line.substr(start, tab == std::u16string_view::npos ? std::u16string_view::npos : tab - start));
        if (tab == std::u16string_view::npos)
            return cells;
        start = tab + 1;
    }
}

// The values report split where it breaks: heading lines until the half-height gap, then the
// table's rows.
struct ReportLines {
    std::vector<std::u16string> heading, table;
    std::u16string current;
    bool in_table = false;

    // Sink for values_report: line calls build up the current line, and brk files it.
    static void line(void* context, std::u16string_view text) { static_cast<ReportLines*>(context)->current += text; }
    static void brk(void* context, int full)
    {
        auto* self = static_cast<ReportLines*>(context);
        // An empty current line is dropped, so consecutive breaks add nothing.
        if (!self->current.empty())
            (self->in_table ? self->table : self->heading).push_back(std::move(self->current));
        self->current.clear();
        // A break that is not full is the half-height gap. The line just filed still goes to the
        // heading, and every line after it goes to the table.
        if (!full)
            self->in_table = true;
    }
};

// Pages filled top to bottom.
class Flow {
public:
    explicit Flow(ReportDocument& doc) : doc_(doc) {}

    void new_page()
    {
        doc_.pages.emplace_back();
        // Each new page puts the cursor back at the top margin.
        y_ = kReportMargin;
    }
    // True when `height` more fits on the page.
    bool fits(int height) const { return y_ + height <= kContentBottom; }
    // Also starts the first page when none exists, so a section can call need before anything
    // else.
    void need(int height)
    {
        if (doc_.pages.empty() || !fits(height))
            new_page();
    }
    int y() const { return y_; }
    void advance(int height) { y_ += height; }
    ReportPage& page() { return doc_.pages.back(); }

    // Places a box at the current y without moving the cursor; the caller moves on with advance.
    void text(int x, int w, int h, std::u16string s, int font = kReportBodyFont, bool bold = false,
              ReportAlign align = ReportAlign::Left, uint32_t colour = 0)
    {
        ReportBox b;
        b.kind = ReportBoxKind::Text;
        b.x = x, b.y = y_, b.w = w, b.h = h;
        b.text = std::move(s);
        b.font = font, b.bold = bold, b.align = align, b.colour = colour;
        page().boxes.push_back(std::move(b));
    }
    // A table cell is always one row high and framed; header cells are bold on kHeaderFill.
    void cell(int x, int w, std::u16string s, bool header, uint32_t colour = 0, ReportAlign align = ReportAlign::Left)
    {
        ReportBox b;
        b.kind = ReportBoxKind::Text;
        b.x = x, b.y = y_, b.w = w, b.h = kRowHeight;
        b.text = std::move(s);
        b.bold = header;
        b.framed = true;
        b.fill = header ? kHeaderFill : kReportNoFill;
        b.align = align;
        b.colour = colour;
        page().boxes.push_back(std::move(b));
    }

private:
    ReportDocument& doc_;
    int y_ = kReportMargin;
};

// A table of rows under a header row; rows that do not fit continue on the next page under the
// header row again.
ReportBox line_box(int x0, int y0, int x1, int y1, uint32_t colour, bool dashed = false);

// A table of rows under a header row; rows that do not fit continue on the next page under the
// header row again. The grid is drawn as one line under each row and one line per column edge on
// each page, not as a frame per cell: a long report draws far fewer strokes.
void add_table(Flow& flow, const std::vector<int>& widths, const std::vector<std::u16string>& header,
               const std::vector<std::vector<std::u16string>>& rows, const std::vector<uint32_t>* row_colours = nullptr)
{
    constexpr uint32_t kRule = 0x808080;
    int width = 0;
    for (int w : widths)
        width += w;
    // Where the current page's part of the table starts, the top of its vertical rules.
    int part_top = 0;  // where the table's part on this page begins
    // Draws the left edge and each column's right edge from part_top down to the cursor, closing
    // the grid of this page's part.
    auto close_part = [&] {
        int x = kReportMargin;
        flow.page().boxes.push_back(line_box(x, part_top, x, flow.y(), kRule));
        for (int w : widths) {
            x += w;
            flow.page().boxes.push_back(line_box(x, part_top, x, flow.y(), kRule));
        }
    };
    auto draw_row = [&](const std::vector<std::u16string>& cells, bool is_header, uint32_t colour) {
        // Header rows begin a part and draw its top rule.
        if (is_header) {
            part_top = flow.y();
            flow.page().boxes.push_back(line_box(kReportMargin, part_top, kReportMargin + width, part_top, kRule));
        }
        int x = kReportMargin;
        for (size_t c = 0; c < widths.size(); ++c) {
            // Rows shorter than `widths` get empty cells; extra cells are not drawn.
            const std::u16string text = c < cells.size() ? cells[c] : std::u16string();
            // Only the last column takes the row's colour; the first column and header cells align
            // left, the others right.
            flow.cell(x, widths[c], text, is_header, c == widths.size() - 1 ? colour : 0,
                      c == 0 || is_header ? ReportAlign::Left : ReportAlign::Right);
            x += widths[c];
        }
        flow.advance(kRowHeight);
        flow.page().boxes.push_back(line_box(kReportMargin, flow.y(), kReportMargin + width, flow.y(), kRule));
    };
    // Asks for room for the header and one row, so a header is not left alone at the foot of a
    // page.
    flow.need(2 * kRowHeight);
    draw_row(header, true, 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        // A row that does not fit closes this page's grid, then the header is repeated on the next
        // page.
        if (!flow.fits(kRowHeight)) {
            close_part();
            flow.new_page();
            draw_row(header, true, 0);
        }
        // When row_colours is given it must have an entry for every row.
        draw_row(rows[r], false, row_colours ? (*row_colours)[r] : 0);
    }
    close_part();
    // Half a row of space follows each table.
    flow.advance(kRowHeight / 2);
}

void add_section_title(Flow& flow, const std::u16string& title)
{
    // Asks for three rows although the title uses one and a half, so a title is not left at a
    // page's foot without content beneath it.
    flow.need(3 * kRowHeight);
    flow.text(kReportMargin, kContentWidth, kRowHeight * 3 / 2, title, kReportBodyFont * 4 / 3, true);
    flow.advance(kRowHeight * 3 / 2);
}

// The values table of the report, split into column groups that fit the page's width.
void add_values_table(Flow& flow, const std::vector<std::u16string>& lines)
{
    if (lines.empty())
        return;
    std::vector<std::vector<std::u16string>> rows;
    size_t columns = 0;
    for (const std::u16string& line : lines) {
        rows.push_back(split_tabs(line));
        columns = std::max(columns, rows.back().size());
    }
    // A table needs a caption column and at least one value column.
    if (columns < 2)
        return;
    // One line per value: the owners' names head the columns and a second line gives the
    // spectra's names; both go into the header row.
    if (rows.size() > 1 && !rows[1].empty() && rows[1][0].empty()) {
        // Each spectrum name is appended to its owner's header cell unless it is just that name in
        // parentheses; the merged line is then removed.
        for (size_t c = 1; c < rows[1].size() && c < rows[0].size(); ++c)
            if (rows[1][c] != u"(" + rows[0][c] + u")")
                rows[0][c] += u" " + rows[1][c];
        rows.erase(rows.begin() + 1);
    }
    // Value columns per group, at least 1. For a content width of 2000 this is (2000 − 520) / 240
    // = 6, so 8 spectra (9 columns) form the groups of columns 1–6 and 7–8.
    const size_t per_group = std::max<size_t>(1, (kContentWidth - kCaptionColumn) / kValueColumn);
    add_section_title(flow, caption("ReportValues"));
    for (size_t first = 1; first < columns; first += per_group) {
        const size_t last = std::min(columns, first + per_group);
        std::vector<int> widths{kCaptionColumn};
        widths.insert(widths.end(), last - first, kValueColumn);
        // The first line names the spectra: it is the header row of every group.
        auto group = [&](const std::vector<std::u16string>& row) {
            // Every group repeats column 0, the captions.
            std::vector<std::u16string> out{row.empty() ? std::u16string() : row[0]};
            for (size_t c = first; c < last; ++c)
                out.push_back(c < row.size() ? row[c] : std::u16string());
            return out;
        };
        std::vector<std::vector<std::u16string>> body;
        for (size_t r = 1; r < rows.size(); ++r)
            body.push_back(group(rows[r]));
        // Each group is a table of its own, so its header repeats across page breaks on its own.
        add_table(flow, widths, group(rows[0]), body);
    }
}

// The judgement of each sample under each pair: one row per sample and pair.
void add_judgement_table(Flow& flow, const ReportInput& input, const std::vector<SpectrumRecord*>& samples)
{
    // The primary pair first, then the secondary ones.
    std::vector<ColourConditions> pairs{input.values.cc};
    pairs.insert(pairs.end(), input.values.secondary.begin(), input.values.secondary.end());
    const std::vector<std::u16string> header{caption("ReportSample"), caption("ReportPairColumn"), u"ΔL*", u"ΔC*", u"ΔH*",
                                             u"Δa*", u"Δb*", u"ΔE", caption("ReportTolerance"), caption("ReportVerdict")};
    const std::vector<int> widths{500, 380, 115, 115, 115, 115, 115, 130, 400, 180};
    std::vector<std::vector<std::u16string>> rows;
    std::vector<uint32_t> colours;
    for (SpectrumRecord* sample : samples) {
        const Judgement j = judge_sample(*input.standard, *sample, pairs);
        const std::u16string label =
            u16(tolerance_label(j.tolerance)) + (j.own_tolerance ? u"" : u" " + caption("ReportGlobalTolerance"));
        for (size_t p = 0; p < j.pairs.size(); ++p) {
            const PairJudgement& pj = j.pairs[p];
            const bool colour = !(pj.failures & kFailNoColour);
            // The sample's name appears only on its first pair row; rows without colour show
            // dashes for every difference.
            rows.push_back({p == 0 ? record_name(sample) : u"", u16(pair_text(pj.illuminant, pj.observer)),
                            colour ? number(pj.dl) : u"–", colour ? number(pj.dc) : u"–",
                            colour ? number(pj.dh) : u"–", colour ? number(pj.da) : u"–",
                            colour ? number(pj.db) : u"–", colour ? number(pj.de) : u"–", label,
                            caption(pj.passes() ? "ReportPass" : "ReportFail")});
            // Colours the last column, the verdict, through add_table.
            colours.push_back(pj.passes() ? kVerdictPassColour : kVerdictFailColour);
        }
    }
    // Without samples the section is left out, title included.
    if (rows.empty())
        return;
    add_section_title(flow, caption("ReportJudgement"));
    add_table(flow, widths, header, rows, &colours);
}

// The batch statistics of the samples: how many pass under every pair, and the mean, SD and
// extreme of ΔE and ΔL* Δa* Δb* under the primary pair.
void add_statistics_table(Flow& flow, const ReportInput& input, const std::vector<SpectrumRecord*>& samples)
{
    std::vector<ColourConditions> pairs{input.values.cc};
    pairs.insert(pairs.end(), input.values.secondary.begin(), input.values.secondary.end());
    const BatchStatistics stats = batch_statistics(*input.standard, samples, pairs);
    // Nothing is added when the statistics cover no sample.
    if (stats.count == 0)
        return;
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.1f", stats.pass_rate());
    // The one-sample text takes the same four fillers: count, passed, pass rate to one decimal,
    // and tolerance label.
    add_section_title(flow, utf8_to_utf16(text_filled(stats.count == 1 ? "ReportStatisticsOne" : "ReportStatistics",
                                   {std::to_string(stats.count), std::to_string(stats.passed), rate,
                                    tolerance_label(stats.tolerance)})));
    const std::vector<int> widths{500, 300, 300, 300};
    std::vector<std::vector<std::u16string>> rows;
    const std::pair<const char16_t*, const DifferenceSpread*> spreads[] = {
        {u"ΔE", &stats.de}, {u"ΔL*", &stats.dl}, {u"Δa*", &stats.da}, {u"Δb*", &stats.db}};
    // The binding's `caption` hides the function only inside this loop; the header row below calls
    // the catalogue function again.
    for (const auto& [caption, d] : spreads)
        rows.push_back({caption, number(d->mean), number(d->sd), number(d->extreme)});
    add_table(flow, widths, {u"", caption("ReportMean"), caption("ReportSd"), caption("ReportMax")}, rows);
}

ReportBox line_box(int x0, int y0, int x1, int y1, uint32_t colour, bool dashed)
{
    ReportBox b;
    b.kind = ReportBoxKind::Line;
    // `w` and `h` hold the end point's offsets, not a size, and are negative for lines drawn up or
    // to the left.
    b.x = x0, b.y = y0, b.w = x1 - x0, b.h = y1 - y0;
    b.colour = colour;
    b.dashed = dashed;
    return b;
}

// Sets only position, size, text and alignment; every other field keeps ReportBox's default.
ReportBox text_box(int x, int y, int w, int h, std::u16string text, ReportAlign align)
{
    ReportBox b;
    b.x = x, b.y = y, b.w = w, b.h = h;
    b.text = std::move(text);
    b.align = align;
    return b;
}

ReportBox polyline_box(std::vector<PlotPoint> points, int dx, int dy, uint32_t colour)
{
    ReportBox b;
    b.kind = ReportBoxKind::Polyline;
    // The points arrive by value and are shifted in place by the plot's page offset.
    for (PlotPoint& p : points)
        p = {p.x + dx, p.y + dy};
    b.points = std::move(points);
    b.colour = colour;
    return b;
}

// The spectral curves of the standard and the samples in a box at (left, top).
void add_spectrum_plot(ReportPage& page, int left, int top, int width, int height, const SpectrumRecord* standard,
                       const std::vector<SpectrumRecord*>& samples)
{
    // Leaves the page untouched when the geometry cannot fit a plot in this size.
    const SpectrumGeometry g = spectrum_geometry(width, height, 3 * kReportBodyFont, kRowHeight, kScaleStart);
    if (!g.usable())
        return;
    const int right = g.x0 + g.plot_width;
    // Two axes: the zero line, and the vertical axis up to the scale's top.
    page.boxes.push_back(line_box(left + g.x0, top + g.y_of(0.0), left + right, top + g.y_of(0.0), 0));
    page.boxes.push_back(line_box(left + g.x0, top + g.y_of(0.0), left + g.x0, top + g.y_of(g.scale / 100.0), 0));
    // On paper the labels need more room than on screen: at least 50 nm apart.
    const int step = std::max(50, spectrum_tick_step(g.plot_width));
    // Example: if spectrum_tick_step gives 20 nm the step becomes 50. Each tick gets a dashed grid
    // line and a centred label 120 units wide below the plot.
    for (int lambda = kAxisFirst; lambda <= kAxisLast; lambda += step) {
        const int x = left + g.x_of(lambda);
        page.boxes.push_back(line_box(x, top + g.y_of(0.0), x, top + g.y_of(g.scale / 100.0), kGridColour, true));
        page.boxes.push_back(text_box(x - 60, top + g.height, 120, kRowHeight, number(lambda, "%.0f"), ReportAlign::Centre));
    }
    // A reflectance grid line every 20 up to the scale; y_of takes fractions, hence v / 100.
    for (int v = 20; v <= g.scale; v += 20) {
        const int y = top + g.y_of(v / 100.0);
        page.boxes.push_back(line_box(left + g.x0, y, left + right, y, kGridColour, true));
        page.boxes.push_back(text_box(left, y - kRowHeight / 2, g.x0 - 8, kRowHeight, number(v, "%.0f"), ReportAlign::Right));
    }
    for (size_t i = 0; i < samples.size(); ++i) {
        std::vector<PlotPoint> curve = spectrum_curve(*samples[i], g, false, false);
        if (curve.size() > 1)
            page.boxes.push_back(polyline_box(std::move(curve), left, top, kCurveColours[i % std::size(kCurveColours)]));
    }
    // The standard last, on top of its samples.
    if (std::vector<PlotPoint> curve = spectrum_curve(*standard, g, false, false); curve.size() > 1) {
        ReportBox b = polyline_box(std::move(curve), left, top, 0);
        b.w = 2;  // drawn thicker
        page.boxes.push_back(std::move(b));
    }
}

// The a*b* diagram of the samples' differences from the standard with its tolerance outline,
// and an L* bar of their lightness differences beside it.
void add_ab_plot(ReportPage& page, int left, int top, int size, const SpectrumRecord* standard,
                 const std::vector<SpectrumRecord*>& samples, const ColourConditions& cc)
{
    // An empty node list, so the fitting and content calls see only the standard and none of the
    // collections' samples.
    NodeHeader empty{};
    list_init(empty);
    const NodeRange<SpectrumRecord> none(empty);
    Lab origin;
    // Without the standard's Lab there is no origin and no plot.
    if (!diagram_lab(standard, origin, cc))
        return;
    // Zoomed so that the outline and every sample fit.
    double zoom = ab_fit_zoom(standard, nullptr, none, cc);
    double far = 0.0;
    std::vector<Lab> d;
    for (SpectrumRecord* s : samples) {
        Lab lab;
        if (!diagram_lab(s, lab, cc))
            continue;
        d.push_back({lab.L - origin.L, lab.a - origin.a, lab.b - origin.b});
        // `far` is the largest absolute difference in any of L, a or b over the samples.
        far = std::max({far, std::fabs(d.back().L), std::fabs(d.back().a), std::fabs(d.back().b)});
    }
    if (far > 0.0 && std::isfinite(far))
        zoom = std::min(zoom, std::clamp(std::log10(kAbHalfRange / (kAbFitMargin * far)), 0.0, kZoomMax));
    // When every sample sits at the origin and the fit gave 0, a zoom of 1 is used.
    if (zoom == 0.0 && far == 0.0)
        zoom = 1.0;
    // The layout is three strip widths wider than tall, room for the L* bar beside the square
    // plot.
    const AbLayout g = ab_layout(size + kLightnessStripWidth * 3, size, 4 * kReportBodyFont * 6 / 10, kRowHeight, zoom);
    if (!g.usable())
        return;
    const AbContent content = ab_content(g, standard, nullptr, none, cc);
    const PixelRect& pr = g.plot;
    ReportBox frame;
    frame.kind = ReportBoxKind::Rect;
    frame.x = left + pr.left, frame.y = top + pr.top, frame.w = pr.width(), frame.h = pr.height();
    page.boxes.push_back(frame);
    const int cx = left + static_cast<int>(std::lround(g.cx)), cy = top + static_cast<int>(std::lround(g.cy));
    page.boxes.push_back(line_box(left + pr.left, cy, left + pr.right, cy, kGridColour, true));
    page.boxes.push_back(line_box(cx, top + pr.top, cx, top + pr.bottom, kGridColour, true));
    page.boxes.push_back(text_box(left + pr.right - 200, cy, 195, kRowHeight, u"+Δa*", ReportAlign::Right));
    page.boxes.push_back(text_box(cx + 8, top + pr.top, 200, kRowHeight, u"+Δb*", ReportAlign::Left));
    // Labels the axes' half range at the zoom in use.
    page.boxes.push_back(text_box(left + pr.left + 4, top + pr.bottom - kRowHeight, 400, kRowHeight,
                                  u"± " + number(g.scale.range, "%.1f"), ReportAlign::Left));
    if (!content.outline.empty()) {
        std::vector<PlotPoint> outline = content.outline;
        // Closed by repeating its first point.
        outline.push_back(outline.front());
        page.boxes.push_back(polyline_box(std::move(outline), left, top, kVerdictPassColour));
    }
    // The L* bar: ΔL* from its middle.
    const PixelRect& strip = g.lightness_strip;
    ReportBox bar;
    bar.kind = ReportBoxKind::Rect;
    bar.x = left + strip.left, bar.y = top + strip.top, bar.w = strip.width(), bar.h = strip.height();
    page.boxes.push_back(bar);
    const int bar_mid = top + static_cast<int>(std::lround(g.lightness_y(0.0, true)));
    page.boxes.push_back(line_box(bar.x, bar_mid, bar.x + bar.w, bar_mid, kGridColour));
    page.boxes.push_back(text_box(bar.x + bar.w - 120, top + strip.top - kRowHeight, 120, kRowHeight, u"ΔL*", ReportAlign::Right));
    // The tolerance's lightness limits, when there are any, are drawn across the bar.
    if (content.lightness_extent) {
        for (double ey : {content.extent_y_plus, content.extent_y_minus}) {
            const int y = top + static_cast<int>(std::lround(ey));
            page.boxes.push_back(line_box(bar.x, y, bar.x + bar.w, y, kVerdictPassColour));
        }
    }
    constexpr int r = 9;
    for (size_t i = 0; i < d.size(); ++i) {
        const uint32_t colour = kCurveColours[i % std::size(kCurveColours)];
        // Marks beyond the plot are clamped to its edge, so a far sample still shows, on the
        // border.
        const double x = std::clamp(g.x_of(d[i].a), double(pr.left), double(pr.right));
        const double y = std::clamp(g.y_of(d[i].b), double(pr.top), double(pr.bottom));
        ReportBox mark;
        mark.kind = ReportBoxKind::Ellipse;
        mark.x = left + static_cast<int>(std::lround(x)) - r, mark.y = top + static_cast<int>(std::lround(y)) - r;
        mark.w = mark.h = 2 * r;
        mark.colour = colour;
        mark.fill = colour;
        page.boxes.push_back(mark);
        // Each sample's ΔL* is a tick across the bar in the sample's colour, clamped to the strip.
        const double ly = std::clamp(g.lightness_y(d[i].L, true), double(strip.top), double(strip.bottom));
        page.boxes.push_back(line_box(bar.x + 2, top + static_cast<int>(std::lround(ly)), bar.x + bar.w - 2,
                                      top + static_cast<int>(std::lround(ly)), colour));
    }
}

void add_plots(Flow& flow, const ReportInput& input, const std::vector<SpectrumRecord*>& samples)
{
    // Room for the title and the whole plot block, so both land on one page.
    flow.need(kPlotHeight + 2 * kRowHeight);
    add_section_title(flow, caption("ReportPlots"));
    const int top = flow.y();
    const int ab_size = kPlotHeight - kRowHeight;
    // The a*b* plot and its L* bar take the right side after a 60-unit gap; the spectrum plot gets
    // the rest.
    const int spectrum_width = kContentWidth - ab_size - 3 * kLightnessStripWidth - 60;
    add_spectrum_plot(flow.page(), kReportMargin, top, spectrum_width, kPlotHeight, input.standard, samples);
    add_ab_plot(flow.page(), kReportMargin + spectrum_width + 60, top + kRowHeight, ab_size, input.standard, samples,
                input.values.cc);
    flow.advance(kPlotHeight + kRowHeight);
    // The legend: each sample's colour and name.
    const int per_line = 3;
    // Legend entries go in rows of three, each a swatch in the sample's curve colour and its name;
    // a row moves to a new page when needed.
    for (size_t i = 0; i < samples.size(); i += per_line) {
        flow.need(kRowHeight);
        for (size_t k = i; k < std::min(samples.size(), i + per_line); ++k) {
            const int x = kReportMargin + static_cast<int>(k - i) * (kContentWidth / per_line);
            ReportBox swatch;
            swatch.kind = ReportBoxKind::Rect;
            swatch.x = x, swatch.y = flow.y() + kRowHeight / 4, swatch.w = 40, swatch.h = kRowHeight / 2;
            swatch.colour = swatch.fill = kCurveColours[k % std::size(kCurveColours)];
            flow.page().boxes.push_back(swatch);
            flow.text(x + 55, kContentWidth / per_line - 60, kRowHeight, record_name(samples[k]));
        }
        flow.advance(kRowHeight);
    }
}

std::u16string weighting_text(Weighting w)
{
    switch (w) {
    case Weighting::Sum: return caption("ReportWeightingSum");
    case Weighting::E308Table5: return caption("ReportWeightingE308T5");
    case Weighting::E308Table6: return caption("ReportWeightingE308T6");
    }
    // Reached only for a value other than the three handled.
    return u"?";
}

void add_standard(Flow& flow, const ReportInput& input, const ReportHeading& heading)
{
    // Each standard starts on a fresh page.
    flow.new_page();
    const SpectrumRecord* standard = input.standard;
    std::vector<SpectrumRecord*> samples;
    // Samples are the selection without nulls, the standard itself and spectra without an owner.
    for (SpectrumRecord* r : input.values.selection)
        if (r && r != standard && r->header.owner)
            samples.push_back(r);

    flow.text(kReportMargin, kContentWidth, kReportTitleFont * 3 / 2, record_name(standard), kReportTitleFont, true);
    flow.advance(kReportTitleFont * 3 / 2);

    // A copy with hide_values cleared; the caller's input is left unchanged.
    ReportInput values = input;
    values.hide_values = false;
    ReportLines lines;
    values_report(values, {&lines, &ReportLines::line, &ReportLines::brk});
    // A final full break files the last pending line.
    ReportLines::brk(&lines, 1);

    // The heading: key and value, two columns.
    std::vector<std::pair<std::u16string, std::u16string>> items;
    if (!heading.file.empty())
        items.emplace_back(caption("ReportFile"), u16(heading.file));
    items.emplace_back(caption("ReportStandard"), record_name(standard));
    items.emplace_back(caption("ReportSamples"), number(static_cast<double>(samples.size()), "%.0f"));
    // report_document calls this only for standards with an owner, so `m` is set.
    const Measurement* m = standard->header.owner;
    // A creation time of zero or less is left out, and so is one that localtime_r or strftime
    // cannot format.
    if (m->header.created > 0) {
        const time_t t = m->header.created;
        char buf[32];
        struct tm tm_local;
        if (localtime_r(&t, &tm_local) && std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm_local))
            items.emplace_back(caption("ReportMeasured"), u16(buf));
    }
    std::u16string instrument(name_view(m->manufacturer));
    // Manufacturer and model are joined with a space only when both are present.
    if (!name_view(m->model).empty())
        instrument += (instrument.empty() ? u"" : u" ") + std::u16string(name_view(m->model));
    if (!instrument.empty())
        items.emplace_back(caption("ReportInstrument"), instrument);
    if (const std::string serial = m->serial_number.str(); !serial.empty())
        items.emplace_back(caption("ReportSerial"), u16(serial));
    if (const std::u16string_view comment = name_view(m->comment); !comment.empty())
        items.emplace_back(caption("ReportComment"), std::u16string(comment));
    if (!heading.created.empty())
        items.emplace_back(caption("ReportMade"), u16(heading.created));
    std::u16string pairs = u16(pair_text(input.values.cc.illuminant, input.values.cc.observer));
    for (const ColourConditions& p : input.values.secondary)
        pairs += u", " + u16(pair_text(p.illuminant, p.observer));
    items.emplace_back(caption("ReportPair"), pairs);
    items.emplace_back(caption("ReportWeighting"), weighting_text(input.values.cc.weighting));
    // The heading lines of the value set, but for the standard's instrument, serial number and
    // date, given above.
    std::vector<std::u16string> given;
    // Captions of the device, serial and date value rows; heading lines with these keys are
    // dropped as already given above.
    for (const char* k : {"Device", "Serial", "Date"})
        if (const int row = value_row_by_key(k); row >= 0)
            given.emplace_back(value_caption(value_catalogue()[row]));
    for (const std::u16string& line : lines.heading) {
        // The weighting line is replaced by the ReportWeighting item above.
        if (line.starts_with(u"Weighting:"))
            continue;
        const std::vector<std::u16string> cells = split_tabs(line);
        std::u16string key = cells[0];
        // Keys lose a trailing colon so they compare equal to the catalogue captions.
        if (key.ends_with(u':'))
            key.pop_back();
        if (std::find(given.begin(), given.end(), key) != given.end())
            continue;
        std::u16string value;
        // The line's remaining cells join with spaces into one value.
        for (size_t c = 1; c < cells.size(); ++c)
            value += (c > 1 ? u" " : u"") + cells[c];
        items.emplace_back(std::move(key), std::move(value));
    }
    const int key_width = 480;
    for (auto& [key, value] : items) {
        // Each item asks for its own row of room, so a long heading breaks across pages.
        flow.need(kRowHeight);
        flow.text(kReportMargin, key_width, kRowHeight, key, kReportBodyFont, true);
        flow.text(kReportMargin + key_width, kContentWidth - key_width, kRowHeight, value);
        flow.advance(kRowHeight);
    }
    flow.advance(kRowHeight / 2);

    // The sections follow in this order: values table, judgement, statistics, plots.
    add_values_table(flow, lines.table);
    add_judgement_table(flow, input, samples);
    add_statistics_table(flow, input, samples);
    add_plots(flow, input, samples);
}

} // namespace

ReportDocument report_document(std::span<const ReportInput> inputs, const ReportHeading& heading)
{
    ReportDocument doc;
    Flow flow(doc);
    for (const ReportInput& input : inputs)
        if (input.standard && input.standard->header.owner)
            add_standard(flow, input, heading);
    // With nothing to report, a single page carries the no-standard message.
    if (doc.pages.empty()) {
        flow.new_page();
        flow.text(kReportMargin, kContentWidth, kRowHeight, caption("ReportNoStandard"));
    }
    // Footers are added after layout so each page can show its number out of the final total.
    const size_t total = doc.pages.size();
    for (size_t i = 0; i < total; ++i) {
        ReportPage& page = doc.pages[i];
        page.boxes.push_back(line_box(kReportMargin, kFooterTop - 10, kReportPageWidth - kReportMargin, kFooterTop - 10, kGridColour));
        page.boxes.push_back(text_box(kReportMargin, kFooterTop, kContentWidth / 2, kRowHeight,
                                      u"Tintrack " + u16(heading.version), ReportAlign::Left));
        page.boxes.push_back(text_box(kReportMargin + kContentWidth / 2, kFooterTop, kContentWidth / 2, kRowHeight,
                                      utf8_to_utf16(text_filled("ReportPage", {std::to_string(i + 1), std::to_string(total)})),
                                      ReportAlign::Right));
    }
    return doc;
}

std::u16string report_page_text(const ReportPage& page)
{
    std::u16string text;
    // Only text boxes contribute, one line each in box order; lines, rectangles and plots are left
    // out.
    for (const ReportBox& b : page.boxes)
        if (b.kind == ReportBoxKind::Text) {
            text += b.text;
            text += u'\n';
        }
    return text;
}
