// The world map's basemap on the CPU raster: the ocean, land and graticule kept as a layer image
// of the last view and blitted while the view, theme and fills are unchanged (the flat map keeps
// a margin around the view for drags), and the globe's ocean and glow kept for a view, radius
// and theme. While the wheel turns over the flat map the last basemap is scaled instead.
#pragma once

#include <QImage>
#include <QPoint>
#include <QtGlobal>

#include <cstdint>
#include <functional>

#include "render/canvas/SkRefCnt.h"

class SkCanvas;
class SkImage;

namespace quorvane::worldmap {

class FlatWheelPreview;
struct MapView;

class BasemapLayer {
public:
    // What the basemap is painted for besides the view: the theme, the generation of the fills,
    // whether the globe shows the detailed countries, and the colour under everything.
    struct Look {
        bool light = false;
        quint64 generation = 0;
        bool detail = false;
        uint32_t background = 0;
    };
    // The basemap into `canvas`: the kept image when it is valid for the view, the last one scaled
    // while `wheel` turns over the flat map, else painted afresh by `paintFresh` (into the kept
    // image, on one pool thread).
    void draw(SkCanvas* canvas, const MapView& view, const Look& look, FlatWheelPreview* wheel,
              const std::function<void(SkCanvas*)>& paintFresh);
    // The globe's ocean and glow, from its kept pixels, painted again when the view, radius or
    // theme moved.
    void drawGlobeBackdrop(SkCanvas* canvas, const MapView& view, bool light, uint32_t background);
    // The same painted straight into `canvas` (the GL canvas keeps nothing).
    static void paintGlobeBackdrop(SkCanvas* canvas, const MapView& view, float cx, float cy, float R, bool light);
    // The flat map holds a larger base than the globe; the globe's backdrop is not kept beside it.
    void dropGlobeBackdrop();
    // The globe's backdrop as kept, or null.
    const QImage* globeBackdrop() const;

    // Whether the kept image is a globe's (what lies on the globe is cut to its disc by putting
    // it back off the disc), the image, and where its top-left stands in view pixels.
    bool holdsGlobe() const { return m_base.valid && m_base.globe; }
    const QImage& image() const { return m_base.image; }
    QPoint origin() const { return QPoint(m_base.originX, m_base.originY); }
    // How many times the basemap was painted afresh rather than from the kept image.
    int renders() const { return m_renders; }

private:
    // The basemap as last painted, with what it was painted for: it is valid for another frame
    // of the same scale, theme and fills whose pan moved by whole pixels and still lies within it.
    struct Kept {
        QImage image;
        sk_sp<SkImage> pixels;
        bool globe = false;
        double scale = 0, panX = 0, panY = 0;
        double centerLat = 0, centerLon = 0, zoom = 0;
        bool detail = false;
        int originX = 0, originY = 0; // screen position of the image's top-left at that pan
        int viewWidth = 0, viewHeight = 0;
        bool light = false;
        quint64 generation = 0;
        bool valid = false;
    } m_base;
    // The globe's ocean and glow, painted once for a view, radius and theme: spinning the globe
    // only moves what lies on the disc, so the backdrop is only copied.
    struct Backdrop {
        sk_sp<SkImage> pixels;
        int width = 0, height = 0;
        float cx = 0, cy = 0, radius = 0;
        bool light = false;
    } m_backdrop;
    int m_renders = 0;
};

} // namespace quorvane::worldmap
