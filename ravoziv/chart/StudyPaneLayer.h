// The study sub-panes under the price pane as a layer of the chart. The panes are kept as one
// image at the device scale; while the studies' closed bars, the panes' value ranges and the
// view stay as they were, a live update repaints only the band from the last closed bar's
// joint to the right edge, replaying what a full repaint draws there, so the panes stay pixel
// for pixel what a full repaint gives. On screen the panes are drawn under the tail, into the
// frame's base; the tail then copies only the band that changed since.
#pragma once

#include "chart/ChartLayer.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/SkRefCnt.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <vector>

class SkImage;
class SkPicture;

namespace quorvane {

class StudyPaneLayer final : public ChartLayer {
public:
    StudyPaneLayer();
    ~StudyPaneLayer() override;

    ChartPass pass() const override { return ChartPass::StudyPanes; }
    bool cacheValid(const ChartLayerView& view) const override;
    void paintUnderTail(SkCanvas* canvas, const ChartLayerView& view) override;
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;
    void dropCache() override;

    // Full repaints, live-band repaints, and the image (for tests and benchmarks).
    uint64_t misses() const { return m_misses; }
    uint64_t liveRepaints() const { return m_liveRepaints; }
    bool hasImage() const;
    const QImage& raster() const;
    // Stands in for a surface that cannot be made: the picture is drawn instead.
    static void setFailSurfacesForTest(bool fail);
    static bool failSurfacesForTest();

private:
    struct PaneScale {
        double lo = -1.2, hi = 1.2;
        float zeroY = 0; // where histograms start
        int histograms = 0;
    };
    std::vector<PaneScale> scales(const ChartLayerView& view) const;
    uint64_t closedKey(const ChartLayerView& view, const std::vector<PaneScale>& scales, float ratio) const;
    // The leftmost x the forming bar's values can change, or +infinity when none can.
    float liveLeft(const ChartLayerView& view) const;
    void paintPanes(SkCanvas* canvas, const ChartLayerView& view, const std::vector<PaneScale>& scales,
                    std::vector<SkRect>* regions, const SkRect* cull) const;
    static bool drawable(const ChartLayerView& view);
    void refresh(const ChartLayerView& view, const std::vector<PaneScale>& scales, float ratio);
    // Copies the image where the drawing covers it, within `only` (device pixels) when given.
    void blit(SkCanvas* canvas, float ratio, const QRect* only) const;
    bool repaintLive(const ChartLayerView& view, const std::vector<PaneScale>& scales, float ratio);

    uint64_t m_key = ~0ull;
    uint64_t m_live = 0;
    sk_sp<SkPicture> m_picture;
    sk_sp<SkImage> m_image;
    QPoint m_origin;               // device pixel of the image's top-left corner
    std::vector<SkRect> m_regions; // what the drawing covers, in logical pixels
    // What changed since the panes were last drawn under the tail: everything, or this band.
    bool m_sinceBaseAll = true;
    QRect m_sinceBase;
    uint64_t m_misses = 0;
    uint64_t m_liveRepaints = 0;
};

} // namespace quorvane
