// The world map as a desk tool, by pixels and by the rows its painters leave, at a pinned
// instant: night where the sun is down, trade-flow arcs, the facility under a click, the brief,
// the country drawer, the sessions panel's merged rows, and the whole map with every pass on
// in both themes, written for a person to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include <memory>

#include "LocaleScope.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/skia_text.h"
#include "panels/world_map/tests/MapInputKit.h"
#include "panels/world_map/MapProjection.h"
#include "panels/world_map/tests/MapServiceKit.h"
#include "shell/SymbolBus.h"
#include "KeptPictures.h"

using namespace quorvane;
using namespace quorvane::maptest;

namespace {

constexpr qint64 kEquinoxNoonMs = 1742472000000; // 2025-03-20 12:00 UTC

// Kept for a look in QUORVANE_TEST_PNG_DIR when it is set, else not saved.
QString deskShot(const QString& name) { return testkit::keptPicturePath(name); }

std::unique_ptr<WorldMapWindow> bareFlatMap(SymbolBus* bus, int w = 1440, int h = 720) {
    return quietMap(bus, kEquinoxNoonMs, false, w, h);
}

QRgb at(const WorldMapWindow& map, const QImage& image, double lon, double lat) {
    float x = 0, y = 0;
    EXPECT_TRUE(map.project(lon, lat, x, y));
    return image.pixel(int(x), int(y));
}

// How many pixels of the rectangle look like `color` more than like grey text.
int inkLike(const QImage& image, int x0, int y0, int x1, int y1, QColor color) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(image.height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(image.width(), x1); ++x) {
            const QColor c = QColor::fromRgb(image.pixel(x, y));
            const int dr = c.red() - color.red(), dg = c.green() - color.green(), db = c.blue() - color.blue();
            if (dr * dr + dg * dg + db * db < 60 * 60 && std::abs(c.red() - c.green()) > 40)
                ++n;
        }
    return n;
}

class WorldMapDayNight : public ::testing::TestWithParam<bool> {
protected:
    void TearDown() override { applyTheme(Theme::Dark); }
};

} // namespace

// At the March equinox at noon UTC the sun stands over 0 E: the far side of the world is at its
// darkest, alpha 175 of the night colour in the dark theme and 59 in the light one, and the
// middle of the day is untouched. The time machine's instant moves the shading with it.
TEST_P(WorldMapDayNight, EquinoxNoonShadesTheFarSide) {
    const bool light = GetParam();
    applyTheme(light ? Theme::Light : Theme::Dark);
    MapService net;
    auto map = bareFlatMap(nullptr);
    const QImage off = map->renderToImage();
    map->setOverlayForTest("daynight", true);
    const QImage on = map->renderToImage();
    on.save(deskShot(light ? "daynight-light.png" : "daynight-dark.png"));
    const int alpha = light ? 59 : 175;
    const QColor night = light ? QColor(0x46, 0x50, 0x68) : QColor(0x02, 0x06, 0x14);
    for (const auto& [lon, lat] : {std::pair(178.5, 1.5), std::pair(-178.5, -10.5), std::pair(175.5, 30.0)}) {
        const QColor o = QColor::fromRgb(at(*map, off, lon, lat));
        const QColor n = QColor::fromRgb(at(*map, on, lon, lat));
        const auto blend = [&](int under, int over) { return (under * (255 - alpha) + over * alpha) / 255.0; };
        EXPECT_NEAR(n.red(), blend(o.red(), night.red()), 2.5) << lon << "," << lat;
        EXPECT_NEAR(n.green(), blend(o.green(), night.green()), 2.5);
        EXPECT_NEAR(n.blue(), blend(o.blue(), night.blue()), 2.5);
    }
    EXPECT_EQ(at(*map, on, 10, 10), at(*map, off, 10, 10)) << "noon stays bright";
    // Twelve hours on in the time machine the shading has turned with the sun.
    map->setTimeMachineForTest(true, kEquinoxNoonMs - 12 * 3600000LL);
    const QImage midnight = map->renderToImage();
    EXPECT_NE(at(*map, midnight, 10, 10), at(*map, off, 10, 10));
    EXPECT_EQ(at(*map, midnight, 178.5, 1.5), at(*map, off, 178.5, 1.5));
}

// A theme switch while the shading is on repaints it in the new theme's night, as a map opened
// in that theme shows it (the shades are worked out once a minute, per theme).
TEST_F(WorldMapDayNight, ThemeSwitchRecoloursTheShading) {
    MapService net;
    applyTheme(Theme::Light);
    auto fresh = bareFlatMap(nullptr);
    fresh->setOverlayForTest("daynight", true);
    const QImage lightShot = fresh->renderToImage();
    applyTheme(Theme::Dark);
    auto map = bareFlatMap(nullptr);
    map->setOverlayForTest("daynight", true);
    const QImage darkShot = map->renderToImage();
    applyTheme(Theme::Light);
    const QImage switched = map->renderToImage();
    for (const auto& [lon, lat] : {std::pair(178.5, 1.5), std::pair(-178.5, -10.5)}) {
        EXPECT_NE(at(*map, darkShot, lon, lat), at(*map, lightShot, lon, lat)) << lon << "," << lat;
        EXPECT_EQ(at(*map, switched, lon, lat), at(*map, lightShot, lon, lat)) << lon << "," << lat;
    }
}

INSTANTIATE_TEST_SUITE_P(BothThemes, WorldMapDayNight, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Light" : "Dark");
                         });

// Flows below 5 % of the largest are not drawn; the facility hit test reaches 7 px on both axes,
// only on the layers shown, and passes over a facility without a ticker.
TEST(WorldMapDesk, TradeFlowsBelowFivePercentAndTheFacilityHitRadius) {
    MapService net;
    auto map = bareFlatMap(nullptr);
    worldmap::WorldMapData& d = map->dataForTest();
    d.tradeFlows = {{-100, 40, 10, 50, 1000}, {-60, -10, 20, 0, 40}, {100, 30, 140, -25, 60}};
    const QImage off = map->renderToImage();
    map->setOverlayForTest("tradeflows", true);
    const QImage on = map->renderToImage();
    const auto changedNearMiddle = [&](const worldmap::TradeFlow& f) {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        map->project(f.fromLon, f.fromLat, x1, y1);
        map->project(f.toLon, f.toLat, x2, y2);
        const float L = std::hypot(x2 - x1, y2 - y1);
        const float cx = (x1 + x2) / 2 - (y2 - y1) / L * 0.18f * L, cy = (y1 + y2) / 2 + (x2 - x1) / L * 0.18f * L;
        const int mx = int(0.25f * x1 + 0.5f * cx + 0.25f * x2), my = int(0.25f * y1 + 0.5f * cy + 0.25f * y2);
        int changed = 0;
        for (int y = my - 3; y <= my + 3; ++y)
            for (int x = mx - 3; x <= mx + 3; ++x)
                changed += on.pixel(x, y) != off.pixel(x, y) ? 1 : 0;
        return changed;
    };
    EXPECT_GT(changedNearMiddle(d.tradeFlows[0]), 0) << "the largest flow";
    EXPECT_EQ(changedNearMiddle(d.tradeFlows[1]), 0) << "4 % of the largest is dropped";
    EXPECT_GT(changedNearMiddle(d.tradeFlows[2]), 0) << "6 % is drawn, faintly";

    d.fabs = {{24.77, 121.0, QStringLiteral("TSMC"), QStringLiteral("Hsinchu")}};
    d.refineries = {{29.7, -95.0, QStringLiteral("Nobody Oil"), QStringLiteral("Baytown")},
                    {29.7, -95.0, QStringLiteral("ExxonMobil"), QStringLiteral("Baytown")}};
    d.lngTerminals.clear();
    d.operatorTicker.insert("TSMC", "TSM");
    d.operatorTicker.insert("ExxonMobil", "XOM");
    float fx = 0, fy = 0, rx = 0, ry = 0;
    map->project(121.0, 24.77, fx, fy);
    map->project(-95.0, 29.7, rx, ry);
    EXPECT_TRUE(map->facilityTickerAt(fx, fy).isEmpty()) << "FABS is off";
    map->setBuiltinLayerForTest(5, true);
    const struct {
        float dx, dy;
        const char* ticker;
    } reach[] = {{0, 0, "TSM"}, {7, 0, "TSM"}, {-7, 7, "TSM"}, {8, 0, ""}, {0, -8, ""}};
    for (const auto& r : reach)
        EXPECT_EQ(map->facilityTickerAt(fx + r.dx, fy + r.dy), QLatin1String(r.ticker)) << r.dx << "," << r.dy;
    EXPECT_TRUE(map->facilityTickerAt(rx, ry).isEmpty()) << "ENERGY is off";
    map->setBuiltinLayerForTest(6, true);
    EXPECT_EQ(map->facilityTickerAt(rx + 3, ry), "XOM") << "a refinery without a ticker does not stop the search";
    EXPECT_TRUE(map->facilityTickerAt(rx + 8, ry).isEmpty());
}

// The brief with nothing fed is 182 px high; its implications leave click rows with their
// tickers. The drawer lists the country's quotes in its own order and a click loads the row.
TEST(WorldMapDesk, BriefAndDrawerRowsAndColours) {
    MapService net;
    SymbolBus bus;
    auto map = bareFlatMap(&bus, 1440, 900);
    map->dataForTest() = worldmap::WorldMapData();
    map->setOverlayForTest("brief", true);
    map->renderToImage();
    EXPECT_FLOAT_EQ(map->briefTop(), 50);
    EXPECT_FLOAT_EQ(map->briefHeight(), 182) << "no implication";
    EXPECT_TRUE(map->briefHits().empty());

    worldmap::WorldMapData& d = map->dataForTest();
    d.eventSeverity.insert("US", 0.9);
    d.countryEtf.insert("US", "SPY");
    d.indexQuotes = {{"VIX", "", "", "", 14.2, 0.05, true},
                     {"SPX", "", "", "", 5000, -0.01, true},
                     {"NDX", "", "", "", 18000, 0.0, false}};
    map->renderToImage();
    EXPECT_FLOAT_EQ(map->briefHeight(), 206);
    ASSERT_EQ(map->briefHits().size(), 1u);
    EXPECT_EQ(map->briefHits()[0].symbol, "SPY");

    // Select the United States by a click on Kansas (the brief, over it, steps aside).
    map->setOverlayForTest("brief", false);
    float x = 0, y = 0;
    ASSERT_TRUE(map->project(-98, 38.5, x, y));
    clickAt(*map, x, y);
    ASSERT_GE(map->selectedCountry(), 0);
    EXPECT_EQ(map->countries()[size_t(map->selectedCountry())].iso2, "US");
    EXPECT_EQ(bus.symbol(), "SPY") << "the country's fund";
    const QImage drawer = map->renderToImage();
    drawer.save(deskShot("drawer-us.png"));
    ASSERT_EQ(map->drawerHits().size(), 2u) << "SPX and VIX, the NDX quote has no price";
    EXPECT_EQ(map->drawerHits()[0].symbol, "SPX");
    EXPECT_EQ(map->drawerHits()[1].symbol, "VIX");
    const auto& vix = map->drawerHits()[1];
    clickAt(*map, 1440 - 150, (vix.top + vix.bottom) / 2);
    EXPECT_EQ(bus.symbol(), "VIX");
    // SPX 0.004 % down writes "0.00%": no fall's red on its row, the colour of no change's side.
    d.indexQuotes[1].changePct = -0.00004;
    const QImage flat = map->renderToImage();
    flat.save(deskShot("drawer-us-flat.png"));
    const auto& spx = map->drawerHits()[0];
    EXPECT_EQ(inkLike(flat, 1440 - 80, int(spx.top), 1440 - 12, int(spx.bottom), kShort), 0);
    EXPECT_GT(inkLike(flat, 1440 - 80, int(spx.top), 1440 - 12, int(spx.bottom), kLong), 0);

    // Severity 0.55 is drawn plain, 0.56 in the short colour (its row at baseline 112 without
    // quotes: the drawer's name, identity line and section header come first).
    d.indexQuotes.clear();
    const struct {
        double severity;
        bool red;
    } severities[] = {{0.55, false}, {0.56, true}};
    for (const auto& s : severities) {
        d.eventSeverity.insert("US", s.severity);
        const QImage image = map->renderToImage();
        const int reds = inkLike(image, 1440 - 80, 100, 1440 - 12, 115, kShort);
        EXPECT_EQ(reds > 0, s.red) << s.severity << ": " << reds;
    }
    // Esc closes the drawer.
    QTest::keyClick(map.get(), Qt::Key_Escape);
    EXPECT_EQ(map->selectedCountry(), -1);
}

// The panel counts the 55 cities; the two New York exchanges are one row; the header shows the
// open count at the pinned instant (a Thursday at 14:00 UTC: New York, London and Frankfurt
// trade, Tokyo does not).
TEST(WorldMapDesk, SessionsPanelMergesCitiesAndCounts) {
    MapService net;
    auto map = bareFlatMap(nullptr, 1440, 1700);
    map->pinClockForTest(1749736800000); // 2025-06-12 14:00 UTC
    map->setOverlayForTest("sessions", true);
    map->renderToImage();
    EXPECT_EQ(map->sessionsTotal(), 55);
    int newYork = 0;
    for (const auto& hit : map->sessionHits())
        newYork += std::fabs(hit.lon - -74.0113) < 1e-9 ? 1 : 0;
    EXPECT_EQ(map->sessionHits().size(), 55u) << "a tall map shows every row";
    EXPECT_EQ(newYork, 1);
    EXPECT_GE(map->sessionsOpen(), 3);
    // A short map has no room for the panel: no rectangle, no rows, and the wheel zooms.
    auto shortMap = bareFlatMap(nullptr, 1440, 400);
    shortMap->setOverlayForTest("sessions", true);
    shortMap->setOverlayForTest("brief", true);
    shortMap->renderToImage();
    shortMap->renderToImage();
    EXPECT_EQ(shortMap->sessionPanel()[2], 0.0f);
    EXPECT_TRUE(shortMap->sessionHits().empty());
}

// The sessions panel on Christmas Day and on Easter Monday, as a trader opens the map: the
// exchanges with a holiday calendar are closed (red) and counted out, those whose holidays the
// terminal does not know are dimmed and never counted open, and only the markets that trade that
// day for certain are green. A row's status is its dot, 19 px rows from the panel's top.
TEST(WorldMapDesk, SessionsOnChristmasDayAndEasterMonday) {
    MapService net;
    WorldMapWindow map(nullptr);
    map.resize(1440, 1700);
    ASSERT_TRUE(settled(map));
    const auto dotOf = [&map](const QImage& image, double lon, double lat) {
        for (const auto& hit : map.sessionHits())
            if (std::fabs(hit.lon - lon) < 1e-9 && std::fabs(hit.lat - lat) < 1e-9)
                return QColor::fromRgb(image.pixel(22, int(hit.top + 15 - 3)));
        return QColor();
    };
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
    };
    struct Exchange {
        const char* city;
        double lon, lat;
    };
    const Exchange london{"London", -0.0986, 51.5155}, frankfurt{"Frankfurt", 8.6821, 50.1109},
        paris{"Paris", 2.3412, 48.8698}, zurich{"Zurich", 8.55, 47.3667}, newYork{"New York", -74.0113, 40.7069},
        toronto{"Toronto", -79.3818, 43.6481}, sydney{"Sydney", 151.2073, -33.8678},
        saoPaulo{"Sao Paulo", -46.6342, -23.5448};
    const struct {
        const char* when;
        qint64 ms;
        int open; // the header's count
        std::vector<std::pair<Exchange, QColor>> dots;
    } moments[] = {
        // Thursday 25 December 2025, 10:00 in London: Europe's calendars keep it closed, Zurich
        // has none; nothing on the map trades for certain.
        {"christmas",
         1766656800000,
         0,
         {{london, kShort}, {frankfurt, kShort}, {paris, kShort}, {zurich, kTextDimmed}}},
        // Monday 6 April 2026, 10:00 in New York: London and Sydney keep Easter Monday, New York,
        // Chicago, Toronto and Calgary trade, Sao Paulo's holidays are not known.
        {"easter-monday",
         1775484000000,
         4,
         {{london, kShort}, {sydney, kShort}, {newYork, kLedLive}, {toronto, kLedLive}, {saoPaulo, kTextDimmed}}},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.when);
        map.pinClockForTest(m.ms);
        const QImage image = map.renderToImage();
        image.save(deskShot(QStringLiteral("sessions-%1.png").arg(QLatin1String(m.when))));
        EXPECT_EQ(map.sessionsTotal(), 55);
        ASSERT_EQ(map.sessionHits().size(), 55u) << "a tall map shows every row";
        EXPECT_EQ(map.sessionsOpen(), m.open);
        for (const auto& [exchange, colour] : m.dots) {
            const QColor dot = dotOf(image, exchange.lon, exchange.lat);
            EXPECT_TRUE(near(dot, colour))
                << exchange.city << ": " << dot.name().toStdString() << " for " << colour.name().toStdString();
        }
    }
}

// The whole map with every pass on, flat and as a globe, in both themes.
TEST(WorldMapDesk, FullMapWithEveryPassInBothThemes) {
    for (const bool light : {false, true}) {
        applyTheme(light ? Theme::Light : Theme::Dark);
        MapService net;
        QSettings settings;
        settings.setValue("worldmap/globe", false);
        for (const char* key : kOverlayKeys)
            settings.setValue(QStringLiteral("worldmap/") + QLatin1String(key), true);
        for (int i = 0; i < WorldMapWindow::kFixedLayers; ++i)
            settings.setValue(QStringLiteral("worldmap/layer_%1").arg(i), true);
        for (const char* layer : {"FLIGHTS", "CITIES", "PIPELINES", "SUBSEA CABLES", "WX ALERTS"})
            settings.setValue(QStringLiteral("worldmap/gl_") + QLatin1String(layer), true);
        WorldMapWindow map(nullptr);
        map.resize(1920, 1080);
        ASSERT_TRUE(settled(map));
        map.pinClockForTest(1749736800000);
        map.setTimeMachineForTest(true, 1749736800000 - 5 * 3600000LL);
        const QImage flat = map.renderToImage();
        flat.save(deskShot(light ? "full-flat-light.png" : "full-flat-dark.png"));
        EXPECT_GT(map.sessionsTotal(), 0);
        EXPECT_GT(map.briefHeight(), 0);
        map.viewForTest().globeMode = true;
        map.viewForTest().globeZoom = 1.3;
        map.viewForTest().globeCenterLon = 60;
        const QImage globe = map.renderToImage();
        globe.save(deskShot(light ? "full-globe-light.png" : "full-globe-dark.png"));
        // Corners are the background; the header is the card colour.
        EXPECT_EQ(qRed(globe.pixel(700, 1075)) > 128, light);
        EXPECT_NE(flat.pixel(960, 540), globe.pixel(960, 540));
    }
    applyTheme(Theme::Dark);
}

namespace {

struct SessionRun {
    QString text;
    QRectF box;
};
std::vector<SessionRun>& sessionRuns() {
    static std::vector<SessionRun> runs;
    return runs;
}
void keepSessionRun(const SkDrawnText& drawn) {
    sessionRuns().push_back({QString::fromUtf8(drawn.text.data(), qsizetype(drawn.text.size())), drawn.box});
}

} // namespace

// With the brief off the sessions panel moves up to the header, and stays below the macro strip:
// the strip is drawn after it, so a panel opening under the strip lost its title there.
TEST(WorldMapDesk, WithTheBriefOffTheSessionsPanelsTitleShowsBelowTheMacroStrip) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    MapService net;
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        setCurrentLocale(QLatin1String(language));
        auto map = bareFlatMap(nullptr, 1440, 900);
        map->pinClockForTest(1749736800000); // 2025-06-12 14:00 UTC
        map->setOverlayForTest("sessions", true);
        map->setOverlayForTest("brief", false);
        sessionRuns().clear();
        SkSetDrawnTextWatch(&keepSessionRun);
        map->renderToImage();
        SkSetDrawnTextWatch(nullptr);
        const float* strip = map->macroStrip();
        const float* panel = map->sessionPanel();
        ASSERT_GT(strip[2], 0.0f) << "the strip shows by default";
        ASSERT_GT(panel[2], 0.0f);
        const QRectF stripBox(strip[0], strip[1], strip[2], strip[3]);
        const std::string visual = skiaVisual(tr_("MARKET SESSIONS").toUtf8().constData());
        const auto title = std::find_if(sessionRuns().begin(), sessionRuns().end(),
                                        [&](const SessionRun& r) { return r.text.toStdString() == visual; });
        ASSERT_NE(title, sessionRuns().end());
        EXPECT_FALSE(title->box.intersects(stripBox)) << "title " << title->box.top() << ".." << title->box.bottom()
                                                      << ", strip " << stripBox.top() << ".." << stripBox.bottom();
        EXPECT_FALSE(QRectF(panel[0], panel[1], panel[2], panel[3]).intersects(stripBox))
            << "panel from " << panel[1] << ", strip to " << stripBox.bottom();
        if (const QByteArray out = qgetenv("QUORVANE_WORLDMAP_PNG"); !out.isEmpty())
            map->renderToImage().save(QStringLiteral("%1-sessions-brief-off-%2.png")
                                          .arg(QString::fromLocal8Bit(out), QLatin1String(language)));
    }
}

// Each row of the macro brief keeps its label clear of its value, in English as in the wider
// languages and read from the right in Arabic: the monospaced POSITIONING ran into its figures
// ("POSITIONINGHG -9%") at the English desk's fixed value column.
TEST(WorldMapDesk, TheBriefsLabelsStandClearOfTheirValuesInEveryLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    MapService net;
    const char* const labels[] = {"RISK",    "RATES",       "SEISMIC",  "STORMS",   "ENERGY",
                                  "CLIMATE", "POSITIONING", "MARITIME", "SANCTIONS"};
    for (const char* language : {"en", "de", "ar"}) {
        SCOPED_TRACE(language);
        setCurrentLocale(QLatin1String(language));
        auto map = bareFlatMap(nullptr, 1440, 900);
        map->pinClockForTest(1749736800000);
        map->setOverlayForTest("brief", true);
        sessionRuns().clear();
        SkSetDrawnTextWatch(&keepSessionRun);
        map->renderToImage();
        SkSetDrawnTextWatch(nullptr);
        const QRectF card(10, map->briefTop(), 372, map->briefHeight());
        for (const char* english : labels) {
            SCOPED_TRACE(english);
            const std::string visual = skiaVisual(tr_(english).toUtf8().constData());
            const auto label = std::find_if(sessionRuns().begin(), sessionRuns().end(), [&](const SessionRun& r) {
                return r.text.toStdString() == visual && card.contains(r.box.center());
            });
            ASSERT_NE(label, sessionRuns().end());
            const auto value = std::find_if(sessionRuns().begin(), sessionRuns().end(), [&](const SessionRun& r) {
                return &r != &*label && card.contains(r.box.center()) &&
                       std::abs(r.box.center().y() - label->box.center().y()) < 3;
            });
            ASSERT_NE(value, sessionRuns().end()) << "the row's value";
            const double gap = std::max(value->box.left() - label->box.right(), label->box.left() - value->box.right());
            EXPECT_GE(gap, 8) << "label " << label->box.left() << ".." << label->box.right() << ", value "
                              << value->box.left() << ".." << value->box.right();
        }
    }
}

// The signals column's hint stands above the quote ribbon along the foot, with the time
// machine's strip off and on: the ribbon's top edge ran through the hint on the default desk and
// its band covered the lower half of the letters.
TEST(WorldMapDesk, TheSignalsHintStandsAboveTheQuoteRibbon) {
    MapService net;
    QSettings settings;
    for (const char* key : {"signals", "ribbon"})
        settings.setValue(QStringLiteral("worldmap/") + QLatin1String(key), true);
    WorldMapWindow map(nullptr);
    map.resize(1100, 700);
    ASSERT_TRUE(settled(map));
    map.pinClockForTest(1749736800000);
    const std::string hint = skiaVisual(tr_("Click a signal to load its instrument").toUtf8().constData());
    for (const bool timeMachine : {false, true}) {
        SCOPED_TRACE(timeMachine ? "time machine on" : "time machine off");
        map.setTimeMachineForTest(timeMachine, 1749736800000 - 3600000);
        sessionRuns().clear();
        SkSetDrawnTextWatch(&keepSessionRun);
        map.renderToImage();
        SkSetDrawnTextWatch(nullptr);
        const auto run = std::find_if(sessionRuns().begin(), sessionRuns().end(),
                                      [&](const SessionRun& r) { return r.text.toStdString() == hint; });
        ASSERT_NE(run, sessionRuns().end()) << "the hint under the signals";
        const double ribbonTop = map.height() - (timeMachine ? 52 : 22);
        EXPECT_LE(run->box.bottom(), ribbonTop) << "hint " << run->box.top() << ".." << run->box.bottom();
    }
}

// An Arabic desk reads the sessions panel, the macro brief, the signals, the macro strip, the quote
// ribbon, the search and a country's drawer from their right edges: the titles, each city, the first
// figure and the country's name there, the open count at the left; an English desk from their left
// edges. The cards keep their places.
TEST(WorldMapDesk, AnArabicDeskReadsTheMapsCardsFromTheirRightEdges) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    MapService net;
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        auto map = bareFlatMap(nullptr, 1440, 1700);
        map->pinClockForTest(1749736800000); // 2025-06-12 14:00 UTC
        map->setOverlayForTest("sessions", true);
        map->setOverlayForTest("brief", true);
        map->setOverlayForTest("signals", true);
        map->setOverlayForTest("ribbon", true);
        sessionRuns().clear();
        SkSetDrawnTextWatch(&keepSessionRun);
        map->renderToImage();
        SkSetDrawnTextWatch(nullptr);
        const float* panel = map->sessionPanel();
        ASSERT_GT(panel[2], 0.0f);
        const double left = panel[0], right = panel[0] + panel[2];
        const auto run = [](const QString& shown) {
            const std::string visual = skiaVisual(shown.toUtf8().constData());
            return std::find_if(sessionRuns().begin(), sessionRuns().end(),
                                [&](const SessionRun& r) { return r.text.toStdString() == visual; });
        };
        // The sessions panel's title and a city, the macro brief's and the signals' titles.
        const struct {
            const char* english;
            double left, right;
        } cases[] = {{"MARKET SESSIONS", left, right},
                     {"London", left, right},
                     {"GLOBAL MACRO BRIEF", 10, 382},
                     {"SIGNALS", map->width() - 256.0, map->width() - 12.0},
                     // The macro strip under the header and the quote ribbon along the foot.
                     {"US 10Y", 0, double(map->width())},
                     {"SPX", 148, map->width() - 8.0},
                     // The header bar and a group of the layers legend.
                     {"WORLD MAP \u2014 GEOPOLITICAL", 0, double(map->width())},
                     {"MARKETS", 4, 154}};
        const auto readsFrom = [&](const QString& shown, double cardLeft, double cardRight) {
            const auto it = run(shown);
            ASSERT_NE(it, sessionRuns().end()) << shown.toStdString();
            EXPECT_EQ(cardRight - it->box.right() < it->box.left() - cardLeft, arabic)
                << shown.toStdString() << " from " << it->box.left() << " to " << it->box.right();
        };
        for (const auto& k : cases)
            readsFrom(tr_(k.english), k.left, k.right);
        // The search card, opened with the slash, its prompt at the edge it is read from.
        QTest::keyClicks(map.get(), "/");
        ASSERT_TRUE(map->searchOpen());
        sessionRuns().clear();
        SkSetDrawnTextWatch(&keepSessionRun);
        map->renderToImage();
        SkSetDrawnTextWatch(nullptr);
        readsFrom(tr_("type a country or exchange\u2026"), (map->width() - 320) / 2.0, (map->width() + 320) / 2.0);
        QTest::keyClick(map.get(), Qt::Key_Escape);
        // Over Brazil its card opens beside the pointer on the side the desk reads towards, the
        // name at the card's edge it is read from.
        float bx = 0, by = 0;
        ASSERT_TRUE(map->project(-50, -10, bx, by));
        moveTo(*map, bx, by, false);
        sessionRuns().clear();
        SkSetDrawnTextWatch(&keepSessionRun);
        map->renderToImage();
        SkSetDrawnTextWatch(nullptr);
        const auto brazil = run(trCountry(QStringLiteral("Brazil")));
        ASSERT_NE(brazil, sessionRuns().end());
        EXPECT_EQ(brazil->box.right() < bx, arabic) << "Brazil's card from " << brazil->box.left() << " to "
                                                    << brazil->box.right() << ", the pointer at " << bx;
        EXPECT_NEAR(arabic ? bx - 14 - brazil->box.right() : brazil->box.left() - bx - 14, 8, 3)
            << "the name its margin in from the edge the card is read from";
        // A click on Brazil opens its drawer at the map's right edge, the name at the edge the
        // drawer is read from.
        clickAt(*map, bx, by);
        ASSERT_GE(map->selectedCountry(), 0);
        float ox = 0, oy = 0;
        ASSERT_TRUE(map->project(-30, -35, ox, oy)); // the South Atlantic: no card under the pointer
        moveTo(*map, ox, oy, false);
        sessionRuns().clear();
        SkSetDrawnTextWatch(&keepSessionRun);
        map->renderToImage();
        SkSetDrawnTextWatch(nullptr);
        readsFrom(trCountry(QStringLiteral("Brazil")), map->width() - 286, map->width() - 14);
    }
}

namespace {

// The runs of one frame, as the canvas drew them.
std::vector<SessionRun> drawnRuns(WorldMapWindow& map, QImage* frame = nullptr) {
    sessionRuns().clear();
    SkSetDrawnTextWatch(&keepSessionRun);
    const QImage image = map.renderToImage();
    SkSetDrawnTextWatch(nullptr);
    if (frame)
        *frame = image;
    return sessionRuns();
}

const SessionRun* drawnRun(const std::vector<SessionRun>& runs, const QString& shown) {
    const std::string visual = skiaVisual(shown.toUtf8().constData());
    const auto it =
        std::find_if(runs.begin(), runs.end(), [&](const SessionRun& r) { return r.text.toStdString() == visual; });
    return it == runs.end() ? nullptr : &*it;
}

// Whether a run sits nearer the right edge of [left, right] than the left one.
bool nearerTheRight(const SessionRun& run, double left, double right) {
    return right - run.box.right() < run.box.left() - left;
}

bool sameColour(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24 &&
           std::abs(qBlue(a) - qBlue(b)) < 24;
}

// The mean x of the pixels of row y within [x0, x1] that are `colour`; -1 when there is none.
double meanX(const QImage& image, int y, int x0, int x1, QRgb colour) {
    double sum = 0;
    int n = 0;
    for (int x = x0; x <= x1; ++x)
        if (sameColour(image.pixel(x, y), colour)) {
            sum += x;
            ++n;
        }
    return n ? sum / n : -1;
}

} // namespace

// The map's alert toasts, the hover tooltip and the time machine strip on an Arabic desk and an
// English one. A hurricane on the map's own storm feed raises the toast as it does for a trader:
// on an Arabic desk its colour bar, its word and its event sit at the toast's right edge and the
// instrument at its left; the tooltip opens left of the pointer (right of it where the map ends)
// with its bar and title at its right; the strip's button is at its right end, pointing the way
// the day runs towards the live label at the left. Each desk's click takes what it sees drawn.
TEST(WorldMapDesk, AnArabicDeskReadsTheToastsTooltipAndTimeMachineFromTheirRightEdges) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    constexpr qint64 kNow = 1749736800000; // 2025-06-12 14:00 UTC
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        MapService net;
        net.answers.insert(QStringLiteral("/api/panels/world-map/storms"),
                           R"({"storms":[{"lat":20,"lon":-150,"category":3,"name":"ALBA","wind_kt":100}]})");
        SymbolBus bus;
        auto map = quietMap(&bus, kNow, false, 1440, 900);
        const double W = map->width(), H = map->height();

        // The toast.
        map->setOverlayForTest("alerts", true);
        QImage frame;
        std::vector<SessionRun> runs = drawnRuns(*map, &frame);
        ASSERT_FALSE(map->toastHits().empty()) << "the hurricane raised no toast";
        frame.save(deskShot(arabic ? "toasts-ar.png" : "toasts-en.png"));
        const double left = (W - 300) / 2, right = left + 300;
        // The hurricane's toast among any others the stand-in's feeds raise: its word and its
        // instrument on the event's card.
        const SessionRun* event = drawnRun(runs, tr_("%1 \u00B7 cat %2").arg(QStringLiteral("ALBA")).arg(3));
        ASSERT_NE(event, nullptr);
        const double top = event->box.top() - 18;
        const auto onCard = [&](const QString& shown) -> const SessionRun* {
            const std::string visual = skiaVisual(shown.toUtf8().constData());
            for (const SessionRun& r : runs)
                if (r.text.toStdString() == visual && r.box.top() >= top && r.box.bottom() <= top + 34)
                    return &r;
            return nullptr;
        };
        const SessionRun* word = onCard(tr_("ALERT"));
        const SessionRun* ticker = onCard(QStringLiteral("\u2192 CL"));
        ASSERT_TRUE(word && ticker);
        EXPECT_EQ(nearerTheRight(*word, left, right), arabic);
        EXPECT_EQ(nearerTheRight(*event, left, right), arabic);
        EXPECT_EQ(nearerTheRight(*ticker, left, right), !arabic);
        const QRgb stormRed = 0xFFEF4444;
        EXPECT_EQ(sameColour(frame.pixel(int(right) - 2, int(top) + 17), stormRed), arabic) << "the bar at the right";
        EXPECT_EQ(sameColour(frame.pixel(int(left) + 1, int(top) + 17), stormRed), !arabic) << "the bar at the left";
        clickAt(*map, float(word->box.center().x()), float(word->box.center().y()));
        EXPECT_EQ(bus.symbol(), "CL") << "a click on the toast's word loads its instrument";
        map->setOverlayForTest("alerts", false);

        // The tooltip over London, where the map is open on both sides, then with London pulled
        // to the map's left edge.
        map->setOverlayForTest("sessions", true);
        map->renderToImage();
        for (const double at : {0.0, 60.0}) {
            SCOPED_TRACE(at);
            if (at > 0) {
                double mx = 0, my = 0;
                worldmap::robinsonFrame(-0.0986, 51.5155, mx, my);
                map->viewForTest().flatPanX = at - mx * map->view().flatScale();
                map->renderToImage();
            }
            float lx = 0, ly = 0;
            ASSERT_TRUE(map->project(-0.0986, 51.5155, lx, ly));
            moveTo(*map, lx, ly, false);
            ASSERT_TRUE(map->hover().hit);
            runs = drawnRuns(*map, &frame);
            const float* box = map->tooltipBox();
            frame.save(deskShot(QStringLiteral("tooltip-%1-%2.png").arg(arabic ? "ar" : "en").arg(int(at))));
            const bool leftOfPointer = box[0] + box[2] <= lx - 16 + 0.5f;
            EXPECT_EQ(leftOfPointer, arabic && at == 0) << box[0] << " wide " << box[2] << " pointer " << lx;
            if (!leftOfPointer)
                EXPECT_GE(box[0], lx + 16 - 0.5f);
            const SessionRun* title = drawnRun(runs, map->hover().title);
            ASSERT_NE(title, nullptr) << map->hover().title.toStdString();
            // The widest line fills the box: the title starts its margin in from the edge read from.
            const double margin = arabic ? box[0] + box[2] - title->box.right() : title->box.left() - box[0];
            EXPECT_NEAR(margin, 15, 3);
            const int barX = arabic ? int(box[0] + box[2]) - 2 : int(box[0]) + 1;
            EXPECT_TRUE(sameColour(frame.pixel(barX, int(box[1] + box[3] / 2)), map->hover().color));
        }
        moveTo(*map, float(W / 2), 10, false);
        map->setOverlayForTest("sessions", false);
        map->viewForTest().flatPanX = 0;

        // The time machine, five hours back.
        map->setTimeMachineForTest(true, kNow - 5 * 3600000LL);
        runs = drawnRuns(*map, &frame);
        const double stripLeft = 160, stripRight = W - 16, y = H - 19;
        const SessionRun* readout = drawnRun(runs, QStringLiteral("T-5h00m"));
        const SessionRun* live = drawnRun(runs, QStringLiteral("[%1]").arg(tr_("LIVE")));
        ASSERT_TRUE(readout && live);
        EXPECT_EQ(nearerTheRight(*live, stripLeft, stripRight), !arabic);
        EXPECT_EQ(nearerTheRight(*readout, stripLeft, stripRight), !arabic);
        // The button: the accent ink at the strip's end away from the live label; its tip, the
        // widest row, lies on the side of the day that runs towards the label.
        const QRgb accent = kAccent.rgb();
        const int buttonFrom = arabic ? int(stripRight) - 40 : int(stripLeft), buttonTo = buttonFrom + 40;
        const double tip = meanX(frame, int(y), buttonFrom, buttonTo, accent);
        const double base = meanX(frame, int(y) - 4, buttonFrom, buttonTo, accent);
        ASSERT_GT(tip, 0) << "no button at the strip's end away from the live label";
        ASSERT_GT(base, 0);
        EXPECT_EQ(tip < base, arabic) << "the arrow points the way the day runs";
        clickAt(*map, float(base), float(y));
        EXPECT_TRUE(map->timeMachinePlaying()) << "a click on the button drawn plays";
        clickAt(*map, float(base), float(y));
        EXPECT_FALSE(map->timeMachinePlaying());
        // A press on the track draws the knob under it; dragged towards the live label, the
        // strip reaches the live edge.
        pressAt(*map, 700, float(y));
        map->renderToImage();
        frame = map->renderToImage();
        const double knob = meanX(frame, int(y) - 4, 660, 740, accent);
        EXPECT_NEAR(knob, 700, 2) << "the knob is drawn where the track was pressed";
        moveTo(*map, float(live->box.center().x()), float(y));
        releaseAt(*map, float(live->box.center().x()), float(y));
        EXPECT_EQ(map->timeMachineMs(), kNow) << "towards the live label runs to the live edge";
        clickAt(*map, float(live->box.center().x()), float(live->box.center().y()));
        EXPECT_FALSE(map->timeMachineOn()) << "a click on the live label drawn leaves the time machine";
        frame.save(deskShot(arabic ? "strip-ar.png" : "strip-en.png"));
    }
}

// At the strip's live edge its readout says so beside the live label, in every desk language, and
// the two never meet however long the words.
TEST(WorldMapDesk, TheTimeMachinesLiveEdgeReadoutStopsShortOfTheLiveLabelInEveryLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    constexpr qint64 kNow = 1749736800000; // 2025-06-12 14:00 UTC
    MapService net;
    auto map = quietMap(nullptr, kNow, false, 1440, 900);
    map->setTimeMachineForTest(true, kNow);
    for (const LocaleInfo& locale : kLocales) {
        SCOPED_TRACE(locale.code);
        setCurrentLocale(QLatin1String(locale.code));
        const std::vector<SessionRun> runs = drawnRuns(*map);
        const SessionRun* readout = drawnRun(runs, tr_("LIVE EDGE"));
        const SessionRun* live = drawnRun(runs, QStringLiteral("[%1]").arg(tr_("LIVE")));
        ASSERT_TRUE(readout && live) << tr_("LIVE EDGE").toStdString();
        const double gap =
            std::max(readout->box.left(), live->box.left()) - std::min(readout->box.right(), live->box.right());
        EXPECT_GE(gap, 4.0) << tr_("LIVE EDGE").toStdString() << " " << readout->box.left() << ".."
                            << readout->box.right() << " beside " << live->box.left() << ".." << live->box.right();
        // Both within the strip.
        EXPECT_GE(std::min(readout->box.left(), live->box.left()), 160.0);
        EXPECT_LE(std::max(readout->box.right(), live->box.right()), map->width() - 16.0);
    }
    // A click on the label where it is drawn, its left end too, leaves the time machine.
    setCurrentLocale(QStringLiteral("fr"));
    const std::vector<SessionRun> runs = drawnRuns(*map);
    const SessionRun* live = drawnRun(runs, QStringLiteral("[%1]").arg(tr_("LIVE")));
    ASSERT_NE(live, nullptr);
    clickAt(*map, float(live->box.left() + 2), float(live->box.center().y()));
    EXPECT_FALSE(map->timeMachineOn());
}

