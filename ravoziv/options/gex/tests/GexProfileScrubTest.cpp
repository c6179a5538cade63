// The gamma panel's history scrub and positioning statistics against the kit's local HTTP
// service (whole minutes, one request in flight plus the newest pending minute, replies after
// going live dropped, statistics at most every five minutes and only in Full and Delta, both
// asked by the gamma symbol), and the symbol menu's books.
#include "options/gex/GexProfileWindow.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "orderflow/PanelHeader.h"

#include "HttpService.h"
#include "LocaleScope.h"
#include "MachineClock.h"
#include "Sandbox.h"
#include "Deadlines.h"
#include "services/SharedNetworkAccess.h"

#include <QApplication>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;
using testkit::HttpReply;
using testkit::HttpRequestRecord;

namespace {

// 2026-03-10 10:00 New York (14:00 UTC): the scrub window runs from 08:00, two hours.
constexpr int64_t kEightNy = 1773144000000LL;
constexpr int64_t kTenNy = kEightNy + 2 * 3600000LL;

class GexProfileScrubTest : public ::testing::Test {
protected:
    void SetUp() override {
        applyTheme(Theme::Dark);
        hdr::applyHeaderPalette(false);
        ASSERT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET"})
            sandbox.setEnv(name, {});
    }
    QStringList atMsAsked() const {
        QStringList out;
        for (const HttpRequestRecord& r : service.requestsFor("/api/gex/history"))
            out.append(r.queryItem("at_ms"));
        return out;
    }
    testkit::Sandbox sandbox;
    testkit::HttpService service;
};

} // namespace

// The history banner leaves the button cluster its corner on either desk: on an Arabic desk it
// stands at the plot's right end, the cluster at the left.
TEST_F(GexProfileScrubTest, TheHistoryBannerStandsOnTheDesksReadingSide) {
    service.setHandler("/api/gex/history", [](const HttpRequestRecord& r) {
        return HttpReply::json(QStringLiteral(R"({"symbol":"es","found":true,"computedMs":%1,)"
                                              R"("strikes":[{"strike":5000,"net_gex":2},{"strike":5005,"net_gex":1}]})")
                                   .arg(r.queryItem("at_ms"))
                                   .toUtf8());
    });
    const i18n_testing::EnglishAfterScope backToEnglish;
    const QColor accent = QColor::fromRgba(ChartTheme{}.accent);
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        GexProfileWindow panel(nullptr, nullptr);
        panel.setPinnedSymbol("ESZ5");
        panel.setClock([] { return kTenNy; });
        panel.setScrubFrac(0.5);
        panel.scrubToFrac();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.historyStrikes().isEmpty(); }, 5000));
        const QImage shown = panel.renderContent(QSize(900, 500));
        ASSERT_TRUE(panel.historyShown());
        const QRect plot = panel.plotRect();
        const QColor left(shown.pixel(plot.left() + 10, plot.top() + 3));
        const QColor right(shown.pixel(plot.right() - 10, plot.top() + 3));
        EXPECT_EQ(left == accent, !arabic);
        EXPECT_EQ(right == accent, arabic);
        EXPECT_EQ(panel.viewButtonRect(0).center().x() > plot.center().x(), !arabic) << "the cluster's corner";
    }
}

TEST_F(GexProfileScrubTest, ScrubAsksWholeMinutesOneAtATime) {
    service.setHandler("/api/gex/history", [](const HttpRequestRecord& r) {
        HttpReply reply = HttpReply::json(QStringLiteral(R"({"symbol":"es","found":true,"computedMs":%1.7,)"
                                                         R"("strikes":[{"strike":5000,"net_gex":2},{"strike":0},)"
                                                         R"({"strike":5005,"call_dex":1}]})")
                                              .arg(r.queryItem("at_ms"))
                                              .toUtf8());
        reply.delayMs = 150;
        return reply;
    });
    GexProfileWindow panel(nullptr, nullptr);
    panel.setPinnedSymbol("ESZ5");
    panel.setClock([] { return kTenNy; });

    // 0.5 of the window is 09:00; a drag within the same minute asks nothing new.
    panel.setScrubFrac(0.5);
    panel.scrubToFrac();
    EXPECT_TRUE(panel.historyMode());
    EXPECT_TRUE(panel.scrubInFlight());
    EXPECT_EQ(panel.historyStatus(), QString::fromUtf8("Fetching stored ladder\u2026"));
    panel.setScrubFrac(0.5 + 20000.0 / 7200000.0);
    panel.scrubToFrac();
    // Three more minutes while the first is in flight: only the last waits.
    for (double f : {0.6, 0.7, 0.8}) {
        panel.setScrubFrac(f);
        panel.scrubToFrac();
    }
    EXPECT_EQ(panel.scrubPendingMs(), kEightNy + 96 * 60000LL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.requestsFor("/api/gex/history").size() == 2; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.scrubInFlight(); }, 5000));
    // Only a waiting minute sends once nothing is out: with none waiting, no third is asked.
    EXPECT_EQ(panel.scrubPendingMs(), 0);
    EXPECT_EQ(atMsAsked(),
              QStringList({QString::number(kEightNy + 60 * 60000LL), QString::number(kEightNy + 96 * 60000LL)}));
    for (const HttpRequestRecord& r : service.requestsFor("/api/gex/history"))
        EXPECT_EQ(r.queryItem("symbol"), "ES") << "a contract's history is its root's";
    EXPECT_EQ(panel.historyStrikes().size(), 2) << "the row without a strike is skipped";
    EXPECT_EQ(panel.historyComputedMs(), kEightNy + 96 * 60000LL) << "the fraction is dropped";
    EXPECT_TRUE(panel.historyStatus().isEmpty());

    // History shows in Spot at a wide size, with its banner.
    const QImage shown = panel.renderContent(QSize(900, 500));
    EXPECT_TRUE(panel.historyShown());
    const QRgb banner = shown.pixel(panel.plotRect().left() + 10, panel.plotRect().top() + 3);
    EXPECT_EQ(QColor(banner), QColor::fromRgba(ChartTheme{}.accent)) << "the accent history banner";

    // Back to live: 0.995 asks nothing; a reply arriving after leaving is dropped.
    panel.setScrubFrac(0.995);
    panel.scrubToFrac();
    EXPECT_FALSE(panel.historyMode());
    EXPECT_TRUE(panel.historyStrikes().isEmpty());
    EXPECT_EQ(service.requestsFor("/api/gex/history").size(), 2);
    panel.setScrubFrac(0.25);
    panel.scrubToFrac();
    panel.exitScrubHistory();
    EXPECT_EQ(panel.scrubFrac(), 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.scrubInFlight(); }, 5000));
    EXPECT_FALSE(panel.historyMode());
    EXPECT_TRUE(panel.historyStrikes().isEmpty()) << "the late reply was dropped";
}

// A symbol change while a stored minute is on its way: the trader's next drag on the new symbol
// asks at once, where it waited behind the old minute, and the old symbol's ladder (its reply
// names no book) stays off the new symbol's scrub, where it showed as NQ's history.
TEST_F(GexProfileScrubTest, TheOldSymbolsLateMinuteStaysOffTheNewSymbolsScrub) {
    QSemaphore esGoes;
    QSemaphore nqGoes;
    service.setHandler("/api/gex/history", [&esGoes, &nqGoes](const HttpRequestRecord& r) {
        const bool es = r.queryItem("symbol") == "ES";
        const QString atMs = r.queryItem("at_ms");
        HttpReply reply;
        reply.computed = [&esGoes, &nqGoes, es, atMs] {
            (es ? esGoes : nqGoes).acquire(); // each minute leaves when the test lets it
            return HttpReply::json(QStringLiteral(R"({"found":true,"computedMs":%1,"strikes":[{"strike":%2,"net_gex":1}]})")
                                       .arg(atMs, es ? QStringLiteral("5000") : QStringLiteral("18000"))
                                       .toUtf8());
        };
        return reply;
    });
    int finished = 0;
    QObject::connect(sharedNetworkAccess(), &QNetworkAccessManager::finished, &service, [&finished] { ++finished; });
    GexProfileWindow panel(nullptr, nullptr);
    panel.setPinnedSymbol("ESZ5");
    panel.setClock([] { return kTenNy; });
    panel.setScrubFrac(0.5);
    panel.scrubToFrac();
    ASSERT_TRUE(service.waitForRequests(1));

    panel.setPinnedSymbol("NQZ5");
    panel.setScrubFrac(0.75);
    panel.scrubToFrac();
    EXPECT_EQ(panel.scrubPendingMs(), 0) << "NQ's minute waits behind ES's";
    esGoes.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished >= 1; }, testkit::kMustHappenMs));
    QApplication::processEvents();
    EXPECT_TRUE(panel.historyStrikes().isEmpty()) << "ES's ladder under NQ";
    EXPECT_EQ(panel.historyComputedMs(), 0);

    ASSERT_TRUE(service.waitForRequests(2));
    nqGoes.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished >= 2; }, testkit::kMustHappenMs));
    QApplication::processEvents();
    const QString nqMinute = QString::number(kEightNy + 90 * 60000LL);
    EXPECT_EQ(atMsAsked(), QStringList({QString::number(kEightNy + 60 * 60000LL), nqMinute}));
    ASSERT_EQ(panel.historyStrikes().size(), 1);
    EXPECT_EQ(panel.historyStrikes().at(0).strike, 18000);
    EXPECT_EQ(QString::number(panel.historyComputedMs()), nqMinute);
    EXPECT_FALSE(panel.scrubInFlight());
}

TEST_F(GexProfileScrubTest, ScrubRepliesWithoutALadderAndFailures) {
    const struct {
        const char* what;
        HttpReply reply;
        const char* status;
        bool startsWith;
    } cases[] = {
        {"not found", HttpReply::json(R"({"symbol":"ES","found":false})"), "No stored ladder at this time", false},
        {"found, but no row with a strike", HttpReply::json(R"({"found":true,"strikes":[{"strike":0}]})"),
         "No stored ladder at this time", false},
        {"not a JSON object", HttpReply::json("[1,2]"), "No stored ladder at this time", false},
        {"a service failure", HttpReply::withStatus(404), "History unavailable \u2014 ", true},
    };
    int minute = 10;
    for (const auto& c : cases) {
        service.setReply("/api/gex/history", c.reply);
        GexProfileWindow panel(nullptr, nullptr);
        panel.setClock([] { return kTenNy; });
        panel.setScrubFrac(minute++ / 120.0);
        panel.scrubToFrac();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.scrubInFlight(); }, 5000)) << c.what;
        const QString expected = QString::fromUtf8(c.status);
        if (c.startsWith)
            EXPECT_TRUE(panel.historyStatus().startsWith(expected)) << c.what << panel.historyStatus().toStdString();
        else
            EXPECT_EQ(panel.historyStatus(), expected) << c.what;
        EXPECT_TRUE(panel.historyStrikes().isEmpty()) << c.what;
        EXPECT_EQ(panel.historyComputedMs(), 0) << c.what;
    }
    // A reply naming another book is not taken.
    service.setReply("/api/gex/history", HttpReply::json(R"({"symbol":"NQ","found":true,"strikes":[{"strike":1}]})"));
    GexProfileWindow panel(nullptr, nullptr);
    panel.setClock([] { return kTenNy; });
    panel.setScrubFrac(0.4);
    panel.scrubToFrac();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.scrubInFlight(); }, 5000));
    EXPECT_TRUE(panel.historyStrikes().isEmpty());
}

// The note the plot shows in place of a stored ladder reads in the desk's language after a
// switch, the service's own words in it as they came.
TEST_F(GexProfileScrubTest, TheHistoryNoteFollowsALanguageSwitch) {
    struct English {
        ~English() { setCurrentLocale(QStringLiteral("en")); }
    } english;
    const struct {
        const char* what;
        HttpReply reply;
        const char* pattern;
    } cases[] = {
        {"not found", HttpReply::json(R"({"symbol":"ES","found":false})"), "No stored ladder at this time"},
        {"a service failure", HttpReply::withStatus(404), "History unavailable \u2014 %1"},
    };
    int minute = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setCurrentLocale(QStringLiteral("en"));
        service.setReply("/api/gex/history", c.reply);
        GexProfileWindow panel(nullptr, nullptr);
        panel.setClock([] { return kTenNy; });
        panel.setScrubFrac(minute++ / 120.0);
        panel.scrubToFrac();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.scrubInFlight(); }, 5000));
        const QString pattern = QString::fromUtf8(c.pattern);
        const QString onEnglish = panel.historyStatus();
        // What the service said, as it said it: the English note less its pattern's words.
        const QString said =
            pattern.contains(QLatin1String("%1")) ? onEnglish.mid(pattern.indexOf(QLatin1String("%1"))) : QString();
        for (const char* code : {"de", "ar", "en"}) {
            SCOPED_TRACE(code);
            setCurrentLocale(QString::fromLatin1(code));
            const QString expected = said.isEmpty() ? tr_(pattern) : tr_(pattern).arg(said);
            EXPECT_EQ(panel.historyStatus(), expected);
            if (QLatin1String(code) != QLatin1String("en"))
                EXPECT_NE(panel.historyStatus(), onEnglish);
        }
    }
}

TEST_F(GexProfileScrubTest, PositioningStatisticsEveryFiveMinutesInFullAndDelta) {
    service.setReply("/api/gex/positioning-stats",
                     HttpReply::json(R"({"symbol":"ES","found":true,"computedMs":1773150000000.9,"lookbackDays":30,)"
                                     R"("bandPct":1.4,"minSamples":20,"minEpisodes":3,"horizons":[)"
                                     R"({"horizonMin":15,"n":40,"episodes":9,"enough":true,"medianMove":-3.25,)"
                                     R"("q25":-6,"q75":2.5,"upShare":0.644},)"
                                     R"({"horizonMin":60,"n":25,"episodes":2,"enough":false,"q25":9,"q75":9},)"
                                     R"({"horizonMin":0,"n":1}]})"));
    int64_t now = kTenNy;
    GexProfileWindow panel(nullptr, nullptr);
    panel.setPinnedSymbol("MES");
    panel.setClock([&now] { return now; });
    panel.setSteadyClockForTest([&now] { return now; });
    panel.setView(0);
    panel.maybeRefreshPosHist();
    EXPECT_FALSE(panel.posHistInFlight()) << "Spot shows no statistics and asks none";
    panel.setView(1);
    panel.maybeRefreshPosHist();
    ASSERT_TRUE(panel.posHistInFlight());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.posHistInFlight(); }, 5000));
    ASSERT_EQ(service.requestsFor("/api/gex/positioning-stats").size(), 1);
    EXPECT_EQ(service.requestsFor("/api/gex/positioning-stats").first().queryItem("symbol"), "ES")
        << "a micro contract asks for its root's statistics";
    const gexprofile::PosHistStats& h = panel.posHist();
    EXPECT_TRUE(h.found);
    EXPECT_EQ(h.computedMs, 1773150000000LL);
    EXPECT_EQ(h.lookbackDays, 30);
    EXPECT_EQ(h.minEpisodes, 3);
    ASSERT_EQ(h.horizons.size(), 2) << "a horizon of 0 minutes is skipped";
    EXPECT_DOUBLE_EQ(h.horizons[0].medianMove, -3.25);
    EXPECT_EQ(h.horizons[1].q25, 0) << "without enough data the quartiles stay 0";
    EXPECT_TRUE(h.status.isEmpty());

    now += 299000;
    panel.maybeRefreshPosHist();
    EXPECT_FALSE(panel.posHistInFlight()) << "not before five minutes";
    now += 2000;
    panel.setView(4);
    service.setReply("/api/gex/positioning-stats", HttpReply::withStatus(404));
    panel.maybeRefreshPosHist();
    ASSERT_TRUE(panel.posHistInFlight()) << "Delta asks again after five minutes";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.posHistInFlight(); }, 5000));
    EXPECT_FALSE(panel.posHist().found);
    EXPECT_TRUE(panel.posHist().status.isEmpty()) << "no statistics (404) is not an error";
    EXPECT_EQ(panel.posHistFetchedAtMs(), now);

    // A symbol change forgets them; a reply still on its way is then dropped.
    service.setReply("/api/gex/positioning-stats", HttpReply::json(R"({"found":true})"));
    now += 400000;
    panel.maybeRefreshPosHist();
    panel.setPinnedSymbol("NQ");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.posHistInFlight(); }, 5000));
    EXPECT_FALSE(panel.posHist().found);
    EXPECT_EQ(panel.posHistFetchedAtMs(), 0);
}

// The five minutes between asks for the statistics are the machine's time: with its clock set
// forward an hour the panel asked again at once, and set back it asked nothing for 65 minutes.
TEST_F(GexProfileScrubTest, PositioningStatisticsWaitIgnoresAStepOfTheMachineClock) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    service.setReply("/api/gex/positioning-stats", HttpReply::json(R"({"symbol":"ES","found":true})"));
    GexProfileWindow panel(nullptr, nullptr); // on the machine's own clock, as a trader's panel reads it
    panel.setPinnedSymbol("ES");
    panel.setView(1);
    panel.maybeRefreshPosHist();
    ASSERT_TRUE(panel.posHistInFlight());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.posHistInFlight(); }, testkit::kMustHappenMs));
    ASSERT_TRUE(panel.posHist().found);
    panel.maybeRefreshPosHist();
    ASSERT_FALSE(panel.posHistInFlight());
    const testkit::MachineClockStep forward(3600000);
    panel.maybeRefreshPosHist();
    EXPECT_FALSE(panel.posHistInFlight()) << "statistics of a moment ago asked again";
    EXPECT_EQ(service.requestsFor("/api/gex/positioning-stats").size(), 1);
}

// Statistics fetched, the machine's clock set back an hour a minute later, the panel next looking
// an hour on: the answer is 61 minutes old and asked for again. Dated by the span of the wall
// clock it fell in, it read a minute old and the panel went on showing it.
TEST_F(GexProfileScrubTest, PositioningStatisticsFirstAgedLongAfterTheClockIsSetBackAreAskedAgain) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    service.setReply("/api/gex/positioning-stats", HttpReply::json(R"({"symbol":"ES","found":true})"));
    GexProfileWindow panel(nullptr, nullptr); // on the machine's own clock, as a trader's panel reads it
    int64_t steadyMs = 6000000;
    panel.setSteadyClockForTest([&] { return steadyMs; });
    panel.setPinnedSymbol("ES");
    panel.setView(1);
    panel.maybeRefreshPosHist();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.posHistInFlight(); }, testkit::kMustHappenMs));
    ASSERT_TRUE(panel.posHist().found);
    steadyMs += 60000;
    const testkit::MachineClockStep back(-3600000);
    steadyMs += 3600000;
    panel.maybeRefreshPosHist();
    EXPECT_TRUE(panel.posHistInFlight()) << "statistics of an hour ago asked again";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.posHistInFlight(); }, testkit::kMustHappenMs));
    EXPECT_EQ(service.requestsFor("/api/gex/positioning-stats").size(), 2);
}

TEST_F(GexProfileScrubTest, SymbolMenuOfTheGammaBooks) {
    GexProfileWindow panel(nullptr, nullptr);
    panel.setPinnedSymbol("es");
    QMenu menu;
    panel.populateSymbolMenu(&menu);
    QStringList top;
    QStringList groups;
    int inGroups = 0;
    for (QAction* a : menu.actions()) {
        if (a->isSeparator()) {
            top.append("|");
        } else if (a->menu()) {
            groups.append(a->text());
            inGroups += int(a->menu()->actions().size());
        } else {
            top.append(a->text());
            if (a->text() == "ES")
                EXPECT_TRUE(a->isChecked()) << "checked ignoring case";
        }
    }
    EXPECT_EQ(top, QStringList({"ES", "NQ", "YM", "RTY", "GC", "SI", "BTC", "ETH", "|"}));
    EXPECT_EQ(groups, QStringList({"Stocks", "ETF & cash"}));
    EXPECT_EQ(8 + inGroups, 31);

    QSignalSpy pinned(&panel, &GexProfileWindow::pinnedSymbolChanged);
    menu.actions().at(0)->trigger(); // ES again: nothing
    EXPECT_EQ(pinned.size(), 0);
    menu.actions().at(1)->trigger();
    ASSERT_EQ(pinned.size(), 1);
    EXPECT_EQ(pinned.first().at(0).toString(), "NQ");
    EXPECT_EQ(panel.symbol(), "NQ");
    EXPECT_FALSE(panel.followsBus());
}
