// The gamma and level-alert switches; see GammaSwitches.h. Both run without any network; the
// shot keeps its settings in a temporary folder.
#include "app/switches/GammaSwitches.h"
#include "app/switches/ChartShotReady.h"

#include "chart/OwnedChart.h"
#include "chart/ChartGexData.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartSeries.h"
#include "chart/ChartStudies.h"
#include "chart/ChartTheme.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/EngineHandle.h"
#include "levels/alerts/LevelAlertRules.h"
#include "options/gex/GammaAlertRules.h"
#include "selftest/FixedClock.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"
#include "studies/StudyTypes.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>

#include <cmath>
#include <cstdio>
#include <random>

namespace quorvane::switches {

// Renders charts off screen to image files and checks the level-alert tag and orphan rules, each
// run reporting to stderr and returning 0 on success. The two chart runs share one path: enter the
// harness sandbox, put bars into the shared SnapshotStore, build an engine and a chart on it, set
// the chart layers, pump the event loop, then grab the widget. Store data goes in before the chart
// exists, and events are pumped after layer changes so that the grab sees their effect. One run
// draws its bars from a seeded generator, while the other takes its input from files and options
// named in environment variables. The alert checks use neither chart nor store, just literal notes
// and a small list of levels.
QByteArray fixedEsBarsJson(bool withBuyVolume) {
    // One engine feeds every draw, so the order and number of draws decide the whole series.
    // Moving, adding or removing a draw changes the bars after it. The engine's sequence is set by
    // the C++ standard but the distributions' algorithms are not, so the same seed repeats exactly
    // only with the same standard library.
    std::mt19937 rng(20240817);
    std::normal_distribution<double> N(0.0, 1.0);
    std::uniform_real_distribution<double> U(0.0, 1.0);
    double c = 5300, g = 1.5;
    QJsonArray bars;
    for (int i = 0; i < 140; ++i) {
        const double z1 = N(rng);
        const double u1 = U(rng);
        // The bar size g is pulled 5% of the way back to 1.5 on each bar and then pushed up by a
        // non-negative shock. From g = 3.5 with z1 = 0.5 it becomes 3.5 - 0.1 + 0.06 = 3.46.
        g = g + 0.05 * (1.5 - g) + 0.12 * std::fabs(z1);
        // About one bar in twenty jumps by 2.2, and the pull above then fades the jump over later
        // bars, so large bars come in clusters. The cap of 6.5 limits jumps that pile up.
        if (u1 < 0.05)
            g += 2.2;
        g = std::min(g, 6.5);
        const double z2 = N(rng);
        // Multiplying by 4, rounding and taking a quarter snaps the price to a 0.25 grid: 5301.13
        // gives 21204.52, then 21205, then 5301.25. The 0.018 term draws the price back to 5300;
        // at c = 5350 it takes off 0.9.
        const double close = 0.25 * std::round(4 * (c + g * z2 - 0.018 * (c - 5300)));
        const double z3 = N(rng);
        const double z4 = N(rng);
        const double open = c;
        // Open and close are already on the 0.25 grid and the added wick is never negative, so
        // rounding cannot bring the high below either of them. The low mirrors this.
        const double high = 0.25 * std::round(4 * (std::max(open, close) + 0.65 * g * std::fabs(z3)));
        const double low = 0.25 * std::round(4 * (std::min(open, close) - 0.65 * g * std::fabs(z4)));
        const double u2 = U(rng);
        const double volume = std::round(650 + 240 * (high - low) + 700 * u2);
        QJsonObject bar{{"time", 1700000000000.0 + 60000.0 * i},
                        {"open", open},
                        {"high", high},
                        {"low", low},
                        {"close", close},
                        {"volume", volume}};
        // The extra draw happens only with the flag set, so the two variants agree on the first
        // bar's prices and volume but run on different random numbers from the second bar on. Buy
        // volume falls between roughly 35% and 65% of the bar's volume.
        if (withBuyVolume) {
            const double u3 = U(rng);
            bar.insert("buyVolume", std::round(volume * (0.35 + 0.3 * u3)));
        }
        bars.append(bar);
        // The next bar opens at this close, so the series has no gaps between bars.
        c = close;
    }
    return QJsonDocument(QJsonObject{{"ohlc", bars}}).toJson(QJsonDocument::Compact);
}

int runGexShot(const SelfTestRun& run) {
    // Held in a local declared before the engine and chart, so it is destroyed after both of them.
    const auto store = enterHarnessRun(run.app, QStringLiteral("gexshot"), HarnessIsolation::TemporarySettings);
    const QString path = run.value;
    SnapshotStore::instance().ingestChartJson(QStringLiteral("ES"), QStringLiteral("tpo"), fixedEsBarsJson(false));
    EngineHandle engine;
    const OwnedChart chart(&engine);
    // With this attribute show() still lays out and polishes the widget but puts no window on the
    // screen. It has to be set before show().
    chart.widget()->setAttribute(Qt::WA_DontShowOnScreen);
    chart.widget()->resize(1440, 860);
    chart.widget()->show();
    // A fixed number of passes lets queued layout and paint work run. It waits for no particular
    // condition.
    for (int i = 0; i < 12; ++i)
        QApplication::processEvents();
    chartShotReady(*chart);
    // The test is for presence, so a variable set to empty text also takes this branch. The levels
    // are cleared here so that the status is set with none in place.
    if (qEnvironmentVariableIsSet("QUORVANE_GEXSHOT_STATUS")) {
        chart->layers().get<ChartGexData>().setLevels({});
        chart->layers().get<ChartGexData>().setStatus(qEnvironmentVariable("QUORVANE_GEXSHOT_STATUS"));
    } else {
        // Each entry is price, label and kind. The last two repeat the call and put wall at 5460
        // and 5150, far outside the 5281 to 5324 span of the first five.
        chart->layers().get<ChartGexData>().setLevels({{5324, QStringLiteral("CALL WALL"), 0},
                                                       {5314, QStringLiteral("VOL TRG"), 4},
                                                       {5303, QStringLiteral("GEX FLIP"), 2},
                                                       {5293, QStringLiteral("MAX PAIN"), 3},
                                                       {5281, QStringLiteral("PUT WALL"), 1},
                                                       {5460, QStringLiteral("CALL WALL"), 0},
                                                       {5150, QStringLiteral("PUT WALL"), 1}});
    }
    for (int i = 0; i < 8; ++i)
        QApplication::processEvents();
    // An empty path stops the expression before the grab and counts as a failure. QImage picks the
    // file format from the path's suffix.
    const bool saved = !path.isEmpty() && chart.widget()->grab().toImage().save(path);
    std::fprintf(stderr, "gexshot: %s -> %s (5 GEX levels)\n", saved ? "saved" : "FAILED", qPrintable(path));
    return saved ? 0 : 1;
}

int runLevelAlertTest(const SelfTestRun&) {
    int failures = 0;
    // Prints a line for each check and counts failures through the captured reference, so one
    // failed check does not stop the ones after it.
    const auto check = [&failures](bool ok, const char* label) {
        std::fprintf(stderr, "levelalert: %s %s\n", ok ? "PASS" : "FAIL", label);
        failures += ok ? 0 : 1;
    };
    check(levelAlertIdFromNote(levelAlertTag(42)) == 42, "roundtrip-42");
    check(levelAlertIdFromNote(levelAlertTag(1)) == 1, "roundtrip-1");
    // This is 2^53 + 1, the first positive integer a double cannot hold. An id that passed through
    // a double, as JSON numbers often do, would come back as 9007199254740992 and fail the check.
    const int64_t large = 9007199254740993LL;
    check(levelAlertIdFromNote(levelAlertTag(large)) == large, "roundtrip-large-id");
    // Pins the literal text of the tag. The round trips above would still pass if writer and
    // reader both changed their format together, though notes already stored would then no longer
    // be read.
    check(levelAlertIdFromNote(QStringLiteral("level:777")) == 777, "level:777->777");
    check(levelAlertIdFromNote(QStringLiteral("watching VAH break")) == -1,
          "free-text->-1 (never delete a user alert)");
    // From here on the notes are malformed in different ways: nothing, a prefix alone, zero, a
    // negative, letters and a near-miss prefix. All must give -1, so a usable id is a positive
    // number right after "level:".
    check(levelAlertIdFromNote(QString()) == -1, "empty->-1");
    check(levelAlertIdFromNote(QStringLiteral("level:")) == -1, "no-id->-1");
    check(levelAlertIdFromNote(QStringLiteral("level:0")) == -1, "id0->-1");
    check(levelAlertIdFromNote(QStringLiteral("level:-3")) == -1, "neg->-1");
    check(levelAlertIdFromNote(QStringLiteral("level:abc")) == -1, "nan->-1");
    check(levelAlertIdFromNote(QStringLiteral("levels:5")) == -1, "wrong-prefix->-1");
    LevelObject a, b;
    a.id = 10;
    a.symbol = QStringLiteral("ES");
    b.id = 20;
    b.symbol = QStringLiteral("ES");
    const QList<LevelObject> levels = {a, b};
    // An id counts as orphaned only when it is positive, the flag is true, the list is non-empty
    // and the id is not in it. Id 99 meets all four in the next check, and each check after that
    // breaks at least one.
    check(!levelAlertIsOrphaned(10, levels, true), "existing-level-alert-survives");
    check(levelAlertIsOrphaned(99, levels, true), "removed-among-others->retired");
    check(!levelAlertIsOrphaned(99, {}, true), "empty-store->retires-nothing (false-empty guard)");
    check(!levelAlertIsOrphaned(99, levels, false), "unavailable-store->retires-nothing");
    check(!levelAlertIsOrphaned(99, {}, false), "unavailable-and-empty->retires-nothing");
    check(!levelAlertIsOrphaned(0, levels, true), "id0->never-orphan");
    std::fprintf(stderr, "levelalert: %s (%d failure(s))\n", failures == 0 ? "ALL PASS" : "FAILED", failures);
    return failures;
}

namespace {

// An unset option, a file that cannot be opened and an empty file all give the same empty array,
// which callers treat as "not supplied".
QByteArray chartShotFile(const char* option) {
    const QString path = qEnvironmentVariable(option);
    if (path.isEmpty())
        return {};
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Text that does not parse, or whose root is not an array, gives an empty array, so loops over the
// result simply do not run.
QJsonArray chartShotArray(const char* option) { return QJsonDocument::fromJson(chartShotFile(option)).array(); }

// Surrounding blanks are accepted and negatives pass through, but unreadable text gives 0, just
// like an unset option. Callers for which 0 is a real choice therefore test for presence first.
int chartShotInt(const char* option) {
    bool ok = false;
    const int v = qEnvironmentVariable(option).trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

void chartShotPump(int times) {
    for (int i = 0; i < times; ++i)
        QApplication::processEvents();
}

} // namespace

int runChartV3Shot(const SelfTestRun& run) {
    const auto store = enterHarnessRun(run.app, QStringLiteral("chartv3shot"), HarnessIsolation::TemporarySettings);
    // Set before the engine and chart are built, and put back to 0 just before the return. An
    // early return added in between would leave the fixed time in place.
    fixedNowMsRef() = 1719705600000LL;
    const QString out = run.value;
    const QString tf = qEnvironmentVariable("QUORVANE_CHARTV3SHOT_TF");
    EngineHandle engine;
    const QByteArray payload = chartShotFile("QUORVANE_CHARTV3SHOT_JSON");
    // The bars are filed under the requested timeframe, or "tpo" when none is given. The same text
    // goes to setTimeframe further down, so the chart asks for the key used here.
    if (!payload.isEmpty())
        SnapshotStore::instance().ingestChartJson(QStringLiteral("ES"), tf.isEmpty() ? QStringLiteral("tpo") : tf,
                                                  payload);
    const QByteArray chain = chartShotFile("QUORVANE_CHARTV3SHOT_CHAIN");
    if (!chain.isEmpty())
        SnapshotStore::instance().ingestOptionsChainJson(QStringLiteral("SPY"), chain);

    const OwnedChart chart(&engine);
    chart.widget()->setAttribute(Qt::WA_DontShowOnScreen);
    QSize size(1440, 860);
    const QStringList dims = qEnvironmentVariable("QUORVANE_CHARTV3SHOT_SIZE").split(QLatin1Char('x'));
    // Both parts must be positive numbers: "1200x700" is used, while "1200x" or "ax700" keeps the
    // default size.
    if (dims.size() == 2 && dims[0].toInt() > 0 && dims[1].toInt() > 0)
        size = QSize(dims[0].toInt(), dims[1].toInt());
    chart.widget()->resize(size);
    if (qEnvironmentVariableIsSet("QUORVANE_CHARTV3SHOT_CANDLESTYLE")) {
        const int style = chartShotInt("QUORVANE_CHARTV3SHOT_CANDLESTYLE");
        // The range is checked before the cast, so 4 or -1 leaves the style as it was. Unreadable
        // text reads as 0 and selects style 0.
        if (style >= 0 && style <= 3)
            chart->series().setCandleStyle(ChartCandleStyle(style));
    }
    if (const QString theme = qEnvironmentVariable("QUORVANE_CHARTV3SHOT_THEME"); !theme.isEmpty()) {
        // The text is tried as a preset id first and as a file path second. If neither gives a
        // theme, a message is printed and the run goes on with the chart's current theme, without
        // affecting the result.
        std::optional<ChartTheme> t = ChartTheme::preset(theme);
        if (!t) {
            QFile f(theme);
            if (f.open(QIODevice::ReadOnly)) {
                const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
                if (doc.isObject())
                    t = ChartTheme::fromJson(doc.object());
            }
        }
        if (t)
            chart->setChartTheme(*t);
        else
            std::fprintf(stderr, "chartv3shot: unknown theme '%s' (preset id or .quorvtheme path)\n",
                         qPrintable(theme));
    }
    const bool studyList = qEnvironmentVariableIsSet("QUORVANE_CHARTV3SHOT_STUDY");
    // A chain adds the greeks study by default, unless a payoff or an explicit study list is asked
    // for.
    if (!chain.isEmpty() && !qEnvironmentVariableIsSet("QUORVANE_CHARTV3SHOT_PAYOFF") && !studyList)
        chart->studies().addStudy(QStringLiteral("greeks"));
    if (qEnvironmentVariableIsSet("QUORVANE_CHARTV3SHOT_SIGMA"))
        chart->studies().addStudy(QStringLiteral("sigma"));
    if (qEnvironmentVariableIsSet("QUORVANE_CHARTV3SHOT_PAYOFF")) {
        const int v = chartShotInt("QUORVANE_CHARTV3SHOT_PAYOFF");
        // Option values start at 1 and the study input at 0: 1 gives 0, 2 gives 1 and 3 gives 2.
        // Zero, negatives and unreadable text also give 0.
        chart->studies().setStudyInput(chart->studies().addStudy(QStringLiteral("payoff")), "structure",
                                       studies::InputValue::ofInt(v < 2 ? 0 : v - 1));
    }
    if (qEnvironmentVariableIsSet("QUORVANE_CHARTV3SHOT_CONE"))
        chart->studies().addStudy(QStringLiteral("cone"));
    if (studyList) {
        for (const QString& raw : qEnvironmentVariable("QUORVANE_CHARTV3SHOT_STUDY").split(QLatin1Char(','))) {
            const QString id = raw.trimmed();
            if (id.isEmpty())
                continue;
            const uint64_t handle = chart->studies().addStudy(id);
            // One value serves the whole list, under the input name each study uses. With
            // "algocone, sigma" and 2, algocone gets model 2 and sigma is added unchanged.
            if (qEnvironmentVariableIsSet("QUORVANE_CHARTV3SHOT_STRUCT")) {
                const auto value = studies::InputValue::ofInt(chartShotInt("QUORVANE_CHARTV3SHOT_STRUCT"));
                if (id == QLatin1String("algocone"))
                    chart->studies().setStudyInput(handle, "model", value);
                else if (id == QLatin1String("payoff") || id == QLatin1String("vegacone") ||
                         id == QLatin1String("deltacone"))
                    chart->studies().setStudyInput(handle, "structure", value);
            }
        }
    }
    if (qEnvironmentVariableIsSet("QUORVANE_CHARTV3SHOT_RR"))
        chart->studies().setStudyInput(
            chart->studies().addStudy(QStringLiteral("rr")), "dir",
            studies::InputValue::ofInt(chartShotInt("QUORVANE_CHARTV3SHOT_RR") == 2 ? 1 : 0));
    if (!tf.isEmpty())
        chart->setTimeframe(tf);
    const double tick = qEnvironmentVariable("QUORVANE_CHARTV3SHOT_TICK").toDouble();
    // Unset or unreadable text converts to 0, so no trade is sent.
    if (tick > 0)
        chart->setLastTrade(QStringLiteral("ES"), tick, 2, true);
    chart.widget()->show();
    chartShotPump(12);

    QList<RavozivGexLevel> levels;
    for (const QJsonValue& v : chartShotArray("QUORVANE_CHARTV3SHOT_GEX")) {
        const QJsonObject o = v.toObject();
        // Missing fields become 0 or empty text, and unlike the strikes below, no entry is
        // dropped.
        levels.append({o.value("price").toDouble(), o.value("label").toString(), o.value("kind").toInt()});
    }
    if (!levels.isEmpty()) {
        chart->layers().get<ChartGexData>().setLevels(levels);
        chartShotPump(6);
    }
    QList<GexStrike> strikes;
    for (const QJsonValue& v : chartShotArray("QUORVANE_CHARTV3SHOT_GEXSTRIKES")) {
        const QJsonObject o = v.toObject();
        GexStrike s;
        s.strike = o.value("strike").toDouble();
        s.callGex = o.value("call_gex").toDouble();
        s.putGex = o.value("put_gex").toDouble();
        s.netGex = o.value("net_gex").toDouble();
        s.callGexVol = o.value("call_gex_vol").toDouble();
        s.putGexVol = o.value("put_gex_vol").toDouble();
        // A missing or non-numeric strike reads as 0, so this also drops malformed entries.
        if (s.strike > 0)
            strikes.append(s);
    }
    if (!strikes.isEmpty()) {
        chart->layers().get<ChartGexData>().setStrikes(strikes);
        // The ladder position is applied only when at least one strike was accepted.
        if (qEnvironmentVariableIsSet("QUORVANE_CHARTV3SHOT_GEXPOS"))
            chart->layers().get<ChartGexData>().setLadderPos(chartShotInt("QUORVANE_CHARTV3SHOT_GEXPOS"));
        chartShotPump(6);
    }
    QList<QPointF> tops;
    for (const QJsonValue& v : chartShotArray("QUORVANE_CHARTV3SHOT_GEXTOP")) {
        const QJsonObject o = v.toObject();
        if (o.value("strike").toDouble() > 0)
            tops.append(QPointF(o.value("strike").toDouble(), o.value("gamma").toDouble()));
    }
    if (!tops.isEmpty()) {
        chart->layers().get<ChartGexData>().setTopStrikes(tops);
        chartShotPump(6);
    }
    // Only the regime is filled in, and the summary's other fields keep their defaults. A variable
    // set to empty text still sends a summary.
    if (qEnvironmentVariableIsSet("QUORVANE_CHARTV3SHOT_GEXREGIME")) {
        GexSummary summary;
        summary.regime = qEnvironmentVariable("QUORVANE_CHARTV3SHOT_GEXREGIME");
        chart->layers().get<ChartGexData>().setSummary(summary);
        chartShotPump(6);
    }
    QList<GexPriorWindow> priors;
    for (const QJsonValue& v : chartShotArray("QUORVANE_CHARTV3SHOT_GEXPRIORS")) {
        const QJsonObject o = v.toObject();
        GexPriorWindow w;
        w.windowMin = o.value("window_min").toInt();
        for (const QJsonValue& pv : o.value("strikes").toArray()) {
            const QJsonArray pair = pv.toArray();
            // Keeps pairs of two real numbers with a positive strike. From [[5300, 1.5], ["5310",
            // 2], [0, 3]] only the first survives, and a window left with no pairs is dropped.
            if (pair.size() == 2 && pair[0].isDouble() && pair[1].isDouble() && pair[0].toDouble() > 0)
                w.strikes.append({pair[0].toDouble(), pair[1].toDouble()});
        }
        if (!w.strikes.isEmpty())
            priors.append(w);
    }
    if (!priors.isEmpty()) {
        chart->layers().get<ChartGexData>().setPriors(priors);
        chartShotPump(6);
    }
    const QStringList hover = qEnvironmentVariable("QUORVANE_CHARTV3SHOT_HOVER").split(QLatin1Char(','));
    // Splitting an unset variable gives one empty part, so the hover is skipped. It comes after
    // the layers are filled, so the pointer meets the final chart.
    if (hover.size() == 2) {
        const QPointF at(hover[0].toDouble(), hover[1].toDouble());
        QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier,
                         QPointingDevice::primaryPointingDevice());
        // sendEvent delivers the move before it returns, and the pumping after it lets any repaint
        // it queued run before the grab.
        QApplication::sendEvent(chart.widget(), &move);
        chartShotPump(2);
    }
    // The interaction gates need machinery this build does not have yet: asking for one is a
    // failure, never a silent pass.
    int gateFailures = 0;
    // A requested gate does not stop the run: the picture is still saved and its own line printed,
    // but the result becomes 1.
    for (const char* gate :
         {"QUORVANE_CHARTV3SHOT_ZOOMCYCLE", "QUORVANE_CHARTV3SHOT_CLICKSTORM", "QUORVANE_CHARTV3SHOT_ALERTMENU",
          "QUORVANE_CHARTV3SHOT_CLEARALL", "QUORVANE_CHARTV3SHOT_GESTUREGATE", "QUORVANE_CHARTV3SHOT_DRAWINGGATE",
          "QUORVANE_CHARTV3SHOT_EXPORT"}) {
        if (!qEnvironmentVariableIsSet(gate))
            continue;
        std::fprintf(stderr, "chartv3shot: gate %s FAIL not built\n", gate);
        ++gateFailures;
    }
    const bool saved = !out.isEmpty() && chart.widget()->grab().toImage().save(out);
    std::fprintf(stderr, "chartv3shot: %s -> %s\n", saved ? "saved" : "FAILED", qPrintable(out));
    fixedNowMsRef() = 0;
    return gateFailures > 0 || !saved ? 1 : 0;
}

} // namespace quorvane::switches
