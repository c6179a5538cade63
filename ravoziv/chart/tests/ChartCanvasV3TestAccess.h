// What the chart tests set or read of the chart's private state where a real frame or gesture
// would (the plot rectangle, raw timeframes and tapes, gesture flags, generations): one nested
// class the chart declares and only its tests define.
#pragma once

#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3Surface.h"
#include "chart/ChartCanvasV3View.h"
#include "chart/ChartCanvasV3Drawings.h"
#include "chart/ChartCanvasV3FrameCaches.h"
#include "chart/ChartCanvasV3FramePacing.h"
#include "chart/ChartCanvasV3Navigation.h"
#include "chart/ChartCanvasV3Overlays.h"
#include "chart/ChartCanvasV3Studies.h"
#include "chart/ChartCanvasV3Series.h"
#include "chart/DepthHeatLayer.h"
#include "chart/StudyOverlayFrame.h"
#include "chart/VolConesPainter.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "render/canvas/SkPicture.h"

#include <QList>
#include <QSet>

#include <vector>

namespace quorvane {

// The series (ChartCanvasV3Series.h): raw market rules and live state, and what only the tests
// read of the build pipeline.
struct ChartCanvasV3::Series::TestAccess {
    static void bumpWorkspaceGeneration(Series& s) { ++s.m_workspaceGeneration; }
    static void setTfDurationMs(Series& s, int64_t durationMs) { s.m_tfDurationMs = durationMs; }
    static void setTickSize(Series& s, double tick) { s.m_tickSize = tick; }
    static void setLastTradePrice(Series& s, double price) { s.m_live.setLastTradePriceForTest(price); }
    static void setTapeRaw(Series& s, const std::vector<ChartTape::TapePrint>& prints) {
        s.m_tape.assignForTest(prints);
    }
    static void setFormingSeeded(Series& s, bool on) { s.m_live.formingBarForTest().seeded = on; }
    static uint64_t workspaceJobId(const Series& s) { return s.m_workspaceJobId; }
    static bool hasPendingSnapshot(const Series& s) { return bool(s.m_pendingSnapshot); }
};

struct ChartCanvasV3::TestAccess {
    static void setGpuActive(ChartCanvasV3& c, bool on) { c.m_framePacing->gpuActive = on; }
    static void setRasterScale(ChartCanvasV3& c, float s) { c.m_surface->rasterScale = s; }
    static sk_sp<SkImage> layerImage(const ChartCanvasV3& c) { return c.frameCaches().chartLayerImage; }
    static void setAsyncPicture(ChartCanvasV3& c) {
        c.frameCaches().asyncRasterPicture = c.frameCaches().chartLayerPicture();
    }
    static void bumpHeat(ChartCanvasV3& c) { c.overlays().heatLayer().bumpGeneration(); }
    static void bumpStudyOutputs(ChartCanvasV3& c) { c.m_series->noteStudyOutputsChanged(); }
    static void bumpPeriodLevels(ChartCanvasV3& c) { c.overlays().setPeriodLevels(c.overlays().periodLevels()); }
    static void lockRange(ChartCanvasV3& c, double lo, double hi) {
        c.m_view->scaleLocked = true;
        c.m_view->priceRangeValid = true;
        c.m_view->priceRangeLo = lo;
        c.m_view->priceRangeHi = hi;
        c.m_view->shownPriceLo = lo; // no easing towards the new range
        c.m_view->shownPriceHi = hi;
        c.markDirty();
    }
    static const QuorvaneChartV2HaBar* rows(const ChartCanvasV3& c) { return c.m_series->rows(); }
    static void bumpWorkspaceGeneration(ChartCanvasV3& c) { Series::TestAccess::bumpWorkspaceGeneration(*c.m_series); }
    static void setPlot(ChartCanvasV3& c, float left, float top, float width, float height) {
        c.m_view->plotLeft = left;
        c.m_view->plotTop = top;
        c.m_view->plotWidth = width;
        c.m_view->plotHeight = height;
    }
    static void clearSymbol(ChartCanvasV3& c) { c.m_symbol.clear(); }
    // Volatility cones and sigma bands: the statistics their passes draw from, as they compute them.
    static bool sigma(ChartCanvasV3& c, double& sd) {
        return c.studies().volCones().sigmaStats(c.studies().overlayFrame(), sd);
    }
    static bool volCone(ChartCanvasV3& c, size_t& start, int& count, double& anchor) {
        double sigma = 0;
        return c.studies().volCones().volConeStats(c.studies().overlayFrame(), start, count, sigma, anchor);
    }
    static bool algoCone(ChartCanvasV3& c, int model, size_t& start, int& count, double& anchor) {
        const std::vector<double>* cum = nullptr;
        return c.studies().volCones().algoConeStats(c.studies().overlayFrame(), model, start, count, anchor, &cum);
    }
    static double lastClose(const ChartCanvasV3& c) {
        const Series& s = *c.m_series;
        return s.lastTradePrice() > 0 ? s.lastTradePrice()
                                      : s.rows()[c.m_view->visibleFirst + c.m_view->visibleCount - 1].ha_close;
    }
    static void setTimeframeRaw(ChartCanvasV3& c, const QString& tf, int64_t durationMs) {
        c.m_timeframe = tf;
        Series::TestAccess::setTfDurationMs(*c.m_series, durationMs);
    }
    // The live state (ChartLiveBar, ChartTape).
    static void setLastTradePrice(ChartCanvasV3& c, double price) {
        Series::TestAccess::setLastTradePrice(*c.m_series, price);
    }
    static void setTickSize(ChartCanvasV3& c, double tick) { Series::TestAccess::setTickSize(*c.m_series, tick); }
    static void setPanActive(ChartCanvasV3& c, bool on) { c.m_navigation->setPanActive(on); }
    static void setThemeOverride(ChartCanvasV3& c, const QString& id) { c.m_themeOverrideName = id; }
    static void setTapeRaw(ChartCanvasV3& c, const std::vector<ChartTape::TapePrint>& prints) {
        Series::TestAccess::setTapeRaw(*c.m_series, prints);
    }
    static void setFormingSeeded(ChartCanvasV3& c, bool on) { Series::TestAccess::setFormingSeeded(*c.m_series, on); }
    // The data pipeline and the live poll: what only the tests read of them.
    static bool isLoading(const ChartCanvasV3& c) { return c.m_series->isLoading(); }
    static uint64_t dataGeneration(const ChartCanvasV3& c) { return c.m_series->dataGeneration(); }
    static uint64_t workspaceGeneration(const ChartCanvasV3& c) { return c.m_series->workspaceGeneration(); }
    static uint64_t workspaceJobId(const ChartCanvasV3& c) { return Series::TestAccess::workspaceJobId(*c.m_series); }
    static bool hasPendingSnapshot(const ChartCanvasV3& c) {
        return Series::TestAccess::hasPendingSnapshot(*c.m_series);
    }
    static const std::shared_ptr<const DepthBook>& latestDepthBook(const ChartCanvasV3& c) {
        return c.overlays().latestDepthBook();
    }
    static const ChartLivePoll& livePoll(const ChartCanvasV3& c) { return c.m_series->livePoll(); }
    static bool presentedFromSurface(const ChartCanvasV3& c) { return c.m_surface->presentedFromSurface; }
    static float rasterScale(const ChartCanvasV3& c) { return c.m_surface->rasterScale; }
    // Gamma, profile and bubble switches: a frame that went out, so a switch is seen asking anew.
    static void clearFrameDirty(ChartCanvasV3& c) { c.framePacing().frameDirty = false; }

    // The frame path (frame caches and pacing): whether a frame is asked for, and the pixels
    // the last paint showed.
    static bool frameDirty(const ChartCanvasV3& c) { return c.framePacing().frameDirty; }
    static const QImage& presentedPixels(const ChartCanvasV3& c) { return c.m_surface->rasterPixels; }
    static int scrollShiftPx(const ChartCanvasV3& c) { return c.m_view->scrollShiftPx; }
    static int64_t externalCrosshairMs(const ChartCanvasV3& c) { return c.m_view->externalCrosshairMs; }
    static double crosshairFraction(const ChartCanvasV3& c) { return c.m_view->crosshairFraction; }
};

} // namespace quorvane
