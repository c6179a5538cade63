// Text drawn in a box as QPainter::drawText(rect, flags, text) draws it, laid out once: the glyph
// runs that layout hands the paint engine are kept, by text, font, box size, flags and direction,
// and handed to the engine again at the box's place. A table that redraws the same figures over
// each frame of a fading wash lays each of them out once instead of once a frame.
#pragma once

#include <QFont>
#include <QPoint>
#include <QHash>
#include <QRect>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;

namespace quorvane {

class KeptBoxText {
public:
    KeptBoxText();
    ~KeptBoxText();
    KeptBoxText(const KeptBoxText&) = delete;
    KeptBoxText& operator=(const KeptBoxText&) = delete;

    // Draws as p.drawText(box, flags, text), a text the box clips clipped to it as drawText
    // clips it; a layout is kept for the resolution of the device it was drawn on.
    void draw(QPainter& p, const QRect& box, int flags, const QString& text);
    // Draws as p.drawText(at, text): a line from its baseline's start, never clipped.
    void drawAt(QPainter& p, const QPoint& at, const QString& text);
    // Draws as p.drawText(box, flags, text) in a box anywhere, parts of a pixel too (a label on
    // a time axis): a layout is kept for that very box, so it serves texts that stand still.
    void drawIn(QPainter& p, const QRectF& box, int flags, const QString& text);

    // How many texts were laid out anew.
    int layouts() const { return m_layouts; }
    // How many draws were left to drawText, no layout of theirs kept (an underline, a justified
    // line, a run the engine cannot take as glyphs).
    int drawnByDrawText() const { return m_drawnByDrawText; }
    // How many texts' layouts are kept now; never more than a few hundred, however many texts
    // a ticking figure runs through.
    qsizetype keptTexts() const { return m_layouts_.size(); }
    void clear();

    struct Layout;

private:
    struct Key {
        QString text;
        QFont font;
        int width = 0, height = 0, flags = 0, dpiX = 0, dpiY = 0;
        bool rtl = false;
        bool atPoint = false; // a line from a point, not a text in a box
        bool placed = false;  // laid out in this very box, drawn where it was laid out
        double x = 0, y = 0, w = 0, h = 0;
        bool operator==(const Key& o) const = default;
    };
    friend size_t qHash(const Key& k, size_t seed);
    const Layout& layoutFor(QPainter& p, const Key& key);

    QHash<Key, std::shared_ptr<const Layout>> m_layouts_;
    int m_layouts = 0;
    int m_drawnByDrawText = 0;
};

} // namespace quorvane
