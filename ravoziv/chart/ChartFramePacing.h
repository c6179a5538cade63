// The chart's frame pacing (ChartFramePacing): the tick that asks for frames (at most one per
// display interval, at once for a lone print, only the damaged region for a crosshair move), the
// state of the view's motion that keeps frames coming, the GPU switch with its fallback to the
// CPU raster, and the frame timing with its heads-up box, its log line and the self-measuring
// scenario script. It keeps its state to itself: the chart and its parts ask and tell it.
#pragma once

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

class ChartCanvasV3;
class FrameTimer;

class ChartFramePacing {
public:
    explicit ChartFramePacing(ChartCanvasV3& chart);
    ChartFramePacing(const ChartFramePacing&) = delete;
    ChartFramePacing& operator=(const ChartFramePacing&) = delete;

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
    const ChartFrameStats& perfStats() const { return m_perf; }
    // Where the frame's parts add what they cost.
    ChartFrameStats& stats() { return m_perf; }
    // Whether frames are drawn on the GPU.
    bool onGpu() const { return m_gpuActive; }
    // The gestures' part in pacing: a crosshair-only frame, one more frame after this one, the
    // time of the last input and whether input came within the last moments.
    void askCursorFrame() {
        m_cursorDirty = true;
        if (m_parked)
            wake();
    }
    void askAnotherFrame() {
        m_repaintAgain = true;
        if (m_parked)
            wake();
    }
    void noteInputAt(double ms) { m_lastInteractionMs = ms; }
    bool isInteracting() const { return m_interacting; }
    // Whether the shown price range still eases towards the fitted one (as the last prepared
    // frame found it).
    bool isRangeAnimating() const { return m_rangeAnimating; }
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
        explicit FoldingPrints(ChartFramePacing& pacing) : m_pacing(pacing) { m_pacing.m_foldingPrints = true; }
        ~FoldingPrints() { m_pacing.m_foldingPrints = false; }
        FoldingPrints(const FoldingPrints&) = delete;
        FoldingPrints& operator=(const FoldingPrints&) = delete;

    private:
        ChartFramePacing& m_pacing;
    };

    // --- what asks for frames
    // New content makes the frame dirty; the tick asks for it.
    void noteDirty() {
        m_frameDirty = true;
        if (!m_foldingPrints)
            m_dirtiedSinceComposeAhead = true;
        if (m_parked)
            wake();
    }
    bool isDirty() const { return m_frameDirty; }
    // Whether something other than prints made the frame dirty since the tick last composed
    // ahead, and whether a crosshair-only frame or one more frame is asked for.
    bool dirtiedSinceComposeAhead() const { return m_dirtiedSinceComposeAhead; }
    bool cursorFrameAsked() const { return m_cursorDirty; }
    bool anotherFrameAsked() const { return m_repaintAgain; }

    // --- the view's motion as the frame being prepared finds it
    // The seconds since the frame prepared before (a sixtieth for the first), at most a tenth;
    // `now` is the steady clock's.
    double stepPrepareClock(double now);
    // Input that moves the view at `now`, when `moving`; whether input came within the last
    // moments (the frame is then one of a moving view).
    bool noteMotion(double now, bool moving);
    void setRangeAnimating(bool on) { m_rangeAnimating = on; }
    // The last frame of an easing or a gesture (`on` false with nothing else due) parks the
    // tick there, rather than leaving a display-rate tick to find the chart clean.
    void setAnotherFrame(bool on);
    // The bar under the pointer (-1: none), as the frame being prepared found it.
    void setHoveredBar(int64_t bar) { m_hoveredBar = bar; }
    int64_t hoveredBar() const { return m_hoveredBar; }
    // Whether history that has gone stale is due to be asked for again at `nowMs` (at most every
    // thirty seconds); a due ask is counted as made.
    bool staleHistoryAskDue(int64_t nowMs);
    // An answer to a history ask came at `nowMs`: the next stale ask is thirty seconds on. Without
    // it a chart opened on a closed market (its newest bar hours old) asked for its whole history
    // a second time on the first frame after the first came.
    void noteHistoryAnswered(int64_t nowMs) { m_lastStaleHistoryMs = nowMs; }

    // --- the GPU host, when there is one
    QWidget* gpuHost() const { return m_gpuHost; }
    // Stands for a chart whose frames went to the GPU, for the fallback's tests.
    void setOnGpuForTest(bool on) { m_gpuActive = on; }

    // --- the tick's own record, for tests that drive it
    bool started() const { return m_frameTimer != nullptr; }
    // Whether the tick is parked: nothing is dirty, moving or asked, so the display-rate timer
    // is stopped and one wake waits for the clock's next second (the countdown, the feed's
    // flags), the next minute or the next performance line.
    bool parked() const { return m_parked; }
    // How often the timer (the display-rate one or the wake) has ticked.
    uint64_t ticks() const { return m_ticks; }
    // How many of those found nothing to draw.
    uint64_t ticksSkipped() const { return m_ticksSkipped; }
    int frameIntervalMs() const { return m_frameIntervalMs; }
    uint64_t framesRequested() const { return m_framesRequested; }
    bool printsFlooding() const { return m_printsFlooding; }
    // Whether a print asked for a frame since the timer's last tick.
    bool printedSinceTick() const { return m_printSinceTick; }
    bool printWaitsForGap() const;
    void setFrameIntervalForTest(int ms);
    void setLastFrameAskedAtForTest(double steadyMs) { m_lastFrameAskedAt = steadyMs; }
    void clearDirtyForTest() { m_frameDirty = false; }
    void clearPrintedSinceTickForTest() { m_printSinceTick = false; }
    // Every frame's preparation steps the animations by `ms` instead of the time since the last
    // one (0: the clock's own), so that a test's twin charts ease alike.
    void setPrepareStepForTest(double ms) { m_prepareStepForTest = ms; }

    // The timer's own tick: an interval without a print ends a flood.
    void timerTick();

private:
    void printFrameNow();
    // Stops the display-rate timer until something asks for a frame or the clock's work is due.
    void park(int64_t now);
    // Runs the timer again: its first tick comes an interval after the last frame was asked for
    // (at once when that is past), so waking keeps the pacing of a timer that never stopped.
    void wake();
    void wakeTimerFired();
    // Whether nothing asks the display-rate timer for a frame: nothing dirty, moved or asked
    // again, no gesture running, no flood to pace and no print waiting for its gap.
    bool nothingDue() const;
    void parkWhenIdle(int64_t now);
    ChartCanvasV3& m_chart;

    // What asks for the next frame: new content, a moved crosshair, a view still moving. Both
    // on the window thread's frame clock, so the chart's frames come in the turns of the other
    // panels' (a display faster than a half frame's pace keeps its own milliseconds).
    FrameTimer* m_frameTimer = nullptr;
    int m_frameIntervalMs = 16;
    // While parked, the single wake; also the first tick after waking.
    FrameTimer* m_wakeTimer = nullptr;
    void keepFramesFor(int intervalMs);
    bool m_parked = false;
    bool m_ticking = false;
    uint64_t m_ticks = 0;
    bool m_frameDirty = true;
    bool m_foldingPrints = false;
    // Something other than prints made the frame dirty since the tick last composed ahead.
    bool m_dirtiedSinceComposeAhead = true;
    bool m_cursorDirty = false;
    bool m_repaintAgain = false;
    int64_t m_minuteStamp = 0;
    int64_t m_lastSecondTickMs = 0;
    int64_t m_lastInteractionFrameMs = 0;
    double m_lastFrameAskedAt = 0; // steady clock, ms
    uint64_t m_framesRequested = 0;
    // A print that came within kPrintGapMs of the last frame waits on this for the gap's end.
    QTimer* m_printDueTimer = nullptr;
    bool m_printsFlooding = false;
    bool m_printSinceTick = false;
    int m_closePrintFrames = 0; // print frames in a row within half an interval of the last frame
    uint64_t m_ticksSkipped = 0;
    // The view's motion as the last prepared frame found it, and when it last moved.
    bool m_rangeAnimating = false;
    bool m_interacting = false;
    double m_lastInteractionMs = -1e9;
    double m_lastPrepareMs = 0;
    double m_prepareStepForTest = 0;
    int64_t m_lastStaleHistoryMs = 0;
    int64_t m_hoveredBar = -1;
    int m_lastCursorX = -1, m_lastCursorY = -1;

    QWidget* m_gpuHost = nullptr; // a SkiaGlCanvas unless a test stands in for it
    bool m_gpuActive = false;
    bool m_gpuStarting = false;
    bool m_gpuStartFailed = false;

    ChartFrameStats m_perf;
    int64_t m_lastPerfLogMs = 0;
    int64_t m_shotCrosshairMs = 0; // the screenshot crosshair; the alert lines' fallback anchor
};

} // namespace quorvane
