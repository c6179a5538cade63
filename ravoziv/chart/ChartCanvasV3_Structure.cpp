// The chart-drawn studies of the price pane as the chart dispatches them: the static overlay's
// row per study type (option overlays, cones, structure and session levels, the trend panel),
// the parts recorded with the chart layer (zone bands, cone fills) and the overlay studies'
// lines, bands and dots recorded there too.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartRowPrice.h"
#include "chart/ChartOverlays.h"
#include "chart/ChartScene.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"
#include "chart/ChartFrameCaches.h"
#include "chart/ChartNavigation.h"
#include "chart/ChartStudies.h"

#include "chart/ChartCornerBox.h"
#include "chart/GexLevelsLayer.h"
#include "chart/ChartPolyline.h"
#include "chart/ChartTrendPanel.h"
#include "chart/FrameKey.h"
#include "chart/OptionOverlaysPainter.h"
#include "chart/StructureOverlays.h"
#include "chart/StudyOverlayFrame.h"
#include "chart/VolConesPainter.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/skia_text.h"
#include "studies/ChartDrawnStudies.h"
#include "studies/SessionLevelsStudy.h"
#include "studies/SrZonesStudy.h"
#include "studies/Study.h"
#include "studies/StudyManager.h"
#include "studies/SwingStructureStudy.h"
#include "studies/TrendArchitectStudy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <QList>
#include <QRectF>

namespace quorvane {

// Of all study types only a visible srzones instance counts here; without a study manager the
// answer is no.
bool ChartStudies::hasExpensiveFills() const {
    if (!m_studyManager)
        return false;
    for (const studies::StudyInstance& inst : m_studyManager->instances)
        if (inst.visible && inst.study && std::strcmp(inst.study->typeId(), "srzones") == 0)
            return true;
    return false;
}

namespace {

// One row per chart-drawn study type of the static overlay.
enum class StrPass { Greeks, Payoff, DeltaCone, VegaCone, VolCone, AlgoCone, Sigma, Rr, Swings, SrZones, Sessions };

// The type string is compared with Study::typeId() by content and must match it exactly. The flag
// leaves the row out of drawStudyOverlays while the chart is panned or its price axis is dragged.
struct StrOverlayRow {
    const char* type;
    StrPass pass;
    bool skippedWhileDragging;
};

// Three methods look studies up here: hasViewportAnchoredChromeStudy, chromeStudiesKey and
// drawStudyOverlays. A new row needs a case in both switches, which have no default branch. The
// trendarchitect type is absent on purpose of its separate handling in each of the three.
constexpr StrOverlayRow kStrOverlayRows[] = {
    {"greeks", StrPass::Greeks, true},       {"payoff", StrPass::Payoff, false},
    {"deltacone", StrPass::DeltaCone, true}, {"vegacone", StrPass::VegaCone, true},
    {"cone", StrPass::VolCone, true},        {"algocone", StrPass::AlgoCone, true},
    {"sigma", StrPass::Sigma, false},        {"rr", StrPass::Rr, false},
    {"swings", StrPass::Swings, false},      {"srzones", StrPass::SrZones, false},
    {"sessions", StrPass::Sessions, false},
};

} // namespace

// Tells whether any visible study is drawn by drawStudyOverlays. With overPlotOnly set, the trend
// table does not count and only the types of the table above do.
bool ChartStudies::hasViewportAnchoredChromeStudy(bool overPlotOnly) const {
    if (!m_studyManager)
        return false;
    for (const studies::StudyInstance& inst : m_studyManager->instances) {
        if (!inst.visible || !inst.study)
            continue;
        const char* t = inst.study->typeId();
        if (!overPlotOnly && std::strcmp(t, "trendarchitect") == 0)
            return true;
        for (const StrOverlayRow& row : kStrOverlayRows)
            if (std::strcmp(t, row.type) == 0)
                return true;
    }
    return false;
}

// Folds together the state behind the overlays that drawStudyOverlays paints. Both walk the same
// instances with the same visibility test, so a study that starts to depend on new state needs
// that state added here as well, or its change goes unnoticed by the key.
uint64_t ChartStudies::chromeStudiesKey() const {
    FrameKey key;
    if (!m_studyManager)
        return key.h;
    const StudyOverlayFrame f = overlayFrame();
    for (const studies::StudyInstance& inst : m_studyManager->instances) {
        if (!inst.visible || !inst.study)
            continue;
        const studies::Study& st = *inst.study;
        // The table shows the study's values at the forming bar as they move with every print;
        // on a row of its own it keys its own picture.
        if (std::strcmp(st.typeId(), "trendarchitect") == 0) {
            if (!trendTableOwnRow())
                key.addRound(m_chart.series().liveBar().lastTradePrice(), 100).add(studyLiveGeneration());
            continue;
        }
        const StrOverlayRow* row = nullptr;
        for (const StrOverlayRow& r : kStrOverlayRows)
            if (std::strcmp(r.type, st.typeId()) == 0)
                row = &r;
        if (!row)
            continue;
        const OptionOverlaysPainter& options = *m_optionOverlays;
        // The pass goes in ahead of the state, since some passes share a state key: cone and
        // algocone both add coneKey(f), and only this number tells one from the other.
        key.add(uint64_t(row->pass));
        switch (row->pass) {
        case StrPass::Greeks:
            // The Greeks overlay passes 0 where the payoff and the two option cones pass the spot
            // price, so a moving spot does not enter the key through this row.
            key.add(options.chromeKey(0));
            break;
        case StrPass::Payoff:
        case StrPass::DeltaCone:
        case StrPass::VegaCone:
            key.add(options.chromeKey(OptionOverlaysPainter::spotPrice(f)));
            break;
        case StrPass::Rr:
            // The planner depends on its entry price and also on the cone state, because
            // drawStudyOverlays takes its stop distance from the cones' sigmaStats.
            key.add(options.chromeKey(OptionOverlaysPainter::plannerEntry(f))).add(VolConesPainter::coneKey(f));
            break;
        case StrPass::VolCone:
        case StrPass::AlgoCone:
            key.add(VolConesPainter::coneKey(f));
            break;
        case StrPass::Sigma:
            key.add(VolConesPainter::sigmaBandsKey(f));
            break;
        case StrPass::Swings:
            // The row was found by its type string, which does not prove the class. If the cast
            // fails, the study contributes its pass number alone.
            if (auto* s = dynamic_cast<const studies::SwingStructureStudy*>(&st))
                key.add(swingStructureKey(*s));
            break;
        case StrPass::SrZones:
            if (auto* s = dynamic_cast<const studies::SrZonesStudy*>(&st))
                key.add(srZonesKey(*s));
            break;
        case StrPass::Sessions:
            if (auto* s = dynamic_cast<const studies::SessionLevelsStudy*>(&st))
                key.add(sessionLevelsKey(f, *s));
            break;
        }
    }
    return key.h;
}

// Gathers layout, series and studies into one value, so that the painters and the key functions
// work from the same inputs. Theme, rows, studies and period levels are borrowed pointers: build a
// frame for the pass at hand and do not keep it.
StudyOverlayFrame ChartStudies::overlayFrame() const {
    const ChartCanvasV3& c = m_chart;
    const ChartView::Layout lay = c.view().layout();
    StudyOverlayFrame f;
    f.theme = &c.chartTheme();
    f.plotLeft = lay.plotLeft;
    f.plotTop = lay.plotTop;
    f.plotWidth = lay.plotWidth;
    f.plotHeight = lay.plotHeight;
    f.shownLo = lay.shownPriceLo;
    f.shownHi = lay.shownPriceHi;
    f.priceScaleMode = int(lay.priceScaleMode);
    f.inverted = lay.priceScaleInverted;
    f.rows = c.series().rows();
    f.rowCount = c.series().rowCount();
    f.visibleFirst = lay.visibleFirst;
    f.visibleCount = lay.visibleCount;
    f.barWidth = lay.slotWidth;
    f.lastTradePrice = c.series().lastTradePrice();
    f.dataGeneration = c.series().dataGeneration();
    f.nowMs = c.series().nowMs();
    f.studies = m_studyManager.get();
    f.periodLevels = &c.periodLevels();
    return f;
}

namespace {

// How far down the rectangles the box crosses reach, -1 when it crosses none.
float reachBelow(const SkRect& box, const QList<QRectF>& keepClear) {
    // Rectangles that merely touch do not intersect in Qt, so a box starting exactly at an
    // obstacle's bottom is clear. When several are crossed the lowest bottom wins: bottoms at 130
    // and 160 give 160, which lets the caller step past both at once.
    const QRectF rect(box.fLeft, box.fTop, box.width(), box.height());
    float below = -1;
    for (const QRectF& clear : keepClear)
        if (rect.intersects(clear))
            below = std::max(below, float(clear.bottom()));
    return below;
}

} // namespace

// Tries the rooms in order with the whole table, then again folded, and returns the first box that
// crosses nothing. An empty box in the result means no place was found, and drawTrendTable then
// draws nothing. When path is given it receives every box tried with its reach, for
// trendTablePathHolds to check later.
TrendTablePlace ChartStudies::placeTrendTable(const studies::TrendArchitectPanel& panel,
                                              std::vector<TrendTablePlaceStep>* path) const {
    const ChartCanvasV3& c = m_chart;
    const ChartView::Layout lay = c.view().layout();
    const float L = lay.plotLeft, T = lay.plotTop, H = lay.plotHeight;
    // The newest bars stay the chart's: the table's room ends left of them.
    const float W = std::min(lay.plotWidth, c.view().newestBarsLeft() - kChartBoxGap - L);
    // No width is left when the newest bars begin too near the plot's left edge.
    if (!(W > 0))
        return {};
    const bool foldedByTrader = isBoxFolded(FoldingBox::TrendTable);
    // Its corner of the plot, at most its share of the height so the candles stay the chart's.
    // The session statistics box (placed earlier in the frame) may hold the other top corner:
    // the table then takes the room beside it, else the room under it, never the box itself.
    struct Room {
        // share is the part of the room's own height that the table may fill, so it has to be
        // rescaled whenever the height changes.
        float x, y, w, h, share;
    };
    Room rooms[3] = {{L, T, W, H, kChartCornerShare}};
    int count = 1;
    const float* stats = c.overlays().sessionStatsBox();
    // drawSessionStats zeroes this rectangle when it draws no box; the whole-plot room is then the
    // only candidate.
    if (stats[2] > stats[0]) {
        rooms[count++] = {L, T, stats[0] - kChartBoxGap - L + 6, H, kChartCornerShare};
        const float below = stats[3] + kChartBoxGap - 6;
        const float room = T + H - below;
        // The share is converted so that the table's height limit stays the same in pixels as in
        // the full plot. With a share of 0.5, a height of 600 and a room of 500, 0.5 * 600 / 500 =
        // 0.6, which is 300 pixels either way. The cap keeps it below 1 in low rooms.
        if (room > 0)
            rooms[count++] = {L, below, W, room, std::min(kChartCornerShare * H / room, 0.999f)};
    }
    const sk_sp<SkTypeface> face = monoTypeface();
    const QList<QRectF> keepClear = trendTableKeepsClearOf();
    // In each room the table steps down past what it would cover. Where the whole table finds no
    // clear place it shows folded to its title row, and where even that finds none it gives way.
    for (int attempt = 0; attempt < 2 * count; ++attempt) {
        // With three rooms, attempts 0 to 2 try the whole table and 3 to 5 the folded one, over
        // the same rooms.
        const bool folded = foldedByTrader || attempt >= count;
        // A table folded by the trader was already tried folded in the first round, so the second
        // would repeat it.
        if (foldedByTrader && attempt >= count)
            break;
        // A copy, because the steps below move it down; the folded round needs the room as it was.
        Room room = rooms[attempt % count];
        // The bottom edge and the height limit in pixels are fixed here, before the room starts to
        // shrink from the top.
        const float roomBottom = room.y + room.h;
        const float shareHeight = room.share * room.h;
        // Eight steps bound the search in one room, however many labels stand in the way.
        for (int step = 0; step < 8 && room.h > 0; ++step) {
            const SkRect box =
                trendArchitectPanelBox(c.chartTheme(), face, room.x, room.y, room.w, room.h, panel, room.share, folded);
            // No box could be formed in this room, so the search goes on with the next attempt.
            if (box.isEmpty())
                break;
            const float below = reachBelow(box, keepClear);
            if (path)
                path->push_back({box, below});
            if (below < 0)
                return {room.x, room.y, room.w, room.h, room.share, folded, box};
            // Moves the room's top past the lowest obstacle met: from 50 with a reach of 120 it
            // goes to 115. The maximum guarantees a move of at least one pixel, so no step repeats
            // the one before.
            room.y = std::max(room.y + 1, below - 6 + 1);
            room.h = roomBottom - room.y;
            // The height limit stays fixed while the room shrinks: 300 pixels in a room of 400 is
            // a share of 0.75.
            room.share = room.h > 0 ? std::min(shareHeight / room.h, 0.999f) : 0;
        }
    }
    return {};
}

// Collects the obstacles in scene coordinates, each grown by a small margin. They come from the
// statistics box and the gamma layer as they were last painted, so both have to be settled before
// the table is placed.
QList<QRectF> ChartStudies::trendTableKeepsClearOf() const {
    const ChartCanvasV3& c = m_chart;
    // The statistics box and the gamma levels' labels (their plates), which the trader reads the
    // levels by.
    QList<QRectF> keepClear;
    const float* stats = c.overlays().sessionStatsBox();
    if (stats[2] > stats[0])
        keepClear << QRectF(QPointF(stats[0], stats[1]), QPointF(stats[2], stats[3]))
                         .adjusted(-kChartBoxGap, -kChartBoxGap, kChartBoxGap, kChartBoxGap);
    // A plate is taken as 12 pixels high, centred on its label's y. Plates that are not shown
    // block nothing.
    for (const GexLevelsLayer::PlateHit& plate : c.overlays().gexLevelsAsPainted().plates())
        if (plate.shown)
            keepClear << QRectF(QPointF(plate.left, plate.labelY - 6), QPointF(plate.right, plate.labelY + 6))
                             .adjusted(-2, -kChartBoxGap, 2, kChartBoxGap);
    // The markers of the levels beyond the range name them as the plates do.
    for (const GexLevelsLayer::MarkerHit& marker : c.overlays().gexLevelsAsPainted().markers())
        keepClear << QRectF(QPointF(marker.left, marker.top), QPointF(marker.right, marker.bottom))
                         .adjusted(-2, -kChartBoxGap, 2, kChartBoxGap);
    return keepClear;
}

// Covers what decides the rooms and the size of a box in them: plot, newest bars, fold state,
// statistics box, theme and typeface. The gamma labels and the panel's contents are left out;
// trendTablePlaceKey adds the labels.
uint64_t ChartStudies::trendTableRoomKey() const {
    const ChartCanvasV3& c = m_chart;
    const ChartView::Layout& lay = c.view().layout();
    FrameKey key;
    key.addD(lay.plotLeft).addD(lay.plotTop).addD(lay.plotWidth).addD(lay.plotHeight);
    key.addD(c.view().newestBarsLeft()).flag(isBoxFolded(FoldingBox::TrendTable), 0x46);
    const float* stats = c.overlays().sessionStatsBox();
    for (int i = 0; i < 4; ++i)
        key.addD(stats[i]);
    // The typeface is identified by its address, which is enough to notice that another one is in
    // use.
    key.add(c.themeSignature()).add(uint64_t(reinterpret_cast<uintptr_t>(monoTypeface().get())));
    return key.h;
}

// Adds the positions of the gamma labels to the room key. It changes whenever a shown label moves,
// even if the table could stay where it is; trendTablePathHolds answers that finer question.
uint64_t ChartStudies::trendTablePlaceKey() const {
    FrameKey key;
    key.add(trendTableRoomKey());
    for (const GexLevelsLayer::PlateHit& plate : m_chart.overlays().gexLevelsAsPainted().plates())
        if (plate.shown)
            key.addD(plate.left).addD(plate.right).addD(plate.labelY);
    for (const GexLevelsLayer::MarkerHit& marker : m_chart.overlays().gexLevelsAsPainted().markers())
        key.addD(marker.left).addD(marker.top).addD(marker.right).addD(marker.bottom);
    return key.h;
}

// Tests each recorded box against the present obstacles. If all reach values are unchanged, the
// search would take the same steps to the same place. With recorded values of 120 and then -1, a
// label moving elsewhere keeps the path, while one that makes the first box reach 126 breaks it.
// Rooms and panel size are not checked here, so they must be unchanged too.
bool ChartStudies::trendTablePathHolds(const std::vector<TrendTablePlaceStep>& path) const {
    if (path.empty())
        return false;
    const QList<QRectF> keepClear = trendTableKeepsClearOf();
    for (const TrendTablePlaceStep& step : path)
        if (reachBelow(step.box, keepClear) != step.below)
            return false;
    return true;
}

// Hands the placed room, share and fold state to the painter, the same inputs the box was measured
// with in placeTrendTable. Returns the rectangle the painter reports, or an empty one when there
// was no place.
SkRect ChartStudies::drawTrendTable(SkCanvas* canvas, const studies::TrendArchitectPanel& panel,
                                    const TrendTablePlace& place) const {
    if (place.box.isEmpty())
        return SkRect::MakeEmpty();
    return drawTrendArchitectPanel(canvas, m_chart.chartTheme(), monoTypeface(), place.x, place.y, place.w, place.h,
                                   panel, place.share, place.folded);
}

// Returns a pointer into the study itself, so it is valid only as long as that study lives. With
// several visible trend studies the last one wins.
const studies::TrendArchitectPanel* ChartStudies::shownTrendPanel() {
    if (!m_studyManager || !trendArchitectActive())
        return nullptr;
    const studies::TrendArchitectPanel* shown = nullptr;
    for (const studies::StudyInstance& inst : m_studyManager->instances)
        if (inst.visible && inst.study && std::strcmp(inst.study->typeId(), "trendarchitect") == 0)
            if (const auto* trend = dynamic_cast<const studies::TrendArchitectStudy*>(inst.study.get()))
                shown = &trend->panel;
    return shown;
}

// Paints in the order of the study manager's instances, not in that of the row table, so a later
// study lies over an earlier one. Every instance builds on the same mapper and frame, taken once
// before the loop.
void ChartStudies::drawStudyOverlays(SkCanvas* canvas) {
    if (!m_studyManager)
        return;
    const ChartCanvasV3& c = m_chart;
    const bool dragging = c.navigation().isPanActive() || c.navigation().isPriceAxisDragActive();
    const bool tableInChrome = !trendTableOwnRow();
    // Cleared first, so that a table which finds no place leaves no old panel rectangle behind.
    // When the table has a row of its own, this method leaves the rectangles alone.
    if (tableInChrome)
        setTrendPanelRect(QRectF(), QRectF());
    const CoordinateMapper m = c.view().priceMapper();
    const StudyOverlayFrame f = overlayFrame();
    for (const studies::StudyInstance& inst : m_studyManager->instances) {
        if (!inst.visible || !inst.study)
            continue;
        const studies::Study& st = *inst.study;
        const StrOverlayRow* row = nullptr;
        for (const StrOverlayRow& r : kStrOverlayRows)
            if (std::strcmp(r.type, st.typeId()) == 0)
                row = &r;
        if (std::strcmp(st.typeId(), "trendarchitect") == 0) {
            const auto* trend = dynamic_cast<const studies::TrendArchitectStudy*>(&st);
            if (tableInChrome && trend && trendArchitectActive()) {
                const SkRect r = drawTrendTable(canvas, trend->panel, placeTrendTable(trend->panel));
                if (r.fRight > r.fLeft) {
                    const QRectF panel(r.fLeft, r.fTop, r.fRight - r.fLeft, r.fBottom - r.fTop);
                    // The second rectangle is the top strip of the panel, 24 pixels high or the
                    // whole panel if that is lower, as it is when folded to a shorter title row.
                    setTrendPanelRect(panel,
                                      QRectF(panel.topLeft(), QSizeF(panel.width(), std::min(r.height(), 24.0f))));
                }
            }
            continue;
        }
        // Types without a row are not drawn here; renderOverlayStudies handles the studies that
        // deliver subgraphs.
        if (!row || (dragging && row->skippedWhileDragging))
            continue;
        const auto kind = OptionOverlaysPainter::PayoffKind(studies::chartStructureKind(st));
        OptionOverlaysPainter& options = *m_optionOverlays;
        VolConesPainter& cones = *m_volCones;
        switch (row->pass) {
        case StrPass::Greeks:
            options.drawGreeksOverlay(canvas, m, f, st.input("delta").boolValue, st.input("vega").boolValue);
            break;
        case StrPass::Payoff:
            options.drawPayoffOverlay(canvas, m, f, kind);
            break;
        case StrPass::DeltaCone:
            options.drawDeltaCone(canvas, m, f, kind);
            break;
        case StrPass::VegaCone:
            options.drawVegaCone(canvas, m, f, kind);
            break;
        case StrPass::VolCone:
            cones.drawVolCone(canvas, m, f);
            break;
        case StrPass::AlgoCone:
            cones.drawAlgoCone(canvas, m, f, studies::chartForecastModel(st));
            break;
        case StrPass::Sigma:
            cones.drawSigmaBands(canvas, m, f);
            break;
        case StrPass::Rr:
            // The planner's stop sits one deviation of the visible closes from the entry.
            if (double sd = 0; cones.sigmaStats(f, sd))
                options.drawRrOverlay(canvas, m, f, st.input("dir").intValue == 0, st.input("ratio").realValue, sd);
            break;
        case StrPass::Swings:
            if (auto* s = dynamic_cast<const studies::SwingStructureStudy*>(&st))
                drawSwingStructure(canvas, m, f, *s);
            break;
        case StrPass::SrZones:
            if (auto* s = dynamic_cast<const studies::SrZonesStudy*>(&st))
                drawSrZones(canvas, m, f, *s);
            break;
        case StrPass::Sessions:
            if (auto* s = dynamic_cast<const studies::SessionLevelsStudy*>(&st))
                drawSessionLevels(canvas, m, f, *s);
            break;
        }
    }
}

// Records only the bands of the visible srzones studies, through the mapper the caller passes in.
// The same study is drawn a second time by drawStudyOverlays, which calls drawSrZones for it.
void ChartScene::recordStudyBands(SkCanvas* canvas, const CoordinateMapper& m) const {
    const StudyOverlayFrame f = m_chart.studies().overlayFrame();
    for (const studies::StudyInstance& inst : m_chart.studies().studyManager()->instances)
        if (inst.visible && inst.study && std::strcmp(inst.study->typeId(), "srzones") == 0)
            if (auto* s = dynamic_cast<const studies::SrZonesStudy*>(inst.study.get()))
                drawSrZoneBands(canvas, m, f, *s);
}

// Records only the fills of the two volatility cone types; drawStudyOverlays calls drawVolCone and
// drawAlgoCone for the same studies. There is no drag test here, unlike there, so the fills do not
// depend on a drag being in progress.
void ChartScene::recordConeFills(SkCanvas* canvas, const CoordinateMapper& m) const {
    const StudyOverlayFrame f = m_chart.studies().overlayFrame();
    for (const studies::StudyInstance& inst : m_chart.studies().studyManager()->instances) {
        if (!inst.visible || !inst.study)
            continue;
        if (std::strcmp(inst.study->typeId(), "cone") == 0)
            m_chart.studies().volCones().drawVolConeFill(canvas, m, f);
        else if (std::strcmp(inst.study->typeId(), "algocone") == 0)
            m_chart.studies().volCones().drawAlgoConeFill(canvas, m, f, studies::chartForecastModel(*inst.study));
    }
}

// Lines, bands and dots of the price-pane studies, recorded with the chart layer.
void ChartStudies::renderOverlayStudies(SkCanvas* canvas) const {
    const ChartCanvasV3& c = m_chart;
    const ChartView::Layout lay = c.view().layout();
    if (!m_studyManager || lay.visibleCount == 0)
        return;
    const std::vector<const studies::StudyInstance*> list = m_studyManager->overlays();
    if (list.empty())
        return;
    // The forming bar's stretch is drawn with the forming candle (FormingStudySegments): the
    // layer stops at the last closed bar, so live values never wait for it.
    const uint64_t first = lay.visibleFirst, count = lay.visibleCount;
    // The end is exclusive and leaves out the newest row: with 1000 rows, first 900 and count 100
    // it is 999, so bar 998 is the last one drawn. The test for zero rows keeps the unsigned
    // subtraction from wrapping.
    const uint64_t end = std::min<uint64_t>(first + count, c.series().rowCount() > 0 ? c.series().rowCount() - 1 : 0);
    if (end <= first)
        return;
    const float spacing = lay.slotWidth;
    const float left = lay.plotLeft, top = lay.plotTop, height = lay.plotHeight;
    const bool inverted = lay.priceScaleInverted;
    // Prices are scaled by the range the layer is recorded with, not by the shown range in the
    // layout, so these lines match the rest of the layer.
    const double hi = c.frameCaches().layerRange().hi, lo = c.frameCaches().layerRange().lo;
    // A logarithmic scale needs a positive low and a real span; otherwise the linear formula is
    // used even in that mode.
    const bool logMode = lay.priceScaleMode == PriceScaleMode::Logarithmic && hi > lo && lo > 0;
    const double lnHi = std::log(std::max(hi, 1e-12));
    const double lnSpan = std::max(lnHi - std::log(std::max(lo, 1e-12)), 1e-12);
    // In double, as the price mapper: a share near 712,345 has no single-precision span left for
    // a flat stretch, and its lines stood on the plot's top edge.
    const double linSpan = chartprice::span(lo, hi);
    // Subtracting a y from this flips it about the plot's middle: with top 50 and height 400 the
    // sum is 500, so 50 becomes 450.
    const float mirror = 2 * top + height;
    const auto X = [&](uint64_t i) { return left + (float(i - first) + 0.5f) * spacing; };
    // The share f is 0 at the high and 1 at the low. For a range of 100 to 110 the price 107.5
    // gives 0.25, so with top 50 and height 400 y is 150, or 350 when inverted.
    const auto Y = [&](double v) {
        const double f = logMode ? (lnHi - std::log(std::max(v, 1e-12))) / lnSpan : (hi - v) / linSpan;
        const float y = float(top + f * height);
        return inverted ? mirror - y : y;
    };
    // With more bars than pixels, lines and bands take every stride-th bar: 5000 bars on 1000
    // pixels give 5. Dots ignore it and draw each bar.
    const uint64_t stride = std::max<uint64_t>(1, count / std::max<uint64_t>(1, uint64_t(lay.plotWidth)));
    for (const studies::StudyInstance* inst : list)
        for (const studies::Subgraph& g : inst->output.subgraphs) {
            // A subgraph too short for the visible stretch is skipped whole, which keeps every
            // index below within its values.
            if (g.values.size() < end)
                continue;
            // A band needs a second edge of equal length; without one it is drawn as a plain line.
            const bool band = g.style == studies::SubgraphStyle::Band && g.values2.size() == g.values.size();
            if (g.style == studies::SubgraphStyle::Dots) {
                SkPaint dot(SkColorSetA(g.color, std::clamp<unsigned>(SkColorGetA(g.color), 32, 200)));
                dot.setAntiAlias(true);
                for (uint64_t i = first; i < end; ++i)
                    if (std::isfinite(g.values[i]))
                        canvas->drawCircle(X(i), Y(g.values[i]), std::max(g.width, 1.5f), dot);
                continue;
            }
            // A band's bar counts only when both of its edges are finite.
            const auto finite = [&](uint64_t i) {
                return std::isfinite(g.values[i]) && (!band || std::isfinite(g.values2[i]));
            };
            const unsigned a = SkColorGetA(g.color);
            SkPaint stroke(SkColorSetA(g.color, band ? std::max(a, 32u) : std::clamp(a, 32u, 200u)));
            stroke.setStyle(SkPaint::kStroke_Style);
            stroke.setStrokeWidth(std::max(g.width, 1.0f));
            stroke.setAntiAlias(true);
            // A quarter of the edge's opacity: alpha 255 gives 63, and the minimum of 32 gives 8.
            SkPaint fill(SkColorSetA(g.color, std::max(a, 32u) / 4));
            fill.setAntiAlias(true);
            // Splits the values into runs of finite bars and draws each run by itself, so a gap in
            // the study stays a gap instead of being bridged.
            for (uint64_t i = first; i < end;) {
                if (!finite(i)) {
                    ++i;
                    continue;
                }
                uint64_t j = i;
                while (j + 1 < end && finite(j + 1))
                    ++j;
                // A run of a single bar has no length and draws nothing.
                if (j > i) {
                    std::vector<uint64_t> pts;
                    // Thins the run but always keeps both ends: from 0 to 12 with stride 5 it
                    // picks 0, 5 and 10, and 12 is added afterwards.
                    for (uint64_t k = i; k < j; k = std::min(k + stride, j))
                        pts.push_back(k);
                    pts.push_back(j);
                    std::vector<SkPoint> upper;
                    upper.reserve(pts.size() * 2);
                    for (size_t p = 0; p < pts.size(); ++p) {
                        const float x = X(pts[p]), y = Y(g.values[pts[p]]);
                        // A step holds the old value up to the new bar and then jumps: 10 followed
                        // by 12 gives the points (x0, 10), (x1, 10), (x1, 12). This is why twice
                        // the room is reserved.
                        if (p > 0 && g.style == studies::SubgraphStyle::Step)
                            upper.push_back({x, Y(g.values[pts[p - 1]])});
                        upper.push_back({x, y});
                    }
                    if (band) {
                        std::vector<SkPoint> lower;
                        // Runs backwards from the end of the run, so that the upper edge followed
                        // by this one makes a single closed outline. From 12 to 0 with stride 5 it
                        // takes 12, 7, 2 and 0. The comparison comes before the subtraction, so k
                        // cannot fall below i or wrap.
                        for (uint64_t k = j;; k = (k > i + stride ? k - stride : i)) {
                            lower.push_back({X(k), Y(g.values2[k])});
                            if (k == i)
                                break;
                        }
                        SkPath area;
                        area.moveTo(upper[0]);
                        for (size_t p = 1; p < upper.size(); ++p)
                            area.lineTo(upper[p]);
                        for (const SkPoint& q : lower)
                            area.lineTo(q);
                        area.close();
                        // The fill goes down first so that both edges are stroked over it.
                        canvas->drawPath(area, fill);
                        strokePolyline(canvas, upper.data(), upper.size(), stroke);
                        strokePolyline(canvas, lower.data(), lower.size(), stroke);
                    } else {
                        strokePolyline(canvas, upper.data(), upper.size(), stroke);
                    }
                }
                i = j + 1;
            }
        }
}

} // namespace quorvane
