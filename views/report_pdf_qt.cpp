#include "views/report_pdf_qt.h"

#include "base/atomic_file.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPolygon>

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

void paint_box(QPainter& p, const ReportBox& b, QFont& font)
{
    constexpr qreal kThin = 2.0;  // 1/150 inch
    switch (b.kind) {
    case ReportBoxKind::Text: {
        const QRect cell(b.x, b.y, b.w, b.h);
        if (b.fill != kReportNoFill)
            p.fillRect(cell, colour_of(b.fill));
        if (b.framed) {
            p.setPen(QPen(colour_of(0x808080), kThin));
            p.setBrush(Qt::NoBrush);
            p.drawRect(cell);
        }
        font.setPixelSize(std::max(1, b.font));
        font.setBold(b.bold);
        p.setFont(font);
        p.setPen(colour_of(b.colour));
        // A cell's text keeps a small gap to its frame and is cut at the cell's edge.
        const int pad = b.framed ? b.font / 3 : 0;
        const QRect inner = cell.adjusted(pad, 0, -pad, 0);
        const QString text = QString::fromUtf16(b.text.data(), static_cast<qsizetype>(b.text.size()));
        const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, inner.width());
        p.drawText(inner, alignment_of(b.align), shown);
        break;
    }
    case ReportBoxKind::Line:
        p.setPen(pen_of(b, kThin));
        p.drawLine(b.x, b.y, b.x + b.w, b.y + b.h);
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
    const qreal scale = std::min(qreal(paper.width()) / kReportPageWidth, qreal(paper.height()) / kReportPageHeight);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        if (i > 0 && !device.newPage())
            return false;
        p.resetTransform();
        p.translate(paper.left() - paint.left(), paper.top() - paint.top());
        p.scale(scale, scale);
        for (const ReportBox& b : doc.pages[i].boxes)
            paint_box(p, b, font);
    }
    return p.end();
}

std::string report_pdf_bytes(const ReportDocument& doc, const std::string& title)
{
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
