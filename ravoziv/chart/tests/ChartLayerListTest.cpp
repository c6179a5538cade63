// The chart's layer list: layers keep the frame's pass order whatever order they come in, the
// chart paints each at its pass, every pass is a row whose cache holds while its inputs do, the
// chart's own rows offer the menu entries for what they draw, and a layer added from outside the
// chart draws, hit-tests and offers its menu entries without the chart knowing it.
#include "ChartStudyFixture.h"
#include "chart/ChartDrawingTools.h"
#include "chart/CompareLayer.h"
#include "chart/ChartView.h"
#include "chart/ChartScene.h"
#include "chart/ChartStudies.h"
#include "chart/ChartOverlays.h"

#include "chart/ChartLayerList.h"
#include "chart/ChartTheme.h"
#include "chart/menus/ChartContextMenu.h"
#include "market/LevelObject.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPaint.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace quorvane;
using namespace quorvane::studytest;

namespace {

// Writes its pass into a shared log each time it is painted.
class ProbeLayer final : public ChartLayer {
public:
    ProbeLayer(ChartPass pass, std::vector<ChartPass>* log) : m_pass(pass), m_log(log) {}
    ChartPass pass() const override { return m_pass; }
    bool cacheValid(const ChartLayerView&) const override { return false; }
    void paint(SkCanvas*, const ChartLayerView&) override { m_log->push_back(m_pass); }

private:
    ChartPass m_pass;
    std::vector<ChartPass>* m_log;
};

// A marker square at a fixed place of the plot, as an outside overlay would add one.
class MarkerLayer final : public ChartLayer {
public:
    ChartPass pass() const override { return ChartPass::EconFlags; }
    bool cacheValid(const ChartLayerView&) const override { return true; }
    void paint(SkCanvas* canvas, const ChartLayerView& view) override {
        m_box = SkRect::MakeXYWH(view.plotLeft + 40, view.plotTop + 40, 24, 24);
        canvas->drawRect(m_box, SkPaint(0xFFFF00FFu));
        ++painted;
    }
    bool hitTest(const ChartLayerView&, float x, float y) const override { return m_box.contains(x, y); }
    std::vector<ChartLayerMenuEntry> menuEntries(const ChartLayerView&, float, float) const override {
        return {{QStringLiteral("Marker"), [this] { ++chosen; }}};
    }
    int painted = 0;
    mutable int chosen = 0;

private:
    SkRect m_box = SkRect::MakeEmpty();
};

std::string names(const std::vector<ChartPass>& passes) {
    std::string out;
    for (const ChartPass p : passes)
        out += std::string(chartPassName(p)) + ", ";
    return out;
}

} // namespace

TEST_F(ChartStudyTest, LayersPaintInThePassOrderWhateverOrderTheyAreAddedIn) {
    auto chart = loadedChart(300, QSize(900, 700));
    chart->studies().addStudy("rsi"); // a sub-pane, so the pane pass runs
    chart->view().setPointerForTest(400, 200);
    std::vector<ChartPass> expected;
    for (const ChartPassRow& row : chartPassOrder())
        expected.push_back(row.pass);
    ASSERT_EQ(expected.size(), size_t(int(ChartPass::PerfHud) + 1)) << "every pass has its row";
    // Added last pass first, every other one twice.
    std::vector<ChartPass> log;
    std::vector<ChartLayer*> added;
    for (auto it = expected.rbegin(); it != expected.rend(); ++it)
        added.push_back(&chart->layers().add(std::make_unique<ProbeLayer>(*it, &log)));
    for (const ChartPass p : expected)
        if (chartPassRank(p) % 2 == 0)
            added.push_back(&chart->layers().add(std::make_unique<ProbeLayer>(p, &log)));

    // The list holds them in pass order; those of one pass in the order they came.
    std::vector<ChartPass> listed;
    for (const auto& layer : chart->layers().layers())
        if (std::find(added.begin(), added.end(), layer.get()) != added.end())
            listed.push_back(layer->pass());
    ASSERT_TRUE(std::is_sorted(listed.begin(), listed.end(),
                               [](ChartPass a, ChartPass b) { return chartPassRank(a) < chartPassRank(b); }));

    // A frame paints each at its pass: the log is the pass order, the doubled passes twice.
    chart->scene().prepareFrame();
    chart->scene().renderSceneToImage();
    std::vector<ChartPass> want;
    for (const ChartPass p : expected) {
        want.push_back(p);
        if (chartPassRank(p) % 2 == 0)
            want.push_back(p);
    }
    EXPECT_EQ(names(log), names(want));
    for (ChartLayer* layer : added)
        chart->layers().take(layer);
}

TEST_F(ChartStudyTest, ALayerAddedFromOutsideDrawsHitTestsAndOffersItsMenu) {
    auto chart = loadedChart(300, QSize(900, 700));
    chart->view().setPointerForTest(-1, -1);
    const QImage before = chart->scene().renderSceneToImage();
    MarkerLayer& marker = static_cast<MarkerLayer&>(chart->layers().add(std::make_unique<MarkerLayer>()));
    chart->scene().prepareFrame();
    const QImage after = chart->scene().renderSceneToImage();
    ASSERT_GT(marker.painted, 0);
    const int x = int(chart->view().layout().plotLeft) + 52, y = int(chart->view().layout().plotTop) + 52;
    EXPECT_NE(before.pixel(x, y), 0xFFFF00FFu);
    EXPECT_EQ(after.pixel(x, y), 0xFFFF00FFu);
    // Under its square it is hit and offers its entry; beside it nothing is.
    const ChartLayerView view = chart->overlays().layerView(1.0f);
    EXPECT_EQ(chart->layers().hitTest(view, float(x), float(y)), &marker);
    EXPECT_EQ(chart->layers().hitTest(view, float(x + 40), float(y)), nullptr);
    std::vector<ChartLayerMenuEntry> entries = chart->layers().menuEntries(view, float(x), float(y));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, QStringLiteral("Marker"));
    entries[0].action();
    EXPECT_EQ(marker.chosen, 1);
    EXPECT_TRUE(chart->layers().menuEntries(view, float(x + 40), float(y)).empty());
    // Taken out again, the frame is what it was.
    ASSERT_NE(chart->layers().take(&marker), nullptr);
    chart->scene().prepareFrame();
    EXPECT_EQ(chart->scene().renderSceneToImage().pixel(x, y), before.pixel(x, y));
}

// A right click on a layer's drawing offers the layer's entries at the top of the chart's menu
// and runs the one chosen; away from it the menu is the chart's own.
TEST_F(ChartStudyTest, ALayersMenuEntriesJoinTheChartsRightClickMenu) {
    auto chart = loadedChart(300, QSize(900, 700));
    chart->view().setPointerForTest(-1, -1);
    MarkerLayer& marker = static_cast<MarkerLayer&>(chart->layers().add(std::make_unique<MarkerLayer>()));
    chart->scene().prepareFrame();
    chart->scene().renderSceneToImage();
    QStringList seen;
    ChartContextMenu::setExecHookForTest([&](QMenu& m) {
        seen.clear();
        QAction* pick = nullptr;
        for (QAction* a : m.actions()) {
            seen << (a->isSeparator() ? QStringLiteral("|") : a->text());
            if (a->text() == QStringLiteral("Marker"))
                pick = a;
        }
        return pick;
    });
    const QPoint on(int(chart->view().layout().plotLeft) + 52, int(chart->view().layout().plotTop) + 52);
    QContextMenuEvent click(QContextMenuEvent::Mouse, on, chart->mapToGlobal(on));
    QCoreApplication::sendEvent(chart.get(), &click);
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(seen[0], QStringLiteral("Marker"));
    EXPECT_EQ(seen[1], QStringLiteral("|"));
    EXPECT_EQ(marker.chosen, 1);
    const QPoint away = on + QPoint(60, 0);
    QContextMenuEvent elsewhere(QContextMenuEvent::Mouse, away, chart->mapToGlobal(away));
    QCoreApplication::sendEvent(chart.get(), &elsewhere);
    EXPECT_FALSE(seen.isEmpty());
    EXPECT_FALSE(seen.contains(QStringLiteral("Marker")));
    EXPECT_EQ(marker.chosen, 1);
    ChartContextMenu::setExecHookForTest(nullptr);
    chart->layers().take(&marker);
}

// Every pass of the frame is a row of the chart's own list. Over a frame whose inputs did not
// change every row's cache holds; a change of what some passes draw from undoes their caches and
// leaves the others', and the frame after holds them all again.
TEST_F(ChartStudyTest, EveryPassIsARowWhoseCacheHoldsWhileItsInputsDo) {
    auto chart = loadedChart(300, QSize(900, 700));
    ASSERT_NE(chart->studies().addStudy("rsi"), 0u); // a pane and a legend
    chart->view().setPointerForTest(400, 200);
    std::vector<ChartPass> all;
    for (const ChartPassRow& row : chartPassOrder())
        all.push_back(row.pass);
    for (const ChartPass pass : all)
        EXPECT_NE(chart->layers().find(pass), nullptr) << chartPassName(pass) << " is no row of the list";
    // The passes whose row did not hold its cache when the frame painted it.
    const auto frame = [&] {
        EXPECT_TRUE(poolSettled(*chart));
        chart->scene().prepareFrame();
        chart->scene().renderSceneToImage();
        std::vector<ChartPass> out;
        for (const ChartPass pass : all)
            if (const ChartLayer* layer = chart->layers().find(pass); !layer || !layer->heldAtLastPaint())
                out.push_back(pass);
        return names(out);
    };
    // The gamma plates keep clear of the session box where the frame before put it.
    frame();
    frame();
    EXPECT_EQ(frame(), "") << "a frame like the one before";

    using P = ChartPass;
    const double close = chart->overlays().layerView(1.0f).bars.close(299);
    struct Case {
        const char* name;
        std::function<void(ChartCanvasV3&)> change;
        std::vector<ChartPass> undone; // every other pass keeps its cache
    };
    const Case cases[] = {
        {"the pointer moves", [](ChartCanvasV3& c) { c.view().setPointerForTest(520, 260); },
         {P::EconFlags, P::DynamicOverlay, P::StudyLegends}},
        {"a print in the forming bar",
         [close](ChartCanvasV3& c) { c.setLastTrades({TradeTick{QStringLiteral("ES"), close + 0.75, 1, true, 0}}); },
         {P::FormingCandle, P::FormingStudySegments, P::PaperTrading, P::Levels, P::GammaLaneCaption,
          P::GammaTopDiamonds, P::GammaMagnetChevrons, P::StudyPanes, P::DynamicOverlay}},
        // All but the heat, which is off and draws nothing at any size.
        {"the chart is made narrower", [](ChartCanvasV3& c) { c.resize(860, 700); },
         [&all] {
             std::vector<ChartPass> out = all;
             out.erase(std::find(out.begin(), out.end(), P::HeatLayer));
             return out;
         }()},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        row.change(*chart);
        EXPECT_EQ(frame(), names(row.undone));
        frame(); // the plates catch up with where this frame put the session box
        EXPECT_EQ(frame(), "") << "held again";
    }
}

// The chart's own rows offer the menu entries for what they draw, wherever the click is: the
// chart's menu asks each row instead of knowing them. None of them comes with the entries of the
// layers under the pointer, and the drawn-levels row is hit only on a drawing.
TEST_F(ChartStudyTest, TheChartsOwnRowsOfferTheEntriesForWhatTheyDraw) {
    auto chart = loadedChart(300, QSize(900, 700));
    chart->view().setPointerForTest(-1, -1);
    chart->scene().renderSceneToImage();
    using P = ChartPass;
    struct Case {
        const char* name;
        ChartPass pass;
        std::function<void(ChartCanvasV3&)> change;
        QStringList texts; // "*" ahead of a checked entry, "-" ahead of a disabled one
    };
    const Case cases[] = {
        {"the area fill, off", P::ChartLayer, [](ChartCanvasV3&) {}, {"Area Fill"}},
        {"the area fill, on", P::ChartLayer, [](ChartCanvasV3& c) { c.setAreaFillEnabled(true); }, {"*Area Fill"}},
        {"no drawings while they are off", P::Levels, [](ChartCanvasV3&) {}, {}},
        {"the drawings",
         P::Levels,
         [](ChartCanvasV3& c) {
             c.setEditsLevels(true);
             c.drawings().setMagnetOn(false);
         },
         {"Add ZigZag", "Magnet to O/H/L/C", "-Clear All Drawings"}},
        {"no trend panel without its study", P::Chrome, [](ChartCanvasV3&) {}, {}},
        {"no compare symbol", P::CompareOverlay, [](ChartCanvasV3&) {}, {"Compare With\u2026", "-Spread Pane (A-B)"}},
        {"a compare symbol",
         P::CompareOverlay,
         [](ChartCanvasV3& c) { c.layers().get<CompareLayer>().compareWith("NQ"); },
         {"*Compare With\u2026 (NQ)", "Clear Compare (NQ)", "Spread Pane (A-B)"}},
        {"no gamma levels", P::GexLevels, [](ChartCanvasV3&) {}, {}},
    };
    const auto shown = [](const std::vector<ChartLayerMenuEntry>& entries) {
        QStringList out;
        for (const ChartLayerMenuEntry& e : entries)
            out << (e.checked ? "*" : !e.enabled ? "-" : "") + e.text;
        return out;
    };
    const float x = chart->view().layout().plotLeft + 100, y = chart->view().layout().plotTop + 100;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        row.change(*chart);
        const ChartLayer* layer = chart->layers().find(row.pass);
        ASSERT_NE(layer, nullptr);
        const ChartLayerView view = chart->overlays().layerView(1.0f);
        const std::vector<ChartLayerMenuEntry> entries = layer->menuEntries(view, x, y);
        EXPECT_EQ(shown(entries), row.texts);
        for (const ChartLayerMenuEntry& e : entries)
            EXPECT_NE(e.place, ChartMenuPlace::UnderPointer) << e.text.toStdString();
    }
    EXPECT_TRUE(chart->layers().menuEntries(chart->overlays().layerView(1.0f), x, y).empty());

    // A horizontal line at the last close: the drawn-levels row holds its line and nothing beside.
    const double close = chart->overlays().layerView(1.0f).bars.close(299);
    LevelObject line;
    line.id = 7;
    line.symbol = "ES";
    line.price1 = close;
    chart->drawings().setLevels({line});
    chart->scene().prepareFrame();
    chart->scene().renderSceneToImage();
    const ChartLayerView view = chart->overlays().layerView(1.0f);
    const float lineY = view.mapper->priceToY(close);
    const ChartLayer& levels = *chart->layers().find(P::Levels);
    EXPECT_TRUE(levels.hitTest(view, x, lineY));
    EXPECT_FALSE(levels.hitTest(view, x, lineY + 40));
    chart->setEditsLevels(false);
    EXPECT_FALSE(levels.hitTest(view, x, lineY)) << "drawings switched off are not there to hit";
}
