// Gateway frames: classification, timestamp readers, depth books, and what the frame
// handler makes of trade prints (fed directly, no socket needed).
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QSignalSpy>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/DepthBook.h"
#include "data/TickCoalescer.h"
#include "data/TradeBus.h"
#include "data/WireTime.h"
#include "data/WsStreamClient.h"

using namespace quorvane;
using FC = WsStreamClient::FrameClass;

namespace {
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }
} // namespace

TEST(GatewayFrames, Classification) {
    struct Case {
        const char* json;
        FC expected;
    };
    const Case cases[] = {
        {R"({"channel":"depth:ES"})", FC::Depth},
        {R"({"channel":"trades:NQ"})", FC::Trades},
        {R"({"type":"authenticated"})", FC::AuthOk},
        {R"({"type":"error","message":"Invalid or expired token"})", FC::AuthRejected},
        {R"({"type":"error","message":"EXPIRED TOKEN presented"})", FC::AuthRejected},
        {R"({"channel":"_system","event":"session_expired"})", FC::AuthRejected},
        {R"({"channel":"_system","event":"server_shutdown"})", FC::Other},
        {R"({"channel":"depth:_system","event":"session_expired"})", FC::Depth},
        {R"({"type":"error","message":"too many channels on this connection, limit is 50"})", FC::Other},
        {R"({"type":"pong"})", FC::Other},
        {R"({})", FC::Other},
        {R"({"channel":"Depth:ES"})", FC::Other},
        {R"({"channel":"user:abc","type":"authenticated"})", FC::AuthOk},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WsStreamClient::classifyServerFrame(obj(c.json)), c.expected) << c.json;
}

TEST(WireTime, Rfc3339) {
    constexpr int64_t base = 1704164645000000; // 2024-01-02T03:04:05Z
    struct Case {
        const char* text;
        int64_t us;
    };
    const Case cases[] = {
        {"2024-01-02T03:04:05Z", base},
        {"2024-01-02 03:04:05Z", base},
        {"2024-01-02T03:04:05z", base},
        {"2024-01-02T03:04:05.5Z", base + 500000},
        {"2024-01-02T03:04:05.123456789Z", base + 123456},
        {"2024-01-02T03:04:05+01:00", base - 3600000000LL},
        {"2024-01-02T03:04:05-05:30", base + 19800000000LL},
        {"2024-01-02T03:04:60Z", base + 55000000},
        {"2024-02-31T00:00:00Z", 1709337600000000}, // 31 Feb runs into 2 March
        {"1970-01-01T00:00:00Z", 0},
        {"2024-01-02T03:04:05", 0},
        {"2024-01-02t03:04:05Z", 0},
        {"2024-01-02T03:04:05+0100", 0},
        {"2024-01-02T03:04:05Z ", 0},
        {"2024-13-02T03:04:05Z", 0},
        {"2024-01-02T24:04:05Z", 0},
        {"2024-01-02T03:04:05.Z", 0},
        {"2024-01-0xT03:04:05Z", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseRfc3339Us(std::string_view(c.text)), c.us) << c.text;
        EXPECT_EQ(parseRfc3339Us(QStringView(QString::fromLatin1(c.text))), c.us) << c.text;
    }
}

// One remembering reader fed texts in order, as a feed hands them over: every reading must
// be the one the plain reader gives, whatever date the reader remembered from the text before.
TEST(WireTime, Rfc3339DayCacheReadsAsThePlainReader) {
    struct Case {
        const char* text;
        int64_t us;
    };
    const Case cases[] = {
        {"1970-01-01T00:00:00.000001Z", 1}, // the date a fresh cache starts with
        {"2026-12-16T14:30:00.000001Z", 1797431400000001},
        {"2026-12-16T14:30:00.000001Z", 1797431400000001}, // the same day again
        {"2026-12-17T00:00:00Z", 1797465600000000},        // the next day, next frame
        {"2026-12-16T16:00:00-08:00", 1797465600000000},   // back a day by date, same instant
        {"2026-12-17T05:29:59+05:30", 1797465599000000},
        {"2024-01-31T10:00:00Z", 1706695200000000}, // month rollover
        {"2024-02-01T10:00:00Z", 1706781600000000},
        {"2024-02-29T12:00:00Z", 1709208000000000}, // leap day
        {"2024-03-01T00:00:00Z", 1709251200000000},
        {"2023-02-29T00:00:00Z", 1677628800000000}, // no leap day: runs into 1 March
        {"2000-02-29T00:00:00Z", 951782400000000},
        {"2100-02-29T00:00:00Z", 4107542400000000},
        {"2025-12-31T23:59:59.999999Z", 1767225599999999}, // year rollover
        {"2026-01-01T00:00:00Z", 1767225600000000},
        {"2026-01-01 00:00:00z", 1767225600000000},
        // Bad texts right after their date was remembered are still refused.
        {"2026-01-01T24:00:00Z", 0},
        {"2026-01-01T00:60:00Z", 0},
        {"2026-01-01T00:00:61Z", 0},
        {"2026-01-01T00:00:00", 0},
        {"2026-01-01t00:00:00Z", 0},
        {"2026-01-01T00:00:00.Z", 0},
        {"2026-01-01T00:00:00+0100", 0},
        {"2026-01-01T00:00:00+01:0x", 0},
        {"2026-01-01T00:00:00Z ", 0},
        {"2026-01-01X00:00:00Z", 0},
        {"2026-01-01", 0},
        {"2026-01-01T0/:00:00Z", 0},
        {"2026-01-01T00:0::00Z", 0},
        {"2026-01-01T00:00:0:Z", 0},
        {"2026-01-01T00:00:00.12x456Z", 0},
        {"2026-01-01T00:00:00.12345:Z", 0},
        {"2026-01-01T00:00:00.1234567", 0},
        {"2026-01-01T00:00:00.123456+", 0},
        {"2026-01-01T00:00:00.123456z", 1767225600123456},
        {"2026-01-01T00:00:00.000000+00:00", 1767225600000000},
        {"2026-01-01T23:59:60.999999Z", 1767312000999999},
        // The common layout of six fraction digits on the remembered date, each part broken.
        {"2026-01-01T00-00:00.000000Z", 0},
        {"2026-01-01T00:00-00.000000Z", 0},
        {"2026-01-01T24:00:00.000000Z", 0},
        {"2026-01-01T00:60:00.000000Z", 0},
        {"2026-01-01T00:00:61.000000Z", 0},
        {"2026-01-01T0a:00:00.000000Z", 0},
        {"2026-01-01X00:00:00.000000Z", 0},
        {"2026-01-01T00:00:00,000000Z", 0},
        {"2026-01-01T00:00:00.00000aZ", 0},
        {"2026-01-01T00:00:00.000000Y", 0},
        {"2026-01-01T00:00:00.000000 ", 0},
        {"2026-01-01 23:59:59.987654z", 1767311999987654},
        {"2026-01-01T12:34:56.000789Z", 1767270896000789},
        // Bad dates, also where they share most of the remembered date's text.
        {"2026-01-0xT00:00:00Z", 0},
        {"2026-01-00T00:00:00Z", 0},
        {"2026-01-32T00:00:00Z", 0},
        {"2026-00-01T00:00:00Z", 0},
        {"2026-13-01T00:00:00Z", 0},
        {"2026/01/01T00:00:00Z", 0},
        {"+026-01-01T00:00:00Z", 0},
        {"2026-01-01T00:00:00Z", 1767225600000000}, // the remembered date still reads
    };
    Rfc3339DayCache cache;
    for (const Case& c : cases) {
        EXPECT_EQ(parseRfc3339Us(QStringView(QString::fromLatin1(c.text))), c.us) << c.text;
        EXPECT_EQ(parseRfc3339Us(std::string_view(c.text)), c.us) << c.text;
        EXPECT_EQ(parseRfc3339Us(std::string_view(c.text), cache), c.us) << c.text;
    }
    // Every count of fraction digits, each after a different date, then again on that date.
    const char* const digits = "123456789";
    for (int n = 0; n <= 9; ++n) {
        std::string text = "2026-12-" + std::to_string(10 + n) + "T14:30:00";
        if (n > 0)
            text += "." + std::string(digits, size_t(n));
        text += "Z";
        int64_t fraction = 0;
        for (int k = 0; k < 6; ++k)
            fraction = fraction * 10 + (k < n ? k + 1 : 0);
        const int64_t day = parseRfc3339Us(std::string_view("2026-12-" + std::to_string(10 + n) + "T14:30:00Z"));
        for (int pass = 0; pass < 2; ++pass)
            EXPECT_EQ(parseRfc3339Us(std::string_view(text), cache), day + fraction) << text;
    }
}

TEST(WireTime, WireTimestampMs) {
    struct Case {
        QJsonValue v;
        int64_t ms;
    };
    const Case cases[] = {
        {QJsonValue(QStringLiteral("2024-05-01T12:00:00Z")), 1714564800000},
        {QJsonValue(QStringLiteral("2024-05-01T12:00:00.250Z")), 1714564800250},
        {QJsonValue(QStringLiteral("2024-05-01T12:00:00.123456789Z")), 1714564800123},
        {QJsonValue(QStringLiteral("2024-05-01T12:00:00.5+02:00")), 1714557600500},
        {QJsonValue(QStringLiteral("")), 0},
        {QJsonValue(QStringLiteral("not a time")), 0},
        {QJsonValue(true), 0},
        {QJsonValue(1700000000.0), 1700000000000},
        {QJsonValue(1700000000123.0), 1700000000123},
        {QJsonValue(5000.0), 0},
        {QJsonValue(1e11), 0},
        {QJsonValue(1e14), 0},
        {QJsonValue(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseWireTimestampMs(c.v), c.ms) << QJsonDocument(QJsonArray{c.v}).toJson().constData();
}

TEST(DepthBook, ParsesSidesTickMidAndFlags) {
    struct Case {
        const char* json;
        double tick, bestBid, bestAsk, mid;
        bool swapped, crossed;
        int bids, asks;
    };
    const Case cases[] = {
        {R"({"bids":[{"price":100,"size":5},{"price":99.75,"size":2}],"asks":[{"price":100.25,"size":1},{"price":100.5,"size":3}]})",
         0.25, 100, 100.25, 100.125, false, false, 2, 2},
        {R"({"bids":[{"price":101,"size":1},{"price":102,"size":1}],"asks":[{"price":99,"size":1},{"price":100,"size":1}]})",
         1, 100, 101, 100.5, true, false, 2, 2},
        {R"({"bids":[{"price":100,"size":1}],"asks":[{"price":100,"size":1}]})", 0, 100, 100, 100, false, true, 1, 1},
        {R"({"bids":[{"price":100,"size":1},{"price":99,"size":1}]})", 1, 100, 0, 100, false, false, 2, 0},
        {R"({"asks":[{"price":5,"size":1}]})", 0, 0, 5, 5, false, false, 0, 1},
        {R"({})", 0, 0, 0, 0, false, false, 0, 0},
        {R"({"bids":[{"price":100,"size":1},{"price":100,"size":1},{"price":100.0000000005,"size":1}]})", 0,
         100.0000000005, 0, 100.0000000005, false, false, 3, 0},
        // 0 and no price are no level; a level below zero is read (whether the market trades
        // there is the symbol's to say, below).
        {R"({"bids":[{"price":0,"size":1},{"price":-3,"size":1},{"size":1},{"price":10,"size":1}]})", 13, 10, 0, 10,
         false, false, 2, 0},
        // Crude below zero: the inside market, mid and tick read there as above zero.
        {R"({"bids":[{"price":-12.5,"size":4},{"price":-12.75,"size":9}],"asks":[{"price":-12.25,"size":3},{"price":-12,"size":7}]})",
         0.25, -12.5, -12.25, -12.375, false, false, 2, 2},
        // A book through zero: the mid falls on 0.
        {R"({"bids":[{"price":-0.25,"size":2},{"price":-0.5,"size":1}],"asks":[{"price":0.25,"size":3}]})", 0.25, -0.25,
         0.25, 0, false, false, 2, 1},
        // An emptied bid below zero is no bid; the next one down that holds size is.
        {R"({"bids":[{"price":-1,"size":0},{"price":-2,"size":5}]})", 1, -2, 0, -2, false, false, 2, 0},
        {R"({"bids":[{"price":-1,"size":1}],"asks":[{"price":-3,"size":1}]})", 0, -3, -1, -2, true, false, 1, 1},
        {R"({"bids":[{"price":-5,"size":1}],"asks":[{"price":-5,"size":1}]})", 0, -5, -5, -5, false, true, 1, 1},
    };
    for (const Case& c : cases) {
        const DepthBook b = parseDepthBookFromJson(obj(c.json));
        EXPECT_DOUBLE_EQ(b.tick, c.tick) << c.json;
        EXPECT_DOUBLE_EQ(b.bestBid, c.bestBid) << c.json;
        EXPECT_DOUBLE_EQ(b.bestAsk, c.bestAsk) << c.json;
        EXPECT_DOUBLE_EQ(b.mid, c.mid) << c.json;
        EXPECT_EQ(b.swapped, c.swapped) << c.json;
        EXPECT_EQ(b.crossed, c.crossed) << c.json;
        EXPECT_EQ(b.bids.size(), c.bids) << c.json;
        EXPECT_EQ(b.asks.size(), c.asks) << c.json;
    }
    const DepthBook swapped = parseDepthBookFromJson(obj(cases[1].json));
    EXPECT_EQ(swapped.bids[0].first, 99);
    EXPECT_EQ(swapped.bids[1].first, 100);
    EXPECT_EQ(swapped.asks[0].first, 101);

    // A share's book: the level below zero is a broken feed and leaves, and the book reads as
    // the one level above zero alone.
    DepthBook share = parseDepthBookFromJson(obj(cases[7].json));
    EXPECT_TRUE(share.belowZero);
    dropDepthBelowZero(share);
    EXPECT_FALSE(share.belowZero);
    ASSERT_EQ(share.bids.size(), 1);
    EXPECT_EQ(share.bids[0].first, 10);
    EXPECT_DOUBLE_EQ(share.tick, 0);
    EXPECT_DOUBLE_EQ(share.bestBid, 10);
    EXPECT_DOUBLE_EQ(share.mid, 10);
    DepthBook crude = parseDepthBookFromJson(obj(cases[8].json));
    EXPECT_TRUE(crude.belowZero);
    EXPECT_FALSE(parseDepthBookFromJson(obj(cases[0].json)).belowZero);
}

// A level keeps the size the gateway sent: a coin's 0.00000001 and a level of five billion
// shares are both read as they are; a ladder row counts them in whole units, the largest row full.
TEST(DepthBook, LevelSizesAreKeptAsSentAndBrokenSizesAreRejected) {
    struct Case {
        const char* size;
        bool kept;
        double stored;
        uint32_t units;
    };
    const Case cases[] = {
        {"0.4", true, 0.4, 1},
        {"2.5", true, 2.5, 3},
        {"0", true, 0, 0},
        {"7", true, 7, 7},
        {"\"x\"", true, 0, 0},
        {"1e-8", true, 1e-8, 1},
        {"0.00012345", true, 0.00012345, 1},
        {"4294967295", true, 4294967295.0, kMaxDepthLevelUnits},
        {"5000000000", true, 5e9, kMaxDepthLevelUnits},
        {"2147483646.4", true, 2147483646.4, 2147483646u},
        {"9007199254740991", true, 9007199254740991.0, kMaxDepthLevelUnits},
        {"-1", false, 0, 0},
        {"9007199254740992", false, 0, 0},
        {"1e300", false, 0, 0},
    };
    for (const Case& c : cases) {
        const QByteArray json = QByteArray(R"({"bids":[{"price":100,"size":)") + c.size + "}]}";
        const DepthBook b = parseDepthBookFromJson(QJsonDocument::fromJson(json).object());
        ASSERT_EQ(b.bids.size(), c.kept ? 1 : 0) << c.size;
        EXPECT_EQ(b.rejectedLevels, c.kept ? 0u : 1u) << c.size;
        if (c.kept) {
            EXPECT_EQ(b.bids[0].second, c.stored) << c.size;
            EXPECT_EQ(depthLevelUnits(b.bids[0].second), c.units) << c.size;
        }
    }
}

TEST(DepthBook, OrderingKey) {
    struct Case {
        const char* json;
        uint8_t kind;
        int64_t key;
    };
    const Case cases[] = {
        {R"({"seq":42,"timestamp":1700000000})", DepthBook::KeySequence, 42},
        {R"({"seq":42.9})", DepthBook::KeySequence, 42},
        {R"({"timestamp":1700000000})", DepthBook::KeyTimestampMs, 1700000000000},
        {R"({"timestamp":1700000000123})", DepthBook::KeyTimestampMs, 1700000000123},
        {R"({"timestamp":5000})", DepthBook::KeyNone, 0},
        {R"({"timestamp":"2024-05-01T12:00:00Z"})", DepthBook::KeyTimestampMs, 1714564800000},
        {R"({"seq":"42"})", DepthBook::KeyNone, 0},
        {R"({"seq":1e30})", DepthBook::KeyNone, 0},
        {R"({})", DepthBook::KeyNone, 0},
    };
    for (const Case& c : cases) {
        const DepthBook b = parseDepthBookFromJson(obj(c.json));
        EXPECT_EQ(b.orderKeyKind, c.kind) << c.json;
        EXPECT_EQ(b.orderKey, c.key) << c.json;
    }
}

namespace {
struct Harness {
    TickCoalescer coalescer{1024, 60};
    TradeBus bus{60, 1024};
    WsStreamClient client{&coalescer};
    std::vector<TickEvent> ticks;
    std::vector<TradeTick> trades;
    QObject ctx;
    Harness() {
        client.setTradeBus(&bus);
        QObject::connect(&coalescer, &TickCoalescer::tick, &ctx, [this](const TickEvent& e) { ticks.push_back(e); });
        QObject::connect(&bus, &TradeBus::tradesReceived, &ctx,
                         [this](const TradeTickList& l) { trades.insert(trades.end(), l.begin(), l.end()); });
    }
    void feed(const QString& data) {
        client.onTextMessage(QStringLiteral(R"({"channel":"trades:ES","data":%1})").arg(data));
    }
    void drain() {
        coalescer.onDrainTimer();
        bus.drain();
    }
};
} // namespace

TEST(GatewayFrames, TradePrintsAcceptedOrDropped) {
    struct Case {
        const char* data;
        bool delivered;
        double size;
        bool rejectedSize;
    };
    const Case cases[] = {
        {R"({"symbol":"ES","price":5000.25,"size":3,"side":"buy"})", true, 3, false},
        {R"({"symbol":"ES","price":5000.25,"size":3.9,"side":"sell"})", true, 3.9, false},
        {R"({"symbol":"ES","price":5000.25,"side":"buy"})", true, 0, false},
        {R"({"symbol":"ES","price":5000.25,"size":0,"side":"buy"})", true, 0, false},
        {R"({"symbol":"ES","price":5000.25,"size":3,"side":"BUY"})", false, 0, false},
        {R"({"symbol":"ES","price":0,"size":3,"side":"buy"})", false, 0, false},
        // Below zero is a price only for a contract that trades there: crude printed -37.63, a
        // calendar spread goes through zero; a share's print there is broken.
        {R"({"symbol":"AAPL","price":-1,"size":3,"side":"buy"})", false, 0, false},
        {R"({"symbol":"CLK0","price":-37.63,"size":3,"side":"sell"})", true, 3, false},
        {R"({"symbol":"CLM6-CLN6","price":-0.15,"size":2,"side":"buy"})", true, 2, false},
        {R"({"symbol":"","price":1,"size":3,"side":"buy"})", false, 0, false},
        {R"({"price":1,"size":3,"side":"buy"})", false, 0, false},
        {R"({"symbol":"ES","price":1,"size":-3,"side":"buy"})", false, 0, true},
        {R"({"symbol":"ES","price":1,"size":1e300,"side":"buy"})", false, 0, true},
        // A number beyond double range makes the whole text invalid JSON: dropped, not counted.
        {R"({"symbol":"ES","price":1,"size":1e400,"side":"sell"})", false, 0, false},
        {R"({"symbol":"ES","price":1e400,"size":1,"side":"sell"})", false, 0, false},
    };
    for (const Case& c : cases) {
        Harness h;
        h.feed(QString::fromLatin1(c.data));
        h.drain();
        EXPECT_EQ(h.trades.size(), c.delivered ? 1u : 0u) << c.data;
        EXPECT_EQ(h.ticks.size(), c.delivered ? 1u : 0u) << c.data;
        EXPECT_EQ(h.client.rejectedSizes(), c.rejectedSize ? 1u : 0u) << c.data;
        if (c.delivered) {
            EXPECT_EQ(h.trades[0].size, c.size);
            EXPECT_EQ(h.ticks[0].size, static_cast<uint64_t>(c.size)) << "truncated toward zero";
        }
    }
}

// On the wall clock itself: frames of a burst may share one reading, but each stamp lies within
// the millisecond before the frame was handled and never after it, and a frame that comes once
// the clock has moved on is stamped anew.
TEST(GatewayFrames, ArrivalStampsFollowTheWallClockAcrossBurstsAndPauses) {
    Harness h;
    int64_t previous = 0;
    for (int round = 0; round < 4; ++round) {
        std::vector<std::pair<int64_t, int64_t>> windows; // the clock before and after each frame
        for (int i = 0; i < 50; ++i) {
            const int64_t before = QDateTime::currentMSecsSinceEpoch();
            h.feed(QStringLiteral(R"({"symbol":"ES","price":5000.25,"size":1,"side":"buy"})"));
            windows.emplace_back(before, QDateTime::currentMSecsSinceEpoch());
        }
        h.ticks.clear();
        h.drain();
        ASSERT_EQ(h.ticks.size(), windows.size());
        for (size_t i = 0; i < windows.size(); ++i) {
            const int64_t stamp = h.ticks[i].timeNs / 1000000;
            EXPECT_GE(stamp, windows[i].first - 1) << "round " << round << " frame " << i;
            EXPECT_LE(stamp, windows[i].second) << "round " << round << " frame " << i;
        }
        EXPECT_GT(h.ticks.front().timeNs / 1000000, previous) << "round " << round << " kept an old reading";
        previous = h.ticks.back().timeNs / 1000000;
        // The next burst comes once the clock has passed the last stamp by two milliseconds.
        const QDeadlineTimer deadline(5000);
        while (QDateTime::currentMSecsSinceEpoch() < previous + 2 && !deadline.hasExpired()) {
        }
    }
}

TEST(GatewayFrames, TickCarriesArrivalTimeAndTradeCarriesItsOwnTimestamp) {
    Harness h;
    h.client.setClock([] { return int64_t(1800000000123); });
    const QString sym = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"); // 30 bytes
    h.feed(
        QStringLiteral(R"({"symbol":"%1","price":10.5,"size":2,"side":"sell","timestamp":"2024-01-02T03:04:05.25Z"})")
            .arg(sym));
    h.feed(QStringLiteral(R"({"symbol":"ES","price":11,"size":1,"side":"buy","timestamp":"garbage"})"));
    h.drain();
    ASSERT_EQ(h.ticks.size(), 2u);
    ASSERT_EQ(h.trades.size(), 2u);
    EXPECT_EQ(h.ticks[0].timeNs, int64_t(1800000000123) * 1000000);
    EXPECT_EQ(h.ticks[0].kind, 1);
    EXPECT_EQ(h.ticks[0].side, 1);
    EXPECT_EQ(std::string(h.ticks[0].textView()), sym.left(23).toStdString());
    EXPECT_EQ(h.trades[0].timeUs, 1704164645250000);
    EXPECT_FALSE(h.trades[0].buy);
    EXPECT_EQ(h.trades[1].timeUs, 0) << "an unreadable timestamp still delivers the trade";
    EXPECT_EQ(h.ticks[1].side, 0);
}

// A print's tick is written straight into its ring slot, over whatever event the slot held:
// nothing of that event may show through, not the tail of a longer text, not its reserved word.
// The ring is small so the prints land on slots a full lap of other events used first.
TEST(GatewayFrames, TicksWrittenInPlaceKeepNothingOfTheEventBefore) {
    TickCoalescer coalescer{4, 60};
    WsStreamClient client{&coalescer};
    client.setClock([] { return int64_t(1800000000123); });
    std::vector<TickEvent> ticks;
    QObject ctx;
    QObject::connect(&coalescer, &TickCoalescer::tick, &ctx, [&](const TickEvent& e) { ticks.push_back(e); });
    for (int lap = 0; lap < 3; ++lap) {
        for (int i = 0; i < 4; ++i) {
            TickEvent old;
            old.kind = TickEvent::kNotice;
            old.side = 1;
            old.timeNs = 7;
            old.reserved = ~uint64_t(0);
            old.price = 99.5;
            old.size = 123456789;
            old.setText("A-TWENTY-THREE-BYTE-TXT");
            coalescer.pushOrDrop(old);
        }
        ASSERT_EQ(coalescer.onDrainTimer(), 4);
        ticks.clear();
        for (int i = 0; i < 4; ++i)
            client.onTextMessage(QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":%1,"size":%2,)"
                                                R"("side":"buy"}})")
                                     .arg(5000 + i)
                                     .arg(i + 1));
        ASSERT_EQ(coalescer.onDrainTimer(), 4) << "lap " << lap;
        ASSERT_EQ(ticks.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            const TickEvent& t = ticks[size_t(i)];
            EXPECT_EQ(t.kind, TickEvent::kTrade) << "lap " << lap << " print " << i;
            EXPECT_EQ(t.side, 0);
            EXPECT_EQ(t.timeNs, int64_t(1800000000123) * 1000000);
            EXPECT_EQ(t.reserved, 0u);
            EXPECT_EQ(t.price, 5000.0 + i);
            EXPECT_EQ(t.size, uint64_t(i + 1));
            const char expected[24] = {'E', 'S'};
            EXPECT_EQ(std::memcmp(t.text, expected, sizeof expected), 0)
                << "lap " << lap << " print " << i << ": " << std::string(t.text, sizeof t.text);
        }
    }
    EXPECT_EQ(coalescer.dropped(), 0u);
}

TEST(GatewayFrames, WithoutTradeBusTradesLeaveBySignal) {
    WsStreamClient client(nullptr);
    QSignalSpy spy(&client, &WsStreamClient::tradeReceived);
    QSignalSpy flowing(&client, &WsStreamClient::dataFlowing);
    client.onTextMessage(
        QStringLiteral(R"({"channel":"trades:NQ","data":{"symbol":"NQ","price":18000,"size":2,"side":"buy"}})"));
    client.onTextMessage(
        QStringLiteral(R"({"channel":"trades:NQ","data":{"symbol":"NQ","price":18001,"size":1,"side":"sell"}})"));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("NQ"));
    EXPECT_EQ(spy.at(1).at(1).toDouble(), 18001);
    EXPECT_FALSE(spy.at(1).at(3).toBool());
    ASSERT_EQ(flowing.count(), 1) << "flowing is latched";
    EXPECT_TRUE(flowing.at(0).at(0).toBool());
}

TEST(GatewayFrames, DepthAndUserFramesEmitSignals) {
    WsStreamClient client(nullptr);
    QSignalSpy raw(&client, &WsStreamClient::depthReceived);
    QSignalSpy books(&client, &WsStreamClient::depthBookReceived);
    QSignalSpy role(&client, &WsStreamClient::roleChanged);
    client.onTextMessage(QStringLiteral(
        R"({"channel":"depth:ESZ5","data":{"symbol":"ES","seq":7,"bids":[{"price":100,"size":1}],"asks":[{"price":100.25,"size":-2}]}})"));
    client.onTextMessage(QStringLiteral(R"({"channel":"depth:ES","data":{"bids":[]}})"));
    client.onTextMessage(QStringLiteral("not json"));
    client.onTextMessage(QStringLiteral("[1,2]"));
    client.onTextMessage(QStringLiteral(
        R"({"channel":"user:u1","data":{"type":"role_changed","old_role":"free","new_role":"pro","source":"billing"}})"));
    client.onTextMessage(QStringLiteral(R"({"channel":"user:u1","data":{"type":"other"}})"));
    ASSERT_EQ(books.count(), 1);
    EXPECT_EQ(raw.count(), 1);
    EXPECT_EQ(books.at(0).at(0).toString(), QStringLiteral("ES")) << "the data's symbol, not the channel key";
    const auto book = books.at(0).at(1).value<DepthBookPtr>();
    ASSERT_TRUE(book);
    EXPECT_EQ(book->orderKey, 7);
    EXPECT_EQ(book->bestBid, 100);
    EXPECT_TRUE(book->asks.isEmpty());
    EXPECT_EQ(client.rejectedSizes(), 1u);
    EXPECT_EQ(role.count(), 1);
}

// Crude's book below zero reaches its readers whole; a share's level there is a broken feed
// and leaves, on both readers of the frame (the fast one and Qt's JSON for a listener of the
// raw data), as a print there does.
TEST(GatewayFrames, DepthBelowZeroStaysOnlyForAMarketThatTradesThere) {
    for (const bool rawListener : {false, true}) {
        SCOPED_TRACE(rawListener ? "with a raw listener" : "fast reader");
        WsStreamClient client(nullptr);
        QSignalSpy books(&client, &WsStreamClient::depthBookReceived);
        std::unique_ptr<QSignalSpy> raw;
        if (rawListener)
            raw = std::make_unique<QSignalSpy>(&client, &WsStreamClient::depthReceived);
        client.onTextMessage(QStringLiteral(
            R"({"channel":"depth:CL","data":{"symbol":"CLM6","seq":1,"bids":[{"price":-12.5,"size":4},)"
            R"({"price":-12.75,"size":9}],"asks":[{"price":-12.25,"size":3},{"price":-12,"size":7}]}})"));
        client.onTextMessage(QStringLiteral(
            R"({"channel":"depth:AAPL","data":{"symbol":"AAPL","seq":1,"bids":[{"price":0.5,"size":4},)"
            R"({"price":-0.5,"size":9}],"asks":[{"price":0.75,"size":3}]}})"));
        ASSERT_EQ(books.count(), 2);
        const auto crude = books.at(0).at(1).value<DepthBookPtr>();
        ASSERT_TRUE(crude);
        EXPECT_EQ(crude->bids.size(), 2);
        EXPECT_EQ(crude->bestBid, -12.5);
        EXPECT_EQ(crude->bestAsk, -12.25);
        EXPECT_TRUE(crude->belowZero);
        const auto share = books.at(1).at(1).value<DepthBookPtr>();
        ASSERT_TRUE(share);
        ASSERT_EQ(share->bids.size(), 1);
        EXPECT_EQ(share->bids[0].first, 0.5);
        EXPECT_EQ(share->bestBid, 0.5);
        EXPECT_FALSE(share->belowZero);
    }
}
