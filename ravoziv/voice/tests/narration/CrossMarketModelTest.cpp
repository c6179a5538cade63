// The cross-market model against the test kit's HTTP service on loopback: partners by the New
// York clock, the quote poll, the serial history seed with its failures, what a quote, a trade
// and history each may write, the 300-minute cap and the reseeding rule on activation.
#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "Deadlines.h"
#include "HttpService.h"
#include "MachineClock.h"
#include "NarrationTestKit.h"
#include "RequestsOut.h"
#include "Sandbox.h"
#include "data/PanelDataFetcher.h"
#include "data/TradeTick.h"
#include "market/FuturesSymbols.h"
#include "voice/xmarket/CrossMarketModel.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <iterator>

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
    int64_t steady = 1000; // a second after the machine started
    CrossMarketModel model;

    ModelRig() {
        EXPECT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        service.setReply(QStringLiteral("/api/panels/batch-quote"), HttpReply::json(R"({"quotes":[]})"));
        service.setReply(QStringLiteral("/api/chart"), HttpReply::json(R"({"ohlc":[]})"));
        model.setClockForTest([this] { return now; });
        model.setSteadyClockForTest([this] { return steady; });
    }
    // Time passes: the wall clock and the steady clock move together.
    void pass(int64_t ms) {
        now += ms;
        steady += ms;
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return testkit::requestsOwed(rig.model) == 0; }, testkit::kMustHappenMs));
    EXPECT_EQ(rig.targets(QStringLiteral("/api/panels/batch-quote")),
              QStringList{QStringLiteral("/api/panels/batch-quote?symbols=NQ,ES,RTY,YM")});
    EXPECT_EQ(rig.historySymbols().join(','), QLatin1String("NQ,ES,RTY,YM")) << "one at a time, in queue order";

    // At 02:00 New York the Asia partners are read, and a new seed asks for all six.
    ModelRig night;
    night.now = kTwoAm;
    night.model.setFocus(QStringLiteral("NQ"));
    night.model.setActive(true);
    ASSERT_TRUE(night.service.waitForRequests(7));
    ASSERT_TRUE(QTest::qWaitFor([&] { return testkit::requestsOwed(night.model) == 0; }, testkit::kMustHappenMs));
    EXPECT_EQ(night.targets(QStringLiteral("/api/panels/batch-quote")),
              QStringList{QStringLiteral("/api/panels/batch-quote?symbols=NQ,ES,FDAX,6E,GC,RTY")});
    EXPECT_EQ(night.historySymbols().join(','), QLatin1String("NQ,ES,FDAX,6E,GC,RTY"));

    // A root without partners is never polled and reads nothing.
    ModelRig none;
    none.model.setFocus(QStringLiteral("ZB"));
    none.model.setActive(true);
    EXPECT_EQ(testkit::requestsOut(none.model), 0);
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return testkit::requestsOwed(rig.model) == 0; }, testkit::kMustHappenMs));
    const xmarket::MinuteSeries nq = rig.model.seriesFor(QStringLiteral("NQ"));
    EXPECT_EQ(nq.value(minute), 200.0) << "history never replaces a quote's minute";
    EXPECT_EQ(nq.value(minute - 60), 100.0);
    EXPECT_EQ(nq.size(), 2);
    // A trade of a contract of the root writes the focus's current minute, over history.
    rig.pass(60000);
    rig.model.onTradesForTest({TradeTick{QStringLiteral("NQZ5"), 202, 1, true, 0}, TradeTick{QStringLiteral("ESZ5"), 6000, 1, true, 0},
                               TradeTick{QStringLiteral("MNQZ5"), 1, 1, true, 0}, TradeTick{QStringLiteral("NQZ5"), 0, 1, true, 0}});
    EXPECT_EQ(rig.model.seriesFor(QStringLiteral("NQ")).value(minute + 60), 202.0);
    EXPECT_EQ(rig.model.seriesFor(QStringLiteral("ES")).value(minute + 60), 6000.0);
    // A bad body is logged and changes nothing.
    rig.model.onQuotes("[1,2]");
    EXPECT_EQ(rig.model.seriesFor(QStringLiteral("NQ")).size(), 3);
    // Inactive: trades are ignored.
    rig.model.setActive(false);
    rig.pass(60000);
    rig.model.onTradesForTest({TradeTick{QStringLiteral("NQZ5"), 203, 1, true, 0}});
    EXPECT_EQ(rig.model.seriesFor(QStringLiteral("NQ")).size(), 3);
}

// Each series takes a batch's last price of the prints that name it, by the trade rule (a
// contract of the root, any case; not a longer root), whatever symbols the batch mixes. A traded
// symbol is matched against the focus and partners once, and again only when they change.
TEST(CrossMarketModel, ABatchWritesEachSeriesItsLastPriceAndMatchesEachSymbolOnce) {
    ModelRig rig;
    rig.model.setFocus(QStringLiteral("NQ"));
    rig.model.setActive(true);
    ASSERT_EQ(rig.model.partners().join(','), QLatin1String("ES,RTY,YM"));
    const auto batchOf = [](std::initializer_list<std::pair<const char*, double>> prints) {
        TradeTickList batch;
        for (const auto& [symbol, price] : prints)
            batch.append(TradeTick{QLatin1String(symbol), price, 1, true, 0});
        return batch;
    };
    struct Case {
        const char* what;
        TradeTickList batch;
        qint64 matched; // symbols matched for this batch
    };
    const Case cases[] = {
        {"runs of contracts, a micro, another case, a coin",
         batchOf({{"NQZ5", 20000},
                  {"NQZ5", 20001},
                  {"MNQZ5", 1},
                  {"esz5", 6000},
                  {"ESZ5", 6001},
                  {"NQZ5", 20002},
                  {"BTC-PERP", 90000},
                  {"RTYZ5", 2400},
                  {"NQZ5", 0},
                  {"ESZ5", 6002},
                  {"NQ", 20003}}),
         7},
        {"the same symbols again", batchOf({{"ESZ5", 6003}, {"NQZ5", 20004}, {"YMZ5", 44000}, {"esz5", 6004}}), 1},
        {"nothing valid", batchOf({{"ESZ5", -1}, {"NQZ5", 0}}), 0},
    };
    qint64 minute = kTenAm / 1000 / 60 * 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.pass(60000);
        minute += 60;
        const qint64 matchedBefore = rig.model.symbolsMatched();
        rig.model.onTradesForTest(c.batch);
        EXPECT_EQ(rig.model.symbolsMatched() - matchedBefore, c.matched);
        for (const QString& target : QStringList{QStringLiteral("NQ")} + rig.model.partners()) {
            std::optional<double> want;
            for (const TradeTick& t : c.batch)
                if (t.price > 0 && tradeSymbolMatches(target, t.symbol))
                    want = t.price;
            const xmarket::MinuteSeries series = rig.model.seriesFor(target);
            EXPECT_EQ(series.contains(minute), want.has_value()) << target.toStdString();
            if (want)
                EXPECT_EQ(series.value(minute), *want) << target.toStdString();
        }
    }
    // The focus moves: its symbols are matched against the new focus and partners.
    rig.model.setFocus(QStringLiteral("ES"));
    const qint64 matchedBefore = rig.model.symbolsMatched();
    rig.pass(60000);
    minute += 60;
    rig.model.onTradesForTest(batchOf({{"ESZ5", 6010}, {"NQZ5", 20010}}));
    EXPECT_EQ(rig.model.symbolsMatched() - matchedBefore, 2);
    EXPECT_EQ(rig.model.seriesFor(QStringLiteral("ES")).value(minute), 6010.0);
    EXPECT_EQ(rig.model.seriesFor(QStringLiteral("NQ")).value(minute), 20010.0) << "NQ is a partner of ES";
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return testkit::requestsOwed(rig.model) == 0; }, testkit::kMustHappenMs));
    EXPECT_EQ(rig.historySymbols().join(','), QLatin1String("NQ,ES,RTY,YM")) << "a failure does not stop the others";
    rig.model.setActive(false);
    rig.service.clearRequests();
    rig.pass(9 * 60000);
    rig.model.setActive(true);
    ASSERT_TRUE(rig.service.waitForRequests(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return testkit::requestsOwed(rig.model) == 0; }, testkit::kMustHappenMs));
    EXPECT_TRUE(rig.historySymbols().isEmpty()) << "nine minutes after a seed: quotes only";
    rig.model.setActive(false);
    rig.service.clearRequests();
    rig.pass(2 * 60000);
    rig.model.setActive(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.historySymbols().size() >= 1; }, 5000));
}

// The ten minutes before a reseed are the machine's steady clock's: its wall clock set back an
// hour does not hold the history off for the hour, nor does one set forward ask it again at once.
TEST(CrossMarketModel, ReseedingWaitsTenMinutesWhenTheMachineClockIsSet) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    struct Case {
        const char* name;
        int64_t wallStepMs;
        int64_t passedMs;
        bool reseeds;
    };
    const Case cases[] = {
        {"set back an hour, eleven minutes passed", -3600000, 11 * 60000, true},
        {"set forward an hour, a minute passed", 3600000, 60000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelRig rig;
        // The machine's own clock, read as noon in New York: an hour either way is still the cash
        // session, so the partners stay and only the wait can seed again.
        rig.model.setClockForTest([start = QDateTime::currentMSecsSinceEpoch()] {
            return kTenAm + 2 * 3600000LL + QDateTime::currentMSecsSinceEpoch() - start;
        });
        rig.model.setFocus(QStringLiteral("NQ"));
        rig.model.setActive(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.historySymbols().size() >= 4; }, testkit::kMustHappenMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return testkit::requestsOwed(rig.model) == 0; }, testkit::kMustHappenMs));
        rig.model.setActive(false);
        rig.service.clearRequests();
        const testkit::MachineClockStep set(c.wallStepMs);
        rig.steady += c.passedMs;
        rig.model.setActive(true);
        ASSERT_TRUE(rig.service.waitForRequests(1)) << "the quote poll";
        if (c.reseeds)
            EXPECT_TRUE(QTest::qWaitFor([&] { return rig.historySymbols().size() >= 4; }, testkit::kMustHappenMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return testkit::requestsOwed(rig.model) == 0; }, testkit::kMustHappenMs));
        EXPECT_EQ(rig.historySymbols().join(','), c.reseeds ? QLatin1String("NQ,ES,RTY,YM") : QLatin1String(""));
    }
}

namespace {

// A history answer of `bars` one-minute bars ending at `lastMinute` (seconds), each with the
// fields a chart answer carries, closes stepping from `base`.
QByteArray historyAnswer(qint64 lastMinute, int bars, double base) {
    QByteArray out = R"({"ohlc":[)";
    for (int i = bars - 1; i >= 0; --i) {
        const double close = base + (i % 17) * 0.25;
        out += QStringLiteral(R"({"time":%1,"open":%2,"high":%3,"low":%4,"close":%5,"volume":%6})")
                   .arg(lastMinute - 60LL * i)
                   .arg(close - 0.25)
                   .arg(close + 0.5)
                   .arg(close - 0.5)
                   .arg(close)
                   .arg(100 + i % 23)
                   .toUtf8();
        out += i > 0 ? "," : "";
    }
    return out + "]}";
}

} // namespace

// A reseed that brings the answer a symbol was last seeded from reads nothing of it, and a large
// answer is read on the build pool, never again on the window's thread; the series after every
// round are those of a model that read every answer whole (its answers made unlike each other by
// a trailing blank, as JSON allows). One model at a time: the backend's address is the process's.
TEST(CrossMarketModel, AnAnswerSeenBeforeIsNotReadAgain) {
    const qint64 minute = kTenAm / 1000 / 60 * 60;
    const QStringList symbols{QStringLiteral("NQ"), QStringLiteral("ES"), QStringLiteral("RTY"), QStringLiteral("YM")};
    ASSERT_GT(historyAnswer(minute, 4000, 90.0).size(), PanelDataFetcher::kPoolParseBytes);
    struct Round {
        const char* what;
        std::function<void(QHash<QString, QByteArray>&, CrossMarketModel&)> change;
        qint64 reads;
        qint64 parsedHere;
    };
    const Round rounds[] = {
        {"the first seed", [](auto&, auto&) {}, 4, 4},
        {"the same answers", [](auto&, auto&) {}, 0, 0},
        {"ES gains a newer bar",
         [&](auto& answers, auto&) { answers[QStringLiteral("ES")] = historyAnswer(minute, 42, 200.0); }, 1, 1},
        {"prints, then the same answers",
         [](auto&, CrossMarketModel& model) {
             model.onTradesForTest({TradeTick{QStringLiteral("NQZ5"), 150, 1, true, 0},
                                    TradeTick{QStringLiteral("ESZ5"), 250, 1, true, 0}});
         },
         0, 0},
        {"NQ's long history, read on the pool",
         [&](auto& answers, auto&) { answers[QStringLiteral("NQ")] = historyAnswer(minute, 4000, 90.0); }, 1, 0},
        {"the same long history", [](auto&, auto&) {}, 0, 0},
        {"ES back to its first answer",
         [&](auto& answers, auto&) { answers[QStringLiteral("ES")] = historyAnswer(minute - 60, 41, 200.0); }, 1, 1},
    };
    struct Seen {
        QList<xmarket::MinuteSeries> series;
        qint64 reads = 0, parsedHere = 0;
    };
    const auto run = [&](bool blankEach) {
        QList<Seen> seen;
        ModelRig rig;
        QHash<QString, QByteArray> answers;
        for (int i = 0; i < symbols.size(); ++i)
            answers[symbols[i]] = historyAnswer(minute - 60, 40 + i, 100.0 * (i + 1));
        int served = 0;
        rig.service.setHandler(QStringLiteral("/api/chart"), [&](const auto& r) {
            QByteArray body = answers.value(r.queryItem(QStringLiteral("symbol")));
            if (blankEach)
                body += QByteArray(++served, ' ');
            return HttpReply::json(body);
        });
        rig.model.setFocus(QStringLiteral("NQ"));
        for (const Round& round : rounds) {
            round.change(answers, rig.model);
            const qint64 heard = rig.model.historyAnswers();
            const qint64 reads = rig.model.historyReads(), parsed = rig.model.historyParsedHere();
            rig.model.setActive(false);
            rig.pass(11 * 60000);
            rig.model.setActive(true);
            EXPECT_TRUE(QTest::qWaitFor([&] { return rig.model.historyAnswers() == heard + 4; }, 10000)) << round.what;
            Seen s{{}, rig.model.historyReads() - reads, rig.model.historyParsedHere() - parsed};
            for (const QString& symbol : symbols)
                s.series << rig.model.seriesFor(symbol);
            seen << s;
        }
        return seen;
    };
    const QList<Seen> kept = run(false);
    const QList<Seen> whole = run(true);
    ASSERT_EQ(kept.size(), std::size(rounds));
    ASSERT_EQ(whole.size(), std::size(rounds));
    for (size_t i = 0; i < std::size(rounds); ++i) {
        SCOPED_TRACE(rounds[i].what);
        EXPECT_EQ(kept[i].reads, rounds[i].reads) << "answers read";
        EXPECT_EQ(kept[i].parsedHere, rounds[i].parsedHere) << "read on the window's thread";
        EXPECT_EQ(whole[i].reads, 4) << "the twin reads every answer";
        for (int s = 0; s < symbols.size(); ++s)
            EXPECT_EQ(kept[i].series[s], whole[i].series[s]) << symbols[s].toStdString();
    }
    EXPECT_EQ(kept.back().series[0].size(), CrossMarketModel::kMaxMinutes) << "a full series";
}
