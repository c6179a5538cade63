// The study legend rows as a layer of the chart, drawn with the crosshair's readouts: the
// price-pane studies' rows over the plot and each sub-pane's row at its top. The rows of the last
// paint hand their buttons (settings, show or hide, remove; a pane's arrows) to the chart's
// pointer handling.
#pragma once

#include "chart/ChartLayer.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/SkRefCnt.h"

#include <QPoint>

#include <cstdint>
#include <functional>
#include <vector>

class SkImage;
class SkPicture;

namespace quorvane {

class StudyLegendLayer final : public ChartLayer {
public:
    StudyLegendLayer();
    ~StudyLegendLayer() override;

    ChartPass pass() const override { return ChartPass::StudyLegends; }
    bool cacheValid(const ChartLayerView& view) const override;
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;
    void dropCache() override;

    const std::vector<StudyLegendHit>& legendHits() const { return m_legendHits; }
    const std::vector<StudyPaneCtrlHit>& paneCtrlHits() const { return m_paneCtrlHits; }
    uint64_t misses() const { return m_misses; }
    // What the last drawing covers, each row's backing a pixel wider on every side.
    const std::vector<SkRect>& coveredRegions() const { return m_cache.regions; }

private:
    struct ImageCache {
        uint64_t key = ~0ull;
        sk_sp<SkPicture> picture;
        sk_sp<SkImage> image;
        QPoint origin;               // device pixel of the image's top-left corner
        std::vector<SkRect> regions; // what the drawing covers, in logical pixels
    };
    // What a paint of the view shows: its key, the bar read out, where the rows start.
    struct Frame {
        uint64_t key = 0;
        uint64_t readoutBar = 0;
        float start = 0, legendX = 0;
        bool hover = false;
    };
    bool frameOf(const ChartLayerView& view, Frame& out) const;
    bool drawCached(SkCanvas* canvas, const ChartLayerView& view, uint64_t key,
                    const std::function<void(SkCanvas*, std::vector<SkRect>&)>& paint);
    void paintLegends(SkCanvas* canvas, const ChartLayerView& view, uint64_t readoutBar, float startY,
                      float legendX, bool hoverEnabled, std::vector<SkRect>& regions);

    ImageCache m_cache;
    std::vector<StudyLegendHit> m_legendHits;
    std::vector<StudyPaneCtrlHit> m_paneCtrlHits;
    uint64_t m_misses = 0;
};

} // namespace quorvane
