// The gamma ladder's tail marks, each pass drawing its part of the ladder.
#include "chart/GammaMarksLayer.h"

#include "chart/ChartGexData.h"
#include "chart/FrameKey.h"
#include "chart/GammaLadderLayer.h"

namespace quorvane {

// Paints the one mark its pass names from the shared ladder, and sums up in a key what that mark
// depends on: both data generations, the plot, the range, the tick and the last price. The
// ladder's inputs must be set before either call.
uint64_t GammaMarksLayer::contentKey(const ChartLayerView&) const {
    const GammaLadderLayer::Inputs& in = m_ladder.inputs();
    FrameKey k;
    k.add(m_ladder.data().generation()).add(m_ladder.data().layerGeneration());
    k.addD(in.plotLeft).addD(in.plotTop).addD(in.plotWidth).addD(in.plotHeight).addD(in.shownLo).addD(in.shownHi);
    k.add(in.visibleCount).addD(in.tickSize).addD(in.lastPrice).flag(in.profileLane, 0x50);
    return k.h;
}

void GammaMarksLayer::paint(SkCanvas* canvas, const ChartLayerView& view) {
    if (m_pass == ChartPass::GammaLaneCaption) {
        m_ladder.paintLaneCaption(canvas);
        return;
    }
    // The caption has returned by now, as it needs no mapper; the other two marks place strikes by
    // price and cannot do without one.
    if (view.visibleCount == 0 || !(view.plotWidth > 1) || !view.mapper)
        return;
    if (m_pass == ChartPass::GammaTopDiamonds)
        m_ladder.paintTopDiamonds(canvas, *view.mapper);
    else if (m_pass == ChartPass::GammaMagnetChevrons)
        m_ladder.paintMagnetChevrons(canvas, *view.mapper);
}

} // namespace quorvane
