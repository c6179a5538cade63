// The world map's feed parsers as tables of reply bytes: good, malformed and hostile replies,
// [lat, lon] against [lon, lat], items off the globe, and the mends (as-of range check, a
// quote with only its fraction, rates not a number until given).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "panels/world_map/WorldMapBrief.h"
#include "panels/world_map/WorldMapParsers.h"

using namespace quorvane::worldmap;

namespace {

// Replies every parser must refuse without touching what it holds.
const QByteArray kRefused[] = {"", "not json", "[1,2,3]", "\"text\"", "42", "{\"a\":", "null", "\xff\xfe{}"};

using Parser = ParseResult (*)(WorldMapData&, const QByteArray&);

// indices and fxMatrix take a third argument, a mode, so their addresses do not fit the Parser
// pointer type. These two wrappers pin the mode to 0 so that both can sit in the table below.
ParseResult indicesMode0(WorldMapData& d, const QByteArray& b) { return feeds::indices(d, b, 0); }
ParseResult fxMode0(WorldMapData& d, const QByteArray& b) { return feeds::fxMatrix(d, b, 0); }

// The names serve failure messages alone. feeds::fabs is left out because it asks for a repaint
// even when it refuses a reply, and the loop over this table demands that a refusal asks for none.
const struct {
    const char* name;
    Parser parse;
} kParsers[] = {
    {"events", &feeds::events},
    {"quakes", &feeds::quakes},
    {"storms", &feeds::storms},
    {"fires", &feeds::fires},
    {"volcanoes", &feeds::volcanoes},
    {"lanes", &feeds::lanes},
    {"vessels", &feeds::vessels},
    {"sanctioned vessels", &feeds::sanctionedVessels},
    {"sanction events", &feeds::sanctionEvents},
    {"sanctions", &feeds::sanctions},
    {"tickers", &feeds::tickers},
    {"indices", &indicesMode0},
    {"fx", &fxMode0},
    {"cot", &feeds::cot},
    {"trade flows", &feeds::tradeFlows},
    {"etfs", &feeds::etfs},
    {"world bank", &feeds::worldBank},
    {"rates", &feeds::rates},
    {"co2", &feeds::co2},
    {"space weather", &feeds::spaceWeather},
    {"enso", &feeds::enso},
    {"gas", &feeds::gas},
};

// A map holding something in every member, to see that a refused reply keeps it.
WorldMapData filled() {
    WorldMapData d;
    // Centres are (longitude, latitude) points. The parsers that place a country on the map look
    // it up here, so they have to be present before such a reply is read.
    d.countryCenters.insert("IR", QPointF(53, 32));
    d.countryCenters.insert("US", QPointF(-98, 39));
    d.eventSeverity.insert("IR", 0.5);
    d.quakes.push_back({1, 2, 5, 3});
    // An empty element is enough for the lists of structs, since sameMembers compares their
    // lengths: a parser that clears one before refusing shows up as 0 against 1.
    d.storms.push_back({});
    d.fires.push_back({});
    d.volcanoes.push_back({});
    d.lanes.push_back({});
    d.vessels.push_back({});
    d.sanctionedImo.insert("1", "X");
    d.sancZones.push_back({});
    d.sanctionsByCountry.insert("IR", {});
    d.operatorTicker.insert("A", "B");
    d.indexQuotes.push_back({"SPX", "", "", "", 1, 0.01, true});
    d.fxStrength.insert("USD", 0.1);
    d.tradeFlows.push_back({});
    d.countryEtf.insert("US", "SPY");
    d.macroByCountry.insert("US", {});
    // This figure starts out as NaN, and NaN is unequal even to itself. Without a real number
    // here, sameMembers would report a difference between two maps that no parser had touched.
    d.us10yPct = 4.2;
    d.co2Ppm = 420;
    d.kpIndex = 3;
    d.ensoLabel = "Neutral";
    d.henryHubUsd = 3;
    return d;
}

bool sameMembers(const WorldMapData& a, const WorldMapData& b) {
    // Maps of plain values are compared by content. Lists and maps whose elements are structs are
    // compared by size, so no equality operator is needed on those structs.
    return a.eventSeverity == b.eventSeverity && a.quakes.size() == b.quakes.size() &&
           a.storms.size() == b.storms.size() && a.fires.size() == b.fires.size() &&
           a.volcanoes.size() == b.volcanoes.size() && a.lanes.size() == b.lanes.size() &&
           a.vessels.size() == b.vessels.size() && a.sanctionedImo == b.sanctionedImo &&
           a.sancZones.size() == b.sancZones.size() && a.sanctionsByCountry.size() == b.sanctionsByCountry.size() &&
           a.operatorTicker == b.operatorTicker && a.indexQuotes.size() == b.indexQuotes.size() &&
           a.fxStrength == b.fxStrength && a.tradeFlows.size() == b.tradeFlows.size() && a.countryEtf == b.countryEtf &&
           a.macroByCountry.size() == b.macroByCountry.size() && a.us10yPct == b.us10yPct && a.co2Ppm == b.co2Ppm &&
           a.kpIndex == b.kpIndex && a.ensoLabel == b.ensoLabel && a.henryHubUsd == b.henryHubUsd;
}

} // namespace

// Pairs each of the 22 parsers in the table with each of the 8 refused replies. Some of those
// replies are valid JSON, such as an array, a number or null, so being parseable is not enough:
// the top level has to be an object.
TEST(WorldMapParsers, EveryParserRefusesARepliesThatIsNotAnObjectAndKeepsItsData) {
    for (const auto& p : kParsers)
        for (const QByteArray& bytes : kRefused) {
            // Built anew for each pair, so that damage done by one parser cannot fail or mask the
            // check of the next.
            WorldMapData d = filled();
            const ParseResult r = p.parse(d, bytes);
            EXPECT_FALSE(r.accepted) << p.name << " " << bytes.constData();
            EXPECT_FALSE(r.repaint) << p.name;
            EXPECT_TRUE(sameMembers(d, filled())) << p.name << " " << bytes.constData();
        }
    // The facility files still repaint after a refused reply, and keep their sites.
    WorldMapData d;
    // One site is put in first, so that a list cleared on refusal would show as 0 below.
    d.fabs.push_back({1, 2, "A", "B"});
    const ParseResult r = feeds::fabs(d, "[]");
    EXPECT_FALSE(r.accepted);
    EXPECT_TRUE(r.repaint);
    EXPECT_EQ(d.fabs.size(), 1u);
}

TEST(WorldMapParsers, AsOfTimesAreRangeCheckedBeforeBecomingIntegers) {
    // The value is spliced into the JSON as raw text. A fraction is cut off, not rounded:
    // 1700000000000.9 gives 1700000000000. Negative times pass. 1e300 does not fit a qint64, and
    // converting such a double is undefined behaviour in C++, so the range check must come before
    // the cast. 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, and it reads 0,
    // as do text and null.
    const struct {
        const char* value;
        qint64 ms;
    } cases[] = {{"1700000000000.9", 1700000000000}, {"-5", -5}, {"1e300", 0}, {"-1e300", 0}, {"9007199254740993", 0},
                 {"\"1700000000000\"", 0},           {"null", 0}};
    for (const auto& c : cases) {
        WorldMapData d;
        // The same value goes in as the quake's own time and as the reply's as-of time, so both
        // paths through the check are covered. The quake itself must survive a bad time, which
        // merely becomes 0.
        feeds::quakes(d, QByteArray(R"({"earthquakes":[{"lat":1,"lon":2,"magnitude":5,"time_ms":)") + c.value +
                             R"(}],"as_of_ms":)" + c.value + "}");
        EXPECT_EQ(d.quakesAsOfMs, c.ms) << c.value;
        ASSERT_EQ(d.quakes.size(), 1u) << c.value;
        EXPECT_EQ(d.quakes[0].timeMs, c.ms) << c.value;
        feeds::events(d, QByteArray(R"({"countries":[{"iso2":"gb"}],"as_of_ms":)") + c.value + "}");
        EXPECT_EQ(d.eventsAsOfMs, c.ms) << c.value;
        feeds::indices(
            d, QByteArray(R"({"indices":[{"symbol":"SPX","last_price":1,"change":0}],"as_of_ms":)") + c.value + "}", 0);
        EXPECT_EQ(d.indicesAsOfMs, c.ms) << c.value;
    }
}

TEST(WorldMapParsers, HazardFeeds) {
    // One map serves the whole test, so each later reply also shows that a feed replaces its
    // earlier list instead of adding to it.
    WorldMapData d;
    // Six items go in and two stay. Latitude 91, longitude 181, a magnitude of 0 and a missing
    // magnitude each drop an item. The first item uses the longer or alternative key names, which
    // are read as well as lat, lon, magnitude and time_ms.
    auto r = feeds::quakes(d, R"({"quakes":[{"latitude":35.1,"longitude":139.8,"mag":6.2,"time":1700000000000},
        {"lat":91,"lon":0,"magnitude":5},{"lat":1,"lon":1,"magnitude":0},{"lat":1,"lon":1},
        {"lat":1,"lon":181,"magnitude":3},{"lat":"10","lon":5,"magnitude":4}]})");
    EXPECT_TRUE(r.alerts);
    ASSERT_EQ(d.quakes.size(), 2u);
    EXPECT_DOUBLE_EQ(d.quakes[0].lat, 35.1);
    EXPECT_DOUBLE_EQ(d.quakes[0].lon, 139.8);
    EXPECT_DOUBLE_EQ(d.quakes[0].mag, 6.2);
    EXPECT_EQ(d.quakes[0].timeMs, 1700000000000);
    // The text "10" is not converted. It reads 0, which is a valid latitude, so the item stays and
    // moves to the equator instead of being dropped.
    EXPECT_DOUBLE_EQ(d.quakes[1].lat, 0) << "numeric text reads 0";
    EXPECT_TRUE(d.quakesLoaded);
    // "earthquakes" wins over "events" when it has items.
    feeds::quakes(d, R"({"earthquakes":[{"lat":1,"lon":1,"magnitude":2}],"events":[{"lat":2,"lon":2,"magnitude":2}]})");
    ASSERT_EQ(d.quakes.size(), 1u);
    EXPECT_DOUBLE_EQ(d.quakes[0].lat, 1);

    // A broken vertex costs just that vertex, not the storm: [26.5] lacks its second number and
    // "x" is no pair, so the forecast keeps one point and the cone two. The storm at latitude 95
    // is dropped whole.
    feeds::storms(d, R"({"storms":[{"lat":20,"lon":-60,"category":3.5,"forecast":[[25.0,-80.0],[26.5]],
        "cone":[[1,2],[3,4],"x"]},{"lat":95,"lon":0},{"lat":10,"lon":10,"category":4,"name":"IDA"}]})");
    ASSERT_EQ(d.storms.size(), 2u);
    EXPECT_EQ(d.storms[0].category, 0) << "a category that is not whole reads 0";
    EXPECT_TRUE(d.storms[0].name.isEmpty());
    ASSERT_EQ(d.storms[0].forecast.size(), 1u);
    EXPECT_EQ(d.storms[0].forecast[0], LonLat(-80.0, 25.0)) << "[lat, lon] in the reply, (lon, lat) in memory";
    EXPECT_EQ(d.storms[0].cone.size(), 2u);
    EXPECT_EQ(d.storms[1].category, 4);

    feeds::fires(d, R"({"wildfires":[7,{"lat":-10,"lon":-55,"frp":33.5},{"lat":-91,"lon":0}]})");
    ASSERT_EQ(d.fires.size(), 2u) << "a bare number reads 0, 0 and is kept";
    EXPECT_DOUBLE_EQ(d.fires[1].frp, 33.5);

    // The alert level stands in when the colour code is empty; when both are given, the colour
    // code wins.
    feeds::volcanoes(d, R"({"volcanoes":[{"lat":1,"lon":1,"color_code":"","alert_level":"WATCH"},
        {"lat":1,"lon":1,"color_code":"RED","alert_level":"WARNING"}]})");
    ASSERT_EQ(d.volcanoes.size(), 2u);
    EXPECT_EQ(d.volcanoes[0].colorCode, "WATCH");
    EXPECT_EQ(d.volcanoes[1].colorCode, "RED");

    // Codes are folded to upper case, so both "gb" elements land on GB, and the element without a
    // code is skipped. The second GB element replaces the severity but has no headline, and the
    // first one's headline stays.
    r = feeds::events(d, R"({"countries":[{"iso2":"gb","severity":0.4,"top_headline":"x"},{"severity":1},
        {"iso2":"gb","severity":0.6}],"as_of_ms":5})");
    EXPECT_TRUE(r.geographyDirty);
    EXPECT_EQ(d.eventSeverity.size(), 1);
    EXPECT_DOUBLE_EQ(d.eventSeverity.value("GB"), 0.6) << "the later element wins";
    EXPECT_EQ(d.eventHeadline.value("GB"), "x");
    EXPECT_TRUE(d.eventsLoaded);
    // An accepted reply with an empty list clears the severities and the loaded flag, unlike a
    // refused reply, which leaves the data alone.
    feeds::events(d, R"({"countries":[]})");
    EXPECT_TRUE(d.eventSeverity.isEmpty());
    EXPECT_FALSE(d.eventsLoaded);
}

TEST(WorldMapParsers, ShippingAndSanctionsInEitherOrder) {
    // The fourth vessel carries the sanctioned number but lies off the globe. It has to be dropped
    // before the marking, or the sanctioned count would be 2.
    const QByteArray vessels = R"({"vessels":[
        {"latitude":26.0,"longitude":56.0,"imo":"9876543","ship_name":"  ALPHA ","heading_deg":"90","velocity_kn":12.5},
        {"latitude":24.0,"longitude":56.25,"imo":""},
        {"latitude":30.5,"longitude":32.5,"is_lng":true},
        {"latitude":91,"longitude":0,"imo":"9876543"}]})";
    const QByteArray index = R"({"imo_index":{"9876543":{"programs":["IRAN",7,"SDGT"]},"1234567":{}}})";
    // The two replies may arrive in either order, so each parser has to do the join: vessels looks
    // up the index already held, and sanctionedVessels goes over the vessels already held. Both
    // orders must end in the same state.
    for (const bool vesselsFirst : {true, false}) {
        WorldMapData d;
        if (vesselsFirst) {
            feeds::vessels(d, vessels);
            feeds::sanctionedVessels(d, index);
        } else {
            feeds::sanctionedVessels(d, index);
            feeds::vessels(d, vessels);
        }
        ASSERT_EQ(d.vessels.size(), 3u);
        EXPECT_TRUE(d.vessels[0].sanctioned);
        // The number 7 is not text and reads as an empty programme that keeps its place, hence the
        // two separators in a row.
        EXPECT_EQ(d.vessels[0].sanctionPrograms, QString::fromUtf8("IRAN \u00B7  \u00B7 SDGT"));
        EXPECT_FALSE(d.vessels[1].sanctioned) << "an empty IMO is never marked";
        EXPECT_EQ(d.sanctionedVesselCount, 1);
        // An index entry that lists no programmes still has to count as sanctioned, so it gets a
        // fixed word instead of an empty text.
        EXPECT_EQ(d.sanctionedImo.value("1234567"), "SANCTIONED");
        EXPECT_EQ(d.vessels[0].shipName, "ALPHA");
        EXPECT_EQ(d.vessels[0].headingDeg, -1) << "a heading given as text reads as none";
        EXPECT_EQ(d.vessels[0].speedKn, 12.5);
        EXPECT_TRUE(d.vessels[2].isLng);
        // The next round asks both again: the marked vessels are counted afresh, never on top.
        feeds::sanctionedVessels(d, index);
        EXPECT_EQ(d.sanctionedVesselCount, 1) << "the index again";
        feeds::vessels(d, vessels);
        EXPECT_EQ(d.sanctionedVesselCount, 1) << "the vessels again";
    }
    // A new map without the sanctions index: the chokepoint count comes from vessel positions
    // alone.
    WorldMapData d;
    feeds::vessels(d, vessels);
    EXPECT_EQ(d.chokepointVesselCount, 2) << "68 km from Hormuz and by Suez count; 286 km away does not";

    // IR is the one country with a centre here, and the one zone that is kept. The centre is
    // copied into the zone, so the centres must be loaded before this feed is read.
    d.countryCenters.insert("IR", QPointF(53, 32));
    feeds::sanctionEvents(d, R"({"countries":[{"country":"usa"},{"country":"ir","entity_count":12,
        "programs":["A","B","C","D","E"],"samples":["S1","S2"]},{"country":"XX"}]})");
    ASSERT_EQ(d.sancZones.size(), 1u);
    EXPECT_EQ(d.sancZones[0].country, "IR");
    // Of the five programmes the first three are shown, and of the samples just the first.
    EXPECT_EQ(d.sancZones[0].programs, QString::fromUtf8("A \u00B7 B \u00B7 C"));
    EXPECT_EQ(d.sancZones[0].sample, "S1");
    EXPECT_EQ(d.sancZones[0].center, LonLat(53, 32));

    feeds::sanctions(d, R"({"entries":[{"iso2":"ru","tier":"full","jurisdictions":["US","EU","UK"]},{"tier":"x"}]})");
    ASSERT_EQ(d.sanctionsByCountry.size(), 1);
    EXPECT_EQ(d.sanctionsByCountry.value("RU").jurisdictions, "US/EU/UK");

    // A lane needs two usable waypoints. "one" has a single point, and "cut" is left with one
    // after its incomplete [12.0] is dropped, so neither is kept. A tier of 2.5 is not whole and
    // reads 0.
    feeds::lanes(d, R"({"lanes":[{"name":"one","waypoints":[[1,2]]},{"name":"cut","waypoints":[[1,2],[12.0]]},
        {"name":"ok","tier":2.5,"waypoints":[[10,20],[11,21]]}]})");
    ASSERT_EQ(d.lanes.size(), 1u);
    EXPECT_EQ(d.lanes[0].tier, 0);
    EXPECT_EQ(d.lanes[0].waypoints[0], LonLat(20, 10));
}

TEST(WorldMapParsers, FacilityFeedsAndTickers) {
    WorldMapData d;
    feeds::airports(d, R"({"airports":[{"lat":51.47,"lon":-0.45,"iata":"LHR","name":"Heathrow"},{"lat":0,"lon":0}]})");
    ASSERT_EQ(d.airports.size(), 2u) << "a site at (0, 0) is kept";
    EXPECT_EQ(d.airports[0].operatorName, "LHR");
    feeds::lngTerminals(d, R"({"lng_terminals":[{"lat":1,"lon":1}]})");
    EXPECT_TRUE(d.lngTerminals.empty());
    // As with the quakes, a latitude sent as text reads 0 and the site stays, while longitude 200
    // drops the other one.
    feeds::fabs(d, R"({"fabs":[{"lat":"24.8","lon":121},{"lat":10,"lon":200}]})");
    ASSERT_EQ(d.fabs.size(), 1u);
    EXPECT_EQ(d.fabs[0].lat, 0);
    // Tickers are trimmed, and an entry whose ticker is a number or blank is skipped. Operator
    // names keep their case, unlike country codes, so a lookup has to use the exact spelling of
    // the reply.
    feeds::tickers(d, R"({"operators":{"Acme Energy":"  ACME ","Num":42,"Empty":" "}})");
    EXPECT_EQ(d.operatorTicker.size(), 1);
    EXPECT_EQ(d.operatorTicker.value("Acme Energy"), "ACME");
    EXPECT_FALSE(d.operatorTicker.contains("ACME ENERGY"));
}

TEST(WorldMapParsers, IndexQuotesTakeTheirChange) {
    // The change is measured against the previous close, which is price less change: 5000 - 50 =
    // 4950, so 50 / 4950 is about 0.0101, a fraction and not a percentage. When the change is
    // missing or the previous close is not above zero, change_pct is taken instead. With neither
    // usable the quote is dropped.
    const struct {
        const char* element;
        bool kept;
        double changePct;
    } cases[] = {
        {R"({"symbol":"SPX","last_price":5000,"change":50})", true, 50.0 / 4950.0},
        {R"({"symbol":"DAX","last_price":0,"change":0,"change_pct":0.012})", true, 0.012},
        {R"({"symbol":"DAX","last_price":0,"change":0,"change_pct":null})", false, 0},
        {R"({"symbol":"N225","last_price":38000,"change":null,"change_pct":-0.004})", true, -0.004},
        {R"({"symbol":"N225","last_price":38000,"change":null,"change_pct":null})", false, 0},
        // Only the fraction given: it is taken, not read as an unchanged 0.
        {R"({"symbol":"FTSE","last_price":8000,"change_pct":0.02})", true, 0.02},
        // Neither given (left out, or sent as texts) is no change measured: it was kept as an
        // unchanged 0.00 % on the board and a flat tint over its country.
        {R"({"symbol":"FTSE","last_price":8000})", false, 0},
        {R"({"symbol":"FTSE","last_price":8000,"change":"12.5","change_pct":"n/a"})", false, 0},
        {R"({"symbol":"FTSE","last_price":8000,"change":0})", true, 0.0},
        {R"({"symbol":"FTSE","last_price":null,"change":1})", false, 0},
        {R"({"last_price":100,"change":1})", false, 0},
        // No price is no quote: it was read as 0 and its change over a previous close of -50
        // as -100%, a crash painted over the country and on the board at 0.00.
        {R"({"symbol":"SPX","change":50})", false, 0},
        {R"({"symbol":"SPX","last_price":"n/a","change":50,"change_pct":0.01})", false, 0},
        // A change as large as the price leaves no previous close to divide by: the fraction
        // given is taken, and without one the quote says nothing.
        {R"({"symbol":"SPX","last_price":40,"change":50,"change_pct":0.01})", true, 0.01},
        {R"({"symbol":"SPX","last_price":40,"change":50})", false, 0},
    };
    for (const auto& c : cases) {
        // A new map per row is needed because an empty reply keeps the quotes already held: a
        // quote left from an earlier row could pass for the dropped one.
        WorldMapData d;
        feeds::indices(d, QByteArray(R"({"indices":[)") + c.element + "]}", 0);
        // This has to be an ASSERT, since the check after it reads element 0.
        ASSERT_EQ(d.indexQuotes.size(), c.kept ? 1u : 0u) << c.element;
        if (c.kept)
            EXPECT_NEAR(d.indexQuotes[0].changePct, c.changePct, 1e-12) << c.element;
    }
    // An empty reply keeps the old quotes and still runs the alerts; mode 1 rebuilds the tints.
    WorldMapData d;
    EXPECT_TRUE(feeds::indices(d, R"({"indices":[{"symbol":"SPX","last_price":10,"change":1}]})", 1).choropleth);
    const ParseResult empty = feeds::indices(d, R"({"indices":[]})", 1);
    EXPECT_EQ(d.indexQuotes.size(), 1u);
    EXPECT_TRUE(empty.alerts);
    EXPECT_FALSE(empty.choropleth);
    EXPECT_TRUE(d.indicesLoaded);

    // An empty list of strengths neither asks for new tints nor counts as loaded. In the next
    // reply the element without a currency is skipped, which leaves one strength.
    EXPECT_FALSE(feeds::fxMatrix(d, R"({"strengths":[]})", 2).choropleth);
    EXPECT_FALSE(d.fxLoaded);
    EXPECT_TRUE(
        feeds::fxMatrix(d, R"({"strengths":[{"currency":"USD","strength":0.2},{"strength":1}]})", 2).choropleth);
    EXPECT_TRUE(d.fxLoaded);
    EXPECT_EQ(d.fxStrength.size(), 1);

    // The ratio is net over open interest: -120000 / 1600000 = -0.075, negative for a net short
    // position. NG has an open interest of 0, which cannot be divided by, so its badge stays
    // without data, as do badges the reply does not mention.
    feeds::cot(
        d,
        R"({"entries":[{"symbol":"cl","net":-120000,"open_interest":1600000},{"symbol":"NG","net":5,"open_interest":0}]})");
    for (const CotBadge& b : d.cotBadges) {
        EXPECT_EQ(b.hasData, b.root == "CL") << b.root.toStdString();
        if (b.root == "CL")
            EXPECT_DOUBLE_EQ(b.netRatio, -0.075);
    }
    // A flow takes its end points from the country centres, so both ends need one. CN to ZZ is
    // dropped because ZZ has none, and the 104 checked below is the longitude of CN's centre.
    d.countryCenters.insert("US", QPointF(-98, 39));
    d.countryCenters.insert("CN", QPointF(104, 35));
    feeds::tradeFlows(d, R"({"pairs":[{"from":"cn","to":"us","exports_usd":5e11},{"from":"CN","to":"ZZ"}]})");
    ASSERT_EQ(d.tradeFlows.size(), 1u);
    EXPECT_EQ(d.tradeFlows[0].fromLon, 104);
    // Here the country code is folded to upper case and the ticker trimmed; a ticker that is not
    // text is skipped.
    feeds::etfs(d, R"({"etfs":{"jp":"  EWJ ","de":7}})");
    EXPECT_EQ(d.countryEtf.value("JP"), "EWJ");
    EXPECT_FALSE(d.countryEtf.contains("DE"));
}

TEST(WorldMapParsers, MacroAndClimateFeeds) {
    WorldMapData d;
    EXPECT_TRUE(std::isnan(d.us10yPct)) << "no 10Y figure before a reply";
    EXPECT_FALSE(d.ratesLoaded);
    // One figure is enough to count the rates as loaded. Those the reply lacks stay NaN, so code
    // that shows them must test with isnan before using them.
    feeds::rates(d, R"({"us":{"vix":18.2}})");
    EXPECT_DOUBLE_EQ(d.vix, 18.2);
    EXPECT_TRUE(std::isnan(d.us10yPct));
    EXPECT_TRUE(std::isnan(d.dxy));
    EXPECT_TRUE(d.ratesLoaded);
    // A rate sent as text is not converted. It leaves this reply without a usable figure, so the
    // loaded flag set by the previous reply goes back to false.
    feeds::rates(d, R"({"us":{"yld_10y_pct":"4.3"}})");
    EXPECT_TRUE(std::isnan(d.us10yPct));
    EXPECT_FALSE(d.ratesLoaded);

    // current_kp wins over kp whenever it is a number, even 0; as the text "5" it is passed over
    // and kp gives 4. A Kp of 0 is stored but does not set the loaded flag. With neither key the
    // index is NaN.
    const struct {
        const char* reply;
        double kp;
        bool loaded;
    } kp[] = {{R"({"current_kp":"5","kp":4})", 4, true}, {R"({"current_kp":0,"kp":4})", 0, false},
              {"{}", std::numeric_limits<double>::quiet_NaN(), false}};
    for (const auto& c : kp) {
        // The map is shared by the rows, so the last one also shows that an empty object
        // overwrites the 0 stored before it with NaN.
        feeds::spaceWeather(d, c.reply);
        // NaN needs its own branch, because EXPECT_EQ fails on it even when both sides are NaN.
        if (std::isnan(c.kp))
            EXPECT_TRUE(std::isnan(d.kpIndex)) << c.reply;
        else
            EXPECT_EQ(d.kpIndex, c.kp) << c.reply;
        EXPECT_EQ(d.spaceWxLoaded, c.loaded) << c.reply;
    }
    // The European storage figure alone marks the gas feed as loaded, so gasLoaded does not
    // promise a Henry Hub price.
    feeds::gas(d, R"({"eu_agsi":{"eu_full_pct":71.3}})");
    EXPECT_TRUE(d.gasLoaded);
    EXPECT_TRUE(std::isnan(d.henryHubUsd)) << "a price the reply lacks is none, not $0.00";
    // The ONI value is stored, yet on its own it does not mark the feed as loaded.
    feeds::enso(d, R"({"state":{"oni":1.2}})");
    EXPECT_EQ(d.ensoOni, 1.2);
    EXPECT_FALSE(d.ensoLoaded);
    feeds::co2(d, R"({"state":{"ppm":421.5,"yoy_delta":2.4}})");
    EXPECT_TRUE(d.co2Loaded);
    feeds::co2(d, R"({"state":{}})");
    EXPECT_FALSE(d.co2Loaded);
    // Indicators are objects with a "value" inside. The row without a country code is skipped, and
    // the DE row is valid although one of its indicators cannot be read.
    feeds::worldBank(
        d,
        R"({"rows":[{"iso2":"de","indicators":{"gdp_usd":4.1e12,"population":{"value":8.4e7}}},{"indicators":{}}]})");
    ASSERT_EQ(d.macroByCountry.size(), 1);
    EXPECT_TRUE(d.macroByCountry.value("DE").valid);
    EXPECT_EQ(d.macroByCountry.value("DE").gdpUsd, 0) << "a bare number is not an indicator object";
    EXPECT_EQ(d.macroByCountry.value("DE").population, 8.4e7);
}

// A rate the reply lacks reads a dash in the country's drawer; a measured 0.0 % reads 0.0 %.
TEST(WorldMapParsers, ADrawerRateOfZeroIsAFigureAndAMissingOneIsNone) {
    WorldMapData d;
    // Runs from the reply to the drawer text, since a missing figure has to stay distinct from 0
    // through both the parser and the formatter. The reply covers a measured 0.0, a value to be
    // rounded (3.24 to 3.2%), an empty indicator object and indicators left out altogether.
    feeds::worldBank(d, R"({"rows":[{"iso2":"ch","indicators":{"cpi_yoy":{"value":0.0},"unemp_pct":{"value":3.24},)"
                        R"("debt_gdp":{}}}]})");
    QStringList shown;
    for (const BriefRow& r : countryMacroRows(d.macroByCountry.value("CH"), 0))
        shown << QStringLiteral("%1=%2").arg(QLatin1String(r.label), r.value);
    EXPECT_EQ(shown, (QStringList{"GDP=\u2014", "GDP / capita=\u2014", "Population=\u2014", "CPI YoY=0.0%",
                                  "Unemployment=3.2%", "Debt / GDP=\u2014"}));
}

TEST(WorldMapParsers, GenericLayers) {
    // One parser serves all these layers; the GLayer fields tell it which array, keys and shape to
    // read, so each block below sets up another kind of layer.
    GLayer points;
    points.label = "METAR";
    points.arrayKey = "metars";
    points.nameKey = "name";
    points.detailFields = {{"temp ", "temp_c"}, {"", "flag"}, {"x ", "text"}};
    // The surviving items also show that lon, lng and longitude are all read. Unlike the facility
    // feeds, a generic layer drops an item at exactly (0, 0).
    feeds::generic(points, R"({"metars":[{"lat":0,"lon":0},{"lat":10,"lng":20,"name":"  ","temp_c":12.7,"flag":true,
        "text":"ok"},{"latitude":95,"longitude":1},{"lat":1,"longitude":2}]})");
    ASSERT_EQ(points.points.size(), 2u) << "(0, 0) and off-globe items are dropped";
    EXPECT_EQ(points.points[0], LonLat(20, 10));
    // pointMeta runs parallel to points, so a dropped item must be left out of both or the titles
    // would shift to the wrong points.
    ASSERT_EQ(points.pointMeta.size(), 2u);
    EXPECT_EQ(points.pointMeta[0].name, "METAR") << "a blank title takes the layer's label";
    // Numbers are rounded to whole ones, 12.7 to 13. The boolean flag yields no text and is left
    // out together with its separator.
    EXPECT_EQ(points.pointMeta[0].detail, QString::fromUtf8("temp 13  \u00B7  x ok"));
    feeds::generic(points, R"({"metars":[]})");
    EXPECT_TRUE(points.points.empty());
    EXPECT_TRUE(points.pointMeta.empty());

    GLayer flights;
    flights.arrayKey = "flights";
    flights.headingKey = "heading_deg";
    // Headings also run parallel to the points: a flight without one gets -1 as a placeholder,
    // which keeps the indexes in step.
    feeds::generic(flights, R"({"flights":[{"lat":1,"lon":1,"heading_deg":90},{"lat":2,"lon":2}]})");
    EXPECT_EQ(flights.pointHeadings, (std::vector<float>{90.0f, -1.0f}));

    GLayer geo;
    geo.arrayKey = "features";
    geo.geoJsonFeatures = true;
    // GeoJSON puts longitude first, so these coordinates are taken as they stand, while the rings
    // and waypoints of the other feeds are [lat, lon] and get swapped.
    feeds::generic(geo, R"({"features":[{"geometry":{"coordinates":[2.35,48.86]}},{"geometry":{"coordinates":[1]}}]})");
    ASSERT_EQ(geo.points.size(), 1u);
    EXPECT_EQ(geo.points[0], LonLat(2.35, 48.86));

    GLayer words;
    words.arrayKey = "alerts";
    words.ringKey = "polygon";
    words.valueKey = "severity";
    words.isPolygon = true;
    words.severityWords = true;
    // Words are found inside a longer text, and the strongest one counts: "Moderate to Severe"
    // gives 0.8 and "Extreme Heat" gives 1.0. The last ring keeps two vertices once [5] is
    // dropped, too few for a polygon, so its value is left out as well.
    feeds::generic(words, R"({"alerts":[
        {"polygon":[[1,1],[2,2],[3,1]],"severity":"Moderate to Severe"},
        {"polygon":[[1,1],[2,2],[3,1]],"severity":"Extreme Heat"},
        {"polygon":[[1,1],[2,2],[3,1]],"severity":"Advisory"},
        {"polygon":[[1,1],[2,2],[5]],"severity":"Extreme"}]})");
    EXPECT_EQ(words.shapeValues, (std::vector<float>{0.8f, 1.0f, 0.45f}));

    GLayer numbers;
    numbers.arrayKey = "polygons";
    numbers.ringKey = "ring";
    numbers.valueKey = "intensity";
    numbers.isPolygon = true;
    // Numeric values are scaled by the largest in the reply: 2, 4 and 8 become 2/8, 4/8 and 8/8. A
    // shape's shade therefore depends on the others sent with it.
    feeds::generic(numbers, R"({"polygons":[{"ring":[[1,1],[2,2],[3,1]],"intensity":2},
        {"ring":[[1,1],[2,2],[3,1]],"intensity":4},{"ring":[[1,1],[2,2],[3,1]],"intensity":8}]})");
    EXPECT_EQ(numbers.shapeValues, (std::vector<float>{0.25f, 0.5f, 1.0f}));
    // With no value above zero there is nothing to scale by, so each shape gets a middle 0.5
    // instead of the result of a division by zero.
    feeds::generic(numbers,
                   R"({"polygons":[{"ring":[[1,1],[2,2],[3,1]]},{"ring":[[1,1],[2,2],[3,1]],"intensity":0}]})");
    EXPECT_EQ(numbers.shapeValues, (std::vector<float>{0.5f, 0.5f}));

    GLayer lines;
    lines.arrayKey = "pipelines";
    lines.ringKey = "line";
    lines.isLine = true;
    // The first line is left with one vertex and is dropped; the second loses [5] and keeps two. A
    // line has a lower minimum than a polygon, so isLine has to be set.
    feeds::generic(lines, R"({"pipelines":[{"line":[[1,2],[3]]},{"line":[[1,2],[3,4],[5]]}]})");
    ASSERT_EQ(lines.shapes.size(), 1u) << "two vertices make a line, not a polygon";
    EXPECT_EQ(lines.shapes[0][1], LonLat(4, 3));
}
