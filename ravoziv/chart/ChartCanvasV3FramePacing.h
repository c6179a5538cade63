// The chart's frame pacing: the tick that asks for frames (at most one per display interval, at
// once for a lone print, only the damaged region for a crosshair move), the state of the view's motion
// that keeps frames coming, the GPU switch with its fallback to the CPU raster, and the frame
// timing with its heads-up box, its log line and the self-measuring scenario script.
#pragma once

#include "chart/ChartCanvasV3.h"
#include "chart/perf/ChartFrameStats.h"

#include <QRegion>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>

class QTimer;
class QWidget;
class SkCanvas;

namespace quorvane {

class ChartCanvasV3::FramePacing {
public:
    explicit FramePacing(ChartCanvasV3& chart);
    FramePacing(const FramePacing&) = delete;
    FramePacing& operator=(const FramePacing&) = delete;

    // Milliseconds of the steady clock, which frame timings and the tick's pacing are taken with.
    static double clockMs() {
        using namespace std::chrono;
        return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
    }

    // --- the tick
    // Starts the timer at the display's interval.
    void start();
    void tick();
    // A print is what the trader watches: a batch that leaves the chart dirty runs the tick at
    // once when the last frame was asked for at least kPrintGapMs ago, and at the end of that gap
    // otherwise. Prints that come faster than their frames (a second batch while one waits for
    // the gap, or kFloodRun frames in a row each within half an interval of the one before) are
    // a flood: the tick paces them, once an interval, until an interval passes without a print.
    void tickNowForPrints();
    static constexpr int kPrintGapMs = 3;
    static constexpr int kFloodRun = 3;
    void refreshTickInterval();
    // Where a crosshair move changes the frame: around the pointer now and where it was.
    QRegion cursorDamageRegion();

    // --- the GPU path
    void maybeStartGpuRender();
    void gpuUnavailable();
    // Stands in, in tests, for what a machine without a trusted GPU cannot give: the policy's
    // answer, the GL host (it reports back through the owner calls as the real one does) and
    // whether the host has presented a frame. Null restores the real ones.
    struct GpuTestSeam {
        bool policyAllows = false;
        std::function<QWidget*(ChartCanvasV3&)> makeHost;
        std::function<bool(const QWidget*)> presented;
    };
    static void setGpuTestSeam(const GpuTestSeam* seam);

    // --- frame timing and the performance box (chart/perf)
    static bool perfHudEnabled();
    void notePerfFrame(double ms);
    void drawPerfHud(SkCanvas* canvas) const;
    void logPerfLine(const char* tag) const;
    bool perfReady() const;
    double perfPercentile(double p) const;
    void resetPerfStats();
    const ChartFrameStats& perfStats() const { return perf; }
    // Where the frame's parts add what they cost.
    ChartFrameStats& stats() { return perf; }
    // Whether frames are drawn on the GPU.
    bool onGpu() const { return gpuActive; }
    // The gestures' part in pacing: a crosshair-only frame, one more frame after this one, the
    // time of the last input and whether input came within the last moments.
    void askCursorFrame() { cursorDirty = true; }
    void askAnotherFrame() { repaintAgain = true; }
    void noteInputAt(double ms) { lastInteractionMs = ms; }
    bool isInteracting() const { return interacting; }
    // Whether the shown price range still eases towards the fitted one (as the last prepared
    // frame found it).
    bool isRangeAnimating() const { return rangeAnimating; }
    // The GPU child, where there is one, takes the widget's size.
    void fitGpuHost();
    // Runs `paint` as a frame of a moving view (the layers drawn as vectors, no range easing).
    void drawAsMoving(const std::function<void()>& paint);
    // --- performance scenarios and screenshot hooks (chart/perf; the canvas's invokable names
    // call these)
    void runPerfScenarios();
    void setShotVisibleBars(int n);
    void setShotFrameWindow(const QString& fromTo);
    void setShotJumpToDate(const QString& iso);
    void setShotAlertLines(const QString& lines);
    void setShotCrosshairTime(qint64 ms);
    bool liveEdgeInViewForTest() const;

    // Prints being folded into the bars: what they change is drawn by the tick the pacing asks,
    // so a frame the tick composed ahead still stands for the paint that shows it.
    class FoldingPrints {
    public:
        explicit FoldingPrints(FramePacing& pacing) : m_pacing(pacing) { m_pacing.foldingPrints = true; }
        ~FoldingPrints() { m_pacing.foldingPrints = false; }
        FoldingPrints(const FoldingPrints&) = delete;
        FoldingPrints& operator=(const FoldingPrints&) = delete;

    private:
        FramePacing& m_pacing;
    };

    // What asks for the next frame: new content, a moved crosshair, a view still moving.
    QTimer* frameTimer = nullptr;
    int frameIntervalMs = 16;
    bool frameDirty = true;
    bool foldingPrints = false;
    // Something other than prints made the frame dirty since the tick last composed ahead.
    bool dirtiedSinceComposeAhead = true;
    bool cursorDirty = false;
    bool repaintAgain = false;
    int64_t minuteStamp = 0;
    int64_t lastSecondTickMs = 0;
    int64_t lastInteractionFrameMs = 0;
    double lastFrameAskedAt = 0; // steady clock, ms
    uint64_t framesRequested = 0;
    // A print that came within kPrintGapMs of the last frame waits on this for the gap's end.
    QTimer* printDueTimer = nullptr;
    bool printsFlooding = false;
    bool printSinceTick = false;
    int closePrintFrames = 0; // print frames in a row within half an interval of the last frame
    uint64_t ticksSkipped = 0;
    // The view's motion as the last prepared frame found it, and when it last moved.
    bool rangeAnimating = false;
    bool interacting = false;
    double lastInteractionMs = -1e9;
    double lastPrepareMs = 0;
    int64_t lastStaleHistoryMs = 0;
    int64_t hoveredBar = -1;
    int lastCursorX = -1, lastCursorY = -1;

    QWidget* gpuHost = nullptr; // a SkiaGlCanvas unless a test stands in for it
    bool gpuActive = false;
    bool gpuStarting = false;
    bool gpuStartFailed = false;

    ChartFrameStats perf;
    int64_t lastPerfLogMs = 0;
    int64_t shotCrosshairMs = 0; // the screenshot crosshair; the alert lines' fallback anchor

    // The timer's own tick: an interval without a print ends a flood.
    void timerTick();

private:
    void printFrameNow();
    ChartCanvasV3& m_chart;
};

} // namespace quorvane
