// The shipped geography: both resolutions load from the program's resources, a missing
// detailed file falls back to the coarse one, the globe's level of detail has its hysteresis,
// and every country ring stays on its side of the antimeridian.
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>

#include "core/Translation.h"
#include "panels/world_map/WorldBasemap.h"
#include "panels/world_map/WorldChoropleth.h"
#include "panels/world_map/WorldMapSearch.h"

using namespace quorvane::worldmap;

TEST(WorldBasemap, BothResolutionsLoadAndAMissingDetailedFileFallsBack) {
    const Basemap shipped = loadBasemap();
    EXPECT_GT(shipped.countries.size(), 230u);
    EXPECT_EQ(shipped.countriesCoarse.size(), 177u);
    EXPECT_TRUE(shipped.countryCenters.contains("IR"));
    EXPECT_TRUE(shipped.countryCenters.contains("XK")) << "Kosovo by hand";
    const QPointF ir = shipped.countryCenters.value("IR");
    EXPECT_NEAR(ir.x(), 53.7, 2.0);
    EXPECT_NEAR(ir.y(), 32.4, 2.0);

    QTemporaryDir dir;
    const QString missing = dir.filePath("none.json");
    const Basemap fallback = loadBasemap(missing);
    EXPECT_EQ(fallback.countries.size(), 177u) << "the coarse file fills the detailed list";
    EXPECT_EQ(fallback.countriesCoarse.size(), 177u);
    const Basemap nothing = loadBasemap(missing, missing);
    EXPECT_TRUE(nothing.countries.empty());
    EXPECT_TRUE(nothing.countriesCoarse.empty());
    EXPECT_TRUE(nothing.countryCenters.isEmpty());

    // Every ring of the shipped files stays on one side: no step jumps more than 180 degrees.
    for (const auto* list : {&shipped.countries, &shipped.countriesCoarse})
        for (const Country& c : *list)
            for (const auto& ring : c.rings)
                for (size_t i = 1; i < ring.size(); ++i)
                    ASSERT_LE(std::fabs(ring[i].first - ring[i - 1].first), 180.0) << c.iso2.toStdString();
}

TEST(WorldBasemap, ParseKeepsRingsOfTwoOrMorePointsAndTheirBox) {
    QTemporaryDir dir;
    const QString path = dir.filePath("b.json");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"countries":[{"iso2":"aa","name":"A","rings":[[[1,2],[3,4],[5]],[[9,9]]]},
        {"iso2":"BB","rings":[[[0,0]]]},{"name":"C","rings":[[[-10,-5],[10,5]]]}]})");
    f.close();
    std::vector<Country> out;
    parseBasemap(path, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].rings.size(), 1u);
    EXPECT_EQ(out[0].minLon, 1);
    // The box covers every point read, the dropped one-point ring's too.
    EXPECT_EQ(out[0].maxLat, 9);
    EXPECT_TRUE(out[1].iso2.isEmpty());
}

// A country is placed (by the feeds, the search, the arcs) at its centre: that point lies on the
// country for every country shipped, those split at the antimeridian and the crescents included,
// and a second row under a code already seen does not move the first one's centre.
TEST(WorldBasemap, EveryCountrysCentreLiesInsideItsOwnOutline) {
    const Basemap shipped = loadBasemap();
    QSet<QString> seen;
    for (const Country& c : shipped.countries) {
        const QString code = c.iso2.toUpper();
        if (code.isEmpty() || seen.contains(code))
            continue;
        seen.insert(code);
        ASSERT_TRUE(shipped.countryCenters.contains(code)) << code.toStdString();
        const QPointF centre = shipped.countryCenters.value(code);
        EXPECT_EQ(countryAt({c}, centre.x(), centre.y()), 0)
            << code.toStdString() << " at " << centre.x() << ", " << centre.y();
    }
    const struct {
        const char* code;
        double minLon, maxLon, minLat, maxLat;
    } places[] = {
        {"US", -125, -67, 25, 49},   {"RU", 30, 180, 45, 75},      {"AU", 113, 154, -39, -11},
        {"NZ", 166, 179, -47, -34},  {"FJ", 177, 180, -19, -16},   {"CA", -140, -55, 45, 75},
        {"KI", -180, 180, -12, 5},
    };
    for (const auto& p : places) {
        const QPointF c = shipped.countryCenters.value(QLatin1String(p.code));
        EXPECT_TRUE(c.x() >= p.minLon && c.x() <= p.maxLon && c.y() >= p.minLat && c.y() <= p.maxLat)
            << p.code << " at " << c.x() << ", " << c.y();
    }
}

// A country's name is written on the country: every row's label point lies inside its own outline
// (a box's middle would write "United States" on the Bay of Biscay and "Russia" on the North Sea),
// the first row of a code is written at that code's centre, and a territory under a code already
// seen keeps its own place.
TEST(WorldBasemap, EveryNameIsWrittenOnItsOwnCountry) {
    const Basemap shipped = loadBasemap();
    ASSERT_EQ(shipped.labelPoints.size(), shipped.countries.size());
    QSet<QString> seen;
    for (size_t i = 0; i < shipped.countries.size(); ++i) {
        const Country& c = shipped.countries[i];
        const std::optional<QPointF>& at = shipped.labelPoints[i];
        if (!at)
            continue;
        EXPECT_EQ(countryAt({c}, at->x(), at->y()), 0)
            << c.name.toStdString() << " written at " << at->x() << ", " << at->y();
        const QString code = c.iso2.toUpper();
        if (!code.isEmpty() && !seen.contains(code)) {
            seen.insert(code);
            EXPECT_EQ(*at, shipped.countryCenters.value(code)) << code.toStdString();
        }
    }
    const struct {
        const char* code;
        double minLon, maxLon, minLat, maxLat;
    } places[] = {{"US", -125, -67, 25, 49}, {"RU", 30, 180, 45, 75}, {"AU", 113, 154, -39, -11}};
    for (const auto& p : places)
        for (size_t i = 0; i < shipped.countries.size(); ++i)
            if (shipped.countries[i].iso2.toUpper() == QLatin1String(p.code) && shipped.labelPoints[i]) {
                const QPointF at = *shipped.labelPoints[i];
                EXPECT_TRUE(at.x() >= p.minLon && at.x() <= p.maxLon && at.y() >= p.minLat && at.y() <= p.maxLat)
                    << p.code << " written at " << at.x() << ", " << at.y();
                break;
            }
}

// The map names every country it ships in the trader's language: each name has its row in every
// language, and in the languages of other scripts the row is never the English copied.
TEST(WorldBasemap, EveryCountryHasItsNameInEveryLanguage) {
    const Basemap shipped = loadBasemap();
    ASSERT_FALSE(shipped.countries.empty());
    for (int i = 1; i < quorvane::kLocaleCount; ++i) {
        const QString code = QString::fromLatin1(quorvane::kLocales[i].code);
        quorvane::setCurrentLocale(code);
        const bool otherScript = code == QLatin1String("zh") || code == QLatin1String("ja") ||
                                 code == QLatin1String("ko") || code == QLatin1String("ar");
        for (const Country& c : shipped.countries) {
            const QString row = quorvane::trProbe(quorvane::countrySenseKey(c.name));
            EXPECT_FALSE(row.isEmpty()) << code.toStdString() << ": " << c.name.toStdString();
            if (otherScript)
                EXPECT_NE(row, c.name) << code.toStdString() << ": " << c.name.toStdString();
        }
    }
    quorvane::setCurrentLocale(QStringLiteral("en"));
}

// The shipped outlines hold no null coordinate (Fiji's read as latitude 0, a sliver to the
// equator; Antarctica's coarse ring was closed over the north pole), and the reader refuses
// a null, a string or a point off the sphere rather than reading it as 0.
TEST(WorldBasemap, NoCoordinateIsReadFromANullOrOffTheSphere) {
    const Basemap shipped = loadBasemap();
    for (const auto* list : {&shipped.countries, &shipped.countriesCoarse})
        for (const Country& c : *list) {
            for (const auto& ring : c.rings)
                for (const auto& [lon, lat] : ring) {
                    ASSERT_TRUE(std::isfinite(lon) && std::isfinite(lat));
                    if (c.iso2 == "FJ")
                        ASSERT_LT(lat, -12.0) << "Fiji lies south of 12 S";
                    if (c.iso2 == "AQ")
                        ASSERT_LT(lat, -50.0) << "Antarctica closes over the south pole";
                }
        }

    QTemporaryDir dir;
    const QString path = dir.filePath("n.json");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"countries":[{"iso2":"NN","rings":[[[180,null],[180,-16.5],[179,-16.6],["x",-16],[179,-17],
        [181,-17],[179.5,95],[180,-17]]]}]})");
    f.close();
    std::vector<Country> out;
    parseBasemap(path, out);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].rings.size(), 1u);
    EXPECT_EQ(out[0].rings[0].size(), 4u) << "the null, the string and the two off the sphere are refused";
    EXPECT_EQ(out[0].maxLat, -16.5);
    EXPECT_EQ(out[0].maxLon, 180);
}

TEST(WorldBasemap, GlobeDetailHysteresis) {
    const struct {
        double zoom;
        bool previous, detail;
    } cases[] = {{2.0, false, false}, {2.3, false, true},  {2.0, true, true}, {1.8, true, true},
                 {1.79, true, false}, {2.2, false, false}, {14, false, true}, {0.6, true, false}};
    for (const auto& c : cases)
        EXPECT_EQ(globeDetailFor(c.zoom, c.previous), c.detail) << c.zoom << " " << c.previous;
}

TEST(WorldChoropleth, FillsByMode) {
    WorldMapData d;
    d.eventSeverity.insert("A", 0.1);
    d.eventSeverity.insert("B", 0.4);
    d.eventSeverity.insert("C", 1.0);
    d.eventSeverity.insert("N", -1);
    const QHash<QString, double> none;
    EXPECT_EQ(countryFill(0, "A", none, d, false), 0xF11A1C20u) << "land base at alpha 241";
    const uint32_t half = countryFill(0, "B", none, d, false);
    const double g = (0.4 - 0.18) / 0.44;
    EXPECT_EQ((half >> 16) & 0xFF, uint32_t(26 + (120 - 26) * g));
    EXPECT_EQ((half >> 8) & 0xFF, uint32_t(28 + (52 - 28) * g));
    EXPECT_EQ(half >> 24, uint32_t(std::floor(240 + 15 * 0.4)));
    EXPECT_EQ(countryFill(0, "C", none, d, false), 0xFFEF4444u);
    EXPECT_EQ(countryFill(0, "N", none, d, true), neutralFill(true));
    EXPECT_EQ(countryFill(0, "Z", none, d, false), 0xF01A1C20u);

    d.indexQuotes = {{"SPX", "", "", "", 100, 0.015, true},
                     {"DAX", "", "", "", 100, 0.05, true},
                     {"CAC", "", "", "", 100, 0.001, true},
                     {"SMI", "", "", "", 100, 0.05, false}};
    const QHash<QString, double> equity = choroplethValues(1, d);
    EXPECT_DOUBLE_EQ(equity.value("US"), 0.5);
    EXPECT_FALSE(equity.contains("CH")) << "a quote without its flag is ignored";
    const uint32_t us = countryFill(1, "US", equity, d, false);
    EXPECT_EQ(us >> 24, 247u);
    const double e = (0.5 - 0.06) / 0.94;
    EXPECT_EQ((us >> 16) & 0xFF, uint32_t(26 + (59 - 26) * e));
    EXPECT_EQ(countryFill(1, "DE", equity, d, false), 0xFF3B82F6u);
    EXPECT_EQ(countryFill(1, "FR", equity, d, false), neutralFill(false)) << "below 0.06 reads as neutral";
    EXPECT_EQ(countryFill(1, "JP", equity, d, false), neutralFill(false));

    d.fxStrength.insert("EUR", -0.01);
    const QHash<QString, double> fx = choroplethValues(2, d);
    EXPECT_EQ(fx.size(), 20) << "every euro country";
    EXPECT_EQ(countryFill(2, "GR", fx, d, false), countryFill(2, "DE", fx, d, false));
    EXPECT_EQ(countryFill(2, "DE", fx, d, false), 0xFFEF4444u);

    const struct { int in, out; } modes[] = {{5, 2}, {-1, 0}, {1, 1}};
    for (const auto& m : modes)
        EXPECT_EQ(clampChoroplethMode(m.in), m.out);
    // The scale's ramp: the first risk cell is the land base, the last (236, 67, 67).
    EXPECT_EQ(riskRampColor(0.5 / 64, false), 0xFF1A1C20u);
    EXPECT_EQ(riskRampColor(63.5 / 64, false), 0xFFEC4343u);
}
