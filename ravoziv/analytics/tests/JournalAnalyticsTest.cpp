// The journal windows of the local analytics on a real SQLite journal in the sandbox: slippage
// from fills with intent prices, the week of closed P&L in a pinned zone, and both following the
// trade store while hidden.
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QStringList>

#include <algorithm>

#include "AnalyticsTestKit.h"
#include "JournalOfTrips.h"
#include "LocaleScope.h"
#include "PaintedCaptionFit.h"
#include "ReadingOrder.h"
#include "render/tests/TextRecorder.h"
#include "analytics/SlippageAnalyzerWindow.h"
#include "analytics/TodHeatmapWindow.h"
#include "analytics/journalstats.h"
#include "core/Translation.h"
#include "core/numtext.h"

using namespace quorvane;
using namespace quorvane::analyticstest;

namespace {

class JournalAnalytics : public AnalyticsTest {
protected:
    void fill(const QString& symbol, const char* side, int qty, double price, double intent, qint64 atMs) {
        ASSERT_TRUE(store().recordFillAt(symbol, QLatin1String(side), qty, price, 0.0, QString(), intent,
                                         QStringLiteral("PAPER"), atMs, QString(), QStringLiteral("k%1").arg(++m_keys),
                                         0));
    }
    // A one-share round trip of net P&L `pnl`, closed at closeMs.
    void closedTrip(double pnl, qint64 closeMs) {
        fill(QStringLiteral("XYZ"), "BUY", 1, 1000.0, 0.0, closeMs - 60000);
        fill(QStringLiteral("XYZ"), "SELL", 1, 1000.0 + pnl, 0.0, closeMs);
    }
    static const SlippageAnalyzerWindow::Row* rowOf(const SlippageAnalyzerWindow& w, const char* symbol) {
        for (const SlippageAnalyzerWindow::Row& r : w.rows())
            if (r.symbol == QLatin1String(symbol))
                return &r;
        return nullptr;
    }
    int m_keys = 0;
};

// On an Arabic desk the slippage table reads from the right, the symbol first and the total at
// the left, every head within its column; an English desk has them the other way.
TEST_F(JournalAnalytics, AnArabicDeskReadsTheSlippageFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    fill(QStringLiteral("ES"), "BUY", 2, 7450.25, 7450.0, kNowMs - 3000000);
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        SlippageAnalyzerWindow w(nullptr, &store());
        w.resize(900, 420);
        ASSERT_EQ(w.rows().size(), 1);
        const std::optional<double> apart = testkit::headsApart(&w, tr_("Symbol"), tr_("Total $"));
        ASSERT_TRUE(apart.has_value());
        EXPECT_EQ(*apart > 0, arabic) << *apart;
        // A head longer than its column ("عمليات التنفيذ" over "سوق") is set smaller, then cut.
        const QStringList misfits = testkit::misfitRuns(testkit::paintedPage(&w));
        EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(JournalAnalytics, SlippageInBasisPointsAndDollarsPerSymbol) {
    SlippageAnalyzerWindow w(nullptr, &store());
    EXPECT_TRUE(w.rows().isEmpty());
    // A buy filled at 100.05 against 100 is 5 bps worse; the sell at 100.05 is 5 bps better.
    fill(QStringLiteral("AAPL"), "BUY", 100, 100.05, 100.0, kNowMs - 7200000);
    fill(QStringLiteral("AAPL"), "SELL", 100, 100.05, 100.0, kNowMs - 3600000);
    // Two lots of ES (50 a point) a quarter point above intent: $25.
    fill(QStringLiteral("ES"), "BUY", 2, 7450.25, 7450.0, kNowMs - 3000000);
    // A market order without an intent price.
    fill(QStringLiteral("NQ"), "BUY", 1, 21000.0, 0.0, kNowMs - 2000000);
    ASSERT_EQ(w.rows().size(), 3);
    const SlippageAnalyzerWindow::Row* aapl = rowOf(w, "AAPL");
    ASSERT_NE(aapl, nullptr);
    EXPECT_EQ(aapl->fills, 2);
    EXPECT_EQ(aapl->lmtFills, 2);
    EXPECT_NEAR(aapl->worstBps, 5.0, 1e-9);
    EXPECT_NEAR(aapl->avgBps, 0.0, 1e-9) << "+5 and -5";
    EXPECT_NEAR(aapl->totalDollars, 0.0, 1e-9);
    const SlippageAnalyzerWindow::Row* es = rowOf(w, "ES");
    ASSERT_NE(es, nullptr);
    EXPECT_NEAR(es->totalDollars, 25.0, 1e-9);
    EXPECT_NEAR(es->avgBps, 0.25 / 7450.0 * 10000.0, 1e-9);
    const SlippageAnalyzerWindow::Row* nq = rowOf(w, "NQ");
    ASSERT_NE(nq, nullptr);
    EXPECT_EQ(nq->mktFills, 1);
    EXPECT_DOUBLE_EQ(nq->avgBps, 0.0);
    EXPECT_EQ(w.rows()[0].symbol, QStringLiteral("ES")) << "largest drag first";
    EXPECT_NEAR(w.totalDrag(), 25.0, 1e-9);
    EXPECT_EQ(w.fillCount(), 4);
    shoot(w, QStringLiteral("slippageAnalyzer"), QSize(900, 360));
    // A symbol of market orders alone measured nothing: its slippage reads the missing mark,
    // never "+0.00" bps and "+$0.00" as if every fill had landed on its price.
    const QString m = numtext::missing();
    const QStringList market = rowTexts(w, QStringLiteral("NQ"));
    EXPECT_EQ(market, (QStringList{QStringLiteral("NQ"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"),
                                   m, m, m, m}))
        << market.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(rowTexts(w, QStringLiteral("ES")).contains(m));
}

// A sell filled four tenths of a cent above its limit saved a fraction of a cent: the header's
// TOTAL DRAG reads "$0.00" in its default colour, not a saving of "-$0.00".
TEST_F(JournalAnalytics, ATotalDragUnderACentShowsNoSide) {
    fill(QStringLiteral("AAPL"), "SELL", 1, 100.004, 100.0, kNowMs - 60000);
    SlippageAnalyzerWindow w(nullptr, &store());
    w.resize(900, 360);
    ASSERT_LT(w.totalDrag(), 0);
    const testing_support::RecordedTexts texts = testing_support::renderedTexts(w);
    EXPECT_TRUE(texts.contains(QStringLiteral("$0.00"))) << texts.all().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("-$0.00"))) << texts.all().join(QLatin1Char('|')).toStdString();
}

TEST(SlippageWorst, IsTheLargestMeasuredFillFromTheFirstOn) {
    // bps = (fill - intent) / intent x 10 000 for a buy, (intent - fill) / intent x 10 000 for
    // a sell. The worst started from 0, so a symbol whose fills all beat their intent read a
    // worst of +0.00 instead of its least good fill.
    using journalstats::slipOf;
    const struct {
        const char* what;
        std::vector<journalstats::FillSlip> fills;
        double worst; // NaN: no fill with an intent price
    } cases[] = {
        {"one sell 5 bps better", {slipOf(100.05, -100, 100.0, 1)}, -5.0},
        {"better by 5 and by 10", {slipOf(100.05, -100, 100.0, 1), slipOf(99.9, 100, 100.0, 1)}, -5.0},
        {"a market fill beside a better one", {slipOf(21000, 1, 0.0, 20), slipOf(99.9, 100, 100.0, 1)}, -10.0},
        {"better and worse", {slipOf(99.9, 100, 100.0, 1), slipOf(100.02, 100, 100.0, 1)}, 2.0},
        {"market fills only", {slipOf(21000, 1, 0.0, 20), slipOf(21010, -3, 0.0, 20)}, std::nan("")},
    };
    for (const auto& c : cases) {
        std::vector<journalstats::SlipSample> samples;
        for (const journalstats::FillSlip& f : c.fills)
            samples.push_back({"SYM", f});
        const journalstats::SlipTable t = journalstats::aggregateSlippage(samples);
        ASSERT_EQ(t.rows.size(), 1u) << c.what;
        if (std::isnan(c.worst)) {
            EXPECT_TRUE(std::isnan(t.rows[0].worstBps)) << c.what << ": " << t.rows[0].worstBps;
        } else {
            EXPECT_NEAR(t.rows[0].worstBps, c.worst, 1e-9) << c.what;
        }
    }
}

TEST_F(JournalAnalytics, SlippageFollowsTheStoreWhileHiddenAndFlashesItsTotals) {
    SlippageAnalyzerWindow w(nullptr, &store());
    ASSERT_FALSE(w.isVisible());
    const int before = w.recomputeCount();
    fill(QStringLiteral("ES"), "BUY", 2, 7450.25, 7450.0, kNowMs - 60000);
    EXPECT_GT(w.recomputeCount(), before) << "the open trip reached the hidden window";
    ASSERT_EQ(w.rows().size(), 1);
    EXPECT_EQ(w.flashes().endMs(QStringLiteral("ES")), 0);
    fixedNowMsRef() = kNowMs + 1000;
    // Closed at a worse price than asked: more drag, a short-coloured flash.
    fill(QStringLiteral("ES"), "SELL", 2, 7449.75, 7450.0, kNowMs - 30000);
    ASSERT_EQ(w.rows().size(), 1);
    EXPECT_NEAR(w.rows()[0].totalDollars, 50.0, 1e-9);
    EXPECT_EQ(w.flashes().direction(QStringLiteral("ES")), -1);
    EXPECT_EQ(w.flashes().endMs(QStringLiteral("ES")), kNowMs + 1120);
}

TEST_F(JournalAnalytics, ClosesLandInTheirLocalWeekdayAndHour) {
    TodHeatmapWindow w(nullptr, &store());
    w.setTimeZone(QTimeZone("America/New_York"));
    EXPECT_FALSE(w.grid().anyTrade());
    const QImage empty = shoot(w, QStringLiteral("todHeatmap-empty"), QSize(900, 360));
    Q_UNUSED(empty);
    w.hide();
    const int before = w.recomputeCount();
    // Sunday 14 July 2024, 23:30 New York (03:30 UTC on Monday).
    closedTrip(120.0, 1721014200000);
    EXPECT_GT(w.recomputeCount(), before) << "a close reaches the hidden window";
    EXPECT_EQ(w.grid().cellCount[6][23], 1);
    EXPECT_DOUBLE_EQ(w.grid().cellPnl[6][23], 120.0);
    // Two trades of one cell, +500 then -400 in the store's order (newest first): the cell
    // holds +100, the colour bound stays 500.
    closedTrip(-400.0, 1720800000000); // Friday 12 July 2024, 12:00 New York
    closedTrip(500.0, 1720800000000 + 120000);
    EXPECT_DOUBLE_EQ(w.grid().cellPnl[4][12], 100.0);
    EXPECT_DOUBLE_EQ(w.grid().scaleMax, 500.0);
    EXPECT_DOUBLE_EQ(w.grid().dayPnl[4], 100.0);
    EXPECT_DOUBLE_EQ(w.grid().hourPnl[12], 100.0);
    // The same closes in another zone fall elsewhere.
    w.setTimeZone(QTimeZone::utc());
    EXPECT_EQ(w.grid().cellCount[0][3], 1) << "Monday 03:30 UTC";
    w.setTimeZone(QTimeZone("America/New_York"));
    const QImage img = shoot(w, QStringLiteral("todHeatmap"), QSize(900, 360));
    EXPECT_GT(pixelsNear(img, kLong, QRect(), 60), 10);
}

TEST_F(JournalAnalytics, AWeekOfZeroesIsNeutralButNotEmpty) {
    TodHeatmapWindow w(nullptr, &store());
    closedTrip(0.0, kNowMs - 86400000);
    EXPECT_TRUE(w.grid().anyTrade());
    EXPECT_DOUBLE_EQ(w.grid().scaleMax, 1.0);
    EXPECT_EQ(TodHeatmapWindow::dayLabel(6), QStringLiteral("Sun"));
    setCurrentLocale(QStringLiteral("de"));
    EXPECT_EQ(TodHeatmapWindow::dayLabel(0), QLocale(QStringLiteral("de")).dayName(1, QLocale::ShortFormat));
    setCurrentLocale(QStringLiteral("en"));
}

// Each desk's day names stand whole in the days' column, set smaller where one is wider but never
// cut or elided (Arabic's are whole words: "الثلاثاء" lost its last letters at the smallest size,
// "خميس" and the hours' "الساعة" at a size a little larger than the one that fits).
TEST_F(JournalAnalytics, EveryDesksDayNamesStandWholeInTheirColumn) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    closedTrip(40.0, kNowMs - 86400000);
    for (const char* code : {"en", "de", "es", "fr", "it", "pt", "ja", "ko", "zh", "ar"}) {
        SCOPED_TRACE(code);
        setCurrentLocale(QLatin1String(code));
        TodHeatmapWindow w(nullptr, &store());
        w.resize(900, 360);
        ASSERT_TRUE(w.grid().anyTrade());
        const QList<testkit::PaintedRun> runs = testkit::paintedPage(&w).runs;
        // The column's 34 px from the edge the desk reads first.
        const bool fromRight = qstrcmp(code, "ar") == 0;
        const QRectF column = fromRight ? QRectF(w.width() - 44, 0, 34, w.height()) : QRectF(10, 0, 34, w.height());
        // The days' names, and the head of the hours' row under them.
        for (int d = 0; d < 8; ++d) {
            const QString name = d < 7 ? TodHeatmapWindow::dayLabel(d) : tr_("HR");
            ASSERT_FALSE(name.isEmpty());
            const auto it = std::find_if(runs.cbegin(), runs.cend(), [&](const testkit::PaintedRun& r) {
                return r.text == name && column.adjusted(-1, 0, 1, 0).contains(r.box);
            });
            QStringList seen;
            for (const testkit::PaintedRun& r : runs)
                if (column.intersects(r.box))
                    seen << QStringLiteral("\"%1\" at %2..%3").arg(r.text).arg(r.box.left()).arg(r.box.right());
            EXPECT_NE(it, runs.cend()) << name.toStdString() << " whole in its column; there: "
                                       << seen.join(QLatin1String(", ")).toStdString();
        }
        // And read at a size a trader reads: no name set below 0.8 of the heads' 8.5 points.
        testing_support::TextRecorder recorder(w.width(), w.height());
        {
            QPainter p(&recorder);
            w.render(&p);
        }
        const testing_support::RecordedTexts texts = recorder.snapshot();
        for (int d = 0; d < 7; ++d) {
            const QString name = TodHeatmapWindow::dayLabel(d);
            const auto it = std::find_if(texts.texts().cbegin(), texts.texts().cend(),
                                         [&](const testing_support::RecordedText& t) { return t.text == name; });
            ASSERT_NE(it, texts.texts().cend()) << name.toStdString();
            EXPECT_GE(it->font.pointSizeF(), 0.8 * 8.5) << name.toStdString() << " set at " << it->font.pointSizeF();
        }
    }
}

} // namespace

// Both look every second or two while shown and the slippage window at every store signal: a
// price tick of an open trip and the clock read nothing of a journal of years, a fill reads it.
TEST_F(JournalAnalytics, APriceTickOrTheClockReadsNothingOfTheHistoryAFillDoes) {
    testkit::TripRun history;
    history.count = 5000;
    history.symbol = QStringLiteral("XYZ");
    history.firstCloseMs = kNowMs - 86400000 - qint64(history.count) * history.spacingMs;
    QString error;
    ASSERT_TRUE(testkit::writeJournalOfTrips(store().database().dbPath(), history, &error)) << error.toStdString();
    SlippageAnalyzerWindow slippage(nullptr, &store());
    TodHeatmapWindow week(nullptr, &store());
    fill(QStringLiteral("ES"), "BUY", 1, 7450.25, 7450.0, kNowMs - 60000);
    week.refreshIfBookMoved(); // the book moved by the open: built once more
    const int slippageRuns = slippage.recomputeCount();
    const int weekRuns = week.recomputeCount();
    testkit::ClosedTradeReads read(store().database());
    ASSERT_TRUE(read.counting());
    for (int i = 0; i < 5; ++i) {
        store().onTick(QStringLiteral("ES"), 7451.0 + i);
        fixedNowMsRef() = kNowMs + 1000 * (i + 1);
        slippage.recomputeIfBookMoved();
        week.refreshIfBookMoved();
    }
    EXPECT_EQ(read.rows(), 0);
    EXPECT_EQ(slippage.recomputeCount(), slippageRuns);
    EXPECT_EQ(week.recomputeCount(), weekRuns);
    EXPECT_EQ(slippage.lastComputedMs(), kNowMs + 5000) << "the figures stand as fresh as the last look";
    EXPECT_EQ(week.lastComputedMs(), kNowMs + 5000);

    fill(QStringLiteral("ES"), "SELL", 1, 7452.0, 7452.0, kNowMs - 1000);
    EXPECT_GT(slippage.recomputeCount(), slippageRuns) << "the close is followed at once";
    week.refreshIfBookMoved();
    EXPECT_GT(week.recomputeCount(), weekRuns);
    EXPECT_GT(read.rows(), 0);
}
