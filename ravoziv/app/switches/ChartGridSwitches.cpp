// Measuring switches print their figures and leave the judging of budgets to whoever runs them
// on the machine that matters; the checks in CI only ask that every line is there and sound.
#include "app/switches/ChartGridSwitches.h"
#include "app/switches/ChartShotReady.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "chart/OwnedChart.h"
#include "chart/DepthHeatLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartSeries.h"
#include "chart/ChartFramePacing.h"
#include "chart/grid/ChartGridPanel.h"
#include "core/Theme.h"
#include "core/fnv1a.h"
#include "data/SnapshotStore.h"
#include "data/TradeBus.h"
#include "engine_bridge/EngineHandle.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkColor.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPicture.h"
#include "selftest/FixedClock.h"
#include "selftest/PaintSpy.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"

namespace quorvane::switches {

namespace {

// Makes repeatable price bars and runs charts on them, or on a fixture, to judge a picture or to
// time painting. One run saves a chart grid as an image and fails it when a single colour fills
// nearly everything. Another feeds a wall of charts and checks paint times against a budget scaled
// to the machine, and the third measures the time from a pushed print to the next paint,
// optionally over a long soak. In all three, bars go into the shared snapshot store before the
// charts ask for them. The timing runs warm up first and then reset the statistics, so loading is
// not measured.
void passes(int n) {
    for (int i = 0; i < n; ++i)
        QCoreApplication::processEvents();
}

// An unset variable, text that is no number, zero and a negative value all give the fallback, so a
// budget cannot be switched off by setting it to 0.
double envNumberOr(const char* name, double fallback) {
    bool ok = false;
    const double v = qEnvironmentVariable(name).toDouble(&ok);
    return ok && v > 0.0 ? v : fallback;
}

// Nearest-rank percentile with x from 0 to 1. For 200 samples and x = 0.95 the position is 0.95 *
// 199 + 0.5 = 189.55, so index 189 is returned. The samples come in by value, so sorting leaves
// the caller's order alone; no samples give 0.
double sortedPercentile(std::vector<double> samples, double x) {
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    const long n = long(samples.size());
    return samples[std::size_t(std::clamp<long>(long(std::floor(x * double(n - 1) + 0.5)), 0, n - 1))];
}

// The fixed drawing load both the fleet and the scenarios time, in ms.
double calibrationMs() {
    QElapsedTimer t;
    t.start();
    // 20 rounds of 5000 rectangles, recorded but not rasterised. Colours and positions follow from
    // k alone, so the load is the same on every run and times can be compared. The remainder by
    // 950 keeps each rectangle inside the 1000 by 1000 area.
    for (int round = 0; round < 20; ++round) {
        SkPictureRecorder recorder;
        SkCanvas* c = recorder.beginRecording(SkRect::MakeWH(1000, 1000));
        SkPaint paint;
        for (int k = 0; k < 5000; ++k) {
            paint.setColor(SkColorSetARGB(0xFF, unsigned(k % 256), unsigned((k / 16) % 256), 0x40));
            c->drawRect(SkRect::MakeXYWH(float((7 * k) % 950), float((13 * k) % 950), 40, 20), paint);
        }
        recorder.finishRecordingAsPicture();
    }
    return double(t.nsecsElapsed()) / 1e6;
}

// Every line to the standard error stream and, for a value naming a file, appended to it.
class SwitchReport {
public:
    // A value counts as a file only if it holds a slash or backslash: "./fleet.log" is written,
    // "fleet.log" is not. Append keeps the lines of earlier runs. A file that cannot be opened
    // leaves standard error as the only output.
    explicit SwitchReport(const QString& value) {
        if (value.contains(QLatin1Char('/')) || value.contains(QLatin1Char('\\'))) {
            m_file = std::make_unique<QFile>(value);
            if (!m_file->open(QIODevice::WriteOnly | QIODevice::Append))
                m_file.reset();
        }
    }
    void line(const QString& text) {
        const QByteArray bytes = text.toUtf8() + '\n';
        std::fputs(bytes.constData(), stderr);
        if (m_file) {
            m_file->write(bytes);
            m_file->flush();
        }
    }

private:
    std::unique_ptr<QFile> m_file;
};

} // namespace

// Builds 140 bars around the price p0 on a tick of k. The generator is seeded from the symbol's
// text, so a symbol gets the same bars on every run with the same standard library; the standard
// fixes the output of mt19937 but not that of the distributions.
QByteArray syntheticSymbolBars(const QString& symbol, double p0, double k) {
    const QByteArray utf8 = symbol.toUtf8();
    const uint64_t hash = fnv1a64(utf8.constData(), std::size_t(utf8.size())) + 20240817ull;
    std::mt19937 rng(uint32_t(hash & 0xFFFFFFFFull));
    std::normal_distribution<double> N(0.0, 1.0);
    std::uniform_real_distribution<double> U(0.0, 1.0);
    // The base volatility, 0.06 % of the price: 3.18 for a start at 5300.
    const double b = p0 * 0.0006;
    double v = b, c = p0;
    QJsonArray bars;
    for (int i = 0; i < 140; ++i) {
        // Each random draw has its own statement, which fixes the order in which they use up the
        // generator. Moving, adding or merging draws changes all bars that follow.
        const double z1 = N(rng);
        const double u1 = U(rng);
        // Volatility is pulled back towards b by 5 % a bar and pushed up by a random shock. About
        // one bar in twenty adds a jump of 1.5 b, and the cap of 4 b keeps jumps in a row from
        // running away.
        v = v + 0.05 * (b - v) + 0.08 * b * std::abs(z1);
        if (u1 < 0.05)
            v += 1.5 * b;
        v = std::min(v, 4 * b);
        const double z2 = N(rng);
        // The random step is joined by a pull of 1.8 % of the distance to p0, so the walk does not
        // drift off. With c = 5310, p0 = 5300, k = 0.25 and no random step, 5309.82 is rounded to
        // the tick 5309.75.
        const double close = k * std::round((c + v * z2 - 0.018 * (c - p0)) / k);
        const double z3 = N(rng);
        const double z4 = N(rng);
        // The wick starts from the higher of open and close and adds an amount that cannot be
        // negative, so the high stays at or above the body; the low mirrors this from below.
        const double high = k * std::round((std::max(c, close) + 0.65 * v * std::abs(z3)) / k);
        const double low = k * std::round((std::min(c, close) - 0.65 * v * std::abs(z4)) / k);
        const double u2 = U(rng);
        // A range of 20 ticks adds 12 to the base of 650; with u2 = 0.5 the bar gets 650 + 12 +
        // 350 = 1012.
        const double volume = std::round(650 + 0.6 * (high - low) / k + 700 * u2);
        bars.append(QJsonObject{{"time", qint64(1700000000000LL + 60000LL * i)},
                                {"open", c},
                                {"high", high},
                                {"low", low},
                                {"close", close},
                                {"volume", volume}});
        // The next bar opens at this close, so the series has no gaps between bars.
        c = close;
    }
    return QJsonDocument(QJsonObject{{"ohlc", bars}}).toJson(QJsonDocument::Compact);
}

ColourCensus colourCensus(const QImage& image) {
    ColourCensus out;
    // An image without pixels would divide by zero below, so it returns the census as constructed.
    if (image.isNull() || image.width() * image.height() == 0)
        return out;
    // One known 32-bit layout lets the loop read each pixel as a single number, whatever format
    // the image came in.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QHash<uint32_t, int> counts;
    int top = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // The low three bits of each channel are dropped, so near shades count as one colour:
            // 0x121314 and 0x101010 both become 0x101010. Without this, slight shading would split
            // a flat background into many colours and hide that it is blank.
            const int n = ++counts[(row[x] & 0xF8F8F8u) | 0xFF000000u];
            top = std::max(top, n);
        }
    }
    out.topColourFraction = double(top) / double(argb.width() * argb.height());
    out.distinctColours = int(counts.size());
    return out;
}

int runChartGridShot(const SelfTestRun& run) {
    // Charts write their renderer flags into the settings store when they close.
    const auto store = enterHarnessRun(run.app, QStringLiteral("chartgridshot"), HarnessIsolation::TemporarySettings);
    const QString path = run.value;
    // Pinned before any chart exists, so code that reads this clock sees one time throughout the
    // run. It is set back to 0 after the grid is gone.
    fixedNowMsRef() = 1719705600000;
    applyTheme(Theme::Dark);
    EngineHandle engine;
    const struct {
        const char* symbol;
        double price, tick;
    } feeds[] = {{"ES", 5300, 0.25}, {"NQ", 18500, 0.25}, {"AAPL", 192, 0.01}, {"SPY", 530, 0.01}};
    for (const auto& f : feeds)
        SnapshotStore::instance().ingestChartJson(QLatin1String(f.symbol), QStringLiteral("1m"),
                                                  syntheticSymbolBars(QLatin1String(f.symbol), f.price, f.tick));
    auto grid = std::make_unique<ChartGridPanel>(&engine);
    // Only the exact text "6x3" selects the large grid; anything else, including an unset
    // variable, gives two by two.
    if (qEnvironmentVariable("QUORVANE_CHARTGRIDSHOT_TEMPLATE") == QLatin1String("6x3")) {
        grid->applyTemplate(ChartGridPanel::SixByThree);
        grid->resize(2000, 1100);
    } else {
        grid->applyTemplate(ChartGridPanel::TwoByTwo);
        grid->resize(1100, 740);
    }
    grid->show();
    passes(30);
    const QImage shot = grid->grab().toImage();
    // An empty path counts as not saved, so the run fails even when the picture itself is good.
    const bool saved = !path.isEmpty() && shot.save(path, "PNG");
    const ColourCensus census = colourCensus(shot);
    // At 1100 by 740 pixels one colour may cover up to 748880 of the 814000 pixels. The number of
    // distinct colours is printed but does not decide the result.
    const bool pass = saved && census.topColourFraction <= 0.92;
    std::fprintf(stderr, "chartgridshot: %s topcolorfrac=%.4f distinctcolors=%d (%dx%d) panes=%d -> %s\n",
                 pass ? "PASS" : "FAIL", census.topColourFraction, census.distinctColours, shot.width(),
                 shot.height(), grid->paneCount(), saved ? qPrintable(path) : "SAVE-FAILED");
    if (!saved)
        std::fprintf(stderr, "chartgridshot: PNG save FAILED\n");
    if (census.topColourFraction > 0.92)
        std::fprintf(stderr, "chartgridshot: image is BLANK (one color > 92%%)\n");
    // Closed by hand so that the charts shut down while the clock is still pinned and the engine
    // and the temporary settings still exist.
    grid.reset();
    fixedNowMsRef() = 0;
    return pass ? 0 : 1;
}

int runFleetTest(const SelfTestRun& run) {
    const auto store = enterHarnessRun(run.app, QStringLiteral("fleettest"), HarnessIsolation::TemporarySettings);
    struct Row {
        const char* symbol;
        double price, tick;
        bool big;
    };
    // Twenty charts over eighteen symbols: ES and NQ appear once as a big chart and once as a
    // small one.
    static const Row kFleet[] = {
        {"ES", 5300, 0.25, true},   {"NQ", 18500, 0.25, true}, {"ES", 5300, 0.25, false},
        {"NQ", 18500, 0.25, false}, {"YM", 42000, 1, false},   {"RTY", 2200, 0.1, false},
        {"GC", 2650, 0.1, false},   {"CL", 71, 0.01, false},   {"6E", 1.08, 0.00005, false},
        {"6B", 1.27, 0.0001, false}, {"FDAX", 18200, 0.5, false}, {"FESX", 4900, 1, false},
        {"FGBL", 132, 0.01, false}, {"NVDA", 140, 0.01, false}, {"META", 590, 0.01, false},
        {"GOOGL", 175, 0.01, false}, {"AMZN", 200, 0.01, false}, {"TSLA", 250, 0.01, false},
        {"SPY", 530, 0.01, false},  {"QQQ", 480, 0.01, false},
    };
    SwitchReport report(run.value);
    EngineHandle engine;
    QStringList symbols;
    QHash<QString, double> price, tick;
    for (const Row& r : kFleet) {
        const QString s = QLatin1String(r.symbol);
        // The second ES and NQ rows are skipped here, so their bars are stored once and the feed
        // does not visit them twice per round.
        if (symbols.contains(s))
            continue;
        symbols.append(s);
        price.insert(s, r.price);
        tick.insert(s, r.tick);
        SnapshotStore::instance().ingestChartJson(s, QStringLiteral("1m"), syntheticSymbolBars(s, r.price, r.tick));
    }
    std::vector<OwnedChart> charts;
    QStringList labels;
    for (const Row& r : kFleet) {
        OwnedChart chart(&engine);
        // With this layer off, its drawing is not part of the paint times measured below.
        chart->layers().get<DepthHeatLayer>().setEnabled(false);
        chart->setSymbol(QLatin1String(r.symbol));
        chart->setTimeframe(QStringLiteral("1m"));
        chart.widget()->resize(r.big ? QSize(1280, 720) : QSize(640, 400));
        chart.widget()->show();
        // Charts and labels are filled in the same order, and later loops use one index for both.
        // The local chart has been moved from and must not be used after this line.
        charts.push_back(std::move(chart));
        labels.append(QStringLiteral("%1-%2").arg(r.big ? "exec" : "wall", QLatin1String(r.symbol)));
    }
    const auto allReady = [&] {
        return std::all_of(charts.begin(), charts.end(), [](const auto& c) { return c->framePacing().perfReady(); });
    };
    // Up to 400 tries of about 10 ms each, so roughly four seconds. Running out of tries does not
    // end the run; the charts that are not ready are reported and counted next.
    for (int i = 0; i < 400; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (allReady())
            break;
        QThread::msleep(5);
    }
    // A single chart can add up to three failures: never ready, over budget, and studies computed
    // during the feed.
    int fails = 0;
    std::vector<bool> ready(charts.size());
    for (std::size_t i = 0; i < charts.size(); ++i) {
        ready[i] = charts[i]->framePacing().perfReady();
        if (!ready[i]) {
            report.line(QStringLiteral("QUORVANE_FLEET chart=%1 NEVER-READY").arg(labels[int(i)]));
            ++fails;
        }
    }
    const double calib = calibrationMs();
    // This value rises as the machine gets slower: a calibration of 7.8 ms gives 1, and 11.7 ms
    // gives 1.5.
    const double speed = calib / 7.8;
    const double capped = std::min(speed, 2.0);
    // Reset after the warm-up and the calibration, so the percentiles and counts below cover the
    // feed alone.
    for (auto& c : charts)
        c->framePacing().resetPerfStats();

    QElapsedTimer feed;
    feed.start();
    // Starting at -5 lets the first print go out at once, since 0 - (-5) already meets the 5 ms
    // spacing.
    qint64 lastSend = -5;
    uint64_t count = 0;
    const uint64_t n = uint64_t(symbols.size());
    while (feed.elapsed() < 6000) {
        if (feed.elapsed() - lastSend >= 5) {
            lastSend = feed.elapsed();
            const QString s = symbols[int(count % n)];
            // The symbols take turns, and count / n is the number of the round. Of every seven
            // rounds four go up a tick and three go down, so ES runs from 5300 to 5301 and back to
            // 5300.25, and its price changes with every print.
            const double step = (count / n) % 7 < 4 ? 1.0 : -1.0;
            const double p = price.value(s) + tick.value(s) * step;
            price.insert(s, p);
            TradeTickList one;
            one.append({s, p, 1, count % 2 == 0, 0});
            // Every chart receives every print, not just those of its own symbol.
            for (auto& c : charts)
                c->setLastTrades(one);
            ++count;
        }
        // The prints are sent from the same thread that paints, so the loop has to hand over time
        // here or nothing would be drawn during the feed.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        QThread::msleep(1);
    }
    // Slower machines get more time, within limits. The two branches meet at 0.8, where 40 * 0.8
    // is also 32. A speed of 1.5 allows 60 ms, and the cap of 2 stops the budget at 80 ms.
    const double budget = speed < 0.8 ? 32.0 : 40.0 * capped;
    double maxP95 = 0;
    uint64_t totalPaints = 0;
    for (std::size_t i = 0; i < charts.size(); ++i) {
        const ChartParts& c = *charts[i];
        // The scale here runs to 100, unlike sortedPercentile(), which takes 0.95 for the same
        // rank.
        const double p95 = c.framePacing().perfPercentile(95);
        maxP95 = std::max(maxP95, p95);
        totalPaints += c.framePacing().perfStats().paints;
        report.line(QStringLiteral("QUORVANE_FLEET chart=%1 p95=%2ms paints=%3 layerRec=%4 studyCompute=%5")
                        .arg(labels[int(i)])
                        .arg(p95, 0, 'f', 2)
                        .arg(c.framePacing().perfStats().paints)
                        .arg(c.framePacing().perfStats().layerRec)
                        .arg(c.framePacing().perfStats().studyCompute));
        if (p95 > budget) {
            report.line(QStringLiteral("QUORVANE_FLEET FAIL chart=%1 p95=%2ms > %3ms")
                            .arg(labels[int(i)])
                            .arg(p95, 0, 'f', 2)
                            .arg(budget, 0, 'f', 1));
            ++fails;
        }
        // Prints alone must not set off a study computation, so a single one since the reset is a
        // failure, however fast the chart painted.
        if (c.framePacing().perfStats().studyCompute != 0) {
            report.line(QStringLiteral("QUORVANE_FLEET FAIL chart=%1 studyCompute=%2")
                            .arg(labels[int(i)])
                            .arg(c.framePacing().perfStats().studyCompute));
            ++fails;
        }
    }
    report.line(QStringLiteral("QUORVANE_FLEET aggregate charts=%1 maxP95=%2ms totalPaints=%3 calib=%4ms fails=%5")
                    .arg(charts.size())
                    .arg(maxP95, 0, 'f', 2)
                    .arg(totalPaints)
                    .arg(calib, 0, 'f', 2)
                    .arg(fails));
    charts.clear();
    return fails;
}

int runTickGlassTest(const SelfTestRun& run) {
    // A soak's length is read before anything is set up: a length it cannot take is refused at
    // once, not after the chart was loaded and warmed for a run that never starts.
    const bool soak = qEnvironmentVariableIsSet("QUORVANE_TICKGLASS_SOAK_MIN");
    double minutes = 0;
    if (soak) {
        bool ok = false;
        const QString raw = qEnvironmentVariable("QUORVANE_TICKGLASS_SOAK_MIN");
        minutes = raw.toDouble(&ok);
        // A variable that is set but empty lands here too, because empty text is no number. Exit
        // code 2 keeps a refused soak apart from a failed measurement, which returns 1.
        if (!ok) {
            std::fprintf(stderr, "tickglass: SOAK REFUSED \u2014 QUORVANE_TICKGLASS_SOAK_MIN='%s' is not a number\n",
                         qPrintable(raw));
            return 2;
        }
        if (minutes < 10) {
            std::fprintf(stderr,
                         "tickglass: SOAK REFUSED \u2014 %.1f min is too short to measure session-age drift; use >= "
                         "10 (the nightly runs 45, the full receipt 1800)\n",
                         minutes);
            return 2;
        }
    }
    const auto store = enterHarnessRun(run.app, QStringLiteral("tickglass"), HarnessIsolation::TemporarySettings);
    applyTheme(Theme::Dark);
    const QString fixture = qEnvironmentVariableIsSet("QUORVANE_TICKGLASS_JSON")
                                ? qEnvironmentVariable("QUORVANE_TICKGLASS_JSON")
                                : QStringLiteral("ravoziv/tests/fixtures/chart_es_perf.json");
    const QString tf = qEnvironmentVariableIsSet("QUORVANE_TICKGLASS_TF") ? qEnvironmentVariable("QUORVANE_TICKGLASS_TF")
                                                                          : QStringLiteral("tpo");
    QFile in(fixture);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "tickglass: cannot open fixture %s\n", qPrintable(fixture));
        return 1;
    }
    QJsonObject doc = QJsonDocument::fromJson(in.readAll()).object();
    QJsonArray bars = doc.value(QStringLiteral("ohlc")).toArray();
    if (bars.isEmpty()) {
        std::fprintf(stderr, "tickglass: fixture has no bars\n");
        return 1;
    }
    // The last bar is made current, so the chart folds the prints into it.
    const qint64 shift =
        QDateTime::currentSecsSinceEpoch() - bars.last().toObject().value(QStringLiteral("time")).toInteger();
    // The same shift is added to every bar, so the spacing between them is kept. toObject()
    // returns a copy, which is why the changed bar is written back into the array.
    for (int i = 0; i < bars.size(); ++i) {
        QJsonObject b = bars[i].toObject();
        b.insert(QStringLiteral("time"), b.value(QStringLiteral("time")).toInteger() + shift);
        bars[i] = b;
    }
    doc.insert(QStringLiteral("ohlc"), bars);
    SnapshotStore::instance().ingestChartJson(QStringLiteral("ES"), tf,
                                              QJsonDocument(doc).toJson(QJsonDocument::Compact));
    EngineHandle engine;
    OwnedChart chart(&engine);
    chart->setSymbol(QStringLiteral("ES"));
    // For "tpo" the chart keeps the timeframe it starts with; any other value must match the one
    // the bars were stored under.
    if (tf != QLatin1String("tpo"))
        chart->setTimeframe(tf);
    chart.widget()->resize(1440, 860);
    chart.widget()->show();
    passes(60);
    chartShotReady(*chart);
    const int barCount = int(chart->series().barCountForTest());
    if (barCount == 0) {
        std::fprintf(stderr,
                     "tickglass: FAIL chart ingested 0 bars for tf=%s (fixture had %d) \u2014 measuring an empty "
                     "canvas\n",
                     qPrintable(tf), int(bars.size()));
        return 1;
    }
    std::unique_ptr<QFile> report;
    // The report file is optional. If it cannot be opened, write() does nothing and the verdict
    // still goes to standard error.
    if (const QString out = qEnvironmentVariable("QUORVANE_TICKGLASS_OUT"); !out.isEmpty()) {
        report = std::make_unique<QFile>(out);
        if (!report->open(QIODevice::WriteOnly | QIODevice::Truncate))
            report.reset();
    }
    const auto write = [&](const QString& text) {
        if (report) {
            report->write(text.toUtf8());
            report->flush();
        }
    };
    PaintSpy spy;
    chart.widget()->installEventFilter(&spy);
    // A child widget may do the painting, so the filter goes on the chart and on every child that
    // exists now. Children created later would not be seen.
    for (QWidget* child : chart.widget()->findChildren<QWidget*>())
        child->installEventFilter(&spy);
    const double lastClose = bars.last().toObject().value(QStringLiteral("close")).toDouble();
    // A missing close reads as 0 and is refused here; written this way round, the test also
    // refuses NaN.
    if (!(lastClose > 0)) {
        std::fprintf(stderr, "tickglass: fixture last close is not a price\n");
        return 1;
    }
    TradeBus bus(60, 131072);
    ChartParts* const shown = chart.get();
    // The queued connection delivers a batch only when the event loop runs, so the measured time
    // includes that trip through the queue. With the chart's widget as context, the connection
    // ends when the widget does.
    QObject::connect(
        &bus, &TradeBus::tradesReceived, chart.widget(), [shown](const TradeTickList& batch) { shown->setLastTrades(batch); },
        Qt::QueuedConnection);

    const double budget = envNumberOr("QUORVANE_TICKGLASS_BUDGET_MS", 20.0);
    const double drawBudget = envNumberOr("QUORVANE_TICKGLASS_DRAW_BUDGET_MS", 6.0);
    const double driftMax = envNumberOr("QUORVANE_TICKGLASS_DRIFT_MAX", 1.15);
    const double driftMaxP95 = envNumberOr("QUORVANE_TICKGLASS_DRIFT_MAX_P95", 1.25);
    // Unset or negative means no injected delay.
    const int inject = std::max(0, qEnvironmentVariableIntValue("QUORVANE_TICKGLASS_SOAK_INJECT_MS"));

    std::vector<double> samples;
    int misses = 0;
    int64_t tickIndex = 0;
    int segment = 0;
    // Pushes one print and times it until the chart paints or 250 ms have passed. Warm-up calls
    // run the same steps but leave no sample.
    const auto tickOnce = [&](bool measuring, bool perTickLine) {
        const int64_t i = tickIndex++;
        const int64_t m = i % 8;
        // The price climbs four ticks and comes back: 0, 1, 2, 3, 4, 3, 2, 1 quarter points above
        // the last close. Each print thus differs from the one before, which gives the chart
        // something to redraw.
        const double price = lastClose + 0.25 * double(m < 4 ? m : 8 - m);
        QElapsedTimer phase;
        phase.start();
        // Waits 7, 14, 5, 12 ms and so on through all sixteen values from 0 to 15 before the push.
        // Without this spread, prints could settle into step with the repaint timing and show only
        // its best or worst case.
        while (phase.elapsed() < (7 * i + 7) % 16)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        // Cleared right before the clock starts, so a paint left over from the previous print
        // cannot end this measurement.
        spy.painted = false;
        QElapsedTimer t;
        t.start();
        if (!bus.pushTrade(QStringLiteral("ES"), price, 2, i % 2 == 1, 0))
            ++misses;
        // A made-up slowdown that grows with the soak: with 2 ms set, segment 3 stalls for 6 ms.
        // It lets the drift limits be seen to trip. Outside a soak the segment is 0 and nothing is
        // added.
        if (inject > 0 && segment > 0) {
            QElapsedTimer stall;
            stall.start();
            while (stall.elapsed() < qint64(inject) * segment) {
            }
        }
        while (!spy.painted && t.elapsed() < 250)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (!measuring)
            return;
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (!spy.painted)
            ++misses;
        // A print that timed out is kept as a sample of about 250 ms, so it raises the percentiles
        // as well as the misses.
        samples.push_back(ms);
        if (perTickLine)
            write(QString::asprintf("print %d @%.2f %.2fms%s\n", int(samples.size() - 1), price, ms,
                                    spy.painted ? "" : " TIMEOUT"));
    };
    for (int i = 0; i < 40; ++i)
        tickOnce(false, false);
    // Warm-up misses and paints are thrown away here; the tick index runs on, so the price pattern
    // continues without a break.
    samples.clear();
    misses = 0;
    chart->framePacing().resetPerfStats();

    // Mean drawing time per paint over the four phases, in milliseconds, since the last reset.
    // Without any paint the divisor is 1, which avoids a division by zero.
    const auto drawPerPaint = [&] {
        const ChartFrameStats& s = chart->framePacing().perfStats();
        const double total = (s.geometryNs + s.recordNs + s.rasterNs + s.blitNs) / 1e6;
        return total / double(s.paints > 0 ? s.paints : 1);
    };
    double driftP95 = 1.0, driftDraw = 1.0;
    std::vector<double> segP95, segDraw;
    if (soak) {
        QElapsedTimer soakClock;
        soakClock.start();
        // A tenth of the soak: 45 minutes give segments of 270000 ms, or four and a half minutes.
        const qint64 segMs = std::max<qint64>(qint64(minutes * 60000 / 10), 1000);
        // This is the outer variable that tickOnce() reads to scale the injected stall, so it must
        // not be replaced by a loop-local one.
        for (segment = 1; segment <= 10; ++segment) {
            // Statistics and samples start afresh with each segment, so after the loop they
            // describe the tenth one alone, while misses keeps counting over the whole soak.
            chart->framePacing().resetPerfStats();
            samples.clear();
            QElapsedTimer seg;
            seg.start();
            while (seg.elapsed() < segMs)
                tickOnce(true, false);
            segP95.push_back(sortedPercentile(samples, 0.95));
            segDraw.push_back(drawPerPaint());
            write(QString::asprintf("soak seg %d/%d t=%llds n=%d p95=%.2fms draw=%.3fms/paint\n", segment, 10,
                                    (long long)(soakClock.elapsed() / 1000), int(samples.size()), segP95.back(),
                                    segDraw.back()));
        }
        // Compares the mean of segments 8 to 10 with that of segments 2 to 4, leaving out the
        // first as settling time. Means of 2.3 and 2.0 give 1.15. Too few segments or an early
        // mean of 0 give 1, meaning no drift.
        const auto drift = [](const std::vector<double>& v) {
            const int k = (10 - 1) / 3;
            if (v.size() < 4)
                return 1.0;
            double early = 0, late = 0;
            for (int i = 1; i <= k; ++i)
                early += v[std::size_t(i)];
            for (std::size_t i = v.size() - std::size_t(k); i < v.size(); ++i)
                late += v[i];
            return early > 0 ? (late / k) / (early / k) : 1.0;
        };
        driftP95 = drift(segP95);
        driftDraw = drift(segDraw);
    } else {
        for (int i = 0; i < 200; ++i)
            tickOnce(true, true);
    }

    const double p50 = sortedPercentile(samples, 0.5);
    const double p95 = sortedPercentile(samples, 0.95);
    const ChartFrameStats& s = chart->framePacing().perfStats();
    const double paints = double(s.paints > 0 ? s.paints : 1);
    const QString phases = QString::asprintf("paints=%llu geom=%.3f record=%.3f raster=%.3f blit=%.3f (mean ms/paint)",
                                             (unsigned long long)s.paints, s.geometryNs / 1e6 / paints,
                                             s.recordNs / 1e6 / paints, s.rasterNs / 1e6 / paints,
                                             s.blitNs / 1e6 / paints);
    const double draw = drawPerPaint();
    const int allowance = soak ? std::max(1, int(samples.size() / 1000)) : 0;
    bool pass = p95 <= budget && draw <= drawBudget && misses <= allowance;
    // The plain driftMax belongs to the drawing time; the latency has its own limit, driftMaxP95.
    // Values equal to a limit still pass.
    if (soak)
        pass = pass && driftP95 <= driftMaxP95 && driftDraw <= driftMax;
    const int n = int(samples.size());
    std::fprintf(stderr,
                 "tickglass: %s p50=%.2fms p95=%.2fms budget=%.1fms n=%d bars=%d dropped=%d/%d (%.3f%%) (feed push -> "
                 "chart paint)\n  draw=%.3fms/paint drawBudget=%.1f%s  %s\n",
                 pass ? "PASS" : "FAIL", p50, p95, budget, n, barCount, misses, allowance,
                 n > 0 ? misses * 100.0 / n : 0.0, draw, drawBudget, soak ? " [last segment]" : "",
                 qPrintable(phases));
    if (soak) {
        QStringList segs;
        for (std::size_t i = 0; i < segP95.size(); ++i)
            segs.append(QString::asprintf("%.1f/%.3f", segP95[i], segDraw[i]));
        double early = 0;
        for (int i = 1; i <= 3 && i < int(segDraw.size()); ++i)
            early += segDraw[std::size_t(i)] / 3;
        const double t = minutes / 10 / 60;
        // Solves for the steady growth r per hour that would just reach driftMax. With t hours per
        // segment, the middles of the early and late groups lie at 2.5 t and 8.5 t, so (early +
        // 8.5 t r) / (early + 2.5 t r) = driftMax. For 45 minutes, a limit of 1.15 and 2 ms early,
        // r is 0.3 / 0.421875, about 0.711 ms per hour. From a limit of 3.4 upwards the divisor is
        // no longer positive and 0 is printed.
        const double denominator = t * (8.5 - 2.5 * driftMax);
        const double sensitivity = denominator > 0 ? early * (driftMax - 1) / denominator : 0.0;
        std::fprintf(stderr,
                     "  soak %.0fmin: drift p95 x%.2f (max %.2f) draw x%.2f (max %.2f)  segs 2-4 vs 8-10  catches a "
                     "leak >= %.3f ms/hour  segs[p95/draw] %s\n",
                     minutes, driftP95, driftMaxP95, driftDraw, driftMax, sensitivity, qPrintable(segs.join(' ')));
    }
    write(QString::asprintf("%s p50=%.2f p95=%.2f budget=%.1f bars=%d dropped=%d draw=%.3fms/paint drawBudget=%.1f\n%s\n",
                            pass ? "PASS" : "FAIL", p50, p95, budget, barCount, misses, draw, drawBudget,
                            qPrintable(phases)));
    if (soak)
        write(QString::asprintf("soak %.1fmin drift_p95=%.3f drift_draw=%.3f driftMax=%.2f\n", minutes, driftP95,
                                driftDraw, driftMax));
    return pass ? 0 : 1;
}

} // namespace quorvane::switches
