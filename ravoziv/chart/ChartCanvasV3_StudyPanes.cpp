// What the chart hands its study layers (the sub-panes, StudyPaneLayer, and the legend rows,
// StudyLegendLayer), the presses on their buttons, and the dividers between the sub-panes.
#include "chart/ChartCanvasV3.h"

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
    for (const ChartCanvasV3::FoldingBox box :
         {ChartCanvasV3::FoldingBox::TrendTable, ChartCanvasV3::FoldingBox::SessionStats}) {
        if (const QRectF title = chart.boxTitleRect(box); !title.isEmpty() && title.contains(QPointF(x, y))) {
            chart.setBoxFolded(box, !chart.isBoxFolded(box));
            return true;
        }
    }
    const auto in = [x](float l, float r) { return l <= x && x <= r; };
    for (const ChartCanvasV3::LegendHit& h : chart.legendHits()) {
        if (y < h.top || y > h.bottom)
            continue;
        if (in(h.gearL, h.gearR)) {
            emit chart.studyConfigRequested(h.id, chart.mapToGlobal(at));
            return true;
        }
        if (in(h.eyeL, h.eyeR)) {
            const studies::StudyInstance* inst = chart.studyManager() ? chart.studyManager()->find(h.id) : nullptr;
            chart.setStudyVisible(h.id, !(inst && inst->visible));
            return true;
        }
        if (in(h.closeL, h.closeR)) {
            chart.removeStudy(h.id);
            return true;
        }
    }
    for (const ChartCanvasV3::PaneCtrlHit& h : chart.paneCtrlHits()) {
        if (y < h.top || y > h.bottom)
            continue;
        if (in(h.upL, h.upR)) {
            chart.moveSubpane(h.id, -1);
            return true;
        }
        if (in(h.downL, h.downR)) {
            chart.moveSubpane(h.id, +1);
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
    v.plotLeft = m_plotLeft;
    v.plotTop = m_plotTop;
    v.plotWidth = m_plotWidth;
    v.plotHeight = m_plotHeight;
    v.rowCount = rowCount();
    v.visibleFirst = m_visibleFirst;
    v.visibleCount = m_visibleCount;
    v.firstPos = m_viewport.position();
    v.slotWidth = m_effectiveBarWidth;
    v.theme = &m_theme;
    v.themeSignature = m_themeSignature;
    v.times = m_timeAxis.get();
    v.moving = m_panActive || m_kineticActive || m_zoomAnimActive;
    v.studies = m_studyManager.get();
    v.studyPanes = &m_studyPanes;
    if (m_studyManager) {
        uint64_t s =
            paneMix(14695981039346656037ull, (m_candleStyle == HeikinAshi || m_candleStyle == ClimaxBodies) ? 1 : 0);
        for (const studies::StudyInstance& inst : m_studyManager->instances)
            s = paneMix(paneMix(paneMix(paneMix(s, inst.id), inst.visible ? 1 : 0), uint64_t(int64_t(inst.pane))),
                        inst.inputsHash);
        v.studySetKey = paneMix(s, m_studyConfigGeneration);
    }
    v.studyOutputsGeneration = m_studyOutputsGeneration;
    v.studyLiveGeneration = m_studyBars.generation();
    v.pointerX = m_mouse.x();
    v.pointerY = m_mouse.y();
    if (v.studies && !v.studies->instances.empty() && trendArchitectActive())
        v.trendPanelWidth = m_trendPanelRect.width() > 0 ? float(m_trendPanelRect.width()) : 206;
    v.hiddenStudyPanes = m_hiddenStudyPanes;
    v.studyPaneOverflow = m_studyPaneOverflow;
    return v;
}

void ChartCanvasV3::renderSubpaneStudies(SkCanvas* canvas) {
    if (!m_studyManager || m_studyPanes.empty() || m_visibleCount == 0)
        return;
    paintLayers(ChartPass::StudyPanes, canvas);
}

uint64_t ChartCanvasV3::subpaneCacheMisses() const { return m_studyPaneLayer->misses(); }

const QImage& ChartCanvasV3::subpaneRasterForTest() const { return m_studyPaneLayer->raster(); }

bool ChartCanvasV3::hasSubpaneImage() const { return m_studyPaneLayer->hasImage(); }

void ChartCanvasV3::renderStudyLegends(SkCanvas* canvas) { paintLayers(ChartPass::StudyLegends, canvas); }

const std::vector<StudyLegendHit>& ChartCanvasV3::legendHits() const { return m_studyLegendLayer->legendHits(); }

const std::vector<StudyPaneCtrlHit>& ChartCanvasV3::paneCtrlHits() const { return m_studyLegendLayer->paneCtrlHits(); }

uint64_t ChartCanvasV3::legendCacheMisses() const { return m_studyLegendLayer->misses(); }

// ---------------------------------------------------------------- dividers

// A press on a divider saves every pane's weight; each move re-weighs from those, so a drag that
// comes back to where it started gives the weights back exactly.
bool ChartCanvasV3::dividerPress(const QPoint& at) {
    if (!m_studyManager)
        return false;
    const int index = subpaneDividerAt(float(at.x()), float(at.y()));
    if (index < 0 || !(m_studyPaneHeight > 1))
        return false;
    m_dividerDragIndex = index;
    m_dividerPressY = at.y();
    m_dividerUnitHeight = m_studyPaneHeight;
    m_dividerAreaHeight = m_studyPanesTotal;
    m_dividerPaneIds.clear();
    m_dividerPaneWeights.clear();
    for (const StudyPane& pane : m_studyPanes) {
        const studies::StudyInstance* inst = m_studyManager->find(pane.studyId);
        m_dividerPaneIds.push_back(pane.studyId);
        m_dividerPaneWeights.push_back(inst ? inst->paneWeight : 1.0);
    }
    m_dividerHover = false;
    setCursor(Qt::SizeVerCursor);
    return true;
}

bool ChartCanvasV3::dividerMove(Qt::MouseButtons buttons, const QPoint& at) {
    if (m_dividerDragIndex < 0)
        return false;
    if (!(buttons & Qt::LeftButton)) {
        endDividerDrag();
        return false;
    }
    const size_t n = m_dividerPaneIds.size();
    if (!m_studyManager || !(m_dividerUnitHeight > 1) || n == 0)
        return true;
    const std::vector<double>& w = m_dividerPaneWeights;
    std::vector<std::pair<size_t, double>> next;
    const size_t k = size_t(m_dividerDragIndex);
    if (k == 0) {
        // Between the price pane and the first pane: all panes grow or shrink together.
        const double a = std::max(double(m_dividerAreaHeight), 1.0);
        const double ratio = std::clamp((a + double(m_dividerPressY - at.y())) / a, 0.1, 10.0);
        for (size_t i = 0; i < n; ++i)
            next.emplace_back(i, std::clamp(w[i] * ratio, kPaneWeightMin, kPaneWeightMax));
    } else if (k < n) {
        // Between two panes: what one gains the other gives, each kept within the weight bounds.
        const double delta = double(at.y() - m_dividerPressY) / double(m_dividerUnitHeight);
        const double lo = std::max(kPaneWeightMin - w[k - 1], w[k] - kPaneWeightMax);
        const double hi = std::min(w[k] - kPaneWeightMin, kPaneWeightMax - w[k - 1]);
        const double d = std::clamp(delta, std::min(lo, hi), std::max(lo, hi));
        next.emplace_back(k - 1, w[k - 1] + d);
        next.emplace_back(k, w[k] - d);
    }
    bool changed = false;
    for (const auto& [i, weight] : next)
        if (studies::StudyInstance* inst = m_studyManager->find(m_dividerPaneIds[i]); inst && inst->paneWeight != weight) {
            inst->paneWeight = weight;
            changed = true;
        }
    if (changed)
        ++m_studyConfigGeneration;
    invalidateLayer();
    repaint();
    return true;
}

void ChartCanvasV3::endDividerDrag() {
    m_dividerDragIndex = -1;
    m_dividerPaneIds.clear();
    m_dividerPaneWeights.clear();
    unsetCursor();
}

// A double click on a divider gives every pane its even share again.
bool ChartCanvasV3::dividerDoubleClick(const QPoint& at) {
    if (!m_studyManager || subpaneDividerAt(float(at.x()), float(at.y())) < 0)
        return false;
    bool changed = false;
    for (const StudyPane& pane : m_studyPanes)
        if (studies::StudyInstance* inst = m_studyManager->find(pane.studyId); inst && inst->paneWeight != 1.0) {
            inst->paneWeight = 1.0;
            changed = true;
        }
    if (changed) {
        ++m_studyConfigGeneration;
        invalidateLayer();
        repaint();
    }
    return true;
}

void ChartCanvasV3::dividerHoverAt(const QPoint& at) {
    const bool on = subpaneDividerAt(float(at.x()), float(at.y())) >= 0;
    if (on == m_dividerHover)
        return;
    m_dividerHover = on;
    if (on)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

} // namespace quorvane
