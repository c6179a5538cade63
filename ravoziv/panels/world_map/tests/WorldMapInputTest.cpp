// The world map's mouse and keys by synthetic events: what counts as a click, the order in
// which a click is offered to the painted panels, the wheel's limits, the drag on the globe,
// the tooltip's place, the keys with the search open, and every instrument loaded through the
// symbol bus and never without one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSettings>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

#include "panels/world_map/tests/MapInputKit.h"
#include "core/Translation.h"
#include "panels/world_map/tests/MapServiceKit.h"
#include "render/canvas/SkCanvas.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quorvane::maptest;

namespace {

constexpr qint64 kThursdayAfternoon = 1749736800000; // 2025-06-12 14:00 UTC

std::unique_ptr<WorldMapWindow> quietMap(SymbolBus* bus, bool globe = false) {
    return maptest::quietMap(bus, kThursdayAfternoon, globe);
}

QPointF projected(const WorldMapWindow& map, double lon, double lat) {
    float x = 0, y = 0;
    EXPECT_TRUE(map.project(lon, lat, x, y));
    return {x, y};
}

QString selectedIso(const WorldMapWindow& map) {
    const int i = map.selectedCountry();
    return i < 0 ? QString() : map.countries()[size_t(i)].iso2;
}

template <typename Hit>
float middle(const std::vector<Hit>& hits, size_t i = 0) {
    return hits.empty() ? -1000.0f : (hits[i].top + hits[i].bottom) / 2;
}

// The text runs the map's canvas drew while the watch was set.
QStringList g_drawn;
void keepDrawn(const SkDrawnText& drawn) {
    g_drawn << QString::fromUtf8(drawn.text.data(), qsizetype(drawn.text.size()));
}

QStringList drawnFrame(WorldMapWindow& map) {
    g_drawn.clear();
    SkSetDrawnTextWatch(&keepDrawn);
    map.renderToImage();
    SkSetDrawnTextWatch(nullptr);
    return g_drawn;
}

// Typed as an input method hands it over: a key event that carries only its text.
void typeText(QWidget* w, const QString& text) {
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
    }
}

} // namespace

TEST(WorldMapInput, FourPixelsIsAClickFiveIsAPan) {
    MapService net;
    auto map = quietMap(nullptr);
    map->viewForTest().flatZoom = 2;
    map->renderToImage();
    const QPointF brazil = projected(*map, -50, -10);
    pressAt(*map, float(brazil.x()), float(brazil.y()));
    moveTo(*map, float(brazil.x() + 4), float(brazil.y()));
    releaseAt(*map, float(brazil.x() + 4), float(brazil.y()));
    EXPECT_EQ(selectedIso(*map), "BR") << "4 px is still a click";

    const QPointF ocean = projected(*map, -140, 0);
    clickAt(*map, float(ocean.x()), float(ocean.y()));
    EXPECT_EQ(map->selectedCountry(), -1) << "the ocean closes the drawer";

    const QPointF again = projected(*map, -50, -10);
    const double panBefore = map->view().flatPanX;
    pressAt(*map, float(again.x()), float(again.y()));
    moveTo(*map, float(again.x() - 5), float(again.y()));
    releaseAt(*map, float(again.x() - 5), float(again.y()));
    EXPECT_EQ(map->selectedCountry(), -1) << "5 px only pans";
    EXPECT_DOUBLE_EQ(map->view().flatPanX, panBefore - 5);
}

// A click goes to the first of these that takes it: a toast, the sessions panel, the brief, the
// signals, the legend; then, below the header, the drawer, a positioning badge or facility, and
// finally the country (or the ocean).
TEST(WorldMapInput, ClickPrecedence) {
    MapService net;
    net.answers.insert(QStringLiteral("/api/panels/world-map/storms"),
                       R"({"storms":[{"lat":20,"lon":-150,"category":3,"name":"ALBA","wind_kt":100}]})");
    SymbolBus bus;
    auto map = quietMap(&bus);
    worldmap::WorldMapData& d = map->dataForTest();
    const float w = 1440;
    const auto reset = [&] {
        for (const char* key : kOverlayKeys)
            map->setOverlayForTest(key, false);
        for (int i = 0; i < WorldMapWindow::kFixedLayers; ++i)
            map->setBuiltinLayerForTest(i, false);
        if (map->selectedCountry() >= 0)
            QTest::keyClick(map.get(), Qt::Key_Escape);
        bus.clear();
        d.eventSeverity.clear();
        d.countryEtf.insert("US", "SPY");
        d.indexQuotes.clear();
        for (auto& b : d.cotBadges)
            b.hasData = false;
        d.spaceWxLoaded = false;
        d.fabs.clear();
    };
    const struct Row {
        const char* what;
        std::function<QPointF()> setUp; // returns where to click, after a frame
        const char* symbol;
        const char* selected;
        bool flies;
    } rows[] = {
        {"a toast with a ticker loads it",
         [&] {
             map->setOverlayForTest("alerts", true);
             map->renderToImage();
             return QPointF(w / 2, middle(map->toastHits()));
         },
         "CL", "", false},
        {"a sessions row flies to its exchange",
         [&] {
             map->setOverlayForTest("sessions", true);
             map->renderToImage();
             return QPointF(60, middle(map->sessionHits()));
         },
         "", "", true},
        {"a brief row with a ticker loads it",
         [&] {
             d.eventSeverity.insert("TW", 0.9);
             d.countryEtf.insert("TW", "EWT");
             map->setOverlayForTest("brief", true);
             map->renderToImage();
             return QPointF(200, middle(map->briefHits()));
         },
         "EWT", "", false},
        {"the brief's body swallows a click over land",
         [&] {
             map->setOverlayForTest("brief", true);
             map->renderToImage();
             return QPointF(300, 200); // over the United States
         },
         "", "", false},
        {"a signal row loads its instrument",
         [&] {
             d.cotBadges[0].hasData = true;
             d.cotBadges[0].netRatio = 0.3;
             map->setOverlayForTest("signals", true);
             map->renderToImage();
             return QPointF(w - 100, middle(map->signalHits()));
         },
         "CL", "", false},
        {"a signal without an instrument loads nothing and selects nothing",
         [&] {
             d.spaceWxLoaded = true;
             d.kpIndex = 7;
             map->setOverlayForTest("signals", true);
             map->renderToImage();
             return QPointF(w - 100, 80); // over Siberia
         },
         "", "", false},
        {"the header bar takes nothing",
         [&] { return projected(*map, -98, 38.5) - QPointF(0, projected(*map, -98, 38.5).y() - 12); }, "", "", false},
        {"a positioning badge loads its future",
         [&] {
             d.cotBadges[0].hasData = true;
             d.cotBadges[0].netRatio = -0.2;
             map->setOverlayForTest("cot", true);
             map->renderToImage();
             return projected(*map, 50, 27);
         },
         "CL", "", false},
        {"a facility loads its operator's ticker before the country under it",
         [&] {
             d.fabs = {{35.0, -97.0, QStringLiteral("Intel"), QStringLiteral("Oklahoma")}};
             d.operatorTicker.insert("Intel", "INTC");
             map->setBuiltinLayerForTest(5, true);
             map->renderToImage();
             return projected(*map, -97.0, 35.0) + QPointF(5, -5);
         },
         "INTC", "", false},
        {"a country opens its drawer and loads its fund", [&] { return projected(*map, -98, 38.5); }, "SPY", "US",
         false},
    };
    for (const Row& row : rows) {
        reset();
        const QPointF p = row.setUp();
        ASSERT_GT(p.y(), -100) << row.what << ": nothing to click";
        clickAt(*map, float(p.x()), float(p.y()));
        EXPECT_EQ(bus.symbol(), QLatin1String(row.symbol)) << row.what;
        EXPECT_EQ(selectedIso(*map), QLatin1String(row.selected)) << row.what;
        EXPECT_EQ(map->flying(), row.flies) << row.what;
        QTest::qWaitFor([&] { return !map->flying(); }, 3000);
    }
    // With the drawer open its rows take the click, and the ocean closes it.
    reset();
    const QPointF kansas = projected(*map, -98, 38.5);
    clickAt(*map, float(kansas.x()), float(kansas.y()));
    ASSERT_EQ(selectedIso(*map), "US");
    d.indexQuotes = {{"SPX", "", "", "", 5000, 0.01, true}};
    map->renderToImage();
    bus.clear();
    clickAt(*map, w - 150, middle(map->drawerHits()));
    EXPECT_EQ(bus.symbol(), "SPX");
    EXPECT_EQ(selectedIso(*map), "US");
    const QPointF ocean = projected(*map, -140, 0);
    clickAt(*map, float(ocean.x()), float(ocean.y()));
    EXPECT_EQ(map->selectedCountry(), -1);
}

TEST(WorldMapInput, WheelLimitsAndTheGlobeDrag) {
    MapService net;
    auto flat = quietMap(nullptr);
    flat->viewForTest().flatZoom = 7;
    wheelAt(*flat, 720, 450, 3);
    EXPECT_DOUBLE_EQ(flat->view().flatZoom, 8) << "three notches in from 7 stop at 8";
    wheelAt(*flat, 720, 450, -30);
    EXPECT_DOUBLE_EQ(flat->view().flatZoom, 1);

    auto globe = quietMap(nullptr, true);
    globe->viewForTest().globeZoom = 0.7;
    wheelAt(*globe, 100, 100, -3);
    EXPECT_DOUBLE_EQ(globe->view().globeZoom, 0.6);
    EXPECT_DOUBLE_EQ(globe->view().globeCenterLat, 20) << "zooming out does not move the centre";
    EXPECT_DOUBLE_EQ(globe->view().globeCenterLon, 0);
    globe->viewForTest().globeZoom = 2;
    pressAt(*globe, 700, 450);
    moveTo(*globe, 800, 450);
    EXPECT_NEAR(globe->view().globeCenterLon, -16, 1e-9) << "100 px at zoom 2 turn the globe by 16 degrees";
    moveTo(*globe, 800, 450 + 2000);
    EXPECT_DOUBLE_EQ(globe->view().globeCenterLat, 89) << "the centre stops short of the pole";
    releaseAt(*globe, 800, 2450);
    // Zooming in on a point of the globe moves the centre 30 % of the way to it.
    globe->viewForTest().globeCenterLat = 0;
    globe->viewForTest().globeCenterLon = 0;
    globe->renderToImage();
    const QPointF p = projected(*globe, 20, 0);
    wheelAt(*globe, float(p.x()), float(p.y()), 1);
    EXPECT_NEAR(globe->view().globeCenterLon, 6, 1e-3);
    EXPECT_NEAR(globe->view().globeZoom, 2.4, 1e-9);
}

// A trader who takes hold of the map while it flies somewhere (a search result, a sessions row),
// or switches between the globe and the flat map, has it from that moment: the flight's next steps do not pull the view back along its path, and
// the country it flew to is chosen as if it had arrived.
TEST(WorldMapInput, ADragOrAWheelTurnTakesTheMapFromARunningFlight) {
    MapService net;
    const struct {
        const char* what;
        bool globe;
        std::function<void(WorldMapWindow&)> take;
    } cases[] = {
        {"a drag on the globe", true,
         [](WorldMapWindow& m) {
             pressAt(m, 700, 450);
             moveTo(m, 800, 450);
             releaseAt(m, 800, 450);
         }},
        {"a wheel turn on the globe", true, [](WorldMapWindow& m) { wheelAt(m, 720, 450, -3); }},
        {"the globe switched off with its key", true,
         [](WorldMapWindow& m) {
             QKeyEvent g(QEvent::KeyPress, Qt::Key_G, Qt::NoModifier, QStringLiteral("g"));
             QApplication::sendEvent(&m, &g);
             ASSERT_FALSE(m.view().globeMode);
         }},
        {"a drag on the flat map", false,
         [](WorldMapWindow& m) {
             pressAt(m, 700, 450);
             moveTo(m, 640, 420);
             releaseAt(m, 640, 420);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto map = quietMap(nullptr, c.globe);
        map->viewForTest().globeZoom = 2;
        map->viewForTest().flatZoom = 3;
        int japan = -1;
        for (size_t i = 0; i < map->countries().size(); ++i)
            if (map->countries()[i].iso2 == QLatin1String("JP"))
                japan = int(i);
        ASSERT_GE(japan, 0);
        map->flyToLonLat(138, 36, japan);
        ASSERT_TRUE(map->flying());
        c.take(*map);
        EXPECT_EQ(map->selectedCountry(), japan) << "the country flown to is still the one chosen";
        const worldmap::MapView taken = map->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !map->flying(); }, 60000));
        EXPECT_DOUBLE_EQ(map->view().globeCenterLon, taken.globeCenterLon);
        EXPECT_DOUBLE_EQ(map->view().globeCenterLat, taken.globeCenterLat);
        EXPECT_DOUBLE_EQ(map->view().globeZoom, taken.globeZoom);
        EXPECT_DOUBLE_EQ(map->view().flatPanX, taken.flatPanX);
        EXPECT_DOUBLE_EQ(map->view().flatPanY, taken.flatPanY);
    }
}

TEST(WorldMapInput, TooltipFlipsAtTheRightEdgeAndStaysBelowTheHeader) {
    MapService net;
    auto map = quietMap(nullptr);
    map->setOverlayForTest("sessions", true);
    map->renderToImage();
    const QPointF wellington = projected(*map, 174.7762, -41.2865);
    moveTo(*map, float(wellington.x()), float(wellington.y()), false);
    ASSERT_TRUE(map->hover().hit);
    EXPECT_TRUE(map->hover().title.startsWith("Wellington \u00B7 ")) << map->hover().title.toStdString();
    EXPECT_TRUE(map->hover().subtitle.startsWith("closed \u00B7 opens ")) << map->hover().subtitle.toStdString();
    map->renderToImage();
    const float* box = map->tooltipBox();
    EXPECT_LE(box[0] + box[2], float(wellington.x()) - 16 + 0.5f) << "flipped to the left of the pointer";
    EXPECT_GE(box[1], 28);
    // London, pulled up under the header: the box never climbs above y 28.
    map->viewForTest().flatZoom = 3;
    map->renderToImage();
    double mx = 0, my = 0;
    worldmap::robinsonFrame(-0.0986, 51.5155, mx, my);
    const double s = map->view().flatScale();
    map->viewForTest().flatPanX = 720 - mx * s;
    map->viewForTest().flatPanY = 30 - my * s;
    map->renderToImage();
    const QPointF london = projected(*map, -0.0986, 51.5155);
    moveTo(*map, float(london.x()), float(london.y()), false);
    ASSERT_TRUE(map->hover().hit);
    EXPECT_EQ(map->hover().color, 0xFFFF6B35u) << "London trades at 15:00 local";
    map->renderToImage();
    EXPECT_GE(map->tooltipBox()[1], 28);
    // Over the header bar nothing is looked for.
    moveTo(*map, float(london.x()), 20, false);
    EXPECT_FALSE(map->hover().hit);
}

// A sanctioned tanker hovered on a map docked narrow (its 520 by 320 least size), whose card is
// wider than the room on either side of it, then one under so many programs that its line is wider
// than the map, and that tanker by the right edge of a wide map: each card lies whole inside the
// map, under its header, clear of the tanker's ring, which stays in sight, and says every program.
TEST(WorldMapInput, TheTooltipStaysInsideTheMapAndClearOfThePoint) {
    MapService net;
    const QString few = QStringLiteral("IRAN-EO13902 \u00B7 SDGT");
    const QString many = QStringLiteral("IRAN-EO13902 \u00B7 IRAN-EO13846 \u00B7 SDGT \u00B7 IFSR \u00B7 NPWMD \u00B7 "
                                        "IRGC \u00B7 RUSSIA-EO14024 \u00B7 VENEZUELA-EO13850 \u00B7 HK-EO13936");
    const struct {
        int width, height;
        double lon, lat;
        const QString& programs;
    } cases[] = {{520, 320, 0, 10, few}, {520, 320, 0, 10, many}, {1440, 900, 165, 10, many}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.lon << " " << c.programs.size());
        auto map = maptest::quietMap(nullptr, kThursdayAfternoon, false, c.width, c.height);
        map->setBuiltinLayerForTest(9, true);
        worldmap::Vessel v;
        v.lon = c.lon;
        v.lat = c.lat;
        v.shipName = QStringLiteral("ADRIAN DARYA 1");
        v.shipType = QStringLiteral("Crude Oil Tanker");
        v.speedKn = 11.2;
        v.headingDeg = 274;
        v.sanctioned = true;
        v.sanctionPrograms = c.programs;
        map->dataForTest().vessels = {v};
        map->renderToImage();
        // The pointer a little above and left of the tanker, as a hand rests on it: the card keeps
        // clear of the tanker itself, wherever on it the pointer lies.
        const QPointF at = projected(*map, c.lon, c.lat);
        moveTo(*map, float(at.x()) - 5, float(at.y()) - 5, false);
        ASSERT_TRUE(map->hover().hit);
        const QStringList drawn = drawnFrame(*map);
        const QImage frame = map->renderToImage();
        const float* box = map->tooltipBox();
        const QRectF card(box[0], box[1], box[2], box[3]);
        EXPECT_GE(card.left(), 0);
        EXPECT_LE(card.right(), c.width) << "cut at the right edge";
        EXPECT_GE(card.top(), 28) << "under the header";
        EXPECT_LE(card.bottom(), c.height);
        const QRectF ring(at.x() - 11, at.y() - 11, 22, 22);
        EXPECT_FALSE(card.intersects(ring)) << "over the point: card " << card.left() << "," << card.top() << " "
                                            << card.width() << "x" << card.height() << ", point " << at.x() << ","
                                            << at.y();
        // The ring's stroke, 6.5 px about the point in the sanctioned red, is drawn over by nothing.
        int ringPixels = 0;
        for (int y = int(at.y()) - 8; y <= int(at.y()) + 8; ++y)
            for (int x = int(at.x()) - 8; x <= int(at.x()) + 8; ++x) {
                const QColor p = frame.pixelColor(x, y);
                ringPixels += p.red() > 180 && p.green() < 120 && p.blue() < 120 ? 1 : 0;
            }
        EXPECT_GT(ringPixels, 12) << "the ring is in sight";
        const QString said = drawn.join(QLatin1Char(' '));
        for (const QString& program : c.programs.split(QStringLiteral(" \u00B7 ")))
            EXPECT_TRUE(said.contains(program)) << program.toStdString() << " in " << said.toStdString();
    }
}

// A trader zoomed in on the Strait of Hormuz drags the dock's splitter, docks the map elsewhere or
// maximises the terminal: the strait stays at the map's centre at every size, down to the
// smallest, instead of the map jumping to its top-left corner. At zoom 1 the map still fills the
// width and sits centred when it is shorter than the panel.
TEST(WorldMapInput, AResizeKeepsThePlaceAtTheCentre) {
    MapService net;
    auto map = quietMap(nullptr);
    map->show();
    map->viewForTest().flatZoom = 3;
    double mx = 0, my = 0;
    worldmap::robinsonFrame(56.3, 26.6, mx, my);
    const double s = map->view().flatScale();
    map->viewForTest().flatPanX = 720 - mx * s;
    map->viewForTest().flatPanY = 450 - my * s;
    map->renderToImage();
    const struct {
        int w, h;
    } sizes[] = {{1100, 700}, {1600, 1000}, {520, 320}, {1440, 900}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        map->resize(size.w, size.h);
        ASSERT_EQ(map->view().viewWidth, size.w);
        map->renderToImage();
        const QPointF hormuz = projected(*map, 56.3, 26.6);
        EXPECT_NEAR(hormuz.x(), size.w / 2.0, 1.0);
        EXPECT_NEAR(hormuz.y(), size.h / 2.0, 1.0);
        EXPECT_NEAR(map->view().flatZoom, 3, 1e-12);
    }
    map->viewForTest().flatZoom = 1;
    map->renderToImage();
    map->resize(1600, 1000);
    map->renderToImage();
    EXPECT_NEAR(map->view().flatPanX, 0, 1e-9);
    EXPECT_NEAR(map->view().flatPanY, (1000 - 800) / 2.0, 1e-9);
}

TEST(WorldMapInput, KeysWithTheSearchOpenAndWithout) {
    MapService net;
    auto map = quietMap(nullptr, true);
    QTest::keyClicks(map.get(), "/");
    ASSERT_TRUE(map->searchOpen());
    QTest::keyClicks(map.get(), "/g");
    EXPECT_EQ(map->searchQuery(), "g") << "a slash adds nothing, G is typed, not a switch to the flat map";
    EXPECT_TRUE(map->view().globeMode);
    QTest::keyClick(map.get(), Qt::Key_Backspace);
    EXPECT_TRUE(map->searchQuery().isEmpty());
    QTest::keyClicks(map.get(), "mex");
    map->renderToImage();
    ASSERT_GE(map->searchHits().size(), 2u);
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(map.get(), Qt::Key_Down);
    map->renderToImage();
    EXPECT_EQ(map->searchSelection(), int(map->searchHits().size()) - 1) << "held on the last row";
    QTest::keyClick(map.get(), Qt::Key_Up);
    EXPECT_EQ(map->searchSelection(), int(map->searchHits().size()) - 2);
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(map.get(), Qt::Key_Up);
    EXPECT_EQ(map->searchSelection(), 0) << "not below the first row";
    QTest::keyClick(map.get(), Qt::Key_Return);
    EXPECT_FALSE(map->searchOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !map->flying(); }, 60000));
    EXPECT_EQ(selectedIso(*map), "MX") << "the flight selects the country it was asked for";
    EXPECT_GE(map->view().globeZoom, 1.8);

    // The short way round: from 170 E to 170 W through the antimeridian; latitude 89 is
    // flown to 85.
    map->viewForTest().globeCenterLon = 170;
    map->flyToLonLat(-170, 89);
    double farthest = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            farthest = std::max(farthest, std::fabs(map->view().globeCenterLon));
            return !map->flying();
        },
        3000));
    EXPECT_NEAR(map->view().globeCenterLon, -170, 1e-9);
    EXPECT_GT(farthest, 175) << "it passed the antimeridian";
    EXPECT_DOUBLE_EQ(map->view().globeCenterLat, 85);

    QTest::keyClick(map.get(), Qt::Key_Escape);
    EXPECT_FALSE(map->searchOpen());
    // Without the search: 3 flips WILDFIRES and saves, twice leaves it as it was.
    const bool wildfires = map->builtinLayerOn(2);
    QTest::keyClick(map.get(), Qt::Key_3);
    EXPECT_NE(map->builtinLayerOn(2), wildfires);
    EXPECT_EQ(QSettings().value("worldmap/layer_2").toBool(), !wildfires);
    QTest::keyClick(map.get(), Qt::Key_3);
    EXPECT_EQ(map->builtinLayerOn(2), wildfires);
    QTest::keyClick(map.get(), Qt::Key_G);
    EXPECT_FALSE(map->view().globeMode);
    EXPECT_FALSE(QSettings().value("worldmap/globe").toBool());
}

// A trader types a country's name as their language writes it, or in English: the search finds
// the country, and its row, the drawer the flight opens, the hover card and the zoomed-in map's
// label name it in the trader's language, never in English; the map keeps the English name.
TEST(WorldMapInput, TheSearchFindsAndNamesACountryInTheTradersLanguage) {
    MapService net;
    struct Case {
        const char* code;
        const char* typed;
        const char* iso;
        const char* shown;  // null: Arabic runs are drawn shaped, so only the country found is read
        const char* english;
        const char* kind; // the result's kind, "country" as the locale says it
    };
    const Case cases[] = {
        {"ja", "日本", "JP", "日本", "Japan", "国"},
        {"ja", "japan", "JP", "日本", "Japan", "国"},
        {"zh", "美国", "US", "美国", "United States of America", "国家"},
        {"ko", "독일", "DE", "독일", "Germany", "국가"},
        {"de", "Südafrika", "ZA", "Südafrika", "South Africa", "Land"},
        {"ar", "اليابان", "JP", nullptr, "Japan", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.typed);
        i18n_testing::resetProcessState();
        setCurrentLocale(QString::fromLatin1(c.code));
        auto map = quietMap(nullptr, true);
        QTest::keyClicks(map.get(), "/");
        ASSERT_TRUE(map->searchOpen());
        typeText(map.get(), QString::fromUtf8(c.typed));
        const QStringList row = drawnFrame(*map);
        ASSERT_FALSE(map->searchHits().empty()) << row.join('|').toStdString();
        const int found = map->searchHits()[0].countryIndex;
        const double lon = map->searchHits()[0].lon, lat = map->searchHits()[0].lat;
        ASSERT_GE(found, 0);
        EXPECT_EQ(map->countries()[size_t(found)].iso2.toUpper(), QLatin1String(c.iso));
        if (c.shown) {
            EXPECT_TRUE(row.contains(QString::fromUtf8(c.shown))) << row.join('|').toStdString();
            EXPECT_TRUE(row.contains(QString::fromUtf8(c.kind))) << "the result's kind reads in the locale too";
        }
        QTest::keyClick(map.get(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !map->flying(); }, 60000));
        EXPECT_EQ(selectedIso(*map).toUpper(), QLatin1String(c.iso));
        const QStringList drawer = drawnFrame(*map);
        if (c.shown)
            EXPECT_TRUE(drawer.contains(QString::fromUtf8(c.shown))) << drawer.join('|').toStdString();
        EXPECT_FALSE(drawer.contains(QString::fromUtf8(c.english))) << drawer.join('|').toStdString();
        EXPECT_EQ(map->countries()[size_t(found)].name, QString::fromUtf8(c.english)) << "the map keeps the English";
        // With the drawer closed, the pointer over the country's centre names it too.
        QTest::keyClick(map.get(), Qt::Key_Escape);
        ASSERT_LT(map->selectedCountry(), 0);
        const QPointF centre = projected(*map, lon, lat);
        moveTo(*map, float(centre.x()), float(centre.y()), false);
        ASSERT_FALSE(map->hover().hit) << map->hover().title.toStdString();
        const QStringList hover = drawnFrame(*map);
        if (c.shown)
            EXPECT_TRUE(hover.contains(QString::fromUtf8(c.shown))) << hover.join('|').toStdString();
        EXPECT_FALSE(hover.contains(QString::fromUtf8(c.english))) << hover.join('|').toStdString();
        // Zoomed in, with the pointer on the header, the map's own label names it.
        moveTo(*map, float(centre.x()), 10, false);
        map->viewForTest().globeZoom = 3;
        const QStringList labels = drawnFrame(*map);
        if (c.shown)
            EXPECT_TRUE(labels.contains(QString::fromUtf8(c.shown))) << labels.join('|').toStdString();
        EXPECT_FALSE(labels.contains(QString::fromUtf8(c.english))) << labels.join('|').toStdString();
    }
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::resetProcessState();
}

TEST(WorldMapInput, EveryLoadGoesThroughTheBusAndNoneWithoutOne) {
    MapService net;
    for (const bool withBus : {false, true}) {
        SymbolBus bus;
        auto map = quietMap(withBus ? &bus : nullptr);
        worldmap::WorldMapData& d = map->dataForTest();
        d.eventSeverity.clear();
        d.eventSeverity.insert("TW", 0.9);
        d.countryEtf.insert("TW", "EWT");
        d.countryEtf.insert("BR", "EWZ");
        map->setOverlayForTest("brief", true);
        map->renderToImage();
        clickAt(*map, 200, middle(map->briefHits()));
        EXPECT_EQ(bus.symbol(), withBus ? "EWT" : "") << withBus;
        EXPECT_EQ(map->selectedCountry(), -1) << "the brief took the click";
        const QPointF brazil = projected(*map, -50, -10);
        clickAt(*map, float(brazil.x()), float(brazil.y()));
        EXPECT_EQ(selectedIso(*map), "BR") << "a country is selected with or without a bus";
        EXPECT_EQ(bus.symbol(), withBus ? "EWZ" : "");
    }
}

// The time machine strip along the bottom: the button plays and pauses, the track scrubs (and
// pins at its ends), the live label leaves; a press left of the strip is an ordinary map press.
TEST(WorldMapInput, TimeMachineStrip) {
    MapService net;
    auto map = quietMap(nullptr);
    constexpr qint64 kDay = 86400000;
    map->setTimeMachineForTest(true, kThursdayAfternoon - 2 * kDay);
    map->renderToImage();
    EXPECT_EQ(map->timeMachineMs(), kThursdayAfternoon - kDay) << "older than a day is pulled to the left end";
    const float y = 900 - 19;
    clickAt(*map, 170, y);
    EXPECT_TRUE(map->timeMachinePlaying());
    clickAt(*map, 170, y);
    EXPECT_FALSE(map->timeMachinePlaying());
    clickAt(*map, 150, y);
    EXPECT_FALSE(map->timeMachinePlaying()) << "left of the strip the press is the map's";
    // The track runs from 196 to width - 126: its middle is twelve hours back.
    const float middleX = 196 + (1440 - 322) / 2.0f;
    pressAt(*map, middleX, y);
    releaseAt(*map, middleX, y);
    EXPECT_NEAR(double(kThursdayAfternoon - map->timeMachineMs()), 12 * 3600000.0, 60000);
    pressAt(*map, 300, y);
    moveTo(*map, 5000, y);
    EXPECT_EQ(map->timeMachineMs(), kThursdayAfternoon) << "dragged past the right end: the live edge";
    moveTo(*map, -5000, y);
    EXPECT_EQ(map->timeMachineMs(), kThursdayAfternoon - kDay);
    releaseAt(*map, -5000, y);
    EXPECT_EQ(map->selectedCountry(), -1) << "the release that ends a scrub is not a click";
    clickAt(*map, 1440 - 30, y);
    EXPECT_FALSE(map->timeMachineOn()) << "the live label leaves the time machine";
}
