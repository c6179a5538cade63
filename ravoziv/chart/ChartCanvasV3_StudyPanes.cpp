// What the chart hands its study layers (the sub-panes, StudyPaneLayer, and the legend rows,
// StudyLegendLayer) and the presses on their buttons.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3View.h"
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

void ChartCanvasV3::setFailSurfacesForTest(bool fail) { StudyPaneLayer::setFailSurfacesForTest(fail); }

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
ChartLayerView ChartCanvasV3::layerView(float deviceScale) {
    ChartLayerView v;
    v.width = width();
    v.height = height();
    v.deviceScale = deviceScale;
    v.plotLeft = m_view->plotLeft;
    v.plotTop = m_view->plotTop;
    v.plotWidth = m_view->plotWidth;
    v.plotHeight = m_view->plotHeight;
    v.rowCount = m_series->rowCount();
    v.visibleFirst = m_view->visibleFirst;
    v.visibleCount = m_view->visibleCount;
    v.firstPos = m_view->viewport.position();
    v.slotWidth = m_view->effectiveBarWidth;
    v.theme = &m_theme;
    v.themeSignature = m_themeSignature;
    v.times = m_timeAxis.get();
    v.moving = m_navigation->isPanActive() || m_navigation->isKineticActive() || m_navigation->isZoomAnimating();
    v.studies = m_studies->studyManager();
    v.studyPanes = &m_studies->studyPanes();
    if (v.studies) {
        uint64_t s =
            paneMix(14695981039346656037ull, (m_series->candleStyle() == HeikinAshi || m_series->candleStyle() == ClimaxBodies) ? 1 : 0);
        for (const studies::StudyInstance& inst : v.studies->instances)
            s = paneMix(paneMix(paneMix(paneMix(s, inst.id), inst.visible ? 1 : 0), uint64_t(int64_t(inst.pane))),
                        inst.inputsHash);
        v.studySetKey = paneMix(s, m_studies->studyConfigGeneration());
    }
    v.studyOutputsGeneration = m_series->studyOutputsGeneration();
    v.studyLiveGeneration = m_studies->studyLiveGeneration();
    v.pointerX = m_view->mouse.x();
    v.pointerY = m_view->mouse.y();
    if (v.studies && !v.studies->instances.empty() && m_studies->trendArchitectActive())
        v.trendPanelWidth = m_studies->trendPanelRect().width() > 0 ? float(m_studies->trendPanelRect().width()) : 206;
    v.hiddenStudyPanes = m_studies->hiddenStudyPanes();
    v.studyPaneOverflow = m_studies->studyPaneOverflow();
    return v;
}

void ChartCanvasV3::renderSubpaneStudies(SkCanvas* canvas) {
    if (!m_studies->studyManager() || m_studies->studyPanes().empty() || m_view->visibleCount == 0)
        return;
    paintLayers(ChartPass::StudyPanes, canvas);
}

uint64_t ChartCanvasV3::subpaneCacheMisses() const { return m_studyPaneLayer->misses(); }

const QImage& ChartCanvasV3::subpaneRasterForTest() const { return m_studyPaneLayer->raster(); }

bool ChartCanvasV3::hasSubpaneImage() const { return m_studyPaneLayer->hasImage(); }

void ChartCanvasV3::renderStudyLegends(SkCanvas* canvas) { paintLayers(ChartPass::StudyLegends, canvas); }

uint64_t ChartCanvasV3::legendCacheMisses() const { return m_studyLegendLayer->misses(); }

} // namespace quorvane
