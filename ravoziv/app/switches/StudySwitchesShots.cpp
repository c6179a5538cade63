// The study render switches: the MACD chart and the trend architect's panel over a seeded
// synthetic tape, and the preset chart (a study, the volume profile and gamma walls) with its
// colour-histogram check. Each one reports whether its picture reached the disk, and a picture
// that did not fails the run: a shot that "succeeds" without an image hides a broken path.
#include "app/switches/StudySwitches.h"

#include "app/switches/ChartShotReady.h"
#include "app/switches/SelfTestSwitch.h"
#include "chart/OwnedChart.h"
#include "chart/ChartGexData.h"
#include "chart/DepthHeatLayer.h"
#include "chart/VolumeProfileLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartSeries.h"
#include "chart/ChartStudies.h"
#include "chart/ChartTheme.h"
#include "chart/ChartTrendPanel.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/EngineHandle.h"
#include "market/GexLevel.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/skia_text.h"
#include "selftest/FixedClock.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"
#include "studies/StudyRegistry.h"
#include "studies/TrendArchitectStudy.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <unordered_map>

namespace quorvane::switches {

// ---------------------------------------------------------------- synthetic tapes

std::vector<studies::Bar> studyShotTape(int bars, int64_t spacing, int64_t firstTime, double firstOpen,
                                        bool withSides) {
    // The fixed seed repeats the tape on each run with the same standard library. Adding, removing
    // or reordering a draw changes the bars that follow.
    std::mt19937 rng(20240817u);
    std::normal_distribution<double> n(0.0, 1.0);
    std::vector<studies::Bar> out;
    out.reserve(size_t(bars));
    double s = 1.2, prevClose = firstOpen;
    for (int i = 0; i < bars; ++i) {
        const double z1 = n(rng), z2 = n(rng);
        // Smoothed bar size: it keeps 85% of the last value and takes 15% of the new draw. From
        // 1.2 with z1 = 1 it becomes 1.02 + 0.24 = 1.26. The 0.6 term keeps it from dropping below
        // 0.6, so bars never go flat for long.
        s = 0.85 * s + 0.15 * (std::abs(z1) + 0.6);
        studies::Bar b;
        b.time = firstTime + spacing * i;
        b.open = prevClose;
        // Each bar opens at the previous close, so the tape has no gaps, and the close is held at
        // 5 or more however far the walk falls.
        b.close = std::max(5.0, b.open + z2 * s);
        b.high = std::max(b.open, b.close) + 0.5 * s * std::abs(n(rng));
        b.low = std::min(b.open, b.close) - 0.5 * s * std::abs(n(rng));
        b.volume = 1000 + 600 * std::abs(n(rng));
        b.rawClose = b.close;
        if (withSides) {
            // An unchanged bar counts as up. The two shares add up to the volume: 1500 on an up
            // bar gives 870 bought and 630 sold.
            const bool up = b.close >= b.open;
            b.buyVolume = b.volume * (up ? 0.58 : 0.42);
            b.sellVolume = b.volume * (up ? 0.42 : 0.58);
        }
        out.push_back(b);
        prevClose = b.close;
    }
    return out;
}

std::vector<studies::Bar> presetShotTape() {
    std::mt19937 rng(20240817u);
    std::normal_distribution<double> n(0.0, 1.0);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // Rounds to the nearest quarter point: 5300.13 becomes 21201 / 4 = 5300.25.
    const auto quarter = [](double v) { return 0.25 * std::round(4 * v); };
    std::vector<studies::Bar> out;
    double c = 5300, g = 1.5;
    for (int i = 0; i < 140; ++i) {
        const double z1 = n(rng), u1 = u(rng);
        // Bar size drifts back towards 1.5 by 5% of the distance and grows with the draw: from 1.5
        // with z1 = 1 it becomes 1.62.
        g = g + 0.05 * (1.5 - g) + 0.12 * std::abs(z1);
        // About one bar in twenty gets a burst, taking 1.62 to 3.82. It fades over the following
        // bars through the pull above, and the cap below stops bursts from piling up.
        if (u1 < 0.05)
            g += 2.2;
        g = std::min(g, 6.5);
        const double z2 = n(rng);
        studies::Bar b;
        b.time = 1700000000000LL + 60000LL * i;
        // The last term pulls the price back towards 5300: from 5400 with z2 = 0 the close is
        // 5398.2, rounded to 5398.25. This keeps the series near the wall levels that
        // runPresetShot draws.
        b.close = quarter(c + g * z2 - 0.018 * (c - 5300));
        const double z3 = n(rng), z4 = n(rng);
        b.open = c;
        b.high = quarter(std::max(b.open, b.close) + 0.65 * g * std::abs(z3));
        b.low = quarter(std::min(b.open, b.close) - 0.65 * g * std::abs(z4));
        // Wider bars trade more: a 4-point range with a draw of 0.5 gives 650 + 960 + 350 = 1960.
        // The buy share then falls between 35% and 65%, whatever the bar's direction.
        b.volume = std::round(650 + 240 * (b.high - b.low) + 700 * u(rng));
        b.buyVolume = std::round(b.volume * (0.35 + 0.3 * u(rng)));
        b.rawClose = b.close;
        out.push_back(b);
        c = b.close;
    }
    return out;
}

QByteArray studyShotPayload(const std::vector<studies::Bar>& bars, bool withBuyVolume) {
    QJsonArray rows;
    for (const studies::Bar& b : bars) {
        // Times go out in the unit the bars carry, with no conversion. The cast picks one
        // QJsonValue constructor on platforms where int64_t is not qint64.
        QJsonObject o{{"time", qint64(b.time)}, {"open", b.open},   {"high", b.high},
                      {"low", b.low},           {"close", b.close}, {"volume", b.volume}};
        // Without buy volume the key is left out altogether, not written as 0, so a reader can
        // tell "unknown" from "none".
        if (withBuyVolume)
            o.insert(QStringLiteral("buyVolume"), b.buyVolume);
        rows.append(o);
    }
    return QJsonDocument(QJsonObject{{"ohlc", rows}}).toJson(QJsonDocument::Compact);
}

StudyShotHistogram studyShotHistogram(const QImage& image) {
    StudyShotHistogram h;
    // Returning the defaults makes an empty image look like a single colour, which fails the
    // preset shot's blank check and avoids a division by zero below.
    if (image.isNull() || image.width() * image.height() == 0)
        return h;
    // One known 32-bit layout lets the loop read each pixel as a single quint32, whatever format
    // the grab came in.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    std::unordered_map<quint32, int> counts;
    int top = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        // The mask drops alpha and the low three bits of each channel, then sets alpha to opaque,
        // so near shades share a bucket: 17191C and 101818 both count as 101818. Counts only grow,
        // so the running maximum is final after the last pixel.
        for (int x = 0; x < argb.width(); ++x)
            top = std::max(top, ++counts[(row[x] & 0xF8F8F8u) | 0xFF000000u]);
    }
    h.topColorFrac = double(top) / double(argb.width() * argb.height());
    h.distinctColors = int(counts.size());
    return h;
}

namespace {

// "WxH" from an option, else the default; a part that is not a number counts as 0.
QSize studyShotSize(const char* option, QSize fallback) {
    if (!qEnvironmentVariableIsSet(option))
        return fallback;
    const QStringList parts = qEnvironmentVariable(option).split(QLatin1Char('x'));
    // Exactly one lower-case x is required: "820x620" is accepted, while "820", "820X620" and an
    // empty value take the fallback.
    if (parts.size() != 2)
        return fallback;
    return QSize(parts[0].trimmed().toInt(), parts[1].trimmed().toInt());
}

// Each pass handles what is pending and returns without waiting, so this counts turns of the event
// loop and promises no amount of time.
void studyShotPasses(int n) {
    for (int i = 0; i < n; ++i)
        QApplication::processEvents();
}

// A picture is saved only when the write succeeded and the file is there afterwards.
bool studyShotSave(const QImage& image, const QString& path) {
    if (path.isEmpty() || image.isNull())
        return false;
    // The format is PNG whatever the path's extension. QFileInfo reports size 0 for a missing
    // file, so one test covers both a missing and an empty file.
    return image.save(path, "PNG") && QFileInfo(path).size() > 0;
}

const char* studyShotOutcome(bool saved) { return saved ? "saved" : "FAILED"; }

int studyShotExit(bool ok) {
    std::fflush(stdout);
    std::fflush(stderr);
    return ok ? 0 : 1;
}

} // namespace

QString presetShotPath(const QString& value) {
    const QString v = value.trimmed();
    // A value of "1" only switches the shot on and is not taken as a file name. Any other value is
    // returned trimmed, and a relative one resolves against the current folder when the image is
    // saved.
    if (!v.isEmpty() && v != QLatin1String("1"))
        return v;
    return QDir::current().absoluteFilePath(QStringLiteral("preset_render.png"));
}

// ---------------------------------------------------------------- the switches

int runMacdShot(const SelfTestRun& run) {
    // Held until the function returns. The engine and chart are declared later, so they are
    // destroyed before it.
    const auto store = enterHarnessRun(run.app, QStringLiteral("macdshot"), HarnessIsolation::TemporarySettings);
    const QString path = run.value;
    // Set before the chart is built. The tape's last bar starts at 1700014940000, well before this
    // time, so the whole tape lies in the past.
    fixedNowMsRef() = 1719705600000LL;
    // Symbol and timeframe must match those set on the chart below, and the 60000 ms spacing is
    // what makes these one-minute bars.
    SnapshotStore::instance().ingestChartJson(
        QStringLiteral("AAPL"), QStringLiteral("1m"),
        studyShotPayload(studyShotTape(250, 60000, 1700000000000LL, 180, false), false));
    EngineHandle engine;
    // Holds a pointer to the engine, so it must be declared after it and destroyed first.
    const OwnedChart chart(&engine);
    chart->layers().get<DepthHeatLayer>().setEnabled(false);
    chart->setSymbol(QStringLiteral("AAPL"));
    chart->setTimeframe(QStringLiteral("1m"));
    chart->studies().addStudy(QStringLiteral("macd"));
    chart.widget()->resize(studyShotSize("QUORVANE_MACDSHOT_SIZE", QSize(820, 620)));
    chart.widget()->show();
    // The chart is ready once its bars arrived and the study has been computed on them.
    chartShotReady(*chart);
    // Lets paints queued by the finished study run before the grab.
    studyShotPasses(5);
    const bool saved = studyShotSave(chart.widget()->grab().toImage(), path);
    std::fprintf(stderr, "macdshot: %s -> %s\n", studyShotOutcome(saved), path.toUtf8().constData());
    return studyShotExit(saved);
}

int runTrendArchitectShot(const SelfTestRun& run) {
    const QString path = run.value;
    // Unlike the MACD tape, this one is in seconds: its spacing of 90 must agree with intervalSec
    // below.
    const std::vector<studies::Bar> bars = studyShotTape(700, 90, 1700000000LL, 5300, true);
    auto created = studies::createStudy("trendarchitect");
    // Null when the registry gives nothing or another type. The panel then keeps its defaults and
    // is still printed and drawn.
    auto* study = dynamic_cast<studies::TrendArchitectStudy*>(created.get());
    studies::TrendArchitectPanel p;
    if (study) {
        studies::BarSeries series;
        // The series only borrows this memory, so the bars must outlive compute().
        series.bars = bars.data();
        series.count = bars.size();
        series.tickSize = 0.25;
        series.intervalSec = 90;
        studies::StudyOutput out;
        study->compute(series, 0, out);
        // The panel is filled by compute(), so it is copied only afterwards.
        p = study->panel;
    }
    const auto side = [](bool bull) { return bull ? "bull" : "bear"; };
    std::printf("trendarchitectshot (SYNTHETIC tape, %zu bars) \u2014 computed readout:\n"
                "  TREND STATE  bias=%s st=%s mt=%s lt=%s\n"
                "  MOM&QUAL     delta=%.0f%% srsiK=%.1f(prev %.1f) cco=%.1f er=%.3f\n"
                "  REGIME       supSell=%d supBuy=%d hurst=%.3f kaBull=%.2f kaBear=%.2f accel=%.5f\n"
                "  ZUDIZ ADAPT  adaptive=%d ns=%d effLen=%d base=%d rails=%d/%d\n"
                "  AUTO-OPT     active=%d lens=%d/%d/%d eff=%d scores=%.2f/%.2f/%.2f adj=%d\n",
                bars.size(), side(p.bias), side(p.st), side(p.mt), side(p.lt), p.delta, p.srsiK, p.srsiKPrev, p.cco,
                p.er, int(p.supSell), int(p.supBuy), p.hurst, p.kaBull, p.kaBear, p.accel, int(p.adaptive), int(p.ns),
                p.effLen, p.base, p.railA, p.railS, int(p.active), p.lens[0], p.lens[1], p.lens[2], p.eff, p.scores[0],
                p.scores[1], p.scores[2], p.effLen - p.base);

    const QSize size = studyShotSize("QUORVANE_TRENDARCHITECTSHOT_SIZE", QSize(300, 560));
    bool saved = false;
    // The panel is drawn straight onto an off-screen surface, with no chart or window. Without a
    // surface or snapshot, saved stays false and the run exits 1.
    if (sk_sp<SkSurface> surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(size.width(), size.height()))) {
        const ChartTheme& theme = ChartTheme::quorvane();
        SkCanvas* canvas = surface->getCanvas();
        canvas->clear(theme.bg);
        drawTrendArchitectPanel(canvas, theme, monoTypeface(), 0, 0, float(size.width()), float(size.height()), p);
        if (sk_sp<SkImage> image = surface->makeImageSnapshot())
            saved = studyShotSave(image->qimage().copy(), path);
    }
    // The valid flag is only reported; the exit code depends on the save alone.
    std::printf("trendarchitectshot: %s -> %s (valid=%d)\n", studyShotOutcome(saved), path.toUtf8().constData(),
                int(p.valid));
    return studyShotExit(saved);
}

int runPresetShot(const SelfTestRun& run) {
    const auto store = enterHarnessRun(run.app, QStringLiteral("presetshot"), HarnessIsolation::TemporarySettings);
    // Resolved after the harness run has been entered, because the default path uses the folder
    // that is current at the time of the call.
    const QString path = presetShotPath(run.value);
    SnapshotStore::instance().ingestChartJson(QStringLiteral("ES"), QStringLiteral("1m"),
                                              studyShotPayload(presetShotTape(), true));
    EngineHandle engine;
    const OwnedChart chart(&engine);
    chart->setSymbol(QStringLiteral("ES"));
    chart.widget()->resize(1440, 860);
    chart.widget()->show();
    chart->setTimeframe(QStringLiteral("1m"));
    chart->studies().addStudy(QStringLiteral("vwap"));
    chart->layers().get<VolumeProfileLayer>().setVisibleEnabled(true);
    chart->layers().get<ChartGexData>().setLevelsEnabled(true);
    studyShotPasses(12);
    chartShotReady(*chart);
    // The walls are set once the chart is ready, on either side of the tape's 5300 centre, and the
    // passes after this let them be painted before the grab.
    chart->layers().get<ChartGexData>().setLevels(
        {RavozivGexLevel{5320, QStringLiteral("CALL WALL"), 0}, RavozivGexLevel{5285, QStringLiteral("PUT WALL"), 1}});
    studyShotPasses(10);
    const QImage image = chart.widget()->grab().toImage();
    const bool saved = studyShotSave(image, path);
    const StudyShotHistogram h = studyShotHistogram(image);
    // Exactly 0.92 still passes, in step with the blank message below. In a 1440 by 860 image one
    // colour may fill at most 1,139,328 of 1,238,400 pixels.
    const bool pass = saved && h.topColorFrac <= 0.92;
    std::fprintf(stderr, "presetshot: %s topcolorfrac=%.4f distinctcolors=%d (%dx%d) studies=%d -> %s\n",
                 pass ? "PASS" : "FAIL", h.topColorFrac, h.distinctColors, image.width(), image.height(),
                 chart->studies().studyCount(), saved ? path.toUtf8().constData() : "SAVE-FAILED");
    if (h.topColorFrac > 0.92)
        std::fprintf(stderr, "presetshot: image is BLANK (one color > 92%%)\n");
    return studyShotExit(pass);
}

} // namespace quorvane::switches
