// The session P&L strip and the risk dashboard over a real journal store in the sandbox: the
// empty and live pictures, masked money, the capture label, the severity and the exposure.
#include "JournalOfTrips.h"
#include "LocalZone.h"
#include "LocaleScope.h"
#include "ReadingOrder.h"
#include "desk/PnlStripWindow.h"
#include "desk/RiskDashboardWindow.h"

#include "DeskTestKit.h"
#include "EventTally.h"
#include "KeptScreen.h"
#include "PaintCount.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "market/NewYorkClock.h"
#include "render/tests/TextRecorder.h"
#include "trading/panels/PositionsModel.h"

#include <QApplication>
#include <QTest>
#include <QPainter>
#include <QSettings>

using namespace quorvane;
using namespace quorvane::desktest;

namespace {

class PnlStrip : public DeskTest {
protected:
    void TearDown() override {
        setHideTradeModeLabels(false);
        captureLabelActiveRef() = false;
        DeskTest::TearDown();
    }
};

} // namespace

TEST_F(PnlStrip, EmptyThenRowsPerAccountOfToday) {
    PnlStripWindow strip(nullptr, &store());
    strip.resize(720, 140);
    QImage img = shot(strip);
    EXPECT_TRUE(strip.rows().isEmpty());
    EXPECT_EQ(countNear(img, QRect(0, 30, 720, 110), kAccent, 30), 0);

    closeTrip(QStringLiteral("LIVE"), QStringLiteral("AAPL"), 100, 110, midnight() + 3600000);
    closeTrip(QString(), QStringLiteral("MSFT"), 200, 195, midnight() + 7200000);
    closeTrip(QStringLiteral("sim"), QStringLiteral("AAPL"), 100, 150, midnight() + 7300000);
    closeTrip(QStringLiteral("PAPER"), QStringLiteral("AAPL"), 100, 90, midnight() - 60000); // yesterday
    strip.recompute();
    ASSERT_EQ(strip.rows().size(), 2);
    EXPECT_EQ(strip.rows()[0].account, QStringLiteral("LIVE"));
    EXPECT_EQ(strip.rows()[1].account, QStringLiteral("PAPER"));
    EXPECT_DOUBLE_EQ(strip.rows()[1].dayPnl, -5.0);
    strip.markContentDirty();
    img = shot(strip);
    EXPECT_GT(countNear(img, QRect(10, 24, 150, 17), kAccent, 40), 5) << "account captions";
    EXPECT_GT(countNear(img, QRect(170, 39, 96, 18), kLong, 40), 5) << "LIVE's +10.00";
    EXPECT_GT(countNear(img, QRect(170, 24 + 58 + 15, 96, 18), kShort, 40), 5) << "PAPER's -5.00";
}

// An account whose trips came back to where they started reads its day as "0.00", not "+0.00":
// the day is flat, neither a gain nor a loss. One that lost a cent keeps its minus, and its runup
// of nothing keeps the plus a runup is always read with.
TEST_F(PnlStrip, AFlatDayReadsWithoutASign) {
    closeTrip(QStringLiteral("LIVE"), QStringLiteral("AAPL"), 100, 110, midnight() + 3600000);
    closeTrip(QStringLiteral("LIVE"), QStringLiteral("AAPL"), 110, 100, midnight() + 7200000);
    closeTrip(QStringLiteral("PAPER"), QStringLiteral("AAPL"), 100, 99.99, midnight() + 7300000);
    PnlStripWindow strip(nullptr, &store());
    strip.resize(720, 140);
    strip.recompute();
    ASSERT_EQ(strip.rows().size(), 2);
    testing_support::TextRecorder recorder(strip.width(), strip.height());
    {
        QPainter p(&recorder);
        strip.paintContentOnto(p);
    }
    const testing_support::RecordedTexts texts = recorder.snapshot();
    const struct {
        const char* shown;
        bool painted;
    } cells[] = {{"0.00", true}, {"-0.01", true}, {"+0.00", true}, {"-0.00", false}};
    for (const auto& c : cells)
        EXPECT_EQ(texts.contains(QString::fromUtf8(c.shown)), c.painted)
            << c.shown << " in " << texts.all().join(QLatin1Char('|')).toStdString();
}

// The session's P&L is the desk's day: at 19:30 New York time on Wednesday, trips closed at
// 04:31, 09:46 and 15:31 that day count, and one closed at 21:01 on Tuesday evening does not,
// on a Tokyo machine (already Thursday from 11:00 New York), an Auckland one (from 08:00) and a
// UTC one (whose Wednesday began at 20:00 New York on Tuesday) alike.
TEST_F(PnlStrip, TheSessionIsTheDesksDayInEveryMachineZone) {
    const QDate wednesday(2026, 8, 12);
    for (const char* zone : {"Asia/Tokyo", "Pacific/Auckland", "UTC", "America/New_York"}) {
        SCOPED_TRACE(zone);
        const testkit::LocalZone machine(zone);
        fixedNowMsRef() = newYorkMs(wednesday, QTime(19, 30));
        // An account of each machine's own (the journal keeps account names in capitals).
        const QString account = QString::fromLatin1(zone).remove(QLatin1Char('/')).toUpper();
        closeTrip(account, QStringLiteral("AAPL"), 100, 200, newYorkMs(wednesday.addDays(-1), QTime(21, 1)));
        for (const QTime close : {QTime(4, 31), QTime(9, 46), QTime(15, 31)})
            closeTrip(account, QStringLiteral("AAPL"), 100, 101, newYorkMs(wednesday, close));
        PnlStripWindow strip(nullptr, &store());
        strip.resize(720, 140);
        strip.recompute();
        const QList<AccountPnlRow> rows = strip.rows();
        const auto row = std::find_if(rows.cbegin(), rows.cend(),
                                      [&](const AccountPnlRow& r) { return r.account == account; });
        ASSERT_NE(row, rows.cend());
        EXPECT_EQ(row->trades, 3);
        EXPECT_DOUBLE_EQ(row->dayPnl, 3.0);
    }
}

// On an Arabic desk an account's line reads from the right: the account, then its day's P&L and
// its trades, the drawdown last at the left; an English desk has them the other way.
TEST_F(PnlStrip, AnArabicDeskReadsEachAccountFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    closeTrip(QStringLiteral("PAPER"), QStringLiteral("ES"), 100, 90, midnight() + 3600000);
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        PnlStripWindow strip(nullptr, &store());
        strip.resize(720, 140);
        strip.recompute();
        ASSERT_EQ(strip.rows().size(), 1);
        const std::optional<double> apart = testkit::headsApart(&strip, tr_("Trades"), tr_("Drawdown"));
        ASSERT_TRUE(apart.has_value());
        EXPECT_EQ(*apart > 0, arabic) << *apart;
    }
}

// The journal's trade modes are captioned in the trader's words ("LIVE" is a live account, not
// the feed's live status); a broker's account id stays as it is, and the rows keep the English.
TEST_F(PnlStrip, TradeModeCaptionsReadInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    closeTrip(QStringLiteral("PAPER"), QStringLiteral("ES"), 100, 90, midnight() + 3600000);
    closeTrip(QStringLiteral("LIVE"), QStringLiteral("NQ"), 100, 110, midnight() + 7200000);
    closeTrip(QStringLiteral("DU123456"), QStringLiteral("CL"), 100, 101, midnight() + 7300000);
    const struct {
        const char* locale;
        QStringList shown;
        QStringList notShown;
    } cases[] = {
        {"ja", {"ペーパー", "本番", "DU123456"}, {"PAPER", "LIVE", "リアルタイム"}},
        {"ar", {"تجريبي", "حقيقي", "DU123456"}, {"PAPER", "LIVE", "مباشر"}},
        {"de", {"DEMO", "ECHTGELD", "DU123456"}, {"PAPER", "LIVE"}},
    };
    PnlStripWindow strip(nullptr, &store());
    strip.resize(900, 240);
    strip.recompute();
    ASSERT_EQ(strip.rows().size(), 3);
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.locale));
        testing_support::TextRecorder recorder(strip.width(), strip.height());
        {
            QPainter p(&recorder);
            strip.paintContentOnto(p);
        }
        const testing_support::RecordedTexts texts = recorder.snapshot();
        for (const QString& s : c.shown)
            EXPECT_TRUE(texts.contains(s)) << c.locale << " " << s.toStdString() << ": "
                                           << texts.all().join('|').toStdString();
        for (const QString& s : c.notShown)
            EXPECT_FALSE(texts.contains(s)) << c.locale << " painted " << s.toStdString();
    }
    QStringList accounts;
    for (const auto& row : strip.rows())
        accounts << row.account;
    EXPECT_TRUE(accounts.contains(QStringLiteral("PAPER")) && accounts.contains(QStringLiteral("LIVE")));
}

TEST_F(PnlStrip, MaskedMoneyKeepsCountsAndTheCaptureLabel) {
    closeTrip(QStringLiteral("PAPER"), QStringLiteral("AAPL"), 100, 110, midnight() + 3600000);
    PnlStripWindow strip(nullptr, &store());
    strip.resize(720, 92);
    setHideTradeModeLabels(true);
    strip.markContentDirty();
    const QImage masked = shot(strip);
    EXPECT_EQ(countNear(masked, QRect(170, 39, 600, 18), kLong, 40), 0) << "no money colour while hidden";
    EXPECT_GT(countNear(masked, QRect(170 + 96, 39, 90, 18), kTextPrimary, 60), 3) << "the trade count stays";
    EXPECT_GT(countNear(masked, QRect(10, 24, 150, 17), kAccent, 40), 3) << "the symbols take the first line";
    EXPECT_EQ(countNear(masked, QRect(10, 41, 150, 14), kTextMuted, 30), 0);

    setHideTradeModeLabels(false);
    strip.markContentDirty();
    const QImage paper = shot(strip);
    captureLabelActiveRef() = true;
    strip.markContentDirty();
    const QImage live = shot(strip);
    EXPECT_NE(paper.copy(10, 24, 150, 17), live.copy(10, 24, 150, 17)) << "PAPER is captioned LIVE";
    EXPECT_EQ(paper.copy(170, 24, 500, 40), live.copy(170, 24, 500, 40));
}

namespace {

class RiskDash : public DeskTest {
protected:
    void TearDown() override {
        setHideTradeModeLabels(false);
        DeskTest::TearDown();
    }
};

} // namespace

TEST_F(RiskDash, NoDataSafeCautionAndBreach) {
    // A new trader's daily loss limit: $500.
    {
        RiskDashboardWindow none(nullptr, nullptr, &store());
        none.resize(560, 460);
        EXPECT_EQ(none.severity(), RiskSeverity::NoData);
        const QImage img = shot(none);
        EXPECT_EQ(countNear(img, QRect(10, 60, 540, 60), kBgChart, 0), 0) << "no gauge without data";
    }
    PositionsModel model(nullptr);
    RiskDashboardWindow dash(&model, nullptr, &store());
    dash.resize(560, 460);
    EXPECT_EQ(dash.severity(), RiskSeverity::Safe);
    // -100, +300, -250 today: realised -50, drawdown 250; a loss of half the limit breaches.
    closeTrip(QStringLiteral("PAPER"), QStringLiteral("AAPL"), 200, 100, midnight() + 1000000);
    closeTrip(QStringLiteral("PAPER"), QStringLiteral("AAPL"), 100, 400, midnight() + 2000000);
    closeTrip(QStringLiteral("PAPER"), QStringLiteral("AAPL"), 300, 50, midnight() + 3000000);
    dash.recompute();
    EXPECT_DOUBLE_EQ(dash.realisedToday(), -50);
    EXPECT_DOUBLE_EQ(dash.sessionDrawdown(), 250);
    EXPECT_EQ(dash.severity(), RiskSeverity::Caution);
    closeTrip(QStringLiteral("PAPER"), QStringLiteral("AAPL"), 300, 100, midnight() + 4000000);
    dash.recompute();
    EXPECT_DOUBLE_EQ(dash.realisedToday(), -250);
    EXPECT_EQ(dash.severity(), RiskSeverity::Breach);
    const QImage img = shot(dash);
    EXPECT_GT(countNear(img, QRect(0, 0, 560, 22), kShort, 30), 5) << "BREACH in the short colour";
    EXPECT_GT(countNear(img, QRect(10, 60, 540, 200), kBgChart, 0), 500) << "the gauge and histogram areas";
    ASSERT_EQ(dash.rBins().bins.size(), 8u);
    EXPECT_EQ(dash.rBins().withoutStops, 4);
}

// The positions' wash fading after a price reads nothing again and repaints nothing here; the
// price itself does. The dashboard's own second, when it falls inside a step, may repaint once.
TEST_F(RiskDash, APositionsWashStepRecomputesNothing) {
    PositionsModel model(nullptr);
    int64_t now = 1000000;
    model.setClock([&] { return now; });
    model.applyFill(QStringLiteral("ES"), QStringLiteral("BUY"), 1, 5000.0, 50.0);
    RiskDashboardWindow dash(&model, nullptr, &store());
    dash.resize(560, 460);
    dash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dash));
    testkit::landPaints(dash);
    testkit::PaintCount paints(&dash);
    testkit::EventTally ownSecond(&dash);
    model.setLast(0, 5001.0);
    testkit::landPaints(dash);
    EXPECT_GE(paints.count(), 1) << "a new price";
    for (int step = 1; step <= 9; ++step) {
        SCOPED_TRACE(step);
        const int before = paints.count();
        ownSecond.reset();
        now += 33;
        model.onFlashDecay();
        testkit::landPaints(dash);
        EXPECT_LE(paints.count() - before, ownSecond.timers()) << "a wash step";
    }
    EXPECT_EQ(model.rows()[0].flashDir, 0) << "the wash has gone";
}

TEST_F(RiskDash, ExposureInDollarsFromTheModelsNumbers) {
    PositionsModel model(nullptr);
    PositionRow es;
    es.symbol = QStringLiteral("ES");
    es.qty = -2;
    es.avgPrice = 5000;
    PositionRow zn;
    zn.symbol = QStringLiteral("ZN");
    zn.qty = 1;
    zn.avgPrice = 110.5; // shown in 32nds, still a number underneath
    PositionRow aapl;
    aapl.symbol = QStringLiteral("AAPL");
    aapl.qty = 100;
    aapl.avgPrice = 5000;
    model.setRows({es, zn, aapl});
    const ExposureFigures e = exposureOf(&model);
    EXPECT_EQ(e.count, 3);
    EXPECT_DOUBLE_EQ(e.gross, 2 * 5000 * 50 + 110.5 * 1000 + 100 * 5000);
    EXPECT_DOUBLE_EQ(e.largest, 500000);
    EXPECT_EQ(e.largestSymbol, QStringLiteral("ES")) << "the first of equal exposures";
    EXPECT_EQ(exposureOf(nullptr).count, 0);

    // A future of no known point value is left out and named, never held at a dollar a point.
    PositionRow zr;
    zr.symbol = QStringLiteral("ZRH6");
    zr.qty = 3;
    zr.avgPrice = 1000000;
    model.setRows({es, zn, aapl, zr});
    const ExposureFigures withUnknown = exposureOf(&model);
    EXPECT_EQ(withUnknown.count, 4);
    EXPECT_DOUBLE_EQ(withUnknown.gross, e.gross);
    EXPECT_EQ(withUnknown.largestSymbol, QStringLiteral("ES"));
    EXPECT_EQ(withUnknown.unpriced, QStringList{QStringLiteral("ZRH6")});
    model.setRows({es, zn, aapl});

    RiskDashboardWindow dash(&model, nullptr, &store());
    dash.resize(560, 460);
    const QImage shown = shot(dash);
    setHideTradeModeLabels(true);
    dash.update();
    const QImage masked = shot(dash);
    EXPECT_NE(shown.copy(10, 60, 540, 70), masked.copy(10, 60, 540, 70)) << "money obeys the mask";
}

// Both run on a clock and on every tick of a position: on a journal of years they read today's
// trips and the newest few closed, never the history.
TEST_F(RiskDash, OnYearsOfHistoryTheClockedFiguresReadTodayAndTheNewestFew) {
    TradeStore& s = store();
    testkit::TripRun history;
    history.count = 20000;
    history.symbol = QStringLiteral("AAPL");
    history.spacingMs = 600000;
    history.firstCloseMs = midnight() - 86400000 - qint64(history.count - 1) * history.spacingMs;
    QString error;
    ASSERT_TRUE(testkit::writeJournalOfTrips(s.database().dbPath(), history, &error)) << error.toStdString();
    closeTrip(QStringLiteral("LIVE"), QStringLiteral("AAPL"), 100, 110, midnight() + 3600000);
    PnlStripWindow strip(nullptr, &s);
    RiskDashboardWindow dash(nullptr, nullptr, &s);
    testkit::ClosedTradeReads read(s.database());
    ASSERT_TRUE(read.counting());
    strip.recompute();
    dash.recompute();
    EXPECT_LE(read.rows(), 2 * TradeStore::kPageTrades + 8)
        << read.rows() << " trade rows read of a history of " << 2 * history.count;
    ASSERT_EQ(strip.rows().size(), 1);
    EXPECT_DOUBLE_EQ(strip.rows()[0].dayPnl, 10.0);
    EXPECT_DOUBLE_EQ(dash.realisedToday(), 10.0);
    EXPECT_EQ(dash.rBins().withoutStops, kRDistributionTrades) << "the newest twenty, as before";
}
