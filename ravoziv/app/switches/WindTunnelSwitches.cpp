// The wind tunnel self-test switches; see WindTunnelSwitches.h.
#include "app/switches/WindTunnelSwitches.h"

#include "core/Theme.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"
#include "studies/Study.h"
#include "studies/StudyBench.h"
#include "studies/StudyManager.h"
#include "studies/StudyRegistry.h"
#include "studies/WindTunnel.h"
#include "taperesearch/WindTunnelWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPixmap>

#include <cmath>
#include <cstdio>
#include <limits>

namespace quorvane::switches {
namespace {

namespace tunnel = studies::tunnel;

// A line that reads three bars ahead: what the look-ahead check exists to catch.
class TunnelSwitchPeek final : public studies::Study {
public:
    // The same text has to be used when the study is registered and in the setup that asks for it.
    const char* typeId() const override { return "test.peek"; }
    const char* displayName() const override { return "Peek"; }
    int defaultTarget() const override { return 1; }
    std::vector<studies::InputSpec> inputs() const override { return {}; }
    // Fills the whole line on each call. Slots start as kNoValue, so the last three bars, which
    // have no bar three ahead, stay without a value.
    void compute(const studies::BarSeries& s, size_t, studies::StudyOutput& out) override {
        out.subgraphs.assign(1, studies::Subgraph{});
        out.subgraphs[0].name = "Peek";
        out.subgraphs[0].values.assign(s.count, studies::kNoValue);
        // Written as i + 3 < count because count - 3 would wrap round for an unsigned count below
        // 3. A series of two bars leaves the loop unentered.
        for (size_t i = 0; i + 3 < s.count; ++i)
            out.subgraphs[0].values[i] = s.bars[i + 3].close - s.bars[i].close;
    }
};

// Builds the same 25000 one-minute bars on each run from a fixed UTC start and two sine waves, so
// the firings found in them do not vary with the clock or with market data.
std::vector<studies::Bar> tunnelSeriesQ() {
    std::vector<studies::Bar> q;
    q.reserve(25000);
    int64_t t = QDateTime(QDate(2026, 6, 1), QTime(13, 30), Qt::UTC).toSecsSinceEpoch();
    double prev = 5000;
    for (int k = 0; k < 25000; ++k) {
        studies::Bar b;
        if (k > 0) {
            t += 60;
            // After 1380 bars, which is 23 hours, an extra hour is added. The step from bar 1379
            // to bar 1380 is 3660 seconds, a session break once in 24 hours.
            if (k % 1380 == 0)
                t += 3600;
        }
        // The waves make the RSI swing across its levels again and again, and the last term lifts
        // the price by about 25 points over the series.
        const double c = k == 0 ? 5000 : 5000 + 20 * std::sin(k / 40.0) + 5 * std::sin(k / 7.0) + 0.001 * k;
        b.time = t;
        b.open = k == 0 ? 5000 : prev;
        b.close = b.rawClose = c;
        // Each bar opens at the previous close and its range reaches a quarter point beyond open
        // and close, so high and low enclose both.
        b.high = k == 0 ? 5000.25 : std::max(b.open, c) + 0.25;
        b.low = k == 0 ? 4999.75 : std::min(b.open, c) - 0.25;
        b.volume = 100;
        b.buyVolume = 60;
        b.sellVolume = 40;
        prev = c;
        q.push_back(b);
    }
    return q;
}

// The setup finds its study by id, so studyId has to equal item.id, both 1 here. The 60 seconds
// per bar match the step of the generated series.
tunnel::Setup tunnelSetupU(const char* type) {
    tunnel::Setup u;
    studies::StudyConfigItem item;
    item.id = 1;
    item.typeId = type;
    u.config = {item};
    u.studyId = 1;
    u.line = 0;
    u.line2 = -1;
    u.tickSize = 0.25;
    u.boundaryHour = 0;
    u.barSeconds = 60;
    return u;
}

// The lists run in parallel with the config, one entry per study, and have to grow together if a
// second study is added. The session hour is a parameter because the test uses 0 and the picture
// uses 22.
studies::StudyBench tunnelBenchB(int sessionHour) {
    studies::StudyBench b;
    b.config = tunnelSetupU("rsi").config;
    b.labels = {"RSI(14)"};
    b.subgraphNames = {{"RSI"}};
    b.levelPrices = {{70, 50, 30}};
    b.priceUnits = {false};
    b.tickSize = 0.25;
    b.sessionHour = sessionHour;
    b.realBars = true;
    return b;
}

// The close rises one point per bar from 100, so a move over n bars is n points, and the range is
// half a point either side. The evaluation checks are worked out from these numbers.
std::vector<studies::Bar> tunnelC12() {
    std::vector<studies::Bar> c;
    for (int k = 0; k < 12; ++k) {
        studies::Bar b;
        b.time = 1000000 + 60 * k;
        b.open = b.close = b.rawClose = 100 + k;
        b.high = b.close + 0.5;
        b.low = b.close - 0.5;
        c.push_back(b);
    }
    return c;
}

} // namespace

// The core functions are checked first and the panel last, because the panel's firing count is
// compared with the one the core found on the same bars. The return value is the number of failed
// checks.
int runWindTunnelTest(const SelfTestRun& run) {
    const auto store = enterHarnessRun(run.app, QStringLiteral("windtunnel"), HarnessIsolation::TemporarySettings);
    int failures = 0;
    const auto check = [&failures](bool ok, const QString& label) {
        std::fprintf(stderr, "windtunnel: %s %s\n", ok ? "PASS" : "FAIL", qPrintable(label));
        if (!ok)
            ++failures;
    };
    const std::vector<studies::Bar> q = tunnelSeriesQ();
    // A fifth of 25000 bars is 5000, so the limit of 2000 applies: the line must be empty at bar
    // 1999 and have a value at bar 2000.
    const size_t lead = std::min<size_t>(q.size() / 5, 2000);
    const tunnel::Setup u = tunnelSetupU("rsi");
    const tunnel::Lines lines = tunnel::computeLines(u, q, nullptr, {});
    check(lines.error.empty() && lines.values.size() == q.size() && std::isnan(lines.values[lead - 1]) &&
              std::isfinite(lines.values[lead]) && lines.names == std::vector<std::string>{"RSI"},
          QStringLiteral("RSI over every bar after a %1-bar lead").arg(lead));

    studies::BarSeries series;
    // The series points into the vector's own storage, so q must neither change nor go away while
    // it is in use.
    series.bars = q.data();
    series.count = q.size();
    series.tickSize = 0.25;
    series.sessionHourUtc = 0;
    series.intervalSec = 60;
    const std::vector<studies::StudyComputed> onePass = studies::computeStudyOutputs(u.config, series);
    double maxDiff = 0;
    // Guards the indexing below. If either result has the wrong shape the loop is skipped and the
    // check fails.
    bool comparable = !onePass.empty() && !onePass[0].output.subgraphs.empty() &&
                      onePass[0].output.subgraphs[0].values.size() == q.size() && lines.values.size() == q.size();
    for (size_t i = lead; comparable && i < q.size(); ++i) {
        const double a = onePass[0].output.subgraphs[0].values[i], b = lines.values[i];
        // A value on one side alone counts as an infinite difference. Without this branch the
        // difference would be NaN, and std::max would drop it and hide the mismatch.
        if (std::isfinite(a) != std::isfinite(b))
            maxDiff = std::numeric_limits<double>::infinity();
        else if (std::isfinite(a))
            maxDiff = std::max(maxDiff, std::fabs(a - b));
    }
    check(comparable && maxDiff < 1e-6, QStringLiteral("three chunks equal one pass (max diff %1)").arg(maxDiff));

    tunnel::Spec above70;
    above70.trigger = 0;
    above70.level = 70;
    const std::vector<size_t> fired = tunnel::detect(lines, q, above70, lead);
    // Starts as false when nothing fired, so an empty result cannot pass for a correct one.
    bool real = !fired.empty();
    for (size_t i : fired)
        real = real && i >= 1 && lines.values[i - 1] <= 70 && lines.values[i] > 70;
    check(real, QStringLiteral("every firing is a real cross above 70 (%1 firings)").arg(fired.size()));
    const uint64_t look = tunnel::lookAhead(u, q, lines, fired, 20, nullptr);
    // One 64-bit result carries two counts: the low half is the firings tested, the high half
    // those that differed. Three of twenty would be (3 << 32) | 20.
    const uint32_t tested = uint32_t(look & 0xffffffffu), differed = uint32_t(look >> 32);
    // The lower bound on tested matters, since a check that sampled nothing would also report no
    // differences.
    check(differed == 0 && tested >= 10,
          QStringLiteral("RSI does not look ahead (%1 of %2 differed)").arg(differed).arg(tested));

    studies::StudyMeta peek;
    peek.typeId = "test.peek";
    peek.displayName = "Peek";
    peek.category = "Test";
    peek.factory = [] { return std::make_unique<TunnelSwitchPeek>(); };
    // Has to come before computeLines asks for "test.peek". The registry is process-wide, and peek
    // has been moved from after this line.
    studies::StudyRegistry::instance().registerStudy(std::move(peek), false);
    const tunnel::Setup up = tunnelSetupU("test.peek");
    const tunnel::Lines peekLines = tunnel::computeLines(up, q, nullptr, {});
    tunnel::Spec above0;
    above0.level = 0;
    const std::vector<size_t> peekFired = tunnel::detect(peekLines, q, above0, tunnel::warmup(q.size()));
    const uint64_t peekLook = tunnel::lookAhead(up, q, peekLines, peekFired, 20, nullptr);
    const uint32_t pt = uint32_t(peekLook & 0xffffffffu), pd = uint32_t(peekLook >> 32);
    // The value at bar i needs bar i + 3, so each sampled firing must differ. One that did not
    // would mean the look-ahead check misses real cases.
    check(!peekFired.empty() && pt >= 1 && pd == pt,
          QStringLiteral("a line that reads the future is caught at every sampled firing (%1 of %2)").arg(pd).arg(pt));

    const std::vector<studies::Bar> c12 = tunnelC12();
    // Puts each bar in hour 9, so the hour counts do not depend on a time zone.
    const auto hour9 = [](int64_t) { return 9; };
    const tunnel::Report r = tunnel::evaluate(c12, {2, 3}, true, 60, 0, hour9);
    // Firing at bar 2 gives 107 - 102 = 5 points at bar 7. The firing at bar 3 lies inside that
    // window, so it is not counted and n is 1.
    check(r.fired[0].n == 1 && std::fabs(r.fired[0].median - 5) < 1e-9 && std::fabs(r.fired[0].winRate - 1) < 1e-9,
          QStringLiteral("+5 bars = +5 points, and a firing inside the last one's window is not a second trial"));
    // From an entry at 102, the highest high up to bar 7 is 107.5, which gives 5.5. The lowest low
    // is 102.5, still above the entry, so the move against it comes out as -0.5.
    check(std::fabs(r.fired[0].mfe - 5.5) < 1e-9 && std::fabs(r.fired[0].mae + 0.5) < 1e-9,
          QStringLiteral("MFE +5.5, MAE -0.5 (never went against it)"));
    // Both firings stay in the list although just one counts as a trial. Fifteen bars after bar 2
    // would be bar 17, past the last bar 11, so that move is NaN and not zero.
    check(r.firings.size() == 2 && std::isnan(r.firings[0].move15) && r.hourCount[9] == 2,
          QStringLiteral("a horizon past the end is no move; both firings land in their hour"));
    // Bars 0 to 6 have a fifth bar after them within the twelve, which makes seven.
    check(r.all[0].n == 7 && std::fabs(r.all[0].winRate - 1) < 1e-9,
          QStringLiteral("all bars: the 7 with 5 bars after them"));
    const tunnel::Report shortRead = tunnel::evaluate(c12, {2}, false, 60, 0, hour9);
    check(std::fabs(shortRead.fired[0].median + 5) < 1e-9 && std::fabs(shortRead.fired[0].winRate) < 1e-9,
          QStringLiteral("read short, the same rise is -5"));
    std::vector<studies::Bar> broken = c12;
    // Moves bars 5 and later an hour on. The window from bar 2 to bar 7 then spans the break: the
    // firing is still listed, but without a move and outside the statistics.
    for (size_t i = 5; i < broken.size(); ++i)
        broken[i].time += 3600;
    const tunnel::Report gap = tunnel::evaluate(broken, {2}, true, 60, 0, hour9);
    check(gap.fired[0].n == 0 && gap.firings.size() == 1 && std::isnan(gap.firings[0].move5),
          QStringLiteral("a horizon across a session break is not a move"));
    double lo = 0, hi = 0;
    tunnel::wilson(50, 100, lo, hi);
    // The tolerance is tight enough to tell this interval from the plain normal one, which starts
    // near 0.402 for the same counts.
    check(std::fabs(lo - 0.4038) < 0.001 && std::fabs(hi - 0.5962) < 0.001,
          QStringLiteral("Wilson 95% for 50 of 100 = %1 to %2").arg(lo).arg(hi));
    tunnel::Dist result;
    result.n = 100;
    result.ciLow = 0.5;
    result.ciHigh = 1.5;
    result.mean = 1.0;
    tunnel::Dist base;
    base.n = 1000;
    int verdicts[4];
    const double baseMeans[3] = {0.1, 2.0, 1.0};
    for (int i = 0; i < 3; ++i) {
        base.mean = baseMeans[i];
        // The result's range is 0.5 to 1.5. A base mean of 0.1 lies below it and gives 1, 2.0 lies
        // above it and gives 2, and 1.0 lies inside and gives 3.
        verdicts[i] = tunnel::verdictOf(result, base);
    }
    // The same figures that gave verdict 1, with ten trials instead of a hundred, must now give 0:
    // the sample size goes before the range.
    result.n = 10;
    base.mean = 0.1;
    verdicts[3] = tunnel::verdictOf(result, base);
    check(
        verdicts[0] == 1 && verdicts[1] == 2 && verdicts[2] == 3 && verdicts[3] == 0,
        QStringLiteral("the verdict is on the mean move: better / worse only outside its range; under 30 is too few"));
    std::vector<studies::Bar> flat;
    for (int k = 0; k < 400; ++k) {
        studies::Bar b;
        b.time = 60 * k;
        b.open = b.high = b.low = b.close = b.rawClose = 100;
        flat.push_back(b);
    }
    std::vector<size_t> every6;
    for (int c = 0; c < 60; ++c) {
        // Firings are six bars apart and each is followed by its five outcome bars, so no window
        // reaches the next firing.
        every6.push_back(size_t(6 * c));
        for (int j = 1; j <= 5; ++j) {
            studies::Bar& b = flat[size_t(6 * c + j)];
            // Three groups in five gain 0.25 and two lose 1.0. That is 60% winners with a mean of
            // 0.6 * 0.25 - 0.4 * 1.0 = -0.25, so the win rate and the mean point in opposite
            // directions.
            b.open = b.high = b.low = b.close = b.rawClose = c % 5 < 3 ? 100.25 : 99.0;
        }
    }
    const tunnel::Report winners = tunnel::evaluate(flat, every6, true, 60, 0, [](int64_t) { return 3; });
    check(winners.fired[0].winRate > 0.55 && winners.fired[0].mean < 0 &&
              tunnel::verdictOf(winners.fired[0], winners.all[0]) != 1,
          QStringLiteral("60% winners that lose points on average are not called better (mean %1)")
              .arg(winners.fired[0].mean));
    const std::vector<double> X{1, 3}, Y{2, 2}, Z{std::nan(""), 5}, W{0, 5}, V{5, 5};
    std::vector<studies::Bar> two(2);
    two[0].close = 1;
    two[1].close = 3;
    // Asks about bar 1 with bar 0 as the one before, at level 2. The closes go from 1 to 3, which
    // is what kinds 4 and 5 compare with the flat line Y.
    const auto fires = [&](int kind, const std::vector<double>& a, const std::vector<double>& b) {
        tunnel::Spec s;
        s.trigger = kind;
        s.level = 2;
        return tunnel::firesAt(a, b, two, 1, s);
    };
    // X rises from 1 to 3, so it crosses the level and Y upwards and the downward kinds stay
    // quiet. Kind 6 fires when a value follows NaN or zero, as in Z and W, and not when the line
    // already had one, as in V.
    check(fires(0, X, {}) && !fires(1, X, {}) && fires(2, X, Y) && !fires(3, X, Y) && fires(4, Y, {}) &&
              !fires(5, Y, {}) && fires(6, Z, {}) && fires(6, W, {}) && !fires(6, V, {}),
          QStringLiteral("each trigger fires on its own shape and not on the others"));
    std::vector<studies::Bar> climb;
    for (int k = 0; k < 200; ++k) {
        studies::Bar b;
        b.time = 60 * k;
        b.close = 7500 + 0.5 * k;
        climb.push_back(b);
    }
    // Two stray bars stand next to each other and agree within a point, so comparing each bar with
    // the one just before it would let the second through. The third stands alone.
    climb[50].close = 6250;
    climb[51].close = 6251;
    climb[120].close = 6300;
    const size_t dropped = tunnel::dropForeignBars(climb, 0.02);
    // Removal shifts the rest down: index 50 now holds what was bar 52, with a close of 7526.
    check(dropped == 3 && climb.size() == 197 && climb[50].close > 7000,
          QStringLiteral("three foreign bars left out, the climb kept (%1 dropped)").arg(dropped));
    std::vector<studies::Bar> candles(2);
    candles[0].open = 10, candles[0].high = 12, candles[0].low = 9, candles[0].close = 11;
    candles[1].open = 11, candles[1].high = 13, candles[1].low = 10, candles[1].close = 12;
    const std::vector<studies::Bar> ha = tunnel::heikinAshi(candles);
    // The second close is (11 + 13 + 10 + 12) / 4 = 11.5 and the open is the middle of the first
    // averaged candle, 10.5. The real close of 12 has to remain in rawClose.
    check(ha.size() == 2 && ha[1].open == 10.5 && ha[1].high == 13 && ha[1].low == 10 && ha[1].close == 11.5 &&
              ha[1].rawClose == 12,
          QStringLiteral("Heikin-Ashi candles keep the real close"));

    applyTheme(Theme::Dark);
    WindTunnelWindow panel;
    panel.resize(760, 760);
    panel.setBenchForTest(tunnelBenchB(0), 1, QStringLiteral("ES"), QStringLiteral("1m"));
    panel.setBarsForTest(q);
    // Trigger 0 at level 70 on the same bars as above, so the panel has to arrive at the same
    // number of firings as the core.
    panel.setSpecForTest(0, 0, 70, -1, true);
    panel.run();
    // The study runs on the pool, as on any start; its outcome lands on a later turn.
    QElapsedTimer computing;
    computing.start();
    // The outcome arrives through the event loop, so blocking here would keep the state at
    // Computing. After 120 seconds the loop gives up and the next check reports what the panel
    // shows.
    while (panel.state() == WindTunnelWindow::Computing && computing.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    check(panel.firingsForTest() == int(fired.size()),
          QStringLiteral("the panel finds the core's firings (%1 vs %2, '%3')")
              .arg(panel.firingsForTest())
              .arg(fired.size())
              .arg(panel.statusText()));
    check(!panel.verdictForTest().isEmpty() && panel.lookAheadDifferedForTest() == 0,
          QStringLiteral("a verdict (%1) and a clean look-ahead check").arg(panel.verdictForTest()));
    QString symbol;
    qint64 from = 0, to = 0;
    QObject::connect(&panel, &WindTunnelWindow::replayRequested, &panel,
                     [&](const QString& s, qint64 f, qint64 t, const QString&) {
                         symbol = s;
                         from = f;
                         to = t;
                     });
    // The film ends at "now" at the latest; the fixture's day lies well before it.
    check(panel.replayFiring(0) && symbol == QLatin1String("ES") && to - from == 5460000,
          QStringLiteral("a firing films the half hour before its close and the hour after"));
    WindTunnelWindow daily;
    daily.setBenchForTest(tunnelBenchB(0), 1, QStringLiteral("ES"), QStringLiteral("1d"));
    daily.setBarsForTest(q);
    daily.run();
    // No waiting is needed: the refusal has to be there when run() returns, with -1 for no result
    // and a text that names the usable bar sizes.
    check(daily.firingsForTest() == -1 && daily.errorText().contains(QLatin1String("1m, 5m")),
          QStringLiteral("a daily chart is refused with the reason (got '%1')").arg(daily.errorText()));
    if (run.value.toLower().endsWith(QLatin1String(".png"))) {
        panel.show();
        // A few turns of the event loop let the shown window lay itself out and paint before it is
        // pictured.
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        if (!panel.grab().save(run.value, "PNG"))
            check(false, QStringLiteral("could not write %1").arg(run.value));
    }
    std::fprintf(stderr, "windtunnel: %s (%d failure(s))\n", failures == 0 ? "PASSED" : "FAILED", failures);
    return failures;
}

// Unlike the test above, this run gives the panel no bars of its own, so the result depends on
// what the panel can load. Symbol, bar size and level can each be set from the environment.
int runWindTunnelShot(const SelfTestRun& run) {
    const auto store = enterHarnessRun(run.app, QStringLiteral("windtunnelshot"), HarnessIsolation::TemporarySettings);
    applyTheme(Theme::Dark);
    const QString symbol = qEnvironmentVariableIsSet("QUORVANE_WINDTUNNELSHOT_SYMBOL")
                               ? qEnvironmentVariable("QUORVANE_WINDTUNNELSHOT_SYMBOL")
                               : QStringLiteral("ES");
    const QString tf = qEnvironmentVariableIsSet("QUORVANE_WINDTUNNELSHOT_TF")
                           ? qEnvironmentVariable("QUORVANE_WINDTUNNELSHOT_TF")
                           : QStringLiteral("1m");
    const double level = qEnvironmentVariableIsSet("QUORVANE_WINDTUNNELSHOT_LEVEL")
                             ? qEnvironmentVariable("QUORVANE_WINDTUNNELSHOT_LEVEL").toDouble()
                             : 70.0;
    WindTunnelWindow panel;
    panel.resize(760, 780);
    panel.setBenchForTest(tunnelBenchB(22), 1, symbol, tf);
    // The last argument follows from the level: 30 passes true, while the default of 70 passes
    // false.
    panel.setSpecForTest(0, 0, level, -1, level < 50);
    panel.show();
    panel.run();
    QElapsedTimer timer;
    timer.start();
    // The firing count is negative until there is a result. The wait also ends when the panel says
    // it has no answer or after 240 seconds; the count then stays negative and the run is reported
    // as FAIL.
    while (panel.firingsForTest() < 0) {
        if (panel.statusText().startsWith(QLatin1String("NO ANSWER")) || timer.elapsed() > 240000)
            break;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // Read before the painting turns, so the reported time covers the wait for the answer and not
    // the picture.
    const qint64 ms = timer.elapsed();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    // The picture is saved even when no result came, so a failed run still shows what the panel
    // said.
    const bool saved = panel.grab().save(run.value, "PNG");
    if (!saved)
        std::fprintf(stderr, "windtunnelshot: FAIL could not write %s\n", qPrintable(run.value));
    const int firings = panel.firingsForTest();
    // A verdict or a look-ahead finding is printed but does not decide the outcome. Zero firings
    // is a valid result.
    const bool ok = firings >= 0 && saved;
    const QString message = panel.state() == WindTunnelWindow::NoAnswer ? panel.errorText() : panel.statusText();
    std::fprintf(stderr, "windtunnelshot: %s firings=%d verdict=%s lookahead=%d msg='%s' (%lld ms)\n",
                 ok ? "PASS" : "FAIL", firings, qPrintable(panel.verdictForTest()),
                 panel.lookAheadDifferedForTest() > 0 ? 1 : 0, qPrintable(message), static_cast<long long>(ms));
    return ok ? 0 : 1;
}

} // namespace quorvane::switches
