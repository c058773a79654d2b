// "Log": the last lines of the program log, newest at the bottom, with a scroll bar that moves
// back through the ring; while scrolled back, new lines keep the view where it is.
#include "views/values_views.h"

#include "display/log_ring.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextOption>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Shows log_ring lines from the bottom up; offset_ counts lines back from the newest, and seen_
// holds the ring's opened() count last taken so the timer can tell how many lines came since.
class LogView : public QWidget {
public:
    explicit LogView(QWidget* parent) : QWidget(parent), bar_(new QScrollBar(Qt::Vertical, this))
    {
        setObjectName(QStringLiteral("log_view"));
        setFocusPolicy(Qt::StrongFocus);
        setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        log_ring_attach();
        // Lines already in the ring when the view is made count as seen.
        seen_ = log_ring().opened();
        bar_->hide();
        // The scroll bar's value counts from the top: value = maximum - offset.
        connect(bar_, &QScrollBar::valueChanged, this, [this](int value) {
            // With a maximum of 50, value 50 gives offset 0 (the newest lines) and value 0 gives
            // offset 50.
            offset_ = static_cast<size_t>(std::max(0, bar_->maximum() - value));
            update();
        });
        // The log is written from any thread; the view looks for new lines on its own thread.
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, &LogView::take_new_lines);
        poll->start(100);
    }

protected:
    void showEvent(QShowEvent*) override
    {
        bar_->show();
        // Takes in the lines that arrived while the view was hidden.
        take_new_lines();
    }
    void hideEvent(QHideEvent*) override { bar_->hide(); }
    void resizeEvent(QResizeEvent*) override
    {
        const int w = bar_->sizeHint().width();
        bar_->setGeometry(width() - w, 0, w, height());
        // A new height changes the visible line count, so the range and page step follow.
        sync_bar();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().base());
        p.setPen(palette().text().color());
        const QFontMetrics fm(font());
        const int line = std::max(1, fm.lineSpacing());
        // As many lines as fit, skipping offset_ lines from the newest.
        const std::vector<std::string> lines = log_ring().lines(visible_lines(), offset_);
        QTextOption option;
        option.setTabStopDistance(8 * fm.horizontalAdvance(QLatin1Char(' ')));
        option.setWrapMode(QTextOption::NoWrap);
        int y = height() - line * static_cast<int>(lines.size());
        for (const std::string& text : lines) {
            p.drawText(QRectF(4, y, width() - bar_->width() - 4, line), QString::fromUtf8(text), option);
            y += line;
        }
    }

    void wheelEvent(QWheelEvent* e) override
    {
        wheel_ += e->angleDelta().y();
        // Angle deltas add up and each whole 120 scrolls one line, the rest kept for the next
        // event: three events of 40 scroll one line.
        const int notches = wheel_ / 120;
        wheel_ -= notches * 120;
        scroll_by(notches);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        const int page = static_cast<int>(visible_lines());
        switch (e->key()) {
        case Qt::Key_Up: scroll_by(1); break;
        case Qt::Key_Down: scroll_by(-1); break;
        case Qt::Key_PageUp: scroll_by(page); break;
        case Qt::Key_PageDown: scroll_by(-page); break;
        // Home and End scroll by the whole ring size, which scroll_by clamps to the ends.
        case Qt::Key_Home: scroll_by(static_cast<int>(log_ring().size())); break;
        case Qt::Key_End: scroll_by(-static_cast<int>(log_ring().size())); break;
        default: QWidget::keyPressEvent(e); return;
        }
    }

private:
    size_t visible_lines() const
    {
        // At least one line, even when the view is shorter than one.
        return static_cast<size_t>(std::max(1, height() / std::max(1, QFontMetrics(font()).lineSpacing())));
    }
    size_t max_offset() const { return log_scroll_max(log_ring().size(), visible_lines()); }

    // Positive n moves back to older lines.
    void scroll_by(int n)
    {
        // Signed arithmetic keeps a negative n from wrapping the unsigned offset.
        const long long target = static_cast<long long>(offset_) + n;
        offset_ = static_cast<size_t>(std::clamp<long long>(target, 0, static_cast<long long>(max_offset())));
        sync_bar();
        update();
    }

    void take_new_lines()
    {
        const uint64_t now = log_ring().opened();
        if (now == seen_)
            return;
        // log_scroll_after_append adjusts the offset for the now − seen_ new lines, then it is
        // clamped to the new maximum.
        offset_ = std::min(log_scroll_after_append(offset_, now - seen_), max_offset());
        seen_ = now;
        sync_bar();
        if (isVisible())
            update();
    }

    void sync_bar()
    {
        // Blocks valueChanged so setting the bar does not write offset_ back through the lambda.
        const QSignalBlocker block(bar_);
        const int max = static_cast<int>(max_offset());
        bar_->setRange(0, max);
        bar_->setPageStep(static_cast<int>(visible_lines()));
        // The inverse of the constructor's mapping, with the offset clamped to the range first.
        bar_->setValue(max - static_cast<int>(std::min<size_t>(offset_, static_cast<size_t>(max))));
    }

    QScrollBar* bar_;
    size_t offset_ = 0;
    uint64_t seen_ = 0;
    int wheel_ = 0;
};

}  // namespace

QWidget* create_log_view(Document&, QWidget* parent) { return new LogView(parent); }
