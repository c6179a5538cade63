// The bar windows of the local analytics over the engine's real bar registry, bars held under the
// FNV-1a id of each symbol: the stat-arb scanner, the beta tracker, the walk-forward test and the
// risk parity split; hidden and skipped legs, flashes, clicks, refusals, pictures, and the
// walk-forward's words in the trader's language.
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "LocaleScope.h"
#include "AnalyticsTestKit.h"
#include "MachineClock.h"
#include "PaintedCaptionFit.h"
#include "PaintedPlaces.h"
#include "analytics/BetaTrackerWindow.h"
#include "analytics/RiskParityWindow.h"
#include "ReadingOrder.h"
#include "analytics/StatArbScannerWindow.h"
#include "analytics/WalkForwardWindow.h"
#include "analytics/barstats.h"
#include "market/SessionClock.h"
#include "core/Theme.h"
#include "core/numtext.h"
#include "core/Translation.h"
#include "engine_bridge/EngineError.h"
#include "render/tests/TextRecorder.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quorvane::analyticstest;

namespace {

class BarAnalytics : public AnalyticsTest {
protected:
    // NQ follows ES with a mean-reverting spread.
    void ingestPair(int days = 140, double nqShift = 0.0) {
        const std::vector<double> es = walk(days, 5000.0, 0.01, 11);
        std::vector<double> nq;
        double s = 0.0;
        unsigned seed = 5;
        for (double c : es) {
            seed = seed * 1664525u + 1013904223u;
            s = 0.7 * s + (double((seed >> 9) & 0xfff) / 4095.0 - 0.5) * 60.0;
            nq.push_back(0.25 * c + 400.0 + s);
        }
        nq.back() += nqShift;
        ingest(QStringLiteral("ES"), dailyBars(es));
        ingest(QStringLiteral("NQ"), dailyBars(nq));
    }
    static void click(QWidget& w, int y, Qt::MouseButton button = Qt::LeftButton) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(40, y), QPointF(40, y), button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &press);
    }
};

// ---- stat-arb ----

TEST_F(BarAnalytics, ScannerRowsHiddenAndSkippedPairs) {
    ingestPair();
    std::vector<QuorvaneBar> rty = dailyBars(walk(140, 2000, 0.01, 2));
    for (std::size_t i = 0; i < rty.size(); i += 5)
        rty[i].time += 3 * 86400 * 400; // far away: RTY shares four days of five with ES
    ingest(QStringLiteral("RTY"), rty);
    ingest(QStringLiteral("CL"), dailyBars(walk(15, 80, 0.02, 3)));
    ingest(QStringLiteral("RB"), dailyBars(walk(15, 2.5, 0.02, 4)));
    ingest(QStringLiteral("GC"), dailyBars(std::vector<double>(60, 2400.0)));
    ingest(QStringLiteral("SI"), dailyBars(std::vector<double>(60, 30.0)));
    StatArbScannerWindow w(&engine);
    ASSERT_EQ(w.rows().size(), 2);
    EXPECT_EQ(w.rows()[0].symA, QStringLiteral("ES"));
    EXPECT_EQ(w.rows()[0].symB, QStringLiteral("NQ"));
    EXPECT_NE(w.rows()[0].z, 0.0);
    EXPECT_EQ(int(w.rows()[0].series.size()), 100);
    // A constant spread: z 0, sorted after every row with a z.
    EXPECT_EQ(w.rows()[1].symA, QStringLiteral("GC"));
    EXPECT_DOUBLE_EQ(w.rows()[1].z, 0.0);
    EXPECT_DOUBLE_EQ(w.rows()[1].halfLife, 0.0);
    EXPECT_DOUBLE_EQ(w.rows()[1].corr, 0.0);
    // On screen a spread that never moved has no z and legs that never moved no correlation:
    // the missing mark, never "+0.00" or "0.00" read as a measured calm or an unrelated pair.
    w.resize(900, 380);
    const QStringList still = rowTexts(w, QStringLiteral("GC/SI"));
    EXPECT_EQ(still, (QStringList{QStringLiteral("GC/SI"), QStringLiteral("+2370.00"), QStringLiteral("+2370.00"),
                                  QStringLiteral("0.000"), numtext::missing(), QStringLiteral("-"), numtext::missing(),
                                  QStringLiteral("-")}))
        << still.join(QLatin1Char('|')).toStdString();
    const QStringList moving = rowTexts(w, QStringLiteral("ES/NQ"));
    EXPECT_FALSE(moving.contains(numtext::missing())) << moving.join(QLatin1Char('|')).toStdString();
    // Hidden: YM (none) twice, RTY (four days of five), BZ, ZB and the six crypto and FX pairs;
    // CL/RB share only 15 days and drop out uncounted.
    EXPECT_EQ(w.hiddenCount(), 11);
    EXPECT_EQ(w.lastComputedMs(), kNowMs);

    // The figures are the ones of the pure statistics on the last 100 common days.
    const PairedSeries paired = tailOf(
        pairByTime(barstats::closeSeries(engine.getRecentBars(8192, EngineHandle::seedForKey("ES"))),
                   barstats::closeSeries(engine.getRecentBars(8192, EngineHandle::seedForKey("NQ"))), JoinGrid::Day),
        100);
    const barstats::SpreadStats s = barstats::spreadStats(paired.valuesA, paired.valuesB);
    EXPECT_DOUBLE_EQ(w.rows()[0].z, s.z);
    EXPECT_DOUBLE_EQ(w.rows()[0].halfLife, s.halfLife);
    shoot(w, QStringLiteral("statArb"), QSize(900, 380));
}

TEST_F(BarAnalytics, ScannerReadsMillisecondBarTimesByTheirDay) {
    ingestPair();
    std::vector<QuorvaneBar> es = engine.getRecentBars(8192, EngineHandle::seedForKey("ES"));
    for (QuorvaneBar& b : es)
        b.time *= 1000;
    ingest(QStringLiteral("ES"), es);
    StatArbScannerWindow w(&engine);
    ASSERT_FALSE(w.rows().isEmpty());
    EXPECT_EQ(w.rows()[0].symA, QStringLiteral("ES"));
}

TEST_F(BarAnalytics, ScannerFlashesClicksAndRefusals) {
    ingestPair();
    StatArbScannerWindow w(&engine);
    ASSERT_EQ(w.rows().size(), 1);
    const QString key = QStringLiteral("ES/NQ");
    EXPECT_EQ(w.flashes().endMs(key), 0) << "a first measurement never flashes";
    const double z0 = std::fabs(w.rows()[0].z);
    ingestPair(140, 150.0); // NQ's last close moves: |z| changes
    fixedNowMsRef() = kNowMs + 1000;
    w.recompute();
    ASSERT_EQ(w.rows().size(), 1);
    const double z1 = std::fabs(w.rows()[0].z);
    EXPECT_GT(std::fabs(z1 - z0), 1e-6);
    EXPECT_EQ(w.flashes().endMs(key), kNowMs + 1120);
    EXPECT_EQ(w.flashes().direction(key), z1 > z0 ? +1 : -1);
    EXPECT_TRUE(w.flashes().timerActive());
    fixedNowMsRef() = kNowMs + 2000;
    w.recompute();
    EXPECT_EQ(w.flashes().endMs(key), kNowMs + 1120) << "an unchanged |z| starts nothing";

    QSignalSpy picked(&w, &StatArbScannerWindow::pairSelected);
    click(w, 70);
    EXPECT_TRUE(picked.isEmpty()) << "no row has been painted yet";
    shoot(w, QStringLiteral("statArb-one"), QSize(900, 380));
    click(w, 50);
    EXPECT_TRUE(picked.isEmpty()) << "above the table";
    click(w, 58 + 5, Qt::RightButton);
    EXPECT_TRUE(picked.isEmpty());
    click(w, 58 + 5);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0][0].toString(), QStringLiteral("ES"));
    EXPECT_EQ(picked[0][1].toString(), QStringLiteral("NQ"));
    click(w, 58 + 17 + 5);
    EXPECT_EQ(picked.size(), 1) << "below the last row";

    // A refused read skips the pair without counting it hidden.
    const std::uint64_t nq = EngineHandle::seedForKey(QStringLiteral("NQ"));
    w.setBarReaderForTest([this, nq](std::size_t n, std::uint64_t id) -> std::vector<QuorvaneBar> {
        if (id == nq)
            throw EngineError(QUORVANE_INTERNAL_ERROR, QStringLiteral("getRecentBars: refused"));
        return engine.getRecentBars(n, id);
    });
    w.recompute();
    EXPECT_TRUE(w.rows().isEmpty());
    EXPECT_EQ(w.hiddenCount(), 12) << "ES/NQ and NQ/YM skipped; the twelve others share nothing";

    StatArbScannerWindow none(nullptr);
    EXPECT_TRUE(none.rows().isEmpty());
    EXPECT_EQ(none.lastComputedMs(), 0);
    shoot(none, QStringLiteral("statArb-warmingUp"), QSize(900, 380));
}

// ---- beta tracker ----

TEST_F(BarAnalytics, TrackerRegressesOnSpyAndCountsWhatItHides) {
    const std::vector<double> spy = walk(120, 500.0, 0.01, 9);
    ingest(QStringLiteral("SPY"), dailyBars(spy));
    std::vector<double> aapl;
    std::vector<double> tsla;
    for (double c : spy) {
        aapl.push_back(2.0 * c);                             // beta 1
        tsla.push_back(100.0 * (c / spy[0]) * (c / spy[0])); // beta 2
    }
    ingest(QStringLiteral("AAPL"), dailyBars(aapl));
    ingest(QStringLiteral("TSLA"), dailyBars(tsla));
    ingest(QStringLiteral("ES"), dailyBars(walk(8, 5000, 0.01, 1), 112)); // covered, too short
    BetaTrackerWindow w(&engine, nullptr);
    ASSERT_EQ(w.rows().size(), 2);
    EXPECT_EQ(w.rows()[0].symbol, QStringLiteral("TSLA"));
    EXPECT_NEAR(w.rows()[0].beta, 2.0, 1e-9);
    EXPECT_NEAR(w.rows()[0].r2, 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(w.rows()[0].hedge, w.rows()[0].beta);
    EXPECT_NEAR(w.rows()[1].beta, 1.0, 1e-9);
    EXPECT_EQ(BetaTrackerWindow::profileOf(w.rows()[0].beta), QStringLiteral("Aggressive long-beta"));
    EXPECT_EQ(w.hiddenCount(), 5) << "MSFT, NVDA, META, GOOGL and AMZN have no bars; ES is only short";
    shoot(w, QStringLiteral("betaTracker"), QSize(900, 360));

    // A click publishes the row's symbol on the bus.
    SymbolBus bus;
    BetaTrackerWindow clicked(&engine, &bus);
    shoot(clicked, QStringLiteral("betaTracker-bus"), QSize(900, 360));
    click(clicked, 63 + 17 + 4);
    EXPECT_EQ(bus.symbol(), QStringLiteral("AAPL"));
    click(clicked, 60);
    EXPECT_EQ(bus.symbol(), QStringLiteral("AAPL"));
}

// On an Arabic desk the tracker's table reads from the right: the symbol's column at the right edge
// and the profile at the left, each signed figure one run with its sign in front ("-1.047", never a
// sign apart behind its digits); an English desk has them the other way.
TEST_F(BarAnalytics, AnArabicDeskReadsTheTrackersTableFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const std::vector<double> spy = walk(120, 500.0, 0.01, 9);
    ingest(QStringLiteral("SPY"), dailyBars(spy));
    std::vector<double> hedge;
    for (double c : spy)
        hedge.push_back(1000.0 * spy[0] / c); // beta -1: the market hedge
    ingest(QStringLiteral("AAPL"), dailyBars(hedge));
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        BetaTrackerWindow w(&engine, nullptr);
        w.resize(900, 360);
        ASSERT_EQ(w.rows().size(), 1);
        ASSERT_LT(w.rows()[0].beta, -0.5);
        const std::optional<double> apart = testkit::headsApart(&w, tr_("Symbol"), tr_("Profile"));
        ASSERT_TRUE(apart.has_value());
        EXPECT_EQ(*apart > 0, arabic) << "the symbol's head " << *apart << " px from the profile's";
        const testkit::PaintedPage page = testkit::paintedPage(&w);
        const QString beta = QString::asprintf("%+.3f", w.rows()[0].beta);
        QStringList all;
        std::optional<QRectF> symbol, figure;
        for (const testkit::PaintedRun& t : page.runs) {
            const QString run = t.text.trimmed();
            all << run;
            EXPECT_FALSE(run == QLatin1String("-") || run == QLatin1String("+"))
                << "a sign alone at " << t.box.x() << ", " << t.box.y();
            if (run == QLatin1String("AAPL"))
                symbol = t.box;
            if (run == beta)
                figure = t.box;
        }
        ASSERT_TRUE(symbol && figure) << beta.toStdString() << " among " << all.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(symbol->center().x() > w.width() / 2, arabic) << "the symbol at " << symbol->center().x();
        EXPECT_EQ(symbol->center().x() > figure->center().x(), arabic) << "the beta at " << figure->center().x();
    }
}

// The hedge's figures and the profile's words after them stand apart, heads and rows, on either
// desk: 5 px apart they read as one ("Hedge Profile", "-1.03 Market hedge").
TEST_F(BarAnalytics, TheTrackersHedgeAndProfileReadApartOnEitherDesk) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const std::vector<double> spy = walk(120, 500.0, 0.01, 9);
    ingest(QStringLiteral("SPY"), dailyBars(spy));
    std::vector<double> hedge;
    for (double c : spy)
        hedge.push_back(1000.0 * spy[0] / c);
    ingest(QStringLiteral("AAPL"), dailyBars(hedge));
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        BetaTrackerWindow w(&engine, nullptr);
        w.resize(900, 360);
        ASSERT_EQ(w.rows().size(), 1);
        const testkit::PaintedPage page = testkit::paintedPage(&w);
        const auto box = [&](const QString& text) -> std::optional<QRectF> {
            for (const testkit::PaintedRun& t : page.runs)
                if (t.text.trimmed() == text)
                    return t.box;
            return std::nullopt;
        };
        const QString figure = QString::asprintf("%+.2f", w.rows()[0].hedge);
        const struct {
            QString left, right;
        } pairs[] = {{tr_("Hedge"), tr_("Profile")}, {figure, BetaTrackerWindow::profileOf(w.rows()[0].beta)}};
        for (const auto& pair : pairs) {
            SCOPED_TRACE(pair.left.toStdString());
            const std::optional<QRectF> a = box(pair.left), b = box(pair.right);
            ASSERT_TRUE(a && b);
            const double gap = std::max(b->left() - a->right(), a->left() - b->right());
            EXPECT_GE(gap, 10) << "apart by " << gap << " px";
        }
    }
}

// The footer counts the symbols it hides in the trader's language, in the form that language
// gives the count, inside the footer's own sentence.
TEST_F(BarAnalytics, TheTrackersFooterCountsWhatItHidesInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const std::vector<double> spy = walk(120, 500.0, 0.01, 9);
    ingest(QStringLiteral("SPY"), dailyBars(spy));
    ingest(QStringLiteral("ES"), dailyBars(walk(8, 5000, 0.01, 1), 112)); // covered, too short
    const char* const stocks[] = {"AAPL", "MSFT", "NVDA", "TSLA", "META", "GOOGL", "AMZN"};
    struct Case {
        int hidden;
        const char* locale;
        QString says;
    };
    const Case cases[] = {
        {5, "de", QStringLiteral("- 5 Symbole ausgeblendet: zu wenige gemeinsame Bars mit SPY")},
        {5, "ja", QStringLiteral("- 5 銘柄を非表示: SPY と共通の足が少なすぎます")},
        {5, "ar", QStringLiteral("رموز مخفية")},
        {2, "de", QStringLiteral("- 2 Symbole ausgeblendet: zu wenige gemeinsame Bars mit SPY")},
        {2, "ja", QStringLiteral("- 2 銘柄を非表示: SPY と共通の足が少なすぎます")},
        {2, "ar", QStringLiteral("رمزان مخفيان")},
        {1, "de", QStringLiteral("- 1 Symbol ausgeblendet: zu wenige gemeinsame Bars mit SPY")},
        {1, "ja", QStringLiteral("- 1 銘柄を非表示: SPY と共通の足が少なすぎます")},
        {1, "ar", QStringLiteral("رمز واحد مخفي")},
    };
    // Fewer hidden with each step: the stocks given bars stay given.
    int given = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.hidden));
        // Every stock given bars is covered; the others are hidden.
        while (given < 7 - c.hidden) {
            std::vector<double> closes;
            for (double x : spy)
                closes.push_back(x * (1.0 + 0.1 * given));
            ingest(QString::fromLatin1(stocks[given++]), dailyBars(closes));
        }
        setCurrentLocale(QString::fromLatin1(c.locale));
        BetaTrackerWindow w(&engine, nullptr);
        ASSERT_EQ(w.hiddenCount(), c.hidden);
        w.resize(1800, 360);
        QStringList runs;
        for (const testkit::PaintedRun& r : testkit::paintedPage(&w).runs)
            runs.append(r.text);
        const QString page = runs.join(QString());
        EXPECT_TRUE(page.contains(c.says)) << page.toStdString();
        EXPECT_FALSE(page.contains(QStringLiteral("hidden"))) << page.toStdString();
    }
}

TEST_F(BarAnalytics, TrackerFlatBenchmarkAndBetaFlashes) {
    ingest(QStringLiteral("SPY"), dailyBars(std::vector<double>(80, 400.0)));
    const std::vector<double> aapl = walk(80, 150.0, 0.02, 4);
    ingest(QStringLiteral("AAPL"), dailyBars(aapl));
    BetaTrackerWindow w(&engine, nullptr);
    ASSERT_EQ(w.rows().size(), 1);
    EXPECT_DOUBLE_EQ(w.rows()[0].beta, 0.0);
    EXPECT_DOUBLE_EQ(w.rows()[0].hedge, 0.0);
    EXPECT_DOUBLE_EQ(w.rows()[0].r2, 0.0);
    const std::vector<double> r = barstats::logReturns(std::vector<double>(aapl.end() - 60, aapl.end()));
    double mean = 0;
    for (double v : r)
        mean += v / double(r.size());
    EXPECT_NEAR(w.rows()[0].alpha, mean * 25200.0, 1e-9);
    EXPECT_EQ(w.flashes().endMs(QStringLiteral("AAPL")), 0);
    // Against a benchmark that never moved nothing is measured: beta, R2, the volatility ratio,
    // the hedge and the profile read the missing mark, never "+0.000", "+0.00" (no hedge needed)
    // or "Low beta / idio"; the name's own drift stays its alpha.
    w.resize(900, 360);
    const QStringList flat = rowTexts(w, QStringLiteral("AAPL"));
    const QString m = numtext::missing();
    EXPECT_EQ(flat,
              (QStringList{QStringLiteral("AAPL"), m, QString::asprintf("%+.2f%%", w.rows()[0].alpha), m, m, m, m}))
        << flat.join(QLatin1Char('|')).toStdString();
    shoot(w, QStringLiteral("betaTracker-flatBenchmark"), QSize(900, 360));

    const std::vector<double> spy = walk(80, 400.0, 0.01, 6);
    ingest(QStringLiteral("SPY"), dailyBars(spy));
    std::vector<double> up;
    for (double c : spy)
        up.push_back(c * 0.5);
    ingest(QStringLiteral("AAPL"), dailyBars(up));
    w.recompute();
    EXPECT_NEAR(w.rows()[0].beta, 1.0, 1e-9);
    EXPECT_EQ(w.flashes().direction(QStringLiteral("AAPL")), +1);
    EXPECT_EQ(w.flashes().endMs(QStringLiteral("AAPL")), kNowMs + 120);

    BetaTrackerWindow none(nullptr, nullptr);
    EXPECT_TRUE(none.rows().isEmpty());
    shoot(none, QStringLiteral("betaTracker-empty"), QSize(900, 360));
}

// ---- walk-forward ----

TEST_F(BarAnalytics, WalkForwardRunsTheDeskSymbolAndFollowsTheBus) {
    std::vector<double> closes;
    double p = 100.0;
    unsigned seed = 17;
    while (closes.size() < 1000) {
        for (int i = 0; i < 8; ++i) {
            seed = seed * 1664525u + 1013904223u;
            p *= 1 - 0.004 - 0.008 * double((seed >> 8) & 0xff) / 255.0;
            closes.push_back(p);
        }
        for (int i = 0; i < 6; ++i) {
            seed = seed * 1664525u + 1013904223u;
            p *= 1 + 0.012 * double((seed >> 8) & 0xff) / 255.0;
            closes.push_back(p);
        }
    }
    closes.resize(1000);
    ingest(QStringLiteral("ES"), dailyBars(closes));
    SymbolBus bus;
    WalkForwardWindow w(&engine, &bus);
    EXPECT_EQ(w.symbol(), QStringLiteral("ES"));
    ASSERT_TRUE(w.statsPanel()->agg.hasResults);
    EXPECT_EQ(w.statsPanel()->agg.windows.size(), 6u);

    w.windowsSpin()->setValue(12);
    w.totalBarsSpin()->setValue(2000);
    w.runButton()->click();
    const barstats::WalkForward want = barstats::walkForward(closes, 12);
    const WalkForwardStatsPanel::Agg& agg = w.statsPanel()->agg;
    ASSERT_EQ(agg.windows.size(), 12u) << "windows of 83, the newest 4 closes unused";
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(agg.windows[i].entryLevel, want.windows[i].entryLevel);
        ASSERT_TRUE(agg.windows[i].oosSharpe.has_value()) << "halves of 41 and 42 closes: 25 and 26 trading days";
        EXPECT_DOUBLE_EQ(*agg.windows[i].oosSharpe, *want.windows[i].oosSharpe);
    }
    EXPECT_DOUBLE_EQ(agg.efficiency, want.efficiency);
    EXPECT_EQ(agg.verdict, QString::fromLatin1(barstats::verdictText(want.verdict)));
    EXPECT_EQ(w.statsPanel()->ranAtMs, kNowMs);
    // Same bars without the newest four closes: the same windows.
    const barstats::WalkForward trimmed =
        barstats::walkForward(std::vector<double>(closes.begin(), closes.begin() + 996), 12);
    EXPECT_DOUBLE_EQ(trimmed.avgOosSharpe, want.avgOosSharpe);
    shoot(w, QStringLiteral("walkForward"), QSize(980, 640));

    // A symbol without bars: its header never shows the earlier symbol's results.
    bus.setSymbol(QStringLiteral("NQ"));
    EXPECT_EQ(w.symbol(), QStringLiteral("NQ"));
    EXPECT_EQ(w.statsPanel()->symbol, QStringLiteral("NQ"));
    EXPECT_FALSE(w.statsPanel()->agg.hasResults);
    shoot(w, QStringLiteral("walkForward-noBars"), QSize(980, 640));

    // A run of the same symbol that stops keeps that symbol's results.
    bus.setSymbol(QStringLiteral("ES"));
    ASSERT_TRUE(w.statsPanel()->agg.hasResults);
    w.setBarReaderForTest([](std::size_t, std::uint64_t) -> std::vector<QuorvaneBar> {
        throw EngineError(QUORVANE_INTERNAL_ERROR, QStringLiteral("getDecimatedBars: refused"));
    });
    w.runButton()->click();
    EXPECT_TRUE(w.statsPanel()->agg.hasResults);
    EXPECT_EQ(w.statsPanel()->agg.symbol, QStringLiteral("ES"));
}

// A run, the machine's clock set back an hour a few seconds later, the panel next painted an hour
// on: its header reads the run's whole age. Dated by the span of the wall clock it fell in, the run
// read seconds old.
TEST_F(BarAnalytics, AWalkForwardRunFirstAgedLongAfterTheClockIsSetBackReadsItsWholeAge) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    std::vector<double> closes;
    for (int i = 0; i < 1000; ++i)
        closes.push_back(100.0 + 10.0 * std::sin(i / 7.0) + i * 0.01);
    ingest(QStringLiteral("ES"), dailyBars(closes));
    fixedNowMsRef() = 0; // the machine's own clock, as a trader's panel reads it
    SymbolBus bus;
    WalkForwardWindow w(&engine, &bus);
    w.resize(980, 640);
    std::int64_t steadyMs = 3000000;
    w.statsPanel()->steady.set([&] { return steadyMs; });
    w.runButton()->click();
    ASSERT_TRUE(w.statsPanel()->agg.hasResults);
    steadyMs += 5000;
    const testkit::MachineClockStep back(-3600000);
    steadyMs += 3600000;
    const testing_support::RecordedTexts texts = testing_support::renderedTexts(*w.statsPanel());
    EXPECT_TRUE(texts.says(QStringLiteral("LIVE \u00b7 3605s"))) << texts.all().join('|').toStdString();
}

// Before a run the walk-forward says what a run compares in the trader's own words: Japanese,
// Chinese and Korean do not set an English "vs" between the two halves.
// A coin's 800 days of daily bars at the default 600: the run reads the newest 600 days as they
// are, so each return the Sharpe annualises is one day's. Its windows are those of the rule over
// exactly those closes; thinned to 600, the bars merged one or two days each and every window's
// levels and Sharpes came from returns spanning unequal stretches of time.
TEST_F(BarAnalytics, WalkForwardReadsTheNewestDaysAsHeld) {
    std::vector<double> closes;
    double p = 100.0;
    unsigned seed = 29;
    while (closes.size() < 800) {
        for (int i = 0; i < 7; ++i) {
            seed = seed * 1664525u + 1013904223u;
            p *= 1 - 0.004 - 0.01 * double((seed >> 8) & 0xff) / 255.0;
            closes.push_back(p);
        }
        for (int i = 0; i < 5; ++i) {
            seed = seed * 1664525u + 1013904223u;
            p *= 1 + 0.015 * double((seed >> 8) & 0xff) / 255.0;
            closes.push_back(p);
        }
    }
    closes.resize(800);
    ingest(QStringLiteral("BTC-PERP"), dailyBars(closes));
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("BTC-PERP"));
    WalkForwardWindow w(&engine, &bus);
    ASSERT_EQ(w.totalBarsSpin()->value(), 600);
    const std::vector<double> newest(closes.end() - 600, closes.end());
    std::vector<std::int64_t> days;
    for (int i = 200; i < 800; ++i)
        days.push_back(dayClose(i) / kDay);
    const barstats::WalkForward want = barstats::walkForward(newest, 6, days);
    const WalkForwardStatsPanel::Agg& agg = w.statsPanel()->agg;
    ASSERT_TRUE(agg.hasResults);
    ASSERT_EQ(agg.windows.size(), 6u) << "windows of 100 days";
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Halves of 50 closes: 34 daily returns once the rule can act on its 16th bar.
        EXPECT_EQ(agg.windows[i].isDays, 34);
        EXPECT_EQ(agg.windows[i].oosDays, 34);
        EXPECT_EQ(agg.windows[i].entryLevel, want.windows[i].entryLevel);
        EXPECT_EQ(agg.windows[i].exitLevel, want.windows[i].exitLevel);
        EXPECT_EQ(agg.windows[i].isSharpe, want.windows[i].isSharpe);
        EXPECT_EQ(agg.windows[i].oosSharpe, want.windows[i].oosSharpe);
        EXPECT_DOUBLE_EQ(agg.windows[i].oosReturnPct, want.windows[i].oosReturnPct);
    }
    EXPECT_DOUBLE_EQ(agg.efficiency, want.efficiency);
}

// A day of the rule's equity is the symbol's trading day. A future's four-hour bars, Sunday 18:00
// New York to Friday's 17:00 close, five sessions a week across both daylight-saving changes: the
// UTC date would cut each session at 00:00 UTC and make the Sunday evening's first bar a sixth
// "day" of the week. A stock's day runs to its 20:00 extended-hours close: the futures' 18:00 turn
// would put its evening bars on the next day and make each Friday evening a Saturday. Either way
// trading days that never were would count into the Sharpe and its least-days rule.
TEST_F(BarAnalytics, WalkForwardCountsEachTradingDayOfTheSymbolOnce) {
    constexpr int kDays = 334;
    struct Slot {
        int dayBefore; // 1: on the calendar day before the trading day (a future's evening open)
        int minute;    // New York minute
    };
    const struct {
        const char* symbol;
        Slot at[6];
    } cases[] = {
        {"ES", {{1, 18 * 60}, {1, 22 * 60}, {0, 2 * 60}, {0, 6 * 60}, {0, 10 * 60}, {0, 14 * 60}}},
        {"AAPL", {{0, 4 * 60 + 30}, {0, 9 * 60 + 30}, {0, 12 * 60}, {0, 15 * 60}, {0, 18 * 60}, {0, 19 * 60 + 30}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.symbol);
        std::vector<QuorvaneBar> bars;
        std::vector<int> dayOf; // the trading day each bar belongs to, as its market counts them
        // The first trading day is Monday 2023-01-02.
        std::chrono::sys_days day = std::chrono::sys_days(std::chrono::year(2023) / 1 / 2);
        double p = 4000;
        unsigned seed = 7;
        for (int d = 0; d < kDays; ++d) {
            for (const Slot& slot : k.at) {
                QuorvaneBar b{};
                b.time =
                    newYorkInstant(std::chrono::year_month_day(day - std::chrono::days(slot.dayBefore)), slot.minute) *
                    1000;
                seed = seed * 1664525u + 1013904223u;
                p *= 1 + 0.006 * (double((seed >> 8) & 0xff) / 255.0 - 0.48);
                b.open = b.high = b.low = b.close = p;
                b.volume = 1000;
                bars.push_back(b);
                dayOf.push_back(d);
            }
            // Friday is followed by Monday (for a future, by Sunday evening's open).
            const std::chrono::weekday wd{day};
            day += std::chrono::days(wd == std::chrono::Friday ? 3 : 1);
        }
        bars.resize(2000);
        ingest(QLatin1String(k.symbol), bars);
        SymbolBus bus;
        bus.setSymbol(QLatin1String(k.symbol));
        WalkForwardWindow w(&engine, &bus);
        w.totalBarsSpin()->setValue(2000);
        w.windowsSpin()->setValue(6);
        w.runButton()->click();
        const WalkForwardStatsPanel::Agg& agg = w.statsPanel()->agg;
        ASSERT_TRUE(agg.hasResults);
        ASSERT_EQ(agg.windows.size(), 6u) << "windows of 333 bars, halves of 166 and 167";
        // The daily returns of a half: one per trading day after the first that the rule can act
        // in (from the half's 16th bar on).
        const auto returnsOf = [&](int from, int to) {
            return dayOf[std::size_t(to - 1)] - dayOf[std::size_t(from + 15)];
        };
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            const int start = i * 333;
            EXPECT_EQ(agg.windows[std::size_t(i)].isDays, returnsOf(start, start + 166));
            EXPECT_EQ(agg.windows[std::size_t(i)].oosDays, returnsOf(start + 166, start + 333));
        }
    }
}

TEST_F(BarAnalytics, TheWalkForwardsHintComparesTheHalvesInTheTradersWords) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* locale;
        const char* says;
    } cases[] = {{"ja", "インサンプルとアウトオブサンプル"}, {"zh", "样本内与样本外"}, {"ko", "표본 내와 표본 외"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.locale);
        setCurrentLocale(QString::fromLatin1(k.locale));
        WalkForwardWindow w(&engine, nullptr); // no bars: nothing has run
        ASSERT_FALSE(w.statsPanel()->agg.hasResults);
        w.resize(980, 640);
        QStringList runs;
        for (const testkit::PaintedRun& r : testkit::paintedPage(w.statsPanel()).runs)
            runs.append(r.text);
        const QString page = runs.join(QString());
        EXPECT_TRUE(page.contains(QString::fromUtf8(k.says))) << page.toStdString();
        EXPECT_FALSE(page.contains(QStringLiteral("vs"))) << page.toStdString();
    }
}

// The walk-forward's halves, its efficiency and its key read in the trader's language: an Arabic
// trader reads in-sample and out-of-sample in words, not the Latin abbreviations, which stay only
// where the language's traders write them so (Japanese).
TEST_F(BarAnalytics, WalkForwardSaysItsHalvesInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    std::vector<double> closes;
    for (int i = 0; i < 1000; ++i)
        closes.push_back(100.0 * std::exp(0.002 * i + 0.04 * std::sin(i / 3.0) + 0.03 * std::sin(i / 7.3)));
    ingest(QStringLiteral("ES"), dailyBars(closes));
    struct Case {
        const char* locale;
        std::vector<const char*> painted; // captions the panel paints whole
        bool latinHalves;                 // whether "IS", "OOS" or "WF" may stand in a caption
    };
    const Case cases[] = {
        {"ar",
         {"داخل العينة", "خارج العينة", "كفاءة السير للأمام", "متوسط شارب داخل العينة", "متوسط شارب خارج العينة"},
         false},
        {"ja", {"IS", "OOS", "WF 効率", "平均 IS シャープ", "平均 OOS シャープ"}, true},
    };
    const QRegularExpression latinHalf(QStringLiteral("\\b(IS|OOS|WF)\\b"));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.locale);
        setCurrentLocale(QString::fromLatin1(k.locale));
        WalkForwardWindow w(&engine, nullptr);
        ASSERT_TRUE(w.statsPanel()->agg.hasResults);
        shoot(w, QStringLiteral("walkForward-words-%1").arg(QLatin1String(k.locale)), QSize(980, 640));
        // A caption mixing scripts is painted as one run per script, in order, a blank between
        // them going with either: the page reads the runs joined, blanks aside.
        const QRegularExpression blanks(QStringLiteral("\\s+"));
        QStringList runs;
        for (const testkit::PaintedRun& r : testkit::paintedPage(w.statsPanel()).runs)
            runs.append(r.text);
        const QString page = runs.join(QString()).remove(blanks);
        for (const char* want : k.painted)
            EXPECT_TRUE(page.contains(QString::fromUtf8(want).remove(blanks))) << want << " in " << page.toStdString();
        if (!k.latinHalves)
            for (const QString& r : runs)
                EXPECT_FALSE(latinHalf.match(r).hasMatch()) << r.toStdString();
    }
}

TEST_F(BarAnalytics, WalkForwardTooFewBarsAndAQuietInSampleHalf) {
    // A steady climb, then noise: the first window's in-sample half never crosses an entry.
    const auto quietSeries = [](int climb, int total) {
        std::vector<double> out;
        for (int i = 0; i < climb; ++i)
            out.push_back(100.0 + 0.5 * i);
        for (int i = 0; out.size() < std::size_t(total); ++i)
            out.push_back(110.0 + ((i * 37) % 11 - 5) * 0.6);
        return out;
    };
    ingest(QStringLiteral("QQQ"), dailyBars(quietSeries(20, 120)));
    WalkForwardWindow w(&engine, nullptr);
    EXPECT_FALSE(w.statsPanel()->agg.hasResults) << "ES has no bars here";
    w.onSymbolChanged(QStringLiteral("QQQ"));
    EXPECT_FALSE(w.statsPanel()->agg.hasResults) << "120 bars are fewer than 30 x 6";
    w.windowsSpin()->setValue(3);
    w.runButton()->click();
    const WalkForwardStatsPanel::Agg& agg = w.statsPanel()->agg;
    ASSERT_TRUE(agg.hasResults);
    ASSERT_EQ(agg.windows.size(), 3u);
    // Halves of 20 closes hold 4 trading days once the rule can act: no Sharpe is read from
    // them, no level is tuned, and the verdict says why instead of OVERFIT.
    EXPECT_FALSE(agg.windows[0].isSharpe.has_value());
    EXPECT_FALSE(agg.windows[0].oosSharpe.has_value());
    EXPECT_EQ(agg.windows[0].isDays, 4);
    EXPECT_EQ(agg.windows[0].entryLevel, 30);
    EXPECT_EQ(agg.windows[0].exitLevel, 70);
    EXPECT_EQ(agg.counted, 0);
    EXPECT_EQ(agg.verdict, QStringLiteral("TOO FEW TRADING DAYS"));
    EXPECT_EQ(agg.verdictColor, kTextMuted);
    shoot(w, QStringLiteral("walkForward-tooFewDays"), QSize(980, 640));

    // Halves of 40 closes (24 trading days): in-sample nothing trades, every Sharpe is 0 and
    // the first combination is kept.
    ingest(QStringLiteral("QQQ"), dailyBars(quietSeries(40, 240)));
    w.runButton()->click();
    ASSERT_EQ(agg.windows.size(), 3u);
    EXPECT_EQ(agg.windows[0].entryLevel, 20) << "no combination trades in-sample: the first one";
    EXPECT_EQ(agg.windows[0].exitLevel, 60);
    ASSERT_TRUE(agg.windows[0].isSharpe.has_value());
    EXPECT_DOUBLE_EQ(*agg.windows[0].isSharpe, 0.0);
    EXPECT_EQ(agg.windows[0].isDays, 24);

    // A steady climb never crosses an entry level: no half trades, every Sharpe is 0 and the
    // efficiency, out of sample over in sample, is no ratio: the header reads the missing mark
    // beside "WF EFFICIENCY", never "0.00" as if an edge had gone.
    std::vector<double> climb;
    for (int i = 0; i < 240; ++i)
        climb.push_back(100.0 + 0.5 * i);
    ingest(QStringLiteral("QQQ"), dailyBars(climb));
    w.runButton()->click();
    ASSERT_GT(agg.counted, 0);
    ASSERT_DOUBLE_EQ(agg.avgIsSharpe, 0.0);
    w.resize(980, 640);
    const testkit::PaintedPage page = testkit::paintedPage(w.statsPanel());
    const auto label = std::find_if(page.runs.begin(), page.runs.end(), [](const testkit::PaintedRun& r) {
        return r.text.trimmed() == tr_("WF EFFICIENCY");
    });
    ASSERT_NE(label, page.runs.end());
    ASSERT_NE(std::next(label), page.runs.end());
    EXPECT_EQ(std::next(label)->text.trimmed(), numtext::missing());
}

// The ledger's columns and the chart's key in the languages that run longest or right to left, at
// the width a trader narrows the panel to and at its usual width: no caption is cut by its box or
// runs into its neighbour, also where a half had too few trading days to read a Sharpe.
TEST_F(BarAnalytics, WalkForwardCaptionsFitInEveryLanguageAndWidth) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    std::vector<double> trending;
    for (int i = 0; i < 1000; ++i)
        trending.push_back(100.0 * std::exp(0.002 * i + 0.04 * std::sin(i / 3.0) + 0.03 * std::sin(i / 7.3)));
    std::vector<double> quiet;
    for (int i = 0; i < 120; ++i)
        quiet.push_back(i < 20 ? 100.0 + 0.5 * i : 110.0 + ((i * 37) % 11 - 5) * 0.6);
    ingest(QStringLiteral("ES"), dailyBars(trending));
    ingest(QStringLiteral("QQQ"), dailyBars(quiet));
    struct Case {
        const char* locale;
        bool narrow; // the least width the window's controls allow, else its usual 980 pixels
        const char* symbol;
        int windows;
    };
    const Case cases[] = {
        {"en", false, "ES", 6}, {"en", true, "ES", 6},  {"de", false, "ES", 6}, {"de", true, "ES", 6},
        {"ja", false, "ES", 6}, {"ja", true, "ES", 6},  {"ar", false, "ES", 6}, {"ar", true, "ES", 6},
        {"de", true, "QQQ", 3}, {"ja", true, "QQQ", 3}, {"ar", true, "QQQ", 3}, {"fr", true, "QQQ", 3},
    };
    for (const Case& k : cases) {
        setCurrentLocale(QString::fromLatin1(k.locale));
        WalkForwardWindow w(&engine, nullptr);
        const int width = k.narrow ? w.minimumSizeHint().width() : 980;
        SCOPED_TRACE(testing::Message() << k.locale << " at " << width << " px, " << k.symbol);
        w.windowsSpin()->setValue(k.windows);
        w.onSymbolChanged(QString::fromLatin1(k.symbol));
        ASSERT_TRUE(w.statsPanel()->agg.hasResults);
        const QString name = QStringLiteral("walkForward-%1-%2-%3").arg(QLatin1String(k.locale)).arg(width);
        shoot(w, name.arg(QLatin1String(k.symbol)), QSize(width, 640));
        ASSERT_EQ(w.width(), width);
        const QStringList misfits = testkit::misfitRuns(testkit::paintedPage(w.statsPanel()));
        EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
    }
}

// Every signed figure the walk-forward paints reads with its sign in front on an Arabic desk as on
// an English one: the chart's scale, the ledger's Sharpes and changes, the header's averages. A
// right-to-left paragraph laid the sign apart, behind the digits ("3.13+").
TEST_F(BarAnalytics, WalkForwardsFiguresKeepTheirSignsInFrontOnEitherDesk) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    std::vector<double> trending;
    for (int i = 0; i < 1000; ++i)
        trending.push_back(100.0 * std::exp(0.002 * i + 0.04 * std::sin(i / 3.0) + 0.03 * std::sin(i / 7.3)));
    ingest(QStringLiteral("ES"), dailyBars(trending));
    for (const char* locale : {"ar", "en"}) {
        SCOPED_TRACE(locale);
        setCurrentLocale(QLatin1String(locale));
        WalkForwardWindow w(&engine, nullptr);
        w.resize(980, 640);
        w.onSymbolChanged(QStringLiteral("ES"));
        ASSERT_TRUE(w.statsPanel()->agg.hasResults);
        // As the panel paints itself, in its own direction: a run for each piece a paragraph lays.
        const testkit::PaintedPage page = testkit::paintedPage(w.statsPanel());
        const QRegularExpression signedFigure(QStringLiteral("^[+-][0-9]+\\.[0-9]{2}$"));
        int figures = 0;
        QStringList apart, all;
        for (const testkit::PaintedRun& t : page.runs) {
            const QString run = t.text.trimmed();
            all << run;
            figures += signedFigure.match(run).hasMatch() ? 1 : 0;
            if (run == QLatin1String("+") || run == QLatin1String("-"))
                apart << QStringLiteral("a sign alone at %1, %2").arg(t.box.x()).arg(t.box.y());
        }
        EXPECT_GE(figures, 10) << all.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(apart.isEmpty()) << apart.join(QLatin1Char('\n')).toStdString();
    }
}

// The paired Sharpe chart's scale figures and its windows' names stand where its axes put them,
// on every desk, and its key at the chart's corner: the places report says so for the mirror
// scan, while the ledger below reads from the panel's edges (its own W1 and IS are the panel's).
TEST_F(BarAnalytics, WalkForwardsChartMarksItsAxesAndItsKey) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    std::vector<double> trending;
    for (int i = 0; i < 1000; ++i)
        trending.push_back(100.0 * std::exp(0.002 * i + 0.04 * std::sin(i / 3.0) + 0.03 * std::sin(i / 7.3)));
    ingest(QStringLiteral("ES"), dailyBars(trending));
    for (const char* locale : {"ar", "en"}) {
        SCOPED_TRACE(locale);
        setCurrentLocale(QLatin1String(locale));
        WalkForwardWindow w(&engine, nullptr);
        w.resize(980, 640);
        w.show();
        w.onSymbolChanged(QStringLiteral("ES"));
        ASSERT_TRUE(w.statsPanel()->agg.hasResults);
        const QList<testkit::PlacedRun> runs = testkit::placedRuns(w.statsPanel());
        QStringList all;
        for (const testkit::PlacedRun& r : runs)
            all << r.text.trimmed() + QLatin1Char('@') + r.place;
        for (const char* window : {"W1", "W2"}) {
            QStringList places = testkit::placesOf(runs, QString::fromLatin1(window));
            places.sort();
            EXPECT_EQ(places, (QStringList{QStringLiteral("axis"), QStringLiteral("panel")}))
                << window << " among " << all.join('|').toStdString();
        }
        const QStringList is = testkit::placesOf(runs, tr_("IS"));
        EXPECT_TRUE(std::any_of(is.cbegin(), is.cend(), [](const QString& p) { return p.startsWith("plot "); }))
            << "the key's IS among " << all.join('|').toStdString();
        EXPECT_TRUE(is.contains(QStringLiteral("panel"))) << "the ledger's head";
        // The scale: five signed figures at the chart's left, all on the axis.
        const QRegularExpression signedFigure(QStringLiteral("^[+-][0-9]+\\.[0-9]{2}$"));
        int scale = 0;
        for (const testkit::PlacedRun& r : runs)
            scale += signedFigure.match(r.text.trimmed()).hasMatch() && r.place == QLatin1String("axis") ? 1 : 0;
        EXPECT_EQ(scale, 5) << all.join('|').toStdString();
    }
}

// ---- risk parity ----

TEST_F(BarAnalytics, ParitySplitsTheBasketAndForgetsAnEmptyOne) {
    ingest(QStringLiteral("ES"), dailyBars(walk(60, 5000, 0.012, 21)));
    ingest(QStringLiteral("NQ"), dailyBars(walk(60, 20000, 0.024, 22)));
    RiskParityWindow w(&engine);
    w.symbolsEdit()->setText(QStringLiteral(" es , nq ,, "));
    ASSERT_EQ(w.rows().size(), 2);
    EXPECT_EQ(w.rows()[0].symbol, QStringLiteral("ES")) << "the calmer leg weighs more";
    const std::optional<double> es = barstats::annualisedSigma([&] {
        std::vector<double> c;
        for (const QuorvaneBar& b : engine.getDecimatedBars(60, EngineHandle::seedForKey("ES")))
            c.push_back(b.close);
        return c;
    }());
    ASSERT_TRUE(es);
    EXPECT_DOUBLE_EQ(w.rows()[0].sigma, *es);
    EXPECT_NEAR(w.rows()[0].weight + w.rows()[1].weight, 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(w.rows()[0].alloc, 100000.0 * w.rows()[0].weight);
    EXPECT_EQ(w.basketLabel()->text(), QString::asprintf("%.2f%%", w.basketSigma() * 100));
    EXPECT_EQ(w.diversificationLabel()->text(), QString::asprintf("%.2fx", w.diversification()));
    shoot(w, QStringLiteral("riskParity"), QSize(900, 420));

    // No usable leg: the labels show no earlier basket's figures.
    w.symbolsEdit()->setText(QStringLiteral(" , ,"));
    EXPECT_TRUE(w.rows().isEmpty());
    EXPECT_EQ(w.basketLabel()->text(), QStringLiteral("—"));
    EXPECT_EQ(w.diversificationLabel()->text(), QStringLiteral("—"));
    shoot(w, QStringLiteral("riskParity-empty"), QSize(900, 420));
}

// A typed leg the split cannot weigh is named with its reason, beside the legs it splits among or
// in place of the table: a basket of five that shows four rows and no word reads as the whole
// basket, its total handed to the others. The reasons, with their bars: none held, five, sixty
// closes that never move.
TEST_F(BarAnalytics, ParityNamesTheLegsItLeavesOut) {
    ingest(QStringLiteral("ES"), dailyBars(walk(60, 5000, 0.012, 21)));
    ingest(QStringLiteral("NQ"), dailyBars(walk(60, 20000, 0.024, 22)));
    ingest(QStringLiteral("SHORTY"), dailyBars(walk(5, 50, 0.02, 23)));
    ingest(QStringLiteral("PEGGED"), dailyBars(std::vector<double>(60, 1.0)));
    RiskParityWindow w(&engine);
    w.resize(900, 420);
    w.symbolsEdit()->setText(QStringLiteral("ES, NQ, BTC, SHORTY, PEGGED"));
    ASSERT_EQ(w.rows().size(), 2);
    const QString note = QStringLiteral("BTC left out: no bars  ·  SHORTY left out: too few bars  ·  "
                                        "PEGGED left out: no price move");
    EXPECT_EQ(w.leftOutText(), note);
    const auto painted = [&w](const QString& text) {
        const auto runs = testkit::paintedPage(&w).runs;
        return std::any_of(runs.cbegin(), runs.cend(),
                           [&](const testkit::PaintedRun& r) { return r.text.trimmed() == text; });
    };
    EXPECT_TRUE(painted(note)) << "under the rows";
    shoot(w, QStringLiteral("riskParity-leftOut"), QSize(900, 420));

    // None of the typed legs can be weighed: the window says why, not that nothing was typed.
    w.symbolsEdit()->setText(QStringLiteral("BTC"));
    EXPECT_TRUE(w.rows().isEmpty());
    EXPECT_TRUE(painted(QStringLiteral("BTC left out: no bars")));
    EXPECT_FALSE(painted(QStringLiteral("Enter symbols above...")));

    // Every leg in: no note.
    w.symbolsEdit()->setText(QStringLiteral("ES, NQ"));
    EXPECT_TRUE(w.leftOutText().isEmpty());
}

// A leg's units are what its dollars buy of it: a share at its price, a contract at its price times
// its point value (the default basket is ES, NQ, GC, CL and BTC), and nothing said for a contract
// priced in euros, whose dollar worth no rate here gives.
TEST_F(BarAnalytics, ParityCountsEachLegInUnitsItsDollarsBuy) {
    ingest(QStringLiteral("ES"), dailyBars(walk(60, 5000, 0.012, 21)));
    ingest(QStringLiteral("AAPL"), dailyBars(walk(60, 200, 0.015, 24)));
    ingest(QStringLiteral("CL"), dailyBars(walk(60, 80, 0.02, 25)));
    ingest(QStringLiteral("FDAX"), dailyBars(walk(60, 18000, 0.011, 26)));
    RiskParityWindow w(&engine);
    w.resize(900, 420);
    w.symbolsEdit()->setText(QStringLiteral("ES, AAPL, CL, FDAX"));
    ASSERT_EQ(w.rows().size(), 4);
    const struct {
        const char* symbol;
        double dollarsAPoint; // 0: unknown
    } legs[] = {{"ES", 50}, {"AAPL", 1}, {"CL", 1000}, {"FDAX", 0}};
    const auto runs = testkit::paintedPage(&w).runs;
    for (const auto& leg : legs) {
        SCOPED_TRACE(leg.symbol);
        const auto row = std::find_if(w.rows().cbegin(), w.rows().cend(),
                                      [&](const RiskParityWindow::Row& r) { return r.symbol == leg.symbol; });
        ASSERT_NE(row, w.rows().cend());
        const double close = engine.getDecimatedBars(60, EngineHandle::seedForKey(leg.symbol)).back().close;
        EXPECT_DOUBLE_EQ(row->price, close);
        EXPECT_EQ(row->unitsKnown, leg.dollarsAPoint > 0);
        const double units = leg.dollarsAPoint > 0 ? row->alloc / (close * leg.dollarsAPoint) : 0.0;
        if (leg.dollarsAPoint > 0)
            EXPECT_NEAR(row->shares, units, 1e-9 * units);
        // The painted cell on the leg's line.
        const auto name = std::find_if(runs.cbegin(), runs.cend(), [&](const testkit::PaintedRun& r) {
            return r.text.trimmed() == QLatin1String(leg.symbol);
        });
        ASSERT_NE(name, runs.cend());
        const QString want = leg.dollarsAPoint == 0 ? QStringLiteral("—")
                             : units >= 100         ? QString::asprintf("%.0f", units)
                                                    : QString::asprintf("%.2f", units);
        const bool painted = std::any_of(runs.cbegin(), runs.cend(), [&](const testkit::PaintedRun& r) {
            return r.text.trimmed() == want && std::abs(r.box.center().y() - name->box.center().y()) <= 2 &&
                   r.box.left() > name->box.right();
        });
        EXPECT_TRUE(painted) << "units " << want.toStdString();
    }
}

// The bar feed holds two years of daily bars (about 550 sessions for a future, 800 days for a
// coin); a leg's σ is that of its last 60 days. Daily closes moving a up and down in turn give 59
// returns of sample variance a² 60 / 59, annualised with 252 days, whatever history lies behind;
// the leg is dated by its last day.
TEST_F(BarAnalytics, ParityReadsTheLegsLastSixtyDays) {
    const auto zigzag = [](int n, double start, double a) {
        std::vector<double> c;
        for (int i = 0; i < n; ++i)
            c.push_back(i % 2 ? start * std::exp(a) : start);
        return c;
    };
    const struct {
        const char* symbol;
        int days;
        double start, a;
    } legs[] = {{"ES", 550, 5000, 0.01}, {"GC", 550, 2400, 0.006}, {"BTC", 800, 60000, 0.03}, {"CL", 40, 80, 0.02}};
    const int lastDay = 999;
    for (const auto& leg : legs)
        ingest(QString::fromLatin1(leg.symbol), dailyBars(zigzag(leg.days, leg.start, leg.a), lastDay - leg.days + 1));
    RiskParityWindow w(&engine);
    w.symbolsEdit()->setText(QStringLiteral("ES, GC, BTC, CL"));
    ASSERT_EQ(w.rows().size(), 4);
    for (const auto& leg : legs) {
        SCOPED_TRACE(leg.symbol);
        const auto row = std::find_if(w.rows().cbegin(), w.rows().cend(),
                                      [&](const RiskParityWindow::Row& r) { return r.symbol == leg.symbol; });
        ASSERT_NE(row, w.rows().cend());
        // CL holds only 40 days: 39 returns, a² 40 / 39.
        const double returns = std::min(leg.days, 60) - 1;
        const double want = leg.a * std::sqrt((returns + 1) / returns * 252); // ES 16.01 %
        EXPECT_NEAR(row->sigma, want, 1e-12);
    }
    EXPECT_EQ(w.rows()[0].symbol, QStringLiteral("GC")) << "the calmest leg weighs most";
    EXPECT_EQ(w.oldestBarMs(), dayClose(lastDay) * 1000) << "every leg's last bar is the same day";
}

// On an Arabic desk the scanner's pairs and the parity's legs read from the right, the symbol's
// column at the right edge; an English desk has them the other way.
TEST_F(BarAnalytics, AnArabicDeskReadsThePairsAndTheLegsFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    ingestPair();
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        StatArbScannerWindow scanner(&engine);
        scanner.resize(900, 420);
        ASSERT_FALSE(scanner.rows().isEmpty());
        const std::optional<double> pairs = testkit::headsApart(&scanner, tr_("Pair"), tr_("Signal"));
        ASSERT_TRUE(pairs.has_value());
        EXPECT_EQ(*pairs > 0, arabic) << "scanner " << *pairs;
        RiskParityWindow parity(&engine);
        parity.resize(900, 420);
        parity.symbolsEdit()->setText(QStringLiteral("ES, NQ"));
        ASSERT_EQ(parity.rows().size(), 2);
        const std::optional<double> legs = testkit::headsApart(&parity, tr_("Symbol"), tr_("Shares"));
        ASSERT_TRUE(legs.has_value());
        EXPECT_EQ(*legs > 0, arabic) << "parity " << *legs;
    }
}

TEST_F(BarAnalytics, ParityWithARefusedSymbolReadsStale) {
    ingest(QStringLiteral("ES"), dailyBars(walk(60, 5000, 0.012, 21)));
    ingest(QStringLiteral("GC"), dailyBars(walk(60, 2400, 0.01, 23)));
    RiskParityWindow w(&engine);
    const std::uint64_t cl = EngineHandle::seedForKey(QStringLiteral("CL"));
    w.setBarReaderForTest([this, cl](std::size_t n, std::uint64_t id) -> std::vector<QuorvaneBar> {
        if (id == cl)
            throw EngineError(QUORVANE_INTERNAL_ERROR, QStringLiteral("getDecimatedBars: refused"));
        return engine.getDecimatedBars(n, id);
    });
    w.symbolsEdit()->setText(QStringLiteral("ES, GC, CL"));
    EXPECT_EQ(w.rows().size(), 2);
    EXPECT_EQ(w.statusText(), QStringLiteral("1/3 symbols unavailable"));
    const QImage img = shoot(w, QStringLiteral("riskParity-stale"), QSize(900, 420));
    EXPECT_GT(pixelsNear(img, kLedReconnecting, QRect(600, 120, 300, 18), 30), 5) << "STALE in the banner";
}

} // namespace

// The rule's Sharpe from the daily returns of its equity, on an indicator and closes laid out by
// hand: each trade enters on an upward cross of 30, gains `a` a day while held and exits on an
// upward cross of 70. With K days held at the same gain a among N daily returns (from bar 16 on,
// N = closes - 16): mean K a / N, squares about it K a^2 (1 - K / N), so the Sharpe is
// (K / N) / sqrt(K (1 - K / N) / (N - 1)) x sqrt 252 whatever a is.
TEST(WalkForwardSharpe, FromTheDailyReturnsOfTheRulesEquity) {
    struct Trade {
        int entry, exit;
        double daily;
    };
    const auto rule = [](int closes, std::vector<Trade> trades, const std::vector<std::int64_t>& days = {}) {
        std::vector<double> ind(std::size_t(closes), 50.0);
        std::vector<double> close(std::size_t(closes), 100.0);
        for (const Trade& t : trades) {
            ind[std::size_t(t.entry - 1)] = 25.0;
            ind[std::size_t(t.entry)] = 35.0;
            ind[std::size_t(t.exit)] = 75.0;
        }
        for (int b = 1; b < closes; ++b) {
            close[std::size_t(b)] = close[std::size_t(b - 1)];
            for (const Trade& t : trades)
                if (b > t.entry && b <= t.exit)
                    close[std::size_t(b)] *= 1.0 + t.daily;
        }
        return barstats::runRule(ind, close, 30, 70, days);
    };
    struct Case {
        const char* what;
        int closes;
        std::vector<Trade> trades;
        std::optional<double> sharpe;
        int days;
    };
    const Case cases[] = {
        // K 2, N 24: (1/12) / sqrt(2 (11/12) / 23) x 15.8745 = 4.6856. Per trade it was 0: one trade.
        {"one trade held two days", 40, {{20, 22, 0.01}}, 4.6855677836, 24},
        // Two one-day trades of +1 % and +1.01 %: mean 0.0201 / 24, squares about it
        // 2.0201e-4 - 0.0201^2 / 24 = 1.851762e-4, sd sqrt(1.851762e-4 / 23) = 2.837453e-3: 4.6855.
        // Per trade, mean 1.005 % over a sample sd of 0.00707 %, it read +2256.
        {"two trades of nearly one return", 40, {{18, 19, 0.01}, {28, 29, 0.0101}}, 4.6855045249, 24},
        // K 2, N 20: (1/10) / sqrt(2 (9/10) / 19) x 15.8745 = 5.1575.
        {"twenty trading days, the least", 36, {{20, 22, 0.01}}, 5.1575187833, 20},
        {"nineteen trading days", 35, {{20, 22, 0.01}}, std::nullopt, 19},
        {"no trade: a flat equity", 40, {}, 0.0, 24},
    };
    for (const Case& c : cases) {
        const barstats::RuleRun run = rule(c.closes, c.trades);
        EXPECT_EQ(run.days, c.days) << c.what;
        EXPECT_EQ(run.trades, int(c.trades.size())) << c.what;
        ASSERT_EQ(run.sharpe.has_value(), c.sharpe.has_value()) << c.what;
        if (c.sharpe) {
            EXPECT_NEAR(*run.sharpe, *c.sharpe, 1e-8) << c.what;
        }
    }
    // Bars finer than a day: the returns are those of each day's last bar, so 80 bars two a day
    // from day 0 give, from bar 15 (day 7) to bar 79 (day 39), 32 daily returns, too few
    // halved again.
    std::vector<std::int64_t> halfDays;
    for (int b = 0; b < 80; ++b)
        halfDays.push_back(b / 2);
    EXPECT_EQ(rule(80, {{20, 22, 0.01}}, halfDays).days, 32);
    std::vector<std::int64_t> quarterDays;
    for (int b = 0; b < 80; ++b)
        quarterDays.push_back(b / 4);
    const barstats::RuleRun coarse = rule(80, {{20, 22, 0.01}}, quarterDays);
    EXPECT_EQ(coarse.days, 16);
    EXPECT_FALSE(coarse.sharpe.has_value());
}
