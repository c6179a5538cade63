// The chart's side of the depth heat: the books of its own symbol feed the heat layer, and the
// layer is handed the frame it places its bands on. Also the arbitration of the right-edge lanes
// (gamma ladder, visible profile) that every right-edge pass respects.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3FrameCaches.h"
#include "chart/ChartCanvasV3FramePacing.h"
#include "chart/ChartCanvasV3Navigation.h"

#include "chart/DepthHeatLayer.h"
#include "chart/VolumeProfileLayer.h"
#include "data/DepthBook.h"
#include "market/FuturesSymbols.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace quorvane {

// ---------------------------------------------------------------- ingestion

// Only books of the chart's own instrument: a contract of the root feeds the root's chart, but a
// different symbol that merely starts with the same letters ("A" and AAPL, "S" and SI) does not,
// and a book or chart without a symbol is refused.
void ChartCanvasV3::ingestDepthBook(const QString& symbol, std::shared_ptr<const DepthBook> book) {
    if (!book || !tradeSymbolMatches(m_symbol, symbol))
        return;
    m_depthBook = std::move(book);
    if (m_heatLayer->ingestBook(*m_depthBook, nowMs()))
        markDirty();
}

void ChartCanvasV3::ingestDepthSnapshot(const QString& symbol, const QJsonObject& snapshot) {
    if (!tradeSymbolMatches(m_symbol, symbol))
        return;
    if (m_heatLayer->ingestSnapshot(snapshot, nowMs()))
        markDirty();
}

void ChartCanvasV3::seedHeatHistory(const QJsonArray& episodes) {
    if (episodes.isEmpty())
        return;
    if (m_heatLayer->seedHistory(episodes, nowMs())) {
        markDirty();
        update();
    }
}

void ChartCanvasV3::setHeatmapEnabled(bool on) {
    if (!m_heatLayer->setEnabled(on))
        return;
    markDirty();
    update();
}

bool ChartCanvasV3::isHeatmapEnabled() const { return m_heatLayer->enabled(); }

const QList<ChartCanvasV3::RestingLevel>& ChartCanvasV3::shelvesInView() const {
    return m_heatLayer->shelvesInView(m_shownPriceLo, m_shownPriceHi, nowMs());
}

// ---------------------------------------------------------------- the frame of the bands

void ChartCanvasV3::feedHeatLayer(bool gpu, float shiftY, float scaleY) {
    DepthHeatLayer::Inputs in;
    in.rows = rows();
    in.rowCount = rowCount();
    in.nowMs = nowMs();
    in.theme = &m_theme;
    in.themeSignature = m_themeSignature;
    in.plotLeft = m_plotLeft;
    in.plotWidth = m_plotWidth;
    in.canvasWidth = m_canvasWidth;
    in.canvasHeight = m_canvasHeight;
    in.widgetWidth = width();
    in.widgetHeight = height();
    in.rasterScale = m_rasterScale;
    in.scrollShiftPx = m_scrollShiftPx;
    in.first = m_viewport.first;
    in.visibleCount = m_visibleCount;
    in.barWidth = m_viewport.barWidth;
    in.priceScaleMode = int(m_priceScaleMode);
    in.priceScaleInverted = m_priceScaleInverted;
    in.dataGeneration = m_dataGeneration;
    in.layerMapper = m_frameCaches->layerMapper;
    in.layerPriceLo = m_frameCaches->layerPriceLo;
    in.layerPriceHi = m_frameCaches->layerPriceHi;
    in.settled = !m_navigation->isPanActive() && !m_navigation->isPriceAxisDragActive() &&
                 !m_navigation->isKineticActive() && !m_navigation->isZoomAnimating();
    in.rangeAnimating = m_framePacing->rangeAnimating;
    in.gpu = gpu;
    in.layerShiftY = shiftY;
    in.layerScaleY = scaleY;
    m_heatLayer->setInputs(in);
}

// ---------------------------------------------------------------- edge lanes

bool ChartCanvasV3::gammaLadderRenderable() const {
    const double lo = m_shownPriceLo, hi = m_shownPriceHi;
    if (!m_gammaLadderEnabled || m_gexStrikes.isEmpty() || m_visibleCount == 0 || !(m_plotHeight > 0) || !(hi > lo))
        return false;
    for (const GexStrike& s : m_gexStrikes)
        if (s.strike >= lo && s.strike <= hi &&
            (s.netGex != 0 || s.callGex != 0 || s.putGex != 0 || s.callGexVol != 0 || s.putGexVol != 0))
            return true;
    for (const GexPriorWindow& w : m_gexPriors)
        for (const auto& p : w.strikes)
            if (p.first >= lo && p.first <= hi && p.second != 0)
                return true;
    return false;
}

ChartCanvasV3::EdgeLanes ChartCanvasV3::arbitrateEdgeLanes() const {
    const float L = m_plotLeft, W = m_plotWidth, T = m_plotTop, H = m_plotHeight, R = L + W, B = T + H;
    EdgeLanes e;
    e.anchorX = R;
    e.rightLimitX = R - 4;
    float profileWidth = 0;
    if (m_profileLayer->visibleEnabled()) {
        profileWidth = std::floor(0.24f * W);
        if (profileWidth > 0) {
            e.profileRect[0] = R - profileWidth;
            e.profileRect[1] = T;
            e.profileRect[2] = R;
            e.profileRect[3] = B;
            e.rightLimitX = R - profileWidth - 4;
        } else {
            profileWidth = 0;
        }
    }
    if (W <= 0 || H <= 0 || !gammaLadderRenderable())
        return e;
    const float gap = profileWidth > 0 ? 6.0f : 0.0f;
    const float room = std::min(W - profileWidth - gap, 0.5f * W);
    float lane = 22;
    const int pos = std::clamp(m_gammaLadderPos, 0, 2);
    if (room < 186 || W < 372) {
        e.mode = 2;
    } else {
        e.mode = 1;
        lane = 0.34f * W < 186 ? 186.0f : std::floor(std::min(room, 0.34f * W));
        if (pos == 1) {
            const float region = std::max(R - profileWidth - gap - L, 0.0f);
            const float half = std::floor(std::min(0.5f * region - 2, 0.46f * W));
            if (half < 2) {
                e.mode = 0;
                return e;
            }
            const float cx = std::floor(L + 0.5f * region);
            e.ladderRect[0] = cx - half;
            e.ladderRect[1] = T;
            e.ladderRect[2] = cx + half;
            e.ladderRect[3] = B;
            e.anchorX = cx;
            e.growsRight = true;
            e.separatorX = cx - half - 2;
            e.secondSeparatorX = cx + half + 2;
            return e;
        }
    }
    if (pos == 2) {
        e.ladderRect[0] = L;
        e.ladderRect[1] = T;
        e.ladderRect[2] = L + lane;
        e.ladderRect[3] = B;
        e.anchorX = L;
        e.growsRight = true;
        e.separatorX = L + lane + 2;
        return e;
    }
    e.ladderRect[0] = R - lane;
    e.ladderRect[1] = T;
    e.ladderRect[2] = R;
    e.ladderRect[3] = B;
    e.anchorX = R;
    e.growsRight = false;
    e.separatorX = R - lane - 3;
    float leftmost = R - lane;
    if (profileWidth > 0) {
        e.profileRect[0] = R - lane - 6 - profileWidth;
        e.profileRect[2] = R - lane - 6;
        leftmost = e.profileRect[0];
    }
    e.rightLimitX = leftmost - 4;
    return e;
}

} // namespace quorvane
