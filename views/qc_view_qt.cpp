// "QC": the visible value rows of the current standard and sample in a font that fills the
// window, the sample's column green when it passes its tolerance and red when it fails.
#include "views/values_views.h"

#include "display/qc_display.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

QColor rgb(uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

class QcView : public QWidget {
public:
    explicit QcView(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("qc_view"));
        setAutoFillBackground(false);
    }

protected:
    void resizeEvent(QResizeEvent*) override { fitted_rows_ = -1; }

    void paintEvent(QPaintEvent*) override
    {
        const QcContent content = current_qc_content(QLocale().decimalPoint().front().unicode());
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        const int rows = static_cast<int>(content.rows.size());
        if (rows == 0)
            return;
        // Measured in the base font, so that repeated fitting never compounds; redone when the
        // number of rows, the size or the font settings change.
        const QFont base = values_view_font();
        if (rows != fitted_rows_ || base != base_font_) {
            const QFontMetrics fm(base);
            QcMetrics m{fm.height(), fm.horizontalAdvance(QString::fromUtf16(kQcValueSample)), 0};
            for (const QcRow& r : content.rows)
                m.caption_width = std::max(m.caption_width,
                                           fm.horizontalAdvance(QString::fromStdU16String(r.caption)));
            font_ = base;
            font_.setPixelSize(qc_font_height(m, width(), height(), rows, values_view_font_size()));
            base_font_ = base;
            fitted_rows_ = rows;
        }
        p.setFont(font_);
        const QFontMetrics fm(font_);
        const int h = fm.height();
        // The fitted font's real line height may exceed the proportional one: never run off the window.
        const int pitch = std::max(1, std::min(qc_row_pitch(h), height() / rows));
        int caption_width = 0;
        for (const QcRow& r : content.rows)
            caption_width = std::max(caption_width, fm.horizontalAdvance(QString::fromStdU16String(r.caption)));
        const int value_width = fm.horizontalAdvance(QString::fromUtf16(kQcValueSample));
        const int caption_column = caption_width + h / 2;
        const int value_column = value_width + h / 2;
        const int left = std::max(0, (width() - caption_column - 2 * value_column) / 2);
        const int top = std::max(0, (height() - rows * pitch) / 2);
        const int standard_x = left + caption_column;
        const int sample_x = standard_x + value_column;
        if (content.sample_fill)
            p.fillRect(QRect(sample_x, top, value_column, rows * pitch), rgb(*content.sample_fill));
        for (int i = 0; i < rows; ++i) {
            const QcRow& r = content.rows[static_cast<size_t>(i)];
            const int y = top + i * pitch;
            p.setPen(rgb(kQcCaptionColour));
            p.drawText(QRect(left + h / 4, y, caption_column, pitch), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::fromStdU16String(r.caption));
            p.setPen(Qt::white);
            p.drawText(QRect(standard_x, y, value_column - h / 4, pitch), Qt::AlignRight | Qt::AlignVCenter,
                       QString::fromStdU16String(r.standard));
            p.drawText(QRect(sample_x, y, value_column - h / 4, pitch), Qt::AlignRight | Qt::AlignVCenter,
                       QString::fromStdU16String(r.sample));
        }
    }

private:
    int fitted_rows_ = -1;
    QFont base_font_;
    QFont font_;
};

}  // namespace

QWidget* create_qc_view(QWidget* parent) { return new QcView(parent); }
