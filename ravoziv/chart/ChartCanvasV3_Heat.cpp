// The chart's side of the depth heat: the layer takes the books its owners push, and is handed
// the frame it places its bands on.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartSurface.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"
#include "chart/ChartFrameCaches.h"
#include "chart/ChartFramePacing.h"
#include "chart/ChartNavigation.h"
#include "chart/ChartOverlays.h"

#include "chart/DepthHeatLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/FilingEventsLayer.h"
#include "chart/TradeMarkLayer.h"
#include "data/DepthBook.h"
#include "market/FuturesSymbols.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace quorvane {

// ---------------------------------------------------------------- the switch

void ChartCanvasV3::setHeatmapEnabled(bool on) { m_overlays->heatLayer().setEnabled(on); }

// The newest book goes with the table, and the journal trip and the company's filings with the
// bars they were shown over.
void ChartOverlays::leaveSymbol() {
    m_heatLayer->clear();
    m_layers->get<TradeMarkLayer>().clear();
    m_layers->get<FilingEventsLayer>().clear();
}

// ---------------------------------------------------------------- the frame of the bands

void ChartOverlays::feedHeatLayer(bool gpu, float shiftY, float scaleY) {
    const ChartCanvasV3& c = m_chart;
    const ChartSeries& series = c.series();
    const ChartView::Layout lay = c.view().layout();
    const ChartSurface::Raster raster = c.surface().raster();
    const ChartFrameCaches& caches = c.frameCaches();
    const ChartNavigation& nav = c.navigation();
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
