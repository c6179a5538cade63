// The small Skia-painted desk widgets (quote card, marquee, liveness gauge) keep one CPU raster
// surface of the widget's logical size, rebuilt on resize and dropped for an empty size, paint
// into it and copy it onto the widget in one image draw. A timer, not the data, drives repaints.
#pragma once

#include <QWidget>

#include <QColor>
#include <QString>

#include "render/canvas/SkColor.h"
#include "render/canvas/SkRefCnt.h"

class SkCanvas;
class SkSurface;

namespace quorvane {

// A palette colour with this alpha (0..255).
SkColor deskSkColour(const QColor& colour, int alpha = 255);
// One antialiased line of text in the monospaced face, left end at x, baseline y.
void deskText(SkCanvas* canvas, const QString& text, float x, float y, float size, SkColor colour,
              bool bold = false);
// Its advance width in that face and size.
float deskTextWidth(const QString& text, float size, bool bold = false);

class RasterCard : public QWidget {
public:
    explicit RasterCard(QWidget* parent = nullptr);
    ~RasterCard() override;

    bool hasSurface() const;
    QSize surfaceSize() const { return {m_surfaceWidth, m_surfaceHeight}; }

protected:
    // Paints the whole surface; it was cleared to transparent before.
    virtual void paintSurface(SkCanvas* canvas, int width, int height) = 0;
    // Makes a surface of exactly this size now (a fixed-size widget is first laid out later).
    void makeSurface(int width, int height);

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    sk_sp<SkSurface> m_surface;
    int m_surfaceWidth = 0;
    int m_surfaceHeight = 0;
};

} // namespace quorvane
