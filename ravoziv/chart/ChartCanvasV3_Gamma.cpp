// The chart's side of dealer gamma: the owner's pushes land in the gamma data (a change asks for
// a frame, and one the chart layer records drops its caches), and the ladder and the key levels
// are handed the frame as it stands each time they are asked, as the motion picture paints the
// ladder over another view than the screen's.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3View.h"
#include "chart/ChartCanvasV3FrameCaches.h"
#include "chart/ChartCanvasV3Series.h"

#include "chart/ChartEdgeLanes.h"
#include "chart/ChartGexData.h"
#include "chart/DepthHeatLayer.h"
#include "chart/GammaLadderLayer.h"
#include "chart/GexLevelsLayer.h"
#include "chart/VolumeProfileLayer.h"

#include <algorithm>

namespace quorvane {

GammaLadderLayer& ChartCanvasV3::gammaLadder() const {
    GammaLadderLayer::Inputs in;
    in.plotLeft = m_view->plotLeft;
    in.plotTop = m_view->plotTop;
    in.plotWidth = m_view->plotWidth;
    in.plotHeight = m_view->plotHeight;
    in.shownLo = m_view->shownPriceLo;
    in.shownHi = m_view->shownPriceHi;
    in.visibleCount = m_view->visibleCount;
    in.tickSize = m_series->tickSize();
    in.lastPrice = m_series->liveBar().lastTradePrice();
    in.profileLane = m_profileLayer->visibleEnabled();
    in.theme = &m_theme;
    m_gammaLadder->setInputs(in);
    return *m_gammaLadder;
}

ChartEdgeLanes ChartCanvasV3::edgeLanes() const { return gammaLadder().lanes(); }

// The plates read the session box where the last frame put it, and the profile and the shelves
// only where a level needs them.
GexLevelsLayer& ChartCanvasV3::gexLevelsLayer() const {
    GexLevelsLayer::Inputs in;
    in.plotLeft = m_view->plotLeft;
    in.plotTop = m_view->plotTop;
    in.plotWidth = m_view->plotWidth;
    in.plotHeight = m_view->plotHeight;
    in.shownLo = m_view->shownPriceLo;
    in.shownHi = m_view->shownPriceHi;
    in.visibleCount = m_view->visibleCount;
    in.tickSize = m_series->tickSize();
    in.decimals = decimalsForTick(m_series->tickSize());
    in.symbol = m_symbol;
    in.lanes = edgeLanes();
    std::copy_n(sessionStatsBox(), 4, in.sessionBox);
    in.profiles = &profileLayer();
    in.heat = m_heatLayer;
    in.nowMs = m_series->nowMs();
    in.theme = &m_theme;
    m_gexLevels->setInputs(in);
    return *m_gexLevels;
}

// ---------------------------------------------------------------- pushes and switches

void ChartCanvasV3::setGexLevels(const QList<RavozivGexLevel>& g) {
    if (m_gex->setLevels(g))
        markDirty();
}

void ChartCanvasV3::setGexStatus(const QString& s) {
    if (m_gex->setStatus(s))
        markDirty();
}

void ChartCanvasV3::setGexSummary(const GexSummary& s) {
    if (m_gex->setSummary(s))
        markDirty();
}

void ChartCanvasV3::setGexEnabled(bool on) {
    if (m_gex->setLevelsEnabled(on))
        markDirty();
}

bool ChartCanvasV3::isGexEnabled() const { return m_gex->levelsEnabled(); }

// What the ladder draws is recorded in the chart layer.
#define QUORVANE_GAMMA_LAYER_PUSH(setter, type, dataSetter)                                                            \
    void ChartCanvasV3::setter(type value) {                                                                           \
        if (!m_gex->dataSetter(value))                                                                                 \
            return;                                                                                                    \
        m_frameCaches->dropChartLayer();                                                                               \
        markDirty();                                                                                                   \
    }
QUORVANE_GAMMA_LAYER_PUSH(setGexStrikes, const QList<GexStrike>&, setStrikes)
QUORVANE_GAMMA_LAYER_PUSH(setGexPriors, const QList<GexPriorWindow>&, setPriors)
QUORVANE_GAMMA_LAYER_PUSH(setGexTopStrikes, const QList<QPointF>&, setTopStrikes)
QUORVANE_GAMMA_LAYER_PUSH(setGammaLadderEnabled, bool, setLadderEnabled)
QUORVANE_GAMMA_LAYER_PUSH(setGammaLadderPos, int, setLadderPos)
#undef QUORVANE_GAMMA_LAYER_PUSH

} // namespace quorvane
