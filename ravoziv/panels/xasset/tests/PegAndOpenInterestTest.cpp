// The stablecoin peg monitor and the crypto open-interest table: the peg's deviation, range and
// regime rules, a reply that is not the markets list, and the open-interest rows, their
// change and price cells, and their health.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include <QTest>

#include "LocaleScope.h"
#include "OutsidePanelTestKit.h"
#include "StandinOutsideSources.h"
#include "TraderLook.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/xasset/CryptoOiWindow.h"
#include "panels/xasset/StablecoinPegWindow.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using namespace quorvane::outsidetest;
using quorvane::testkit::HttpReply;

namespace {

// Feeds bodies to the stablecoin peg and crypto open-interest panels and checks three results: the
// parsed rows, the fetcher's record for each tag, and the texts and colours painted. Bodies come
// in two ways: through the loopback service, whose replies are set before a panel is built because
// building it sends the requests, or straight into onFetched under a tag. The fixture pins the
// shared clock, so a stale reason comes from what arrived and not from elapsed time. A recurring
// rule is that a figure that could not be read is NaN in the row and a dash on screen, and that it
// stays out of totals.
constexpr int64_t kPegNowMs = 1786492800000;

// The service is a member and the panels are locals of the test bodies, so the service is
// listening before a panel asks and outlives it. Googletest builds a new fixture for each test, so
// replies set in one test do not reach the next.
class PegAndOiTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = kPegNowMs;
        // A fatal failure in SetUp makes googletest skip the test body, so no panel is built
        // without a service to answer it.
        ASSERT_TRUE(outside.started);
    }
    // The pinned time lives outside the fixture, so it is put back here, or later tests in the
    // same process would start at this one's clock.
    void TearDown() override { fixedNowMsRef() = 0; }
    OutsideOnLoopback outside;
};

TEST_F(PegAndOiTest, DeviationRangeAndRegimeRules) {
    // A valid list with nothing in it. It must be in place before the next line, because the panel
    // asks while it is being constructed.
    outside.service.setReply(QStringLiteral("/api/v3/coins/markets"), HttpReply::json("[]"));
    StablecoinPegWindow peg(nullptr);
    peg.resize(760, 420);
    // The action is empty because the request has already gone out; the call only waits for its
    // one answer.
    ASSERT_TRUE(answersAfter(&peg, 1, [] {}));
    // The clock has not moved, so the ten-minute limit cannot be what makes this stale: the reason
    // comes from the empty list alone.
    EXPECT_EQ(peg.fetcher()->staleReason(QLatin1String(StablecoinPegWindow::kTag), 600000),
              QStringLiteral("no coins in payload"));

    // Six coins go in and four rows come out, as the null price and the blank symbol are dropped.
    // Frax has no high or low, like USDC, while Dai's are swapped to reach the other range rule.
    peg.onFetched(QStringLiteral("PEG"), R"([
        {"symbol":"usdt","name":"Tether","current_price":1.0,"high_24h":1.0003,"low_24h":0.9998,
         "price_change_percentage_24h":0,"market_cap":140000000000},
        {"symbol":"usdc","name":"USDC","current_price":1.0012,"market_cap":55000000000},
        {"symbol":"dai","name":"Dai","current_price":0.9948,"high_24h":0.99,"low_24h":0.995,"market_cap":5000000000,
         "price_change_percentage_24h":-0.31},
        {"symbol":"frax","name":"Frax","current_price":1.0010,"market_cap":300000000},
        {"symbol":"nul","name":"Null","current_price":null},
        {"symbol":"","name":"Blank","current_price":1.0}])");
    ASSERT_EQ(peg.rows().size(), 4);
    EXPECT_EQ(peg.rows()[0].symbol, QStringLiteral("USDT")) << "largest market value first";
    // The range is high less low in hundredths of a percent of the one-dollar peg: (1.0003 -
    // 0.9998) * 10000 = 5.
    EXPECT_NEAR(peg.rows()[0].rangeBps, 5.0, 1e-6);
    EXPECT_TRUE(std::isnan(peg.rows()[1].rangeBps)) << "missing high and low give no range";
    EXPECT_EQ(peg.rows()[2].rangeBps, 0.0) << "a high below the low gives no range";
    // The largest deviation ignores the sign: Dai gives |0.9948 - 1| * 10000 = 52, ahead of USDC's
    // 12 on the other side of the peg.
    EXPECT_NEAR(peg.maxDevBps(), 52.0, 1e-6);
    EXPECT_EQ(peg.regime(), QStringLiteral("DE-PEGGED"));
    // In billions: 140 + 55 + 5 + 0.3.
    EXPECT_NEAR(peg.totalMcapB(), 200.3, 1e-9);
    // One good body clears the reason the empty list left.
    EXPECT_EQ(peg.fetcher()->staleReason(QLatin1String(StablecoinPegWindow::kTag), 600000), QString());

    const auto texts = paneltest::recordedTexts(&peg);
    // The find yields a pointer, null when the text was not painted, so this stops the test before
    // the next line reads a colour through it.
    ASSERT_NE(texts.find(QStringLiteral("+0.0 bps")), nullptr);
    EXPECT_EQ(texts.find(QStringLiteral("+0.0 bps"))->colour, kLong);
    EXPECT_EQ(texts.find(QStringLiteral("+12.0 bps"))->colour, kWarning);
    EXPECT_EQ(texts.find(QStringLiteral("-52.0 bps"))->colour, kShort);
    // In doubles 1.0010 - 1 is about 0.00099999999999989, so the deviation is a hair under 10 and
    // prints as +10.0. The colour is picked from the unrounded figure, which is why this cell has
    // the calm colour and USDC's 12.0 the warning one.
    EXPECT_EQ(texts.find(QStringLiteral("+10.0 bps"))->colour, kLong) << "1.0010 falls just short of ten";
    EXPECT_EQ(texts.find(QStringLiteral("+0.00%"))->colour, kLong);
    EXPECT_TRUE(texts.contains(QStringLiteral("USDT  Tether")));
    EXPECT_TRUE(texts.says(QStringLiteral("DE-PEGGED \u00b7 max 52.0 bps \u00b7 $200B")));
    EXPECT_TRUE(texts.says(QStringLiteral("by mkt cap")));

    struct RegimeCase {
        double d;
        const char* regime;
    };
    // The cases sit on both sides of two edges and show that an edge belongs to the worse regime:
    // 14.9 is PEGGED and 15 is DRIFTING, 49.99 is DRIFTING and 50 is DE-PEGGED.
    for (const RegimeCase& c : {RegimeCase{14.9, "PEGGED"}, RegimeCase{15, "DRIFTING"}, RegimeCase{49.99, "DRIFTING"},
                                RegimeCase{50, "DE-PEGGED"}, RegimeCase{200, "CRISIS"}})
        EXPECT_EQ(StablecoinPegWindow::regimeFor(c.d), QLatin1String(c.regime)) << c.d;
}

// The service sends null for a day it has not gathered (a coin listed today, a gap in its own
// history): those cells read missing, never a still coin, a flat day or a coin worth nothing, and
// such a coin ranks after those whose value came.
TEST_F(PegAndOiTest, FiguresTheServiceSentAsNullReadMissing) {
    // The coin without a market value is sent first, so the order checked below can only come from
    // the panel's sorting and not from the order of arrival.
    outside.service.setReply(QStringLiteral("/api/v3/coins/markets"), HttpReply::json(R"([
        {"symbol":"usdn","name":"New","current_price":0.9981,"high_24h":null,"low_24h":null,
         "price_change_percentage_24h":null,"market_cap":null},
        {"symbol":"usdt","name":"Tether","current_price":1.0001,"high_24h":1.0003,"low_24h":0.9998,
         "price_change_percentage_24h":0.01,"market_cap":140000000000},
        {"symbol":"dai","name":"Dai","current_price":0.9996,"high_24h":1.0001,
         "price_change_percentage_24h":-0.02,"market_cap":5000000000}])"));
    StablecoinPegWindow peg(nullptr);
    peg.resize(760, 420);
    ASSERT_TRUE(answersAfter(&peg, 1, [] {}));
    ASSERT_EQ(peg.rows().size(), 3);
    QStringList order;
    for (const StablecoinPegWindow::Row& r : peg.rows())
        order << r.symbol;
    EXPECT_EQ(order.join(' '), QStringLiteral("USDT DAI USDN"));
    // 140 + 5: the null value is skipped. Added as NaN it would turn the whole total into NaN.
    EXPECT_NEAR(peg.totalMcapB(), 145.0, 1e-9);
    // USDN is 19 off the peg, against 1 for USDT and 4 for Dai. A missing market value does not
    // take a coin out of the regime.
    EXPECT_NEAR(peg.maxDevBps(), 19.0, 1e-6) << "the new coin's deviation still counts";
    EXPECT_EQ(peg.regime(), QStringLiteral("DRIFTING"));
    const auto texts = paneltest::recordedTexts(&peg);
    for (const char* unsaid : {"0.0 bps", "+0.00%", "$0.0B"})
        EXPECT_FALSE(texts.contains(QLatin1String(unsaid))) << unsaid;
    // Whole texts are compared, so a dash inside a longer line is not counted as a missing cell.
    int missing = 0;
    for (const QString& t : texts.all())
        missing += t == QStringLiteral("\u2014") ? 1 : 0;
    EXPECT_EQ(missing, 4) << "the new coin's range, day and value, and Dai's range without a low";
    EXPECT_EQ(texts.find(QStringLiteral("-19.0 bps"))->colour, kWarning);
    EXPECT_TRUE(texts.says(QStringLiteral("DRIFTING \u00b7 max 19.0 bps \u00b7 $145B")));
}

// The regime line reads in the trader's language while the window keeps the English regime.
TEST_F(PegAndOiTest, TheRegimeLineReadsInTheTradersLanguage) {
    // The loop leaves the process in its last locale, so the tests that follow rely on this scope
    // to bring English back.
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* locale;
        std::vector<const char*> said; // a right-to-left line is recorded run by run
    } cases[] = {{"ja", {"ペッグ外れ \u00b7 最大 52.0 bps \u00b7 $5B"}},
                 {"de", {"ENTKOPPELT \u00b7 max. 52.0 bps \u00b7 $5B"}},
                 {"ar", {"فك الارتباط \u00b7 الأقصى ", "52.0"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // The locale is set before the panel is built and painted, so nothing in it can have been
        // worded in the previous language.
        setCurrentLocale(QString::fromLatin1(c.locale));
        StablecoinPegWindow peg(nullptr);
        peg.resize(760, 420);
        // The body is handed over directly and no answer is awaited. It gives a deviation of 52
        // and a value of $5B, the figures expected in the lines above.
        peg.onFetched(QStringLiteral("PEG"), R"([{"symbol":"dai","name":"Dai","current_price":0.9948,"market_cap":5000000000}])");
        // regime() keeps the English word as a key in every locale here; translation happens on
        // the way to the screen, and the painted texts must not contain that key.
        EXPECT_EQ(peg.regime(), QStringLiteral("DE-PEGGED"));
        const auto texts = paneltest::recordedTexts(&peg);
        for (const char* said : c.said)
            EXPECT_TRUE(texts.says(QString::fromUtf8(said))) << said << " in " << texts.all().join('|').toStdString();
        EXPECT_FALSE(texts.says(QStringLiteral("DE-PEGGED"))) << texts.all().join('|').toStdString();
    }
}

TEST_F(PegAndOiTest, AReplyThatIsNotTheMarketsListKeepsTheRowsButNotAsFresh) {
    outside.service.setReply(QStringLiteral("/api/v3/coins/markets"),
                             HttpReply::json(standin::coinMarketsJson({3, kPegNowMs})));
    StablecoinPegWindow peg(nullptr);
    peg.resize(760, 420);
    ASSERT_TRUE(answersAfter(&peg, 1, [] {}));
    ASSERT_EQ(peg.rows().size(), 10);
    // The minute's step tells the two moments apart: had the bad reply counted as a success,
    // lastOkMs would read kPegNowMs + 60000. A minute is also well inside the ten-minute limit, so
    // age is not what makes the panel stale.
    fixedNowMsRef() = kPegNowMs + 60000;
    // An object where a list is due says nothing about any coin, so the rows stay, while an empty
    // list is recorded under a different reason.
    peg.onFetched(QStringLiteral("PEG"), R"({"status":{"error_code":429,"error_message":"rate limited"}})");
    EXPECT_EQ(peg.rows().size(), 10);
    EXPECT_EQ(peg.fetcher()->staleReason(QLatin1String(StablecoinPegWindow::kTag), 600000),
              QStringLiteral("unexpected payload"));
    EXPECT_EQ(peg.fetcher()->lastOkMs(QLatin1String(StablecoinPegWindow::kTag)), kPegNowMs);
    EXPECT_TRUE(paneltest::paints(&peg, QStringLiteral("STALE")));
    EXPECT_FALSE(paneltest::paints(&peg, QStringLiteral("LIVE")));
    peg.grab().save(paneltest::shotPath(QStringLiteral("stablecoin-peg-stale.png")));
}

TEST_F(PegAndOiTest, OpenInterestRowsCellsAndHealth) {
    outside.service.setReply(QStringLiteral("/api/v5/public/open-interest"), HttpReply::json("{}", 404));
    outside.service.setReply(QStringLiteral("/api/v5/market/tickers"), HttpReply::json("{}", 404));
    CryptoOiWindow oi(nullptr);
    oi.resize(420, 360);
    // Two answers, one for open interest and one for tickers. Both fail before any row exists,
    // which is when the unreachable note takes the table's place.
    ASSERT_TRUE(answersAfter(&oi, 2, [] {}));
    EXPECT_TRUE(paneltest::paints(&oi, QStringLiteral("OKX unreachable from this machine")));

    // Prices before any open interest build nothing.
    oi.onFetched(QStringLiteral("TICK"), R"({"data":[{"instId":"BTC-USDT-SWAP","last":"9.5","open24h":"0"},
        {"instId":"ETH-USDT-SWAP","last":"10","open24h":"9.524"},{"instId":"SOL-USDT-SWAP","last":"150","open24h":"150.075"},
        {"instId":"BTC-USD-SWAP","last":"1","open24h":"1"}]})");
    // Tickers alone make no rows, but their prices are held: once the open interest arrives, BTC
    // shows 9.5000 without a second ticker reply.
    EXPECT_FALSE(oi.parsedOi());
    EXPECT_TRUE(oi.rows().isEmpty());

    // Five swaps give four rows, since BTC-USD-SWAP is not a USDT swap. Its huge amount would top
    // the order and swamp the total if it slipped through.
    oi.onFetched(QStringLiteral("OI"), R"({"data":[{"instId":"ETH-USDT-SWAP","oiUsd":"2000000","oiCcy":"200000"},
        {"instId":"BTC-USDT-SWAP","oiUsd":"9000000","oiCcy":"900000"},{"instId":"SOL-USDT-SWAP","oiUsd":"x","oiCcy":"3"},
        {"instId":"DOGE-USDT-SWAP","oiUsd":"1000","oiCcy":"5000"},{"instId":"BTC-USD-SWAP","oiUsd":"1e12","oiCcy":"1"}]})");
    ASSERT_EQ(oi.rows().size(), 4);
    EXPECT_EQ(oi.rows()[0].symbol, QStringLiteral("BTC"));
    EXPECT_EQ(oi.rows()[3].symbol, QStringLiteral("SOL")) << "an unreadable amount goes last";
    EXPECT_TRUE(std::isnan(oi.rows()[3].oiUsd)) << "and is missing, not 0";
    // 9000000 + 2000000 + 1000, with SOL's unreadable amount left out.
    EXPECT_DOUBLE_EQ(oi.totalOiUsd(), 11001000.0);
    EXPECT_TRUE(std::isnan(oi.rows()[0].change24hPct)) << "no open gives no change";
    const auto texts = paneltest::recordedTexts(&oi);
    // The number of decimals follows the size of the price: 9.5 gets four and 10 gets two.
    EXPECT_TRUE(texts.contains(QStringLiteral("9.5000")));
    EXPECT_TRUE(texts.contains(QStringLiteral("10.00")));
    EXPECT_EQ(texts.all().count(QStringLiteral("+0.0%")), 1) << "BTC's change without an open reads missing";
    // ETH moved from 9.524 to 10, which is 4.998% and rounds to +5.0%.
    EXPECT_EQ(texts.find(QStringLiteral("+5.0%"))->colour, kLong);
    EXPECT_FALSE(texts.contains(QStringLiteral("-0.0%"))) << "SOL's change of -0.05 reads as the zero it shows";
    // SOL went from 150.075 to 150, about -0.05%. Both the sign and the colour follow the rounded
    // figure, so the cell is a neutral +0.0% and not a red -0.0%.
    EXPECT_EQ(texts.find(QStringLiteral("+0.0%"))->colour, kTextPrimary) << "a change of -0.05 is not a fall";
    EXPECT_TRUE(texts.contains(QStringLiteral("\u2014"))) << "DOGE has no ticker";
    EXPECT_TRUE(texts.contains(QStringLiteral("$11M")));
    const QString tag = QLatin1String(CryptoOiWindow::kTag);
    EXPECT_EQ(oi.fetcher()->staleReason(tag, 300000), QString());

    // A failed open-interest request after data: stale, and fresh prices do not make it live.
    fixedNowMsRef() = kPegNowMs + 60000;
    // The slot is called by hand here, not by a real failed request, so the problem is also
    // entered in the fetcher, whose record the checks below read.
    oi.onFailed(tag, QStringLiteral("HTTP 503"));
    oi.fetcher()->markProblem(tag, QStringLiteral("HTTP 503"));
    // Health is kept per tag: a good ticker reply renews the prices but does not clear the problem
    // on the open-interest tag.
    oi.onFetched(QStringLiteral("TICK"), standin::okxTickersJson({3, kPegNowMs + 60000}));
    EXPECT_EQ(oi.fetcher()->staleReason(tag, 300000), QStringLiteral("HTTP 503"));
    EXPECT_EQ(oi.fetcher()->lastOkMs(tag), kPegNowMs);
    EXPECT_TRUE(paneltest::paints(&oi, QStringLiteral("STALE")));
    EXPECT_EQ(oi.rows().size(), 4) << "the rows stay";

    // A body that is no OKX answer on both paths (a captive portal's page, the rate-limit note,
    // bytes) says nothing of the market: the rows and their prices stay, stale with the reason.
    for (const QByteArray body : {QByteArray("<!DOCTYPE html><html><body>Checking your browser</body></html>"),
                                  QByteArray(R"({"code":"50011","msg":"Too Many Requests"})"),
                                  QByteArray("\x1f\x8b\x08garbage", 10)}) {
        SCOPED_TRACE(body.toStdString());
        oi.onFetched(QStringLiteral("TICK"), body);
        oi.onFetched(tag, body);
        ASSERT_EQ(oi.rows().size(), 4) << "the rows stay";
        // The new reason replaces the earlier HTTP 503, and it is the same for a web page, an
        // error object without data and raw bytes.
        EXPECT_EQ(oi.fetcher()->staleReason(tag, 300000), QStringLiteral("not an OKX reply"));
        const auto kept = paneltest::recordedTexts(&oi);
        EXPECT_TRUE(kept.contains(QStringLiteral("$11M")));
        EXPECT_FALSE(kept.contains(QStringLiteral("OKX unreachable from this machine")));
        EXPECT_TRUE(paneltest::paints(&oi, QStringLiteral("STALE")));
    }
    const double btcLast = oi.rows()[0].last;
    EXPECT_GT(btcLast, 0) << "the prices stay too";

    // Open interest without a USDT swap clears the rows.
    oi.onFetched(tag, R"({"data":[{"instId":"BTC-USD-SWAP","oiUsd":"5","oiCcy":"1"}]})");
    // Unlike the bodies above, this is a genuine OKX answer, so it is believed: there are no USDT
    // swaps to list and the old rows go.
    EXPECT_TRUE(oi.rows().isEmpty());
    EXPECT_EQ(oi.fetcher()->staleReason(tag, 300000), QStringLiteral("no swaps in payload"));
}


// OKX lists swaps of coins far under a cent, and answers a swap listed minutes ago with empty
// texts: the table reads the coin's own digits and the missing mark, never "0.0000", "$0" or a
// flat day. Through the source on loopback, as the panel reads it.
TEST_F(PegAndOiTest, ACoinUnderACentAndAnUnreadAmountReadAsTheyAre) {
    outside.service.setReply(QStringLiteral("/api/v5/public/open-interest"), HttpReply::json(R"({"code":"0","data":[
        {"instId":"BTC-USDT-SWAP","oiUsd":"9000000000","oiCcy":"90000"},
        {"instId":"PEPE-USDT-SWAP","oiUsd":"300000000","oiCcy":"24300000000000"},
        {"instId":"SOL-USDT-SWAP","oiUsd":"","oiCcy":""},
        {"instId":"NEW-USDT-SWAP","oiUsd":"1000000","oiCcy":"2000000"}]})"));
    outside.service.setReply(QStringLiteral("/api/v5/market/tickers"), HttpReply::json(R"({"code":"0","data":[
        {"instId":"BTC-USDT-SWAP","last":"98000.5","open24h":"96000"},
        {"instId":"PEPE-USDT-SWAP","last":"0.00001234","open24h":"0.000012"},
        {"instId":"SOL-USDT-SWAP","last":"150.25","open24h":"150.25"},
        {"instId":"NEW-USDT-SWAP","last":"0.5","open24h":""}]})"));
    CryptoOiWindow oi(nullptr);
    oi.resize(420, 360);
    ASSERT_TRUE(answersAfter(&oi, 2, [] {}));
    // The rows need the open interest and the prices need the tickers, so this runs the event loop
    // until both are in. A NaN price compares false with > 0 and keeps it waiting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return oi.rows().size() == 4 && oi.rows()[0].last > 0; }, 5000));
    QStringList order;
    for (const CryptoOiWindow::Row& r : oi.rows())
        order << r.symbol;
    EXPECT_EQ(order.join(' '), QStringLiteral("BTC PEPE NEW SOL")) << "the unread amount goes last";
    // 9000000000 + 300000000 + 1000000, shown as $9.3B. SOL's empty text adds nothing.
    EXPECT_DOUBLE_EQ(oi.totalOiUsd(), 9301000000.0) << "the total is of the amounts that read";
    const auto texts = paneltest::recordedTexts(&oi);
    const struct {
        const char* text;
        bool shown;
    } cells[] = {
        {"0.00001234", true}, {"+2.8%", true}, {"0.0000", false}, // PEPE's price and day
        {"0.5000", true},     {"+0.0%", true},                    // SOL flat on its day; NEW has no open
        {"$0", false},        {"$9.3B", true},                    // SOL's amount, the total
    };
    // PEPE went from 0.000012 to 0.00001234, a rise of 2.83%, and keeps the eight decimals it was
    // quoted with. The entries marked false are what a fixed four decimals or an amount read as
    // zero would have painted.
    for (const auto& c : cells)
        EXPECT_EQ(texts.contains(QString::fromUtf8(c.text)), c.shown) << c.text;
    int missing = 0;
    for (const QString& t : texts.all())
        missing += t == QStringLiteral("\u2014") ? 1 : 0;
    EXPECT_EQ(missing, 3) << "SOL's two amounts and NEW's day";
}

// When no swap's amount reads, the total open interest is unknown: the missing mark, never "$0".
TEST_F(PegAndOiTest, ATotalOfNoAmountThatReadIsMissing) {
    // Three forms of an unreadable amount: an empty text, a field left out and a text that is no
    // number.
    outside.service.setReply(QStringLiteral("/api/v5/public/open-interest"), HttpReply::json(R"({"code":"0","data":[
        {"instId":"BTC-USDT-SWAP","oiUsd":"","oiCcy":""},
        {"instId":"ETH-USDT-SWAP","oiCcy":"n/a"}]})"));
    outside.service.setReply(QStringLiteral("/api/v5/market/tickers"), HttpReply::json(R"({"code":"0","data":[
        {"instId":"BTC-USDT-SWAP","last":"98000.5","open24h":"96000"},
        {"instId":"ETH-USDT-SWAP","last":"3100","open24h":"3000"}]})"));
    CryptoOiWindow oi(nullptr);
    oi.resize(380, 280);
    ASSERT_TRUE(answersAfter(&oi, 2, [] {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return oi.rows().size() == 2 && oi.rows()[0].last > 0; }, 5000));
    // A plain sum over no readable amounts would be 0 and pass for a real figure, so the total is
    // NaN instead.
    EXPECT_TRUE(std::isnan(oi.totalOiUsd()));
    const auto texts = paneltest::recordedTexts(&oi);
    EXPECT_FALSE(texts.contains(QStringLiteral("$0")));
    int missing = 0;
    for (const QString& t : texts.all())
        missing += t == QStringLiteral("\u2014") ? 1 : 0;
    // Two swaps with two amounts each, plus the total. Both swaps have a price and an open, so
    // their day cells add no dash.
    EXPECT_EQ(missing, 5) << "two amounts a swap, and the total";
}

} // namespace

// The open-interest table at the narrowest its dock gives it: each column head reads whole or set
// smaller or elided inside its own column, never cut by its box ("OI (Coin)" read "DI (Coin)"
// against "OI (USD)" on a German desk), and never over the head before it.
TEST_F(PegAndOiTest, EachColumnHeadStaysInItsColumnAtThePanelsNarrowest) {
    const testkit::TraderLook look; // the terminal's own face, wider than the test process's
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const char* locale : {"en", "de"}) {
        SCOPED_TRACE(locale);
        setCurrentLocale(QString::fromLatin1(locale));
        CryptoOiWindow oi(nullptr);
        oi.resize(oi.minimumSize());
        oi.onFetched(QStringLiteral("OI"),
                     R"({"data":[{"instId":"BTC-USDT-SWAP","oiUsd":"9000000","oiCcy":"900000"}]})");
        ASSERT_EQ(oi.rows().size(), 1);
        testkit::keepPicture(paneltest::picture(&oi),
                             QStringLiteral("crypto-oi-heads-%1.png").arg(QLatin1String(locale)));
        // This repeats the panel's own column arithmetic and has to change with it. The shares are
        // 30, 22 and 26 percent of the width less 94, and the last column takes the rest. At a
        // width of 420, D is 326 and u, v, w are 97, 71, 84, so the columns are 12-77, 82-174,
        // 179-245, 250-329 and 334-403.
        const int W = oi.width(), D = W - 94;
        const int u = int(0.30 * D), v = int(0.22 * D), w = int(0.26 * D);
        // The columns the heads are laid in, as the rows below them are.
        const std::pair<int, int> columns[] = {
            {12, 77}, {82, u + 77}, {u + 82, u + v + 77}, {u + v + 82, u + v + w + 77}, {u + v + w + 82, W - 17}};
        QList<testing_support::RecordedText> heads;
        for (const testing_support::RecordedText& t : paneltest::recordedTexts(&oi).texts())
            if (t.pos.y() > 50 && t.pos.y() < 63)
                heads << t;
        // The heads are picked out by their height on the panel alone. Exactly five must be found,
        // as the loop below indexes five.
        ASSERT_EQ(heads.size(), 5) << paneltest::recordedTexts(&oi).all().join('|').toStdString();
        // Sorted from left to right so that head i is measured against column i, whatever order
        // they were painted in.
        std::sort(heads.begin(), heads.end(), [](const auto& a, const auto& b) { return a.pos.x() < b.pos.x(); });
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(heads[i].text.toStdString());
            EXPECT_GE(heads[i].pos.x(), columns[i].first - 0.5);
            // The tolerance covers rounding of text widths. Columns lie 5 pixels apart, so a head
            // 1.5 over on the right and a neighbour 0.5 over on the left still leave 3 between
            // them.
            EXPECT_LE(heads[i].pos.x() + heads[i].width, columns[i].second + 1.5);
        }
    }
}
