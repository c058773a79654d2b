// "QC": the verdict of the current sample against the current standard in large type: Pass or
// Fail overall and under each illuminant/observer pair, the ΔE against the tolerance and the
// components with their direction words, the failing parts on a red band. The full list of values
// is in the values overlay of the graphs and in the report.
#include "views/values_views.h"

#include "base/text_catalogue.h"

#include "collections/document.h"
#include "display/qc_verdict.h"
#include "views/graph_paint_qt.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

QColor rgb(uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

constexpr uint32_t kBandColour = 0x600000;     // behind a failed part
constexpr uint32_t kMarkedTextColour = 0xFFD0D0;

QFont sized(const QFont& base, double pixels)
{
    QFont f = base;
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    return f;
}

// The widths the text height is fitted from, measured large: small sizes are hinted out of
// proportion, and the fitted text is large.
QcVerdictMeasure measure(const std::vector<QcVerdictRow>& rows, const QFont& base)
{
    QcVerdictMeasure m;
    m.measured_at = 100;
    for (const QcVerdictRow& r : rows) {
        const QFontMetricsF fm(sized(base, m.measured_at * qc_row_scale(r.kind)));
        if (r.kind == QcRowKind::Names)
            continue;  // long names are cut, not a reason for smaller type
        if (qc_row_spans(r.kind)) {
            m.span = std::max(m.span, fm.horizontalAdvance(QString::fromStdU16String(r.cells[0])));
            continue;
        }
        for (int i = 0; i < 4; ++i)
            m.columns[i] = std::max(m.columns[i], fm.horizontalAdvance(QString::fromStdU16String(r.cells[i])));
    }
    return m;
}

class QcView : public QWidget {
public:
    QcView(Document& doc, QWidget* parent) : QWidget(parent), doc_(doc)
    {
        setObjectName(QStringLiteral("qc_view"));
        setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        const QcVerdict verdict = current_qc_verdict(doc_.collections(), doc_.conditions(), QLocale().decimalPoint().front().unicode());
        const std::vector<QcVerdictRow> rows = qc_verdict_rows(verdict);
        QFont base = values_view_font();
        base.setPixelSize(std::max(6, values_view_font_size()));
        if (rows.empty()) {
            p.setFont(sized(base, base.pixelSize() * 1.5));
            p.setPen(rgb(kVerdictDimColour));
            p.drawText(rect(), Qt::AlignCenter,
                       qt_text(text16("PlotQcChooseMeasurements")));
            return;
        }
        const QcVerdictMeasure m = measure(rows, base);
        const double h = qc_verdict_text_height(rows, m, width(), height());
        const double k = h / m.measured_at;  // measured widths at the fitted height
        double columns[4];
        for (int i = 0; i < 4; ++i)
            columns[i] = m.columns[i] * k;
        const double block = columns[0] + columns[1] + columns[2] + columns[3] + 3 * h;
        const double left = std::max(h / 2, (width() - std::max(block, m.span * k)) / 2);
        double y = std::max(0.0, (height() - qc_verdict_height_units(rows) * h) / 2);
        const double x1 = left + columns[0] + h;           // values, right-aligned to x2
        const double x2 = x1 + columns[1];
        const double x3 = x2 + h / 2;                       // direction words
        const double x4 = x3 + columns[2] + h;              // limits
        for (const QcVerdictRow& r : rows) {
            const double line = h * qc_row_scale(r.kind);
            const double pitch = 1.3 * line;
            p.setFont(sized(base, line));
            const QRectF band(0, y, width(), pitch);
            QColor text = rgb(r.colour);
            if (r.kind == QcRowKind::Verdict) {
                p.fillRect(QRectF(left - h / 2, y, std::max(block, m.span * k) + h, pitch), rgb(r.colour));
                text = Qt::white;
            } else if (r.marked) {
                p.fillRect(QRectF(left - h / 2, y, std::max(block, m.span * k) + h, pitch), rgb(kBandColour));
                text = rgb(kMarkedTextColour);
            }
            p.setPen(text);
            const auto cell = [&](double x, double w, int i, Qt::Alignment align) {
                p.drawText(QRectF(x, band.top(), w, band.height()), align | Qt::AlignVCenter,
                           QString::fromStdU16String(r.cells[i]));
            };
            if (r.kind == QcRowKind::Verdict) {
                cell(left, std::max(block, m.span * k), 0, Qt::AlignHCenter);
            } else if (r.kind == QcRowKind::Names) {
                // Sample and standard, each cut in its middle when both do not fit: neither name
                // runs into the other, and the end that tells batches apart stays.
                const QFontMetricsF fm(p.font());
                const QString sample = QString::fromStdU16String(r.cells[0]);
                const QString standard = QString::fromStdU16String(r.cells[1]);
                const QString separator = sample.isEmpty() || standard.isEmpty() ? QString() : QStringLiteral("  —  ");
                const double room = width() - left - h / 2;
                QString names = sample + separator + standard;
                if (fm.horizontalAdvance(names) > room) {
                    const double half = (room - fm.horizontalAdvance(separator)) / 2;
                    names = fm.elidedText(sample, Qt::ElideMiddle, half) + separator +
                            fm.elidedText(standard, Qt::ElideMiddle, half);
                }
                p.drawText(QRectF(left, band.top(), width() - left, band.height()), Qt::AlignLeft | Qt::AlignVCenter,
                           names);
            } else if (qc_row_spans(r.kind)) {
                cell(left, width() - left, 0, Qt::AlignLeft);
            } else {
                cell(left, columns[0], 0, Qt::AlignLeft);
                cell(x1, columns[1], 1, Qt::AlignRight);
                cell(x3, columns[2] + h / 2, 2, Qt::AlignLeft);
                if (!r.marked && r.kind == QcRowKind::Component)
                    p.setPen(rgb(kVerdictDimColour));  // the limit is a reference, not a result
                cell(x4, columns[3] + h / 2, 3, Qt::AlignLeft);
            }
            y += pitch;
        }
    }

private:
    Document& doc_;
};

}  // namespace

QWidget* create_qc_view(Document& doc, QWidget* parent) { return new QcView(doc, parent); }
