// One reviewed journal round trip over the price pane as a layer: the band between its best and
// worst excursion across its time span, a triangle per fill and the net result above the entry.
#pragma once

#include "chart/ChartLayer.h"
#include "chart/ChartMarks.h"
#include "render/canvas/SkRect.h"

#include <cstdint>
#include <vector>

namespace quorvane {

class TradeMarkLayer final : public ChartLayer {
public:
    ChartPass pass() const override { return ChartPass::TradeOverlay; }
    uint64_t contentKey(const ChartLayerView&) const override { return m_generation; }
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;

    void setMark(const ChartTradeMark& mark) {
        m_mark = mark;
        ++m_generation;
        changed(ChartLayerChange::Marks);
    }
    // False when nothing was shown.
    bool clear();
    const ChartTradeMark& mark() const { return m_mark; }

    // Journal excursions are money; the chart needs prices. False (outputs untouched) without an
    // entry, a size or any excursion.
    static bool excursionToPrices(double entryPrice, double favourable, double adverse, double quantity,
                                  double multiplier, int direction, double* favourablePrice, double* adversePrice);

private:
    ChartTradeMark m_mark;
    uint64_t m_generation = 0;
    // The triangles a paint has placed so far, kept to spare an allocation each paint.
    std::vector<SkRect> m_placedFills;
};

} // namespace quorvane
