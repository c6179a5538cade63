// The chart's side of the depth heat: the books of its own symbol feed the heat layer, and the
// layer is handed the frame it places its bands on.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3Surface.h"
#include "chart/ChartCanvasV3View.h"
#include "chart/ChartCanvasV3Series.h"
#include "chart/ChartCanvasV3FrameCaches.h"
#include "chart/ChartCanvasV3FramePacing.h"
#include "chart/ChartCanvasV3Navigation.h"

#include "chart/DepthHeatLayer.h"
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
    if (m_heatLayer->ingestBook(*m_depthBook, m_series->nowMs()))
        markDirty();
}

void ChartCanvasV3::ingestDepthSnapshot(const QString& symbol, const QJsonObject& snapshot) {
    if (!tradeSymbolMatches(m_symbol, symbol))
        return;
    if (m_heatLayer->ingestSnapshot(snapshot, m_series->nowMs()))
        markDirty();
}

void ChartCanvasV3::seedHeatHistory(const QJsonArray& episodes) {
    if (episodes.isEmpty())
        return;
    if (m_heatLayer->seedHistory(episodes, m_series->nowMs())) {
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

// ---------------------------------------------------------------- the frame of the bands

void ChartCanvasV3::feedHeatLayer(bool gpu, float shiftY, float scaleY) {
    DepthHeatLayer::Inputs in;
    in.rows = m_series->rows();
    in.rowCount = m_series->rowCount();
    in.nowMs = m_series->nowMs();
    in.theme = &m_theme;
    in.themeSignature = m_themeSignature;
    in.plotLeft = m_view->plotLeft;
    in.plotWidth = m_view->plotWidth;
    in.canvasWidth = m_surface->canvasWidth;
    in.canvasHeight = m_surface->canvasHeight;
    in.widgetWidth = width();
    in.widgetHeight = height();
    in.rasterScale = m_surface->rasterScale;
    in.scrollShiftPx = m_view->scrollShiftPx;
    in.first = m_view->viewport.first;
    in.visibleCount = m_view->visibleCount;
    in.barWidth = m_view->viewport.barWidth;
    in.priceScaleMode = int(m_view->priceScaleMode);
    in.priceScaleInverted = m_view->priceScaleInverted;
    in.dataGeneration = m_series->dataGeneration();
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

} // namespace quorvane
