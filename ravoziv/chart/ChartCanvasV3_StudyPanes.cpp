// What the chart hands its study layers (the sub-panes, StudyPaneLayer, and the legend rows,
// StudyLegendLayer) and the presses on their buttons.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartView.h"
#include "chart/ChartOverlays.h"
#include "chart/ChartSeries.h"
#include "chart/ChartNavigation.h"
#include "chart/ChartStudies.h"

#include "chart/ChartLayerList.h"
#include "chart/GexLevelsLayer.h"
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

// The multiplier is odd, so the multiplication modulo 2^64 loses nothing: two different values of
// h ^ v never give the same product.
constexpr uint64_t kPanePrime = 0x100000001b3ull;

// Folds one more value into a running key. The order of the calls counts as much as the values:
// mixing 1 and then 2 gives another key than 2 and then 1.
uint64_t paneMix(uint64_t h, uint64_t v) { return (h ^ v) * kPanePrime; }

} // namespace

// Tries the box titles, then the legend rows, then the pane buttons, and the first control hit
// ends the search. False means that the press met none of them and is still free for other uses.
// The actions may change the very lists being walked, so each returns at once and nothing reads h
// after its call.
bool chartStudyButtonPress(ChartCanvasV3& chart, const QPoint& at) {
    const float x = float(at.x()), y = float(at.y());
    // A box's title row over the plot folds the box to it and back.
    ChartStudies& studies = chart.studies();
    using FoldingBox = ChartStudies::FoldingBox;
    for (const FoldingBox box : {FoldingBox::TrendTable, FoldingBox::SessionStats}) {
        // An empty rectangle means there is no title row to press, so the box is passed over.
        if (const QRectF title = studies.boxTitleRect(box); !title.isEmpty() && title.contains(QPointF(x, y))) {
            studies.setBoxFolded(box, !studies.isBoxFolded(box));
            return true;
        }
    }
    // Both ends count as inside. Where two buttons share an edge the one tested first wins: with
    // gearR and eyeL both at 40, a press at x = 40 goes to the gear.
    const auto in = [x](float l, float r) { return l <= x && x <= r; };
    for (const StudyLegendHit& h : studies.legendHits()) {
        if (y < h.top || y > h.bottom)
            continue;
        if (in(h.gearL, h.gearR)) {
            emit chart.events().studyConfigRequested(h.id, chart.mapToGlobal(at));
            return true;
        }
        if (in(h.eyeL, h.eyeR)) {
            const studies::StudyInstance* inst = studies.studyManager() ? studies.studyManager()->find(h.id) : nullptr;
            // An id the manager no longer finds counts as hidden, so the press then asks for
            // visible.
            studies.setStudyVisible(h.id, !(inst && inst->visible));
            return true;
        }
        if (in(h.closeL, h.closeR)) {
            studies.removeStudy(h.id);
            return true;
        }
    }
    // The sign is a step in the order of the panes: -1 for the up button, +1 for the down button.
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
ChartLayerView ChartOverlays::layerView(float deviceScale) {
    const ChartCanvasV3& c = m_chart;
    // One copy of the layout feeds all the geometry below, so the plot's edges, the slot width and
    // the first position belong to the same moment.
    const ChartView::Layout lay = c.view().layout();
    ChartLayerView v;
    v.width = c.width();
    v.height = c.height();
    v.deviceScale = deviceScale;
    v.plotLeft = lay.plotLeft;
    v.plotTop = lay.plotTop;
    v.plotWidth = lay.plotWidth;
    v.plotHeight = lay.plotHeight;
    v.bars = c.barsInView();
    // Without rows the count is 0 whatever bars.count says, so a loop up to rowCount never touches
    // a null pointer.
    v.rowCount = v.bars.rows ? v.bars.count : 0;
    v.visibleFirst = lay.visibleFirst;
    v.visibleCount = lay.visibleCount;
    v.firstPos = lay.viewport.position();
    v.slotWidth = lay.slotWidth;
    v.scrollShiftPx = lay.scrollShiftPx;
    v.shownLo = lay.shownPriceLo;
    v.shownHi = lay.shownPriceHi;
    *m_viewMapper = c.view().priceMapper();
    // The view only points at this mapper, which the overlays own and the next call overwrites. A
    // view kept past that call reads the newer mapping.
    v.mapper = m_viewMapper.get();
    v.timeMapper = c.view().timeMapper();
    v.theme = &c.chartTheme();
    v.themeSignature = c.themeSignature();
    v.symbol = c.displaySymbol().isEmpty() ? c.symbol() : c.displaySymbol();
    v.tickSize = c.series().tickSize();
    v.decimals = c.decimals();
    v.times = m_timeAxis.get();
    v.moving = c.navigation().isPanActive() || c.navigation().isKineticActive() || c.navigation().isZoomAnimating();
    v.studies = c.studies().studyManager();
    v.studyPanes = &c.studies().studyPanes();
    if (v.studies) {
        // The key starts from one bit of the candle style. HeikinAshi and ClimaxBodies share the
        // value 1, so a switch between those two leaves the key alone, while a switch to another
        // style changes it.
        uint64_t s =
            paneMix(14695981039346656037ull,
                    (c.series().candleStyle() == ChartCandleStyle::HeikinAshi || c.series().candleStyle() == ChartCandleStyle::ClimaxBodies) ? 1 : 0);
        // Each study adds its id, visibility, pane and inputs, in list order, so a reordered list
        // changes the key too. The pane is widened as a signed number first: -1 becomes a word of
        // all ones.
        for (const studies::StudyInstance& inst : v.studies->instances)
            s = paneMix(paneMix(paneMix(paneMix(s, inst.id), inst.visible ? 1 : 0), uint64_t(int64_t(inst.pane))),
                        inst.inputsHash);
        v.studySetKey = paneMix(s, c.studies().studyConfigGeneration());
    }
    v.studyOutputsGeneration = c.series().studyOutputsGeneration();
    v.studyLiveGeneration = c.studies().studyLiveGeneration();
    v.pointerX = c.view().pointer().x();
    v.pointerY = c.view().pointer().y();
    // Until the panel's rectangle has a width, 206 is used in its place.
    if (v.studies && !v.studies->instances.empty() && c.studies().trendArchitectActive())
        v.trendPanelWidth =
            c.studies().trendPanelRect().width() > 0 ? float(c.studies().trendPanelRect().width()) : 206;
    for (const GexLevelsLayer::MarkerHit& marker : c.overlays().gexLevelsAsPainted().markers())
        if (marker.above)
            v.topMarkers.push_back(QRectF(QPointF(marker.left, marker.top), QPointF(marker.right, marker.bottom)));
    // The four floats are left, top, right and bottom. A box without area is not passed on, and
    // the view keeps its default rectangle.
    if (const float* box = c.overlays().sessionStatsBox(); box[2] > box[0] && box[3] > box[1])
        v.sessionStatsBox = QRectF(QPointF(box[0], box[1]), QPointF(box[2], box[3]));
    v.hiddenStudyPanes = c.studies().hiddenStudyPanes();
    v.studyPaneOverflow = c.studies().studyPaneOverflow();
    return v;
}

void ChartStudies::renderSubpaneStudies(SkCanvas* canvas) {
    // Without a manager, a pane or a visible bar there is nothing to lay out, so the pass is not
    // run at all.
    if (!m_studyManager || m_studyPanes.empty() || m_chart.view().layout().visibleCount == 0)
        return;
    m_chart.overlays().paintLayers(ChartPass::StudyPanes, canvas);
}

uint64_t ChartStudies::subpaneCacheMisses() const { return m_chart.overlays().studyPaneLayer().misses(); }

const QImage& ChartStudies::subpaneRasterForTest() const {
    return m_chart.overlays().studyPaneLayer().raster();
}

bool ChartStudies::hasSubpaneImage() const { return m_chart.overlays().studyPaneLayer().hasImage(); }

// No test for studies here, unlike the panes: the legend pass runs on each call.
void ChartStudies::renderStudyLegends(SkCanvas* canvas) {
    m_chart.overlays().paintLayers(ChartPass::StudyLegends, canvas);
}

uint64_t ChartStudies::legendCacheMisses() const { return m_chart.overlays().studyLegendLayer().misses(); }

} // namespace quorvane
