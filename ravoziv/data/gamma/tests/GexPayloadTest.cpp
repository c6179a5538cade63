// Gamma records: the symbol table, the absence markers and filters of the document decoder,
// the projection parser and the morning-capture levels, each as a table of cases.
#include "data/gamma/GexPayload.h"
#include "data/gamma/GexSymbol.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorvane;

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// decode the caller gets a default document and its own checks still run; the streamed text shows
// which input failed.
GexDocument decodeOk(const char* json) {
    GexDocument d;
    EXPECT_TRUE(decodeGexDocument(QByteArray(json), d)) << json;
    return d;
}

// Malformed text turns into an empty object without any complaint, so a typo in a literal shows up
// as a projection that is not present.
QJsonObject objectOf(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

} // namespace

// The near misses mark the edges of the rules. "ESZ255" has a digit too many, "ES1" lacks a month
// code, "ESX" has a month code but no digit, and A in "NQA5" is not a month code. "SPY.US" and
// "BTCUSD.P" fail because the suffix is cut after the listed and crypto tables were tried, while
// "ES.CME" gets through as a futures root.
TEST(GexSymbolFor, MapsInstrumentsToTheirGammaSymbol) {
    const struct {
        const char* in;
        const char* want;
    } cases[] = {
        {"MESZ5", "ES"},    {"M2KH26", "RTY"}, {"ES.CME", "ES"}, {".ES", ""},        {"SPY.US", ""},
        {"BTCUSD.P", ""},   {"ESZ255", ""},    {" spy ", "SPY"}, {"es", "ES"},       {"btc-perp", "BTC"},
        {"ETHUSDT", "ETH"}, {"CL", ""},        {"ESZ5", "ES"},   {"ESZ25", "ES"},    {"ES1", ""},
        {"ESX", ""},        {"MYMH6", "YM"},   {"MNQ", "NQ"},    {"MGCZ25", "GC"},   {"SIK5", "SI"},
        {"AVGO", "AVGO"},   {"NQA5", ""},      {"", ""},         {"GOOGL", "GOOGL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gexSymbolFor(QString::fromLatin1(c.in)), QString::fromLatin1(c.want)) << c.in;
}

TEST(GexDocumentDecode, LevelsNeedAPositiveJsonNumber) {
    // Four ways for a level to be absent: zero, null, a number in quotes and a negative number.
    // The lower-case symbol also shows that the stored key is normalised.
    GexDocument d = decodeOk(R"({"symbol":"es","callWall":0,"putWall":null,"gexFlip":"4500","maxPain":-3})");
    EXPECT_EQ(d.symbol, "ES");
    EXPECT_TRUE(d.levels.isEmpty());

    // callWall appears twice, and the count of 3 below depends on the parser keeping the later
    // value, 4600, over the 0.
    d = decodeOk(R"({"symbol":"ES","callWall":0,"emLow":4480,"charmLevel":4510,"callWall":4600})");
    ASSERT_EQ(d.levels.size(), 3);
    // Kind order, not payload order.
    EXPECT_EQ(d.levels[0].kind, 0);
    // Kind 6 is emLow, the seventh row of the level table.
    EXPECT_EQ(d.levels[1].kind, 6);
    EXPECT_EQ(d.levels[1].label, QString::fromUtf8("EM\u2212"));
    EXPECT_EQ(d.levels[1].price, 4480);
    EXPECT_EQ(d.levels[2].label, "CHARM");
}

TEST(GexDocumentDecode, RefusesWhatIsNotAGammaObject) {
    // The last three are valid JSON objects refused for their symbol: one without published gamma,
    // one missing, and one given as a number, which reads as empty text.
    const char* refused[] = {
        "", "not json", "[1,2]", R"({"symbol":"CL","callWall":1})", R"({"callWall":1})", R"({"symbol":5})"};
    for (const char* body : refused) {
        GexDocument d;
        // A marker value that shows a refused body leaves the output document alone.
        d.symbol = "KEEP";
        EXPECT_FALSE(decodeGexDocument(QByteArray(body), d)) << body;
        EXPECT_EQ(d.symbol, "KEEP");
    }
}

TEST(GexDocumentDecode, AbsenceMarkersOfTheSummaryAndPositioning) {
    // The first two rows separate "not given" from a true zero: without the keys the result is -1
    // and no total, with zeros it is 0 and a total of 0. In the third row numbers in quotes count
    // as not given.
    const struct {
        const char* json;
        double zeroDtePct;
        bool hasTotal;
        double total;
        double spot;
    } cases[] = {
        {R"({"symbol":"SPY"})", -1.0, false, 0, 0},
        {R"({"symbol":"SPY","zeroDtePct":0,"totalGex":0})", 0.0, true, 0, 0},
        {R"({"symbol":"SPY","zeroDtePct":"12","totalGex":"5","spot":"700"})", -1.0, false, 0, 0},
        {R"({"symbol":"SPY","zeroDtePct":12.5,"totalGex":-3e9,"spot":700.2})", 12.5, true, -3e9, 700.2},
    };
    for (const auto& c : cases) {
        const GexDocument d = decodeOk(c.json);
        EXPECT_EQ(d.summary.zeroDtePct, c.zeroDtePct) << c.json;
        EXPECT_EQ(d.summary.hasTotalGex, c.hasTotal) << c.json;
        EXPECT_EQ(d.summary.totalGex, c.total) << c.json;
        EXPECT_EQ(d.summary.spot, c.spot) << c.json;
    }

    // A delay of 7.5 or "5" falls back to 15, but 0 is kept. The time stamp loses its fraction,
    // and 1e300 is beyond the 64-bit range and reads as 0. A ratio of -2 reads as 0.
    const struct {
        const char* positioning;
        int delayedMin;
        int64_t asOfMs;
        double scaleRatio;
    } pos[] = {
        {"{}", 15, 0, 0},
        {R"({"delayedMin":7.5})", 15, 0, 0},
        {R"({"delayedMin":"5"})", 15, 0, 0},
        {R"({"delayedMin":0,"asOfMs":1700000000123.9,"scaleRatio":-2})", 0, 1700000000123, 0},
        {R"({"delayedMin":30,"asOfMs":1e300,"scaleRatio":2.5})", 30, 0, 2.5},
    };
    for (const auto& c : pos) {
        const QByteArray body = QByteArray(R"({"symbol":"SPY","positioning":)") + c.positioning + "}";
        GexDocument d;
        // ASSERT stops the test here, because comparing the fields of a document that was not
        // decoded would only add noise.
        ASSERT_TRUE(decodeGexDocument(body, d));
        EXPECT_EQ(d.positioning.delayedMin, c.delayedMin) << c.positioning;
        EXPECT_EQ(d.positioning.asOfMs, c.asOfMs) << c.positioning;
        EXPECT_EQ(d.positioning.scaleRatio, c.scaleRatio) << c.positioning;
    }
}

TEST(GexDocumentDecode, RowFiltersKeepOrderAndDropNonPositiveKeys) {
    // Nearly every section mixes good rows with rows whose key is missing, zero or negative, so
    // the counts below show what each filter lets through.
    const GexDocument d = decodeOk(R"({"symbol":"SPX",
        "strikes":[{"net_gex":5},{"strike":0,"net_gex":1},{"strike":4500},{"strike":4490,"net_gex":-2,"call_oi":9,"net_dex_vol":3}],
        "strikesPrior":[{"windowMin":5,"strikes":[{"strike":0,"net_gex":1}]},{"windowMin":0,"strikes":[{"strike":1,"net_gex":1}]},
                        {"windowMin":15,"t":99,"strikes":[{"strike":4500,"net_gex":7},{"strike":-1}]}],
        "maxChange":[{"windowMin":5,"strike":4500,"delta":-3,"basis":"oi"},{"windowMin":5,"strike":0},{"windowMin":0,"strike":1}],
        "positioning":{"strikes":[{"strike":4500,"vol":2},{"strike":0,"vol":1}]},
        "wallTrail":[{},{"t":1,"callWall":2}],
        "topLevels":[{"price":4500,"gamma":3},{"price":0,"gamma":9},{"gamma":1}]})");
    ASSERT_EQ(d.strikes.size(), 2);
    // Compares the whole record: a row with nothing but a strike must leave every other figure at
    // its default.
    EXPECT_EQ(d.strikes[0], GexStrike{4500});
    EXPECT_EQ(d.strikes[1].strike, 4490);
    EXPECT_EQ(d.strikes[1].netGex, -2);
    EXPECT_EQ(d.strikes[1].netDexVol, 3);
    EXPECT_EQ(d.strikes[1].callOi, 0); // history-only figures stay 0 in the live document

    // The 5-minute window goes because its one strike is 0, and the window of length 0 goes
    // although its strike is valid. The 15-minute window stays but loses its -1 strike.
    ASSERT_EQ(d.prior.size(), 1);
    EXPECT_EQ(d.prior[0].windowMin, 15);
    EXPECT_EQ(d.prior[0].t, 99);
    EXPECT_EQ(d.prior[0].strikes, (QList<QPair<double, double>>{{4500, 7}}));

    ASSERT_EQ(d.maxChange.size(), 1);
    EXPECT_EQ(d.maxChange[0], (GexMaxChange{5, 4500, -3, "oi"}));
    ASSERT_EQ(d.positioning.strikes.size(), 1);
    // The positioning object is present but has no delayedMin, so the default comes from the
    // reading rule rather than from the early return for an empty object.
    EXPECT_EQ(d.positioning.delayedMin, 15);
    ASSERT_EQ(d.wallTrail.size(), 2);
    // The trail has no filter, so an empty object stays in as a point of zeros.
    EXPECT_EQ(d.wallTrail[0], GexWallPoint{});
    ASSERT_EQ(d.topStrikes.size(), 1);
    EXPECT_EQ(d.topStrikes[0], QPointF(4500, 3));
}

TEST(GexProjectionParse, AdmissionAndReadingRules) {
    EXPECT_FALSE(parseGexProjection(objectOf("{}")).present);
    // Having spot_ref does not help: the axis is a string, so the projection is not admitted.
    EXPECT_FALSE(parseGexProjection(objectOf(R"({"spot_ref":5,"spot_axis":"x"})")).present);
    // An empty axis still counts as an axis, so present means that the array was sent, not that it
    // holds values.
    const GexProjection empty = parseGexProjection(objectOf(R"({"spot_axis":[]})"));
    EXPECT_TRUE(empty.present);
    EXPECT_TRUE(empty.spotAxis.isEmpty());

    const GexProjection p = parseGexProjection(objectOf(R"({"spot_ref":700,"spot_axis":[690,"x",710],
        "horizons_min":[0,30.5,60],"net_gex":[[1,2,3],"bad",[4]],"flip":[701,null,"700"],
        "live_contracts":[10,2.5],"expired_oi_share":[0,0.25],"contracts":12,"total_oi":99.5,
        "iv_source":"chain","oi_basis":"prev","stale":true,
        "greeks_assumptions":{"risk_free":0.05,"stale":true}})"));
    EXPECT_TRUE(p.present);
    EXPECT_EQ(p.spotRef, 700);
    // The unreadable middle entry becomes 0 instead of vanishing, which keeps 710 at index 2. The
    // horizons, flips and contract counts below follow the same rule.
    EXPECT_EQ(p.spotAxis, (QList<double>{690, 0, 710}));
    EXPECT_EQ(p.horizonsMin, (QList<int>{0, 0, 60}));
    ASSERT_EQ(p.netGex.size(), 3);
    // The string in place of a row becomes an empty row, so [4] remains row 2.
    EXPECT_TRUE(p.netGex[1].isEmpty());
    EXPECT_EQ(p.flip, (QList<double>{701, 0, 0}));
    EXPECT_EQ(p.liveContracts, (QList<int>{10, 0}));
    EXPECT_EQ(p.contracts, 12);
    EXPECT_FALSE(p.ratesStated); // one rate alone states nothing
    EXPECT_EQ(p.riskFree, 0);
    EXPECT_TRUE(p.stale); // read from the assumptions, not the projection's own level
    EXPECT_EQ(p.ivSource, "chain");

    // The reverse of the case above: both rates are given, and "stale" sits on the projection
    // itself, where it is not read.
    const GexProjection q = parseGexProjection(
        objectOf(R"({"spot_axis":[1],"stale":true,"greeks_assumptions":{"risk_free":0.05,"dividend_yield":0.01}})"));
    EXPECT_TRUE(q.ratesStated);
    EXPECT_EQ(q.dividendYield, 0.01);
    EXPECT_FALSE(q.stale);

    // The copy shares its list data with p until the write to flip[0] detaches it.
    GexProjection n = p;
    EXPECT_EQ(n, p);
    n.flip[0] = std::numeric_limits<double>::quiet_NaN();
    // Both sides are the same object with the same list data, so a comparison that stops at shared
    // data would wrongly answer true.
    EXPECT_FALSE(n == n); // a NaN never equals anything
}

TEST(GexCacheStore, ADocumentReplacesEverySectionOfItsSymbol) {
    GexCache cache;
    ASSERT_TRUE(cache.applyGexBody(R"({"symbol":"ES","callWall":5000,"strikes":[{"strike":5000}],"totalGex":1})"));
    ASSERT_TRUE(cache.applyGexBody(R"({"symbol":"NQ","callWall":20000})"));
    QString key;
    // The micro contract lands on the entry of the first document, which had a call wall, a strike
    // and a total.
    ASSERT_TRUE(cache.applyGexBody(R"({"symbol":"MESZ5","putWall":4900})", &key));
    EXPECT_EQ(key, "ES");
    ASSERT_EQ(cache.gexLevelCache.value("ES").size(), 1);
    // Kind 1 is the put wall; with a size of 1 this shows that the earlier call wall was replaced,
    // not merged.
    EXPECT_EQ(cache.gexLevelCache.value("ES")[0].kind, 1);
    EXPECT_TRUE(cache.gexStrikeCache.value("ES").isEmpty()); // the new document lacked strikes
    EXPECT_FALSE(cache.gexSummaryCache.value("ES").hasTotalGex);
    EXPECT_EQ(cache.gexLevelCache.value("NQ").size(), 1);
    // A body that does not parse must leave the cache as it was, which the unchanged NQ entry
    // confirms.
    EXPECT_FALSE(cache.applyGexBody("{broken"));
    EXPECT_EQ(cache.gexLevelCache.value("NQ").size(), 1);
    // RTY was never stored, so the lookup returns a default summary, whose -1 means "not given".
    EXPECT_EQ(cache.gexSummaryCache.value("RTY").zeroDtePct, -1.0);
}

TEST(MorningCaptureDecode, FirstMatchingEntryDecides) {
    // In the first case six rows give four levels: "call wall" fails on case and the last "Put
    // Wall" on its price of 0. In the second, "ESZ5" resolves to ES and has no label that is kept,
    // so the good ES entry after it is not consulted.
    const struct {
        const char* body;
        bool changed;
        int levels;
    } cases[] = {
        {R"({"ok":true,"symbols":[{"symbol":"ES","levels":[{"price":5000,"label":"Call Wall"},{"price":4900,"label":"Put Wall"},
            {"price":4950,"label":"GEX Flip"},{"price":4980,"label":"Max Pain"},{"price":4990,"label":"call wall"},{"price":0,"label":"Put Wall"}]}]})",
         true, 4},
        {R"({"ok":true,"symbols":[{"symbol":"ESZ5","levels":[{"price":5000,"label":"Vanna"}]},
            {"symbol":"ES","levels":[{"price":5000,"label":"Call Wall"}]}]})",
         false, 0},
        {R"({"ok":false,"symbols":[{"symbol":"ES","levels":[{"price":5000,"label":"Call Wall"}]}]})", false, 0},
        {R"({"symbols":[{"symbol":"ES","levels":[{"price":5000,"label":"Call Wall"}]}]})", false, 0},
        {R"({"ok":true,"symbols":[{"symbol":"NQ","levels":[{"price":5000,"label":"Call Wall"}]}]})", false, 0},
        {"garbage", false, 0},
    };
    for (const auto& c : cases) {
        GexCache cache;
        // Seeding a level of kind 8 makes both outcomes visible: a success must remove it,
        // although the capture has no such kind, and a failure must keep it.
        cache.gexLevelCache.insert("ES", {RavozivGexLevel{1, "OLD", 8}});
        EXPECT_EQ(cache.applyMorningCaptureBody(QByteArray(c.body), "ES"), c.changed) << c.body;
        const auto levels = cache.gexLevelCache.value("ES");
        if (c.changed) {
            // The size is asserted first because levels[3] below would be out of range on a
            // shorter list.
            ASSERT_EQ(levels.size(), c.levels);
            EXPECT_EQ(levels[0].label, "CALL WALL");
            EXPECT_EQ(levels[3].kind, 3);
        } else {
            ASSERT_EQ(levels.size(), 1);
            EXPECT_EQ(levels[0].label, "OLD");
        }
    }
    QDateTime at;
    GexCache cache;
    // The entry's "es" is normalised before it is compared with "ES", and the time is taken from
    // the entry itself.
    ASSERT_TRUE(cache.applyMorningCaptureBody(
        R"({"ok":true,"symbols":[{"symbol":"es","capturedAt":"2026-12-17T13:30:00Z","levels":[{"price":1,"label":"Put Wall"}]}]})",
        "ES", &at));
    EXPECT_EQ(at, QDateTime(QDate(2026, 12, 17), QTime(13, 30), Qt::UTC));
}
