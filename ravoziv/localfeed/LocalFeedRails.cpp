// The loopback services' check set; see LocalFeedRails.h.
#include "localfeed/LocalFeedRails.h"

#include "localfeed/AlertWebhook.h"
#include "localfeed/LocalDataServer.h"
#include "localfeed/LocalFeeds.h"
#include "localfeed/LocalMarketCache.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QQueue>

#include <cmath>
#include <cstdio>
#include <functional>

namespace quorvane {

namespace {

struct RailRun {
    int failures = 0;
    void check(const char* name, bool ok) {
        if (ok) {
            std::fprintf(stdout, "LOCALFEEDTEST ok:   %s\n", name);
        } else {
            std::fprintf(stderr, "LOCALFEEDTEST FAIL: %s\n", name);
            ++failures;
        }
    }
};

bool near(double a, double b) { return std::abs(a - b) <= 1e-9; }

QString provenance(const char* account, const char* source) {
    return localFeedProvenanceClass(QString::fromLatin1(account), QString::fromLatin1(source));
}

QJsonObject obj(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toObject(); }

} // namespace

bool jsonHasKeyAnywhere(const QJsonValue& value, const QString& key, int depth) {
    if (depth > 32)
        return false;
    if (value.isObject()) {
        const QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (it.key().compare(key, Qt::CaseInsensitive) == 0 || jsonHasKeyAnywhere(it.value(), key, depth + 1))
                return true;
        return false;
    }
    if (value.isArray())
        for (const QJsonValue& v : value.toArray())
            if (jsonHasKeyAnywhere(v, key, depth + 1))
                return true;
    return false;
}

DepthBook makeTestBook(double mid, double tick, int levels) {
    DepthBook book;
    book.tick = tick;
    book.mid = mid;
    for (int k = 1; k <= levels; ++k) {
        book.bids.append({mid - tick * k, uint32_t(99 + k)});
        book.asks.append({mid + tick * k, uint32_t(119 + k)});
    }
    book.bestBid = mid - tick;
    book.bestAsk = mid + tick;
    return book;
}

int testLocalDataServerRails() {
    RailRun run;
    const auto rule = &LocalDataServer::isReadOnlyMethod;
    const auto parse = &LocalDataServer::parseRequestLine;

    run.check("GET is read-only", rule(QStringLiteral("GET")));
    run.check("HEAD is read-only", rule(QStringLiteral("HEAD")));
    bool noneAccepted = true;
    for (const char* verb : {"POST", "PUT", "PATCH", "DELETE", "OPTIONS", "TRACE", "CONNECT", "PROPFIND", ""})
        noneAccepted = noneAccepted && !rule(QString::fromLatin1(verb));
    run.check("every non-GET/HEAD verb is refused", noneAccepted);
    const LocalDataServer::ParsedRequestLine good = parse(QStringLiteral("GET /positions?since=5 HTTP/1.1"));
    run.check("parses a well-formed GET", good.ok && good.method == QLatin1String("GET") &&
                                              good.path == QLatin1String("/positions") &&
                                              good.query == QLatin1String("since=5"));
    run.check("refuses garbage", !parse(QStringLiteral("hello")).ok);
    run.check("refuses absolute-form (proxy) targets", !parse(QStringLiteral("GET http://example.com/ HTTP/1.1")).ok);
    run.check("refuses traversal shapes", !parse(QStringLiteral("GET /../../secrets HTTP/1.1")).ok);
    run.check("refuses a non-HTTP version token", !parse(QStringLiteral("GET /quotes GOPHER/1.0")).ok);

    const auto host = [](const char* value) {
        return LocalDataServer::hostHeaderIsLoopback(QString::fromLatin1(value), 45777);
    };
    run.check("accepts 127.0.0.1 with the bound port", host("127.0.0.1:45777"));
    run.check("accepts localhost with the bound port", host("localhost:45777"));
    run.check("accepts bracketed ::1 with the bound port", host("[::1]:45777"));
    run.check("refuses an attacker-controlled hostname", !host("rebind.attacker.example:45777"));
    run.check("refuses a public address", !host("10.0.0.5:45777"));
    run.check("refuses a Host with no port", !host("127.0.0.1"));
    run.check("refuses the wrong port", !host("127.0.0.1:45778"));
    run.check("refuses an empty Host", !host(""));

    const QJsonObject secrets{
        {QStringLiteral("rows"),
         QJsonArray{QJsonObject{{QStringLiteral("access_token"), QStringLiteral("x.y.z")},
                                {QStringLiteral("symbol"), QStringLiteral("ES")}}}},
        {QStringLiteral("Authorization"), QStringLiteral("Bearer abc")},
        {QStringLiteral("apiKey"), QStringLiteral("k")},
        {QStringLiteral("count"), 1},
    };
    int removed = 0;
    const QJsonValue clean = redactWalk(secrets, removed, 0);
    run.check("redaction strips nested + top-level secrets", removed == 3);
    run.check("redaction leaves real data alone", jsonHasKeyAnywhere(clean, QStringLiteral("symbol"), 0) &&
                                                      jsonHasKeyAnywhere(clean, QStringLiteral("count"), 0));
    run.check("no credential key survives", !jsonHasKeyAnywhere(clean, QStringLiteral("access_token"), 0) &&
                                                !jsonHasKeyAnywhere(clean, QStringLiteral("Authorization"), 0) &&
                                                !jsonHasKeyAnywhere(clean, QStringLiteral("apiKey"), 0));
    run.check("'author' is not mistaken for 'auth'", !LocalDataServer::isCredentialKey(QStringLiteral("author")));
    run.check("an email key is caught wherever it hides",
              LocalDataServer::isCredentialKey(QStringLiteral("userEmail")) &&
                  LocalDataServer::isCredentialKey(QStringLiteral("customer_email")));

    run.check("a synthetic option leg is SIMULATED, never imported", provenance("PAPER", "SIM_THEO") == "simulated");
    run.check("a synthetic leg stays simulated on any account", provenance("LIVE", "SIM_THEO") == "simulated");
    run.check("a Game-Film drill fill is SIMULATED", provenance("SIM", "") == "simulated");
    run.check("a real import preset id is IMPORTED", provenance("PAPER", "broker-csv") == "imported");
    run.check("only a native LIVE-account fill earns 'live'", provenance("LIVE", "") == "live");
    run.check("the default account is PAPER, and PAPER is not live", provenance("PAPER", "") == "paper");
    run.check("an unknown account is not promoted to live",
              provenance("", "") == "paper" && provenance("DEMO", "") == "paper");
    const auto simulated = [](const char* account, const char* source) {
        return localFeedIsSimulated(QString::fromLatin1(account), QString::fromLatin1(source));
    };
    run.check("simulated covers paper AND drills AND synthetics",
              simulated("PAPER", "") && simulated("SIM", "") && simulated("PAPER", "SIM_THEO"));
    run.check("live and imported are NOT simulated", !simulated("LIVE", "") && !simulated("LIVE", "broker-csv"));

    const auto url = [](const char* address) {
        return AlertWebhook::validateWebhookUrl(QString::fromLatin1(address), nullptr);
    };
    run.check("accepts loopback http with a port", url("http://127.0.0.1:9000/quorvane"));
    run.check("accepts ::1", url("http://[::1]:9000/x"));
    run.check("refuses a hostname, even localhost", !url("http://localhost:9000/x"));
    run.check("refuses https", !url("https://127.0.0.1:9000/x"));
    run.check("refuses a remote host", !url("http://198.51.100.7:9000/x"));
    run.check("refuses a url with embedded credentials", !url("http://user:pass@127.0.0.1:9000/x"));
    run.check("refuses a missing port", !url("http://127.0.0.1/x"));
    run.check("refuses an empty url", !url(""));
    QString why;
    AlertWebhook::validateWebhookUrl(QStringLiteral("http://hooks.example.com:1/x"), &why);
    run.check("a refusal always explains itself", !why.isEmpty());

    QQueue<QByteArray> queue;
    uint64_t drops = 0;
    for (int i = 0; i < 5; ++i)
        AlertWebhook::pushBounded(&queue, QByteArray::number(i), 3, &drops);
    run.check("queue honours its cap", queue.size() == 3);
    run.check("queue drops the oldest", !queue.isEmpty() && queue.head() == "2");
    run.check("every drop is counted", drops == 2);

    LocalMarketCache& cache = LocalMarketCache::instance();
    const auto close = [&cache] { cache.setEnabled(false); cache.clear(); };
    const QString es = QStringLiteral("ES");
    const QString nq = QStringLiteral("NQ");

    close();
    cache.noteTrade(es, 5000, 1, true, 800);
    run.check("nothing is collected while the gate is closed", cache.symbols().isEmpty());

    AlertEntry alert;
    alert.id = QStringLiteral("test-1");
    alert.symbol = es;
    alert.op = AlertEntry::Above;
    alert.threshold = 4999.75;
    QJsonObject payload = AlertWebhook::buildPayload(alert, 4999.75, 1000, &cache);
    QJsonObject flow = obj(payload, "orderFlow");
    run.check("cold terminal reports no order flow", !flow.value(QLatin1String("available")).toBool(true));
    run.check("and says why", !flow.value(QLatin1String("reason")).toString().isEmpty());
    run.check("cold terminal invents no sizes", !jsonHasKeyAnywhere(payload, QStringLiteral("bidSize"), 0) &&
                                                    !jsonHasKeyAnywhere(payload, QStringLiteral("delta"), 0));

    cache.setEnabled(true);
    cache.noteDepth(es, makeTestBook(5000, 0.25, 10), 900);
    cache.noteTrade(es, 5000.25, 4, true, 890);
    cache.noteTrade(es, 5000, 1, false, 895);
    payload = AlertWebhook::buildPayload(alert, 4999.75, 1000, &cache);
    flow = obj(payload, "orderFlow");
    const QJsonObject book = obj(flow, "book");
    const QJsonObject atLevel = obj(book, "atLevel");
    const QJsonObject tape = obj(flow, "tape");
    run.check("order flow becomes available once data lands", flow.value(QLatin1String("available")).toBool());
    run.check("the book carries its own age and window", book.contains(QLatin1String("ageMs")) &&
                                                             book.contains(QLatin1String("staleAfterMs")) &&
                                                             book.contains(QLatin1String("stale")));
    run.check("depth AT the level is reported", atLevel.value(QLatin1String("available")).toBool() &&
                                                    atLevel.contains(QLatin1String("bidSize")) &&
                                                    atLevel.contains(QLatin1String("askSize")));
    run.check("the level's bid size is the real resting size",
              near(atLevel.value(QLatin1String("bidSize")).toDouble(-1), 100));
    run.check("no ask rests at the best bid, and that reads as a real 0",
              atLevel.contains(QLatin1String("askSize")) && near(atLevel.value(QLatin1String("askSize")).toDouble(-1), 0));
    run.check("top-of-book carries the levels it summed",
              obj(book, "topOfBook").value(QLatin1String("levelsPerSide")).toInt() == 10);
    run.check("delta ships with its window and its sample",
              tape.value(QLatin1String("available")).toBool() && tape.contains(QLatin1String("prints")) &&
                  tape.contains(QLatin1String("sinceMs")) && tape.contains(QLatin1String("windowMs")));
    run.check("delta is buy minus sell, measured", near(tape.value(QLatin1String("delta")).toDouble(), 3) &&
                                                       tape.value(QLatin1String("prints")).toInt() == 2);
    bool noAccount = true;
    for (const char* key : {"account", "token", "pnl", "balance"})
        noAccount = noAccount && !jsonHasKeyAnywhere(payload, QString::fromLatin1(key), 0);
    run.check("the payload names no account and no token", noAccount);
    double bidSize = -1, askSize = -1;
    int64_t bookMs = 0;
    run.check("the ask side reads its real resting size",
              cache.sizesAtLevel(es, 5000.25, &bidSize, &askSize, &bookMs, nullptr) && near(askSize, 120) &&
                  near(bidSize, 0) && bookMs == 900);

    AlertEntry far = alert;
    far.threshold = 5400;
    const QJsonObject farLevel = obj(obj(obj(AlertWebhook::buildPayload(far, 5400.25, 1000, &cache), "orderFlow"), "book"),
                                     "atLevel");
    run.check("a level outside the window is unavailable, not zero",
              !farLevel.value(QLatin1String("available")).toBool(true) && !farLevel.contains(QLatin1String("bidSize")));
    run.check("and the refusal explains the window", !farLevel.value(QLatin1String("reason")).toString().isEmpty());
    why.clear();
    run.check("sizesAtLevel refuses a level it never observed",
              !cache.sizesAtLevel(es, 5400, nullptr, nullptr, nullptr, &why) && !why.isEmpty());
    run.check("sizesAtLevel refuses an unknown symbol",
              !cache.sizesAtLevel(QStringLiteral("ZZZZ"), 100, nullptr, nullptr, nullptr, nullptr));

    AlertEntry wall;
    wall.id = QStringLiteral("test-2");
    wall.symbol = es;
    wall.bookMetric = AlertEntry::CallWallMove;
    wall.threshold = 25;
    wall.firedDetail = QStringLiteral("CALL WALL 6350.00 -> 6375.00 (+25.00 pts)");
    const QJsonObject wallPayload = AlertWebhook::buildPayload(wall, 0, 1000, &cache);
    const QJsonObject wallTrigger = obj(wallPayload, "trigger");
    run.check("a book alert carries no price", wallTrigger.contains(QLatin1String("price")) &&
                                                   wallTrigger.value(QLatin1String("price")).isNull());
    run.check("a book alert carries its real before -> after",
              wallTrigger.value(QLatin1String("detail")).toString().contains(QLatin1String("6375.00")));
    run.check("a book alert reads no ladder level",
              !obj(obj(obj(wallPayload, "orderFlow"), "book"), "atLevel").value(QLatin1String("available")).toBool(true));

    cache.clear();
    DepthBook pulled = makeTestBook(5000, 0.25, 4);
    pulled.bids[0].second = 0;
    pulled.bids[1].second = 0;
    cache.noteDepth(nq, pulled, 900);
    LocalQuote q;
    run.check("the best bid skips pulled levels to real resting size",
              cache.quote(nq, &q) && q.hasBook && near(q.bid, 4999.25) && near(q.bidSize, 102));
    bidSize = -1;
    run.check("a pulled level still reads as a measured 0 in the ladder",
              cache.sizesAtLevel(nq, 4999.75, &bidSize, nullptr, nullptr, nullptr) && near(bidSize, 0));

    cache.clear();
    DepthBook empty = makeTestBook(5000, 0.25, 3);
    for (DepthBook::Level& level : empty.bids)
        level.second = 0;
    cache.noteDepth(nq, empty, 900);
    q = LocalQuote{};
    run.check("a side with no resting size anywhere publishes no best",
              cache.quote(nq, &q) && near(q.bid, 0) && near(q.bidSize, 0));

    cache.clear();
    DepthBook wire;
    wire.tick = 0.25;
    wire.bids = {{4999.25, 30}, {4999.75, 10}, {4999.50, 20}};
    wire.asks = {{5000.75, 60}, {5000.25, 40}, {5000.50, 50}};
    const QString cl = QStringLiteral("CL");
    cache.noteDepth(cl, wire, 900);
    q = LocalQuote{};
    run.check("an unsorted wire book still yields the true best quote",
              cache.quote(cl, &q) && near(q.bid, 4999.75) && near(q.bidSize, 10) && near(q.ask, 5000.25) &&
                  near(q.askSize, 40));
    double bidSum = 0, askSum = 0;
    int used = 0;
    run.check("top-of-book sums the best N, not the first N listed",
              cache.topOfBook(cl, 2, &bidSum, &askSum, &used, nullptr) && used == 2 && near(bidSum, 30) &&
                  near(askSum, 90));

    cache.clear();
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    const QString zz = QStringLiteral("ZZ");
    cache.noteTrade(es, 5000, 1, true, now - 500);
    cache.noteTrade(zz, 100, 1, true, now - 21600000);
    const LocalMarketCache::Entry* zzEntry = cache.entry(zz);
    run.check("both symbols are held", cache.symbols().size() == 2 && zzEntry && zzEntry->tapeStarted);
    LocalQuote esQuote, zzQuote;
    const bool both = cache.quote(es, &esQuote) && cache.quote(zz, &zzQuote);
    run.check("the set's oldest row is the stale one, and it is hours old",
              both && zzQuote.lastTradeMs <= esQuote.lastTradeMs && now - zzQuote.lastTradeMs >= 15001);
    run.check("the freshest row alone would have certified the set as fresh",
              both && now - esQuote.lastTradeMs <= 15000);

    run.check("privileged and out-of-range ports are refused",
              !LocalDataServer::portIsBindable(80) && !LocalDataServer::portIsBindable(70000));

    close();
    run.check("closing the gate drops the shadow", cache.symbols().isEmpty());
    std::fflush(stdout);
    std::fflush(stderr);
    return run.failures;
}

} // namespace quorvane
