// "Visual": colour patches of the selected spectra, each split into the standard's colour above
// and the spectrum's below while a different standard is current.
#include "views/values_views.h"

#include "collections/document.h"
#include "display/colour_patches.h"

#include <QPainter>
#include <QWidget>

namespace {

// Unpacks 0xRRGGBB; any bits above the low 24 are ignored.
QColor rgb(uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

class PatchesView : public QWidget {
public:
    PatchesView(Document& doc, QWidget* parent) : QWidget(parent), doc_(doc)
    {
        setObjectName(QStringLiteral("patches_view"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The window colour clears any area that no patch covers.
        p.fillRect(rect(), palette().window());
        p.setFont(values_view_font());
        // The layout is computed anew on every paint from the current document and widget size, so
        // resizing reflows the patches.
        for (const Patch& patch : current_patches_layout(doc_.collections(), doc_.conditions(), width(), height()))
            for (const PatchPart& part : patch.parts) {
                const QRect r(part.rect.x, part.rect.y, part.rect.width, part.rect.height);
                p.fillRect(r, rgb(part.colour));
                p.setPen(rgb(part.text_colour));
                // Text is inset 6 pixels at the sides and 4 at top and bottom, and wraps inside
                // its part.
                p.drawText(r.adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                           QString::fromStdU16String(part.text));
            }
    }

private:
    Document& doc_;
};

}  // namespace

QWidget* create_patches_view(Document& doc, QWidget* parent) { return new PatchesView(doc, parent); }
