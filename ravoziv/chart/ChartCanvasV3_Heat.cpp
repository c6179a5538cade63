// The chart's side of the depth heat: the books of its own symbol feed the heat layer, and the
// layer is handed the frame it places its bands on.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3Surface.h"
#include "chart/ChartCanvasV3View.h"
#include "chart/ChartCanvasV3Series.h"
#include "chart/ChartCanvasV3FrameCaches.h"
#include "chart/ChartCanvasV3FramePacing.h"
#include "chart/ChartCanvasV3Navigation.h"
#include "chart/ChartCanvasV3Overlays.h"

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
void ChartCanvasV3::Overlays::ingestDepthBook(const QString& symbol, std::shared_ptr<const DepthBook> book) {
    if (!book || !tradeSymbolMatches(m_chart.symbol(), symbol))
        return;
    m_depthBook = std::move(book);
    if (m_heatLayer->ingestBook(*m_depthBook, m_chart.series().nowMs()))
        m_chart.markDirty();
}

void ChartCanvasV3::Overlays::ingestDepthSnapshot(const QString& symbol, const QJsonObject& snapshot) {
    if (!tradeSymbolMatches(m_chart.symbol(), symbol))
        return;
    if (m_heatLayer->ingestSnapshot(snapshot, m_chart.series().nowMs()))
        m_chart.markDirty();
}

void ChartCanvasV3::Overlays::seedHeatHistory(const QJsonArray& episodes) {
    if (episodes.isEmpty())
        return;
    if (m_heatLayer->seedHistory(episodes, m_chart.series().nowMs())) {
        m_chart.markDirty();
        m_chart.update();
    }
}

void ChartCanvasV3::Overlays::setHeatmapEnabled(bool on) {
    if (!m_heatLayer->setEnabled(on))
        return;
    m_chart.markDirty();
    m_chart.update();
}

void ChartCanvasV3::setHeatmapEnabled(bool on) { m_overlays->setHeatmapEnabled(on); }

bool ChartCanvasV3::Overlays::isHeatmapEnabled() const { return m_heatLayer->enabled(); }

void ChartCanvasV3::Overlays::clearDepth() {
    m_heatLayer->clear();
    m_depthBook.reset();
}

// ---------------------------------------------------------------- the frame of the bands

void ChartCanvasV3::Overlays::feedHeatLayer(bool gpu, float shiftY, float scaleY) {
    const ChartCanvasV3& c = m_chart;
    const Series& series = c.series();
    const View::Layout lay = c.view().layout();
    const Surface::Raster raster = c.surface().raster();
    const FrameCaches& caches = c.frameCaches();
    const Navigation& nav = c.navigation();
    DepthHeatLayer::Inputs in;
    in.rows = series.rows();
    in.rowCount = series.rowCount();
    in.nowMs = series.nowMs();
    in.theme = &c.chartTheme();
    in.themeSignature = c.themeSignature();
    in.plotLeft = lay.plotLeft;
    in.plotWidth = lay.plotWidth;
    in.canvasWidth = raster.width;
    in.canvasHeight = raster.height;
    in.widgetWidth = c.width();
    in.widgetHeight = c.height();
    in.rasterScale = raster.scale;
    in.scrollShiftPx = lay.scrollShiftPx;
    in.first = lay.viewport.first;
    in.visibleCount = lay.visibleCount;
    in.barWidth = lay.viewport.barWidth;
    in.priceScaleMode = int(lay.priceScaleMode);
    in.priceScaleInverted = lay.priceScaleInverted;
    in.dataGeneration = series.dataGeneration();
    in.layerMapper = caches.layerMapping();
    in.layerPriceLo = caches.layerRange().lo;
    in.layerPriceHi = caches.layerRange().hi;
    in.settled = !nav.isPanActive() && !nav.isPriceAxisDragActive() && !nav.isKineticActive() && !nav.isZoomAnimating();
    in.rangeAnimating = c.framePacing().isRangeAnimating();
    in.gpu = gpu;
    in.layerShiftY = shiftY;
    in.layerScaleY = scaleY;
    m_heatLayer->setInputs(in);
}

} // namespace quorvane
