// The gamma ladder's marks in the scene tail as layers, one per pass: the lane's caption, the
// gold diamonds at the top strikes and the chevrons at the strong strikes either side of the
// price. The ladder itself is recorded in the chart layer; these read the same ladder, which
// the chart hands the frame before the tail is painted.
#pragma once

#include "chart/ChartLayer.h"

namespace quorvane {

class GammaLadderLayer;

class GammaMarksLayer final : public ChartLayer {
public:
    // `pass` is one of GammaLaneCaption, GammaTopDiamonds and GammaMagnetChevrons.
    GammaMarksLayer(ChartPass pass, const GammaLadderLayer& ladder) : m_pass(pass), m_ladder(ladder) {}

    ChartPass pass() const override { return m_pass; }
    // The gamma pushed and the frame the ladder was handed.
    uint64_t contentKey(const ChartLayerView& view) const override;
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;

private:
    ChartPass m_pass;
    const GammaLadderLayer& m_ladder;
};

} // namespace quorvane
