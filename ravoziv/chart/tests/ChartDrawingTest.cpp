// Drawing on the chart with real bars: the tools and what they ask to create, the magnet and the
// Shift constraint, hit testing, selection and drags, the keys, the editors, and the pixels of
// every drawing kind with its handles, badges and hover card.
#include "chart/ChartFramePacing.h"
#include "ChartMenuAccess.h"
#include "ChartFrameTexts.h"
#include "ChartTestBars.h"
#include "Sandbox.h"
#include "ChartCanvasV3TestAccess.h"
#include "chart/ChartEvents.h"
#include "chart/ChartModes.h"
#include "chart/OwnedChart.h"
#include "chart/ChartScene.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"
#include "chart/ChartNavigation.h"
#include "chart/ChartDrawingTools.h"
#include "chart/ChartTheme.h"
#include "chart/menus/ChartContextMenu.h"
#include "core/Theme.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "engine_bridge/EngineHandle.h"
#include "KeptPictures.h"

#include <QtGui/private/qguiapplication_p.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

using namespace quorvane;
using namespace quorvane::charttest;
using quorvane::testkit::Sandbox;
using Tool = ChartDrawTool;

namespace {

constexpr int64_t kDrawLastStartSec = 1749650400;
constexpr int64_t kDrawNowMs = kDrawLastStartSec * 1000 + 30000;

bool drawWaitUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThreadPool::globalInstance()->waitForDone(5);
    }
    return done();
}

void setMods(Qt::KeyboardModifiers mods) { QGuiApplicationPrivate::modifier_buttons = mods; }

void mouse(QWidget& w, QEvent::Type type, QPointF at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, w.mapToGlobal(at), button, held, mods);
    QCoreApplication::sendEvent(&w, &e);
}
void click(QWidget& w, QPointF at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    mouse(w, QEvent::MouseButtonPress, at, mods);
    mouse(w, QEvent::MouseButtonRelease, at, mods);
}
void key(QWidget& w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, k, mods);
    QCoreApplication::sendEvent(&w, &e);
}
// The same, on a chart's widget.
void mouse(ChartParts& c, QEvent::Type type, QPointF at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    mouse(*c.widget(), type, at, mods);
}
void click(ChartParts& c, QPointF at, Qt::KeyboardModifiers mods = Qt::NoModifier) { click(*c.widget(), at, mods); }
void key(ChartParts& c, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { key(*c.widget(), k, mods); }

LevelObject drawLevel(qint64 id, LevelKind kind, double p1, double p2 = 0, int64_t t1 = 0, int64_t t2 = 0) {
    LevelObject o;
    o.id = id;
    o.symbol = "ES";
    o.kind = kind;
    o.price1 = p1;
    o.price2 = p2;
    o.t1Ms = t1;
    o.t2Ms = t2;
    return o;
}

class ChartDrawingTest : public ::testing::Test {
protected:
    void SetUp() override { SnapshotStore::instance().clear(); }
    void TearDown() override {
        setMods(Qt::NoModifier);
        ChartDrawingTools::setPromptSeamForTest(nullptr);
        SnapshotStore::instance().clear();
    }

    // A chart of these bars only: the store is emptied first, so the new chart builds no bars of
    // an earlier chart's symbol before these land. `bars`, when given, is the history of the `n`
    // bars in the service's form.
    OwnedChart chartOn(const char* symbol = "ES", double base = 5000.0, int n = 200, const QByteArray& bars = {},
                       const char* timeframe = "1m", int64_t nowMs = kDrawNowMs) {
        SnapshotStore::instance().clear();
        OwnedChart chart(&engine);
        chart->series().setNowForTest(nowMs);
        chart.widget()->resize(900, 520);
        chart->setSymbol(QString::fromLatin1(symbol));
        chart->setTimeframe(QString::fromLatin1(timeframe));
        chart->setEditsLevels(true);
        EXPECT_TRUE(SnapshotStore::instance().ingestChartJson(
            QString::fromLatin1(symbol), timeframe, bars.isEmpty() ? wavePayload(n, kDrawLastStartSec, 60, base) : bars));
        EXPECT_TRUE(drawWaitUntil([&] { return chart->series().barCountForTest() == uint64_t(n); }));
        chart->scene().renderSceneToImage();
        if (chart->drawings().magnetOn() != magnet)
            toggleMagnet(*chart);
        return chart;
    }
    // The chart menu's "Drawings ▸ Magnet to O/H/L/C", as the trader turns the magnet on or off.
    static void toggleMagnet(ChartParts& chart) {
        const QPoint at(int(chart.view().layout().plotLeft + chart.view().layout().plotWidth / 2),
                        int(chart.view().layout().plotTop + chart.view().layout().plotHeight / 2));
        const auto menu = ChartContextMenu::build(chart, ChartContextMenu::measure(chart, at, chart.widget()->mapToGlobal(at)));
        QAction* entry = charttest::menuEntry(*menu, QStringLiteral("Drawings/Magnet to O/H/L/C"));
        ASSERT_NE(entry, nullptr);
        entry->trigger();
    }
    CoordinateMapper mapper(const ChartParts& c) const {
        return c.view().mapperFor(c.view().layout().viewport, c.view().layout().shownPriceLo,
                                  c.view().layout().shownPriceHi);
    }
    // A y inside the plot whose price is exactly `price`, or -1.
    float yForPrice(const ChartParts& c, double price) const {
        for (float y = c.view().layout().plotTop + 1; y < c.view().layout().plotTop + c.view().layout().plotHeight;
             y += 0.25f)
            if (std::abs(c.drawings().levelPriceAtY(y) - price) < 1e-9)
                return y;
        return -1;
    }

    // Whether the charts made hold the magnet on: the cases place points exactly where they
    // click, as a trader who turned it off in the chart menu does, unless they are about it.
    bool magnet = false;
    Sandbox sandbox;
    EngineHandle engine;
};

} // namespace

TEST_F(ChartDrawingTest, ToolsAskForTheirObjects) {
    auto chart = chartOn();
    const CoordinateMapper m = mapper(*chart);
    const float xa = m.xForRow(150), xb = m.xForRow(170), xc = m.xForRow(185);
    const float ya = chart->view().layout().plotTop + 120, yb = chart->view().layout().plotTop + 200,
                yc = chart->view().layout().plotTop + 260;
    const QPointF pts[3] = {{xa, ya}, {xb, yb}, {xc, yc}};
    struct Row {
        Tool tool;
        int clicks;
        LevelKind kind;
        std::function<void(const LevelObject&)> check;
    };
    const Row rows[] = {
        {Tool::Horizontal, 1, LevelKind::Horizontal, [](const LevelObject& o) { EXPECT_TRUE(o.alertArmed); }},
        {Tool::Trendline, 2, LevelKind::Trendline, [](const LevelObject& o) { EXPECT_LT(o.t1Ms, o.t2Ms); }},
        {Tool::Fib, 2, LevelKind::Fib, {}},
        {Tool::Rect, 2, LevelKind::Rect, {}},
        {Tool::Arrow, 2, LevelKind::Arrow, {}},
        {Tool::VolumeProfile, 2, LevelKind::VolumeProfile,
         [](const LevelObject& o) { EXPECT_EQ(o.paramsJson, "{\"rows\":24,\"va\":70}"); }},
        {Tool::RiskReward, 2, LevelKind::RiskReward,
         [](const LevelObject& o) { EXPECT_DOUBLE_EQ(o.price3, o.price1 + 2 * (o.price1 - o.price2)); }},
        {Tool::Avwap, 1, LevelKind::Avwap, [](const LevelObject& o) { EXPECT_GE(o.t1Ms, 1); }},
        {Tool::GannFan, 1, LevelKind::GannFan,
         [](const LevelObject& o) {
             EXPECT_TRUE(o.paramsJson.startsWith("{\"unit\":")) << o.paramsJson.toStdString();
             EXPECT_TRUE(o.paramsJson.endsWith(",\"angles\":511}"));
         }},
        {Tool::Channel, 3, LevelKind::Channel, [](const LevelObject& o) { EXPECT_GT(o.t3Ms, o.t2Ms); }},
        {Tool::Pitchfork, 3, LevelKind::Pitchfork, [](const LevelObject& o) { EXPECT_GT(o.price3, 0); }},
        {Tool::Text, 1, LevelKind::Text,
         [](const LevelObject& o) {
             EXPECT_TRUE(o.note.isEmpty());
             EXPECT_FALSE(o.alertArmed);
         }},
        {Tool::Vertical, 1, LevelKind::Vertical, [](const LevelObject& o) { EXPECT_FALSE(o.alertArmed); }},
        {Tool::PriceLabel, 1, LevelKind::Text,
         [](const LevelObject& o) { EXPECT_EQ(o.note, QString::number(o.price1, 'f', 2)); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.tool));
        chart->drawings().setDrawTool(row.tool);
        QSignalSpy created(&chart->events(), &ChartEvents::levelCreateRequested);
        for (int i = 0; i < row.clicks; ++i) {
            EXPECT_EQ(created.count(), 0);
            click(*chart, pts[i]);
        }
        ASSERT_EQ(created.count(), 1);
        const LevelObject o = created.at(0).at(0).value<LevelObject>();
        EXPECT_EQ(o.kind, row.kind);
        EXPECT_EQ(o.id, 0);
        EXPECT_EQ(o.symbol, "ES");
        EXPECT_GT(o.price1, 0);
        EXPECT_EQ(o.colorIndex, -1);
        if (row.check)
            row.check(o);
        EXPECT_EQ(chart->drawings().drawTool(), Tool::Select);
        EXPECT_FALSE(chart->drawings().isPlacing());
        EXPECT_EQ(chart->drawings().placementClicks(), 0);
    }
}

TEST_F(ChartDrawingTest, ShiftConstrainsTheSecondAnchorOfALineOnly) {
    auto chart = chartOn();
    const CoordinateMapper m = mapper(*chart);
    chart->drawings().setDrawTool(Tool::Trendline);
    click(*chart, QPointF(m.xForRow(120), chart->view().layout().plotTop + 250));
    ASSERT_TRUE(chart->drawings().isPlacing());
    // The first anchor as stored: the bar's slot and the tick-rounded price.
    bool inside = false;
    const CoordinateMapper m2 = mapper(*chart);
    const float ax = m2.xForRow(120);
    const float ay = m2.priceToY(chart->drawings().levelPriceAtY(chart->view().layout().plotTop + 250));
    EXPECT_FLOAT_EQ(chart->drawings().levelTimeToXUnclamped(chart->drawings().levelTimeAtX(ax), m2, inside), ax);
    EXPECT_TRUE(inside);
    setMods(Qt::ShiftModifier);
    struct Row {
        float dx, dy, wantDx, wantDy;
    };
    const Row rows[] = {{100, -30, 100, 0}, {100, -60, 80, -80}, {20, -100, 0, -100}, {-100, 60, -80, 80}};
    for (const Row& row : rows) {
        double price = 0;
        int64_t t = 0;
        float sx = 0, sy = 0;
        ASSERT_TRUE(chart->drawings().applyShiftConstraint(ax + row.dx, ay + row.dy, price, t, sx, sy));
        EXPECT_NEAR(sx - ax, row.wantDx, 1e-3) << row.dx << "," << row.dy;
        EXPECT_NEAR(sy - ay, row.wantDy, 1e-3) << row.dx << "," << row.dy;
    }
    // The second click uses the same constrained point: a level line.
    QSignalSpy created(&chart->events(), &ChartEvents::levelCreateRequested);
    click(*chart, QPointF(ax + 100, ay - 30), Qt::ShiftModifier);
    ASSERT_EQ(created.count(), 1);
    const LevelObject line = created.at(0).at(0).value<LevelObject>();
    EXPECT_DOUBLE_EQ(line.price2, line.price1);

    // Shift has no effect on a rectangle, an arrow or a risk:reward box.
    for (Tool tool : {Tool::Rect, Tool::Arrow, Tool::RiskReward}) {
        chart->drawings().setDrawTool(tool);
        click(*chart, QPointF(ax, ay));
        double price = 0;
        int64_t t = 0;
        float sx = 0, sy = 0;
        EXPECT_FALSE(chart->drawings().applyShiftConstraint(ax + 100, ay - 30, price, t, sx, sy)) << int(tool);
    }
}

TEST_F(ChartDrawingTest, MagnetSnapsWithinElevenPixelsToTheSmoothedPrices) {
    magnet = true; // as a new trader's charts have it
    auto chart = chartOn();
    ASSERT_EQ(chart->series().candleStyle(), ChartCandleStyle::Candles); // plain candles are drawn
    const auto* r = chart->series().rows();
    const CoordinateMapper m = mapper(*chart);
    // A bar whose smoothed high stands above both neighbours' prices.
    uint64_t row = 0;
    for (uint64_t i = chart->view().layout().visibleFirst + 2;
         i + 2 < chart->view().layout().visibleFirst + chart->view().layout().visibleCount; ++i)
        if (r[i].ha_high >= r[i - 1].ha_high && r[i].ha_high >= r[i + 1].ha_high &&
            m.priceToY(r[i].ha_high) > chart->view().layout().plotTop + 20) {
            row = i;
            break;
        }
    ASSERT_NE(row, 0u);
    const float cx = m.xForRow(double(row)), cy = m.priceToY(r[row].ha_high);
    struct Row {
        float above;
        Qt::KeyboardModifiers mods;
        bool snaps;
    };
    const Row rows[] = {{11, Qt::NoModifier, true}, {12, Qt::NoModifier, false}, {11, Qt::AltModifier, false}};
    for (const Row& rw : rows) {
        setMods(rw.mods);
        double price = 0;
        int64_t t = 0;
        float sx = 0, sy = 0;
        EXPECT_EQ(chart->drawings().resolvePlacementPoint(cx, cy - rw.above, price, t, sx, sy), rw.snaps) << rw.above;
        EXPECT_EQ(chart->drawings().magnetSnapShown(), rw.snaps);
        if (rw.snaps) {
            EXPECT_DOUBLE_EQ(price, r[row].ha_high);
            EXPECT_FLOAT_EQ(sx, cx);
            EXPECT_FLOAT_EQ(sy, cy);
        }
    }
    setMods(Qt::NoModifier);
    double price = 0;
    bool snapped = false, matched = false;
    ASSERT_TRUE(chart->drawings().magnetSnapsToBarHighForTest(row, price, snapped, matched));
    EXPECT_TRUE(snapped);
    EXPECT_TRUE(matched);

    // The setting is read once per chart: turning it off on another chart changes nothing here,
    // and a chart made with it off never snaps nor shows the indicator.
    magnet = false;
    auto other = chartOn();
    ASSERT_FALSE(QSettings().value("chart/magnet_ohlc", true).toBool()) << "the menu's choice is kept";
    ASSERT_TRUE(chart->drawings().magnetSnapsToBarHighForTest(row, price, snapped, matched));
    EXPECT_TRUE(snapped);
    auto off = chartOn();
    EXPECT_FALSE(off->drawings().magnetOn());
    ASSERT_TRUE(off->drawings().magnetSnapsToBarHighForTest(row, price, snapped, matched));
    EXPECT_FALSE(snapped);
    EXPECT_FALSE(off->drawings().magnetSnapShown());
}

TEST_F(ChartDrawingTest, ZoneNeedsMoreThanOneTickAndALevelAPositivePrice) {
    auto chart = chartOn();
    const float y0 = chart->view().layout().plotTop + 200;
    const double p0 = chart->drawings().levelPriceAtY(y0);
    const float yOne = yForPrice(*chart, p0 + 0.25), yTwo = yForPrice(*chart, p0 + 0.5);
    ASSERT_GT(yOne, 0);
    ASSERT_GT(yTwo, 0);
    const float x = chart->view().layout().plotLeft + 300;
    chart->drawings().setDrawTool(Tool::Zone);
    QSignalSpy created(&chart->events(), &ChartEvents::levelCreateRequested);
    mouse(*chart, QEvent::MouseButtonPress, QPointF(x, y0));
    mouse(*chart, QEvent::MouseMove, QPointF(x, yOne));
    mouse(*chart, QEvent::MouseButtonRelease, QPointF(x, yOne));
    EXPECT_EQ(created.count(), 0);
    EXPECT_EQ(chart->drawings().drawTool(), Tool::Zone);
    mouse(*chart, QEvent::MouseButtonPress, QPointF(x, y0));
    mouse(*chart, QEvent::MouseButtonRelease, QPointF(x, yTwo));
    ASSERT_EQ(created.count(), 1);
    const LevelObject zone = created.at(0).at(0).value<LevelObject>();
    EXPECT_EQ(zone.kind, LevelKind::Zone);
    EXPECT_DOUBLE_EQ(zone.price1, p0);
    EXPECT_DOUBLE_EQ(zone.price2, p0 + 0.5);

    // A range reaching below zero: a click where the price is 0 creates nothing, and one below
    // zero a level only on a contract that trades there (crude printed -37.63); on a share that
    // is no price.
    struct Row {
        const char* symbol;
        bool belowZero;
    };
    for (const Row& row : {Row{"AAPL", false}, Row{"CL", true}}) {
        SCOPED_TRACE(row.symbol);
        auto low = chartOn(row.symbol, 20.0);
        charttest::lockRange(*low, -4, 24);
        low->scene().renderSceneToImage();
        ASSERT_LT(low->view().layout().shownPriceLo, 0);
        low->drawings().setDrawTool(Tool::Horizontal);
        QSignalSpy lowCreated(&low->events(), &ChartEvents::levelCreateRequested);
        const float yZero = yForPrice(*low, 0.0);
        ASSERT_GT(yZero, 0);
        click(*low, QPointF(x, yZero));
        EXPECT_EQ(lowCreated.count(), 0) << "zero";
        click(*low, QPointF(x, low->view().layout().plotTop + low->view().layout().plotHeight - 2));
        ASSERT_EQ(lowCreated.count(), row.belowZero ? 1 : 0) << "below zero";
        if (row.belowZero) {
            LevelObject placed = lowCreated.at(0).at(0).value<LevelObject>();
            EXPECT_LT(placed.price1, -3);
            EXPECT_EQ(low->drawings().drawTool(), Tool::Select);
            // Stored and pushed back, it is drawn where it was placed.
            placed.id = 5;
            low->drawings().setLevels({placed});
            low->scene().renderSceneToImage();
            const auto& hits = low->drawings().levelHits();
            const auto drawn = std::find_if(hits.begin(), hits.end(), [](const auto& h) { return h.id == 5; });
            ASSERT_NE(drawn, hits.end());
            EXPECT_NEAR(drawn->y + drawn->h / 2, mapper(*low).priceToY(placed.price1), 3);
        } else {
            EXPECT_EQ(low->drawings().drawTool(), Tool::Horizontal);
        }
    }
}

TEST_F(ChartDrawingTest, RiskRewardTargetsTwiceTheRisk) {
    auto chart = chartOn("ES", 100.0);
    const float yEntry = yForPrice(*chart, 100.0), yStop = yForPrice(*chart, 98.0);
    ASSERT_GT(yEntry, 0);
    ASSERT_GT(yStop, 0);
    chart->drawings().setDrawTool(Tool::RiskReward);
    QSignalSpy created(&chart->events(), &ChartEvents::levelCreateRequested);
    click(*chart, QPointF(chart->view().layout().plotLeft + 200, yEntry));
    click(*chart, QPointF(chart->view().layout().plotLeft + 400, yStop));
    ASSERT_EQ(created.count(), 1);
    const LevelObject rr = created.at(0).at(0).value<LevelObject>();
    EXPECT_DOUBLE_EQ(rr.price1, 100.0);
    EXPECT_DOUBLE_EQ(rr.price2, 98.0);
    EXPECT_DOUBLE_EQ(rr.price3, 104.0);
}

TEST_F(ChartDrawingTest, HitTestPrefersHandlesAndMeasuresSegments) {
    auto chart = chartOn();
    using Hit = ChartDrawingTools::LevelHit;
    Hit body;
    body.x = 100;
    body.y = 100;
    body.w = 300;
    body.h = 10;
    body.id = 1;
    Hit handle;
    handle.x = 194;
    handle.y = 99;
    handle.w = 12;
    handle.h = 12;
    handle.id = 2;
    handle.part = 2;
    Hit seg;
    seg.id = 3;
    seg.segment = true;
    seg.x1 = 100;
    seg.y1 = 300;
    seg.x2 = 400;
    seg.y2 = 300;
    Hit dot;
    dot.id = 4;
    dot.segment = true;
    dot.x1 = 600;
    dot.y1 = 300;
    dot.x2 = 600.0005f;
    dot.y2 = 300;
    const QList<Hit> hits{body, handle, seg, dot};
    struct Row {
        QPointF at;
        qint64 id;
        int part;
    };
    const Row rows[] = {
        {{200, 105}, 2, 2},   // the handle drawn under another body still wins
        {{120, 105}, 1, 0},   // the body elsewhere
        {{250, 305}, 3, 0},   // 5 px from the segment
        {{250, 305.1}, 0, 0}, // 5.1 px
        {{50, 300}, 0, 0},    // beyond the end: measured to the end point
        {{96, 303}, 3, 0},    // 5 px from the end point
        {{600, 304.9}, 4, 0}, // a segment shorter than 1e-3 px is its first point
        {{600, 305.2}, 0, 0},
    };
    for (const Row& row : rows) {
        int part = -1;
        EXPECT_EQ(ChartDrawingTools::hitTest(hits, row.at, part), row.id) << row.at.x() << "," << row.at.y();
        EXPECT_EQ(part, row.part);
    }
}

TEST_F(ChartDrawingTest, MarqueeSelectsTheSameEitherWayAndAControlClickKeepsTheSelection) {
    auto chart = chartOn();
    const double mid = (chart->view().layout().shownPriceLo + chart->view().layout().shownPriceHi) / 2;
    const double a = std::round(mid * 4) / 4, b = a + 5, c = a - 8;
    chart->drawings().setLevels({drawLevel(1, LevelKind::Horizontal, a), drawLevel(2, LevelKind::Horizontal, b),
                      drawLevel(3, LevelKind::Horizontal, c)});
    chart->scene().renderSceneToImage();
    const CoordinateMapper m = mapper(*chart);
    const float ya = m.priceToY(a), yb = m.priceToY(b), yc = m.priceToY(c);
    const float x0 = chart->view().layout().plotLeft + 100, x1 = chart->view().layout().plotLeft + 300;
    const float top = std::min(ya, yb) - 8, bottom = std::max(ya, yb) + 8;
    ASSERT_TRUE(yc > bottom + 10);
    chart->drawings().setDrawTool(Tool::Select);
    const auto marquee = [&](QPointF from, QPointF to) {
        mouse(*chart, QEvent::MouseButtonPress, from, Qt::ControlModifier);
        mouse(*chart, QEvent::MouseMove, to, Qt::ControlModifier);
        mouse(*chart, QEvent::MouseButtonRelease, to, Qt::ControlModifier);
        return chart->drawings().selectedIds();
    };
    const QSet<qint64> forward = marquee({x0, top}, {x1, bottom});
    EXPECT_EQ(forward, (QSet<qint64>{1, 2}));
    chart->drawings().clearSelection();
    const QSet<qint64> backward = marquee({x1, bottom}, {x0, top});
    EXPECT_EQ(backward, forward);
    EXPECT_NE(chart->drawings().primarySelectedId(), 0);
    // A Control-click on empty plot without moving keeps the selection.
    const float empty = (bottom + yc) / 2;
    mouse(*chart, QEvent::MouseButtonPress, QPointF(x0, empty), Qt::ControlModifier);
    EXPECT_EQ(chart->drawings().levelDragMode(), 16);
    mouse(*chart, QEvent::MouseButtonRelease, QPointF(x0, empty), Qt::ControlModifier);
    EXPECT_EQ(chart->drawings().selectedIds(), forward);
    // Escape during a marquee ends it and keeps the old selection.
    mouse(*chart, QEvent::MouseButtonPress, QPointF(x0, empty), Qt::ControlModifier);
    mouse(*chart, QEvent::MouseMove, QPointF(x1, yc + 5), Qt::ControlModifier);
    EXPECT_EQ(chart->drawings().levelDragMode(), 15);
    key(*chart, Qt::Key_Escape);
    EXPECT_EQ(chart->drawings().levelDragMode(), 0);
    EXPECT_EQ(chart->drawings().selectedIds(), forward);
}

TEST_F(ChartDrawingTest, DragsSelectFirstIgnoreAJiggleAndMoveAGroupAsOneBatch) {
    auto chart = chartOn();
    const double mid =
        std::round((chart->view().layout().shownPriceLo + chart->view().layout().shownPriceHi) / 2 * 4) / 4;
    const auto* r = chart->series().rows();
    const int64_t t = int64_t(r[chart->view().layout().visibleFirst + 40].time) * 1000;
    chart->drawings().setLevels({drawLevel(1, LevelKind::Horizontal, mid), drawLevel(2, LevelKind::Zone, mid - 10, mid - 6),
                      drawLevel(3, LevelKind::Vertical, mid, 0, t)});
    chart->scene().renderSceneToImage();
    chart->drawings().setDrawTool(Tool::Select);
    QSignalSpy edits(&chart->events(), &ChartEvents::levelEditRequested);
    QSignalSpy batches(&chart->events(), &ChartEvents::levelEditBatchRequested);
    const CoordinateMapper m = mapper(*chart);
    const QPointF onLevel(chart->view().layout().plotLeft + 500, m.priceToY(mid));

    // The first click only selects.
    mouse(*chart, QEvent::MouseButtonPress, onLevel);
    EXPECT_EQ(chart->drawings().primarySelectedId(), 1);
    mouse(*chart, QEvent::MouseMove, onLevel + QPointF(0, 30));
    mouse(*chart, QEvent::MouseButtonRelease, onLevel + QPointF(0, 30));
    EXPECT_DOUBLE_EQ(chart->drawings().levels()[0].price1, mid);
    EXPECT_EQ(edits.count(), 0);

    // A 3 px jiggle does nothing.
    mouse(*chart, QEvent::MouseButtonPress, onLevel);
    EXPECT_EQ(chart->drawings().levelDragMode(), 12);
    mouse(*chart, QEvent::MouseMove, onLevel + QPointF(2, 2));
    mouse(*chart, QEvent::MouseButtonRelease, onLevel + QPointF(2, 2));
    EXPECT_EQ(edits.count(), 0);
    EXPECT_FALSE(chart->navigation().isPanActive());

    // Dragged vertically it moves; sideways it pans the chart instead.
    mouse(*chart, QEvent::MouseButtonPress, onLevel);
    mouse(*chart, QEvent::MouseMove, onLevel + QPointF(40, 4));
    EXPECT_TRUE(chart->navigation().isPanActive());
    mouse(*chart, QEvent::MouseButtonRelease, onLevel + QPointF(40, 4));
    EXPECT_EQ(edits.count(), 0);
    chart->scene().renderSceneToImage();
    const CoordinateMapper m2 = mapper(*chart);
    const QPointF onLevel2(chart->view().layout().plotLeft + 500, m2.priceToY(mid));
    mouse(*chart, QEvent::MouseButtonPress, onLevel2);
    mouse(*chart, QEvent::MouseMove, onLevel2 + QPointF(0, -40));
    mouse(*chart, QEvent::MouseButtonRelease, onLevel2 + QPointF(0, -40));
    ASSERT_EQ(edits.count(), 1);
    const double moved = edits.at(0).at(0).value<LevelObject>().price1;
    EXPECT_GT(moved, mid);

    // Three selected move together; the batch lists only those whose prices changed.
    chart->drawings().setLevels({drawLevel(1, LevelKind::Horizontal, mid), drawLevel(2, LevelKind::Zone, mid - 10, mid - 6),
                      drawLevel(3, LevelKind::Vertical, mid, 0, t)});
    chart->scene().renderSceneToImage();
    chart->drawings().selectOnly(1);
    chart->drawings().toggleSelect(2);
    chart->drawings().toggleSelect(3);
    chart->drawings().toggleSelect(1);
    chart->drawings().toggleSelect(1);
    ASSERT_EQ(chart->drawings().selectedIds().size(), 3);
    const CoordinateMapper m3 = mapper(*chart);
    const QPointF onZone(chart->view().layout().plotLeft + 200, m3.priceToY(mid - 8));
    mouse(*chart, QEvent::MouseButtonPress, onZone);
    EXPECT_EQ(chart->drawings().primarySelectedId(), 2);
    EXPECT_EQ(chart->drawings().selectedIds().size(), 3);
    mouse(*chart, QEvent::MouseMove, onZone + QPointF(0, -20));
    mouse(*chart, QEvent::MouseMove, onZone + QPointF(0, -40));
    EXPECT_EQ(batches.count(), 0); // one request, at the release
    mouse(*chart, QEvent::MouseButtonRelease, onZone + QPointF(0, -40));
    ASSERT_EQ(batches.count(), 1);
    const auto before = batches.at(0).at(0).value<QList<LevelObject>>();
    const auto after = batches.at(0).at(1).value<QList<LevelObject>>();
    ASSERT_EQ(after.size(), 2);
    ASSERT_EQ(before.size(), 2);
    EXPECT_EQ(after[0].id, 1);
    EXPECT_EQ(after[1].id, 2);
    const double delta = after[0].price1 - before[0].price1;
    EXPECT_GT(delta, 0);
    EXPECT_DOUBLE_EQ(after[1].price1 - before[1].price1, delta);
    EXPECT_DOUBLE_EQ(after[1].price2 - before[1].price2, delta);
    EXPECT_EQ(edits.count(), 1);
}

// A half-placed drawing and a drag belong to the bars they began on: another symbol or timeframe
// ends both, keeps the trader's tool and asks for nothing.
TEST_F(ChartDrawingTest, ASymbolOrTimeframeChangeEndsAHalfPlacedDrawingAndADrag) {
    struct Case {
        const char* name;
        std::function<void(ChartParts&)> change;
    };
    const Case cases[] = {
        {"symbol", [](ChartParts& c) { c.setSymbol(QStringLiteral("NQ")); }},
        {"timeframe", [](ChartParts& c) { c.setTimeframe(QStringLiteral("5m")); }},
    };
    // A two-click tool waits with its first anchor; a three-click one counts its clicks.
    for (const Case& row : cases)
        for (const Tool tool : {Tool::Trendline, Tool::Pitchfork}) {
            auto chart = chartOn();
            QSignalSpy created(&chart->events(), &ChartEvents::levelCreateRequested);
            const CoordinateMapper m = mapper(*chart);
            chart->drawings().setDrawTool(tool);
            click(*chart, QPointF(m.xForRow(120), chart->view().layout().plotTop + 100));
            ASSERT_TRUE(chart->drawings().isPlacing() || chart->drawings().placementClicks() == 1) << row.name;
            row.change(*chart);
            EXPECT_FALSE(chart->drawings().isPlacing()) << row.name;
            EXPECT_EQ(chart->drawings().placementClicks(), 0) << row.name;
            EXPECT_EQ(chart->drawings().levelDragMode(), 0) << row.name;
            EXPECT_EQ(chart->drawings().drawTool(), tool) << row.name;
            EXPECT_EQ(created.count(), 0) << row.name;
        }
    // A drawing held by a drag is let go and never moved.
    for (const Case& row : cases) {
        auto chart = chartOn();
        QSignalSpy edits(&chart->events(), &ChartEvents::levelEditRequested);
        const double mid =
            std::round((chart->view().layout().shownPriceLo + chart->view().layout().shownPriceHi) * 2) / 4;
        chart->drawings().setLevels({drawLevel(1, LevelKind::Horizontal, mid)});
        chart->scene().renderSceneToImage();
        const QPointF onLevel(chart->view().layout().plotLeft + 500, mapper(*chart).priceToY(mid));
        chart->drawings().selectOnly(1);
        chart->drawings().setDrawTool(Tool::Select);
        mouse(*chart, QEvent::MouseButtonPress, onLevel);
        mouse(*chart, QEvent::MouseMove, onLevel + QPointF(0, -30));
        ASSERT_NE(chart->drawings().levelDragMode(), 0) << row.name;
        row.change(*chart);
        EXPECT_EQ(chart->drawings().levelDragMode(), 0) << row.name;
        mouse(*chart, QEvent::MouseButtonRelease, onLevel + QPointF(0, -30));
        EXPECT_EQ(edits.count(), 0) << row.name;
    }
}

TEST_F(ChartDrawingTest, KeysCancelDeleteUndoAndNavigate) {
    auto chart = chartOn();
    QSignalSpy tools(&chart->events(), &ChartEvents::drawToolChanged);
    QSignalSpy undo(&chart->events(), &ChartEvents::undoRequested);
    QSignalSpy redo(&chart->events(), &ChartEvents::redoRequested);
    QSignalSpy del(&chart->events(), &ChartEvents::levelDeleteRequested);
    QSignalSpy delBatch(&chart->events(), &ChartEvents::levelDeleteBatchRequested);
    const CoordinateMapper m = mapper(*chart);

    // Escape ladder: a half-placed line first, then the view.
    chart->drawings().setDrawTool(Tool::Trendline);
    click(*chart, QPointF(m.xForRow(120), chart->view().layout().plotTop + 100));
    ASSERT_TRUE(chart->drawings().isPlacing());
    tools.clear();
    key(*chart, Qt::Key_Escape);
    EXPECT_FALSE(chart->drawings().isPlacing());
    EXPECT_EQ(chart->drawings().drawTool(), Tool::Select);
    ASSERT_EQ(tools.count(), 1);
    chart->drawings().setDrawTool(Tool::None);
    tools.clear();
    chart->view().viewportToMove().barWidth = 9;
    key(*chart, Qt::Key_Escape);
    EXPECT_EQ(chart->drawings().drawTool(), Tool::None); // nothing in progress: the view resets
    EXPECT_EQ(chart->view().layout().viewport.barWidth, 0);
    EXPECT_EQ(tools.count(), 0);
    chart->drawings().setDrawTool(Tool::Measure);
    mouse(*chart, QEvent::MouseButtonPress, QPointF(300, 200));
    mouse(*chart, QEvent::MouseMove, QPointF(400, 260));
    mouse(*chart, QEvent::MouseButtonRelease, QPointF(400, 260));
    EXPECT_TRUE(chart->drawings().isMeasuring());
    EXPECT_EQ(chart->drawings().drawTool(), Tool::Measure);
    key(*chart, Qt::Key_Escape);
    EXPECT_FALSE(chart->drawings().isMeasuring());
    EXPECT_EQ(chart->drawings().drawTool(), Tool::Select);

    // Delete: one id alone, several as one batch.
    chart->drawings().setLevels({drawLevel(1, LevelKind::Horizontal, 5000), drawLevel(2, LevelKind::Horizontal, 5001),
                      drawLevel(3, LevelKind::Horizontal, 5002)});
    key(*chart, Qt::Key_Delete);
    EXPECT_EQ(del.count() + delBatch.count(), 0);
    chart->drawings().selectOnly(2);
    key(*chart, Qt::Key_Backspace);
    ASSERT_EQ(del.count(), 1);
    EXPECT_EQ(del.at(0).at(0).toLongLong(), 2);
    EXPECT_EQ(chart->drawings().primarySelectedId(), 0);
    chart->drawings().selectOnly(1);
    chart->drawings().toggleSelect(2);
    chart->drawings().toggleSelect(3);
    key(*chart, Qt::Key_Delete);
    ASSERT_EQ(delBatch.count(), 1);
    const auto ids = delBatch.at(0).at(0).value<QList<qint64>>();
    EXPECT_EQ(QSet<qint64>(ids.begin(), ids.end()), (QSet<qint64>{1, 2, 3}));
    EXPECT_TRUE(chart->drawings().selectedIds().isEmpty());

    // Undo and redo.
    struct KeyRow {
        int k;
        Qt::KeyboardModifiers mods;
        int undos, redos;
    };
    const KeyRow keyRows[] = {{Qt::Key_Z, Qt::ControlModifier, 1, 0},
                              {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 0, 1},
                              {Qt::Key_Y, Qt::ControlModifier, 0, 1},
                              {Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier, 0, 1}};
    for (const KeyRow& row : keyRows) {
        undo.clear();
        redo.clear();
        key(*chart, row.k, row.mods);
        EXPECT_EQ(undo.count(), row.undos) << row.k;
        EXPECT_EQ(redo.count(), row.redos) << row.k;
    }
    chart->setEditsLevels(false);
    undo.clear();
    key(*chart, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undo.count(), 0);
    chart->setEditsLevels(true);

    // Home, fit mode and End.
    chart->view().resetView();
    chart->scene().renderSceneToImage();
    ASSERT_LE(chart->view().layout().viewport.barWidth, 0); // fit mode
    key(*chart, Qt::Key_Up);
    EXPECT_GT(chart->view().layout().viewport.barWidth, 0); // zoomed from the fitted width, fit mode left
    key(*chart, Qt::Key_Home);
    EXPECT_EQ(chart->view().layout().viewport.position(), 0.0);
    key(*chart, Qt::Key_End);
    EXPECT_EQ(chart->view().layout().viewport.barWidth, 0);
    EXPECT_EQ(chart->view().layout().viewport.visibleBars, 120u);
    EXPECT_FALSE(chart->view().scaleLocked());
}

// A contract that trades below zero (a future, a calendar spread) takes a level price there; a
// share's, a coin's or an option's must be above zero.
TEST_F(ChartDrawingTest, PriceEditorKeepsTheSymbolsDecimalsAndRefusesNonPositivePrices) {
    struct Row {
        const char* symbol;
        double price;
        int decimals;
        bool belowZero;
    };
    const Row rows[] = {{"6E", 1.08765, 5, true},   {"ZN", 110.515625, 6, true},     {"ES", 5000.25, 2, true},
                        {"CL", 18.25, 2, true},     {"BTC", 64000.5, 2, false},      {"SHIB", 0.00001234, 8, false},
                        {"ABCD", 0.8512, 4, false}, {"ES_CALL_7450", 0.75, 2, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.symbol);
        OwnedChart chart(&engine);
        chart->setSymbol(row.symbol);
        LevelObject level = drawLevel(7, LevelKind::Horizontal, row.price);
        level.symbol = row.symbol;
        int shown = -1;
        double minimum = -1;
        std::optional<double> answer; // none: OK on the value shown
        bool accept = true;
        ChartDrawingTools::PromptSeam seam;
        seam.getDouble = [&](const QString& title, const QString& label, double value, double min, double, int decimals,
                             bool* ok) {
            EXPECT_EQ(title, "Edit Level Price");
            EXPECT_EQ(label, "Price:");
            shown = decimals;
            minimum = min;
            *ok = accept;
            // What the spin box hands back: its value at its decimals.
            return answer ? *answer : std::round(value * std::pow(10, decimals)) / std::pow(10, decimals);
        };
        ChartDrawingTools::setPromptSeamForTest(&seam);
        QSignalSpy edits(&chart->events(), &ChartEvents::levelEditRequested);
        chart->drawings().editLevelPrice(level); // OK on the untouched value
        EXPECT_EQ(shown, row.decimals);
        if (row.belowZero)
            EXPECT_LT(minimum, 0) << "the field goes below zero";
        else
            EXPECT_GT(minimum, 0);
        EXPECT_EQ(edits.count(), 0);
        answer = 0.0;
        chart->drawings().editLevelPrice(level);
        EXPECT_EQ(edits.count(), 0) << "zero is no price on any market";
        answer = -3;
        chart->drawings().editLevelPrice(level);
        ASSERT_EQ(edits.count(), row.belowZero ? 1 : 0) << "below zero";
        if (row.belowZero)
            EXPECT_DOUBLE_EQ(edits.takeFirst().at(0).value<LevelObject>().price1, -3);
        answer = row.price * 1.01;
        accept = false;
        chart->drawings().editLevelPrice(level);
        EXPECT_EQ(edits.count(), 0);
        accept = true;
        chart->drawings().editLevelPrice(level);
        ASSERT_EQ(edits.count(), 1);
        EXPECT_DOUBLE_EQ(edits.at(0).at(0).value<LevelObject>().price1, row.price * 1.01);
    }
}

// A chart of a coin far below a cent, a share under a dollar or the yen future is fitted to its
// bars and a level drawn on it lands on the price under the pointer in the symbol's own digits:
// fitted to a cent's span the bars lay flat along one line, and a level laid on a cent snapped to
// zero and was refused. A contract keeps its own tick. The last price's pill shows every digit.
TEST_F(ChartDrawingTest, ACoinOrAYenChartFitsItsBarsAndALevelLandsWhereItIsDrawn) {
    struct Row {
        const char* symbol;
        double scale; // the wave's prices, around 1000, times this
        double tick;
    };
    const Row rows[] = {{"SHIB", 1.234e-8, 1e-8}, {"ABCD", 8.5e-4, 0.0001},        {"6J", 6.6455e-6, 0.0000005},
                        {"ES", 5, 0.25},          {"EURUSD", 1.08765e-3, 0.00001}, {"USDJPY", 0.151234, 0.001},
                        {"BABYDOGEUSD", 1.5e-12, 1e-12}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.symbol);
        SnapshotStore::instance().clear();
        OwnedChart chart(&engine);
        chart->series().setNowForTest(kDrawNowMs);
        chart.widget()->resize(900, 520);
        chart->setSymbol(QString::fromLatin1(row.symbol));
        chart->setTimeframe(QStringLiteral("1m"));
        chart->setEditsLevels(true);
        QJsonObject answer = QJsonDocument::fromJson(wavePayload(200, kDrawLastStartSec, 60, 1000)).object();
        QJsonArray bars = answer.value("ohlc").toArray();
        double low = 1e300, high = 0;
        for (qsizetype i = 0; i < bars.size(); ++i) {
            QJsonObject b = bars.at(i).toObject();
            for (const char* field : {"open", "high", "low", "close"})
                b.insert(field, b.value(field).toDouble() * row.scale);
            low = std::min(low, b.value("low").toDouble());
            high = std::max(high, b.value("high").toDouble());
            bars.replace(i, b);
        }
        answer.insert("ohlc", bars);
        ASSERT_TRUE(SnapshotStore::instance().ingestChartJson(QString::fromLatin1(row.symbol), "1m",
                                                              QJsonDocument(answer).toJson(QJsonDocument::Compact)));
        ASSERT_TRUE(drawWaitUntil([&] { return chart->series().barCountForTest() == 200; }));
        const QImage shot = chart->scene().renderSceneToImage();
        EXPECT_DOUBLE_EQ(chart->series().tickSize(), row.tick);
        // The last price's pill holds all its digits: none runs into the widget's edge.
        const ChartTheme& theme = chart->chartTheme();
        const int W = shot.width();
        int pillTop = -1;
        for (int y = 0; y < shot.height() && pillTop < 0; ++y) {
            const QRgb c = shot.pixel(W - 1, y) | 0xFF000000u;
            if (c == (theme.up | 0xFF000000u) || c == (theme.down | 0xFF000000u))
                pillTop = y;
        }
        ASSERT_GE(pillTop, 0);
        const QRgb pill = shot.pixel(W - 1, pillTop) | 0xFF000000u;
        int clipped = 0;
        for (int y = pillTop + 3; y <= pillTop + 12; ++y)
            for (int x = W - 3; x < W; ++x)
                clipped += (shot.pixel(x, y) | 0xFF000000u) != pill ? 1 : 0;
        EXPECT_EQ(clipped, 0);
        const ChartView::Layout lay = chart->view().layout();
        // The bars in view fill the plot but for its margins, whatever their price.
        EXPECT_LT(lay.shownPriceHi - lay.shownPriceLo, 2 * (high - low)) << lay.shownPriceLo << " " << lay.shownPriceHi;
        // And are drawn over the plot's height, not pressed into a band of it.
        const CoordinateMapper mapper = chart->view().priceMapper();
        EXPECT_GT(mapper.priceToY(low) - mapper.priceToY(high), 0.5f * lay.plotHeight);
        const double price = chart->drawings().levelPriceAtY(lay.plotTop + lay.plotHeight / 2);
        EXPECT_GT(price, lay.shownPriceLo);
        EXPECT_LT(price, lay.shownPriceHi);
        EXPECT_NEAR(price / row.tick, std::round(price / row.tick), 1e-6) << price;
    }
}

TEST_F(ChartDrawingTest, FibRatiosAndNoteEditors) {
    OwnedChart chart(&engine);
    QString answer;
    bool accept = true;
    QString shown;
    ChartDrawingTools::PromptSeam seam;
    seam.getText = [&](const QString&, const QString&, const QString& text, bool* ok) {
        shown = text;
        *ok = accept;
        return answer;
    };
    ChartDrawingTools::setPromptSeamForTest(&seam);
    QSignalSpy edits(&chart->events(), &ChartEvents::levelEditRequested);
    LevelObject fib = drawLevel(3, LevelKind::Fib, 10, 20);
    QStringList thirty;
    for (int i = 0; i < 30; ++i)
        thirty << QString::number(i);
    struct Row {
        QString answer;
        bool edits;
        QString params;
    };
    const Row rows[] = {{"61.8, abc, 200", true, "{\"ratios\":[61.8,200]}"},
                        {"abc", false, ""},
                        {"", true, ""},
                        {"-1000, 10000, 5", true, "{\"ratios\":[5]}"},
                        {thirty.join(","), true, ""}};
    for (const Row& row : rows) {
        edits.clear();
        answer = row.answer;
        chart->drawings().editFibRatios(fib);
        ASSERT_EQ(edits.count(), row.edits ? 1 : 0) << row.answer.toStdString();
        if (!row.edits)
            continue;
        const QString params = edits.at(0).at(0).value<LevelObject>().paramsJson;
        if (row.answer.startsWith("0,")) {
            EXPECT_EQ(QJsonDocument::fromJson(params.toUtf8()).object().value("ratios").toArray().size(), 24);
        } else {
            EXPECT_EQ(params, row.params);
        }
    }
    EXPECT_TRUE(shown.startsWith("0, 23.6, 38.2"));
    fib.paramsJson = "{\"ratios\":[61.8,200]}";
    answer = "";
    chart->drawings().editFibRatios(fib);
    EXPECT_EQ(shown, "61.8, 200");

    LevelObject note = drawLevel(4, LevelKind::Text, 10);
    note.note = "old";
    edits.clear();
    answer = "   ";
    chart->drawings().editTextNote(note);
    accept = false;
    answer = "new";
    chart->drawings().editTextNote(note);
    EXPECT_EQ(edits.count(), 0);
    accept = true;
    answer = " new ";
    chart->drawings().editTextNote(note);
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits.at(0).at(0).value<LevelObject>().note, " new ");
    EXPECT_EQ(shown, "old");
}

// The mouse is the chart's while a measurement is dragged, and a trader who measures a move to
// the top of the plot overshoots into the toolbar or, downwards, into the time axis. There the
// ruler's end took no price: it ran to zero and its card read -5000.50 (-100.00%). It stops at
// the price of the plot's edge, as its time stops at the last bar in view.
TEST_F(ChartDrawingTest, AMeasureDraggedPastThePlotStopsAtItsEdge) {
    auto chart = chartOn();
    const ChartView::Layout& lay = chart->view().layout();
    const float x0 = lay.plotLeft + 200, x1 = lay.plotLeft + 400, middle = lay.plotTop + lay.plotHeight / 2;
    struct Case {
        const char* where;
        float y;          // where the pointer is let go
        float edgeY;      // the plot's edge it stops at
    };
    const Case cases[] = {{"over the toolbar", lay.plotTop - 25, lay.plotTop},
                          {"over the time axis", lay.plotTop + lay.plotHeight + 12, lay.plotTop + lay.plotHeight}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.where);
        chart->drawings().setDrawTool(Tool::Measure);
        mouse(*chart, QEvent::MouseButtonPress, QPointF(x0, middle));
        const double start = chart->drawings().measureStartPrice();
        mouse(*chart, QEvent::MouseMove, QPointF(x1, k.y));
        EXPECT_DOUBLE_EQ(chart->drawings().measureEndPrice(), chart->drawings().levelPriceAtY(k.edgeY));
        mouse(*chart, QEvent::MouseButtonRelease, QPointF(x1, k.y));
        ASSERT_TRUE(chart->drawings().isMeasuring());
        const double end = chart->drawings().measureEndPrice();
        EXPECT_DOUBLE_EQ(end, chart->drawings().levelPriceAtY(k.edgeY));
        char expected[64];
        std::snprintf(expected, sizeof expected, "%+.2f  (%+.2f%%)", end - start, (end - start) / start * 100);
        EXPECT_TRUE(textsOfAFrame(chart->scene()).contains(QString::fromLatin1(expected)))
            << expected << " in " << textsOfAFrame(chart->scene()).join("|").toStdString();
        key(*chart, Qt::Key_Escape);
    }
}

TEST_F(ChartDrawingTest, ToolbarStripHighlightsAndSelectsTools) {
    auto chart = chartOn();
    chart->scene().renderSceneToImage();
    const ChartDrawingTools::ToolbarEdges& e = chart->drawings().toolbarEdges();
    EXPECT_EQ(e.top, 24);
    EXPECT_EQ(e.bottom, 46);
    for (int i = 0; i < 14; ++i)
        EXPECT_GT(e.toolR[i], e.toolL[i]) << i;
    EXPECT_GT(e.tfL[2], 0);
    EXPECT_GT(e.studiesR, e.studiesL);
    // A press on "RR" selects the risk:reward tool; on "SEL" the select tool.
    QSignalSpy tools(&chart->events(), &ChartEvents::drawToolChanged);
    click(*chart, QPointF((e.toolL[8] + e.toolR[8]) / 2, 35));
    EXPECT_EQ(chart->drawings().drawTool(), Tool::RiskReward);
    chart->setChromeLocked(true);
    chart->scene().renderSceneToImage();
    EXPECT_GT(chart->drawings().toolbarEdges().typeR[3], 0);
    EXPECT_EQ(chart->drawings().toolbarEdges().toolL[0], -1);
    EXPECT_EQ(chart->drawings().toolbarEdges().tfL[0], -1);
    chart->setChromeLocked(false);
    chart->scene().renderSceneToImage();
    const float tf15 = (chart->drawings().toolbarEdges().tfL[3] + chart->drawings().toolbarEdges().tfR[3]) / 2;
    click(*chart, QPointF(tf15, 35));
    EXPECT_EQ(chart->timeframe(), "15m");
}

namespace {

// Lengths of the runs of pixels in one row that `on` accepts and rejects, from x0 to x1.
QList<QPair<bool, int>> drawRuns(const QImage& img, int y, int x0, int x1, const std::function<bool(QRgb)>& on) {
    QList<QPair<bool, int>> runs;
    for (int x = x0; x < x1; ++x) {
        const bool v = on(img.pixel(x, y));
        if (runs.isEmpty() || runs.last().first != v)
            runs.append({v, 1});
        else
            ++runs.last().second;
    }
    return runs;
}

// Every whole run (not the first or last) has the expected length.
void expectDashes(const QList<QPair<bool, int>>& runs, int onLen, int offLen, const char* what) {
    ASSERT_GE(runs.size(), 6) << what;
    for (int i = 1; i + 1 < runs.size(); ++i)
        EXPECT_EQ(runs[i].second, runs[i].first ? onLen : offLen) << what << " run " << i;
}

} // namespace

TEST_F(ChartDrawingTest, EveryKindDrawnWithDashesHandlesBadgesAndTheHoverCard) {
    auto chart = chartOn();
    charttest::lockRange(*chart, 4950, 5050);
    chart->scene().renderSceneToImage();
    const auto* r = chart->series().rows();
    const uint64_t v = chart->view().layout().visibleFirst;
    const auto t = [&](uint64_t i) { return int64_t(r[v + i].time) * 1000; };
    QList<LevelObject> all;
    const auto add = [&](LevelObject o, int color = -1) {
        o.colorIndex = color;
        all.append(o);
        return o.id;
    };
    LevelObject dashed = drawLevel(1, LevelKind::Horizontal, 5040);
    dashed.lineStyle = 1;
    add(dashed, 2);
    LevelObject dotted = drawLevel(2, LevelKind::Horizontal, 5032);
    dotted.lineStyle = 2;
    add(dotted, 2);
    add(drawLevel(3, LevelKind::Horizontal, 5024), 6);
    add(drawLevel(4, LevelKind::Zone, 4958, 4966), 8);
    add(drawLevel(5, LevelKind::Trendline, 4975, 4985, t(6), t(30)), 4);
    LevelObject fib = drawLevel(6, LevelKind::Fib, 5016, 5030, t(70), t(95));
    fib.paramsJson = "{\"ratios\":[0,50,100]}";
    add(fib, 5);
    add(drawLevel(7, LevelKind::Rect, 4955, 4970, t(60), t(75)), 7);
    add(drawLevel(8, LevelKind::Avwap, 0, 0, t(20)), 10);
    LevelObject fork = drawLevel(9, LevelKind::Pitchfork, 4975, 4982, t(80), t(90));
    fork.price3 = 4968;
    fork.t3Ms = t(92);
    add(fork, 11);
    LevelObject chan = drawLevel(10, LevelKind::Channel, 4960, 4968, t(45), t(58));
    chan.price3 = 4955;
    chan.t3Ms = t(50);
    add(chan, 9);
    LevelObject gann = drawLevel(11, LevelKind::GannFan, 4990, 0, t(100));
    gann.paramsJson = "{\"unit\":0.5,\"angles\":511}";
    add(gann);
    LevelObject rr = drawLevel(12, LevelKind::RiskReward, 5014, 5010, t(100), t(112));
    rr.price3 = 5022;
    add(rr);
    LevelObject vp = drawLevel(13, LevelKind::VolumeProfile, 0, 0, t(50), t(80));
    vp.paramsJson = "{\"rows\":24,\"va\":70}";
    add(vp, 3);
    LevelObject zig = drawLevel(14, LevelKind::ZigZag, 0);
    zig.paramsJson = "{\"reversalPct\":0.3,\"depth\":3}";
    add(zig, 11);
    LevelObject note = drawLevel(15, LevelKind::Text, 5044, 0, t(60));
    note.note = "overnight high\nsecond line";
    add(note, 2);
    LevelObject vert = drawLevel(16, LevelKind::Vertical, 5000, 0, t(55));
    vert.muted = true;
    add(vert, 4);
    add(drawLevel(17, LevelKind::Arrow, 4978, 4990, t(32), t(44)), 7);
    chart->drawings().setLevels(all);
    chart->drawings().selectOnly(5);
    chart->drawings().toggleSelect(3);
    chart->drawings().setLevelTouchSummaries({{1, LevelTouchSummary{4, 3, 1, 0, 0, 0}}});
    QImage dark = chart->scene().renderSceneToImage();
    ASSERT_LT(chart->view().layout().shownPriceLo, 4952)
        << chart->view().layout().shownPriceLo << " " << chart->view().layout().shownPriceHi;
    ASSERT_GT(chart->view().layout().shownPriceHi, 5048);

    const ChartTheme theme = chart->chartTheme();
    const CoordinateMapper m = mapper(*chart);
    const int L = int(chart->view().layout().plotLeft);
    const auto yellowish = [](QRgb p) { return qRed(p) > 110 && qBlue(p) < 90 && qRed(p) - qBlue(p) > 70; };
    const int yDash = int(std::floor(m.priceToY(5040) + 0.5f));
    const int yDot = int(std::floor(m.priceToY(5032) + 0.5f));
    expectDashes(drawRuns(dark, yDash, L + 60, L + 300, yellowish), 6, 4, "6/4 dash");
    expectDashes(drawRuns(dark, yDot, L + 60, L + 300, yellowish), 1, 3, "1/3 dots");

    // Handles of the selected trend line in its own colour, the selection square of the selected
    // level, and no handle on an unselected level.
    const int hx = int(std::floor(m.xForRow(double(v + 6)))), hy = int(std::floor(m.priceToY(4975)));
    EXPECT_EQ(dark.pixel(hx, hy), 0xFF38BDF8u);
    const int midX = int(std::floor(chart->view().layout().plotLeft + chart->view().layout().plotWidth / 2));
    EXPECT_EQ(dark.pixel(midX, int(std::floor(m.priceToY(5024) + 0.5f))), 0xFFEC4899u);
    EXPECT_FALSE(yellowish(dark.pixel(midX, yDash - 3)));

    // Badges: the touch badge of the first level starts in the accent; the muted line says MUTE.
    int accentish = 0;
    for (int y = yDash - 6; y <= yDash + 6; ++y)
        for (int x = L + 4; x < L + 40; ++x) {
            const QRgb p = dark.pixel(x, y);
            accentish += qRed(p) > 160 && qGreen(p) > 60 && qGreen(p) < 150 && qBlue(p) < 100;
        }
    EXPECT_GT(accentish, 6);
    bool inside = false;
    const float xv = chart->drawings().levelTimeToXUnclamped(t(55), m, inside);
    ASSERT_TRUE(inside);
    int muteInk = 0;
    for (int y = int(chart->view().layout().plotTop) + 4; y < int(chart->view().layout().plotTop) + 16; ++y)
        for (int x = int(xv) + 6; x < int(xv) + 40; ++x)
            muteInk += qBlue(dark.pixel(x, y)) > 90 && qBlue(dark.pixel(x, y)) > qRed(dark.pixel(x, y)) + 20;
    EXPECT_GT(muteInk, 4);

    // Every kind left a hit record except those without one when not in view.
    QSet<qint64> hitIds;
    for (const ChartDrawingTools::LevelHit& h : chart->drawings().levelHits())
        hitIds.insert(h.id);
    for (qint64 id = 1; id <= 17; ++id)
        EXPECT_TRUE(hitIds.contains(id)) << id;

    // The hover card of the first level, beside the point the shot hook chose.
    chart->drawings().setHoveredLevelForShot(1);
    ASSERT_EQ(chart->drawings().hoveredLevelId(), 1);
    const QImage carded = chart->scene().renderSceneToImage();
    const QPointF at = chart->drawings().hoverAnchor();
    const int cl = int(at.x()) + 14, ct = int(at.y()) + 8;
    const QRgb inCard = carded.pixel(cl + 3, ct + 40);
    EXPECT_LT(std::abs(qRed(inCard) - qRed(theme.bgPanel)), 14);
    EXPECT_LT(std::abs(qBlue(inCard) - qBlue(theme.bgPanel)), 14);
    int titleInk = 0;
    for (int y = ct + 6; y < ct + 17; ++y)
        for (int x = cl + 8; x < cl + 60; ++x) {
            const QRgb p = carded.pixel(x, y);
            titleInk += qRed(p) > 150 && qBlue(p) < 100;
        }
    EXPECT_GT(titleInk, 8);

    const Theme savedUi = currentThemeRef();
    currentThemeRef() = Theme::Light; // the light interface gets the light chart theme
    const std::optional<ChartTheme> lightTheme = ChartTheme::preset("quorvane-light");
    currentThemeRef() = savedUi;
    ASSERT_TRUE(lightTheme.has_value());
    chart->setChartTheme(*lightTheme);
    const QImage light = chart->scene().renderSceneToImage();
    EXPECT_EQ(light.pixel(hx, hy), 0xFF38BDF8u);
    expectDashes(drawRuns(light, yDash, L + 60, L + 300, yellowish), 6, 4, "6/4 dash on light");
    if (const QByteArray dir = qgetenv("QUORVANE_TEST_SHOT_DIR"); !dir.isEmpty()) {
        carded.save(QDir(QString::fromUtf8(dir)).filePath("chart_drawings_dark.png"));
        light.save(QDir(QString::fromUtf8(dir)).filePath("chart_drawings_light.png"));
    }
}

TEST_F(ChartDrawingTest, HoverShowsTheCardAndAPointingHandOnlyForTheSelectTool) {
    auto chart = chartOn();
    const double mid =
        std::round((chart->view().layout().shownPriceLo + chart->view().layout().shownPriceHi) / 2 * 4) / 4;
    chart->drawings().setLevels({drawLevel(1, LevelKind::Horizontal, mid)});
    chart->scene().renderSceneToImage();
    chart->drawings().setDrawTool(Tool::Select);
    const CoordinateMapper m = mapper(*chart);
    const QPointF on(chart->view().layout().plotLeft + 300, m.priceToY(mid) + 2);
    const auto moveTo = [&](QPointF at) {
        QMouseEvent e(QEvent::MouseMove, at, chart.widget()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart.widget(), &e);
    };
    const uint64_t hoverBefore = chart->drawings().hoverGeneration();
    moveTo(on);
    EXPECT_EQ(chart->drawings().hoveredLevelId(), 1);
    EXPECT_GT(chart->drawings().hoverGeneration(), hoverBefore);
    EXPECT_TRUE(chart->drawings().drawingHoverCursor());
    EXPECT_EQ(chart.widget()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(chart->drawings().hoverAnchor(), on);
    // A move of half a pixel or less keeps the anchor; the card stays where it was drawn.
    moveTo(on + QPointF(0.4, 0));
    EXPECT_EQ(chart->drawings().hoverAnchor(), on);
    moveTo(QPointF(chart->view().layout().plotLeft + 300, m.priceToY(mid) + 40));
    EXPECT_EQ(chart->drawings().hoveredLevelId(), 0);
    EXPECT_FALSE(chart->drawings().drawingHoverCursor());
    chart->drawings().setDrawTool(Tool::Horizontal);
    moveTo(on);
    EXPECT_EQ(chart->drawings().hoveredLevelId(), 1);
    EXPECT_FALSE(chart->drawings().drawingHoverCursor()); // only the select tool points at drawings
}

TEST_F(ChartDrawingTest, GeometryOfDrawingsAndZigZagPivots) {
    auto chart = chartOn();
    const float top = chart->view().layout().plotTop,
                bottom = chart->view().layout().plotTop + chart->view().layout().plotHeight;
    EXPECT_DOUBLE_EQ(chart->drawings().levelPriceAtY(top), std::round(chart->view().layout().shownPriceHi * 4) / 4);
    EXPECT_DOUBLE_EQ(chart->drawings().levelPriceAtY(bottom), std::round(chart->view().layout().shownPriceLo * 4) / 4);
    EXPECT_EQ(chart->drawings().levelPriceAtY(top - 1), 0);
    const auto* r = chart->series().rows();
    const uint64_t last = chart->view().layout().visibleFirst + chart->view().layout().visibleCount - 1;
    EXPECT_EQ(chart->drawings().levelTimeAtX(chart->view().layout().plotLeft + chart->view().layout().plotWidth + 50),
              int64_t(r[last].time) * 1000);
    const CoordinateMapper m = mapper(*chart);
    bool inside = false;
    const int64_t tLast = int64_t(r[last].time) * 1000;
    // Twenty seconds before the last bar's start is forty into the bar before it, which holds it.
    EXPECT_FLOAT_EQ(chart->drawings().levelTimeToXUnclamped(tLast - 20000, m, inside), m.xForRow(double(last - 1)));
    EXPECT_TRUE(inside);
    EXPECT_FLOAT_EQ(chart->drawings().levelTimeToXUnclamped(tLast + 20000, m, inside), m.xForRow(double(last)));
    EXPECT_TRUE(inside);
    EXPECT_GT(chart->drawings().levelTimeToXUnclamped(tLast + 60000, m, inside), m.xForRow(double(last)));
    EXPECT_FALSE(inside);
    chart->drawings().levelTimeToXUnclamped(0, m, inside);
    EXPECT_FALSE(inside);
    EXPECT_EQ(ChartParts::decimalsForTick(0.25), 2);
    EXPECT_EQ(ChartParts::decimalsForTick(0.1), 2);
    EXPECT_EQ(ChartParts::decimalsForTick(1.0 / 64), 6);
    EXPECT_EQ(ChartParts::decimalsForTick(0.00005), 5);
    EXPECT_EQ(ChartParts::decimalsForTick(5), 0);
    EXPECT_EQ(ChartParts::decimalsForTick(0), 2);

    // The wave swings about 24 points around 5000: pivots alternate, in bar order.
    LevelObject zig = drawLevel(1, LevelKind::ZigZag, 0);
    zig.paramsJson = "{\"reversalPct\":0.3,\"depth\":3}";
    std::vector<std::pair<uint64_t, double>> pivots;
    chart->drawings().computeZigZagPivots(zig, pivots);
    ASSERT_GE(pivots.size(), 4u);
    for (size_t i = 1; i < pivots.size(); ++i) {
        EXPECT_GT(pivots[i].first, pivots[i - 1].first);
        if (i >= 2)
            EXPECT_EQ(pivots[i].second > pivots[i - 1].second, pivots[i - 2].second > pivots[i - 1].second);
    }
    // The default 3 % never reverses on a 0.5 % wave: one provisional pivot at most.
    zig.paramsJson.clear();
    chart->drawings().computeZigZagPivots(zig, pivots);
    EXPECT_LE(pivots.size(), 1u);
}

TEST_F(ChartDrawingTest, ToolbarUnderlinesTheActiveToolOnly) {
    auto chart = chartOn();
    const uint32_t accent = chart->chartTheme().accent | 0xFF000000u;
    struct Row {
        Tool tool;
        int segment; // -1: no segment underlined
    };
    const Row rows[] = {
        {Tool::RiskReward, 8}, {Tool::Text, 13}, {Tool::None, -1}, {Tool::Vertical, -1}, {Tool::Select, 0}};
    for (const Row& row : rows) {
        chart->drawings().setDrawTool(row.tool);
        const QImage img = chart->scene().renderSceneToImage();
        const ChartDrawingTools::ToolbarEdges& e = chart->drawings().toolbarEdges();
        for (int s = 0; s < 14; ++s) {
            if (e.toolR[s] > img.width() - 2)
                continue; // past the widget's edge
            const int x = int((e.toolL[s] + e.toolR[s]) / 2);
            EXPECT_EQ(img.pixel(x, 41) == accent, s == row.segment) << int(row.tool) << " segment " << s;
        }
    }
}

TEST_F(ChartDrawingTest, PreviewShowsTheGhostOfWhatTheNextClickPlaces) {
    auto chart = chartOn();
    ASSERT_EQ(chart->chartTheme().accent, 0xFFFF6B35u);
    const auto ghostPixels = [&](const QImage& img, QRect area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = img.pixel(x, y);
                // The accent (an orange) over the dark plot at the ghost's alpha, split between two
                // rows where the tick's price falls between them.
                n += qRed(p) > 120 && qGreen(p) > 50 && qGreen(p) < 140 && qBlue(p) < 90;
            }
        return n;
    };
    const float y = chart->view().layout().plotTop + 30; // above the bars
    const QPointF a(chart->view().layout().plotLeft + 100, y), b(chart->view().layout().plotLeft + 400, y);
    // The ghost runs at the price both clicks place: the tick the pointer's price rounds to.
    const float placedY = mapper(*chart).priceToY(chart->drawings().levelPriceAtY(y));
    const QRect between(int(a.x()) + 60, int(std::lround(placedY)) - 2, 180, 4);
    chart->drawings().setDrawTool(Tool::Fib);
    chart->view().setPointerForTest(int(b.x()), int(b.y()));
    EXPECT_EQ(ghostPixels(chart->scene().renderSceneToImage(), between), 0); // nothing placed yet
    click(*chart, a);
    ASSERT_TRUE(chart->drawings().isPlacing());
    chart->view().setPointerForTest(int(b.x()), int(b.y()));
    const int dashed = ghostPixels(chart->scene().renderSceneToImage(), between);
    EXPECT_GT(dashed, 40);
    EXPECT_LT(dashed, 4 * 180 * 3 / 4); // 4 px on, 4 px off
    // Over the price axis nothing is previewed.
    chart->view().setPointerForTest(chart.widget()->width() - 20, int(y));
    EXPECT_EQ(ghostPixels(chart->scene().renderSceneToImage(), between), 0);
    EXPECT_FALSE(chart->drawings().magnetSnapShown());
}

// A trend line aimed into the empty slots right of the newest bar: the ghost ran to the pointer,
// 120 px past the bar, and the click anchored the line on the newest bar, a steeper line than the
// one shown. The ghost ends where the click anchors and the placed line is drawn: in the slot the
// click lands in (past the newest bar, the slot of a bar still to come) and at the tick the price
// rounds to.
TEST_F(ChartDrawingTest, TheGhostEndsWhereTheClickAnchorsEvenPastTheNewestBar) {
    auto chart = chartOn();
    for (int i = 0; i < 12; ++i)
        key(*chart, Qt::Key_Right);
    chart->scene().renderSceneToImage();
    const ChartView::Layout& lay = chart->view().layout();
    const CoordinateMapper m = mapper(*chart);
    const float newestX = m.xForRow(199), right = lay.plotLeft + lay.plotWidth;
    ASSERT_LT(newestX + 130, right) << "empty slots right of the newest bar";
    // In the headroom over the bars.
    const QPointF a(m.xForRow(150), lay.plotTop + 6), b(newestX + 120, lay.plotTop + 18);
    // The ghost's rightmost pixel of the accent (an orange, not the red of a falling candle) in
    // the band the line crosses.
    const auto ghostEnd = [&](const QImage& img) {
        int end = -1;
        for (int y = int(a.y()) - 4; y <= int(b.y()) + 4; ++y)
            for (int x = int(a.x()) + 20; x < int(right); ++x) {
                const QRgb p = img.pixel(x, y);
                if (qRed(p) > 150 && qGreen(p) > 70 && qGreen(p) < 140 && qBlue(p) < 65)
                    end = std::max(end, x);
            }
        return end;
    };
    struct Row {
        const char* where;
        QPointF to;
    };
    for (const Row& row : {Row{"past the newest bar", b}, Row{"between two bars", QPointF(m.xForRow(180) + 3, b.y())}}) {
        SCOPED_TRACE(row.where);
        chart->drawings().setDrawTool(Tool::Trendline);
        click(*chart, a);
        ASSERT_TRUE(chart->drawings().isPlacing());
        chart->view().setPointerForTest(int(row.to.x()), int(row.to.y()));
        const int ghost = ghostEnd(chart->scene().renderSceneToImage());
        ASSERT_GT(ghost, 0);
        QSignalSpy created(&chart->events(), &ChartEvents::levelCreateRequested);
        click(*chart, row.to);
        ASSERT_EQ(created.count(), 1);
        LevelObject placed = created.at(0).at(0).value<LevelObject>();
        placed.id = 41;
        chart->drawings().setLevels({placed});
        chart->view().setPointerForTest(-1, -1);
        chart->scene().renderSceneToImage();
        float anchorX = -1;
        for (const ChartDrawingTools::LevelHit& h : chart->drawings().levelHits())
            if (h.id == 41 && h.part == 2)
                anchorX = float(h.x + h.w / 2);
        ASSERT_GT(anchorX, 0);
        // The ghost's dashes end within one dash and its gap (4 + 4 px) of the anchor: its last
        // dash may stop a gap short of the end.
        EXPECT_NEAR(ghost, anchorX, 8) << "the placed line ends where its ghost did";
        chart->drawings().setLevels({});
    }
}

// Traders project: a trend line's second click in the empty slots right of the newest bar was
// anchored on the newest bar, so a line aimed five minutes ahead was placed steeper and shorter
// than drawn. The anchor takes the time that slot's bar will have, stands in that slot (a break
// in the bars in view, an hour's halt, moves it not), and lands on the bar once it trades.
TEST_F(ChartDrawingTest, ADrawingAnchorsInTheSlotsAheadOfTheNewestBarAndMeetsItsBarThere) {
    // The history of `n` minutes ending now, its first 150 bars `breakSec` earlier.
    const auto history = [](int n, int64_t lastStartSec, int64_t breakSec) {
        QJsonObject doc = QJsonDocument::fromJson(wavePayload(n, lastStartSec)).object();
        QJsonArray bars = doc.value("ohlc").toArray();
        for (int i = 0; i < 150; ++i) {
            QJsonObject bar = bars.at(i).toObject();
            bar["time"] = bar.value("time").toInteger() - breakSec;
            bars.replace(i, bar);
        }
        doc["ohlc"] = bars;
        return QJsonDocument(doc).toJson(QJsonDocument::Compact);
    };
    struct Row {
        const char* history;
        int64_t breakSec;
    };
    for (const Row& row : {Row{"steady minutes", 0}, Row{"an hour's halt in view", 3600}}) {
        SCOPED_TRACE(row.history);
        auto chart = chartOn("ES", 5000.0, 200, history(200, kDrawLastStartSec, row.breakSec));
        ASSERT_EQ(ChartSeries::rowTimeMs(chart->series().rows()[0].time),
                  (kDrawLastStartSec - 199 * 60 - row.breakSec) * 1000);
        for (int i = 0; i < 12; ++i)
            key(*chart, Qt::Key_Right);
        chart->scene().renderSceneToImage();
        const ChartView::Layout& lay = chart->view().layout();
        const int64_t newestMs = kDrawLastStartSec * 1000;
        ASSERT_LT(mapper(*chart).xForRow(205), lay.plotLeft + lay.plotWidth) << "empty slots right of the newest bar";
        ASSERT_LT(lay.visibleFirst, 150u) << "the bars before the break are in view";
        const float y = lay.plotTop + 30;
        chart->drawings().setDrawTool(Tool::Trendline);
        QSignalSpy created(&chart->events(), &ChartEvents::levelCreateRequested);
        click(*chart, QPointF(mapper(*chart).xForRow(150), y + 40));
        click(*chart, QPointF(mapper(*chart).xForRow(204) + 1, y));
        ASSERT_EQ(created.count(), 1);
        LevelObject line = created.at(0).at(0).value<LevelObject>();
        EXPECT_EQ(line.t2Ms, newestMs + 5 * 60000) << "five slots ahead, five minutes ahead";
        line.id = 41;
        chart->drawings().setLevels({line});

        // Where its second anchor stands (and can be taken) against the row it is for.
        const auto anchorOff = [&](double at) {
            chart->view().setPointerForTest(-1, -1);
            chart->scene().renderSceneToImage();
            for (const ChartDrawingTools::LevelHit& h : chart->drawings().levelHits())
                if (h.id == 41 && h.part == 2)
                    return double(h.x + h.w / 2) - double(mapper(*chart).xForRow(at));
            return 1e9;
        };
        EXPECT_NEAR(anchorOff(204), 0, 1) << "in the slot it was placed in";
        // Three minutes on it is two slots ahead of the newest bar; at the fifth it is on that bar.
        for (const int more : {3, 5}) {
            SCOPED_TRACE(more);
            chart->series().setNowForTest(kDrawNowMs + more * 60000);
            ASSERT_TRUE(SnapshotStore::instance().ingestChartJson(
                "ES", "1m", history(200 + more, kDrawLastStartSec + more * 60, row.breakSec)));
            ASSERT_TRUE(drawWaitUntil([&] { return chart->series().barCountForTest() == uint64_t(200 + more); }));
            EXPECT_NEAR(anchorOff(204), 0, 1);
        }
        EXPECT_EQ(ChartSeries::rowTimeMs(chart->series().rows()[204].time), line.t2Ms) << "the bar it was aimed at";
    }
}

// Bars come on the exchange's calendar, not evenly: a slot picked one bar past Friday's daily bar
// was stored as Saturday and, once Monday traded, stood on Friday again; one past the last bar
// before the close stood in the night. The slot's time is the start its bar will have, Monday's
// or the next session's open, and the anchor stays in that slot as the bar comes.
TEST_F(ChartDrawingTest, ADrawingAheadOfTheNewestBarMeetsTheBarOnTheExchangesCalendar) {
    // Bars at these starts (seconds), in the service's form.
    const auto barsAt = [](const std::vector<int64_t>& starts, int64_t step) {
        QJsonObject doc = QJsonDocument::fromJson(wavePayload(int(starts.size()), starts.back(), step, 180.0)).object();
        QJsonArray bars = doc.value("ohlc").toArray();
        for (int i = 0; i < bars.size(); ++i) {
            QJsonObject bar = bars.at(i).toObject();
            bar["time"] = qint64(starts[size_t(i)]);
            bars.replace(i, bar);
        }
        doc["ohlc"] = bars;
        doc["symbol"] = "AAPL";
        return QJsonDocument(doc).toJson(QJsonDocument::Compact);
    };
    constexpr int64_t kDay = 86400;
    // Daily bars at midnight UTC, weekdays only, up to Friday 2025-06-06; the next is Monday's.
    std::vector<int64_t> days;
    for (int64_t d = 1749168000 - 419 * kDay; d <= 1749168000; d += kDay)
        if ((d / kDay + 3) % 7 < 5)
            days.push_back(d);
    // Five-minute bars of the cash session (13:30 to 20:00 UTC in June) from Thursday 2025-06-05
    // to Tuesday 06-10; the next is Wednesday's 09:30 open.
    std::vector<int64_t> minutes;
    for (int64_t day : {int64_t(1749081600), int64_t(1749168000), int64_t(1749427200), int64_t(1749513600)})
        for (int64_t t = day + 13 * 3600 + 1800; t < day + 20 * 3600; t += 300)
            minutes.push_back(t);
    struct Row {
        const char* chart;
        const char* timeframe;
        std::vector<int64_t> starts;
        int64_t step, nextSec;
    };
    for (const Row& row : {Row{"a daily chart over the weekend", "1D", days, kDay, 1749427200},
                           Row{"five minutes over the close", "5m", minutes, 300, 1749648600}}) {
        SCOPED_TRACE(row.chart);
        const int n = int(row.starts.size());
        auto chart = chartOn("AAPL", 180.0, n, barsAt(row.starts, row.step), row.timeframe,
                             (row.starts.back() + row.step / 2) * 1000);
        for (int i = 0; i < 12; ++i)
            key(*chart, Qt::Key_Right);
        chart->scene().renderSceneToImage();
        const ChartView::Layout& lay = chart->view().layout();
        ASSERT_LT(mapper(*chart).xForRow(n + 1), lay.plotLeft + lay.plotWidth) << "empty slots right of the newest bar";
        const float y = lay.plotTop + 30;
        chart->drawings().setDrawTool(Tool::Trendline);
        QSignalSpy created(&chart->events(), &ChartEvents::levelCreateRequested);
        click(*chart, QPointF(mapper(*chart).xForRow(n - 20), y + 40));
        click(*chart, QPointF(mapper(*chart).xForRow(n) + 1, y));
        ASSERT_EQ(created.count(), 1);
        LevelObject line = created.at(0).at(0).value<LevelObject>();
        EXPECT_EQ(line.t2Ms, row.nextSec * 1000) << "the start of the next bar the market trades";
        line.id = 42;
        // An anchored VWAP from that slot weighs nothing until its bar trades.
        LevelObject avwap = drawLevel(43, LevelKind::Avwap, 0, 0, line.t2Ms);
        avwap.symbol = line.symbol;
        chart->drawings().setLevels({line, avwap});
        // Where an anchor stands (and can be taken) against the row it is for.
        const auto anchorOff = [&](double at, qint64 id = 42, int part = 2) {
            chart->view().setPointerForTest(-1, -1);
            chart->scene().renderSceneToImage();
            for (const ChartDrawingTools::LevelHit& h : chart->drawings().levelHits())
                if (h.id == id && h.part == part)
                    return double(h.x + h.w / 2) - double(mapper(*chart).xForRow(at));
            return 1e9;
        };
        EXPECT_NEAR(anchorOff(n), 0, 1) << "in the slot it was placed in";
        EXPECT_EQ(anchorOff(n - 1, 43, 1), 1e9) << "no VWAP drawn from the newest bar";
        std::vector<int64_t> more = row.starts;
        more.push_back(row.nextSec);
        chart->series().setNowForTest((row.nextSec + row.step / 2) * 1000);
        ASSERT_TRUE(SnapshotStore::instance().ingestChartJson("AAPL", row.timeframe, barsAt(more, row.step)));
        ASSERT_TRUE(drawWaitUntil([&] { return chart->series().barCountForTest() == uint64_t(n + 1); }));
        EXPECT_NEAR(anchorOff(n), 0, 1) << "on the bar it was aimed at";
        EXPECT_NEAR(anchorOff(n, 43, 1), 0, 1) << "the VWAP starts on the bar it was anchored at";
        EXPECT_EQ(ChartSeries::rowTimeMs(chart->series().rows()[n].time), line.t2Ms);
    }
}

// The drawn-level pass paints every drawing; a crosshair move changes none of them, so the frame
// it paints starts from the raster kept after the pass. Anything the pass draws from runs it again.
// Trades move the forming candle under the drawings on every tick. The drawings are composed
// from their own layer then: the candle changes, the drawings stay on top of it, and the pass
// that paints every drawing does not run again until a drawing changes.
TEST_F(ChartDrawingTest, ATickUnderTheDrawingsComposesThemWithoutPaintingThemAgain) {
    auto chart = chartOn();
    const double lo = chart->view().layout().shownPriceLo, hi = chart->view().layout().shownPriceHi;
    const double price = std::round((lo + (hi - lo) * 0.8) * 4) / 4;
    QList<LevelObject> levels{drawLevel(1, LevelKind::Horizontal, price)};
    chart->drawings().setLevels(levels);
    chart.widget()->show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double close = chart->series().liveBar().formingBar().realClose;
    chart->setLastTrades({TradeTick{QStringLiteral("ES"), close, 1, true, 0}});
    chart.widget()->repaint();
    const int runs = chart->drawings().levelsPassRunsForTest();
    const QImage before = chart->surface().pixels().copy();
    // The level's colour (the theme's orange accent) down a column of the plot.
    const int x0 = int(chart->view().layout().plotLeft) + 60;
    const auto orangeAt = [&](const QImage& img) {
        int n = 0;
        for (int y = int(chart->view().layout().plotTop);
             y < int(chart->view().layout().plotTop + chart->view().layout().plotHeight); ++y) {
            const QRgb p = img.pixel(x0, y);
            n += qRed(p) > 150 && qGreen(p) > 50 && qGreen(p) < 140 && qBlue(p) < 90;
        }
        return n > 0;
    };
    ASSERT_TRUE(orangeAt(before));

    // Up to the level and through it: the candle grows across the line.
    for (double p = close; p <= price + 2; p += (price + 2 - close) / 5) {
        chart->setLastTrades({TradeTick{QStringLiteral("ES"), std::round(p * 4) / 4, 1, true, 0}});
        chart.widget()->repaint();
    }
    const QImage after = chart->surface().pixels().copy();
    EXPECT_EQ(chart->drawings().levelsPassRunsForTest(), runs);
    EXPECT_NE(after, before);
    EXPECT_TRUE(orangeAt(after));

    // A changed drawing is painted again, where it now lies.
    levels[0].price1 = price - 40 * chart->series().tickSize();
    chart->drawings().setLevels(levels);
    chart.widget()->repaint();
    EXPECT_GT(chart->drawings().levelsPassRunsForTest(), runs);
    EXPECT_NE(chart->surface().pixels(), after);
    EXPECT_TRUE(orangeAt(chart->surface().pixels()));
}

TEST_F(ChartDrawingTest, CrosshairMoveKeepsThePaintedDrawings) {
    auto chart = chartOn();
    const double lo = chart->view().layout().shownPriceLo, hi = chart->view().layout().shownPriceHi;
    const double price = std::round((lo + (hi - lo) * 0.8) * 4) / 4;
    QList<LevelObject> levels;
    levels.append(drawLevel(1, LevelKind::Horizontal, price));
    LevelObject trend =
        drawLevel(2, LevelKind::Trendline, lo + (hi - lo) * 0.3, lo + (hi - lo) * 0.6,
                  int64_t(kDrawLastStartSec - 120 * 60) * 1000, int64_t(kDrawLastStartSec - 20 * 60) * 1000);
    levels.append(trend);
    chart->drawings().setLevels(levels);
    chart->view().setPointerForTest(300, 200);
    chart.widget()->show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    chart.widget()->repaint();
    ASSERT_GT(chart->drawings().levelsPassRunsForTest(), 1);
    const int runs = chart->drawings().levelsPassRunsForTest();
    // A column of the plot away from the pointer, and how many of its pixels show the level's
    // colour (the theme's orange accent).
    const int x0 = int(chart->view().layout().plotLeft) + 60;
    const auto column = [&] {
        std::vector<QRgb> out;
        for (int y = int(chart->view().layout().plotTop);
             y < int(chart->view().layout().plotTop + chart->view().layout().plotHeight); ++y)
            out.push_back(chart->surface().pixels().pixel(x0, y));
        return out;
    };
    const auto orange = [](const std::vector<QRgb>& col) {
        int n = 0;
        for (QRgb p : col)
            n += qRed(p) > 150 && qGreen(p) > 50 && qGreen(p) < 140 && qBlue(p) < 90;
        return n;
    };
    const std::vector<QRgb> before = column();
    ASSERT_GT(orange(before), 0);

    for (int x = 200; x < 600; x += 37) {
        chart->view().setPointerForTest(x, 260);
        chart.widget()->repaint(chart->framePacing().cursorDamageRegion());
    }
    EXPECT_EQ(chart->drawings().levelsPassRunsForTest(), runs);
    EXPECT_EQ(column(), before);

    // Moving the level paints it again where it now lies.
    levels[0].price1 = price - 40 * chart->series().tickSize();
    chart->drawings().setLevels(levels);
    chart->view().setPointerForTest(610, 260);
    chart.widget()->repaint(chart->framePacing().cursorDamageRegion());
    EXPECT_GT(chart->drawings().levelsPassRunsForTest(), runs);
    const std::vector<QRgb> after = column();
    EXPECT_NE(after, before);
    EXPECT_GT(orange(after), 0);

    // With a placing tool the pass draws the preview under the pointer: every move runs it.
    chart->drawings().setDrawTool(Tool::Horizontal);
    chart.widget()->repaint();
    const int placing = chart->drawings().levelsPassRunsForTest();
    chart->view().setPointerForTest(420, 270);
    chart.widget()->repaint(chart->framePacing().cursorDamageRegion());
    chart->view().setPointerForTest(460, 280);
    chart.widget()->repaint(chart->framePacing().cursorDamageRegion());
    EXPECT_EQ(chart->drawings().levelsPassRunsForTest(), placing + 2);
}

TEST_F(ChartDrawingTest, APanShiftsThePaintedDrawingsAndTheViewAtRestPaintsThemOnce) {
    auto chart = chartOn();
    // Whole-pixel slots: the candles under the drawings then move by whole pixels too, so the
    // drag's frames and the view at rest round them alike and only the drawings are compared.
    Viewport& vp = chart->view().viewportToMove();
    vp.barWidth = 7.0f;
    vp.visibleBars = 118;
    vp.first = 82;
    chart.widget()->repaint();
    const double lo = chart->view().layout().shownPriceLo, hi = chart->view().layout().shownPriceHi;
    charttest::lockRange(*chart, lo, hi);
    const auto at = [&](double f) { return std::round((lo + (hi - lo) * f) * 4) / 4; };
    const auto minutesAgo = [](int m) { return int64_t(kDrawLastStartSec - int64_t(m) * 60) * 1000; };
    QList<LevelObject> levels{drawLevel(1, LevelKind::Horizontal, at(0.85)),
                              drawLevel(2, LevelKind::Trendline, at(0.3), at(0.6), minutesAgo(100), minutesAgo(20)),
                              drawLevel(3, LevelKind::Zone, at(0.12), at(0.18)),
                              drawLevel(4, LevelKind::Rect, at(0.7), at(0.5), minutesAgo(90), minutesAgo(60))};
    chart->drawings().setLevels(levels);
    chart.widget()->show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    chart->view().setPointerForTest(-1, -1);
    chart.widget()->repaint();

    const QRect plot(int(chart->view().layout().plotLeft) + 1, int(chart->view().layout().plotTop) + 1,
                     int(chart->view().layout().plotWidth) - 2, int(chart->view().layout().plotHeight) - 2);
    const auto isOrange = [](QRgb p) { return qRed(p) > 150 && qGreen(p) > 50 && qGreen(p) < 140 && qBlue(p) < 90; };
    // Plot pixels where one image shows the drawings' colour and the other does not, and how many
    // show it in the second.
    const auto mismatch = [&](const QImage& a, const QImage& b, int& shown) {
        int n = 0;
        shown = 0;
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            for (int x = plot.left(); x <= plot.right(); ++x) {
                const bool ob = isOrange(b.pixel(x, y));
                shown += ob;
                n += isOrange(a.pixel(x, y)) != ob;
            }
        return n;
    };
    const QImage resting = chart->surface().pixels().copy();

    // A drag of ten bars to the right in five steps, each frame painted.
    const int runs = chart->drawings().levelsPassRunsForTest();
    const int shifted = chart->drawings().drawingsShiftedFramesForTest();
    const QPointF press(450, 300);
    const float slot = chart->view().layout().viewport.slotWidth(chart->view().layout().plotWidth);
    mouse(*chart, QEvent::MouseButtonPress, press);
    QPointF pointer = press;
    for (int step = 1; step <= 5; ++step) {
        pointer = press + QPointF(std::round(2 * step * slot), 0);
        mouse(*chart, QEvent::MouseMove, pointer);
        chart.widget()->repaint();
    }
    EXPECT_EQ(chart->drawings().drawingsShiftedFramesForTest(), shifted + 4) << "every frame after the first is a shift";
    EXPECT_EQ(chart->drawings().levelsPassRunsForTest(), runs + 2) << "the first frame paints both parts, once";
    const QImage panned = chart->surface().pixels().copy();
    const QList<ChartDrawingTools::LevelHit> pannedHits = chart->drawings().levelHits();

    // Let go without a fling (the last move is older than a fling's 70 ms), then the view at rest
    // paints the drawings again where they now lie.
    QThread::msleep(90);
    mouse(*chart, QEvent::MouseButtonRelease, pointer);
    ASSERT_FALSE(chart->navigation().isKineticActive());
    chart->view().setPointerForTest(-1, -1);
    chart.widget()->repaint();
    EXPECT_EQ(chart->drawings().levelsPassRunsForTest(), runs + 3);
    const QImage rest = chart->surface().pixels().copy();
    testkit::keepPicture(panned, QStringLiteral("chart_drawings_panned.png"));
    testkit::keepPicture(rest, QStringLiteral("chart_drawings_pan_rest.png"));

    int shown = 0;
    const int moved = mismatch(resting, rest, shown);
    ASSERT_GT(shown, 500);
    EXPECT_GT(moved, shown / 10) << "the pan really moved the time-anchored drawings";
    EXPECT_LE(mismatch(panned, rest, shown), shown / 50) << "the shifted layer is what the view at rest paints";

    // The hit records of the shifted frame lie where the view at rest puts them.
    const QList<ChartDrawingTools::LevelHit> restHits = chart->drawings().levelHits();
    ASSERT_EQ(pannedHits.size(), restHits.size());
    for (const ChartDrawingTools::LevelHit& h : restHits) {
        const auto same = std::find_if(pannedHits.begin(), pannedHits.end(), [&](const ChartDrawingTools::LevelHit& p) {
            return p.id == h.id && p.part == h.part && p.segment == h.segment && std::abs(p.x - h.x) <= 1 &&
                   std::abs(p.y - h.y) <= 1 && std::abs(p.x1 - h.x1) <= 1 && std::abs(p.y1 - h.y1) <= 1 &&
                   std::abs(p.x2 - h.x2) <= 1 && std::abs(p.y2 - h.y2) <= 1;
        });
        EXPECT_NE(same, pannedHits.end()) << h.id << " part " << h.part;
    }
}

// A line drawn on the minute chart, seen on a longer timeframe: its ends stood on the bar whose
// start was nearest, so an end at the 09:34 minute stood on the 09:35 five-minute bar and one at
// 15:00 on Tuesday on Wednesday's daily bar, a bar the price it marks never traded in. Each end
// stands on the bar that holds its time.
TEST_F(ChartDrawingTest, ALineDrawnOnTheMinutesStandsOnTheBarsHoldingItsTimesOnALongerTimeframe) {
    auto minutes = chartOn();
    const auto rowStarting = [&](int64_t minuteOfBucket, int64_t bucketMin, uint64_t from) {
        for (uint64_t i = from;; ++i)
            if ((minutes->series().rows()[i].time / 60) % bucketMin == minuteOfBucket)
                return i;
    };
    // Ends in the later half of their five-minute bars.
    const uint64_t a = rowStarting(4, 5, 120), b = rowStarting(3, 5, 170);
    const CoordinateMapper m = mapper(*minutes);
    minutes->drawings().setDrawTool(Tool::Trendline);
    QSignalSpy created(&minutes->events(), &ChartEvents::levelCreateRequested);
    const float y = minutes->view().layout().plotTop + 120;
    click(*minutes, QPointF(m.xForRow(double(a)), y));
    click(*minutes, QPointF(m.xForRow(double(b)), y + 60));
    ASSERT_EQ(created.count(), 1);
    const LevelObject line = created.at(0).at(0).value<LevelObject>();
    ASSERT_EQ(line.t1Ms, ChartSeries::rowTimeMs(minutes->series().rows()[a].time));
    ASSERT_EQ(line.t2Ms, ChartSeries::rowTimeMs(minutes->series().rows()[b].time));

    struct Row {
        const char* timeframe;
        int step;
        int64_t lastStartSec;
    };
    // The five-minute bars up to the minute chart's last; daily bars at midnight UTC up to its day.
    for (const Row& row : {Row{"5m", 300, kDrawLastStartSec}, Row{"1D", 86400, kDrawLastStartSec / 86400 * 86400}}) {
        SCOPED_TRACE(row.timeframe);
        OwnedChart longer = chartOn("ES", 5000.0, 60, wavePayload(60, row.lastStartSec, row.step), row.timeframe);
        longer->drawings().setLevels({line});
        longer->scene().renderSceneToImage();
        const CoordinateMapper lm = mapper(*longer);
        for (const int64_t t : {line.t1Ms, line.t2Ms}) {
            const int64_t holding = longer->series().barIndexAt(t);
            ASSERT_GE(holding, 0);
            ASSERT_LT(uint64_t(holding), longer->view().layout().visibleFirst + longer->view().layout().visibleCount);
            bool inside = false;
            EXPECT_FLOAT_EQ(longer->drawings().levelTimeToXUnclamped(t, lm, inside), lm.xForRow(double(holding)))
                << "the bar starting " << ChartSeries::rowTimeMs(longer->series().rows()[holding].time) << " holds " << t;
        }
    }
}
