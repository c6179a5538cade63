// The chart history reader against QJsonDocument: for every answer it reads the members and the
// kept members of each bar as QJsonDocument does, whether simdjson read it or handed it on.
#include "data/ChartHistoryReader.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

struct Case {
    const char* what;
    QByteArray answer;
    bool fast; // whether simdjson's reading is taken
};

} // namespace

TEST(ChartHistoryReader, ReadsEveryAnswerAsQJsonDocumentDoes) {
    const Case cases[] = {
        {"bars with members a stored bar drops",
         R"({"ohlc":[{"time":1700000000,"open":5000.25,"high":5001,"low":4999.5,"close":5000.75,"volume":12,"extra":"x"}],"delayed":false,"bar_mode":"time"})",
         true},
        {"integers past 64 bits and doubles that look whole",
         R"({"ohlc":[{"time":18446744073709551615,"open":1.0,"volume":9007199254740993,"close":-0.0}],"n":123456789012345})",
         true},
        {"a repeated member ends with its last value",
         R"({"ohlc":[{"close":1,"close":2}],"delay_seconds":5,"delay_seconds":900,"ohlc":[{"close":3},{"close":4}]})",
         true},
        {"escaped names and texts", R"({"oh\u006cc":[{"t\u0069me":7}],"note":"caf\u00e9 \"x\"","sym":"ES\u2014Z"})",
         true},
        {"entries that are no bars", R"({"ohlc":[1,"two",null,[3],{"time":4}],"meta":{"a":[1,{"b":true}]}})", true},
        {"bars that are no list", R"({"ohlc":{"time":1},"delayed":true})", true},
        {"no bars", R"({"delayed":true,"stale_source":false})", true},
        {"a number too small for a double", R"({"ohlc":[{"time":1,"close":1e-400}]})", false},
        {"an ordinary negative exponent", R"({"ohlc":[{"time":1,"close":2.5E-3}]})", false},
        {"a number too small for a double, written out",
         "{\"ohlc\":[{\"time\":1,\"close\":0." + QByteArray(400, '0') + "1}]}", false},
        {"a minus in a text is no exponent", R"({"bar_mode":"time-based","ohlc":[{"time":1,"close":2}]})", true},
        {"a number too large for a double", R"({"ohlc":[{"time":1,"close":1e400}]})", false},
        {"not UTF-8", QByteArray(R"({"ohlc":[],"name":")") + "\xff\xfe" + R"("})", false},
        {"a lone surrogate", R"({"ohlc":[],"name":"\ud800"})", false},
        {"trailing text", R"({"ohlc":[]} x)", false},
        {"a list, not an object", R"([{"time":1}])", false},
        {"empty", "", false},
    };
    ChartHistoryReader reader;
    for (const Case& c : cases) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(c.answer, &error);
        const bool isObject = error.error == QJsonParseError::NoError && doc.isObject();
        ASSERT_EQ(reader.read(c.answer), isObject) << c.what;
        if (!isObject)
            continue;
        EXPECT_EQ(reader.readFast(), c.fast) << c.what;
        QJsonObject members = doc.object();
        const QJsonArray bars = members.take(QStringLiteral("ohlc")).toArray();
        EXPECT_EQ(reader.members(), members) << c.what;
        ASSERT_EQ(reader.barCount(), bars.size()) << c.what;
        QJsonArray kept;
        for (const QJsonValue& v : bars)
            kept.append(ChartHistoryReader::normalised(v.toObject()));
        EXPECT_EQ(reader.bars(0, reader.barCount()), kept) << c.what;
        // The same texts as the store writes them, number by number.
        EXPECT_EQ(QJsonDocument(QJsonObject{{"m", reader.members()}, {"b", reader.bars(0, reader.barCount())}})
                      .toJson(QJsonDocument::Compact),
                  QJsonDocument(QJsonObject{{"m", members}, {"b", kept}}).toJson(QJsonDocument::Compact))
            << c.what;
    }
}

// The ingest keeps the newest bars of a long answer and reads the trimmed ones only for a
// prefix: any stretch reads as the same stretch of QJsonDocument's bars.
TEST(ChartHistoryReader, AStretchOfTheBarsIsThatStretch) {
    QJsonArray all;
    for (int i = 0; i < 40; ++i)
        all.append(QJsonObject{{"time", 1000 + i}, {"close", 0.25 * i}, {"x", i}});
    const QByteArray answer = QJsonDocument(QJsonObject{{"ohlc", all}}).toJson(QJsonDocument::Compact);
    ChartHistoryReader reader;
    ASSERT_TRUE(reader.read(answer));
    ASSERT_TRUE(reader.readFast());
    const struct {
        int from, to, first, count;
    } stretches[] = {{0, 40, 1000, 40}, {25, 40, 1025, 15}, {0, 25, 1000, 25}, {39, 40, 1039, 1},
                     {-5, 3, 1000, 3},  {38, 99, 1038, 2},  {20, 20, 0, 0},    {30, 10, 0, 0}};
    for (const auto& s : stretches) {
        const QJsonArray got = reader.bars(s.from, s.to);
        ASSERT_EQ(got.size(), s.count) << s.from << ".." << s.to;
        if (s.count > 0) {
            EXPECT_EQ(got.first().toObject().value("time").toInteger(), s.first) << s.from << ".." << s.to;
            EXPECT_FALSE(got.first().toObject().contains("x"));
        }
    }
    // Let go of between answers, the reader holds nothing and reads the next one afresh.
    reader.release();
    EXPECT_EQ(reader.barCount(), 0);
    EXPECT_TRUE(reader.bars(0, 40).isEmpty());
    ASSERT_TRUE(reader.read(answer));
    EXPECT_EQ(reader.bars(0, 40).size(), 40);
}
