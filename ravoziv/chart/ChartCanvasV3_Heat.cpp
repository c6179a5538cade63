// The chart's side of the depth heat: the layer takes the books its owners push, and is handed
// the frame it places its bands on.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3Surface.h"
#include "chart/ChartCanvasV3View.h"
#include "chart/ChartCanvasV3Series.h"
#include "chart/ChartCanvasV3FrameCaches.h"
#include "chart/ChartCanvasV3FramePacing.h"
#include "chart/ChartCanvasV3Navigation.h"
#include "chart/ChartCanvasV3Layers.h"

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

// ---------------------------------------------------------------- the switch

void ChartCanvasV3::setHeatmapEnabled(bool on) { m_overlays->heatLayer().setEnabled(on); }

// The newest book goes with the table.
void ChartCanvasV3::Overlays::clearDepth() { m_heatLayer->clear(); }

// ---------------------------------------------------------------- the frame of the bands

void ChartCanvasV3::Overlays::feedHeatLayer(bool gpu, float shiftY, float scaleY) {
    const ChartCanvasV3& c = m_chart;
    DepthHeatLayer::Inputs in;
    in.rows = c.m_series->rows();
    in.rowCount = c.m_series->rowCount();
    in.nowMs = c.m_series->nowMs();
    in.theme = &c.m_theme;
    in.themeSignature = c.m_themeSignature;
    in.plotLeft = c.m_view->plotLeft;
    in.plotWidth = c.m_view->plotWidth;
    in.canvasWidth = c.m_surface->canvasWidth;
    in.canvasHeight = c.m_surface->canvasHeight;
    in.widgetWidth = c.width();
    in.widgetHeight = c.height();
    in.rasterScale = c.m_surface->rasterScale;
    in.scrollShiftPx = c.m_view->scrollShiftPx;
    in.first = c.m_view->viewport.first;
    in.visibleCount = c.m_view->visibleCount;
    in.barWidth = c.m_view->viewport.barWidth;
    in.priceScaleMode = int(c.m_view->priceScaleMode);
    in.priceScaleInverted = c.m_view->priceScaleInverted;
    in.dataGeneration = c.m_series->dataGeneration();
    in.layerMapper = c.m_frameCaches->layerMapper;
    in.layerPriceLo = c.m_frameCaches->layerPriceLo;
    in.layerPriceHi = c.m_frameCaches->layerPriceHi;
    in.settled = !c.m_navigation->isPanActive() && !c.m_navigation->isPriceAxisDragActive() &&
                 !c.m_navigation->isKineticActive() && !c.m_navigation->isZoomAnimating();
    in.rangeAnimating = c.m_framePacing->rangeAnimating;
    in.gpu = gpu;
    in.layerShiftY = shiftY;
    in.layerScaleY = scaleY;
    m_heatLayer->setInputs(in);
}

} // namespace quorvane
