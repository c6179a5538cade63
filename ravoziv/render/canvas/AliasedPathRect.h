// A rectangle drawn as the outline of a path without anti-aliasing, filled straight as the pixel
// rectangle Qt's raster engine gives that path. The engine rasterises such a path through its
// outline scan converter (about 19 k instructions a rectangle) and rounds the edges its own way,
// not as it rounds a rectangle fill, so a view whose pictures were drawn as paths keeps them so
// and fills them here at the cost of a rectangle.
#pragma once

#include <QRect>
#include <QRectF>
#include <QTransform>

class QColor;
class QPainter;

namespace quorvane {

// The device pixels the raster engine fills for the outline of `rect` (moveTo its top left, then
// lineTo round its corners, as a recording of a rectangle replays it) drawn without
// anti-aliasing under `toDevice`, before any clip. A column is filled where its centre lies
// after the left edge and no further than the right one, both taken at 1/64 of a pixel, rounded
// to the nearest (rows alike). False where the map turns or shears the rectangle or an edge is
// not finite or lies far from any device (the engine clips such paths first); `pixels` is empty
// where the path fills nothing.
bool aliasedPathRectPixels(const QRectF& rect, const QTransform& toDevice, QRect& pixels);

// Fills rectangles on a painter as the outlines drawn as paths fill them, while the painter
// paints with Qt's raster engine without anti-aliasing and its world transform is its whole map
// to the device's pixels. It sets the painter's world transform to none for the fills and puts it
// back with local() or when it goes; the painter's clip, composition and opacity apply as they
// do to the path.
class AliasedPathRects {
public:
    explicit AliasedPathRects(QPainter& painter);
    ~AliasedPathRects();
    AliasedPathRects(const AliasedPathRects&) = delete;
    AliasedPathRects& operator=(const AliasedPathRects&) = delete;

    // Fills `rect` (in the painter's coordinates as they were when this was made) in `color`;
    // false, with nothing drawn, where only the path can say: the caller draws the path.
    bool fill(const QRectF& rect, const QColor& color);
    // The painter's world transform as it was, for the caller's own draws between fills.
    void local();

private:
    QPainter& m_p;
    QTransform m_world;
    bool m_usable = false;
    bool m_atDevice = false;
};

} // namespace quorvane
