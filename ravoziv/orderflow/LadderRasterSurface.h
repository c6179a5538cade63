// The raster surface a CPU frame of the ladder is composed into: its pixels (the paint event
// shows them without a copy), the size the frames are laid out at, and whether a frame was
// painted into it since it was made.
#pragma once

#include <QImage>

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

    SkCanvas* canvas() const;
    // A frame was painted into it.
    void endPainting();
    bool painted() const { return m_painted; }
    void markUnpainted() { m_painted = false; }
    const QImage& image() const { return m_image; }

private:
    QImage m_image;
    sk_sp<SkSurface> m_surface;
    int m_width = 0;
    int m_height = 0;
    bool m_painted = false;
};

} // namespace quorvane
