// The world map's rules as tables of their edge cases, without a window: the ranked signals,
// the macro alerts and their toasts, the brief's implications and rows, the HUD strip, the
// search ranking, the country under a point, the camera's easing, the drawer's instruments and
// the text wrapping of its headlines.
#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "panels/world_map/WorldBasemap.h"
#include "panels/world_map/WorldMapAlerts.h"
#include "panels/world_map/WorldMapBrief.h"
#include "panels/world_map/WorldMapPaint.h"
#include "panels/world_map/WorldMapParsers.h"
#include "panels/world_map/WorldMapSearch.h"
#include "panels/world_map/WorldMapSignals.h"

using namespace quorvane;
using namespace quorvane::worldmap;

namespace {

// A point `km` due north of (lat, lon) on the map's sphere.
double northBy(double lat, double km) { return lat + km / 6371.0 * 180.0 / 3.14159265358979323846; }

// Gives a pointer into the caller's own list, so the list must outlive it. The first signal with
// the symbol wins, and no match gives null.
const Signal* find(const std::vector<Signal>& list, const QString& symbol) {
    for (const Signal& s : list)
        if (s.symbol == symbol)
            return &s;
    return nullptr;
}

// The third field is the same text for refineries as for fabs, so the tests can lean only on a
// site's position and name. The name is the part that comes back in titles and details.
Site site(double lat, double lon, const char* name) {
    return Site{lat, lon, QStringLiteral("TSMC"), QLatin1String(name)};
}

} // namespace

// Each table row builds its own WorldMapData with a single feed filled, so the size of the ranked
// list tells by itself whether that one rule fired.
TEST(WorldMapSignals, EdgeCasesOfEveryRule) {
    WorldMapData d;
    // Only the flag and the ratio are set: the badge already knows its symbol, which is why the
    // title below can say CL.
    d.cotBadges[0].hasData = true;
    d.cotBadges[0].netRatio = -0.30; // CL
    d.cotBadges[1].hasData = true;
    d.cotBadges[1].netRatio = 0.11; // NG: below 0.12
    d.cotBadges[2].hasData = true;
    d.cotBadges[2].netRatio = -0.11;
    std::vector<Signal> s = rankedSignals(d);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].title, "CL positioning net-short");
    EXPECT_EQ(s[0].detail, "30% of open interest");
    // The score grows with the size of the ratio and not its sign: 30% net-short gives 60 here,
    // and 45% net-short gives 90 in the ranking test.
    EXPECT_EQ(s[0].score, 60);
    EXPECT_EQ(s[0].direction, -1);
    EXPECT_EQ(s[0].symbol, "CL");

    // 0.5 is itself enough to raise the signal, and 0.49 is not.
    const struct {
        double severity;
        bool raised;
        int score;
    } risks[] = {{0.5, true, 49}, {0.49, false, 0}, {1.0, true, 95}};
    for (const auto& r : risks) {
        WorldMapData g;
        g.eventSeverity.insert("IR", r.severity);
        // A country mapped to an empty ticker still raises its signal; the signal just carries no
        // symbol to open.
        g.countryEtf.insert("IR", "");
        const std::vector<Signal> list = rankedSignals(g);
        ASSERT_EQ(list.size(), r.raised ? 1u : 0u) << r.severity;
        if (r.raised) {
            EXPECT_EQ(list[0].title, "IR geopolitical risk elevated");
            EXPECT_EQ(list[0].score, r.score);
            EXPECT_TRUE(list[0].symbol.isEmpty());
        }
    }

    // The two distances stand on either side of 600 km. The quake lies on the fab's own meridian,
    // so the distance is all in the latitude: 590 km is 590 / 6371 rad, about 5.31 degrees, which
    // puts it near 29.31 N.
    const struct {
        double km;
        bool raised;
    } quakes[] = {{590, true}, {610, false}};
    for (const auto& q : quakes) {
        WorldMapData g;
        g.fabs = {site(24.0, 120.9, "Hsinchu")};
        g.quakes = {Quake{northBy(24.0, q.km), 120.9, 6.7, 0}};
        const std::vector<Signal> list = rankedSignals(g);
        ASSERT_EQ(list.size(), q.raised ? 1u : 0u) << q.km;
        if (q.raised) {
            EXPECT_EQ(list[0].title, "M6.7 seismic near fab cluster");
            EXPECT_EQ(list[0].detail, "Hsinchu \u00B7 supply-chain risk");
            EXPECT_EQ(list[0].score, 96) << "6.7 x 15 = 100, capped";
            EXPECT_EQ(list[0].symbol, "SOXX");
        }
    }

    // A store exactly 45% full raises nothing. The lower the fill the more urgent, so 9% scores
    // 76.
    const struct {
        double fill;
        bool raised;
        int score;
    } gas[] = {{45.0, false, 0}, {9.0, true, 76}};
    for (const auto& g : gas) {
        WorldMapData x;
        x.gasLoaded = true;
        x.euGasFullPct = g.fill;
        const std::vector<Signal> list = rankedSignals(x);
        ASSERT_EQ(list.size(), g.raised ? 1u : 0u) << g.fill;
        if (g.raised)
            EXPECT_EQ(list[0].score, g.score);
    }
    // A score of -1 marks a count that must raise no signal. 1700 and 4000 vessels both give 72,
    // which shows the score is capped.
    const struct { int vessels, score; } chokepoints[] = {{350, -1}, {1000, 55}, {1700, 72}, {4000, 72}};
    for (const auto& c : chokepoints) {
        WorldMapData x;
        x.chokepointVesselCount = c.vessels;
        const std::vector<Signal> list = rankedSignals(x);
        ASSERT_EQ(list.size(), c.score < 0 ? 0u : 1u) << c.vessels;
        if (c.score >= 0)
            EXPECT_EQ(list[0].score, c.score) << c.vessels;
    }
    // The limit holds both ways and includes 8 itself: -8 fires, 7.9 does not. The scores fit 24
    // plus 2 per basis point of movement, so 8 gives 40 and 12 gives 48, while 40 would give 104
    // and is held at 82.
    const struct {
        double bps;
        bool raised;
        int score, direction;
        const char* title;
    } yields[] = {{-8, true, 40, 1, "10Y yield -8bp over 5d"},
                  {7.9, false, 0, 0, ""},
                  {12, true, 48, -1, "10Y yield +12bp over 5d"},
                  {40, true, 82, -1, "10Y yield +40bp over 5d"}};
    for (const auto& y : yields) {
        WorldMapData x;
        x.ratesLoaded = true;
        x.us10y5dChangeBps = y.bps;
        const std::vector<Signal> list = rankedSignals(x);
        ASSERT_EQ(list.size(), y.raised ? 1u : 0u) << y.bps;
        if (y.raised) {
            EXPECT_EQ(list[0].title, QLatin1String(y.title));
            EXPECT_EQ(list[0].score, y.score);
            // The direction is the reverse of the yield's move: a falling yield reads +1, a rising
            // one -1.
            EXPECT_EQ(list[0].direction, y.direction);
        }
    }
    WorldMapData kp;
    kp.spaceWxLoaded = true;
    kp.kpIndex = 7.0;
    const std::vector<Signal> storm = rankedSignals(kp);
    // The size is asserted, not expected, because the lines after it index the list and would read
    // past its end if it were empty.
    ASSERT_EQ(storm.size(), 1u);
    EXPECT_EQ(storm[0].score, 70);
    EXPECT_TRUE(storm[0].symbol.isEmpty());

    // Two storms near refineries give one signal, for the first.
    WorldMapData st;
    st.refineries = {site(29.7, -95.0, "Baytown")};
    // The second storm is the stronger, category 4 against 3, yet ALBA is the one reported: the
    // order of the list decides, not the strength.
    st.storms = {Storm{29.0, -94.0, 3, 100, QStringLiteral("ALBA"), {}, {}},
                 Storm{29.5, -94.5, 4, 120, QStringLiteral("BETA"), {}, {}}};
    const std::vector<Signal> storms = rankedSignals(st);
    ASSERT_EQ(storms.size(), 1u);
    EXPECT_EQ(storms[0].title, "Storm ALBA threatens energy infra");
    EXPECT_EQ(storms[0].score, 74);
}

TEST(WorldMapSignals, AtMostNineHighestFirst) {
    WorldMapData d;
    // Each ratio is beyond 0.12 in size, so all of the badges raise a candidate, and the signs
    // alternate to show that longs and shorts are ranked together. The array needs an entry for
    // each badge, since the loop below runs to the size of cotBadges.
    const double nets[] = {0.2, -0.25, 0.3, -0.35, 0.4, -0.45, 0.13, -0.14};
    for (size_t i = 0; i < d.cotBadges.size(); ++i) {
        d.cotBadges[i].hasData = true;
        d.cotBadges[i].netRatio = nets[i];
    }
    d.eventSeverity.insert("RU", 0.9);
    d.chokepointVesselCount = 1000;
    d.ratesLoaded = true;
    d.us10y5dChangeBps = 20;
    d.spaceWxLoaded = true;
    d.kpIndex = 6;
    const std::vector<Signal> list = rankedSignals(d);
    ASSERT_EQ(list.size(), kMaxSignals) << "twelve candidates, nine shown";
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_GE(list[i - 1].score, list[i].score);
    EXPECT_EQ(list.front().score, 90) << "ZW net-short 0.45";
    // This is the yield signal: 24 + 2 x 20 = 64, in step with the 40 and 48 of the yield table.
    // It has to rank among the nine for find to return it.
    EXPECT_EQ(find(list, "ZN")->score, 64);
}

// AlertBook keeps two things apart: the toasts on show, which are few and expire, and the keys
// that have fired, which stay. The cases below check the rules first and then how these two part
// ways.
TEST(WorldMapAlerts, RulesKeysToastsAndExpiry) {
    // The book is handed the time with each call, so the test can step past a toast's life without
    // waiting.
    constexpr qint64 now = 1750000000000;
    AlertBook book;
    WorldMapData d;
    // The last number of a quake is what its key is made of, as in eq:11. The pair also sets the
    // limit: 6.0 raises an alert, 5.9 does not.
    d.quakes = {Quake{0, 0, 5.9, 11}, Quake{0, 0, 6.0, 12}};
    d.storms = {Storm{0, 0, 3, 90, QString(), {}, {}}, Storm{0, 0, 4, 120, QString(), {}, {}}};
    book.evaluate(d, now);
    ASSERT_EQ(book.toasts().size(), 2u);
    EXPECT_EQ(book.toasts()[0].title, "M6.0 earthquake");
    EXPECT_EQ(book.toasts()[0].detail, "major seismic event");
    EXPECT_TRUE(book.toasts()[0].ticker.isEmpty());
    EXPECT_FALSE(book.fired("eq:11"));
    // The toast shows the category of the first nameless storm, 3, because the second one finds
    // the key already fired and adds nothing, though it is a 4.
    EXPECT_EQ(book.toasts()[1].title, "Storm \u00B7 cat 3");
    EXPECT_TRUE(book.fired("st:Storm")) << "the second nameless storm has the same key";
    EXPECT_EQ(book.toasts()[1].ticker, "CL");

    // An index fires once whatever it does later.
    WorldMapData ix;
    // One quote of the three may fire. DAX falls further than SPX but has its last flag off, and
    // GOLD moves 5% but is not of the EQUITY kind.
    ix.indexQuotes = {{"SPX", "", "EQUITY", "", 5000, -0.025, true},
                      {"DAX", "", "EQUITY", "", 5000, -0.03, false},
                      {"GOLD", "", "COMMODITY", "", 2000, 0.05, true}};
    AlertBook indexBook;
    indexBook.evaluate(ix, now);
    ASSERT_EQ(indexBook.toasts().size(), 1u);
    EXPECT_EQ(indexBook.toasts()[0].title, "SPX -2.5%");
    EXPECT_EQ(indexBook.toasts()[0].color, 0xFFEF4444u);
    EXPECT_EQ(indexBook.toasts()[0].ticker, "SPX");
    // The move swings from -2.5% to +3%, large enough in size to count again, but the key does not
    // tell a rise from a fall.
    ix.indexQuotes[0].changePct = 0.03;
    indexBook.evaluate(ix, now);
    EXPECT_EQ(indexBook.toasts().size(), 1u);

    // A null title marks a row that must stay silent. 12 basis points either way are enough and
    // 11.9 are not, a higher bar than the 8 of the ranked signals. The NaN row is a change no
    // reply has given, and the last row shows that a big move counts for nothing until the rates
    // are loaded.
    const struct {
        bool loaded;
        double bps;
        const char* title;
        uint32_t color;
    } yields[] = {{true, 12, "US 10Y +12bp", 0xFFEF4444},
                  {true, -12, "US 10Y -12bp", 0xFF3B82F6},
                  {true, 11.9, nullptr, 0},
                  {true, std::numeric_limits<double>::quiet_NaN(), nullptr, 0},
                  {false, 30, nullptr, 0}};
    for (const auto& y : yields) {
        WorldMapData r;
        r.ratesLoaded = y.loaded;
        r.us10y5dChangeBps = y.bps;
        // Each row needs a fresh book: in a shared one a key fired by an earlier row could silence
        // a later one.
        AlertBook b;
        b.evaluate(r, now);
        ASSERT_EQ(b.toasts().size(), y.title ? 1u : 0u) << y.bps;
        if (y.title) {
            EXPECT_EQ(b.toasts()[0].title, QLatin1String(y.title));
            EXPECT_EQ(b.toasts()[0].color, y.color);
            EXPECT_EQ(b.toasts()[0].ticker, "ZN");
        }
    }

    WorldMapData ge;
    ge.eventSeverity.insert("IR", 0.85);
    // 0.849 would round to the same 85% in a title, so this row shows that the raw figure is
    // compared with the limit and not the rounded one.
    ge.eventSeverity.insert("FR", 0.849);
    AlertBook geBook;
    geBook.evaluate(ge, now);
    ASSERT_EQ(geBook.toasts().size(), 1u);
    EXPECT_EQ(geBook.toasts()[0].title, "IR geopolitical risk 85%");
    EXPECT_TRUE(geBook.toasts()[0].ticker.isEmpty());
    EXPECT_EQ(geBook.toasts()[0].detail, "geopolitical alert");

    // Seven in one run leave the last five.
    WorldMapData many;
    for (int i = 0; i < 7; ++i)
        many.quakes.push_back(Quake{0, 0, 6.5, 100 + i});
    // Quakes 100 to 106 all fire in order and the oldest toasts make room, so 102 to 106 remain.
    AlertBook crowded;
    crowded.evaluate(many, now);
    ASSERT_EQ(crowded.toasts().size(), kMaxToasts);
    EXPECT_TRUE(crowded.fired("eq:100")) << "the first two fired, and never showed";
    EXPECT_EQ(crowded.toasts().front().title, "M6.5 earthquake");

    // A toast lasts 20 s; the keys stay fired after it went.
    AlertBook timed;
    WorldMapData one;
    one.quakes = {Quake{0, 0, 7.0, 5}};
    timed.evaluate(one, now);
    // The end of the life is inclusive: at exactly kToastLifeMs the toast is still there, one
    // millisecond later it is gone.
    timed.expire(now + kToastLifeMs);
    EXPECT_EQ(timed.toasts().size(), 1u);
    timed.expire(now + kToastLifeMs + 1);
    EXPECT_TRUE(timed.toasts().empty());
    // By now the first toast has expired, so the list can stay empty only because the key is
    // remembered on its own.
    timed.evaluate(one, now + 30000);
    EXPECT_TRUE(timed.toasts().empty()) << "a key fires once for the life of the map";
}

TEST(WorldMapBrief, EmptyFeedsImplicationsAndThresholds) {
    const MacroBrief empty = macroBrief(WorldMapData());
    // 182 is the height of a card without implications; the fuller card further down adds to it.
    EXPECT_FLOAT_EQ(empty.height(), 182.0f);
    ASSERT_EQ(empty.rows.size(), 9u);
    // Rows are looked up by label, so the tests do not depend on their order. The row is returned
    // by value because callers pass a temporary brief, and a label that is not found gives an
    // empty row, which fails the comparison instead of crashing. qstrcmp compares the text, where
    // == would compare the two pointers.
    const auto row = [](const MacroBrief& b, const char* label) {
        for (const BriefRow& r : b.rows)
            if (qstrcmp(r.label, label) == 0)
                return r;
        return BriefRow{"", {}, 0};
    };
    EXPECT_EQ(row(empty, "RISK").value, "warming up");
    EXPECT_EQ(row(empty, "POSITIONING").value, "warming up");
    EXPECT_EQ(row(empty, "RATES").value, "warming up") << "no yield has been reported yet";
    // An empty storm list is a reading in itself, so the row says quiet where the others say they
    // are warming up.
    EXPECT_EQ(row(empty, "STORMS").value, "quiet");
    EXPECT_EQ(row(empty, "STORMS").color, 0xFF80868Eu);
    // Figures no reply has given read the missing mark, never readings of 0: the card said
    // "NG $0.00 · EU gas 0%", "CO2 0 +0.0 · Kp 0.0" and a largest quake of M0.0 among none.
    EXPECT_EQ(row(empty, "SEISMIC").value, "0 quakes \u00B7 max M\u2014");
    EXPECT_EQ(row(empty, "CLIMATE").value, "CO2 \u2014 \u2014 \u00B7 ENSO \u2014 \u00B7 Kp \u2014");
    EXPECT_EQ(row(empty, "ENERGY").value, "NG $\u2014 \u00B7 EU gas \u2014%");
    EXPECT_EQ(row(empty, "MARITIME").value, "0 vessels \u00B7 0 near chokepoints");

    WorldMapData d;
    // ratesLoaded is not set here: the row appears as soon as the figures themselves are there.
    // Both are rounded for display, 4.123 to 4.12 and -6.4 to -6.
    d.us10yPct = 4.123;
    d.us10y5dChangeBps = -6.4;
    EXPECT_EQ(row(macroBrief(d), "RATES").value, "10Y 4.12%  -6bp/5d");
    // Replies that carry part of a figure set: the parts they lack stay missing, not 0.
    const struct {
        const char* label;
        ParseResult (*feed)(WorldMapData&, const QByteArray&);
        const char* reply;
        const char* shown;
    } partial[] = {
        {"RATES", feeds::rates, R"({"us":{"yld_10y_pct":4.2}})", "10Y 4.20%  \u2014bp/5d"},
        {"ENERGY", feeds::gas, R"({"eu_agsi":{"eu_full_pct":71.3},"us":{"ng_henryhub_usd_mmbtu":null}})",
         "NG $\u2014 \u00B7 EU gas 71%"},
        {"CLIMATE", feeds::co2, R"({"state":{"ppm":424.6,"yoy_delta":"n/a"}})",
         "CO2 425 \u2014 \u00B7 ENSO \u2014 \u00B7 Kp \u2014"},
        {"CLIMATE", feeds::spaceWeather, R"({"current_kp":0})", "CO2 \u2014 \u2014 \u00B7 ENSO \u2014 \u00B7 Kp 0.0"},
    };
    // Each reply goes through the real parser into fresh data, so the whole path from JSON to card
    // text is tested. An absent field, a null and a string such as n/a all end as the missing
    // mark, while a Kp of 0 is a true reading and shows as 0.0.
    for (const auto& c : partial) {
        WorldMapData fed;
        c.feed(fed, c.reply);
        EXPECT_EQ(row(macroBrief(fed), c.label).value.toStdString(), QString::fromUtf8(c.shown).toStdString()) << c.reply;
    }

    // Four implications at once show the first three: the geomagnetic one is dropped.
    d.fabs = {site(24.0, 120.9, "Hsinchu")};
    // Both quakes lie within reach of the fab, but the implication names the 6.1 one.
    d.quakes = {Quake{24.5, 121.0, 6.1, 0}, Quake{24.2, 121.0, 4.9, 0}};
    d.eventSeverity.insert("TW", 0.65);
    d.countryEtf.insert("TW", "EWT");
    d.refineries = {site(29.7, -95.0, "Baytown")};
    d.storms = {Storm{29.0, -94.0, 3, 100, QString(), {}, {}}};
    d.kpIndex = 6;
    const MacroBrief four = macroBrief(d);
    ASSERT_EQ(four.implications.size(), 3u);
    EXPECT_EQ(four.implications[0].text, "M6.1 quake near Hsinchu fabs");
    EXPECT_EQ(four.implications[0].ticker, "SOXX");
    EXPECT_EQ(four.implications[1].text, "TW geopolitical risk 65%") << "0.65 is enough";
    EXPECT_EQ(four.implications[1].ticker, "EWT");
    EXPECT_EQ(four.implications[2].text, "Storm system near energy infra");
    // Three implications add 48, 16 for each, on top of 190. The empty card's 182 is 8 less, so
    // having any implications at all costs those 8 too.
    EXPECT_FLOAT_EQ(four.height(), 190.0f + 48.0f);
    EXPECT_TRUE(row(four, "SEISMIC").value.endsWith("2 near fabs")) << "the 4.9 quake counts too";

    // The insert replaces TW's earlier severity. With the geopolitical line gone there are again
    // only three implications, so the geomagnetic one moves up into the last place.
    d.eventSeverity.insert("TW", 0.649);
    const MacroBrief below = macroBrief(d);
    for (const BriefImplication& i : below.implications)
        EXPECT_FALSE(i.text.contains("geopolitical")) << "0.649 raises nothing";
    EXPECT_TRUE(below.implications.back().text.startsWith("Geomagnetic storm Kp 6.0"));

    WorldMapData hot;
    // A severity of exactly 0.5 already counts a country as hot, and four of them turn the row to
    // the short colour.
    for (const char* c : {"AA", "BB", "CC", "DD"})
        hot.eventSeverity.insert(c, 0.5);
    EXPECT_EQ(row(macroBrief(hot), "RISK").color, kShort.rgba());
    EXPECT_TRUE(row(macroBrief(hot), "RISK").value.endsWith("(4 hot)"));
}

TEST(WorldMapHud, ItemsShowWhenTheirFiguresArrive) {
    WorldMapData d;
    d.ensoLoaded = true;
    d.ensoLabel = "La Nina";
    d.ensoOni = -0.8;
    EXPECT_FALSE(hudShown(d)) << "ENSO alone does not bring the strip up";
    d.ratesLoaded = true;
    // us10yPct is left at its initial NaN on purpose, to show that each item of the strip depends
    // on its own figure.
    d.us10y5dChangeBps = -12;
    ASSERT_TRUE(hudShown(d));
    std::vector<HudItem> items = hudItems(d);
    ASSERT_EQ(items.size(), 2u) << "a NaN yield hides US 10Y, not the 5-day change";
    EXPECT_EQ(items[0].value, "-12bp");
    // The colour follows the sign of the yield's change, so a fall takes the short colour here,
    // although the ranked signals give a falling yield the direction +1.
    EXPECT_EQ(items[0].color, kShort.rgba());
    EXPECT_EQ(items[1].label, "ENSO");
    EXPECT_EQ(items[1].color, 0xFF8AC8FFu);
    // No change counts as not falling and takes the long colour; there is no neutral one for this
    // item.
    d.us10y5dChangeBps = 0;
    EXPECT_EQ(hudItems(d)[0].color, kLong.rgba());
    // Only the label changes while ensoOni stays at -0.8, so the colour is seen to come from the
    // label and not from the index.
    d.ensoLabel = "El Nino";
    EXPECT_EQ(hudItems(d)[1].color, 0xFFFF9A6Au);
    d.ensoLabel = "Neutral";
    EXPECT_EQ(hudItems(d)[1].color, kTextPrimary.rgba());
    // 4.0 and 5.0 each belong to the higher band that starts there; 3.7 is still in the calm one.
    const struct {
        double kp;
        uint32_t color;
    } kps[] = {{4.0, kAccent.rgba()}, {5.0, 0xFFFF6A6A}, {3.7, 0xFFB0C0FF}};
    for (const auto& k : kps) {
        WorldMapData x;
        x.spaceWxLoaded = true;
        x.kpIndex = k.kp;
        // Kp is the last item of the strip, which is why back() finds it.
        EXPECT_EQ(hudItems(x).back().color, k.color) << k.kp;
    }
}

TEST(WorldMapSearch, TrimCaseCountriesFirstAndAtMostEight) {
    const Basemap b = loadBasemap();
    // Blanks trim to an empty query, which every name contains, so without a check of its own it
    // would fill the list with places nobody asked for.
    const std::vector<SearchResult> none = searchPlaces("   ", b.countries, b.countryCenters);
    EXPECT_TRUE(none.empty());
    const std::vector<SearchResult> japan = searchPlaces("  jAPan ", b.countries, b.countryCenters);
    ASSERT_FALSE(japan.empty());
    EXPECT_EQ(japan[0].title, "Japan");
    EXPECT_EQ(japan[0].detail, "country");
    EXPECT_GE(japan[0].countryIndex, 0);
    // "Mex" names a country and an exchange's name and city: the country leads.
    const std::vector<SearchResult> mex = searchPlaces("mex", b.countries, b.countryCenters);
    ASSERT_GE(mex.size(), 2u);
    EXPECT_EQ(mex[0].title, "Mexico");
    // An exchange is titled by its city and has its own name as the detail. Its countryIndex is
    // -1, so that index must be tested before it is used on the countries.
    EXPECT_EQ(mex.back().title, "Mexico City");
    EXPECT_EQ(mex.back().detail, "Bolsa Mexicana de Valores");
    EXPECT_EQ(mex.back().countryIndex, -1);
    // A single common letter matches far more countries than fit, so the list is full before an
    // exchange gets a place.
    const std::vector<SearchResult> many = searchPlaces("a", b.countries, b.countryCenters);
    EXPECT_EQ(many.size(), kMaxSearchResults);
    for (const SearchResult& r : many)
        EXPECT_GE(r.countryIndex, 0) << "countries come first";
    const std::vector<SearchResult> city = searchPlaces("zurich", b.countries, b.countryCenters);
    ASSERT_EQ(city.size(), 1u);
    EXPECT_EQ(city[0].detail, "SIX Swiss Exchange");
    EXPECT_NEAR(city[0].lat, 47.3667, 1e-9);
}

// Names are found as a keyboard without accents types them, and the other way round: the
// trader who types "cote" finds Côte d'Ivoire, "São Paulo" finds the exchange's "Sao Paulo".
TEST(WorldMapSearch, AccentsNeitherHideNorBlockAName) {
    const Basemap b = loadBasemap();
    const struct {
        const char* query;
        const char* title;
    } cases[] = {
        {"cote d'ivoire", "Côte d'Ivoire"}, {"CÔTE", "Côte d'Ivoire"},   {"curacao", "Curaçao"},
        {"sao tome", "São Tomé and Principe"}, {"aland", "Åland"},        {"São Paulo", "Sao Paulo"},
        {"zürich", "Zurich"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const std::vector<SearchResult> found = searchPlaces(QString::fromUtf8(c.query), b.countries, b.countryCenters);
        // The title may stand anywhere in the results: what counts here is that the accents do not
        // keep it out, not how it ranks.
        EXPECT_TRUE(std::any_of(found.cbegin(), found.cend(),
                                [&](const SearchResult& r) { return r.title == QString::fromUtf8(c.title); }))
            << (found.empty() ? std::string("nothing") : found.front().title.toStdString());
    }
}

TEST(WorldMapSearch, CountryAtIsEvenOddOverEveryRingAndTheFlightTurnsTheShortWay) {
    const Basemap b = loadBasemap();
    // Longitude comes first here, as in countryAt, the reverse of the latitude-first order of
    // sites, quakes and storms. A point in no country gives an empty code.
    const auto code = [&](double lon, double lat) {
        const int i = countryAt(b.countries, lon, lat);
        return i < 0 ? QString() : b.countries[size_t(i)].iso2;
    };
    EXPECT_EQ(code(24, -30), "ZA");
    EXPECT_EQ(code(28.25, -29.55), "LS") << "Lesotho, not the South African ring around it";
    EXPECT_EQ(code(178.5, -17.8), "FJ");
    EXPECT_EQ(code(-179.9, -16.8), "FJ") << "the piece of Fiji cut at the antimeridian";
    EXPECT_EQ(code(179.0, 66.5), "RU");
    EXPECT_EQ(code(-175.0, 66.5), "RU") << "Chukotka's piece west of the antimeridian";
    EXPECT_TRUE(code(-30, 30).isEmpty()) << "the Atlantic";
    EXPECT_TRUE(code(1e9, 1e9).isEmpty()) << "a pixel off the globe";

    // A hole inside a ring of the same country: even-odd leaves it out.
    Country donut;
    donut.iso2 = "DN";
    // The rings are left open, without repeating their first point. From (5, 5) a ray to the right
    // crosses the inner ring at 7 and the outer one at 10, two crossings and so outside; from (1,
    // 1) it leaves through an odd number and is inside.
    donut.rings = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{3, 3}, {3, 7}, {7, 7}, {7, 3}}};
    // The bounding box is filled by hand because this country does not come from loadBasemap.
    donut.minLon = donut.minLat = 0;
    donut.maxLon = donut.maxLat = 10;
    EXPECT_EQ(countryAt({donut}, 1, 1), 0);
    EXPECT_EQ(countryAt({donut}, 5, 5), -1);

    // The target is not brought back into -180 to 180: 190 is the same meridian as -170, but
    // easing straight from 170 to 190 covers 20 degrees, where going to -170 would sweep 340 the
    // other way.
    EXPECT_DOUBLE_EQ(flyTargetLongitude(170, -170), 190) << "20 degrees east through the antimeridian";
    EXPECT_DOUBLE_EQ(flyTargetLongitude(-170, 170), -190);
    EXPECT_DOUBLE_EQ(flyTargetLongitude(0, 90), 90);
    // The fixed ends make the flight start exactly where the camera is and stop exactly on its
    // target, and the middle of the time is the middle of the way.
    EXPECT_DOUBLE_EQ(flyEase(0), 0);
    EXPECT_DOUBLE_EQ(flyEase(0.5), 0.5);
    EXPECT_DOUBLE_EQ(flyEase(1), 1);

    // The code's case does not matter, but it must be the two-letter one: us is found and USA is
    // not. A country's own index stands before the currency pair, and a code with nothing to offer
    // gives an empty list.
    const struct {
        const char* iso;
        QStringList instruments;
    } lists[] = {{"us", {"SPX", "NDX", "US10Y", "DXY", "VIX"}},
                 {"IT", {"EURUSD"}},
                 {"HR", {}},
                 {"DE", {"DAX", "EURUSD"}},
                 {"USA", {}}};
    for (const auto& l : lists)
        EXPECT_EQ(countryInstruments(QLatin1String(l.iso)), l.instruments) << l.iso;
}

TEST(WorldMapPaint, WrapsAnUnbrokenWordCharacterByCharacterAndKeepsTheLineCount) {
    QString word;
    // The word is grown by measured width and not by a count of letters, so the test holds with
    // whatever font is present. At just over 400 it is too wide for one line of 272 and fits in
    // two, below the three allowed.
    while (textWidth(word, 9.5f) < 400)
        word += QLatin1Char('W');
    const QStringList lines = wrapText(word, 272, 3, 9.5f);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_LE(textWidth(lines[0], 9.5f), 272);
    EXPECT_GT(textWidth(lines[0] + QLatin1Char('W'), 9.5f), 272) << "as much as fits";
    // Joining the lines gives the word back, so the break adds no hyphen and loses no letter.
    EXPECT_EQ(lines.join(QString()), word);
    const QStringList words = wrapText(QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa "
                                                      "lambda mu nu xi omicron pi rho sigma tau upsilon phi chi psi "
                                                      "omega alpha beta gamma delta epsilon zeta eta theta"),
                                       272, 4, 9.5f);
    EXPECT_EQ(words.size(), 4) << "what is left after the fourth line is dropped";
    for (const QString& l : words) {
        EXPECT_LE(textWidth(l, 9.5f), 272);
        // The blank at a break belongs to neither line, otherwise wrapped text would look
        // indented.
        EXPECT_FALSE(l.startsWith(QLatin1Char(' ')));
    }
    EXPECT_EQ(countdownText(45), "45m");
    // The argument is in minutes: 125 is 2 x 60 + 5, and the 5 is padded to two digits once hours
    // are shown.
    EXPECT_EQ(countdownText(125), "2h05m");
    // Hours are not turned into days: 3870 is 64 x 60 + 30.
    EXPECT_EQ(countdownText(3870), "64h30m");
}
