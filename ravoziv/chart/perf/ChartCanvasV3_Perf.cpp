// The chart's frame timing, its heads-up box and log line, the self-measuring scenario script
// and the screenshot hooks. The script pumps the event loop itself between its synthetic inputs,
// so the frame tick and pool results keep running while it measures.
#include "chart/ChartFramePacing.h"
#include "chart/ChartCanvasV3.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"

#include "chart/ChartDrawingTools.h"
#include "chart/ChartOverlays.h"
#include "chart/PaperTradingLayer.h"
#include "chart/ChartFrameCaches.h"
#include "chart/ChartNavigation.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QThread>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>

#include "chart/perf/ChartPerfHud.h"
#include "chart/perf/ChartPerfScenarios.h"
#include "core/Logging.h"
#include "core/numtext.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkColor.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPicture.h"
#include "render/gpu/SkiaGlCanvas.h"

namespace quorvane {

// The names the screenshot switch and the scenario run invoke on the chart.
void ChartCanvasV3::runPerfScenarios() { m_framePacing->runPerfScenarios(); }
void ChartCanvasV3::setShotVisibleBars(int n) { m_framePacing->setShotVisibleBars(n); }
void ChartCanvasV3::setShotFrameWindow(const QString& fromTo) { m_framePacing->setShotFrameWindow(fromTo); }
void ChartCanvasV3::setShotJumpToDate(const QString& iso) { m_framePacing->setShotJumpToDate(iso); }
void ChartCanvasV3::setShotAlertLines(const QString& lines) { m_framePacing->setShotAlertLines(lines); }
void ChartCanvasV3::setShotCrosshairTime(qint64 ms) { m_framePacing->setShotCrosshairTime(ms); }

// The answer comes from perfHudSwitchedOn, which keeps its first reading, so the switch cannot be
// flipped while the process runs.
bool ChartFramePacing::perfHudEnabled() { return perfHudSwitchedOn(); }

// The frame is stamped with the wall clock at the moment of this call. Jitter is computed from
// these stamps, so a call that comes late after the frame shows up there as spread.
void ChartFramePacing::notePerfFrame(double ms) { m_perf.recordFrame(ms, QDateTime::currentMSecsSinceEpoch()); }

// qobject_cast gives null for a missing host or one of another type, so both fall through to the
// raster title. The renderer name is read only once the cast has succeeded. The box is placed from
// the current layout and so follows the plot when it resizes.
void ChartFramePacing::drawPerfHud(SkCanvas* canvas) const {
    const auto* gl = qobject_cast<const SkiaGlCanvas*>(m_gpuHost);
    const bool gpu = m_gpuActive && gl && gl->gpuReady();
    drawPerfHudBox(
        canvas, m_chart.chartTheme(), perfHudLines(m_perf, perfHudTitle(gpu, gl ? gl->renderer() : QString())),
        m_chart.view().layout().plotLeft, m_chart.view().layout().plotTop, m_chart.view().layout().plotWidth);
}

void ChartFramePacing::logPerfLine(const char* tag) const {
    logFormatted(LogLevel::Info, "{}", perfLogText(tag, m_chart.symbol(), m_perf, m_framesRequested, m_ticksSkipped));
}

// The script takes its mouse positions and price range from the layout, so rows alone are not
// enough: some bars must be visible and at least one paint counted.
bool ChartFramePacing::perfReady() const {
    return m_chart.series().rowCount() > 0 && m_chart.view().layout().visibleCount > 0 && m_perf.paints > 0;
}

double ChartFramePacing::perfPercentile(double p) const { return m_perf.percentile(p); }

// The two tick counters live outside m_perf but are printed on the same line, so they are cleared
// together with it. Otherwise one scenario's line would carry the ticks of those before it.
void ChartFramePacing::resetPerfStats() {
    m_perf.reset();
    m_framesRequested = 0;
    m_ticksSkipped = 0;
}

// The row count is unsigned, so the check for zero must come before rows - 1, which would wrap.
// The visible range is half-open: with 500 rows and 100 visible from 400, row 499 is in view; from
// 399 it is not.
bool ChartFramePacing::liveEdgeInViewForTest() const {
    const uint64_t rows = m_chart.series().rowCount();
    return rows > 0 && m_chart.view().layout().visibleCount > 0 && rows - 1 >= m_chart.view().layout().visibleFirst &&
           rows - 1 < m_chart.view().layout().visibleFirst + m_chart.view().layout().visibleCount;
}

// Shows the last n bars, ending at the newest row. With a plot 1200 wide, 500 rows and n = 100,
// bars become 12 wide and the first row is 400. Fewer than two rows or a count of zero or less
// changes nothing, which also keeps the division by visible away from zero.
void ChartFramePacing::setShotVisibleBars(int n) {
    const uint64_t rows = m_chart.series().rowCount();
    if (rows < 2 || n <= 0)
        return;
    // Before the first layout the plot width is still zero, so it is estimated from the widget as
    // at least 200.
    const double w = m_chart.view().layout().plotWidth > 0 ? double(m_chart.view().layout().plotWidth)
                                                           : double(std::max(m_chart.width(), 290) - 90);
    // The narrowest bar allowed, from fitting all rows plus 24 spare slots: 1200 / 524 is about
    // 2.29. Clamping it to 64 at most keeps the bounds of the next clamp in order.
    const double m = std::clamp(w / double(rows + 24), 1.0, 64.0);
    const uint64_t visible = std::min<uint64_t>(rows - 1, uint64_t(n));
    // The upper bound can win over the requested count: 10 bars on a width of 1200 would need 120
    // each and get 64, while visibleBars still says 10.
    m_chart.view().viewportToMove().barWidth = float(std::clamp(w / double(visible), m, 64.0));
    m_chart.view().viewportToMove().visibleBars = visible;
    m_chart.view().viewportToMove().first = rows - visible;
    m_chart.view().viewportToMove().frac = 0;
    m_chart.markDirty();
}

// Takes "from,to" as two whole numbers, with spaces around either allowed. Any other number of
// parts, a part that does not parse, or a start not before the end leaves the chart as it was.
void ChartFramePacing::setShotFrameWindow(const QString& fromTo) {
    const QStringList parts = fromTo.split(QLatin1Char(','));
    if (parts.size() != 2)
        return;
    bool okFrom = false, okTo = false;
    const qint64 from = parts[0].trimmed().toLongLong(&okFrom);
    const qint64 to = parts[1].trimmed().toLongLong(&okTo);
    if (!okFrom || !okTo || from >= to)
        return;
    m_chart.navigation().setPendingJump(from, to);
}

void ChartFramePacing::setShotJumpToDate(const QString& iso) {
    const QDate date = QDate::fromString(iso.trimmed(), Qt::ISODate);
    if (date.isValid())
        m_chart.navigation().beginJumpToDate(date);
}

// The time is also kept here because setShotAlertLines falls back on it for its anchor. When no
// rows are loaded yet, this has to be called first.
void ChartFramePacing::setShotCrosshairTime(qint64 ms) {
    m_shotCrosshairMs = ms;
    m_chart.setExternalCrosshairTime(ms);
}

// Parses "label=price;label=price" into pairs of drawings and hands them over in one call. Entries
// without a label, without '=' or with a price that does not parse are skipped one by one; the
// rest still go through.
void ChartFramePacing::setShotAlertLines(const QString& lines) {
    int64_t anchor = 0;
    if (const QuorvaneChartV2HaBar* r = m_chart.series().rows()) {
        const uint64_t at =
            std::min<uint64_t>(m_chart.series().rowCount() - 1,
                               m_chart.view().layout().visibleFirst + m_chart.view().layout().visibleCount * 18 / 25);
        anchor = ChartCanvasV3::Series::rowTimeMs(r[at].time);
    }
    if (anchor <= 0)
        anchor = m_shotCrosshairMs;
    QList<LevelObject> out;
    // Each accepted entry uses two ids, counting down: the first line gets -900000 and its text
    // -900001, the next line -900002. Skipped entries use none.
    int64_t id = -900000;
    for (const QString& part : lines.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Splitting at the last '=' lets a label contain one itself: "a=b=101.5" gives the label
        // "a=b" and the price 101.5.
        const qsizetype eq = part.lastIndexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        bool ok = false;
        const double value = part.mid(eq + 1).trimmed().toDouble(&ok);
        if (!ok)
            continue;
        LevelObject line;
        line.id = id;
        line.symbol = m_chart.symbol();
        line.kind = LevelKind::Horizontal;
        line.price1 = value;
        line.t1Ms = anchor;
        line.note = part.left(eq).trimmed();
        line.colorIndex = line.note.contains(QLatin1String("PUT"), Qt::CaseInsensitive) ? 4 : 1;
        line.lineWidth = 2;
        line.lineStyle = 1;
        line.alertArmed = false;
        out.append(line);
        // Copied after all fields are set, so the text sits at the line's price and time with the
        // same colour; just the id and kind differ.
        LevelObject note = line;
        note.id = id - 1;
        note.kind = LevelKind::Text;
        out.append(note);
        id -= 2;
    }
    m_chart.drawings().setLevels(out);
}

namespace {

// One turn of the event loop: processMs caps the time spent on events, then the thread sleeps so
// that waiting does not spin a core.
void pumpFor(int processMs, int sleepMs) {
    // The script runs inside an event's delivery; events posted outside it (repaints, built
    // workspaces) reach the chart only when sent explicitly.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents, processMs);
    QThread::msleep(static_cast<unsigned long>(sleepMs));
}

// sendEvent delivers before it returns, so the event can live on the stack. `button` is the one
// that changed and `buttons` those held afterwards: a press passes left for both, a drag move none
// and left, a release left and none.
void sendMouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent ev(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier,
                   QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(w, &ev);
}

// The pixel delta stays empty and the step goes in the angle delta, where 120 is one notch of an
// ordinary wheel.
void sendWheel(QWidget* w, QPointF at, int delta, Qt::KeyboardModifiers mods) {
    QWheelEvent ev(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false,
                   Qt::MouseEventNotSynthesized, QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(w, &ev);
}

// Ends whatever the last input left active, then gives the chart up to 30 short turns of the loop
// to act on it. Callers do this after printing their figures, so this work is not counted in them.
void pressEscape(QWidget* w) {
    QKeyEvent ev(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
    for (int i = 0; i < 30; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

// Runs `step` every `spacingMs` (at least) for `durationMs`, pumping between; the inputs sent.
uint64_t drive(int64_t durationMs, int64_t spacingMs, const std::function<void(uint64_t)>& step) {
    QElapsedTimer t;
    t.start();
    uint64_t events = 0;
    int64_t next = 0;
    while (t.elapsed() < durationMs) {
        // An empty step is allowed and makes this a plain wait. The next input is timed from the
        // end of the step, so a slow one delays those after it instead of causing a burst: with a
        // spacing of 8, a step ending at 20 ms puts the next at 28.
        if (step && t.elapsed() >= next) {
            step(events++);
            next = t.elapsed() + spacingMs;
        }
        pumpFor(2, 1);
    }
    return events;
}

} // namespace

// Runs the whole script once per process, in a fixed order: wait for data, calibration, chrome
// comparison, then the scenarios. Each scenario resets the figures, drives input and prints a
// line. The claim is not given back, so a run that aborts for lack of data also uses it up.
void ChartFramePacing::runPerfScenarios() {
    if (!claimPerfScenarioRun())
        return;
    const QString out = perfScenarioOutputPath(qEnvironmentVariable("QUORVANE_PERF_SCENARIO"));
    // Waits at most 100 rounds, each with 5 ms of sleep and up to about 5 ms of events, so a chart
    // without data gives up after roughly a second.
    for (int i = 0; i < 100 && !perfReady(); ++i)
        pumpFor(5, 5);
    if (!perfReady()) {
        // This message goes to the error stream and the log as a warning; the last argument keeps
        // it out of the output file.
        perfScenarioEmit(QStringLiteral("QUORVANE_PERF_SCENARIO: no chart data \u2014 aborting"), out, true, false);
        return;
    }
    const double X = m_chart.view().layout().plotLeft + m_chart.view().layout().plotWidth / 2;
    const double Y = m_chart.view().layout().plotTop + m_chart.view().layout().plotHeight / 2;

    // A fixed drawing load, so figures from different machines can be put side by side.
    QElapsedTimer calib;
    calib.start();
    for (int round = 0; round < 20; ++round) {
        SkPictureRecorder recorder;
        SkCanvas* c = recorder.beginRecording(SkRect::MakeWH(1000, 1000));
        SkPaint paint;
        for (int k = 0; k <= 5000; ++k) {
            // Colour and position depend on k alone, so every round records the same 5001
            // rectangles. For k = 200 the corner is at 450, 700.
            paint.setColor(SkColorSetARGB(255, unsigned(k % 256), unsigned((k / 16) % 256), 64));
            c->drawRect(SkRect::MakeXYWH(float(((7 * k) % 65536) % 950), float(((13 * k) % 65536) % 950), 40, 20),
                        paint);
        }
        // The picture is dropped: the figure times recording, not rasterising.
        recorder.finishRecordingAsPicture();
    }
    perfScenarioEmit(numtext::asprintf("QUORVANE_PERF calib=%.2fms", double(calib.nsecsElapsed()) / 1e6), out);

    // The cached chrome must give the same pixels as the chrome drawn afresh.
    bool identical = false, hitPath = false;
    // Both results are set afresh on each attempt, so the line printed describes the last one, and
    // a success needs both in the same attempt.
    for (int attempt = 0; attempt < 2 && !(identical && hitPath); ++attempt) {
        m_chart.frameCaches().dropChromeImage();
        m_chart.drawings().invalidate();
        m_chart.markDirty();
        QCoreApplication::processEvents();
        // Read after the cache has been dropped and a repaint given its chance, so the count
        // starts once the chrome image can exist again. Images a and b0 are then taken with the
        // cache in place, and b after dropping it once more.
        const uint64_t hitsBefore = m_perf.chromeHit;
        m_chart.markDirty();
        QCoreApplication::processEvents();
        const QImage a = m_chart.grab().toImage();
        m_chart.markDirty();
        QCoreApplication::processEvents();
        const QImage b0 = m_chart.grab().toImage();
        // Equal pixels prove nothing if the cache was not used, so at least two hits must have
        // been counted while a and b0 were taken.
        hitPath = m_perf.chromeHit >= hitsBefore + 2;
        m_chart.frameCaches().dropChromeImage();
        m_chart.markDirty();
        QCoreApplication::processEvents();
        const QImage b = m_chart.grab().toImage();
        identical = a == b && a == b0;
        // The cached and the fresh rendering go next to the output file; a second failing attempt
        // overwrites them.
        if (!identical && !out.isEmpty()) {
            const QDir dir = QFileInfo(out).absoluteDir();
            a.save(dir.filePath(QStringLiteral("chromeclip_a.png")));
            b.save(dir.filePath(QStringLiteral("chromeclip_b.png")));
        }
    }
    perfScenarioEmit(
        QString::asprintf("QUORVANE_PERF chromeclip identical=%d hitpath=%d", identical ? 1 : 0, hitPath ? 1 : 0), out);

    // Reads the counters as they stand when called. Where drive() is written as an argument it
    // runs to its end before this body starts, so the line covers the whole scenario. The duration
    // printed is the nominal one.
    const auto finish = [&](const char* name, int64_t d, uint64_t events) {
        perfScenarioEmit(perfScenarioLine(name, d, events, m_perf, {m_framesRequested, m_ticksSkipped}), out);
    };
    // The edges are read once. The resize scenario changes the layout, so it has to stay after the
    // last scenario that uses them.
    const double plotL = m_chart.view().layout().plotLeft,
                 plotR = m_chart.view().layout().plotLeft + m_chart.view().layout().plotWidth;
    const double plotT = m_chart.view().layout().plotTop,
                 plotB = m_chart.view().layout().plotTop + m_chart.view().layout().plotHeight;

    // No input at all: whatever is painted in these three seconds is what the chart does by
    // itself.
    resetPerfStats();
    drive(3000, 3000, nullptr);
    finish("idle", 3000, 0);

    resetPerfStats();
    double cx = plotL + 10;
    finish("crosshair", 2500, drive(2500, 8, [&](uint64_t) {
               sendMouse(&m_chart, QEvent::MouseMove, QPointF(cx, Y), Qt::NoButton, Qt::NoButton);
               cx += 3;
               if (cx > plotR - 10)
                   cx = plotL + 10;
           }));
    {
        // Tells the chart that the pointer has left, so the hover does not carry over into the
        // wheel scenarios.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&m_chart, &leave);
    }

    for (const auto& [name, spacing, mods] :
         {std::tuple{"wheel_zoom", 150, Qt::KeyboardModifiers(Qt::NoModifier)},
          std::tuple{"ctrl_wheel_price_zoom", 100, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        resetPerfStats();
        // A lambda cannot capture a structured binding before C++20, so it captures this copy.
        const auto m = mods;
        finish(name, 2400, drive(2400, spacing, [&](uint64_t e) {
                   // Eight notches one way, then eight back. At 150 ms spacing at most 16 fit into
                   // 2400 ms, one full cycle.
                   sendWheel(&m_chart, QPointF(X, Y), (e / 8) % 2 == 0 ? 120 : -120, m);
               }));
        pressEscape(&m_chart);
    }

    resetPerfStats();
    {
        const double gx = m_chart.width() - 32;
        double gy = Y;
        double step = -2;
        sendMouse(&m_chart, QEvent::MouseButtonPress, QPointF(gx, gy), Qt::LeftButton, Qt::LeftButton);
        const uint64_t e = drive(2400, 8, [&](uint64_t) {
            // The pointer bounces between limits 30 px inside the plot's top and bottom, turning
            // one step after it crosses a limit.
            gy += step;
            if (gy < plotT + 30 || gy > plotB - 30)
                step = -step;
            sendMouse(&m_chart, QEvent::MouseMove, QPointF(gx, gy), Qt::NoButton, Qt::LeftButton);
        });
        // Sent before the figures are printed, so the handling of the release counts; the repaints
        // pumped by pressEscape do not.
        sendMouse(&m_chart, QEvent::MouseButtonRelease, QPointF(gx, gy), Qt::LeftButton, Qt::NoButton);
        finish("price_gutter_drag", 2400, e);
        pressEscape(&m_chart);
    }

    resetPerfStats();
    {
        double px = X;
        double step = 3;
        sendMouse(&m_chart, QEvent::MouseButtonPress, QPointF(px, Y), Qt::LeftButton, Qt::LeftButton);
        const uint64_t e = drive(2400, 8, [&](uint64_t) {
            px += step;
            if (px < plotL + 40 || px > plotR - 40)
                step = -step;
            sendMouse(&m_chart, QEvent::MouseMove, QPointF(px, Y), Qt::NoButton, Qt::LeftButton);
        });
        sendMouse(&m_chart, QEvent::MouseButtonRelease, QPointF(px, Y), Qt::LeftButton, Qt::NoButton);
        finish("pan_drag", 2400, e);
    }

    resetPerfStats();
    {
        const QSize start = m_chart.size();
        QElapsedTimer t;
        t.start();
        const uint64_t e = drive(2400, 16, [&](uint64_t) {
            // A triangle wave over time: at 600 ms f is 0.5 and the chart 180 px narrower, at 1200
            // ms 360 px, at 1800 ms 180 px again. As it follows the clock and not the step count,
            // a slow machine sweeps the same range in fewer steps.
            double f = double(t.elapsed() % 2400) / 1200.0;
            if (f > 1)
                f = 2 - f;
            m_chart.resize(start.width() - int(std::floor(f * 360)), start.height());
        });
        m_chart.resize(start);
        finish("resize_drag", 2400, e);
        // Lets work caused by the resize settle for at least 180 ms, after this scenario's line
        // and before the next reset, so it lands in neither.
        for (int i = 0; i < 90; ++i)
            pumpFor(2, 2);
    }

    // Starts from the last trade so the first synthetic price does not jump; without one, from the
    // middle of the shown price range.
    const auto walkStart = [this] {
        return m_chart.series().liveBar().lastTradePrice() > 0
                   ? m_chart.series().liveBar().lastTradePrice()
                   : (m_chart.view().layout().shownPriceLo + m_chart.view().layout().shownPriceHi) / 2;
    };
    resetPerfStats();
    {
        double price = walkStart();
        finish("tick_storm", 2500, drive(2500, 5, [&](uint64_t e) {
                   // Four steps up and three down in each seven: from 100 the price reaches 101
                   // and comes back to 100.25, so it oscillates with a slow upward drift.
                   price += e % 7 < 4 ? 0.25 : -0.25;
                   m_chart.setLastTrade(m_chart.symbol(), price, 1, e % 2 == 0);
               }));
    }
    resetPerfStats();
    {
        double price = walkStart();
        const double mid = (m_chart.view().layout().shownPriceLo + m_chart.view().layout().shownPriceHi) / 2;
        finish("tick_storm_position", 2500, drive(2500, 5, [&](uint64_t e) {
                   price += e % 7 < 4 ? 0.25 : -0.25;
                   m_chart.setLastTrade(m_chart.symbol(), price, 1, e % 2 == 0);
                   PaperPosition p;
                   p.quantity = 2;
                   // The average stays fixed while the mark follows the price, so the position's
                   // figures change with every tick.
                   p.averagePrice = mid;
                   p.markPrice = price;
                   p.lastMs = QDateTime::currentMSecsSinceEpoch();
                   m_chart.overlays().paperTradingLayer().setPosition(p);
                   m_chart.markDirty();
               }));
        // An empty position replaces the synthetic one, which would otherwise stay on the chart
        // after the run.
        m_chart.overlays().paperTradingLayer().setPosition(PaperPosition{});
        m_chart.markDirty();
    }
    // This goes to the output file too, so a file without it belongs to a run that has not
    // finished.
    perfScenarioEmit(QStringLiteral("QUORVANE_PERF_SCENARIO: complete"), out);
}

} // namespace quorvane
