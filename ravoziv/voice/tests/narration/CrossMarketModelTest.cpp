// The cross-market model against the test kit's HTTP service on loopback: partners by the New
// York clock, the quote poll, the serial history seed with its failures, what a quote, a trade
// and history each may write, the 300-minute cap and the reseeding rule on activation.
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "HttpService.h"
#include "NarrationTestKit.h"
#include "Sandbox.h"
#include "voice/xmarket/CrossMarketModel.h"

using namespace quorvane;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpService;
using quorvane::testkit::Sandbox;

namespace {

// 2026-09-30 in New York: 10:00 (cash) and 02:00 (Asia), daylight time.
constexpr qint64 kTenAm = 1790776800000LL;
constexpr qint64 kTwoAm = kTenAm - 8 * 3600000LL;

struct ModelRig {
    HttpService service;
    Sandbox sandbox;
    qint64 now = kTenAm;
    CrossMarketModel model;

    ModelRig() {
        EXPECT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        service.setReply(QStringLiteral("/api/panels/batch-quote"), HttpReply::json(R"({"quotes":[]})"));
        service.setReply(QStringLiteral("/api/chart"), HttpReply::json(R"({"ohlc":[]})"));
        model.setClockForTest([this] { return now; });
    }
    QStringList targets(const QString& path) const {
        QStringList out;
        for (const auto& r : service.requestsFor(path))
            out << r.target;
        return out;
    }
    QStringList historySymbols() const {
        QStringList out;
        for (const auto& r : service.requestsFor(QStringLiteral("/api/chart")))
            out << r.queryItem(QStringLiteral("symbol"));
        return out;
    }
};

} // namespace

TEST(CrossMarketModel, FocusPartnersAndThePoll) {
    ModelRig rig;
    rig.model.setFocus(QStringLiteral("MNQZ5"));
    EXPECT_EQ(rig.model.focus(), QLatin1String("NQ"));
    EXPECT_EQ(rig.model.partners().join(','), QLatin1String("ES,RTY,YM"));
    EXPECT_EQ(rig.service.requestCount(), 0) << "nothing is asked while inactive";
    rig.model.setActive(true);
    ASSERT_TRUE(rig.service.waitForRequests(5));
    QTest::qWait(50);
    EXPECT_EQ(rig.targets(QStringLiteral("/api/panels/batch-quote")),
              QStringList{QStringLiteral("/api/panels/batch-quote?symbols=NQ,ES,RTY,YM")});
    EXPECT_EQ(rig.historySymbols().join(','), QLatin1String("NQ,ES,RTY,YM")) << "one at a time, in queue order";

    // At 02:00 New York the Asia partners are read, and a new seed asks for all six.
    ModelRig night;
    night.now = kTwoAm;
    night.model.setFocus(QStringLiteral("NQ"));
    night.model.setActive(true);
    ASSERT_TRUE(night.service.waitForRequests(7));
    QTest::qWait(50);
    EXPECT_EQ(night.targets(QStringLiteral("/api/panels/batch-quote")),
              QStringList{QStringLiteral("/api/panels/batch-quote?symbols=NQ,ES,FDAX,6E,GC,RTY")});
    EXPECT_EQ(night.historySymbols().join(','), QLatin1String("NQ,ES,FDAX,6E,GC,RTY"));

    // A root without partners is never polled and reads nothing.
    ModelRig none;
    none.model.setFocus(QStringLiteral("ZB"));
    none.model.setActive(true);
    QTest::qWait(100);
    EXPECT_EQ(none.service.requestCount(), 0);
    EXPECT_EQ(none.model.read().kind, 0);
}

TEST(CrossMarketModel, QuotesTradesAndHistoryEachWriteWhatTheyMay) {
    ModelRig rig;
    const qint64 minute = kTenAm / 1000 / 60 * 60;
    rig.service.setReply(QStringLiteral("/api/chart"), HttpReply::json(QStringLiteral(R"({"ohlc":[{"time":%1,"close":100},{"time":%2,"close":101},{"time":0,"close":5},{"time":%3,"close":-1}]})")
                                                                          .arg(minute - 60)
                                                                          .arg(minute)
                                                                          .arg(minute - 120)
                                                                          .toUtf8()));
    rig.model.setFocus(QStringLiteral("NQ"));
    rig.model.onQuotes(R"({"quotes":[{"symbol":"nq","last":200},{"symbol":"AAPL","last":5},{"symbol":"ES","last":0}]})");
    EXPECT_TRUE(rig.model.seriesFor(QStringLiteral("AAPL")).isEmpty()) << "neither focus nor partner";
    EXPECT_TRUE(rig.model.seriesFor(QStringLiteral("ES")).isEmpty()) << "a last of 0";
    EXPECT_EQ(rig.model.seriesFor(QStringLiteral("NQ")).value(minute), 200.0);
    rig.model.setActive(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.historySymbols().size() == 4; }, 5000));
    QTest::qWait(50);
    const xmarket::MinuteSeries nq = rig.model.seriesFor(QStringLiteral("NQ"));
    EXPECT_EQ(nq.value(minute), 200.0) << "history never replaces a quote's minute";
    EXPECT_EQ(nq.value(minute - 60), 100.0);
    EXPECT_EQ(nq.size(), 2);
    // A trade of a contract of the root writes the focus's current minute, over history.
    rig.now += 60000;
    rig.model.onTradesForTest({TradeTick{QStringLiteral("NQZ5"), 202, 1, true, 0}, TradeTick{QStringLiteral("ESZ5"), 6000, 1, true, 0},
                               TradeTick{QStringLiteral("MNQZ5"), 1, 1, true, 0}, TradeTick{QStringLiteral("NQZ5"), 0, 1, true, 0}});
    EXPECT_EQ(rig.model.seriesFor(QStringLiteral("NQ")).value(minute + 60), 202.0);
    EXPECT_EQ(rig.model.seriesFor(QStringLiteral("ES")).value(minute + 60), 6000.0);
    // A bad body is logged and changes nothing.
    rig.model.onQuotes("[1,2]");
    EXPECT_EQ(rig.model.seriesFor(QStringLiteral("NQ")).size(), 3);
    // Inactive: trades are ignored.
    rig.model.setActive(false);
    rig.now += 60000;
    rig.model.onTradesForTest({TradeTick{QStringLiteral("NQZ5"), 203, 1, true, 0}});
    EXPECT_EQ(rig.model.seriesFor(QStringLiteral("NQ")).size(), 3);
}

TEST(CrossMarketModel, ThreeHundredMinutesAndTheOldestGoes) {
    ModelRig rig;
    rig.model.setFocus(QStringLiteral("ES"));
    QString quotes;
    const qint64 base = kTenAm / 1000 / 60 * 60;
    for (int i = 0; i < 301; ++i) {
        rig.now = (base + 60LL * i) * 1000;
        rig.model.onQuotes(QStringLiteral(R"({"quotes":[{"symbol":"ES","last":%1}]})").arg(5000 + i).toUtf8());
    }
    const xmarket::MinuteSeries es = rig.model.seriesFor(QStringLiteral("ES"));
    EXPECT_EQ(es.size(), 300);
    EXPECT_EQ(es.firstKey(), base + 60);
    EXPECT_EQ(es.last(), 5300.0);
}

TEST(CrossMarketModel, FailedHistoryMovesOnAndReseedingWaitsTenMinutes) {
    ModelRig rig;
    rig.service.setHandler(QStringLiteral("/api/chart"), [](const quorvane::testkit::HttpRequestRecord& r) {
        return r.queryItem(QStringLiteral("symbol")) == QLatin1String("ES") ? HttpReply::withStatus(404)
                                                                              : HttpReply::json(R"({"ohlc":[]})");
    });
    rig.model.setFocus(QStringLiteral("NQ"));
    rig.model.setActive(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.historySymbols().size() >= 4; }, 10000));
    QTest::qWait(50);
    EXPECT_EQ(rig.historySymbols().join(','), QLatin1String("NQ,ES,RTY,YM")) << "a failure does not stop the others";
    rig.model.setActive(false);
    rig.service.clearRequests();
    rig.now += 9 * 60000;
    rig.model.setActive(true);
    ASSERT_TRUE(rig.service.waitForRequests(1));
    QTest::qWait(100);
    EXPECT_TRUE(rig.historySymbols().isEmpty()) << "nine minutes after a seed: quotes only";
    rig.model.setActive(false);
    rig.service.clearRequests();
    rig.now += 2 * 60000;
    rig.model.setActive(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.historySymbols().size() >= 1; }, 5000));
}
