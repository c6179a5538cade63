// The gamma panel's texts set in boxes: the status strip's chips and caption, the level labels
// and the axes' labels read alike from print to print while the window slides them, so their
// advances, bounds and layouts are kept from paint to paint.
#pragma once

#include <QRect>
#include <QRectF>
#include <QString>

#include "render/FontAdvances.h"
#include "render/KeptBoxText.h"

class QFont;
class QPainter;

namespace quorvane {

class GexBoxedTexts {
public:
    // The advance of a text in a font, as QFontMetricsF gives it, measured once.
    qreal advance(const QFont& font, const QString& text);
    // As p.drawText(box, flags, text), from a kept layout while layouts are kept.
    void draw(QPainter& p, const QRect& box, int flags, const QString& text);
    // The same in a box at parts of a pixel, kept for that very box: the axes' labels stand still.
    void draw(QPainter& p, const QRectF& box, int flags, const QString& text);
    // As p.boundingRect(box, flags, text), measured once where the box stands.
    QRect bounds(QPainter& p, const QRect& box, int flags, const QString& text) const;

    // Kept layouts (the default), or drawText laying each text out on every paint.
    void setKeepsLayouts(bool on) { m_keepsLayouts = on; }
    // Texts measured rather than found among those measured before.
    int measured() const { return m_measured; }
    // Texts laid out anew for drawing.
    int layouts() const { return m_kept.layouts(); }

private:
    // A handful of fonts and of texts each (a spot that wanders adds a text a print).
    FontAdvances<qreal> m_advances{8, 128};
    int m_measured = 0;
    KeptBoxText m_kept;
    bool m_keepsLayouts = true;
};

} // namespace quorvane
