// The Trend Architect's table as a row of its own over the chrome: its readings follow the
// forming bar print by print, and drawn inside the chrome they made the chrome, and with it the
// frame's whole base, be drawn again on every cent the price moved. Here it is a picture of its
// own that a kept frame leaves in place while its rows and its place hold.
#pragma once

#include "chart/ChartLayer.h"
#include "chart/ChartTrendPanel.h"
#include "render/canvas/SkRefCnt.h"

#include <QImage>

#include <cstdint>
#include <vector>

class SkImage;

namespace quorvane {

namespace studies {
struct TrendArchitectPanel;
}

class TrendTableLayer final : public ChartLayer {
public:
    class Source {
    public:
        virtual ~Source() = default;
        // The panel this row shows, null while it shows none (no table, the table hidden, or
        // drawn by the chrome).
        virtual const studies::TrendArchitectPanel* panel() = 0;
        // What the panel's rows follow (the studies' generations, the price, the language): the
        // rows are read again only when it moves.
        virtual uint64_t panelGeneration() const = 0;
        // Where the table goes on this frame, with the boxes tried on the way added to `path`,
        // and a key of what decides it besides its rows.
        virtual TrendTablePlace place(const studies::TrendArchitectPanel& panel,
                                      std::vector<TrendTablePlaceStep>& path) const = 0;
        virtual uint64_t placeKey() const = 0;
        // The key of what decides the place but for the gamma plates, and whether the boxes a
        // search tried, in a room and for rows that have not changed since, still meet the plates
        // as they did: that search would end at the same place.
        virtual uint64_t roomKey() const = 0;
        virtual bool pathHolds(const std::vector<TrendTablePlaceStep>& path) const = 0;
        virtual void draw(SkCanvas* canvas, const studies::TrendArchitectPanel& panel,
                          const TrendTablePlace& place) = 0;
        // The box the table was drawn in this frame, empty when none: its title row folds it.
        virtual void placed(const SkRect& box) = 0;
    };
    explicit TrendTableLayer(Source& source);
    ~TrendTableLayer() override;

    ChartPass pass() const override { return ChartPass::Chrome; }
    uint64_t contentKey(const ChartLayerView& view) const override;
    // Its rows, the place it lands on, the theme and the device scale: while they hold, a kept
    // frame leaves its pixels where they are.
    uint64_t keptKey(const ChartLayerView& view) const override;
    // The box it lands in, with its rim.
    QRectF keptReach(const ChartLayerView& view) const override;
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;
    void dropCache() override;
    // How often the table's picture was drawn anew (for tests and benchmarks).
    uint64_t redraws() const { return m_redraws; }
    // How often the place the table lands on was worked out anew (for tests and benchmarks).
    uint64_t placements() const { return m_placements; }

private:
    uint64_t rowsKey(const ChartLayerView& view) const;
    // The key of the rows the table shows where it lands: its title row alone when it lands
    // folded (a narrow chart's table), every row otherwise. A folded table's picture stays as it
    // is while the figures it does not show move print by print.
    uint64_t shownRowsKey(const ChartLayerView& view, const TrendTablePlace& place) const;
    // Where the table lands for these rows, worked out again only when what decides it moved,
    // and a key of that place: the gamma plates it keeps clear of move with every level and
    // range, mostly far from the table, which then stays where it was.
    const TrendTablePlace& landing(const studies::TrendArchitectPanel& panel, uint64_t rows) const;

    Source& m_source;
    // The rows' key for the panel generation and theme it was read for.
    mutable uint64_t m_rowsFor = 0, m_rowsKey = 0;
    mutable uint64_t m_titleFor = 0, m_titleKey = 0; // the title row's, likewise
    // The table's picture at the device's scale, at (m_imageX, m_imageY) in device pixels.
    QImage m_pixels;
    sk_sp<SkImage> m_image;
    int m_imageX = 0, m_imageY = 0;
    uint64_t m_imageKey = 0;
    mutable uint64_t m_landingFor = 0, m_landingKey = 0, m_landingRoom = 0;
    mutable TrendTablePlace m_landing;
    mutable std::vector<TrendTablePlaceStep> m_landingPath;
    SkRect m_box = SkRect::MakeEmpty();
    uint64_t m_redraws = 0;
    mutable uint64_t m_placements = 0;
};

} // namespace quorvane
