// The perpetual funding panel against a loopback service standing for OKX: the twelve funding
// replies of a cycle and what they say about the source's health, the crowding bias on its
// strict thresholds, rates that leave the table once their funding time has come, and the
// table's cells. One tickers document feeds both this panel and the open-interest panel.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <memory>

#include "OutsidePanelTestKit.h"
#include "Sandbox.h"
#include "StandinOutsideSources.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/xasset/CryptoFundingWindow.h"
#include "panels/xasset/CryptoOiWindow.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using namespace quorvane::outsidetest;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpRequestRecord;

namespace {

// The clock each test in the fixture starts from. The next funding time lies 3 h 25 min 7 s later,
// so a countdown taken at this instant reads 03:25:07; changing either constant changes the
// literal times expected further down.
constexpr int64_t kFundNowMs = 1786492800000; // 2026-08-12 00:00:00 UTC
constexpr int64_t kFundNextMs = kFundNowMs + 3 * 3600000LL + 25 * 60000 + 7000;

// Builds a reply for one instrument: a "data" array holding a single object. The rate and the
// funding time travel as JSON strings, not numbers, so a test can pass "" or "n/a" as a rate and
// put the panel's own parsing to work.
QByteArray fundingBody(const QString& inst, const char* rate, int64_t nextMs = kFundNextMs) {
    const QJsonObject o{{QStringLiteral("instId"), inst},
                        {QStringLiteral("fundingRate"), QLatin1String(rate)},
                        {QStringLiteral("nextFundingTime"), QString::number(nextMs)}};
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), QJsonArray{o}}}).toJson(QJsonDocument::Compact);
}

class CryptoFundingTest : public ::testing::Test {
protected:
    // The clock is set before a panel is built, because the panel stamps its first answers with
    // it. A loopback service that did not start ends the test here, before requests could wait for
    // replies.
    void SetUp() override {
        fixedNowMsRef() = kFundNowMs;
        ASSERT_TRUE(outside.started);
    }
    // The fixed clock is shared by the whole process, so it goes back to 0 and no later test
    // inherits this instant.
    void TearDown() override { fixedNowMsRef() = 0; }

    // Every funding request answers with the rate, the tickers with the stand-in's document.
    void answerRates(const char* rate, int64_t nextMs = kFundNextMs) {
        // The handler runs long after this call has returned, so it captures its own copy of the
        // rate's bytes and of the funding time by value.
        const QByteArray r(rate);
        outside.service.setHandler(
            QStringLiteral("/api/v5/public/funding-rate"), [r, nextMs](const HttpRequestRecord& req) {
                // The reply echoes the instrument named in the request, which lets one handler
                // serve all twelve coins.
                return HttpReply::json(fundingBody(req.queryItem(QStringLiteral("instId")), r.constData(), nextMs));
            });
        outside.service.setReply(QStringLiteral("/api/v5/market/tickers"),
                                 HttpReply::json(standin::okxTickersJson({3, kFundNowMs})));
    }
    // Needs the service's replies set up beforehand: the panel asks on its own once constructed,
    // so the action passed to the wait is empty. Thirteen answers make a full cycle, twelve
    // funding rates and one tickers document. The check is an EXPECT because an ASSERT cannot be
    // used in a function that returns a value.
    std::unique_ptr<CryptoFundingWindow> makePanel() {
        auto panel = std::make_unique<CryptoFundingWindow>(nullptr);
        panel->resize(900, 420);
        EXPECT_TRUE(answersAfter(panel.get(), 13, [] {}));
        return panel;
    }
    // Runs one more full cycle on a panel that already exists and returns once its thirteen
    // answers are in. The result goes back to the caller, which asserts it, so that a cycle that
    // timed out stops the test instead of leaving half-updated figures to be compared.
    bool cycle(CryptoFundingWindow& panel) {
        return answersAfter(&panel, 13, [&] { panel.refresh(); });
    }

    OutsideOnLoopback outside;
};

TEST_F(CryptoFundingTest, TwelveRepliesMakeACycleAndAnOutageGoesStale) {
    answerRates("0.0001");
    auto panel = makePanel();
    // The tickers answer is not part of this count: thirteen replies were awaited, but the cycle's
    // health rests on the twelve funding ones.
    EXPECT_EQ(panel->expectedReplies(), 12);
    EXPECT_EQ(panel->arrivedReplies(), 12);
    EXPECT_EQ(panel->failedReplies(), 0);
    ASSERT_EQ(panel->rows().size(), 12);
    EXPECT_EQ(panel->fetcher()->lastOkMs(QLatin1String(CryptoFundingWindow::kHealthTag)), kFundNowMs);
    EXPECT_TRUE(panel->statusText().startsWith(QStringLiteral("FUND IN 03:25:07")))
        << panel->statusText().toStdString();
    // The tickers' prices sit beside the rates.
    EXPECT_GT(panel->rows().first().last, 0);

    // Eleven failures and one rate: still a healthy cycle, the rate refreshed.
    fixedNowMsRef() = kFundNowMs + 60000;
    // Counts requests across the whole cycle, so exactly one reply, the fifth to be asked for,
    // carries a rate, whichever coin that is. The handler holds the counter by reference, so it
    // must stay alive as long as that handler can be called.
    int asked = 0;
    outside.service.setHandler(QStringLiteral("/api/v5/public/funding-rate"), [&asked](const HttpRequestRecord& req) {
        return ++asked == 5 ? HttpReply::json(fundingBody(req.queryItem(QStringLiteral("instId")), "0.0002"))
                            : HttpReply::json(R"({"msg":"busy"})", 503);
    });
    ASSERT_TRUE(cycle(*panel));
    EXPECT_EQ(panel->arrivedReplies(), 12);
    EXPECT_EQ(panel->failedReplies(), 11);
    // Failed replies count as arrived, which is how the cycle can close at twelve. One stored rate
    // is enough to leave no stale reason and to move the last good time on by the 60 seconds.
    EXPECT_EQ(panel->fetcher()->staleReason(QLatin1String(CryptoFundingWindow::kHealthTag), 300000), QString());
    EXPECT_EQ(panel->fetcher()->lastOkMs(QLatin1String(CryptoFundingWindow::kHealthTag)), kFundNowMs + 60000);

    // All twelve fail: the rates on screen stay, under the stale word, not a countdown.
    fixedNowMsRef() = kFundNowMs + 120000;
    outside.service.setReply(QStringLiteral("/api/v5/public/funding-rate"), HttpReply::json(R"({"msg":"x"})", 404));
    ASSERT_TRUE(cycle(*panel));
    EXPECT_EQ(panel->failedReplies(), 12);
    EXPECT_EQ(panel->rows().size(), 12);
    // The last good rate is only 60 seconds old at this point, so it is the cycle without a single
    // success that makes the source stale, and the reason carries the HTTP status.
    EXPECT_EQ(panel->fetcher()->staleReason(QLatin1String(CryptoFundingWindow::kHealthTag), 300000),
              QStringLiteral("HTTP 404"));
    EXPECT_EQ(panel->statusText(), QStringLiteral("STALE"));
    EXPECT_TRUE(paneltest::paints(panel.get(), QStringLiteral("PERPETUAL FUNDING - MAJORS")));
    EXPECT_FALSE(paneltest::paints(panel.get(), QStringLiteral("FUND IN")));
}

// The countdown in the header reads in the trader's language with the time as it is.
TEST_F(CryptoFundingTest, TheFundingCountdownReadsInTheTradersLanguage) {
    answerRates("0.0001");
    auto panel = makePanel();
    // The locale changes after the panel was built and answered, so the status text must be put
    // together when it is asked for, not kept from the time of the reply. The locale is global,
    // hence the return to English at the end; the checks in between are non-fatal, so that line is
    // reached.
    setCurrentLocale(QStringLiteral("ko"));
    const QString countdown = tr_("FUND IN %1").arg(QStringLiteral("03:25:07"));
    // Guards the test itself: with no Korean entry the translation would fall back to the English
    // words and the checks below would prove nothing.
    EXPECT_NE(countdown, QStringLiteral("FUND IN 03:25:07"));
    EXPECT_TRUE(panel->statusText().startsWith(countdown)) << panel->statusText().toStdString();
    EXPECT_TRUE(paneltest::paints(panel.get(), countdown));
    EXPECT_FALSE(paneltest::paints(panel.get(), QStringLiteral("FUND IN")));
    setCurrentLocale(QStringLiteral("en"));
}

TEST_F(CryptoFundingTest, OnlyAStoredRateMakesTheSourceFresh) {
    answerRates("0.0001");
    auto panel = makePanel();
    const QString tag = QLatin1String(CryptoFundingWindow::kHealthTag);
    ASSERT_EQ(panel->fetcher()->lastOkMs(tag), kFundNowMs);

    // A tickers answer alone is no news about the rates.
    fixedNowMsRef() = kFundNowMs + 30000;
    // Hands the body straight to the panel under its request tag, without the network, so only
    // this one answer can have changed anything. The clock has moved 30 seconds, which would show
    // at once if the tickers refreshed the rates' time.
    panel->onFetched(QStringLiteral("TICK"), standin::okxTickersJson({3, kFundNowMs + 30000}));
    EXPECT_EQ(panel->fetcher()->lastOkMs(tag), kFundNowMs);
    // A tickers body that is no OKX answer (a web page, the rate-limit note) keeps the prices.
    const QHash<QString, double> prices = panel->tickerTable();
    // The table must hold prices first, or comparing it with an equally empty one afterwards would
    // pass for no reason. Both bodies below fail in different ways: the first is not JSON, the
    // second is JSON without a "data" list.
    ASSERT_FALSE(prices.isEmpty());
    panel->onFetched(QStringLiteral("TICK"), "<html><body>Too Many Requests</body></html>");
    panel->onFetched(QStringLiteral("TICK"), R"({"code":"50011","msg":"Too Many Requests"})");
    EXPECT_EQ(panel->tickerTable(), prices);
    // Nor is a failed funding reply.
    panel->onFailed(QStringLiteral("FUND:BTC-USDT-SWAP"), QStringLiteral("HTTP 500"));
    EXPECT_EQ(panel->fetcher()->lastOkMs(tag), kFundNowMs);

    // A cycle of answers that carry no rate leaves the old ones stale, with their old age.
    fixedNowMsRef() = kFundNowMs + 90000;
    // These replies succeed as HTTP, so no request fails; the lack of a stored rate is what the
    // cycle is judged by when it closes. The last good time therefore stays 90 seconds back, and
    // the reason speaks of the payload rather than of a status code.
    outside.service.setReply(QStringLiteral("/api/v5/public/funding-rate"), HttpReply::json(R"({"data":[]})"));
    ASSERT_TRUE(cycle(*panel));
    EXPECT_EQ(panel->fetcher()->lastOkMs(tag), kFundNowMs);
    EXPECT_EQ(panel->fetcher()->staleReason(tag, 300000), QStringLiteral("no rates in payload"));
    EXPECT_EQ(panel->statusText(), QStringLiteral("STALE"));

    // A rate again: fresh.
    answerRates("0.0001");
    // The clock was not moved, so the new good time is the same +90 s instant at which the empty
    // cycle had been stale: one cycle with rates clears the reason by itself.
    ASSERT_TRUE(cycle(*panel));
    EXPECT_EQ(panel->fetcher()->lastOkMs(tag), kFundNowMs + 90000);
    EXPECT_EQ(panel->fetcher()->staleReason(tag, 300000), QString());
}

// A rate OKX left empty or sent unreadable is no rate: a first cycle of them waits for rates
// instead of listing every coin at +0.0000% under a NEUTRAL bias, and after rates were shown such
// a cycle keeps them, gone stale, as a cycle without rates does.
TEST_F(CryptoFundingTest, AnUnreadableRateIsNoRate) {
    // Each pass builds a new panel, since the first half needs one that has never held a rate.
    for (const char* unread : {"", "n/a"}) {
        SCOPED_TRACE(unread);
        answerRates(unread);
        auto panel = makePanel();
        EXPECT_TRUE(panel->rows().isEmpty());
        EXPECT_TRUE(panel->fundingTable().isEmpty());
        EXPECT_TRUE(paneltest::paints(panel.get(), QStringLiteral("Awaiting OKX funding...")));
        EXPECT_FALSE(paneltest::paints(panel.get(), QStringLiteral("+0.0000%")));

        // The same panel now gets real rates and then the unreadable ones again, which covers the
        // second half of the rule: the old rows must outlive a cycle that brings nothing to
        // replace them.
        answerRates("0.0001");
        ASSERT_TRUE(cycle(*panel));
        ASSERT_EQ(panel->rows().size(), 12);
        fixedNowMsRef() = kFundNowMs + 90000;
        answerRates(unread);
        ASSERT_TRUE(cycle(*panel));
        ASSERT_EQ(panel->rows().size(), 12);
        EXPECT_DOUBLE_EQ(panel->rows().first().fund8h, 0.0001) << "the last rate read, not 0";
        EXPECT_EQ(panel->statusText(), QStringLiteral("STALE"));
        // Puts the clock back for the next pass, whose panel again starts from the fixture's
        // instant.
        fixedNowMsRef() = kFundNowMs;
    }
}

TEST_F(CryptoFundingTest, AFirstCycleWithoutRatesWaitsAndOneOfFailuresIsUnreachable) {
    outside.service.setReply(QStringLiteral("/api/v5/public/funding-rate"), HttpReply::json(R"({"data":[]})"));
    // Twelve answers without a rate and without a failure: the source is reachable, so the panel
    // says it is waiting. The bias is an empty string here, not "NEUTRAL", because there is no
    // mean to judge.
    auto quiet = makePanel();
    EXPECT_TRUE(quiet->rows().isEmpty());
    EXPECT_TRUE(paneltest::paints(quiet.get(), QStringLiteral("Awaiting OKX funding...")));
    EXPECT_EQ(quiet->bias(), QString());

    outside.service.setReply(QStringLiteral("/api/v5/public/funding-rate"), HttpReply::json("{}", 404));
    // A second, new panel is needed because one that had shown rates would keep them and read
    // STALE, as in the outage test. With nothing to keep and every funding reply failed, the
    // status is OFFLINE.
    auto down = makePanel();
    EXPECT_TRUE(paneltest::paints(down.get(), QStringLiteral("OKX unreachable from this machine")));
    EXPECT_EQ(down->statusText(), QStringLiteral("OFFLINE"));
}

TEST_F(CryptoFundingTest, RatesLeaveTheTableWhenTheirFundingTimeComes) {
    answerRates("0.0001", kFundNowMs + 3600000);
    auto panel = makePanel();
    ASSERT_EQ(panel->rows().size(), 12);
    // One second before the funding time the rows must still be there; at the exact instant they
    // must be gone. So a rate is dropped as soon as now equals its funding time, and the tick
    // alone does it, with no new reply.
    fixedNowMsRef() = kFundNowMs + 3599000;
    panel->tick();
    EXPECT_EQ(panel->rows().size(), 12);
    fixedNowMsRef() = kFundNowMs + 3600000;
    panel->tick();
    EXPECT_TRUE(panel->rows().isEmpty()) << "an old rate is not shown as the current one";
    EXPECT_TRUE(panel->fundingTable().isEmpty());
    EXPECT_FALSE(paneltest::paints(panel.get(), QStringLiteral("LIVE")));
    EXPECT_FALSE(paneltest::paints(panel.get(), QStringLiteral("FUND IN")));
}

TEST_F(CryptoFundingTest, TheBiasIsStrictAtFiveBasisPointsAndRowsSortByMagnitude) {
    // The opening cycle brings no rates, so the only ones in the table are those the test feeds in
    // by hand.
    outside.service.setReply(QStringLiteral("/api/v5/public/funding-rate"), HttpReply::json(R"({"data":[]})"));
    auto panel = makePanel();
    struct BiasCase {
        const char* rate;
        const char* bias;
        double apr;
    };
    // Each case replaces BTC's rate, so the mean is that one coin's. The yearly figure is the
    // 8-hour rate times 3 a day times 365: 0.0005 x 1095 = 0.5475. Just above 0.0005 the longs are
    // crowded, exactly on it the bias is still neutral, and the negative side mirrors this. The
    // order matters too, because the flash directions compare each rate with the one before it.
    for (const BiasCase& c :
         {BiasCase{"0.0005", "NEUTRAL", 0.5475}, BiasCase{"0.00050001", "LONGS CROWDED", 0.54751095},
          BiasCase{"-0.0005", "NEUTRAL", -0.5475}, BiasCase{"-0.0006", "SHORTS CROWDED", -0.657},
          BiasCase{"0", "NEUTRAL", 0.0}}) {
        SCOPED_TRACE(c.rate);
        panel->onFetched(QStringLiteral("FUND:BTC-USDT-SWAP"), fundingBody(QStringLiteral("BTC-USDT-SWAP"), c.rate));
        EXPECT_EQ(panel->bias(), QLatin1String(c.bias));
        EXPECT_NEAR(panel->meanApr(), c.apr, 1e-9);
        if (QLatin1String(c.rate) == QLatin1String("-0.0005")) {
            EXPECT_EQ(panel->flashes().direction(QStringLiteral("BTC")), -1) << "the rate fell";
        }
    }
    // The last step went from -0.0006 to 0. A rate of "0" is a real reading and keeps its row,
    // unlike an empty one, so BTC still counts among the three rows below.
    EXPECT_EQ(panel->flashes().direction(QStringLiteral("BTC")), +1) << "and rose back to zero";
    panel->onFetched(QStringLiteral("FUND:ETH-USDT-SWAP"), fundingBody(QStringLiteral("ETH-USDT-SWAP"), "-0.0002"));
    panel->onFetched(QStringLiteral("FUND:SOL-USDT-SWAP"), fundingBody(QStringLiteral("SOL-USDT-SWAP"), "0.0005"));
    // Ordered by size without the sign: SOL 0.0005, then ETH 0.0002 although it is negative, then
    // BTC 0.
    ASSERT_EQ(panel->rows().size(), 3);
    EXPECT_EQ(panel->rows()[0].symbol, QStringLiteral("SOL"));
    EXPECT_EQ(panel->rows()[1].symbol, QStringLiteral("ETH"));
    EXPECT_EQ(panel->rows()[2].symbol, QStringLiteral("BTC"));
}

TEST_F(CryptoFundingTest, CellsFollowTheirRules) {
    outside.service.setReply(QStringLiteral("/api/v5/public/funding-rate"), HttpReply::json(R"({"data":[]})"));
    auto panel = makePanel();
    // BTC stands just below 10 and prints with four decimals, 9.9900. ETH would print as 10.00 if
    // it had a row. SOL's own price is unreadable, and the lower-case entry with a good price must
    // not fill in for it.
    const QByteArray tickers =
        R"({"data":[{"instId":"BTC-USDT-SWAP","last":"9.99"},{"instId":"ETH-USDT-SWAP","last":"10"},)"
        R"({"instId":"sol-usdt-swap","last":"150"},{"instId":"SOL-USDT-SWAP","last":"x"}]})";
    panel->onFetched(QStringLiteral("TICK"), tickers);
    EXPECT_FALSE(panel->tickerTable().contains(QStringLiteral("sol-usdt-swap"))) << "the suffix is case-sensitive";
    // The fallback of -1 tells a stored zero from a missing key: the unreadable price is kept as
    // 0, which the table then draws as a dash.
    EXPECT_EQ(panel->tickerTable().value(QStringLiteral("SOL-USDT-SWAP"), -1), 0.0);
    panel->onFetched(QStringLiteral("FUND:BTC-USDT-SWAP"), fundingBody(QStringLiteral("BTC-USDT-SWAP"), "0.0005"));
    panel->onFetched(QStringLiteral("FUND:ETH-USDT-SWAP"),
                     fundingBody(QStringLiteral("ETH-USDT-SWAP"), "0.0006", kFundNowMs - 1000));
    panel->onFetched(QStringLiteral("FUND:SOL-USDT-SWAP"), fundingBody(QStringLiteral("SOL-USDT-SWAP"), "-0.0007"));
    // The ETH rate's funding time has passed: it never enters the table.
    ASSERT_EQ(panel->rows().size(), 2);
    const auto texts = paneltest::recordedTexts(panel.get());
    ASSERT_TRUE(texts.contains(QStringLiteral("9.9900")));
    EXPECT_FALSE(texts.contains(QStringLiteral("10.00")));
    // The lookup gives a null pointer when the text was not drawn, so it is asserted before its
    // colour is read.
    ASSERT_NE(texts.find(QStringLiteral("+0.0500%")), nullptr);
    EXPECT_EQ(texts.find(QStringLiteral("+0.0500%"))->colour, kTextMuted) << "exactly five basis points is neutral";
    ASSERT_NE(texts.find(QStringLiteral("-0.0700%")), nullptr);
    // A rate of -0.0007 is beyond the five-point threshold, so it leaves the muted colour that
    // +0.0005 keeps.
    EXPECT_EQ(texts.find(QStringLiteral("-0.0700%"))->colour, kLong);
    EXPECT_TRUE(texts.contains(QStringLiteral("-"))) << "Binance, Bybit and an unknown price show a dash";
    EXPECT_TRUE(texts.contains(QStringLiteral("03:25:07")));
    EXPECT_TRUE(texts.says(QStringLiteral("PERP FUNDING - OKX (BYOD)")));
    QImage shot(900, 420, QImage::Format_RGB32);
    panel->render(&shot);
    shot.save(paneltest::shotPath(QStringLiteral("crypto-funding.png")));
}

TEST_F(CryptoFundingTest, OneTickersDocumentFeedsFundingAndOpenInterest) {
    answerRates("0.0001");
    const QByteArray tickers = standin::okxTickersJson({3, kFundNowMs});
    outside.service.setReply(QStringLiteral("/api/v5/market/tickers"), HttpReply::json(tickers));
    outside.service.setReply(QStringLiteral("/api/v5/public/open-interest"),
                             HttpReply::json(standin::okxOpenInterestJson({3, kFundNowMs})));
    auto funding = makePanel();
    CryptoOiWindow oi(nullptr);
    ASSERT_TRUE(answersAfter(&oi, 2, [] {}));
    ASSERT_FALSE(oi.rows().isEmpty());
    // Counts the matched coins, because the loops would pass without checking anything if the two
    // panels named their coins differently. The price must also be above zero, or two missing
    // prices would agree as 0 == 0.
    int compared = 0;
    for (const CryptoFundingWindow::Row& f : funding->rows())
        for (const CryptoOiWindow::Row& o : oi.rows())
            if (f.symbol == o.symbol) {
                EXPECT_EQ(f.last, o.last) << f.symbol.toStdString();
                EXPECT_GT(f.last, 0);
                ++compared;
            }
    EXPECT_EQ(compared, 12);
}

// Fixture mode: the files of a folder stand in for OKX, by request tag, so the one "TICK" file
// gives both panels their prices; a tag without a file is a failure that names it.
TEST(CryptoFundingFixtures, OneTickFixtureFeedsFundingAndOpenInterest) {
    // A plain test without the loopback fixture, so it has to set and reset the clock itself.
    fixedNowMsRef() = kFundNowMs;
    testkit::Sandbox sandbox;
    const QString dir = sandbox.path(QStringLiteral("byod"));
    const standin::DocumentClock clock{3, kFundNowMs};
    sandbox.writeFile(QStringLiteral("byod/byod_TICK.csv"), standin::okxTickersJson(clock));
    sandbox.writeFile(QStringLiteral("byod/byod_OI.csv"), standin::okxOpenInterestJson(clock));
    // A request tag maps to a file name with its colon turned into an underscore:
    // "FUND:BTC-USDT-SWAP" is read from byod_FUND_BTC-USDT-SWAP.csv. The contents are the
    // service's JSON all the same. Only two of the twelve coins get a file.
    for (const QString& coin : {QStringLiteral("BTC"), QStringLiteral("ETH")})
        sandbox.writeFile(QStringLiteral("byod/byod_FUND_%1-USDT-SWAP.csv").arg(coin),
                          fundingBody(CryptoFundingWindow::instrumentFor(coin), "0.0001"));
    sandbox.setEnv("QUORVANE_BYOD_FIXTURES", dir.toUtf8());
    // The fetcher remembers its fixture folder, so it must forget it after the variable is set and
    // before a panel is built, or the panels would go on with what was remembered earlier.
    ByodFetcher::forgetFixtureDirForTest();
    {
        // The inner block ends both panels before the folder is forgotten again, so neither can
        // still be asking for a file at that moment.
        CryptoFundingWindow funding(nullptr);
        CryptoOiWindow oi(nullptr);
        ASSERT_TRUE(answersAfter(&funding, 13, [] {}));
        // The event loop ran while the funding panel was being awaited, and this panel's answers
        // may have come in then. Its state is polled for up to five seconds instead of counting
        // replies that could already be past.
        ASSERT_TRUE(QTest::qWaitFor([&] { return oi.parsedOi() && !oi.rows().isEmpty(); }, 5000));
        ASSERT_EQ(funding.rows().size(), 2);
        EXPECT_EQ(funding.failedReplies(), 10) << "ten coins without a file";
        for (const CryptoFundingWindow::Row& f : funding.rows()) {
            const auto o = std::find_if(oi.rows().begin(), oi.rows().end(),
                                        [&](const CryptoOiWindow::Row& r) { return r.symbol == f.symbol; });
            ASSERT_NE(o, oi.rows().end());
            EXPECT_GT(f.last, 0);
            EXPECT_EQ(f.last, o->last) << f.symbol.toStdString();
        }
    }
    ByodFetcher::forgetFixtureDirForTest();
    fixedNowMsRef() = 0;
}

} // namespace
