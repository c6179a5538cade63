// The daily history read with simdjson is the QJsonDocument reading, bit for bit, on every body:
// the service's own answers, repeated members, values of the wrong kind, numbers at the edges of
// what a double holds, escapes, and bodies that are no history at all; and its print tells a
// body moved by one byte from the one before.
#include <gtest/gtest.h>

#include "data/feeds/DailyBars.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstring>

using namespace quorvane;

namespace {

// What the bar feed ingests, compared bit for bit: a -0 where the reference has 0 is a fault.
::testing::AssertionResult sameReading(const DailyBars& got, const DailyBars& want) {
    if (got.object != want.object)
        return ::testing::AssertionFailure() << "object " << got.object << " against " << want.object;
    if (got.unpriced != want.unpriced)
        return ::testing::AssertionFailure() << got.unpriced << " left out against " << want.unpriced;
    if (got.bars.size() != want.bars.size())
        return ::testing::AssertionFailure() << got.bars.size() << " bars against " << want.bars.size();
    for (size_t i = 0; i < got.bars.size(); ++i) {
        const QuorvaneBar& a = got.bars[i];
        const QuorvaneBar& b = want.bars[i];
        if (std::memcmp(&a, &b, sizeof a) != 0)
            return ::testing::AssertionFailure()
                   << "bar " << i << ": time " << a.time << "/" << b.time << " open " << a.open << "/" << b.open
                   << " high " << a.high << "/" << b.high << " low " << a.low << "/" << b.low << " close "
                   << a.close << "/" << b.close << " volume " << a.volume << "/" << b.volume << " split "
                   << a.buy_volume << "," << a.sell_volume << "/" << b.buy_volume << "," << b.sell_volume;
    }
    return ::testing::AssertionSuccess();
}

// An answer as the service writes one: the day's bars oldest first, the split where it has one.
QByteArray serviceAnswer(int days, double lastClose) {
    QByteArray bars;
    double price = 21398.0;
    for (int i = 0; i < days; ++i) {
        const double close = i + 1 == days ? lastClose : price + ((i * 7919) % 200 - 100) * 0.25;
        bars += QByteArray(i ? "," : "") + "{\"time\":" + QByteArray::number(1729728000 + qint64(i) * 86400) +
                ",\"open\":" + QByteArray::number(price, 'f', 2) + ",\"high\":" +
                QByteArray::number(std::max(price, close) + 12.25, 'f', 2) + ",\"low\":" +
                QByteArray::number(std::min(price, close) - 8.5, 'f', 2) + ",\"close\":" +
                QByteArray::number(close, 'f', 2) + ",\"volume\":" + QByteArray::number(267107 + i * 131) +
                (i % 5 ? ",\"buy_volume\":" + QByteArray::number(136241.6 + i, 'f', 2) +
                             ",\"sell_volume\":" + QByteArray::number(130865.4 + i, 'f', 2)
                       : QByteArray()) +
                ",\"source\":\"trades\"}";
        price = close;
    }
    return R"({"symbol":"NQ","resolution":"1D","delayed":false,"provenance":{"first_hand":true},"ohlc":[)" + bars +
           "]}";
}

QByteArray nested(int depth) {
    return R"({"ohlc":[{"time":1,"open":2,"note":)" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}]}";
}

TEST(DailyBars, TheFastReadingIsTheReferenceReadingOnEveryBody) {
    const QByteArray bodies[] = {
        serviceAnswer(801, 21371.25),
        R"({"ohlc":[{"time":1700000000,"open":1,"high":2,"low":0.5,"close":1.5,"volume":10,"buy_volume":6.5,)"
        R"("sell_volume":3.5},{"time":1700086400,"open":1.5,"high":2,"low":1,"close":1.8,"volume":4}]})",
        // Repeated members, values of the wrong kind, members the feed does not keep.
        R"({"ohlc":[{"time":1,"time":2,"open":"7","high":null,"low":true,"close":[1],"volume":{},"x":3}]})",
        R"({"ohlc":[42,"text",[1],{},null,false]})",
        R"({"ohlc":[{"time":5}],"ohlc":[{"time":6,"time":8,"open":7,"high":7,"low":7,"close":7}]})",
        R"({"ohlc":{"time":1}})",
        R"({"bars":[{"time":1}]})",
        R"({"ohlc":[]})",
        // Numbers: exponents, integers past 64 bits signed and unsigned, the edges of a double, and
        // times the 64-bit range cannot hold.
        R"({"ohlc":[{"time":1.7e9,"open":-3e1,"high":1E2,"low":2.5e+3,"close":18446744073709551615,)"
        R"("volume":9223372036854775808,"buy_volume":-9223372036854775808,"sell_volume":1.7976931348623157e308}]})",
        R"({"ohlc":[{"time":1e19,"open":1},{"time":-1.5,"open":2},{"time":-9.3e18},{"time":123456789012345678}]})",
        R"({"ohlc":[{"time":1,"close":1e400}]})",
        R"({"ohlc":[{"time":1,"close":1e-400}]})",
        R"({"ohlc":[{"time":1,"close":4.9e-324,"open":2.2250738585072014E-308,"low":1.5e-3}]})",
        R"({"ohlc":[{"time":-0,"open":-0,"close":0}]})",
        R"({"ohlc":[{"time":1,"high":-0.0}]})",
        R"({"ohlc":[{"time":1,"low":-0e3}]})",
        R"({"ohlc":[{"time":1,"volume":-0.0e-0}]})",
        R"({"ohlc":[{"time":1,"open":[-0],"close":-0.5,"volume":-01}]})",
        "{\"ohlc\":[{\"time\":1,\"close\":0." + QByteArray(400, '0') + "1}]}",
        "{\"ohlc\":[{\"time\":1,\"close\":1" + QByteArray(320, '0') + ".5}]}",
        "{\"ohlc\":[{\"time\":1,\"close\":1" + QByteArray(25, '0') + "}]}",
        R"({"ohlc":[{"time":1,"close":10.000000000000000000000001,"open":0.00000000000000000000012}]})",
        // Escapes in keys and texts, text that is no UTF-8 Qt takes, a byte-order mark.
        R"({"ohl\u0063":[{"\u0074ime":3,"clo\u0073e":4,"source":"tr\"ad\\es \u00e9"}]})",
        "{\"ohlc\":[{\"time\":1,\"source\":\"\xef\xbf\xbe \xf4\x8f\xbf\xbf\"}]}",
        R"({"ohlc":[{"time":1,"source":"\ud800 lone"}]})",
        R"({"ohlc":[{"time":1,"source":"\ufffe\ud83d\ude00"}]})",
        "{\"ohlc\":[{\"time\":1,\"source\":\"\xc3\x28\"}]}",
        "\xef\xbb\xbf{\"ohlc\":[{\"time\":1}]}",
        // Depth either reader might refuse, and bodies that are no object.
        nested(100),
        nested(1100),
        R"([{"ohlc":[{"time":1}]}])",
        R"("ohlc")",
        R"({"ohlc":[{"time":1,"close":2})",
        R"({"ohlc":[{"time":1}]} trailing)",
        "{\"ohlc\":[{\"time\":1}]} \n\t\r",
        QByteArray("{\"ohlc\":[{\"time\":1}]}\0", 16),
        "not json",
        "",
    };
    const AnswerPrinter printOf;
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.left(90).toStdString());
        const DailyBars fast = readDailyBars(body, printOf, {});
        EXPECT_TRUE(sameReading(fast, readDailyBarsReference(body)));
        EXPECT_FALSE(fast.unchanged);
        EXPECT_EQ(fast.print, printOf(body));
        // The same bars with every price first given (the members written after win), so that a
        // value at an edge is read into a bar both readings keep.
        QByteArray priced = body;
        priced.replace("{\"time\":", "{\"open\":1,\"high\":1e308,\"low\":-1e308,\"close\":1,\"time\":");
        EXPECT_TRUE(sameReading(readDailyBars(priced, printOf, {}), readDailyBarsReference(priced)));
    }
    const DailyBars answer = readDailyBars(bodies[0], printOf, {});
    ASSERT_EQ(answer.bars.size(), 801u);
    EXPECT_EQ(answer.bars.back().close, 21371.25);
    EXPECT_EQ(answer.bars[1].buy_volume, 136242.6);
    EXPECT_EQ(answer.bars[0].buy_volume, 0.0) << "a bar without a split keeps zeros";
    EXPECT_EQ(readDailyBars(bodies[4], printOf, {}).bars.at(0).time, 8) << "the last of a repeated member";
    EXPECT_EQ(readDailyBars(bodies[4], printOf, {}).bars.at(0).close, 7.0) << "the last of a repeated history";
    EXPECT_EQ(readDailyBars(bodies[3], printOf, {}).bars.size(), 0u) << "an element that is no object is no bar";
    EXPECT_EQ(readDailyBars(bodies[3], printOf, {}).unpriced, 6);
}

// A day the service sent without one of its prices is left out of the history, never kept as a
// price of 0: a low of 0 fired every "below" rule on the symbol's daily series, a close of 0 every
// "price below" rule on its polled close. Both readings leave it out, and the days around it stay.
TEST(DailyBars, ADayWithoutAPriceIsLeftOutAndTheDaysAroundItStay) {
    const QByteArray sound = R"("time":1700086400,"open":21400,"high":21450.5,"low":21380.25,"close":21420)";
    struct Case {
        const char* what;
        QByteArray middle; // the members of the day between two sound days
        bool kept;
    };
    const auto without = [&sound](const char* member, const QByteArray& as) {
        QByteArray day = sound;
        const QByteArray key = '"' + QByteArray(member) + "\":";
        const qsizetype at = day.indexOf(key);
        const qsizetype end = day.indexOf(',', at);
        day.replace(at, (end < 0 ? day.size() : end) - at, as.isEmpty() ? QByteArray("\"note\":1") : key + as);
        return day;
    };
    const Case cases[] = {
        {"a sound day", sound, true},
        {"the low left out", without("low", {}), false},
        {"the low null", without("low", "null"), false},
        {"the low a text", without("low", "\"21380.25\""), false},
        {"the high null", without("high", "null"), false},
        {"the open left out", without("open", {}), false},
        {"the close null", without("close", "null"), false},
        {"the close a text", without("close", "\"NaN\""), false},
        {"the time null", without("time", "null"), false},
        {"the time 0", without("time", "0"), false},
        {"the high under the low", without("high", "21370"), false},
        {"the high at the low", without("high", "21380.25"), true},
        {"the volume null", sound + R"(,"volume":null)", true},
        {"a repeated low, the last null", sound + R"(,"low":null)", false},
        {"a repeated low, the last a number", without("low", "null") + R"(,"low":21380.25)", true},
    };
    const AnswerPrinter printOf;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray body =
            R"({"ohlc":[{"time":1700000000,"open":21390,"high":21410,"low":21385,"close":21400},{)" + c.middle +
            R"(},{"time":1700172800,"open":21420,"high":21440,"low":21415,"close":21430}]})";
        const DailyBars fast = readDailyBars(body, printOf, {});
        ASSERT_TRUE(sameReading(fast, readDailyBarsReference(body)));
        ASSERT_EQ(fast.bars.size(), c.kept ? 3u : 2u);
        EXPECT_EQ(fast.unpriced, c.kept ? 0 : 1);
        EXPECT_EQ(fast.bars.front().time, 1700000000);
        EXPECT_EQ(fast.bars.back().time, 1700172800);
        for (const QuorvaneBar& b : fast.bars) {
            EXPECT_GE(b.low, 21380.0) << "a missing price reached the history as a number";
            EXPECT_GE(b.high, b.low);
        }
        if (c.kept)
            EXPECT_EQ(fast.bars[1].volume, 0.0);
    }
}

// The last bar is the day and the one before its previous close: a day the service lists twice or
// out of order must not stand as its own previous close, nor an old day as today.
TEST(DailyBars, SessionsAreListedOnceOldestFirst) {
    const auto bar = [](int64_t day, double close) {
        return "{\"time\":" + QByteArray::number(1700000000 + day * 86400) + ",\"open\":100,\"high\":130,\"low\":90,\"close\":" +
               QByteArray::number(close) + "}";
    };
    struct Case {
        const char* what;
        QList<QByteArray> bars;
        QList<double> closes; // oldest first, as read
    };
    const Case cases[] = {
        {"in order", {bar(0, 101), bar(1, 102), bar(2, 103)}, {101, 102, 103}},
        {"newest first", {bar(2, 103), bar(1, 102), bar(0, 101)}, {101, 102, 103}},
        {"one day moved", {bar(0, 101), bar(2, 103), bar(1, 102)}, {101, 102, 103}},
        {"the day twice, the fresh copy last", {bar(0, 101), bar(1, 102), bar(1, 104)}, {101, 104}},
        {"a stale copy of the day among the others", {bar(1, 99), bar(0, 101), bar(1, 102)}, {101, 102}},
    };
    const AnswerPrinter printOf;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray body = "{\"ohlc\":[" + c.bars.join(',') + "]}";
        const DailyBars fast = readDailyBars(body, printOf, {});
        ASSERT_TRUE(sameReading(fast, readDailyBarsReference(body)));
        QList<double> closes;
        for (size_t i = 0; i < fast.bars.size(); ++i) {
            closes.append(fast.bars[i].close);
            if (i > 0)
                EXPECT_LT(fast.bars[i - 1].time, fast.bars[i].time);
        }
        EXPECT_EQ(closes, c.closes);
    }
}

TEST(DailyBars, AnAnswerMovedByOneByteIsReadAndAnUnchangedOneIsNot) {
    const AnswerPrinter printOf;
    const QByteArray body = serviceAnswer(801, 21371.25);
    const DailyBars first = readDailyBars(body, printOf, {});
    ASSERT_FALSE(first.unchanged);
    // The day's bar moving by a tick, a byte anywhere, a byte more or fewer.
    QList<QByteArray> moved{serviceAnswer(801, 21371.5), body.left(body.size() - 1), body + ' ', ' ' + body};
    for (const qsizetype at : {qsizetype(0), qsizetype(1), body.size() / 2, body.size() - 40, body.size() - 1}) {
        QByteArray one = body;
        one[at] = char(one[at] ^ 0x01);
        moved << one;
    }
    for (const QByteArray& other : moved) {
        const DailyBars read = readDailyBars(other, printOf, first.print);
        EXPECT_FALSE(read.unchanged) << other.size();
        EXPECT_TRUE(sameReading(read, readDailyBarsReference(other)));
    }
    // Equal bytes in another copy are the answer ingested.
    const DailyBars again = readDailyBars(QByteArray(body.constData(), body.size()), printOf, first.print);
    EXPECT_TRUE(again.unchanged);
    EXPECT_TRUE(again.bars.empty());
    EXPECT_EQ(again.print, first.print);
    EXPECT_FALSE(readDailyBars(QByteArray(), printOf, printOf(QByteArray())).unchanged) << "an empty body is never kept";
}

} // namespace
