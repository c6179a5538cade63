// The feed envelope and the two feeds: ages unknown, negative and at the limit, the redaction
// of credential-shaped keys and of payloads nested too deep, the "quotes" rows over the market
// cache with their own ages and the oldest row's time, the "fills" feed over a real journal
// file (today only, drill and synthetic fills left out in any letter case, the newest 1,000),
// and the provenance classes.
#include "Sandbox.h"
#include "journal/tests/JournalTestKit.h"
#include "localfeed/LocalDataServer.h"
#include "localfeed/LocalFeeds.h"
#include "localfeed/LocalMarketCache.h"
#include "market/NewYorkClock.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

using namespace quorvane;

namespace {

// Fixture for the feed tests. The server and the market cache are process-wide instances reached
// by reference, so whatever a test leaves in them would be met by the next one; set-up and
// tear-down bracket each test for that reason.
class LocalFeedsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda reads nowMs at each call, so a test may assign nowMs later, as the fills
        // tests do, and the server follows without being given a new clock.
        server.setClock([this] { return nowMs; });
        // The quotes test begins by expecting a cache with nothing noted in it, so the cache is
        // switched off and on again before each test rather than just left on.
        cache.setEnabled(false);
        cache.setEnabled(true);
    }
    void TearDown() override {
        // The clock captured this fixture's address while the server lives on after it. Without
        // this line the next read of the clock would go through a pointer to a destroyed object.
        server.setClock(nullptr);
        cache.setEnabled(false);
    }
    // Runs one producer through the server's envelope under the fixture's clock. A staleAfterMs of
    // 0 means no limit, so no staleness verdict is given. The producer may be null, which is the
    // unwired case.
    QJsonObject envelope(const char* name, std::function<LocalFeedResult()> producer, int staleAfterMs,
                         bool* ok = nullptr) {
        // The server is always handed a real flag, and the caller's pointer is written only if one
        // was passed, so tests that don't care whether the feed answered can leave it out.
        bool answered = false;
        const QJsonObject env =
            server.buildFeedEnvelope(QString::fromLatin1(name), {std::move(producer), staleAfterMs}, &answered);
        if (ok)
            *ok = answered;
        return env;
    }
    // The smallest result that counts as an answer: available, with a time and an empty array. The
    // count is left at its default, which lets the envelope test check that no count is stated.
    static LocalFeedResult at(int64_t asOfMs) {
        LocalFeedResult r;
        r.available = true;
        r.asOfMs = asOfMs;
        r.data = QJsonArray{};
        return r;
    }

    testkit::Sandbox box;
    LocalDataServer& server = LocalDataServer::instance();
    LocalMarketCache& cache = LocalMarketCache::instance();
    // A fixed instant, so ages come out to the exact millisecond instead of drifting with the run
    // time of the test.
    int64_t nowMs = 1765900800000;
};

} // namespace

TEST_F(LocalFeedsTest, TheEnvelopeStatesTheAgeAndJudgesItAgainstTheLimit) {
    struct Case {
        const char* name;
        int64_t asOf;
        int limit;
        // Null and undefined are different expectations: null means the key is there and holds
        // null, undefined means the key is absent, since QJsonObject::value gives undefined for an
        // absent key.
        QJsonValue age;
        QJsonValue stale; // undefined: no verdict
        // Expected whenever the data's time is later than the server's clock, with or without a
        // limit.
        bool disagreement;
    };
    // The limit itself is still fresh: an age of 15000 against 15000 is not stale, 15001 is. A
    // time 2000 ms ahead gives an age of -2000, which is judged stale although it is below the
    // limit, because a future time can't vouch for freshness.
    const Case cases[] = {
        {"unknown age", 0, 15000, QJsonValue::Null, QJsonValue::Undefined, false},
        {"unknown age, negative", -5, 15000, QJsonValue::Null, QJsonValue::Undefined, false},
        {"2000 ms in the future", nowMs + 2000, 15000, -2000, true, true},
        {"in the future without a limit", nowMs + 2000, 0, -2000, QJsonValue::Undefined, true},
        {"at the limit", nowMs - 15000, 15000, 15000, false, false},
        {"one past the limit", nowMs - 15001, 15000, 15001, true, false},
        {"no limit", nowMs - 99999, 0, 99999, QJsonValue::Undefined, false},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const QJsonObject env = envelope("x", [&] { return at(c.asOf); }, c.limit, &ok);
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(env.value("ageMs"), c.age) << c.name;
        EXPECT_EQ(env.value("stale"), c.stale) << c.name;
        EXPECT_EQ(env.value("clockDisagreement").toBool(), c.disagreement) << c.name;
        // Zero and negative times both mean unknown, hence the test for less than 1 rather than
        // for 0.
        EXPECT_EQ(env.value("ageUnknown").toBool(), c.asOf < 1) << c.name;
        EXPECT_EQ(env.value("generatedAtMs").toInteger(), nowMs);
        EXPECT_EQ(env.value("server").toString(), QStringLiteral("quorvane-desktop-local-feed"));
        EXPECT_FALSE(env.contains("count")) << "a count of -1 is not stated";
    }
    // Set to true beforehand so that the false below proves the envelope wrote the flag, and did
    // not just leave it alone.
    bool ok = true;
    EXPECT_EQ(envelope("x", nullptr, 0, &ok).value("reason").toString(), QStringLiteral("Nothing has wired this feed yet."));
    EXPECT_FALSE(ok);
    // A producer that returns a default result is neither available nor gives a reason. The
    // envelope then supplies its own sentence and leaves the data key out, so a reader can't take
    // silence for an empty answer.
    const QJsonObject silent = envelope("x", [] { return LocalFeedResult{}; }, 0, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(silent.value("reason").toString(),
              QStringLiteral("This feed has nothing to show and didn't say why — treat that as a bug."));
    EXPECT_FALSE(silent.contains("data"));
}

TEST_F(LocalFeedsTest, CredentialShapedKeysAndDeepPayloadsAreRemoved) {
    struct Key {
        const char* key;
        bool credential;
    };
    // Letter case and separators don't hide a credential: "LICENCE", "Session-Id" and
    // "x.private_key" all match. Nor is a shared beginning enough to condemn a key: "refresh" goes
    // but "refreshRate" stays, and "author" stays beside "Authorization". An empty key, or one
    // made of separators alone, is no credential.
    for (const Key& k : {Key{"access_token", true}, Key{"Authorization", true}, Key{"apiKey", true},
                         Key{"userEmail", true}, Key{"customer_email", true}, Key{"session", true},
                         Key{"Session-Id", true}, Key{"x.private_key", true}, Key{"LICENCE", true},
                         Key{"author", false}, Key{"symbol", false}, Key{"accessible", false}, Key{"", false},
                         Key{" - . _", false}, Key{"refreshRate", false}, Key{"refresh", true}})
        EXPECT_EQ(LocalDataServer::isCredentialKey(QString::fromLatin1(k.key)), k.credential) << k.key;

    // One secret at the top and one inside an object inside an array, so the walk has to go
    // through both kinds of container. The harmless neighbours "symbol" and "px" must survive.
    const QJsonObject payload{{"access_token", "t"},
                              {"symbol", "ES"},
                              {"rows", QJsonArray{QJsonObject{{"nested", QJsonObject{{"apiKey", "k"}, {"px", 1}}}}}}};
    const QJsonObject env = envelope("leaky", [&] {
        LocalFeedResult r = at(nowMs);
        r.data = payload;
        return r;
    }, 0);
    const QJsonObject data = env.value("data").toObject();
    EXPECT_FALSE(data.contains("access_token"));
    EXPECT_TRUE(data.contains("symbol"));
    EXPECT_TRUE(data.contains("rows"));
    const QJsonObject nested = data.value("rows").toArray().at(0).toObject().value("nested").toObject();
    EXPECT_FALSE(nested.contains("apiKey"));
    EXPECT_EQ(nested.value("px").toInt(), 1);
    // The same payload straight through the walk, to check the count: access_token and apiKey make
    // 2. The walk adds to the caller's counter, so it starts at 0.
    int removed = 0;
    redactWalk(payload, removed, 0);
    EXPECT_EQ(removed, 2);

    // Forty levels deep: everything below level 32 becomes null, counted once.
    QJsonValue deep = QJsonObject{{"leaf", 1}};
    // Forty wraps around the leaf object make 41 nested objects, at depths 0 to 40.
    for (int i = 0; i < 40; ++i)
        deep = QJsonObject{{"k", deep}};
    removed = 0;
    QJsonValue walked = redactWalk(deep, removed, 0);
    // The walk stops at the first value past the limit, so the eight objects at depths 33 to 40 go
    // as one removal, not eight.
    EXPECT_EQ(removed, 1);
    int levels = 0;
    // Counts the objects that are left. Those at depths 0 to 32 remain, which makes 33, and the
    // value under the last one is the null that ends the loop.
    while (walked.isObject()) {
        walked = walked.toObject().value("k");
        ++levels;
    }
    EXPECT_EQ(levels, 33);
    EXPECT_TRUE(walked.isNull());
}

TEST_F(LocalFeedsTest, QuotesGiveEachRowItsOwnAgeAndTheEnvelopeTheOldest) {
    // The producer reads nowMs when it runs, so the row ages and the envelope's age are measured
    // from the same instant.
    const auto quotes = [this] { return produceQuotesFeed(cache, nowMs); };
    bool ok = true;
    // Two different reasons are told apart here: a cache with no entry at all, and further down a
    // cache whose only entry has neither a trade nor a book.
    EXPECT_TRUE(envelope("quotes", quotes, 15000, &ok).value("reason").toString().startsWith("No prints or depth"));
    EXPECT_FALSE(ok);
    cache.noteDepth(QStringLiteral("ZN"), DepthBook{}, nowMs); // an entry with neither trade nor book
    EXPECT_EQ(envelope("quotes", quotes, 15000, &ok).value("reason").toString(),
              QStringLiteral("Nothing has printed on the symbols the terminal is watching yet."));
    EXPECT_FALSE(ok);

    DepthBook book;
    book.tick = 0.25;
    // A bid price with size 0. The row must leave out both bid and bidSize, while the ask with 7
    // resting is published.
    book.bids = {{4999.75, 0}};
    book.asks = {{5000.25, 7}};
    // 16000 ms old against a limit of 15000, so this row is stale while ES, at 1000 ms, is not.
    // The two verdicts must not leak into each other.
    cache.noteDepth(QStringLiteral("NQ"), book, nowMs - 16000);
    // The flag marks the aggressor: true is a buy, false a sell. The delta is therefore 4 - 1 = 3,
    // and the tape window of 3000 ms runs from the first trade up to now, not to the last trade.
    cache.noteTrade(QStringLiteral("ES"), 5000, 4, true, nowMs - 3000);
    cache.noteTrade(QStringLiteral("ES"), 5000.25, 1, false, nowMs - 1000);
    const QJsonObject env = envelope("quotes", quotes, 15000, &ok);
    ASSERT_TRUE(ok);
    // ZN is still in the cache but has nothing to show, so it gives no row: the two are ES and NQ.
    EXPECT_EQ(env.value("count").toInt(), 2);
    EXPECT_EQ(env.value("asOfMs").toInteger(), nowMs - 16000) << "the oldest row's time";
    EXPECT_TRUE(env.value("stale").toBool());
    EXPECT_TRUE(env.value("asOfBasis").toString().startsWith("The OLDEST row"));
    const QJsonArray rows = env.value("data").toArray();
    const QJsonObject es = rows.at(0).toObject(); // most recently noted first
    const QJsonObject nq = rows.at(1).toObject();
    EXPECT_EQ(es.value("symbol").toString(), QStringLiteral("ES"));
    EXPECT_EQ(es.value("last").toDouble(), 5000.25);
    EXPECT_EQ(es.value("lastAggressor").toString(), QStringLiteral("sell"));
    EXPECT_EQ(es.value("ageMs").toInteger(), 1000);
    // The default of true makes an absent key fail the check; a plain toBool() would read it as
    // false and pass.
    EXPECT_FALSE(es.value("stale").toBool(true));
    EXPECT_EQ(es.value("tape").toObject().value("delta").toDouble(), 3);
    EXPECT_EQ(es.value("tape").toObject().value("windowMs").toInteger(), 3000);
    EXPECT_FALSE(es.contains("bid"));
    EXPECT_EQ(nq.value("symbol").toString(), QStringLiteral("NQ"));
    EXPECT_FALSE(nq.contains("last")) << "a book-only row has no trade fields";
    EXPECT_FALSE(nq.contains("bid")) << "a bid with nothing resting is not published";
    EXPECT_FALSE(nq.contains("bidSize"));
    EXPECT_EQ(nq.value("ask").toDouble(), 5000.25);
    EXPECT_EQ(nq.value("ageMs").toInteger(), 16000);
    EXPECT_TRUE(nq.value("stale").toBool());
    EXPECT_FALSE(nq.contains("tape"));
}

TEST_F(LocalFeedsTest, FillsListTodayFromTheJournalFileLeavingDrillsAndSyntheticsOut) {
    journaltest::StoreWorld world;
    // The clock is read once and the value reused, so the start of the trade day, the feed and the
    // envelope agree even if the day rolls over while the test runs.
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    const int64_t start = futuresTradeDayStartMs(now);
    const auto fills = [&] { return produceFillsFeed(*world.store, now); };
    nowMs = now;

    // Unlike quotes, a fills feed with no rows still answers: no fills today is a fact worth
    // stating. With no row there is no time to take, so the age is unknown.
    bool ok = false;
    QJsonObject env = envelope("fills", fills, 0, &ok);
    EXPECT_TRUE(ok) << "an empty day is still an answer";
    EXPECT_EQ(env.value("count").toInt(), 0);
    EXPECT_EQ(env.value("data").toArray().size(), 0);
    EXPECT_TRUE(env.value("ageUnknown").toBool());
    const QJsonArray excluded = env.value("excluded").toArray();
    // The exclusions are stated even when nothing was left out, and the last of them carries the
    // start of the day in milliseconds.
    ASSERT_EQ(excluded.size(), 3);
    EXPECT_EQ(excluded.at(0).toString(), QStringLiteral("Sim Gym drill fills (account \"SIM\")."));
    EXPECT_EQ(excluded.at(1).toString(),
              QStringLiteral("Synthetic option legs (fill source \"SIM_THEO\") — simulation, not fills."));
    EXPECT_EQ(excluded.at(2).toString(),
              QStringLiteral("Any fill before this trade day started (windowStartMs %1).").arg(start));

    // Yesterday's trip, a drill in lower case, a synthetic leg in lower case, and today's trips.
    ASSERT_TRUE(world.fill("ES", "BUY", 1, 5000, start - 60000, "LIVE", 1.5));
    ASSERT_TRUE(world.fill("ES", "SELL", 1, 5001, start - 30000, "LIVE", 1.5));
    // Both legs of this drill fall within today, so only the account can keep them out, and in
    // lower case. The SPX leg likewise has only its source against it.
    ASSERT_TRUE(world.fill("ES", "BUY", 1, 5000, start + 1000, "sim"));
    ASSERT_TRUE(world.fill("ES", "SELL", 1, 5002, start + 2000, "sim"));
    ASSERT_TRUE(world.fill("SPX", "BUY", 1, 10, start + 3000, "PAPER", 0, "theo-1", "sim_theo"));
    ASSERT_TRUE(world.fill("NQ", "BUY", 2, 20000, start + 4000, "LIVE", 2.0));
    ASSERT_TRUE(world.fill("NQ", "SELL", 2, 20010, start + 5000, "LIVE", 2.0));
    ASSERT_TRUE(world.fill("CL", "SELL", 3, 70, start + 6000, "PAPER", 0, "csv-1", "broker-csv", 0));
    env = envelope("fills", fills, 0, &ok);
    const QJsonArray rows = env.value("data").toArray();
    // Left are the NQ entry, the NQ exit and the single CL fill, in order of time.
    ASSERT_EQ(rows.size(), 3);
    // The envelope takes the time of the newest fill, where quotes takes that of its oldest row.
    EXPECT_EQ(env.value("asOfMs").toInteger(), start + 6000);
    EXPECT_FALSE(env.contains("stale")) << "fills carry no staleness verdict";
    const QJsonObject entry = rows.at(0).toObject();
    EXPECT_EQ(entry.value("symbol").toString(), QStringLiteral("NQ"));
    EXPECT_EQ(entry.value("leg").toString(), QStringLiteral("entry"));
    EXPECT_EQ(entry.value("side").toString(), QStringLiteral("buy"));
    EXPECT_EQ(entry.value("qty").toInt(), 2);
    EXPECT_EQ(entry.value("provenance").toString(), QStringLiteral("live"));
    EXPECT_FALSE(entry.value("simulated").toBool(true));
    // A fill recorded without a source reads as null, not as an empty string.
    EXPECT_TRUE(entry.value("source").isNull());
    EXPECT_EQ(entry.value("feeBasis").toString(), QStringLiteral("reported"));
    EXPECT_EQ(entry.value("fee").toDouble(), 2.0);
    EXPECT_FALSE(entry.value("tripOpen").toBool(true));
    EXPECT_EQ(rows.at(1).toObject().value("leg").toString(), QStringLiteral("exit"));
    EXPECT_EQ(rows.at(1).toObject().value("side").toString(), QStringLiteral("sell"));
    const QJsonObject imported = rows.at(2).toObject();
    EXPECT_EQ(imported.value("provenance").toString(), QStringLiteral("imported"));
    EXPECT_EQ(imported.value("source").toString(), QStringLiteral("broker-csv"));
    // A fee nobody vouched for is null with the basis "unknown"; a 0 would read as a trade that
    // cost nothing.
    EXPECT_TRUE(imported.value("fee").isNull());
    EXPECT_EQ(imported.value("feeBasis").toString(), QStringLiteral("unknown"));
    // CL was sold and never bought back, so its trip has no close and the one fill is an entry.
    EXPECT_TRUE(imported.value("tripOpen").toBool());
    EXPECT_FALSE(imported.contains("intentPrice"));
    for (const QJsonValue& row : rows)
        EXPECT_FALSE(row.toObject().contains("token"));
}

TEST_F(LocalFeedsTest, ADayPastTheCapKeepsTheNewestThousandOldestFirst) {
    journaltest::StoreWorld world;
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    const int64_t start = futuresTradeDayStartMs(now);
    for (int i = 0; i < 600; ++i) {
        // Each turn writes one closed trip, the buy at 10 * i + 1 ms and the sell at 10 * i + 5 ms
        // past the start, so the 1,200 fills have rising times and the place of the cut can be
        // computed.
        ASSERT_TRUE(world.fill("ES", "BUY", 1, 5000, start + 10 * i + 1, "LIVE", 1.0));
        ASSERT_TRUE(world.fill("ES", "SELL", 1, 5001, start + 10 * i + 5, "LIVE", 1.0));
    }
    const LocalFeedResult r = produceFillsFeed(*world.store, now);
    const QJsonArray rows = r.payload().toArray();
    ASSERT_EQ(rows.size(), 1000);
    EXPECT_EQ(r.count, 1000);
    // 1,200 fills: the first 200 (100 trips) are cut.
    EXPECT_EQ(rows.first().toObject().value("unixMs").toInteger(), start + 10 * 100 + 1);
    // The last sell is at 10 * 599 + 5 = 5995 ms past the start. Checking both ends shows that the
    // cap drops the oldest rows and not the newest.
    EXPECT_EQ(rows.last().toObject().value("unixMs").toInteger(), start + 10 * 599 + 5);
    for (qsizetype i = 1; i < rows.size(); ++i)
        ASSERT_LE(rows.at(i - 1).toObject().value("unixMs").toInteger(), rows.at(i).toObject().value("unixMs").toInteger());
    // The three standing exclusions plus one that appears only when the cap cuts, so a reader can
    // tell a full day from a shortened one.
    ASSERT_EQ(r.excluded.size(), 4);
    EXPECT_EQ(r.excluded.last(), QStringLiteral("This day ran past my cap: only the newest 1000 fills are here."));
}

namespace {

// The redaction as a plain full copy: every object and array rebuilt, every key judged.
QJsonValue copyingRedaction(const QJsonValue& value, int& counter, int depth) {
    // Depth is judged before the type, so a plain number at depth 33 is replaced and counted just
    // like an object there.
    if (depth > kRedactMaxDepth) {
        ++counter;
        return QJsonValue::Null;
    }
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject in = value.toObject();
        for (auto it = in.constBegin(); it != in.constEnd(); ++it) {
            // A credential key goes with its whole value. Nothing beneath it is visited, so
            // further secrets inside it add nothing to the count.
            if (LocalDataServer::isCredentialKey(it.key()))
                ++counter;
            else
                out.insert(it.key(), copyingRedaction(it.value(), counter, depth + 1));
        }
        return out;
    }
    if (value.isArray()) {
        QJsonArray out;
        // An array costs one level just as an object does, so a nest that alternates the two
        // reaches the limit as soon as one made of objects.
        for (const QJsonValue& element : value.toArray())
            out.append(copyingRedaction(element, counter, depth + 1));
        return out;
    }
    return value;
}

// A QJsonDocument holds only an object or an array at the top, so the value is wrapped in an
// array; that way a scalar or null can be compared as text too.
QByteArray jsonText(const QJsonValue& value) { return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact); }

// Alternates objects and arrays around the leaf, the innermost being an object. The leaf ends up
// at depth equal to levels: nested(32, 1) keeps its number, nested(33, 1) loses it.
QJsonValue nested(int levels, const QJsonValue& leaf) {
    QJsonValue v = leaf;
    for (int i = 0; i < levels; ++i)
        v = (i % 2) ? QJsonValue(QJsonArray{v}) : QJsonValue(QJsonObject{{"k", v}});
    return v;
}

// A "fills" row as an object, each field as the feed describes it: what the written rows must read as.
QJsonObject referenceRow(const RoundTripTrade& trip, const TradeFill& fill, bool entry) {
    // QJsonObject keeps its keys sorted, so the order written here doesn't matter, but the feed's
    // own text must have the keys in sorted order to match byte for byte. The sign of qty becomes
    // the side, and the row's qty is its absolute value.
    QJsonObject row{
        {"tradeId", trip.id},
        {"symbol", trip.symbol},
        {"account", trip.account},
        {"source", fill.source.isEmpty() ? QJsonValue() : QJsonValue(fill.source)},
        {"provenance", localFeedProvenanceClass(trip.account, fill.source)},
        {"simulated", localFeedIsSimulated(trip.account, fill.source)},
        {"leg", entry ? "entry" : "exit"},
        {"side", fill.qty < 0 ? "sell" : "buy"},
        {"qty", std::abs(fill.qty)},
        {"price", fill.price},
        {"multiplier", trip.multiplier},
        {"unixMs", fill.unixMs},
        {"fee", fill.feeSource == FeeSource::Unverified ? QJsonValue() : QJsonValue(fill.fee)},
        {"feeBasis", fill.feeSource == FeeSource::Reported    ? "reported"
                     : fill.feeSource == FeeSource::Estimated ? "estimated"
                                                              : "unknown"},
        {"tripOpen", trip.closeMs < 1},
    };
    // Only a positive price is stated. NaN and negative zero fail this comparison and are left
    // out; infinity passes it, and QJsonDocument writes it as null.
    if (fill.intentPrice > 0)
        row.insert("intentPrice", fill.intentPrice);
    if (!fill.orderId.isEmpty())
        row.insert("orderId", fill.orderId);
    return row;
}

// "fills" as a reader of the whole journal gives it, written out by QJsonDocument: every trip
// copied, each fill of the day an object.
QByteArray fillsOfWholeJournal(const TradeJournalStore& store, int64_t now) {
    const int64_t start = futuresTradeDayStartMs(now);
    QList<std::pair<int64_t, QJsonObject>> rows;
    // The filter gets no start here, so every trip of the journal is read and the day is cut fill
    // by fill below. This is the slow way that the feed's result is held against.
    for (const RoundTripTrade& trip : store.trades(fillsFeedFilter()))
        for (const bool entry : {true, false})
            for (const TradeFill& fill : entry ? trip.entryFills : trip.exitFills)
                if (fill.unixMs >= start)
                    rows.append({fill.unixMs, referenceRow(trip, fill, entry)});
    // Only times are compared, and the sort is stable, so fills at the same millisecond stay in
    // the order of the trips, entries before exits. The feed has to break ties the same way.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QJsonArray out;
    // Begins at the newest kFillsRowCap rows: 1,040 rows start at index 40. With fewer rows than
    // the cap the difference is negative, and the max brings it back to 0.
    for (qsizetype i = std::max<qsizetype>(0, rows.size() - kFillsRowCap); i < rows.size(); ++i)
        out.append(rows[i].second);
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

// Trips handed over as they are, for values no journal file would keep (text that is not
// well-formed, numbers that are not finite).
class HandedTrips : public TradeJournalStore {
public:
    QList<RoundTripTrade> trades(const TradeFilter& filter) const override {
        QList<RoundTripTrade> out;
        // The filter is still applied, so the feed and the reference reader both see the selection
        // they asked for and not the raw list.
        for (const RoundTripTrade& t : trips)
            if (filter.matches(t))
                out.append(t);
        return out;
    }
    TradeStats stats(const TradeFilter&) const override { return {}; }
    QList<RoundTripTrade> trips;
};

} // namespace

// The net hands a clean payload on without copying it and cleans a dirty one; either way the
// answer and the count are what a full copy judging every key gives.
TEST_F(LocalFeedsTest, TheRedactionNetAnswersAsAFullCopyWould) {
    QJsonArray rows;
    for (int i = 0; i < 50; ++i)
        rows.append(QJsonObject{{"tradeId", i}, {"symbol", "ES"}, {"price", 5000.25 + i}, {"source", QJsonValue()}});
    QJsonArray leakyRows = rows;
    // The leaky row sits between clean ones, so rows before and after it must come through
    // unchanged. Two removals are expected: Api-Key, and the jwt inside its nested array.
    leakyRows.replace(17,
                      QJsonObject{{"tradeId", 17}, {"Api-Key", "k"}, {"rows", QJsonArray{QJsonObject{{"jwt", "x"}}}}});
    const struct {
        const char* name;
        QJsonValue payload;
        // Written by hand as well as computed by the full copy, so a miscount shared by both walks
        // would still show.
        int removed;
    } cases[] = {
        {"clean rows", rows, 0},
        {"one leaky row among clean ones", leakyRows, 2},
        {"a secret at the top", QJsonObject{{"access_token", "t"}, {"symbol", "ES"}}, 1},
        {"a secret in an array of objects", QJsonArray{QJsonObject{{"a", 1}}, QJsonObject{{"Session", "s"}, {"b", 2}}},
         1},
        {"32 levels deep", nested(32, QJsonValue(1)), 0},
        {"33 levels deep", nested(33, QJsonValue(1)), 1},
        {"40 levels deep with a secret below the cut", nested(40, QJsonObject{{"password", "p"}}), 1},
        {"a secret above a deep branch", QJsonObject{{"token", 1}, {"deep", nested(40, QJsonValue(1))}}, 2},
        {"a scalar", QJsonValue(5), 0},
        {"an empty object", QJsonObject{}, 0},
        {"null", QJsonValue(), 0},
    };
    for (const auto& c : cases) {
        // The count alone would miss a wrong value, and the text alone a wrong count, so both are
        // compared.
        int expectedRemoved = 0;
        const QJsonValue expected = copyingRedaction(c.payload, expectedRemoved, 0);
        int removed = 0;
        const QJsonValue got = redactWalk(c.payload, removed, 0);
        EXPECT_EQ(removed, c.removed) << c.name;
        EXPECT_EQ(removed, expectedRemoved) << c.name;
        EXPECT_EQ(jsonText(got), jsonText(expected)) << c.name;
    }
}

// "fills" reads only the trips with a fill in the day, and its rows are the ones a reader of the
// whole journal finds: a long history of earlier days, a trip held overnight, a position opened
// yesterday and added to today, one opened yesterday and untouched, drills and synthetic legs,
// and a day past the cap.
TEST_F(LocalFeedsTest, FillsReadOnlyTheDayAndAnswerAsAWholeJournalWould) {
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    const int64_t start = futuresTradeDayStartMs(now);
    using Script = std::function<void(journaltest::StoreWorld&)>;
    const struct {
        const char* name;
        Script script;
        int rows;
        // How many trips the filter with a start lets through, which is separate from the number
        // of rows.
        qsizetype tripsRead;
    } cases[] = {
        {"a long history and a quiet day",
         [&](journaltest::StoreWorld& w) {
             // Trips are spread over the 20 days before today. The extra 1000 * i ms reaches at
             // most 149 seconds, so even the latest sell stays well before the start. They are not
             // recorded in order of time, since each turn steps back a further day until i % 20
             // wraps.
             for (int i = 0; i < 150; ++i) {
                 w.fill("ES", "BUY", 1, 5000, start - 86400000LL * (1 + i % 20) + 1000 * i, "LIVE", 1.0);
                 w.fill("ES", "SELL", 1, 5001, start - 86400000LL * (1 + i % 20) + 1000 * i + 500, "LIVE", 1.0);
             }
             w.fill("NQ", "BUY", 1, 20000, start + 1000, "LIVE", 2.0);
             w.fill("NQ", "SELL", 1, 20005, start + 2000, "LIVE", 2.0);
         },
         2, 1},
        {"a trip held overnight",
         [&](journaltest::StoreWorld& w) {
             // The entry is before the start and the exit after it: the trip must be read for its
             // exit, yet its entry gives no row.
             w.fill("CL", "BUY", 2, 70, start - 3600000, "LIVE", 1.0);
             w.fill("CL", "SELL", 2, 71, start + 3600000, "LIVE", 1.0);
         },
         1, 1},
        {"opened yesterday, added today",
         [&](journaltest::StoreWorld& w) {
             w.fill("GC", "BUY", 1, 2000, start - 7200000, "PAPER");
             // The trip opened before today and is still open, so neither its open nor its close
             // falls in the day; only this added fill brings it in.
             w.fill("GC", "BUY", 1, 2001, start + 60000, "PAPER");
         },
         1, 1},
        {"opened yesterday, untouched today",
         [&](journaltest::StoreWorld& w) { w.fill("GC", "SELL", 1, 2000, start - 7200000, "PAPER"); }, 0, 0},
        {"drills and synthetic legs",
         [&](journaltest::StoreWorld& w) {
             w.fill("ES", "BUY", 1, 5000, start + 1000, "SIM");
             w.fill("SPX", "BUY", 1, 10, start + 3000, "PAPER", 0, "theo-1", "SIM_THEO");
             w.fill("RTY", "SELL", 1, 2100, start + 4000, "PAPER", 0, "csv-1", "broker-csv", 0);
         },
         1, 1},
        {"past the cap",
         [&](journaltest::StoreWorld& w) {
             // 520 trips make 1,040 fills. The cap shortens the rows to 1,000 but not the reading:
             // all 520 trips have a fill in the day.
             for (int i = 0; i < 520; ++i) {
                 w.fill("ES", "BUY", 1, 5000, start + 10 * i + 1, "LIVE", 1.0);
                 w.fill("ES", "SELL", 1, 5001, start + 10 * i + 5, "LIVE", 1.0);
             }
         },
         kFillsRowCap, 520},
    };
    for (const auto& c : cases) {
        // A new journal for each case, so that rows and trip counts don't add up from one case to
        // the next.
        journaltest::StoreWorld world;
        c.script(world);
        const LocalFeedResult r = produceFillsFeed(*world.store, now);
        EXPECT_EQ(r.payload().toArray().size(), c.rows) << c.name;
        EXPECT_EQ(r.count, c.rows) << c.name;
        EXPECT_EQ(r.dataJson, fillsOfWholeJournal(*world.store, now)) << c.name;
        // The answer on the wire is the envelope QJsonDocument writes, the rows spliced in.
        nowMs = now;
        // The same feed goes through both envelope builders, under the same fixed time, so the two
        // texts can differ only in how they are written.
        const LocalDataServer::Feed feed{[&] { return produceFillsFeed(*world.store, now); }, 0};
        bool ok = false;
        const QByteArray wire = server.buildFeedEnvelopeJson(QStringLiteral("fills"), feed, &ok);
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(
            wire,
            QJsonDocument(server.buildFeedEnvelope(QStringLiteral("fills"), feed, &ok)).toJson(QJsonDocument::Compact))
            << c.name;
        EXPECT_EQ(world.store->trades(fillsFeedFilter(start)).size(), c.tripsRead) << c.name << ": trips copied";
    }
}

// The rows written as text read exactly as QJsonDocument writes the same rows as objects, for
// the awkward values too: quotes, backslashes and control characters, letters beyond ASCII, a
// pair of surrogates and a lone one, numbers large, small, negative zero and not finite.
TEST_F(LocalFeedsTest, WrittenRowsMatchTheDocumentWriterForAwkwardValues) {
    // The trips are handed over in memory, so a fixed instant will do here and no journal has to
    // match the real clock.
    const int64_t now = 1765900800000;
    const int64_t start = futuresTradeDayStartMs(now);
    // The first half of a surrogate pair with no second half after it: text that QString can hold
    // but that has no valid UTF-8 form.
    const QChar lone[] = {QChar(0xD83D)};
    const struct {
        const char* name;
        QString text;
        double number;
        qint64 id;
    } cases[] = {
        {"plain", QStringLiteral("ES"), 5000.25, 1},
        {"quote and backslash", QStringLiteral("a\"b\\c"), 0.1, 42},
        {"control characters", QString::fromUtf8("tab\there\nline\r\x01\x1f\x7f\b\f"), 1e-7, -7},
        {"beyond ASCII", QString::fromUtf8("caf\xC3\xA9 \xE6\xBC\xA2 \xF0\x9F\x93\x88"), 1e21, 9007199254740993LL},
        {"a lone surrogate", QString(lone, 1) + QStringLiteral("x"), -0.0, 0},
        {"an integral price", QStringLiteral("NQ"), 21500, 1765900800000LL},
        {"not finite", QStringLiteral("CL"), std::numeric_limits<double>::quiet_NaN(), 3},
        {"infinite", QStringLiteral("GC"), std::numeric_limits<double>::infinity(), 4},
        {"empty text", QString(), 123456789.123, 5},
    };
    for (const auto& c : cases) {
        HandedTrips store;
        RoundTripTrade trip;
        trip.id = c.id;
        trip.symbol = c.text;
        // The text under test also serves as the account. The empty case uses LIVE instead, while
        // symbol, source and order id stay empty.
        trip.account = c.text.isEmpty() ? QStringLiteral("LIVE") : c.text;
        trip.multiplier = c.number;
        trip.openMs = start + 1000;
        TradeFill entry;
        entry.unixMs = start + 1000;
        entry.price = c.number;
        // A negative entry with a positive exit is a short trip: the entry must read as sell 3 and
        // the exit as buy 3.
        entry.qty = -3;
        entry.fee = c.number;
        entry.feeSource = FeeSource::Estimated;
        entry.orderId = c.text;
        entry.intentPrice = c.number;
        entry.source = c.text;
        // The exit takes the other branch wherever a field has two: an unverified fee becomes
        // null, an empty order id is left out and an empty source becomes null. Each case thus
        // covers both forms of a row.
        TradeFill exit = entry;
        exit.unixMs = start + 2000;
        exit.qty = 3;
        exit.feeSource = FeeSource::Unverified;
        exit.orderId.clear();
        exit.source.clear();
        trip.entryFills = {entry};
        trip.exitFills = {exit};
        store.trips = {trip};
        const LocalFeedResult r = produceFillsFeed(store, now);
        EXPECT_EQ(r.count, 2) << c.name;
        EXPECT_EQ(r.redacted, 0) << c.name;
        EXPECT_EQ(r.dataJson, fillsOfWholeJournal(store, now)) << c.name;
    }
}

TEST(LocalFeedProvenanceTest, EachFillHasOneClassAndOnlyNativeLiveIsLive) {
    struct Case {
        const char* account;
        const char* source;
        const char* kind;
        bool simulated;
    };
    // The order of the rules shows in the mixed rows: a synthetic source wins over a LIVE account,
    // the drill account over an import, and an import over both LIVE and PAPER. Any other account,
    // even an empty one, is paper. Paper counts as simulated but an import into PAPER does not.
    const Case cases[] = {
        {"LIVE", "SIM_THEO", "simulated", true}, {"PAPER", "sim_theo", "simulated", true},
        {"sim", "", "simulated", true},          {"SIM", "broker-csv", "simulated", true},
        {"PAPER", "broker-csv", "imported", false}, {"LIVE", "broker-csv", "imported", false},
        {"LIVE", "", "live", false},             {"live", "", "live", false},
        {"PAPER", "", "paper", true},            {"DEMO", "", "paper", true},
        {"", "", "paper", true},
    };
    for (const Case& c : cases) {
        const QString account = QString::fromLatin1(c.account), source = QString::fromLatin1(c.source);
        EXPECT_EQ(localFeedProvenanceClass(account, source), QString::fromLatin1(c.kind)) << c.account << "/" << c.source;
        EXPECT_EQ(localFeedIsSimulated(account, source), c.simulated) << c.account << "/" << c.source;
    }
}
