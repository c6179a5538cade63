// The side column right of the ladder core: the whole book as a profile of resting sizes over
// the price range the book spans, or the basket's footprint while the basket is shown. On a
// CPU canvas each view is painted into a layer of its own only when its data version, its
// place or its tick changes, then blitted.
#pragma once

#include <QImage>
#include <QList>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "data/feeds/BasketTypes.h"
#include "orderflow/LadderColumn.h"
#include "orderflow/LadderOutlineRuns.h"
#include "render/canvas/SkRefCnt.h"

class SkImage;
class SkSurface;
struct SkRect;

namespace quorvane {

// Placed by the host in what the core leaves; painted on every frame over the rows.
class LadderSideColumn final : public LadderColumn {
public:
    LadderSideColumn();
    ~LadderSideColumn() override;
    const char* id() const override { return "side"; }
    float width(const LadderFrameView&, float) const override { return 0; }
    // What the column's pixels are drawn from: the basket's version or the book profile's, its
    // place, and the marks over the profile (not known while depth-flow marks fade on the clock).
    uint64_t prepareOverlay(const LadderFrameView& view) override;
    void paintOverlay(SkCanvas* c, const LadderFrameView& view) override;

    // The basket's footprint candles and its tick; true (and a new version) when they changed.
    bool setBasket(const QList<Mag7Candle>& candles, double basketTick);
    const QList<Mag7Candle>& basketCandles() const { return m_basket; }
    uint64_t basketVersion() const { return m_basketVersion; }

    // Both layers were painted in the old palette; their keys do not know it.
    void invalidateLayers();
    uint64_t layerRepaints() const { return m_cacheRepaints; }
    // How often a cut frame laid the column's outline from the pixels its stroke covers.
    int outlinesLaid() const { return m_outlinesLaid; }

private:
    struct Layer {
        QImage pixels;
        sk_sp<SkSurface> surface;
        sk_sp<SkImage> image;
        bool valid = false;
        uint64_t key = 0;
    };
    static double profileTick(const LadderFrameView& view);
    void drawCached(SkCanvas* c, Layer& cache, uint64_t version, const SkRect& r, const double* extraKey,
                    const std::function<void(SkCanvas*)>& paint);
    void paintBasket(SkCanvas* c, const LadderFrameView& view, const SkRect& r);
    void paintBook(SkCanvas* c, const LadderFrameView& view, const SkRect& r);
    void paintBookOverlays(SkCanvas* c, const LadderFrameView& view, const SkRect& r);
    void paintOutline(SkCanvas* c, const LadderFrameView& view, const SkRect& r);

    QList<Mag7Candle> m_basket;
    double m_basketTick = 1.0;
    uint64_t m_basketVersion = 0;
    Layer m_basketLayer, m_bookLayer;
    uint64_t m_cacheRepaints = 0;
    double m_profileLo = 0, m_profileHi = 0; // the range of the whole-book profile as last painted
    std::vector<std::pair<qint64, uint32_t>> m_byPrice; // one side of the book, sorted for a repaint
    LadderOutlineRuns m_outline;
    int m_outlinesLaid = 0;
};

} // namespace quorvane
