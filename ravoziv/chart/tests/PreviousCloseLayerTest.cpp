// An overlay that a chart's owner adds from outside: a previous-close line drawn from the bars the
// chart hands its layers, hit by a right click on it and offering its entry in the chart's menu.
// It is written here with nothing but the layer interface and the chart's public calls, so it
// fails to build or to show the moment an overlay needs the host to learn about it.
#include "ChartTestBars.h"
#include "chart/OwnedChart.h"
#include "Sandbox.h"
#include "chart/ChartScene.h"
#include "chart/ChartSeries.h"
#include "chart/ChartLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/Viewport.h"
#include "chart/menus/ChartContextMenu.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/EngineHandle.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPaint.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QStringList>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace quorvane;

namespace {

constexpr int64_t kLastStartSec = 1749650400; // a Wednesday, 10:00 in New York
constexpr SkColor kLineColour = 0xFFFF00FF;   // a colour nothing else on the chart uses

// The close of the bar before the forming one, as a solid line across the plot.
class PreviousCloseLayer final : public ChartLayer {
public:
    ChartPass pass() const override { return ChartPass::GexLevels; }
    bool cacheValid(const ChartLayerView& view) const override { return m_painted && lineY(view) == m_y; }
    void paint(SkCanvas* canvas, const ChartLayerView& view) override {
        m_painted = true;
        m_y = lineY(view);
        m_left = view.plotLeft;
        m_right = view.plotLeft + view.plotWidth;
        if (m_hidden || std::isnan(m_y))
            return;
        SkPaint line(kLineColour);
        line.setStyle(SkPaint::kStroke_Style);
        line.setStrokeWidth(1);
        const float y = std::round(m_y) + 0.5f;
        canvas->drawLine(m_left, y, m_right, y, line);
    }
    bool hitTest(const ChartLayerView&, float x, float y) const override {
        return !m_hidden && !std::isnan(m_y) && x >= m_left && x <= m_right && std::abs(y - m_y) <= 4;
    }
    std::vector<ChartLayerMenuEntry> menuEntries(const ChartLayerView& view, float, float) const override {
        const double price = previousClose(view);
        return {
            {QStringLiteral("Hide Previous Close %1").arg(price, 0, 'f', view.decimals), [this] { m_hidden = true; }}};
    }

    static double previousClose(const ChartLayerView& view) {
        return view.bars.rows && view.bars.count >= 2 ? view.bars.close(view.bars.count - 2) : std::nan("");
    }
    bool hidden() const { return m_hidden; }

private:
    static float lineY(const ChartLayerView& view) {
        const double price = previousClose(view);
        return view.mapper && !std::isnan(price) ? view.mapper->priceToY(price) : std::nanf("");
    }

    mutable bool m_hidden = false;
    bool m_painted = false;
    float m_y = std::nanf(""), m_left = 0, m_right = 0;
};

bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThreadPool::globalInstance()->waitForDone(5);
    }
    return done();
}

// The rows of the image that carry the line's colour across most of the plot.
QList<int> lineRows(const QImage& image) {
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        int n = 0;
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) | 0xFF000000u) == kLineColour;
        if (n > image.width() / 2)
            rows << y;
    }
    return rows;
}

class PreviousCloseLayerTest : public ::testing::Test {
protected:
    void SetUp() override { SnapshotStore::instance().clear(); }
    void TearDown() override {
        ChartContextMenu::setExecHookForTest(nullptr);
        SnapshotStore::instance().clear();
    }

    std::unique_ptr<OwnedChart> chartOfBars(const QString& symbol = QStringLiteral("ES")) {
        auto owned = std::make_unique<OwnedChart>(&engine);
        ChartParts* chart = owned->get();
        chart->series().setNowForTest(kLastStartSec * 1000 + 30000);
        chart->widget()->resize(900, 520);
        chart->setSymbol(symbol);
        chart->setTimeframe(QStringLiteral("1m"));
        EXPECT_TRUE(SnapshotStore::instance().ingestChartJson(symbol, QStringLiteral("1m"),
                                                              charttest::wavePayload(200, kLastStartSec)));
        EXPECT_TRUE(waitUntil([&] { return chart->series().barCountForTest() == 200; }));
        return owned;
    }

    // The close of bar 198 of the wave (a multiple of a quarter point whatever the symbol).
    static double previousCloseOfTheWave() {
        const double i = 198, mid = 5000.0 + 12.0 * std::sin(i * 0.21) + 0.02 * i;
        return std::round((mid + std::cos(i * 0.9)) * 4) / 4;
    }

    // The entries of the chart's menu under a right click at `at`.
    static QStringList menuTextsAt(QWidget* widget, const QPoint& at) {
        QStringList texts;
        ChartContextMenu::setExecHookForTest([&](QMenu& menu) -> QAction* {
            for (const QAction* a : menu.actions())
                texts << a->text();
            return nullptr;
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        QCoreApplication::sendEvent(widget, &event);
        ChartContextMenu::setExecHookForTest(nullptr);
        return texts;
    }

    testkit::Sandbox sandbox;
    EngineHandle engine;
};

} // namespace

TEST_F(PreviousCloseLayerTest, AnOverlayAddedFromOutsideDrawsFromTheBarsAndOffersItsEntryUnderARightClick) {
    const auto owned = chartOfBars();
    ChartParts* chart = owned->get();
    QWidget* widget = owned->widget();
    auto& layer = static_cast<PreviousCloseLayer&>(chart->layers().add(std::make_unique<PreviousCloseLayer>()));
    widget->show();
    ASSERT_TRUE(waitUntil([&] { return widget->isVisible(); }));

    // Drawn where the chart's own price mapping puts the close of the last closed bar.
    const QImage shown = chart->scene().renderSceneToImage();
    if (const QString dir = qEnvironmentVariable("QUORVANE_CHART_SHOT_DIR"); !dir.isEmpty())
        shown.save(dir + QStringLiteral("/previous-close.png"));
    const QList<int> rows = lineRows(shown);
    ASSERT_EQ(rows.size(), 1) << "the line is one row";
    const int y = rows.front();

    // The close of bar 198 of the wave, priced at ES's quarter-point tick.
    const double i = 198, mid = 5000.0 + 12.0 * std::sin(i * 0.21) + 0.02 * i;
    const QString expected =
        QStringLiteral("Hide Previous Close %1").arg(std::round((mid + std::cos(i * 0.9)) * 4) / 4, 0, 'f', 2);

    // A right click on the line offers the layer's entry, labelled with the bars' close at the
    // instrument's decimals; one well away from it does not.
    struct Case {
        const char* name;
        int dy;
        bool offered;
    };
    const Case cases[] = {{"on the line", 0, true}, {"a pixel off", 2, true}, {"well away", 40, false}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QStringList texts;
        ChartContextMenu::setExecHookForTest([&](QMenu& menu) -> QAction* {
            for (const QAction* a : menu.actions())
                texts << a->text();
            return nullptr;
        });
        const QPoint at(450, y + row.dy);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        QCoreApplication::sendEvent(widget, &event);
        ASSERT_FALSE(texts.isEmpty()) << "the chart's menu opened";
        EXPECT_EQ(texts.contains(expected), row.offered) << texts.join(QStringLiteral(" | ")).toStdString();
    }

    // Picking the entry is what the layer does with it: the line goes on the next frame.
    ChartContextMenu::setExecHookForTest([](QMenu& menu) -> QAction* {
        for (QAction* a : menu.actions())
            if (a->text().startsWith(QStringLiteral("Hide Previous Close")))
                return a;
        return nullptr;
    });
    const QPoint at(450, y);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QCoreApplication::sendEvent(widget, &event);
    EXPECT_TRUE(layer.hidden());
    EXPECT_TRUE(lineRows(chart->scene().renderSceneToImage()).isEmpty());
}

// A layer writes its prices with the decimals the chart hands it, the instrument's: a dime tick
// (gold) shows cents as the axis, the ladder and every panel write them, whole points none.
TEST_F(PreviousCloseLayerTest, TheLayersPricesCarryTheDecimalsOfTheInstrumentsTick) {
    const struct {
        const char* symbol;
        int decimals;
    } cases[] = {{"ES", 2}, {"GC", 2}, {"YM", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        const auto owned = chartOfBars(QString::fromLatin1(c.symbol));
        ChartParts* chart = owned->get();
        QWidget* widget = owned->widget();
        chart->layers().add(std::make_unique<PreviousCloseLayer>());
        widget->show();
        ASSERT_TRUE(waitUntil([&] { return widget->isVisible(); }));
        const QList<int> rows = lineRows(chart->scene().renderSceneToImage());
        ASSERT_EQ(rows.size(), 1) << "the line is one row";
        const QStringList texts = menuTextsAt(widget, QPoint(450, rows.front()));
        const QString expected =
            QStringLiteral("Hide Previous Close %1").arg(previousCloseOfTheWave(), 0, 'f', c.decimals);
        EXPECT_TRUE(texts.contains(expected)) << texts.join(QStringLiteral(" | ")).toStdString();
    }
}
