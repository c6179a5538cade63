// What the chart hands its study layers (the sub-panes, StudyPaneLayer, and the legend rows,
// StudyLegendLayer) and the presses on their buttons.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3View.h"
#include "chart/ChartCanvasV3Overlays.h"
#include "chart/ChartCanvasV3Series.h"
#include "chart/ChartCanvasV3Navigation.h"
#include "chart/ChartCanvasV3Studies.h"

#include "chart/ChartLayerList.h"
#include "chart/ChartStudyButtons.h"
#include "chart/StudyLabelText.h"
#include "chart/StudyLegendLayer.h"
#include "chart/StudyListFormat.h"
#include "chart/StudyPaneLayer.h"
#include "core/Translation.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkMatrix.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkPathEffect.h"
#include "render/canvas/SkPicture.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/skia_text.h"
#include "studies/Study.h"
#include "studies/StudyManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace quorvane {
namespace {

constexpr uint64_t kPanePrime = 0x100000001b3ull;

uint64_t paneMix(uint64_t h, uint64_t v) { return (h ^ v) * kPanePrime; }

} // namespace

bool chartStudyButtonPress(ChartCanvasV3& chart, const QPoint& at) {
    const float x = float(at.x()), y = float(at.y());
    // A box's title row over the plot folds the box to it and back.
    ChartCanvasV3::Studies& studies = chart.studies();
    using FoldingBox = ChartCanvasV3::Studies::FoldingBox;
    for (const FoldingBox box : {FoldingBox::TrendTable, FoldingBox::SessionStats}) {
        if (const QRectF title = studies.boxTitleRect(box); !title.isEmpty() && title.contains(QPointF(x, y))) {
            studies.setBoxFolded(box, !studies.isBoxFolded(box));
            return true;
        }
    }
    const auto in = [x](float l, float r) { return l <= x && x <= r; };
    for (const StudyLegendHit& h : studies.legendHits()) {
        if (y < h.top || y > h.bottom)
            continue;
        if (in(h.gearL, h.gearR)) {
            emit chart.studyConfigRequested(h.id, chart.mapToGlobal(at));
            return true;
        }
        if (in(h.eyeL, h.eyeR)) {
            const studies::StudyInstance* inst = studies.studyManager() ? studies.studyManager()->find(h.id) : nullptr;
            studies.setStudyVisible(h.id, !(inst && inst->visible));
            return true;
        }
        if (in(h.closeL, h.closeR)) {
            studies.removeStudy(h.id);
            return true;
        }
    }
    for (const StudyPaneCtrlHit& h : studies.paneCtrlHits()) {
        if (y < h.top || y > h.bottom)
            continue;
        if (in(h.upL, h.upR)) {
            studies.moveSubpane(h.id, -1);
            return true;
        }
        if (in(h.downL, h.downR)) {
            studies.moveSubpane(h.id, +1);
            return true;
        }
    }
    return false;
}

// The panes are a layer of their own (StudyPaneLayer); the chart hands it the frame.
ChartLayerView ChartCanvasV3::Overlays::layerView(float deviceScale) {
    const ChartCanvasV3& c = m_chart;
    ChartLayerView v;
    v.width = c.width();
    v.height = c.height();
    v.deviceScale = deviceScale;
    v.plotLeft = c.m_view->plotLeft;
    v.plotTop = c.m_view->plotTop;
    v.plotWidth = c.m_view->plotWidth;
    v.plotHeight = c.m_view->plotHeight;
    v.bars = c.m_series->rows();
    v.rowCount = v.bars ? c.m_series->rowCount() : 0;
    v.dataGeneration = c.m_series->dataGeneration();
    v.visibleFirst = c.m_view->visibleFirst;
    v.visibleCount = c.m_view->visibleCount;
    v.firstPos = c.m_view->viewport.position();
    v.slotWidth = c.m_view->effectiveBarWidth;
    v.scrollShiftPx = c.m_view->scrollShiftPx;
    v.shownLo = c.m_view->shownPriceLo;
    v.shownHi = c.m_view->shownPriceHi;
    *m_viewMapper = c.m_view->mapperFor(c.m_view->viewport, v.shownLo, v.shownHi);
    v.mapper = m_viewMapper.get();
    v.theme = &c.m_theme;
    v.themeSignature = c.m_themeSignature;
    v.symbol = m_displaySymbol.isEmpty() ? c.m_symbol : m_displaySymbol;
    v.tickSize = c.m_series->tickSize();
    v.decimals = c.decimals();
    v.times = m_timeAxis.get();
    v.moving = c.m_navigation->isPanActive() || c.m_navigation->isKineticActive() || c.m_navigation->isZoomAnimating();
    v.studies = c.m_studies->studyManager();
    v.studyPanes = &c.m_studies->studyPanes();
    if (v.studies) {
        uint64_t s =
            paneMix(14695981039346656037ull,
                    (c.m_series->candleStyle() == HeikinAshi || c.m_series->candleStyle() == ClimaxBodies) ? 1 : 0);
        for (const studies::StudyInstance& inst : v.studies->instances)
            s = paneMix(paneMix(paneMix(paneMix(s, inst.id), inst.visible ? 1 : 0), uint64_t(int64_t(inst.pane))),
                        inst.inputsHash);
        v.studySetKey = paneMix(s, c.m_studies->studyConfigGeneration());
    }
    v.studyOutputsGeneration = c.m_series->studyOutputsGeneration();
    v.studyLiveGeneration = c.m_studies->studyLiveGeneration();
    v.pointerX = c.m_view->mouse.x();
    v.pointerY = c.m_view->mouse.y();
    if (v.studies && !v.studies->instances.empty() && c.m_studies->trendArchitectActive())
        v.trendPanelWidth =
            c.m_studies->trendPanelRect().width() > 0 ? float(c.m_studies->trendPanelRect().width()) : 206;
    v.hiddenStudyPanes = c.m_studies->hiddenStudyPanes();
    v.studyPaneOverflow = c.m_studies->studyPaneOverflow();
    return v;
}

void ChartCanvasV3::Studies::renderSubpaneStudies(SkCanvas* canvas) {
    if (!m_studyManager || m_studyPanes.empty() || m_chart.m_view->visibleCount == 0)
        return;
    m_chart.m_overlays->paintLayers(ChartPass::StudyPanes, canvas);
}

uint64_t ChartCanvasV3::Studies::subpaneCacheMisses() const { return m_chart.m_overlays->studyPaneLayer().misses(); }

const QImage& ChartCanvasV3::Studies::subpaneRasterForTest() const {
    return m_chart.m_overlays->studyPaneLayer().raster();
}

bool ChartCanvasV3::Studies::hasSubpaneImage() const { return m_chart.m_overlays->studyPaneLayer().hasImage(); }

void ChartCanvasV3::Studies::renderStudyLegends(SkCanvas* canvas) {
    m_chart.m_overlays->paintLayers(ChartPass::StudyLegends, canvas);
}

uint64_t ChartCanvasV3::Studies::legendCacheMisses() const { return m_chart.m_overlays->studyLegendLayer().misses(); }

} // namespace quorvane
