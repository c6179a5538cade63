// The depth ladder on the raster path, headless, with the test clock pinned: which books it
// takes and in what order, how rows, peaks and pulls follow, its geometry and settings, the
// column preferences, the header hit areas, the dirty-row repaint and its pixels in both
// palettes.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

#include <DockManager.h>
#include <DockWidget.h>

#include "CanvasTexts.h"
#include "HeldDomSteadyClock.h"
#include "PaintCount.h"
#include "Sandbox.h"
#include "SettingsText.h"
#include "core/Logging.h"
#include "TraderLook.h"
#include "core/DisplayClock.h"
#include "core/FrameClock.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "data/SessionStats.h"
#include "market/GexLevel.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomPalette.h"
#include "orderflow/DomFlowDetector.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/LadderColumn.h"
#include "orderflow/LadderGridOverlay.h"
#include "orderflow/LadderHeaderStrip.h"
#include "orderflow/PanelHeader.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkSurface.h"
#include "selftest/FixedClock.h"

using namespace quorvane;

namespace {

constexpr int64_t kT0 = 1765000000000; // a fixed "now" for every ladder test

struct DomLevel {
    double price;
    double size;
};

QJsonObject domBook(std::initializer_list<DomLevel> bids, std::initializer_list<DomLevel> asks, qint64 seq = -1) {
    QJsonArray b, a;
    for (const DomLevel& l : bids)
        b.append(QJsonObject{{"price", l.price}, {"size", l.size}});
    for (const DomLevel& l : asks)
        a.append(QJsonObject{{"price", l.price}, {"size", l.size}});
    QJsonObject o{{"bids", b}, {"asks", a}};
    if (seq >= 0)
        o.insert("seq", double(seq));
    return o;
}

// A normal ES book around 5000 with one 20-lot bid at 4999.75 and one 30-lot ask at 5000.25.
QJsonObject esBook(qint64 seq = -1, double bid2 = 20) {
    return domBook({{5000.00, 10}, {4999.75, bid2}, {4999.50, 5}}, {{5000.25, 30}, {5000.50, 8}}, seq);
}

class DomLadderTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = kT0;
        applyTheme(Theme::Dark);
        applyDomPalette(false);
        hdr::applyHeaderPalette(false);
        ladder = std::make_unique<DomV2Window>(nullptr, nullptr);
    }
    void TearDown() override {
        ladder.reset();
        fixedNowMsRef() = 0;
    }
    void showSized(int w = 800, int h = 600) {
        ladder->resize(w, h);
        ladder->show();
        QCoreApplication::processEvents();
    }
    int rowOf(double price) const {
        for (size_t i = 0; i < ladder->rows().size(); ++i)
            if (std::abs(ladder->rows()[i].price - price) < 1e-9)
                return int(i);
        return -1;
    }
    const DomV2Window::LadderRow& rowAt(double price) const { return ladder->rows()[size_t(rowOf(price))]; }

    testkit::Sandbox sandbox;
    std::unique_ptr<DomV2Window> ladder;
};

QRgb domPixel(const QImage& img, double x, double y) { return img.pixel(int(x), int(y)); }

bool blueish(QRgb c) { return qBlue(c) > qRed(c) + 30 && qBlue(c) > 90; }
bool reddish(QRgb c) { return qRed(c) > qBlue(c) + 30 && qRed(c) > 90; }

} // namespace

TEST_F(DomLadderTest, TakesOnlyBooksOfItsOwnSymbol) {
    struct Case {
        const char* ladder;
        const char* feed;
        bool taken;
    };
    const Case cases[] = {
        {"ES", "ES", true},       {"ES", "ESZ5", true},  {"ES", "ESH26", true},        {"ES", "ES1", true},
        {"ES", "ESH2026", false}, {"ES", "MES", false},  {"ES", "ESZ", false},         {"ES", "ESX5Z", false},
        {"ES", "es", false},      {"ES", "NQZ5", false}, {"BTC-USD", "BTCUSDT", true}, {"BTC-USD", "ETHUSDT", false},
    };
    for (const Case& c : cases) {
        DomV2Window dom(nullptr, nullptr);
        dom.setSymbol(QString::fromLatin1(c.ladder));
        EXPECT_EQ(dom.tradeSymbolMatches(QString::fromLatin1(c.feed)), c.taken) << c.ladder << " vs " << c.feed;
        dom.ingestDepthSnapshot(QString::fromLatin1(c.feed), esBook());
        EXPECT_EQ(dom.hasBook(), c.taken) << c.ladder << " vs " << c.feed;
    }
}

// A ladder keeps what it worked out of each feed symbol of the tape: moved to another market, it
// answers for the market it shows now, never the one it showed when the symbol was first asked.
TEST_F(DomLadderTest, ALadderMovedToAnotherSymbolTakesOnlyTheNewSymbolsPrints) {
    struct Step {
        const char* ladder;
        const char* feed;
        bool taken;
    };
    const Step steps[] = {
        {"ES", "ESZ5", true},          {"ES", "BTCUSDT", false},      {"BTC-USD", "ESZ5", false},
        {"BTC-USD", "BTCUSDT", true},  {"BTC-USD", "ETHUSDT", false}, {"ETH-USD", "ETHUSDT", true},
        {"ETH-USD", "BTCUSDT", false}, {"ES", "ESZ5", true},          {"ES", "ETHUSDT", false},
    };
    DomV2Window dom(nullptr, nullptr);
    for (const Step& s : steps) {
        dom.setSymbol(QString::fromLatin1(s.ladder));
        for (int ask = 0; ask < 2; ++ask)
            EXPECT_EQ(dom.tradeSymbolMatches(QString::fromLatin1(s.feed)), s.taken) << s.ladder << " vs " << s.feed;
    }
}

TEST_F(DomLadderTest, BrokerDepthHoldsTheRelayForFiveSeconds) {
    testkit::HeldDomSteadyClock steady;
    ladder->ingestDepthSnapshot("ES", esBook(), true);
    ASSERT_TRUE(ladder->hasBook());
    EXPECT_EQ(ladder->bestBid(), 5000.00);
    struct Step {
        int64_t afterMs;
        bool broker;
        double bid;
        double expectedBest;
    };
    const Step steps[] = {
        {4000, false, 5001.00, 5000.00}, // relayed within the hold: ignored
        {5100, false, 5001.00, 5001.00}, // past the hold: taken
    };
    for (const Step& s : steps) {
        steady.step(kT0 + s.afterMs - fixedNowMsRef());
        fixedNowMsRef() = kT0 + s.afterMs;
        ladder->ingestDepthSnapshot("ES", domBook({{s.bid, 4}}, {{s.bid + 0.25, 4}}), s.broker);
        EXPECT_EQ(ladder->bestBid(), s.expectedBest) << s.afterMs;
    }
}

TEST_F(DomLadderTest, BackwardSequenceIsDroppedUntilTheTwentyFirstFrameRebases) {
    ladder->ingestDepthSnapshot("ES", esBook(100));
    ladder->ingestDepthSnapshot("ES", esBook(101));
    // 99: dropped, nothing changes.
    ladder->ingestDepthSnapshot("ES", esBook(99, 50));
    EXPECT_EQ(rowAt(4999.75).bidSize, 20u);
    EXPECT_EQ(ladder->outOfOrderDepthDrops(), 1u);
    for (int i = 0; i < 19; ++i)
        ladder->ingestDepthSnapshot("ES", esBook(90 + i % 5, 50));
    EXPECT_EQ(rowAt(4999.75).bidSize, 20u) << "twenty backward frames in a row are dropped";
    EXPECT_EQ(ladder->outOfOrderDepthDrops(), 20u);
    ladder->ingestDepthSnapshot("ES", esBook(95, 50));
    EXPECT_EQ(rowAt(4999.75).bidSize, 50u) << "the 21st becomes the new base";
    EXPECT_EQ(rowAt(4999.75).bidChange, 0) << "a re-base counts no size change";
    EXPECT_EQ(ladder->backwardStreak(), 0);
    // In order again from the new base.
    ladder->ingestDepthSnapshot("ES", esBook(96, 55));
    EXPECT_EQ(rowAt(4999.75).bidChange, 5);
    EXPECT_TRUE(DomV2Window::depthFrameIsOutOfOrder(DepthOrderKey::Sequence, 101, DepthOrderKey::Sequence, 99));
    EXPECT_FALSE(DomV2Window::depthFrameIsOutOfOrder(DepthOrderKey::Sequence, 101, DepthOrderKey::Timestamp, 99));
    EXPECT_FALSE(DomV2Window::depthFrameIsOutOfOrder(DepthOrderKey::None, 101, DepthOrderKey::None, 99));
}

TEST_F(DomLadderTest, CrossedBookIsHeldForThreeFramesAndShownFromTheFourth) {
    ladder->ingestDepthSnapshot("ES", esBook());
    // The parser exchanges fully reversed sides, so a crossed book overlaps without reversing.
    const QJsonObject crossed = domBook({{5000.50, 7}, {5000.25, 3}}, {{5000.25, 9}, {5000.75, 2}});
    for (int i = 0; i < 3; ++i) {
        ladder->ingestDepthSnapshot("ES", crossed);
        EXPECT_EQ(ladder->bestBid(), 5000.00) << "held, frame " << i + 1;
    }
    ladder->ingestDepthSnapshot("ES", crossed);
    EXPECT_EQ(ladder->bestBid(), 5000.50) << "the fourth crossed frame is shown";
    EXPECT_EQ(rowAt(5000.50).bidChange, 0);
    EXPECT_EQ(ladder->crossedStreak(), 4);
}

TEST_F(DomLadderTest, SizesPeaksAndPullsFollowTheBook) {
    struct Case {
        const char* what;
        double nextSize;
        int64_t gapMs;
        size_t pulls;
    };
    const Case cases[] = {
        {"20 to 14 pulls 6", 14, 100, 1},
        {"20 to 15 pulls nothing", 15, 100, 0},
        {"a reconnect gap records no pulls", 1, 4100, 0},
    };
    for (const Case& c : cases) {
        DomV2Window dom(nullptr, nullptr);
        fixedNowMsRef() = kT0;
        dom.ingestDepthSnapshot("ES", esBook());
        fixedNowMsRef() = kT0 + c.gapMs;
        dom.ingestDepthSnapshot("ES", esBook(-1, c.nextSize));
        EXPECT_EQ(dom.pullEvents().size(), c.pulls) << c.what;
        if (c.pulls == 1) {
            EXPECT_EQ(dom.pullEvents().front().size, 6.0);
            EXPECT_TRUE(dom.pullEvents().front().bidSide);
            EXPECT_DOUBLE_EQ(dom.pullEvents().front().price, 4999.75);
        }
    }
    fixedNowMsRef() = kT0;
    ladder->ingestDepthSnapshot("ES", domBook({{5000.00, 10}, {4999.75, 400}}, {{5000.25, 30}}));
    ladder->ingestDepthSnapshot("ES", domBook({{5000.00, 10}}, {{5000.25, 30}}));
    EXPECT_EQ(rowAt(4999.75).bidSize, 0u);
    EXPECT_EQ(rowAt(4999.75).bidPeak, 400u) << "an emptied price keeps its peak";
    EXPECT_EQ(ladder->bidPeakAt(4999.75), 400u);
}

// A level of billions (a low-priced share, a meme coin) is the fullest row, not a gap in the
// book; the next book that shrinks it is a pull down from there, not a jump from nothing.
TEST_F(DomLadderTest, ALevelOfBillionsIsTheFullestRow) {
    ladder->ingestDepthSnapshot("ES", domBook({{5000.00, 5e9}, {4999.75, 20}}, {{5000.25, 6e9}, {5000.50, 8}}));
    EXPECT_EQ(rowAt(5000.00).bidSize, kMaxDepthLevelUnits);
    EXPECT_EQ(rowAt(5000.25).askSize, kMaxDepthLevelUnits);
    EXPECT_EQ(rowAt(4999.75).bidSize, 20u);
    EXPECT_EQ(ladder->bidPeakAt(5000.00), kMaxDepthLevelUnits);
    fixedNowMsRef() = kT0 + 100;
    ladder->ingestDepthSnapshot("ES", domBook({{5000.00, 10}, {4999.75, 20}}, {{5000.25, 6e9}, {5000.50, 8}}));
    EXPECT_EQ(rowAt(5000.00).bidSize, 10u);
    EXPECT_EQ(rowAt(5000.00).bidChange, -999) << "a pull of billions, clamped";
    EXPECT_EQ(rowAt(5000.00).bidPeak, kMaxDepthLevelUnits);

    // Grouped four ticks a row, three such levels share one row: its size is the fullest row
    // still, not a sum wrapped past it.
    ladder->setTickGroup(4);
    fixedNowMsRef() = kT0 + 200;
    ladder->ingestDepthSnapshot("ES", domBook({{5000.00, 5e9}, {4999.75, 5e9}, {4999.50, 5e9}}, {{5000.25, 8}}));
    bool seen = false;
    for (const auto& row : ladder->rows())
        if (row.bidSize > 0) {
            EXPECT_EQ(row.bidSize, kMaxDepthLevelUnits) << row.price;
            EXPECT_LE(row.bidAdded, int32_t(kMaxDepthLevelUnits)) << row.price;
            EXPECT_GE(row.bidAdded, 0) << row.price;
            seen = true;
        }
    EXPECT_TRUE(seen);
}

TEST_F(DomLadderTest, RowWindowMapsPricesAroundTheCentre) {
    ladder->ingestDepthSnapshot("ES", domBook({{5000.00, 4}, {4999.75, 10}}, {{5000.25, 3}, {5000.50, 3}}));
    // The first book centres on the best bid; one tick per row, row 0 the highest price.
    EXPECT_EQ(ladder->tickSize(), 0.25);
    EXPECT_EQ(ladder->centerPrice(), 5000.00);
    ASSERT_EQ(ladder->rows().size(), 60u);
    EXPECT_DOUBLE_EQ(ladder->rows()[0].price, 5007.50);
    EXPECT_DOUBLE_EQ(ladder->rows()[59].price, 4992.75);
    EXPECT_EQ(ladder->rows()[31].bidSize, 10u);
    // Without a tick in the book the spread is the tick, for a symbol without a contract tick of
    // its own (a contract's book at a multiple of its tick keeps the contract's).
    DomV2Window lone(nullptr, nullptr);
    lone.setSymbol("AAPL");
    lone.ingestDepthSnapshot("AAPL", domBook({{4999.75, 10}}, {{5000.25, 3}}));
    EXPECT_EQ(lone.tickSize(), 0.5);
    EXPECT_EQ(DomV2Window::snapPriceToRowGrid(5003.60, 0.25, 4), 5003.00);
    EXPECT_EQ(DomV2Window::snapPriceToRowGrid(5003.60, 0.25, 1), 5003.60);
    EXPECT_TRUE(DomV2Window::isPostReconnectPullGap(10001, 6000));
    EXPECT_FALSE(DomV2Window::isPostReconnectPullGap(10000, 6000));
}

TEST_F(DomLadderTest, SurfaceFollowsTheWidgetAndTheOrderStrip) {
    showSized(800, 600);
    EXPECT_EQ(ladder->surfaceSize(), QSize(800, 576));
    ASSERT_TRUE(ladder->resizeSettled());
    ladder->setTradingUiEnabled(false);
    EXPECT_EQ(ladder->surfaceSize(), QSize(800, 600));
    ladder->setTradingUiEnabled(true);
    EXPECT_EQ(ladder->surfaceSize(), QSize(800, 576));
    // The buttons of the order strip in English on a 500-pixel-wide ladder.
    ladder->setMinimumSize(100, 100);
    ladder->resize(500, 600);
    QCoreApplication::processEvents();
    const int lefts[8] = {6, 66, 132, 176, 226, 282, 338, 402};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ladder->orderButton(i)->x(), lefts[i]) << i;
    EXPECT_EQ(ladder->orderButton(6)->width(), 60);
    EXPECT_TRUE(ladder->orderButton(7)->isVisible());
    ladder->resize(450, 600);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ladder->orderButton(7)->isVisible());
}

// In the faces and style the terminal starts with (monospaced, wider than the proportional face
// the buttons' fixed widths suit), every button of the strip holds its caption, none overlaps the
// next, and the last stays inside the ladder; on a narrower ladder one that has no room steps aside.
TEST_F(DomLadderTest, OrderStripLabelsAreNeverClippedInTheTerminalsMonospacedFace) {
    const testkit::TraderLook look;
    ladder = std::make_unique<DomV2Window>(nullptr, nullptr);
    ladder->setMinimumSize(100, 100);
    showSized(900, 600);
    ladder->resize(901, 600);
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFontInfo(ladder->orderButton(0)->font()).fixedPitch()) << "the terminal's monospaced face";
    EXPECT_LE(ladder->orderButton(7)->geometry().right(), ladder->width() - 1);
    for (int i = 0; i < 8; ++i) {
        QPushButton* b = ladder->orderButton(i);
        EXPECT_TRUE(b->isVisible()) << b->text().toStdString();
        QFont f = b->font();
        f.setPixelSize(9);
        // The buttons' own sheet pads 8 pixels a side inside a 1-pixel border.
        EXPECT_GE(b->width(), QFontMetrics(f).horizontalAdvance(b->text()) + 18) << b->text().toStdString();
        if (i > 0)
            EXPECT_GT(b->x(), ladder->orderButton(i - 1)->geometry().right()) << "no overlap at " << i;
    }
    ladder->resize(ladder->orderButton(7)->geometry().right(), 600);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ladder->orderButton(7)->isVisible()) << "without room the last button steps aside";
    for (int i = 0; i < 7; ++i)
        EXPECT_LE(ladder->orderButton(i)->geometry().right(), ladder->width() - 1) << i;
    ladder.reset(); // made in this look
}

TEST_F(DomLadderTest, StoredSettingsOutsideTheirSetsFallBackToDefaults) {
    struct Case {
        const char* key;
        QVariant stored;
        int (*read)(const DomV2Window&);
        int expected;
    };
    const Case cases[] = {
        {"dom/size_pct", 70, [](const DomV2Window& d) { return d.sizePercentile(); }, 90},
        {"dom/size_pct", 85, [](const DomV2Window& d) { return d.sizePercentile(); }, 85},
        {"dom/rtape/style", 7, [](const DomV2Window& d) { return d.reconTapeStyle(); }, 2},
        {"dom/rtape/style", -1, [](const DomV2Window& d) { return d.reconTapeStyle(); }, 0},
        {"dom/stats_box/placement", 9, [](const DomV2Window& d) { return d.statsBoxPlacement(); }, 3},
        {"dom/fp_tf/ES", 2, [](const DomV2Window& d) { return d.footprintTfMinutes(); }, 1},
        {"dom/fp_tf/ES", 5, [](const DomV2Window& d) { return d.footprintTfMinutes(); }, 5},
        {"dom/fp_brick/ES", 3, [](const DomV2Window& d) { return int(d.footprintBrick()); }, 0},
        {"dom/tick_group/ES", -4, [](const DomV2Window& d) { return d.tickGroup(); }, 1},
    };
    for (const Case& c : cases) {
        QSettings().setValue(QString::fromLatin1(c.key), c.stored);
        DomV2Window dom(nullptr, nullptr);
        EXPECT_EQ(c.read(dom), c.expected) << c.key << "=" << c.stored.toString().toStdString();
        EXPECT_EQ(QSettings().value(QString::fromLatin1(c.key)), c.stored) << "never written back";
        QSettings().remove(QString::fromLatin1(c.key));
    }
}

TEST_F(DomLadderTest, ColumnPreferencesParseAndRoundTripThroughSettings) {
    using Prefs = QList<DomV2Window::DomColumnPref>;
    const auto ids = [](const Prefs& p) {
        QStringList out;
        for (const auto& c : p)
            out << c.id + (c.visible ? "+" : "-");
        return out.join(' ');
    };
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"", "depthProfile+ gexLevels+ volumeBuckets- tapeStrip- reconTape- cumDepth-"},
        {"cumDepth:1|depthProfile:0", "cumDepth+ depthProfile- gexLevels+ volumeBuckets- tapeStrip- reconTape-"},
        {"gexLevels:0|gexLevels:1", "gexLevels- depthProfile+ volumeBuckets- tapeStrip- reconTape- cumDepth-"},
        {"foo:1|:1|tapeStrip|tapeStrip:yes", "tapeStrip- depthProfile+ gexLevels+ volumeBuckets- reconTape- cumDepth-"},
    };
    for (const Case& c : cases) {
        const Prefs parsed = DomV2Window::parseColumns(QString::fromLatin1(c.text));
        EXPECT_EQ(ids(parsed).toStdString(), c.expected) << c.text;
        EXPECT_EQ(DomV2Window::parseColumns(DomV2Window::serializeColumns(parsed)), parsed) << c.text;
    }
    EXPECT_EQ(DomV2Window::serializeColumns(DomV2Window::defaultColumns()),
              "depthProfile:1|gexLevels:1|volumeBuckets:0|tapeStrip:0|reconTape:0|cumDepth:0");
    EXPECT_FALSE(ladder->columnVisible("nope"));

    ladder->applyColumnConfig(DomV2Window::parseColumns("cumDepth:1|volumeBuckets:1"), true);
    EXPECT_TRUE(ladder->isCumDepthEnabled());
    EXPECT_TRUE(ladder->isVolumeBucketsEnabled());
    EXPECT_EQ(QSettings().value("dom/columns").toString(),
              "cumDepth:1|volumeBuckets:1|depthProfile:1|gexLevels:1|tapeStrip:0|reconTape:0");
    DomV2Window reopened(nullptr, nullptr);
    EXPECT_EQ(reopened.columnPrefs(), ladder->columnPrefs()) << "a new ladder reads the saved list";
    EXPECT_TRUE(reopened.isCumDepthEnabled());

    // The V key flips the volume buckets and saves each time.
    showSized();
    QTest::keyClick(ladder.get(), Qt::Key_V);
    EXPECT_FALSE(ladder->isVolumeBucketsEnabled());
    QTest::keyClick(ladder.get(), Qt::Key_V);
    EXPECT_TRUE(ladder->isVolumeBucketsEnabled());
    EXPECT_EQ(QSettings().value("dom/columns").toString(),
              "cumDepth:1|volumeBuckets:1|depthProfile:1|gexLevels:1|tapeStrip:0|reconTape:0");
}

// A newer build wrote a column this one does not have ("heatStrip" first, "flowRibbon" after the
// depth profile). This build shows its own six as stored, and a key toggle or the editor's choice
// saves the newer build's entries back where they stood, so going back to that build finds them.
TEST_F(DomLadderTest, ColumnsOfANewerBuildSurviveThisBuildsSaves) {
    QSettings().setValue("dom/columns", "heatStrip:1|cumDepth:1|depthProfile:0|flowRibbon:0|heatStrip:0|cumDepth:0");
    ladder = std::make_unique<DomV2Window>(nullptr, nullptr);
    EXPECT_TRUE(ladder->isCumDepthEnabled());
    EXPECT_FALSE(ladder->columnVisible("heatStrip"));
    showSized();
    QTest::keyClick(ladder.get(), Qt::Key_V);
    ASSERT_TRUE(ladder->isVolumeBucketsEnabled());
    EXPECT_EQ(QSettings().value("dom/columns").toString().toStdString(),
              "heatStrip:1|cumDepth:1|depthProfile:0|flowRibbon:0|gexLevels:1|volumeBuckets:1|tapeStrip:0|"
              "reconTape:0");
    // The editor's OK: the trader moved the gamma levels to the front.
    QList<DomV2Window::DomColumnPref> edited = ladder->columnPrefs();
    edited.move(2, 0);
    ladder->applyColumnConfig(edited, true);
    EXPECT_EQ(QSettings().value("dom/columns").toString().toStdString(),
              "heatStrip:1|gexLevels:1|cumDepth:1|flowRibbon:0|depthProfile:0|volumeBuckets:1|tapeStrip:0|"
              "reconTape:0");
    DomV2Window reopened(nullptr, nullptr);
    EXPECT_EQ(reopened.columnPrefs(), ladder->columnPrefs());
}

TEST_F(DomLadderTest, RowGeometryFollowsTheSceneHeight) {
    struct Case {
        int height;
        int rowCount;
        float rowHeight;
        float rowsTop;
    };
    // The order strip takes 24 pixels: a 524-pixel widget has a 500-pixel scene. Rows never
    // shrink below the height that carries their text: a short ladder shows fewer of them, and
    // one too short for even two readable rows takes no clicks on them.
    const Case cases[] = {{524, 40, 10, 33},  {540, 42, 10, 31},   {624, 50, 10, 33}, {710, 60, 10, 26},
                          {1024, 64, 14, 35}, {2924, 200, 14, 33}, {130, 2, 10, 26},  {120, 2, 5, 26}};
    for (const Case& c : cases) {
        DomV2Window dom(nullptr, nullptr);
        dom.setMinimumSize(100, 100);
        dom.resize(800, c.height);
        dom.show();
        QCoreApplication::processEvents();
        dom.ingestDepthSnapshot("ES", esBook());
        ASSERT_TRUE(dom.renderRasterFrame());
        EXPECT_EQ(dom.rowCount(), c.rowCount) << c.height;
        EXPECT_EQ(dom.rowHeight(), c.rowHeight) << c.height;
        EXPECT_EQ(dom.rowsTop(), c.rowsTop) << c.height;
        const double midRow = dom.rowsTop() + dom.rowHeight() * (dom.rowCount() / 2 + 0.5);
        EXPECT_EQ(dom.rowAtY(midRow) >= 0, c.rowHeight >= 10) << c.height;
    }
}

// Another dock opening under the ladder halves its height: the rows keep their prices and
// sizes, fewer of them around the same centred price, instead of turning into bars alone.
TEST_F(DomLadderTest, LadderHalvedByAnotherDockStillPrintsPricesAndSizes) {
    QMainWindow window;
    window.resize(900, 1180);
    auto* manager = new ads::CDockManager(&window);
    auto* dock = new ads::CDockWidget(QStringLiteral("DOM"));
    DomV2Window* dom = new DomV2Window(nullptr, nullptr);
    dock->setWidget(dom);
    manager->addDockWidget(ads::CenterDockWidgetArea, dock);
    window.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dom->resizeSettled(); }));
    dom->ingestDepthSnapshot("ES", esBook());
    ASSERT_TRUE(dom->renderRasterFrame());
    const int tallHeight = dom->height();
    ASSERT_GE(tallHeight, 1000);
    const double centre = dom->centerPrice();

    auto* other = new ads::CDockWidget(QStringLiteral("Time & Sales"));
    auto* body = new QWidget;
    body->setMinimumHeight(tallHeight / 2 - 40);
    other->setWidget(body);
    manager->addDockWidget(ads::BottomDockWidgetArea, other);
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dom->height() <= tallHeight * 6 / 10 && dom->resizeSettled(); }));
    ASSERT_TRUE(dom->renderRasterFrame());
    EXPECT_GE(dom->rowHeight(), 10.0f);
    EXPECT_LT(dom->rowCount(), 60);
    EXPECT_EQ(dom->centerPrice(), centre);

    const QImage& img = dom->rasterImage();
    const QRectF bid = dom->hitRect(DomV2Window::Hit::BidColumn);
    const QRectF ask = dom->hitRect(DomV2Window::Hit::AskColumn);
    const auto rowTop = [&](double price) {
        for (size_t i = 0; i < dom->rows().size(); ++i)
            if (std::abs(dom->rows()[i].price - price) < 1e-9)
                return int(dom->rowsTop() + double(i) * dom->rowHeight());
        return -1;
    };
    // Pixels of a box that stand out from its most common colour: the glyphs of its text.
    const auto inked = [&](double left, double right, int top) {
        QHash<QRgb, int> seen;
        for (int y = top; y < top + int(dom->rowHeight()); ++y)
            for (int x = int(left); x < int(right); ++x)
                ++seen[img.pixel(x, y)];
        QRgb ground = 0;
        int most = 0;
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            if (it.value() > most)
                most = it.value(), ground = it.key();
        int ink = 0;
        for (int y = top; y < top + int(dom->rowHeight()); ++y)
            for (int x = int(left); x < int(right); ++x) {
                const QRgb c = img.pixel(x, y);
                ink += std::abs(qGray(c) - qGray(ground)) > 60 ? 1 : 0;
            }
        return ink;
    };
    for (double price : {5000.00, 4999.75, 5000.25, 5001.00}) {
        const int top = rowTop(price);
        ASSERT_GE(top, 0) << price;
        EXPECT_GE(inked(bid.right(), ask.left(), top), 8) << "the price " << price << " is written";
    }
    // The book's sizes are written on their bars: 10 at 5000.00 on the bid, 30 at 5000.25 on
    // the ask, in white over the blue and red.
    const auto whiteInk = [&](double left, double right, int top) {
        int n = 0;
        for (int y = top; y < top + int(dom->rowHeight()); ++y)
            for (int x = int(left); x < int(right); ++x) {
                const QRgb c = img.pixel(x, y);
                n += std::min({qRed(c), qGreen(c), qBlue(c)}) > 170 ? 1 : 0;
            }
        return n;
    };
    EXPECT_GE(whiteInk(bid.left(), bid.right(), rowTop(5000.00)), 6);
    EXPECT_GE(whiteInk(ask.left(), ask.right(), rowTop(5000.25)), 6);
    // A click on a row still lands on its price.
    const int clicked = dom->rowAtY(rowTop(4999.75) + dom->rowHeight() / 2);
    ASSERT_GE(clicked, 0);
    EXPECT_EQ(dom->rows()[size_t(clicked)].price, 4999.75);
}

TEST_F(DomLadderTest, HeaderReportsTheChipsItDrewAsClickTargets) {
    showSized();
    ladder->ingestDepthSnapshot("ES", esBook());
    ASSERT_TRUE(ladder->renderRasterFrame());
    using H = DomV2Window::Hit;
    for (H h :
         {H::Center, H::TickGroup, H::DeltaReset, H::Session, H::Symbol, H::Arm, H::Qty, H::Bracket, H::Tp, H::Sl}) {
        const QRectF r = ladder->hitRect(h);
        EXPECT_FALSE(r.isEmpty()) << int(h);
        EXPECT_GE(r.top(), 4);
        EXPECT_LE(r.bottom(), 18);
    }
    // The arm chip arms; the tick-group chip steps 1, 2, 4, 8, 1.
    QTest::mouseClick(ladder.get(), Qt::LeftButton, {}, ladder->hitRect(H::Arm).center().toPoint());
    EXPECT_TRUE(ladder->armed());
    for (int expected : {2, 4, 8, 1}) {
        ladder->renderRasterFrame();
        QTest::mouseClick(ladder.get(), Qt::LeftButton, {}, ladder->hitRect(H::TickGroup).center().toPoint());
        EXPECT_EQ(ladder->tickGroup(), expected);
    }
    // The order-entry chips vanish with the order strip.
    ladder->setTradingUiEnabled(false);
    ladder->renderRasterFrame();
    EXPECT_TRUE(ladder->hitRect(H::Arm).isEmpty());
    EXPECT_FALSE(ladder->hitRect(H::Center).isEmpty());
}

// The header decides on the states in English and shows them in the trader's language; a mode
// handed in already translated still reads as the paper book under the capture label.
TEST_F(DomLadderTest, HeaderChipsAreShownTranslatedWhileTheStatesStayEnglish) {
    sandbox.setEnv("QUORVANE_LOCALE", {});
    i18n_testing::overrideTables({{QStringLiteral("de"),
                                   {{QStringLiteral("SAFE"), QStringLiteral("SICHER")},
                                    {QStringLiteral("FOLLOW"), QStringLiteral("FOLGEN")},
                                    {QStringLiteral("QTY %1"), QStringLiteral("MENGE %1")},
                                    {QStringLiteral("PAPER"), QStringLiteral("PAPIER")},
                                    {QStringLiteral("LIVE"), QStringLiteral("ECHT")}}}});
    setCurrentLocale(QStringLiteral("de"));
    ladder->setTradeModeLabel(tr_("PAPER"));
    EXPECT_EQ(ladder->tradeModeLabel(), QStringLiteral("PAPER"));
    captureLabelActiveRef() = true;
    QStringList texts;
    {
        const testkit::CanvasTexts canvas;
        showSized();
        ladder->ingestDepthSnapshot("ES", esBook());
        ASSERT_TRUE(ladder->renderRasterFrame());
        texts = canvas.heard();
    }
    captureLabelActiveRef() = false;
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::overrideTables({});
    i18n_testing::resetProcessState();
    for (const char* shown : {"SICHER", "FOLGEN", "MENGE 1", "ECHT"})
        EXPECT_TRUE(texts.contains(QLatin1String(shown))) << shown << " in " << texts.join('|').toStdString();
    for (const char* english : {"SAFE", "FOLLOW", "QTY 1", "PAPIER"})
        EXPECT_FALSE(texts.contains(QLatin1String(english))) << english;
    // The arm chip still arms: the state behind it never changed language.
    QTest::mouseClick(ladder.get(), Qt::LeftButton, {}, ladder->hitRect(DomV2Window::Hit::Arm).center().toPoint());
    EXPECT_TRUE(ladder->armed());
}

// The delta-reset button starts a reset of the delta profile; while it is in force the header
// says since when, and a click on that chip returns to the whole session.
TEST_F(DomLadderTest, TheDeltaResetButtonStartsAResetAndItsSinceChipReturnsToTheSession) {
    showSized();
    ladder->ingestDepthSnapshot("ES", esBook());
    ladder->ingestTrade("ES", 5000.00, 4, true);
    const auto frameTexts = [&] {
        const testkit::CanvasTexts canvas;
        EXPECT_TRUE(ladder->renderRasterFrame());
        return canvas.heard();
    };
    std::tm t{};
    displayTm(long(kT0 / 1000), &t);
    char since[24];
    std::snprintf(since, sizeof since, "SINCE %02d:%02d", t.tm_hour, t.tm_min);
    using H = DomV2Window::Hit;
    EXPECT_FALSE(frameTexts().contains(QLatin1String(since)));
    QTest::mouseClick(ladder.get(), Qt::LeftButton, {}, ladder->hitRect(H::DeltaReset).center().toPoint());
    EXPECT_TRUE(ladder->deltaBaselineActive()) << "the button resets the delta profile";
    const QStringList withReset = frameTexts();
    EXPECT_TRUE(withReset.contains(QLatin1String(since))) << since << " in " << withReset.join('|').toStdString();
    ASSERT_FALSE(ladder->hitRect(H::DeltaReset).isEmpty());
    QTest::mouseClick(ladder.get(), Qt::LeftButton, {}, ladder->hitRect(H::DeltaReset).center().toPoint());
    EXPECT_FALSE(ladder->deltaBaselineActive()) << "the chip returns to the whole session";
    EXPECT_FALSE(frameTexts().contains(QLatin1String(since)));
}

TEST_F(DomLadderTest, OnlyChangedRowsAreRepaintedIntoTheGridLayer) {
    showSized();
    ladder->ingestDepthSnapshot("ES", esBook());
    ladder->ingestDepthSnapshot("ES", esBook()); // the same book again: no size changes left
    ASSERT_TRUE(ladder->renderRasterFrame());
    const uint64_t rebuilds = ladder->gridRebuilds();
    EXPECT_GE(rebuilds, 1u);
    ASSERT_TRUE(ladder->renderRasterFrame());
    EXPECT_EQ(ladder->rowsPaintedLastFrame(), 0) << "nothing changed";
    // One bid level changes size but not enough to move the percentile scale.
    fixedNowMsRef() = kT0 + 10;
    ladder->ingestDepthSnapshot("ES",
                                domBook({{5000.00, 10}, {4999.75, 20}, {4999.50, 6}}, {{5000.25, 30}, {5000.50, 8}}));
    ASSERT_TRUE(ladder->renderRasterFrame());
    EXPECT_EQ(ladder->rowsPaintedLastFrame(), 1);
    EXPECT_EQ(ladder->gridRebuilds(), rebuilds);
}

TEST_F(DomLadderTest, ANewSizeEmphasisRedrawsTheCachedRows) {
    showSized();
    ladder->ingestDepthSnapshot("ES", esBook());
    ASSERT_TRUE(ladder->renderRasterFrame());
    ASSERT_TRUE(ladder->renderRasterFrame());
    const uint64_t rebuilds = ladder->gridRebuilds();
    ladder->setSizePercentile(80);
    ASSERT_TRUE(ladder->renderRasterFrame());
    EXPECT_GT(ladder->gridRebuilds(), rebuilds) << "the rows drawn under the old emphasis are drawn again";
}

TEST_F(DomLadderTest, ABookAfterAnEmptyGridIsDrawnWhileThePinnedClockStandsStill) {
    // A replay's ladder gets an empty price grid first and the recorded book later, on a clock
    // that does not move (a paused replay, a self-test's pinned "now"): its sizes must show. The
    // painting's own clock, which lets a new scale in 50 ms after the last while the pinned one
    // stands, is held here and stepped past those 50 ms, however slowly the machine paints.
    testkit::HeldDomSteadyClock steady;
    showSized();
    QJsonArray bids, asks;
    for (int i = 1; i <= 40; ++i) {
        bids.append(QJsonObject{{"price", 5000.0 - 0.25 * i}, {"size", 0}});
        asks.append(QJsonObject{{"price", 5000.0 + 0.25 * i}, {"size", 0}});
    }
    ladder->ingestDepthSnapshot(
        "ES", QJsonObject{{"symbol", "ES"}, {"bids", bids}, {"asks", asks}, {"timestamp", double(kT0)}});
    // The grid holds no quote, so no inside market, yet the rows are laid out on its prices.
    EXPECT_EQ(ladder->bestBid(), 0.0);
    EXPECT_EQ(ladder->bestAsk(), 0.0);
    EXPECT_GE(rowOf(4999.75), 0) << "the rows sit on the grid, not around a price of 0";
    EXPECT_GE(rowOf(5000.25), 0);
    for (int i = 0; i < 3; ++i) {
        ladder->ingestTrade("ES", 5000.0 + 0.25 * (i % 2), 1, i % 2 == 0);
        ladder->frameTick();
        ASSERT_TRUE(ladder->renderRasterFrame());
        QCoreApplication::processEvents();
    }
    ladder->ingestDepthSnapshot("ES", esBook());
    ladder->frameTick();
    steady.step(50);
    ASSERT_TRUE(ladder->renderRasterFrame());
    const QImage& img = ladder->rasterImage();
    const QRectF bid = ladder->hitRect(DomV2Window::Hit::BidColumn);
    const int top = int(ladder->rowsTop() + rowOf(4999.75) * ladder->rowHeight()) + 1;
    EXPECT_TRUE(blueish(domPixel(img, bid.left() + 50, top))) << "the bid bar at 4999.75";
}

TEST_F(DomLadderTest, BidAndAskBarsLandOnTheirRowsInBothPalettes) {
    showSized();
    ladder->ingestDepthSnapshot("ES", esBook());
    for (bool light : {false, true}) {
        applyTheme(light ? Theme::Light : Theme::Dark);
        applyDomPalette(light);
        hdr::applyHeaderPalette(light);
        ladder->refreshPalette();
        ASSERT_TRUE(ladder->renderRasterFrame());
        const QImage& img = ladder->rasterImage();
        // Kept beside the test's sandbox for a look while the test runs under a debugger.
        img.save(sandbox.path(QStringLiteral("dom-%1.png").arg(light ? "light" : "dark")));
        const QRectF bid = ladder->hitRect(DomV2Window::Hit::BidColumn);
        const QRectF ask = ladder->hitRect(DomV2Window::Hit::AskColumn);
        const float rh = ladder->rowHeight();
        const auto rowMid = [&](double price) { return ladder->rowsTop() + (rowOf(price) + 0.5) * rh; };
        // Bars grow from the price side: the bid bar ends at the bid column's right edge (the
        // bid column is the first 55..70 pixels of the bid click area), the ask bar starts at
        // the ask column's left edge.
        const double bidBarX = bid.left() + 40;  // inside the bid size column, near the price
        const double askBarX = ask.right() - 40; // inside the ask size column, near the price
        const int bidTop = int(ladder->rowsTop() + rowOf(4999.75) * rh) + 1;
        EXPECT_TRUE(blueish(domPixel(img, bidBarX + 10, bidTop))) << light << " bid bar at 4999.75";
        EXPECT_TRUE(reddish(domPixel(img, askBarX - 10, int(ladder->rowsTop() + rowOf(5000.25) * rh) + 1)))
            << light << " ask bar at 5000.25";
        // A row with no bid shows the plain bid background.
        const QRgb empty = domPixel(img, bidBarX, rowMid(5005.00));
        EXPECT_EQ(empty, QRgb(dom_cells::pal(4))) << light;
        // The ladder background follows the palette (left of the footprint panel; the bottom
        // belongs to the tape-delta strip).
        EXPECT_EQ(domPixel(img, 2, img.height() / 2), QRgb(dom_cells::pal(7))) << light;
    }
    applyTheme(Theme::Dark);
    applyDomPalette(false);
    hdr::applyHeaderPalette(false);
}

TEST_F(DomLadderTest, FramePacingRepaintsLiveLaddersAndRestsIdleOnes) {
    showSized(800, 710);
    ladder->ingestDepthSnapshot("ES", esBook());
    ladder->renderRasterFrame();
    ASSERT_EQ(ladder->rowCount(), 60);
    fixedNowMsRef() = kT0 + 1000;
    ladder->frameTick();
    EXPECT_EQ(ladder->lastFrameTickMs(), 0) << "the first book repaints at once; the timer has nothing to do";
    ladder->ingestDepthSnapshot("ES", esBook());
    ladder->frameTick();
    const int64_t first = ladder->lastFrameTickMs();
    EXPECT_EQ(first, kT0 + 1000) << "a later book asks the timer for a frame";
    // Quiet: no trade, no order activity, view at rest, book younger than 5 s.
    fixedNowMsRef() = kT0 + 2000;
    ladder->frameTick();
    EXPECT_EQ(ladder->lastFrameTickMs(), first) << "an idle ladder with a fresh book paints nothing";
    // An old book repaints its age chip every 500 ms.
    fixedNowMsRef() = kT0 + 6002;
    ladder->frameTick();
    EXPECT_EQ(ladder->lastFrameTickMs(), kT0 + 6002);
    fixedNowMsRef() = kT0 + 6400;
    ladder->frameTick();
    EXPECT_EQ(ladder->lastFrameTickMs(), kT0 + 6002);
    // A recentre follows the last trade: 28 rows away stays, 29 rows moves.
    ladder->setLastTradeForTest(ladder->centerPrice() + 7.00, kT0 + 5002, true);
    ladder->domshotPumpFollowInvariant();
    EXPECT_EQ(ladder->recenterCount(), 0u);
    const double target = ladder->centerPrice() + 7.25;
    ladder->setLastTradeForTest(target, kT0 + 5002, true);
    ladder->domshotPumpFollowInvariant();
    EXPECT_EQ(ladder->recenterCount(), 1u);
    EXPECT_EQ(ladder->centerPrice(), target);
}

// While prints are recent the ladder paces quickly, but a centred ladder is not laid out again
// on that cadence: each frame repaints the one row whose size moved and keeps the rest of the
// grid as it was.
TEST_F(DomLadderTest, ACentredLadderRepaintsOnlyTheRowsABookChangesWhilePrintsAreRecent) {
    showSized(800, 710);
    ladder->ingestDepthSnapshot("ES", esBook(-1, 6));
    ladder->ingestDepthSnapshot("ES", esBook(-1, 6));
    ladder->ingestTrade("ES", 5000.25, 1, true);
    fixedNowMsRef() = kT0 + 40;
    ladder->frameTick();
    ASSERT_EQ(ladder->lastFrameTickMs(), kT0 + 40) << "a live ladder's tick paints";
    const uint64_t rebuilds = ladder->gridRebuilds();
    const uint64_t invalidations = ladder->layoutInvalidations();
    // A second and a half of books, one bid size moving below the largest (the bars' scale holds).
    for (int i = 1; i <= 24; ++i) {
        SCOPED_TRACE(i);
        fixedNowMsRef() = kT0 + 40 + 60 * i;
        ladder->ingestDepthSnapshot("ES", esBook(-1, 6 + i % 4));
        ladder->frameTick();
        ASSERT_EQ(ladder->lastFrameTickMs(), kT0 + 40 + 60 * i);
        EXPECT_EQ(ladder->rowsPaintedLastFrame(), 1) << "only the row whose size moved";
    }
    EXPECT_EQ(ladder->gridRebuilds(), rebuilds) << "the grid layer is kept";
    EXPECT_EQ(ladder->layoutInvalidations(), invalidations);
}

// On the trader's clock the frame timer sleeps until a frame may be due: it ticks for a new
// book as soon as the table lets the frame through, and a resting ladder's timer waits for its
// book to grow old instead of beating every 16 ms with nothing to paint.
TEST_F(DomLadderTest, TheFrameTimerSleepsUntilAFrameIsDue) {
    fixedNowMsRef() = 0;
    ladder = std::make_unique<DomV2Window>(nullptr, nullptr);
    showSized(800, 710);
    EXPECT_EQ(ladder->frameTimerWaitMs(), -1) << "without a book no frame can be due";
    ladder->ingestDepthSnapshot("ES", esBook());
    QElapsedTimer sinceBook;
    sinceBook.start();
    const uint64_t frames = ladder->frameCount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ladder->frameCount() > frames; }, 5000)) << "the first book is painted";
    ladder->ingestDepthSnapshot("ES", esBook(-1, 21));
    const int changed = ladder->frameTimerWaitMs();
    EXPECT_GE(changed, 0) << "a changed book arms the timer";
    EXPECT_LE(changed, 33) << "for the moment the table lets the frame through";
    const int64_t ticked = ladder->lastFrameTickMs();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ladder->lastFrameTickMs() > ticked; }, 5000))
        << "the timer runs the frame by itself";
    // Nothing more comes: the book's age chip is what a later frame shows, from 5 s on.
    const int resting = ladder->frameTimerWaitMs();
    if (sinceBook.elapsed() < 4000)
        EXPECT_GT(resting, 100) << "a resting ladder's timer sleeps";
    EXPECT_LE(resting, 1000) << "a second at most";
}

// A print arms the frame timer for the moment the table lets its frame through; a feed that draws
// at once (the gamma levels, the basket) draws the print with it. The timer then has nothing to
// paint until the clock turns something over (the book's age chip): it runs then, not at the
// print's moment only to find nothing new, each such run a wake of the window thread.
TEST_F(DomLadderTest, AFrameDrawnBeforeTheTimerRunsMovesItOnToTheNextFrameDue) {
    fixedNowMsRef() = 0;
    ladder = std::make_unique<DomV2Window>(nullptr, nullptr);
    showSized(800, 710);
    ladder->ingestDepthSnapshot("ES", esBook());
    const uint64_t first = ladder->frameCount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ladder->frameCount() > first; }, 5000)) << "the first book is painted";
    auto* timer = ladder->findChild<FrameTimer*>();
    ASSERT_NE(timer, nullptr);
    // Connected after the ladder's own tick: sees whether the run painted.
    int runs = 0, emptyRuns = 0;
    uint64_t seen = ladder->frameCount();
    QObject::connect(timer, &FrameTimer::timeout, ladder.get(), [&] {
        ++runs;
        if (ladder->frameCount() == seen)
            ++emptyRuns;
        seen = ladder->frameCount();
    });
    const QList<RavozivGexLevel> levels{RavozivGexLevel{5000.25, "flip", 2}};
    for (int round = 0; round < 6; ++round) {
        ladder->ingestTrade("ES", 5000.25, 1 + round, true);
        ladder->setGexLevels(levels);
        seen = ladder->frameCount();
        const int before = runs;
        ASSERT_TRUE(QTest::qWaitFor([&] { return runs > before; }, 3000)) << "round " << round;
    }
    EXPECT_EQ(emptyRuns, 0) << "of " << runs << " runs of the frame timer";
}

TEST_F(DomLadderTest, APacedTickPaintsOnlyWhatChangedAndOnlyTheCanvas) {
    showSized(800, 710);
    ladder->ingestDepthSnapshot("ES", esBook());
    ladder->ingestDepthSnapshot("ES", esBook());
    ladder->ingestTrade("ES", 5000.25, 1, true); // a live market: the table paces every 33 ms
    ladder->frameTick();
    QCoreApplication::processEvents();
    testkit::PaintCount canvas(ladder.get());
    std::vector<std::unique_ptr<testkit::PaintCount>> buttons;
    for (QPushButton* b : ladder->findChildren<QPushButton*>())
        if (b->isVisible())
            buttons.push_back(std::make_unique<testkit::PaintCount>(b));
    ASSERT_FALSE(buttons.empty()) << "the order strip is shown";
    const auto tickAt = [&](int64_t ms) {
        const int before = canvas.count();
        fixedNowMsRef() = kT0 + ms;
        ladder->frameTick();
        QCoreApplication::processEvents();
        return canvas.count() - before;
    };
    // The book and the print came at kT0: its age chip reads 0.0 s until 51 ms, the print stays
    // in the recent-volume window for 5 s, nothing fades or animates.
    EXPECT_EQ(tickAt(40), 0) << "a tick with nothing new and nothing turned over by the clock";
    ladder->ingestDepthSnapshot("ES", esBook(-1, 21));
    EXPECT_EQ(tickAt(40), 1) << "a new book level paints";
    EXPECT_EQ(tickAt(80), 0) << "its age chip still reads 0.0 s";
    EXPECT_EQ(tickAt(120), 1) << "the chip turned to 0.1 s";
    EXPECT_EQ(tickAt(160), 0);
    // A feed that repaints at once leaves the strip alone too.
    SymbolSessionStats stats;
    stats.valid = true;
    stats.symbol = QStringLiteral("ES");
    stats.trades = 1;
    const int beforeStats = canvas.count();
    ladder->setSessionStats(stats);
    QCoreApplication::processEvents();
    EXPECT_EQ(canvas.count(), beforeStats + 1) << "a new session record";
    for (const auto& b : buttons)
        EXPECT_EQ(b->count(), 0) << "the order strip's buttons did not change";
}

TEST(LadderHeaderAgeChip, TurnsOverWhereItsTextOrColourChanges) {
    // Tenths under 10 s (rounded, so each turns half-way through), the colour at 2.5 s and 5 s,
    // whole seconds from 10 s on.
    struct Case {
        int64_t age, next;
    } const cases[] = {{0, 51},      {50, 51},      {51, 151},      {2400, 2451},   {2460, 2501}, {4960, 5001},
                       {5001, 5051}, {9960, 10000}, {10000, 11000}, {10999, 11000}, {-300, 51}};
    constexpr int64_t kBook = 1765000000000;
    for (const Case& c : cases)
        EXPECT_EQ(LadderHeaderStrip::nextChangeMs(kBook + c.age, true, kBook) - kBook, c.next) << c.age;
    EXPECT_EQ(LadderHeaderStrip::nextChangeMs(kBook, false, kBook), INT64_MAX) << "no book, no chip";
}

TEST(LadderGridSchedule, FlowMarksFadeWhetherOrNotTheStreamIsDown) {
    // A veil that is already full asks for no frame of its own; the marks of the last book
    // change still go at five seconds, and a faded mark at the end of its fade.
    constexpr int64_t kBook = 1765000000000;
    const std::vector<DomFlowMark> marks{DomFlowMark{0, 1, true, 100.0, 0.0, 3, 1.0, kBook, 0},
                                         DomFlowMark{1, 2, false, 101.0, 0.0, 2, 1.0, kBook, kBook + 800}};
    struct Case {
        bool feedDown, withMarks;
        int64_t age, next; // INT64_MAX: nothing due
    } const cases[] = {
        {false, false, 100, 5001},       {true, false, 100, INT64_MAX}, {true, true, 100, 2800},
        {true, true, 3000, 5001},        {false, true, 100, 2800},      {true, true, 6000, INT64_MAX},
    };
    for (const Case& c : cases) {
        LadderFrameView f;
        f.now = kBook + c.age;
        f.ageNow = f.now; // the marks' age clock reading as the frame's
        f.lastBookChangeMs = kBook;
        f.flowMarksMs = kBook;
        f.flowFadeMs = 2000;
        f.bookFeedDown = c.feedDown;
        if (c.withMarks)
            f.flowMarks = &marks;
        const int64_t next = LadderGridOverlay::nextChangeMs(f, true);
        EXPECT_EQ(next == INT64_MAX ? INT64_MAX : next - kBook, c.next)
            << "down " << c.feedDown << ", marks " << c.withMarks << ", age " << c.age;
    }
}

TEST(DomPanelHeader, ItemsFillRightToLeftAndStopWhenOneDoesNotFit) {
    QImage img;
    hdr::HeaderItem items[20];
    for (int i = 0; i < 20; ++i) {
        items[i].id = i + 1;
        items[i].kind = hdr::Chip;
        items[i].text = "AB";
        items[i].clickable = 1;
    }
    hdr::HeaderSpec spec;
    spec.symbol = "ES";
    spec.background = 0xFF101010;
    spec.items = items;

    spec.itemCount = 0;
    EXPECT_EQ(hdr::paintPanelHeaderToImage(img, 400, spec).hitCount, 0);
    EXPECT_EQ(img.size(), QSize(400, 22));

    // Seventeen clickable items on a wide strip: all drawn, sixteen reported.
    spec.itemCount = 17;
    hdr::HeaderHits hits = hdr::paintPanelHeaderToImage(img, 2000, spec);
    EXPECT_EQ(hits.hitCount, 16);
    EXPECT_EQ(hits.hits[0].id, 1);
    EXPECT_DOUBLE_EQ(hits.hits[0].rect.x + hits.hits[0].rect.w, 2000 - 6) << "the first item stands rightmost";

    // A kind the painter does not know is skipped; a byte 2 is drawn but not reported.
    items[1].kind = 9;
    items[2].clickable = 2;
    spec.itemCount = 4;
    hits = hdr::paintPanelHeaderToImage(img, 2000, spec);
    EXPECT_EQ(hits.hitCount, 2);
    EXPECT_EQ(hits.hits[1].id, 4);
    items[1].kind = hdr::Chip;
    items[2].clickable = 1;

    // Too narrow: the row stops at the first item that does not fit.
    spec.itemCount = 20;
    hits = hdr::paintPanelHeaderToImage(img, 120, spec);
    EXPECT_GT(hits.hitCount, 0);
    EXPECT_LT(hits.hitCount, 20);
    for (int i = 0; i < hits.hitCount; ++i)
        EXPECT_EQ(hits.hits[i].id, i + 1);

    // Palette round trip.
    const uint32_t dark[6] = {hdr::kChipBg, hdr::kChipBorder, hdr::kMuted, hdr::kValue, hdr::kAccentMag, hdr::kArmRed};
    hdr::applyHeaderPalette(true);
    EXPECT_EQ(hdr::kChipBg, 0xFFECE6DEu);
    hdr::applyHeaderPalette(false);
    const uint32_t back[6] = {hdr::kChipBg, hdr::kChipBorder, hdr::kMuted, hdr::kValue, hdr::kAccentMag, hdr::kArmRed};
    EXPECT_TRUE(std::equal(dark, dark + 6, back));
}

// The cached strip must be the strip: every change of a text, a colour, the palette or the
// width shows at once, and an unchanged header is drawn from the cache.
TEST(DomPanelHeader, TheCachedStripEqualsAFreshPaintThroughEveryChange) {
    hdr::HeaderItem items[3];
    items[0] = {1, hdr::Chip, "QTY 1", 0xFFC8CCD2, 1};
    items[1] = {2, hdr::DropdownChip, "OCO", 0xFF8A8A92, 1};
    items[2].id = 3;
    items[2].kind = hdr::Segmented;
    items[2].leftText = "MAG7";
    items[2].rightText = "EUREX";
    items[2].leftColor = 0xFFE0479E;
    items[2].rightColor = 0xFF3B82F6;
    items[2].clickable = 1;
    hdr::HeaderSpec spec;
    spec.symbol = "ES";
    spec.background = 0xFF101014;
    spec.symbolColor = 0xFFE8E8EC;
    spec.items = items;
    spec.itemCount = 3;
    spec.bottomRule = 1;

    hdr::HeaderCache cache;
    const auto check = [&](const char* step, int width, float dx = 0) {
        QImage expected;
        const hdr::HeaderHits want = hdr::paintPanelHeaderToImage(expected, width, spec);
        QImage target(width + 10, 30, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(target.width(), 30), target.bits(),
                                                          size_t(target.bytesPerLine()));
        SkCanvas* canvas = surface->getCanvas();
        canvas->translate(dx, 0);
        const hdr::HeaderHits got = hdr::paintPanelHeaderCached(canvas, float(width), spec, cache);
        surface->endPainting();
        EXPECT_EQ(target.copy(int(dx), 0, width, 22), expected) << step;
        ASSERT_EQ(got.hitCount, want.hitCount) << step;
        for (int i = 0; i < got.hitCount; ++i)
            EXPECT_EQ(got.hits[i].rect.x, want.hits[i].rect.x) << step;
    };
    check("first", 400);
    const std::string firstKey = cache.key;
    check("again, from the cache", 400);
    EXPECT_EQ(cache.key, firstKey);
    items[0].text = "QTY 12";
    check("a longer text moves the chips", 400);
    items[1].color = 0xFFEF4444;
    check("a colour", 400);
    items[2].rightSelected = 1;
    check("the segment", 400);
    spec.pillText = "DELAYED";
    spec.pillColor = 0xFFF59E0B;
    check("a pill", 400);
    check("a narrower strip", 260);
    check("at an offset", 260, 7);
    hdr::applyHeaderPalette(true);
    check("the light palette", 260);
    hdr::applyHeaderPalette(false);
    check("back to dark", 260);
}

// A busy book's age chip turns between two tenths on every other frame: each text's picture is
// drawn once and found again, and what is drawn is what a fresh paint of that text gives.
TEST(DomPanelHeader, AChipTurningBackAndForthIsDrawnOnceForEachText) {
    hdr::HeaderItem items[2];
    items[0] = {12, hdr::Chip, "DD 0.0s", 0xFF8A8A92, 0};
    items[1] = {1, hdr::Chip, "QTY 1", 0xFFC8CCD2, 1};
    hdr::HeaderSpec spec;
    spec.symbol = "ES";
    spec.background = 0xFF101014;
    spec.symbolColor = 0xFFE8E8EC;
    spec.items = items;
    spec.itemCount = 2;
    hdr::HeaderCache cache;
    QImage target(400, 22, QImage::Format_ARGB32_Premultiplied);
    sk_sp<SkSurface> surface =
        SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(400, 22), target.bits(), size_t(target.bytesPerLine()));
    std::map<std::string, qint64> drawn; // the picture each text was first drawn into
    const char* texts[] = {"DD 0.0s", "DD 0.1s", "DD 0.0s", "DD 0.1s", "DD 0.2s", "DD 0.0s", "DD 0.1s", "DD 0.0s"};
    for (const char* text : texts) {
        items[0].text = text;
        target.fill(Qt::transparent);
        hdr::paintPanelHeaderCached(surface->getCanvas(), 400, spec, cache);
        surface->endPainting();
        QImage expected;
        hdr::paintPanelHeaderToImage(expected, 400, spec);
        EXPECT_EQ(target, expected) << text;
        const auto first = drawn.emplace(text, cache.image.cacheKey());
        EXPECT_EQ(cache.image.cacheKey(), first.first->second) << text << " is drawn again";
    }
    items[0].text = "DD 0.3s";
    hdr::paintPanelHeaderCached(surface->getCanvas(), 400, spec, cache);
    items[1].text = "QTY 2";
    hdr::paintPanelHeaderCached(surface->getCanvas(), 400, spec, cache);
    items[1].text = "QTY 3";
    hdr::paintPanelHeaderCached(surface->getCanvas(), 400, spec, cache);
    items[1].text = "QTY 4";
    hdr::paintPanelHeaderCached(surface->getCanvas(), 400, spec, cache);
    items[0].text = "DD 0.0s";
    items[1].text = "QTY 1";
    hdr::paintPanelHeaderCached(surface->getCanvas(), 400, spec, cache);
    EXPECT_NE(cache.image.cacheKey(), drawn["DD 0.0s"]) << "a picture four others ago is drawn anew";
}

// A chip turning to a text of its width is drawn again in its own slot over the picture before;
// wherever it stands (beside the pill, beside the subtitle, mirrored, past the room left, where
// it is not drawn at all, and the strip stays as it was), the picture equals a fresh paint of the
// whole strip.
TEST(DomPanelHeader, AChipTurnedAtItsWidthIsDrawnInItsSlotAsTheWholeStripWouldBe) {
    struct Case {
        const char* what;
        int width;
        bool mirrored, pill, subtitle;
        int item; // the chip that turns
    };
    const Case cases[] = {
        {"the rightmost chip", 400, false, false, false, 0},
        {"beside the pill", 400, false, true, false, 0},
        {"between two chips", 400, false, true, true, 1},
        {"the leftmost chip, beside the subtitle", 400, false, true, true, 2},
        {"mirrored", 400, true, true, true, 1},
        {"mirrored, the leftmost chip", 400, true, true, true, 2},
        {"past the room left", 230, false, true, true, 2},
    };
    const char* texts[] = {"DD 0.0s", "DD 0.1s", "DD 1.7s", "DD 8.8s", "DD 0.1s", "DD 4.4s"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string chipTexts[3] = {"QTY 1", "W0 L2", "DD 9.9s"};
        hdr::HeaderItem items[4];
        items[0] = {1, hdr::Chip, chipTexts[0].c_str(), 0xFFC8CCD2, 1};
        items[1] = {6, hdr::Chip, chipTexts[1].c_str(), 0xFF8A8A92, 0};
        items[2] = {12, hdr::Chip, chipTexts[2].c_str(), 0xFF8A8A92, 0};
        items[3] = {2, hdr::DropdownChip, "OCO", 0xFF8A8A92, 1};
        hdr::HeaderSpec spec;
        spec.symbol = "ES";
        spec.subtitle = c.subtitle ? "CME" : nullptr;
        spec.background = 0xE0101014; // let through what lies under it
        spec.symbolColor = 0xFFE8E8EC;
        spec.pillText = c.pill ? "DELAYED" : nullptr;
        spec.pillColor = 0xFFF59E0B;
        spec.items = items;
        spec.itemCount = 4;
        spec.bottomRule = 1;
        spec.mirrored = c.mirrored ? 1 : 0;
        items[c.item].text = texts[0];
        items[c.item].color = 0xFF8A8A92;
        hdr::HeaderCache cache;
        ASSERT_TRUE(hdr::refreshPanelHeaderCache(float(c.width), spec, cache));
        for (size_t i = 0; i < std::size(texts); ++i) {
            SCOPED_TRACE(texts[i]);
            items[c.item].text = texts[i];
            items[c.item].color = i % 2 ? 0xFFF59E0B : 0xFF8A8A92;
            const uint64_t before = cache.slotsDrawn;
            ASSERT_TRUE(hdr::refreshPanelHeaderCache(float(c.width), spec, cache));
            QImage whole;
            const hdr::HeaderHits want = hdr::paintPanelHeaderToImage(whole, c.width, spec);
            EXPECT_EQ(cache.image, whole) << "the slot drawn over the picture before";
            ASSERT_EQ(cache.hits.hitCount, want.hitCount);
            for (int h = 0; h < want.hitCount; ++h)
                EXPECT_EQ(cache.hits.hits[h].rect.x, want.hits[h].rect.x);
            if (i == 4)
                continue; // the text of the first picture but one: found among those kept
            EXPECT_EQ(cache.slotsDrawn - before, i == 0 ? 0u : 1u) << "drawn in the chip's slot alone";
        }
    }
}

TEST(DomPalette, LightSetAndBackToTheDarkSnapshot) {
    applyDomPalette(false);
    EXPECT_EQ(dom_cells::pal(7), 0xFF020202u);
    applyDomPalette(true);
    EXPECT_EQ(dom_cells::pal(7), 0xFFFAF8F5u);
    EXPECT_EQ(dom_cells::pal(75), 0xFF1E4E9Eu);
    applyDomPalette(false);
    EXPECT_EQ(dom_cells::pal(7), 0xFF020202u);
    EXPECT_EQ(dom_cells::pal(79), 0xFFB4221Eu);
}

TEST_F(DomLadderTest, ACrashFlagOrAForbiddenGpuKeepsTheRasterPath) {
    struct Case {
        const char* what;
        bool crashed;
        const char* force;
    };
    const Case cases[] = {
        {"prior GL start-up crash", true, ""},
        {"forced, but the platform forbids GPU", false, "1"},
    };
    for (const Case& c : cases) {
        QSettings().setValue("render/dom_gpu", true);
        QSettings().setValue("render/dom_gpu_init_crashed", c.crashed);
        sandbox.setEnv("QUORVANE_GPU", c.force);
        DomV2Window dom(nullptr, nullptr);
        dom.resize(800, 600);
        dom.show();
        QCoreApplication::processEvents();
        dom.retryGpuAdoption();
        EXPECT_EQ(dom.gpuCanvas(), nullptr) << c.what;
        EXPECT_FALSE(dom.gpuActive()) << c.what;
        dom.onGpuUnavailable(); // nothing to fall back from: a no-op
        EXPECT_TRUE(dom.hasRasterSurface()) << c.what;
        dom.ingestDepthSnapshot("ES", esBook());
        EXPECT_TRUE(dom.renderRasterFrame()) << c.what;
        EXPECT_EQ(QSettings().value("render/dom_gpu_init_crashed").toBool(), c.crashed) << c.what;
    }
}

// The ladder's GPU switch as a hand-edited settings file holds it: "off" or "no" keeps the ladder
// on raster without trying the GPU at all, where Qt's own reading took both as a wish for it.
TEST_F(DomLadderTest, AHandWrittenGpuSwitchIsReadAsWritten) {
    initLogging();
    const auto logged = [] {
        QFile f(QString::fromStdString(logFilePath()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const struct {
        const char* value;
        bool tried;
    } rows[] = {{"off", false}, {"no", false}, {"false", false}, {"on", true}, {"yes", true}, {"true", true}};
    for (const auto& row : rows) {
        testkit::writeSettingsText("[render]\ndom_gpu=" + QByteArray(row.value) + "\n");
        const qsizetype before = logged().size();
        DomV2Window dom(nullptr, nullptr);
        dom.resize(800, 600);
        dom.show();
        QCoreApplication::processEvents();
        dom.retryGpuAdoption();
        EXPECT_FALSE(dom.gpuActive()) << row.value;
        EXPECT_EQ(logged().mid(before).contains("GPU not used -> CPU raster"), row.tried) << row.value;
    }
}

TEST_F(DomLadderTest, TheCentreGlidesTowardThePriceOutsideItsDeadBand) {
    const auto book = [](double bid) {
        return domBook({{bid, 5}, {bid - 0.25, 5}}, {{bid + 0.25, 5}, {bid + 0.5, 5}});
    };
    ladder->ingestDepthSnapshot("ES", book(5000.00));
    ASSERT_EQ(ladder->centerPrice(), 5000.00);
    fixedNowMsRef() = kT0 + 100;
    ladder->ingestDepthSnapshot("ES", book(5003.00)); // 12 rows up: inside the dead band
    EXPECT_EQ(ladder->centerPrice(), 5000.00);
    fixedNowMsRef() = kT0 + 200;
    ladder->ingestDepthSnapshot("ES", book(5005.00)); // 20 rows: 8 beyond the band, 6 frames in 100 ms
    EXPECT_EQ(ladder->centerPrice(), 5000.00 + 6 * 0.25);
}

// A subtitle in any script ends where the header measures it: the room it keeps from the chips
// on its right is its real width in the font it is drawn in (Arabic shaped, CJK in the face that
// has the glyphs), so a translated subtitle is neither run over by the chips nor cut short.
TEST(DomPanelHeader, ASubtitleInAnyScriptEndsWhereTheHeaderMeasuresIt) {
    const char* const subtitles[] = {
        "GAMMA STREAM",
        "VOL \u00b7 FOOTPRINT",
        "\u30ac\u30f3\u30de\u30fb\u30b9\u30c8\u30ea\u30fc\u30e0",
        "\u062a\u062f\u0641\u0642 \u063a\u0627\u0645\u0627",
        "\uac10\ub9c8 \uc2a4\ud2b8\ub9bc",
        "\u4f3d\u9a6c\u6d41",
    };
    // Chips of "ABC" are about 34 pixels with their gap: sixteen run past any subtitle's end.
    hdr::HeaderItem items[16];
    for (int i = 0; i < 16; ++i)
        items[i] = {i + 1, hdr::Chip, "ABC", 0xFFC8CCD2, 1};
    for (const char* subtitle : subtitles) {
        SCOPED_TRACE(subtitle);
        hdr::HeaderSpec spec;
        spec.symbol = "ES";
        spec.subtitle = subtitle;
        spec.background = 0xFF000000;
        QImage img;
        const hdr::HeaderHits alone = hdr::paintPanelHeaderToImage(img, 600, spec);
        const int from = int(alone.symbolRect.x + alone.symbolRect.w) + 7;
        int left = img.width(), right = -1;
        for (int x = from; x < img.width(); ++x)
            for (int y = 0; y < 21; ++y)
                if (qGray(img.pixel(x, y)) > 30) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, left) << "the subtitle is drawn";
        // Items fill from the right up to the subtitle's measured end and 8 pixels more.
        spec.items = items;
        spec.itemCount = 16;
        const hdr::HeaderHits full = hdr::paintPanelHeaderToImage(img, 600, spec);
        ASSERT_GT(full.hitCount, 0);
        ASSERT_LT(full.hitCount, 16) << "the row stops short of the subtitle";
        const double leftmost = full.hits[full.hitCount - 1].rect.x;
        EXPECT_GT(leftmost, right + 1) << "a chip over the subtitle";
        EXPECT_LT(leftmost, right + 1 + 8 + 34) << "more room kept than the subtitle takes";
    }
}
