// The frame an order-flow window paints its scene into and shows.
//
// The scene is painted straight into the kept image, which the paint event then lays on the
// widget as it is: no copy of a full-screen frame each paint. It is painted on the window's own
// paint thread while the GUI thread waits (see PaintWorker.h): painted here, Qt's raster engine
// hands every tall fill and every vertical line (the TPO's letter columns, the footprint's
// panels) to its pool in pieces and waits for each, and those hand-offs cost more than the
// pixels. A frame laid on a painter that is not a raster one (a recording of what the window
// draws) is painted where it is asked for. The picture is the same either way.
#pragma once

#include <QColor>
#include <QImage>

#include <functional>

#include "render/canvas/PaintWorker.h"
#include "render/canvas/SkRefCnt.h"

class QWidget;
class SkCanvas;
class SkSurface;

namespace quorvane {

class FlowFrame {
public:
    using Scene = std::function<void(SkCanvas* canvas, int w, int h)>;

    FlowFrame();
    ~FlowFrame();
    FlowFrame(const FlowFrame&) = delete;
    FlowFrame& operator=(const FlowFrame&) = delete;

    // Keeps a w × h frame (a new one only when the size differs); false when there is none to
    // be had (an empty size, or no memory for the pixels).
    bool resize(int w, int h);
    bool ready() const;

    // Paints `scene` at the widget's size and lays the frame on it. False when no frame can be
    // had at that size: the widget is then filled with `background` instead, since the windows
    // that use a frame paint opaquely and would otherwise show whatever was on screen before.
    // The scene only paints and sets the window's own paint results: no signals, timers or
    // widget changes.
    bool paint(QWidget* widget, const Scene& scene, const QColor& background);

    // A copy of the last frame painted.
    QImage shot() const;

private:
    QImage m_image;
    sk_sp<SkSurface> m_surface;
    PaintWorker m_worker;
};

} // namespace quorvane
