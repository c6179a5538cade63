// The raster surface a CPU frame of the ladder is composed into: its pixels (the paint event
// shows them without a copy), the size the frames are laid out at, and whether a frame was
// painted into it since it was made.
#pragma once

#include <QImage>

#include <cstdint>

#include "render/canvas/SkRefCnt.h"

class SkCanvas;
class SkSurface;

namespace quorvane {

class LadderRasterSurface {
public:
    LadderRasterSurface();
    ~LadderRasterSurface();

    // A fresh transparent surface of w x h (none for an empty size); not yet painted.
    void make(int w, int h);
    void release();
    bool has() const { return bool(m_surface); }

    // The size frames are laid out at; kept while the surface is released.
    void setSize(int w, int h) {
        m_width = w;
        m_height = h;
    }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // The canvas a frame is drawn on. It stays, with the painter under it, from frame to frame:
    // beginning a painter on the surface cost a frame more than drawing what the frame changed.
    // Each frame finds it as a canvas made anew starts (a frame that left a save level, a layer
    // or a clip open has it made anew).
    SkCanvas* canvas();
    // A frame was painted into it.
    void endPainting();
    bool painted() const { return m_painted; }
    // Counts the surfaces made: a kept frame holds only on the surface it was drawn on.
    uint64_t serial() const { return m_serial; }
    void markUnpainted() { m_painted = false; }
    const QImage& image() const { return m_image; }
    // A resize of the widget at `nowMs` (a monotonic clock): the time since the one before, so
    // a drag's stream of them can be followed at a lower rate.
    int64_t noteResize(int64_t nowMs) {
        const int64_t gap = nowMs - m_lastResizeMs;
        m_lastResizeMs = nowMs;
        return gap;
    }

private:
    QImage m_image;
    sk_sp<SkSurface> m_surface;
    int m_width = 0;
    int m_height = 0;
    bool m_painted = false;
    bool m_ready = false; // the canvas stands as a new frame finds it
    uint64_t m_serial = 0;
    int64_t m_lastResizeMs = -1000000000;
};

} // namespace quorvane
