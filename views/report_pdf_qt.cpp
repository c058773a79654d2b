#include "views/report_pdf_qt.h"

#include "base/atomic_file.h"
#include "views/pdf_file_qt.h"

#include <QBuffer>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

QColor colour_of(uint32_t rgb)
{
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

Qt::Alignment alignment_of(ReportAlign a)
{
    switch (a) {
    case ReportAlign::Left: return Qt::AlignLeft | Qt::AlignVCenter;
    case ReportAlign::Centre: return Qt::AlignHCenter | Qt::AlignVCenter;
    case ReportAlign::Right: return Qt::AlignRight | Qt::AlignVCenter;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QPen pen_of(const ReportBox& b, qreal width)
{
    QPen pen(colour_of(b.colour));
    pen.setWidthF(width);
    if (b.dashed)
        pen.setStyle(Qt::DashLine);
    return pen;
}

// Text drawn as glyph runs of the report's font: the glyphs and advances come straight from the
// font's tables, without the layout engine, which a report of many pages would spend most of its
// time in. A page's texts are collected and drawn after its strokes and fills, as one run per font
// and colour: the PDF engine writes every run with its own graphics state, so few runs make a much
// smaller page stream to write and compress. Glyphs sit on whole page units (1/300 inch), which
// keeps their positions short in the page stream. Text with a character the font lacks goes
// through the layout engine (font fallback).
class TextPainter {
public:
    explicit TextPainter(const QFont& base) : base_(base) {}

    void draw(const QRect& cell, const ReportBox& b)
    {
        const QString text = QString::fromUtf16(b.text.data(), static_cast<qsizetype>(b.text.size()));
        const QRawFont& raw = raw_font(b.font, b.bold);
        QList<quint32> glyphs = raw.isValid() ? raw.glyphIndexesForString(text) : QList<quint32>();
        const bool complete = raw.isValid() && glyphs.size() == text.size() &&
                              std::none_of(glyphs.begin(), glyphs.end(), [](quint32 g) { return g == 0; });
        if (!complete) {
            fallback_.push_back({cell, &b, text});
            return;
        }
        QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
        qreal width = 0;
        for (const QPointF& a : advances)
            width += a.x();
        if (width > cell.width()) {
            // Cut, and an ellipsis where the cut is.
            const QList<quint32> dots = raw.glyphIndexesForString(QStringLiteral("…"));
            const qreal dots_width = dots.isEmpty() ? 0 : raw.advancesForGlyphIndexes(dots).value(0).x();
            while (!glyphs.isEmpty() && width + dots_width > cell.width()) {
                width -= advances.takeLast().x();
                glyphs.removeLast();
            }
            if (!dots.isEmpty() && dots[0] != 0) {
                glyphs.append(dots[0]);
                advances.append(QPointF(dots_width, 0));
                width += dots_width;
            }
        }
        qreal left = cell.left();
        if (b.align == ReportAlign::Right)
            left = cell.right() + 1 - width;
        else if (b.align == ReportAlign::Centre)
            left = cell.left() + (cell.width() - width) / 2;
        const qreal baseline = std::round(cell.top() + (cell.height() + raw.ascent() - raw.descent()) / 2);
        Run& run = run_of(font_key(b.font, b.bold), b.colour);
        qreal x = left;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            run.glyphs.append(glyphs[i]);
            run.positions.append(QPointF(std::round(x), baseline));
            x += advances[i].x();
        }
    }

    // Draws the texts collected for the page.
    void flush(QPainter& p)
    {
        for (Run& run : runs_) {
            if (run.glyphs.isEmpty())
                continue;
            QGlyphRun glyph_run;
            glyph_run.setRawFont(fonts_.value(run.key));
            glyph_run.setGlyphIndexes(run.glyphs);
            glyph_run.setPositions(run.positions);
            p.setPen(colour_of(run.colour));
            p.drawGlyphRun(QPointF(0, 0), glyph_run);
        }
        runs_.clear();
        for (const Fallback& f : fallback_) {
            p.setPen(colour_of(f.box->colour));
            QFont font = base_;
            font.setPixelSize(std::max(1, f.box->font));
            font.setBold(f.box->bold);
            p.setFont(font);
            p.drawText(f.cell, alignment_of(f.box->align),
                       p.fontMetrics().elidedText(f.text, Qt::ElideRight, f.cell.width()));
        }
        fallback_.clear();
    }

private:
    struct Run {
        int key = 0;
        uint32_t colour = 0;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    struct Fallback {
        QRect cell;
        const ReportBox* box;
        QString text;
    };

    static int font_key(int size, bool bold) { return std::max(1, size) * 2 + (bold ? 1 : 0); }
    const QRawFont& raw_font(int size, bool bold)
    {
        const int key = font_key(size, bold);
        auto it = fonts_.find(key);
        if (it == fonts_.end()) {
            QFont font = base_;
            font.setPixelSize(std::max(1, size));
            font.setBold(bold);
            it = fonts_.insert(key, QRawFont::fromFont(font));
        }
        return *it;
    }
    Run& run_of(int key, uint32_t colour)
    {
        for (Run& run : runs_)
            if (run.key == key && run.colour == colour)
                return run;
        runs_.push_back({.key = key, .colour = colour, .glyphs = {}, .positions = {}});
        return runs_.back();
    }

    QFont base_;
    QHash<int, QRawFont> fonts_;
    std::vector<Run> runs_;  // of the page, in the order their first text came
    std::vector<Fallback> fallback_;
};

// Lines in a row with the same pen go out as one path.
class LinePainter {
public:
    void add(QPainter& p, const QPen& pen, const QLine& line)
    {
        if (!lines_.isEmpty() && pen != pen_)
            flush(p);
        pen_ = pen;
        lines_.append(line);
    }
    void flush(QPainter& p)
    {
        if (lines_.isEmpty())
            return;
        p.setPen(pen_);
        p.drawLines(lines_);
        lines_.clear();
    }

private:
    QPen pen_;
    QList<QLine> lines_;
};

struct PagePainter {
    TextPainter text;
    LinePainter lines;
};

void paint_box(QPainter& p, const ReportBox& b, PagePainter& page)
{
    // Other strokes and fills go over the lines before them.
    if (b.kind != ReportBoxKind::Text && b.kind != ReportBoxKind::Line)
        page.lines.flush(p);
    constexpr qreal kThin = 2.0;  // 1/150 inch
    switch (b.kind) {
    case ReportBoxKind::Text: {
        const QRect cell(b.x, b.y, b.w, b.h);
        if (b.fill != kReportNoFill) {
            page.lines.flush(p);
            p.fillRect(cell, colour_of(b.fill));
        }
        if (b.text.empty())
            break;
        // A cell's text keeps a small gap to its frame and is cut at the cell's edge.
        const int pad = b.framed ? b.font / 3 : 0;
        page.text.draw(cell.adjusted(pad, 0, -pad, 0), b);
        break;
    }
    case ReportBoxKind::Line:
        page.lines.add(p, pen_of(b, kThin), QLine(b.x, b.y, b.x + b.w, b.y + b.h));
        break;
    case ReportBoxKind::Polyline: {
        QPolygon poly;
        poly.reserve(static_cast<qsizetype>(b.points.size()));
        for (const PlotPoint& pt : b.points)
            poly.append(QPoint(pt.x, pt.y));
        // A polyline's w asks for a thicker stroke.
        p.setPen(pen_of(b, kThin * std::max(1, b.w) * 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(poly);
        break;
    }
    case ReportBoxKind::Ellipse:
    case ReportBoxKind::Rect:
        p.setPen(pen_of(b, kThin));
        p.setBrush(b.fill == kReportNoFill ? QBrush(Qt::NoBrush) : QBrush(colour_of(b.fill)));
        if (b.kind == ReportBoxKind::Ellipse)
            p.drawEllipse(QRect(b.x, b.y, b.w, b.h));
        else
            p.drawRect(QRect(b.x, b.y, b.w, b.h));
        p.setBrush(Qt::NoBrush);
        break;
    }
}

// The report written by PdfFile: the same boxes as report_paint draws, in the same order (a
// page's texts after its strokes and fills). Empty when a text needs a character the report's
// fonts lack: such a report goes through the painter, whose layout engine falls back to other
// fonts.
std::string report_pdf_file(const ReportDocument& doc, const std::string& title)
{
    QFont base(QStringLiteral("DejaVu Sans"));
    base.setStyleHint(QFont::SansSerif);
    base.setPixelSize(kReportBodyFont);
    QFont bold_font = base;
    bold_font.setBold(true);
    const QRawFont raw[2] = {QRawFont::fromFont(base), QRawFont::fromFont(bold_font)};
    if (!raw[0].isValid() || !raw[1].isValid())
        return {};
    // A4 in points; page units are 1/300 inch.
    PdfFile pdf(kReportPageWidth, kReportPageHeight, 72.0 / kReportDpi);
    const int fonts[2] = {pdf.add_font(raw[0]), pdf.add_font(raw[1])};
    if (fonts[0] < 0 || fonts[1] < 0)
        return {};
    struct Text {
        int font;
        int size;
        uint32_t colour;
        double x, baseline;
        QList<quint32> glyphs;
        std::u16string shown;
    };
    std::vector<Text> texts;
    // Each character's glyph, looked up once: 0 where the font has none, kUnknown before the look-up.
    constexpr quint32 kUnknown = 0xFFFFFFFFu;
    std::vector<quint32> glyph_cache[2] = {std::vector<quint32>(0x10000, kUnknown), std::vector<quint32>(0x10000, kUnknown)};
    const auto glyph_of = [&](int f, char16_t c) {
        quint32& g = glyph_cache[f][c];
        if (g == kUnknown) {
            const QList<quint32> found = raw[f].glyphIndexesForString(QString(QChar(c)));
            g = found.size() == 1 && !QChar::isSurrogate(c) ? found[0] : 0;
        }
        return g;
    };
    // The ascent and descent of each font and size, as the painter places the baseline.
    std::map<std::pair<int, int>, std::pair<qreal, qreal>> sizes;
    const auto metrics = [&](int f, int size) {
        auto it = sizes.find({f, size});
        if (it == sizes.end()) {
            QRawFont sized = raw[f];
            sized.setPixelSize(std::max(1, size));
            it = sizes.emplace(std::pair(f, size), std::pair(sized.ascent(), sized.descent())).first;
        }
        return it->second;
    };
    constexpr double kThin = 2.0;  // 1/150 inch, as report_paint strokes
    const auto pen = [&](const ReportBox& b, double width) {
        pdf.stroke_colour(b.colour);
        pdf.line_width(width);
        if (b.dashed)
            pdf.dash(4 * width, 2 * width);  // the painter's dash line
        else
            pdf.dash(0, 0);
    };
    for (const ReportPage& page : doc.pages) {
        pdf.new_page();
        texts.clear();
        bool open_lines = false;
        const ReportBox* line_pen = nullptr;
        const auto end_lines = [&] {
            if (open_lines)
                pdf.stroke();
            open_lines = false;
            line_pen = nullptr;
        };
        for (const ReportBox& b : page.boxes) {
            if (b.kind != ReportBoxKind::Line && b.kind != ReportBoxKind::Text)
                end_lines();
            switch (b.kind) {
            case ReportBoxKind::Text: {
                if (b.fill != kReportNoFill) {
                    end_lines();
                    pdf.fill_colour(b.fill);
                    pdf.rect(b.x, b.y, b.w, b.h);
                    pdf.fill();
                }
                if (b.text.empty())
                    break;
                const int pad = b.framed ? b.font / 3 : 0;
                const QRect cell = QRect(b.x, b.y, b.w, b.h).adjusted(pad, 0, -pad, 0);
                const int f = b.bold ? 1 : 0;
                QList<quint32> glyphs;
                glyphs.reserve(static_cast<qsizetype>(b.text.size()));
                for (char16_t c : b.text) {
                    const quint32 g = glyph_of(f, c);
                    if (g == 0)
                        return {};
                    glyphs.append(g);
                }
                const double size = std::max(1, b.font);
                std::u16string shown = b.text;
                double width = 0;
                for (quint32 g : glyphs)
                    width += pdf.advance(fonts[f], g) * size / 1000;
                if (width > cell.width()) {
                    // Cut, and an ellipsis where the cut is.
                    const quint32 dots = glyph_of(f, u'…');
                    const bool has_dots = dots != 0;
                    const double dots_width = has_dots ? pdf.advance(fonts[f], dots) * size / 1000 : 0;
                    while (!glyphs.isEmpty() && width + dots_width > cell.width()) {
                        width -= pdf.advance(fonts[f], glyphs.takeLast()) * size / 1000;
                        shown.pop_back();
                    }
                    if (has_dots) {
                        glyphs.append(dots);
                        shown += u'…';
                        width += dots_width;
                    }
                }
                double left = cell.left();
                if (b.align == ReportAlign::Right)
                    left = cell.right() + 1 - width;
                else if (b.align == ReportAlign::Centre)
                    left = cell.left() + (cell.width() - width) / 2;
                const auto [ascent, descent] = metrics(f, b.font);
                const double baseline = cell.top() + (cell.height() + ascent - descent) / 2;
                texts.push_back({fonts[f], b.font, b.colour, left, baseline, std::move(glyphs), std::move(shown)});
                break;
            }
            case ReportBoxKind::Line:
                if (line_pen && (line_pen->colour != b.colour || line_pen->dashed != b.dashed))
                    end_lines();
                if (!line_pen)
                    pen(b, kThin);
                line_pen = &b;
                pdf.move_to(b.x, b.y);
                pdf.line_to(b.x + b.w, b.y + b.h);
                open_lines = true;
                break;
            case ReportBoxKind::Polyline:
                if (b.points.size() < 2)
                    break;
                pen(b, kThin * std::max(1, b.w) * 1.5);
                pdf.move_to(b.points[0].x, b.points[0].y);
                for (size_t i = 1; i < b.points.size(); ++i)
                    pdf.line_to(b.points[i].x, b.points[i].y);
                pdf.stroke();
                break;
            case ReportBoxKind::Ellipse:
            case ReportBoxKind::Rect:
                pen(b, kThin);
                if (b.fill != kReportNoFill)
                    pdf.fill_colour(b.fill);
                if (b.kind == ReportBoxKind::Ellipse)
                    pdf.ellipse(b.x, b.y, b.w, b.h);
                else
                    pdf.rect(b.x, b.y, b.w, b.h);
                if (b.fill != kReportNoFill)
                    pdf.fill_and_stroke();
                else
                    pdf.stroke();
                break;
            }
        }
        end_lines();
        for (const Text& t : texts) {
            const std::span<const uint32_t> glyphs(t.glyphs.constData(), static_cast<size_t>(t.glyphs.size()));
            pdf.glyphs(t.font, std::max(1, t.size), t.colour, t.x, t.baseline, glyphs, t.shown);
        }
    }
    return pdf.finish(title, "Tintrack");
}

} // namespace

bool report_paint(const ReportDocument& doc, QPagedPaintDevice& device)
{
    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter p;
    if (!p.begin(&device))
        return false;
    p.setRenderHint(QPainter::Antialiasing);
    // Page units are 1/300 inch from the paper's corner; the device may print at another
    // resolution and keep a margin of its own.
    const QRect paper = device.pageLayout().fullRectPixels(device.logicalDpiX());
    const QRect paint = device.pageLayout().paintRectPixels(device.logicalDpiX());
    qreal scale = std::min(qreal(paper.width()) / kReportPageWidth, qreal(paper.height()) / kReportPageHeight);
    // A4 in whole points is a dot narrower than the page units at 300 dpi: drawn unscaled, the
    // PDF engine needs no transformation for each text and stroke.
    if (std::abs(scale - 1.0) < 1e-3)
        scale = 1.0;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    PagePainter page{TextPainter(font), LinePainter()};
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        if (i > 0 && !device.newPage())
            return false;
        p.resetTransform();
        p.translate(paper.left() - paint.left(), paper.top() - paint.top());
        p.scale(scale, scale);
        for (const ReportBox& b : doc.pages[i].boxes)
            paint_box(p, b, page);
        page.lines.flush(p);
        page.text.flush(p);
    }
    return p.end();
}

std::string report_pdf_bytes(const ReportDocument& doc, const std::string& title)
{
    if (std::string pdf = report_pdf_file(doc, title); !pdf.empty())
        return pdf;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(kReportDpi);
        writer.setTitle(QString::fromStdString(title));
        writer.setCreator(QStringLiteral("Tintrack"));
        if (!report_paint(doc, writer))
            return {};
    }
    return bytes.toStdString();
}

bool report_pdf_write(const ReportDocument& doc, const std::string& path, const std::string& title, std::string* error)
{
    const std::string bytes = report_pdf_bytes(doc, title);
    if (bytes.empty()) {
        if (error)
            *error = "the PDF could not be made";
        return false;
    }
    return atomic_write_file(path, bytes, error);
}
