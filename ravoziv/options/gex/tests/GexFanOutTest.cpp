// The gamma fan-out over real surfaces: one cached reply reaches a chart, two ladders on ES
// and ESZ5, a TPO, a footprint and a gamma panel, each under its own gamma symbol and with its
// own symbol's status; a ladder's gamma line is checked by pixels.
#include "options/gex/GexFanOut.h"

#include "chart/Chart.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartGexData.h"
#include "core/Theme.h"
#include "data/gamma/GexPayload.h"
#include "options/gex/GexProfileWindow.h"
#include "orderflow/DomLadderRules.h"
#include "orderflow/DomPalette.h"
#include "orderflow/LadderWidget.h"
#include "chart/OwnedChart.h"
#include "OwnedLadder.h"
#include "orderflow/PanelHeader.h"
#include "orderflow/footprint/FootprintV2Window.h"
#include "orderflow/tpo/TpoV2Window.h"
#include "selftest/FixedClock.h"
#include "studies/StudyMarketFeed.h"

#include "Sandbox.h"
#include "KeptPictures.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace quorvane;

namespace {

// Runs applyGexToSurfaces over real widgets and reads back what each one received. The cases fill
// a GexCache, name the surfaces in a GexSurfaceSet, pass status and time through GexFanOutHooks
// and then inspect levels, notes, paint counts or pixels. fanCache holds ES and NQ but not CL, so
// one cache serves the found and the missing case. The fixture fixes clock and palettes and resets
// the study feed, a single instance shared by all tests, so that gamma published by one case
// cannot show up in the next.
QJsonObject fanBook() {
    QJsonArray b, a;
    for (int i = 0; i < 10; ++i)
        b.append(QJsonObject{{"price", 5000.00 - 0.25 * i}, {"size", 10 + 5 * i}});
    // The eighth ask, 5000.25 + 7 * 0.25, is 5002.00, the price of fanCache's call wall, so the
    // ladder has a row for that line.
    for (int i = 0; i < 10; ++i)
        a.append(QJsonObject{{"price", 5000.25 + 0.25 * i}, {"size", 10 + 5 * i}});
    return QJsonObject{{"bids", b}, {"asks", a}, {"tick", 0.25}};
}

GexCache fanCache() {
    GexCache c;
    GexDocument es;
    es.symbol = "ES";
    es.levels = {{5002.00, "CALL WALL", 0}, {4990.00, "PUT WALL", 1}};
    es.strikes = {GexStrike{4995, 2}, GexStrike{5000, -1}, GexStrike{5005, 3}};
    es.summary.spot = 5000;
    es.summary.regime = "positive";
    es.topStrikes = {{5005, 3}};
    c.store(es);
    // One level and no strikes, so a surface showing NQ is told from an ES one by its count: 1
    // against 2.
    GexDocument nq;
    nq.symbol = "NQ";
    nq.levels = {{21000, "CALL WALL", 0}};
    c.store(nq);
    return c;
}

// Kept for a look in QUORVANE_TEST_PNG_DIR when it is set, else not saved.
QString fanShotPath(const char* name) { return testkit::keptPicturePath(QLatin1String(name)); }

class GexFanOutTest : public ::testing::Test {
protected:
    // The reset comes before openGate, so the feed is empty and open when a case begins. The
    // palettes are set here because the ladder case compares an exact colour.
    void SetUp() override {
        fixedNowMsRef() = 1765000000000;
        applyTheme(Theme::Dark);
        applyDomPalette(false);
        hdr::applyHeaderPalette(false);
        studies::StudyMarketFeed::instance().reset();
        studies::StudyMarketFeed::instance().openGate();
    }
    void TearDown() override {
        studies::StudyMarketFeed::instance().reset();
        fixedNowMsRef() = 0;
    }
    testkit::Sandbox sandbox;
};

} // namespace

// The gamma symbol is derived from what each surface shows: ESZ5 and MES read ES, the pinned "nq"
// reads NQ whatever its case, and CL finds nothing.
TEST_F(GexFanOutTest, OneReplyReachesEverySurfaceUnderItsOwnGammaSymbol) {
    const OwnedChart chart;
    chart->setSymbol("ESZ5");
    const auto domEsOwned = testkit::ownedLadder();
    LadderWidget& domEs = *domEsOwned;
    domEs.setSymbol("ES");
    const auto domContractOwned = testkit::ownedLadder();
    LadderWidget& domContract = *domContractOwned;
    domContract.setSymbol("ESZ5");
    TpoV2Window tpo(nullptr);
    tpo.setSymbol("MES");
    FootprintV2Window footprint(nullptr);
    footprint.setSymbol("CL");
    GexProfileWindow panel(nullptr, nullptr);
    const OwnedChart extraChart;
    extraChart->setSymbol("NQ");
    GexProfileWindow extraPanel(nullptr, nullptr);
    extraPanel.setPinnedSymbol("nq");
    // Listed below under "gexProfile" although it is a plain QWidget, so the fan-out has to check
    // the widget's real type and not rely on the key.
    QWidget notAPanel;

    // A surface that had data of another symbol is cleared, not left with it.
    footprint.setGexLevels({{70, "CALL WALL", 0}});

    GexSurfaceSet set;
    set.primaryChart = chart.get();
    set.primaryDom = &domEs;
    set.tpos = {&tpo};
    set.footprints = {&footprint};
    set.extras = {{"domV2", &domContract},
                  {"chartV3", extraChart.widget()},
                  {"gexProfile", &extraPanel},
                  {"gexProfile", &notAPanel},
                  {"gameFilm", &notAPanel}};
    set.primaryPanel = &panel;

    const GexCache cache = fanCache();
    GexFanOutHooks hooks;
    // Asked by gamma symbol, not by the symbol on the surface; an empty string means nothing to
    // report.
    hooks.statusFor = [](const QString& g) { return g == "NQ" ? QStringLiteral("GEX offline") : QString(); };
    hooks.nowMs = 1765000000000;
    applyGexToSurfaces(cache, set, hooks);

    EXPECT_EQ(chart->layers().get<ChartGexData>().levels().size(), 2);
    EXPECT_EQ(chart->layers().get<ChartGexData>().strikes().size(), 3);
    EXPECT_EQ(chart->layers().get<ChartGexData>().summary().spot, 5000);
    EXPECT_EQ(chart->layers().get<ChartGexData>().status(), "");
    EXPECT_EQ(domEs.gexLevels().size(), 2);
    EXPECT_EQ(domContract.gexLevels().size(), 2) << "a contract ladder reads its root's gamma";
    EXPECT_EQ(tpo.gexLevelCount(), 2) << "the micro reads ES";
    EXPECT_EQ(footprint.gexLevelCount(), 0) << "CL has no gamma: cleared";
    EXPECT_EQ(panel.strikes().size(), 3);
    EXPECT_EQ(panel.summary().regime, "positive");
    EXPECT_EQ(extraChart->layers().get<ChartGexData>().levels().size(), 1);
    EXPECT_EQ(extraChart->layers().get<ChartGexData>().status(), "") << "extra charts get no status";
    EXPECT_EQ(extraPanel.levels().size(), 1);
    EXPECT_EQ(extraPanel.feedNote(), "GEX offline") << "the panel's note is its own symbol's status";
    EXPECT_EQ(panel.feedNote(), "") << "NQ's failure does not mark the ES surfaces";

    // Studies read gamma under each chart's own symbol.
    studies::MarketGammaRead read;
    // Published under the chart's own ESZ5, not under ES. CL is shown by a footprint and no chart,
    // so the read below finds nothing.
    studies::StudyMarketFeed::instance().readGamma("ESZ5", 10, read);
    EXPECT_TRUE(read.found);
    studies::MarketGammaRead none;
    studies::StudyMarketFeed::instance().readGamma("CL", 10, none);
    EXPECT_FALSE(none.found) << "nothing published under a symbol no chart shows";

    // The status of the primary surfaces follows their own gamma symbol.
    hooks.statusFor = [](const QString& g) { return g == "ES" ? QStringLiteral("Sign in for GEX") : QString(); };
    applyGexToSurfaces(cache, set, hooks);
    EXPECT_EQ(chart->layers().get<ChartGexData>().status(), "Sign in for GEX");
    EXPECT_EQ(panel.feedNote(), "Sign in for GEX");
    EXPECT_EQ(extraPanel.feedNote(), "");
}

// The fan-out hands the gamma panel every section again on each refresh. A refresh that brings
// the same book paints nothing on a panel in sight; a section that changed paints it again.
TEST_F(GexFanOutTest, ARefreshBringingTheSameBookPaintsNothingOnTheGammaPanel) {
    GexProfileWindow panel(nullptr, nullptr);
    // The panel's clock stands still, so passing time cannot cause a repaint that the counts would
    // take for a change in the data.
    panel.setClock([] { return int64_t(1765000000000); });
    panel.resize(640, 480);
    GexSurfaceSet set;
    set.primaryPanel = &panel;
    GexFanOutHooks hooks;
    hooks.publishToStudies = false;
    hooks.nowMs = 1765000000000;
    GexDocument es;
    es.symbol = "ES";
    es.levels = {{5002.00, "CALL WALL", 0}, {4990.00, "PUT WALL", 1}};
    es.strikes = {GexStrike{4995, 2}, GexStrike{5000, -1}, GexStrike{5005, 3}};
    es.summary.spot = 5000;
    es.summary.regime = "positive";
    es.topStrikes = {{5005, 3}};
    es.wallTrail = {{1764999000000, 5002, 4990, 4998, 0, 0}};
    es.prior = {{30, 1764998200000, {{4995, 1.5}, {5000, -0.5}}}};
    es.maxChange = {{30, 5005, 1.25, "oi"}};
    es.positioning.strikes = {{5000, 1, -1, 0, 2}};
    QList<QPointF> path = {{1764990000000, 4990}, {1764999000000, 5001.5}};
    GexCache cache;
    // Captures by reference, so each call stores es and path as they are at that moment. The
    // session path has a cache of its own beside the document and must be written separately.
    const auto store = [&] {
        cache.store(es);
        cache.gexSessionPathCache["ES"] = path;
    };
    store();
    applyGexToSurfaces(cache, set, hooks);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    struct Paints : QObject {
        int count = 0;
        // Returning false lets the event go on to the panel; the filter counts paints without
        // swallowing them.
        bool eventFilter(QObject*, QEvent* e) override {
            count += e->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } paints;
    panel.installEventFilter(&paints);
    // The first drawing may come some time after the window is exposed. It has to be over, and
    // posted updates delivered, before the counts are taken, or a late paint would be charged to
    // the refresh.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.contentPaints() > 0; }, 20000));
    QCoreApplication::sendPostedEvents();
    const int drawn = panel.contentPaints();
    paints.count = 0;

    applyGexToSurfaces(cache, set, hooks);
    // Repaints requested by the refresh are posted, not run at once; without this call the zero
    // below would hold even if one were pending.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(paints.count, 0) << "the same book again";
    EXPECT_EQ(panel.contentPaints(), drawn);

    // Each section changed alone is drawn.
    const std::function<void()> changes[] = {
        [&] { es.strikes[1].netGex = -2; },
        [&] { es.levels[0].price = 5003; },
        [&] { es.summary.regime = "negative"; },
        [&] { es.wallTrail[0].callWall = 5003; },
        [&] { es.prior[0].strikes[0].second = 2.5; },
        [&] { es.maxChange[0].delta = 2; },
        [&] { es.topStrikes[0].setY(3.5); },
        [&] { es.positioning.strikes[0].netSigned = 1; },
        [&] { path[1].setY(5002); },
    };
    int section = 0;
    for (const auto& change : changes) {
        SCOPED_TRACE(section++);
        change();
        store();
        // Taken anew on each step, after storing and before the fan-out, so that exactly one
        // drawing is expected for the step, whatever came before.
        const int before = panel.contentPaints();
        applyGexToSurfaces(cache, set, hooks);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(panel.contentPaints(), before + 1) << "a changed section is drawn";
    }
}

TEST_F(GexFanOutTest, LadderDrawsTheCallWallLineAfterTheFanOut) {
    const auto domOwned = testkit::ownedLadder();
    LadderWidget& dom = *domOwned;
    dom.resize(1400, 700);
    dom.show();
    QCoreApplication::processEvents();
    dom.ingestDepthSnapshot("ESZ5", fanBook());
    ASSERT_TRUE(dom.renderRasterFrame());
    GexSurfaceSet set;
    set.primaryDom = &dom;
    // Default hooks are enough here: no status is passed.
    applyGexToSurfaces(fanCache(), set, GexFanOutHooks{});
    // The levels arrive between two frames, so the book is fed again and a second frame rendered
    // before its pixels are read.
    dom.ingestDepthSnapshot("ESZ5", fanBook());
    ASSERT_TRUE(dom.renderRasterFrame());
    dom.rasterImage().save(fanShotPath("gex_fanout_ladder.png"));
    // Stays -1 if no row shows 5002.00, and the assertion then stops the case before a pixel is
    // read at a wrong place.
    int row = -1;
    for (size_t i = 0; i < dom.rows().size(); ++i)
        if (std::abs(dom.rows()[i].price - 5002.00) < 1e-9)
            row = int(i);
    ASSERT_GE(row, 0);
    // The line is expected on the top pixel row of its price row. The probe sits 30 pixels left of
    // the core columns' end.
    const int y = int(std::floor(dom.rowsTop() + row * dom.rowHeight()));
    const double x = dom.lastSceneColumns().coreEnd - 30;
    EXPECT_EQ(dom.rasterImage().pixel(int(x), y), QRgb(0xFFFF4040)) << "the call wall's line on the ladder";

    // Moving the ladder to a symbol without gamma clears the line on the next fan-out.
    dom.setSymbol("CL");
    applyGexToSurfaces(fanCache(), set, GexFanOutHooks{});
    EXPECT_TRUE(dom.gexLevels().isEmpty());
}

// The second argument is the fallback symbol, used when the chart is null or not visible.
TEST_F(GexFanOutTest, NarratorFollowsAVisibleChartElseTheBus) {
    const OwnedChart chart;
    chart->setSymbol("NQ");
    EXPECT_EQ(gexNarratorSymbol(chart.get(), "ES"), "ES") << "a hidden chart does not decide";
    chart.widget()->show();
    EXPECT_EQ(gexNarratorSymbol(chart.get(), "ES"), "NQ");
    EXPECT_EQ(gexNarratorSymbol(nullptr, "ES"), "ES");
}
