// The compare symbol's layers: its closes, rescaled to the chart's price at the first shared bar
// in view, lie on the chart's own closes when the two series move in proportion; the spread pane
// under the price area draws chart minus comparison on its own scale, with 10% room above and
// below.
#include "ChartCanvasV3TestAccess.h"
#include "ChartPixelKit.h"
#include "ChartStudyFixture.h"

#include "chart/ChartView.h"
#include "chart/VolumeProfileLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartScene.h"
#include "chart/CompareLayer.h"
#include "chart/Viewport.h"
#include "quorvane_engine.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

using namespace quorvane;
using namespace quorvane::studytest;

namespace {

// The chart's own bars with every close doubled: the comparison moves in proportion.
QByteArray doubledCloses(const QByteArray& payload) {
    QJsonObject doc = QJsonDocument::fromJson(payload).object();
    QJsonArray bars = doc.value("ohlc").toArray();
    for (qsizetype i = 0; i < bars.size(); ++i) {
        QJsonObject bar = bars[i].toObject();
        bar["close"] = 2 * bar.value("close").toDouble();
        bars[i] = bar;
    }
    doc["ohlc"] = bars;
    doc["symbol"] = "NQ";
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

// Whether a pixel within one of (x, y) carries the compare line's colour.
bool compareInkNear(const QImage& img, float x, float y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = int(std::floor(x)) + dx, py = int(std::floor(y)) + dy;
            if (img.rect().contains(px, py) && nearColour(img.pixel(px, py), CompareLayer::kColor & 0xffffff, 40))
                return true;
        }
    return false;
}

// The bars in view of a chart of `n` bars, and the mapper they are drawn with.
struct BarsInView {
    const QuorvaneChartV2HaBar* rows;
    CoordinateMapper m;
    uint64_t first, count;
};
BarsInView barsInView(ChartParts& c, uint64_t n) {
    const uint64_t first = c.view().layout().visibleFirst;
    return {c.series().rows(), c.view().priceMapper(), first,
            std::min<uint64_t>(c.view().layout().visibleCount, n - first)};
}

// The spread pane's scale: it spans the shown spreads with 10% room each side.
struct SpreadScale {
    double top, span;
};
template <class Spread>
SpreadScale spreadScale(const BarsInView& v, Spread spreadAt) {
    double lo = 1e18, hi = -1e18;
    for (uint64_t i = v.first; i < v.first + v.count; ++i) {
        lo = std::min(lo, spreadAt(i));
        hi = std::max(hi, spreadAt(i));
    }
    return {hi + 0.1 * (hi - lo), 1.2 * (hi - lo)};
}

} // namespace

TEST_F(ChartStudyTest, TheCompareLineLiesOnTheChartsClosesAndTheSpreadOnItsOwnScale) {
    auto c = ownedLoadedChart(120, QSize(900, 600));
    c->layers().get<VolumeProfileLayer>().setVisibleEnabled(false);
    c->view().setPointerForTest(-1, -1);
    c->layers().get<CompareLayer>().compareWith("NQ");
    c->layers().get<CompareLayer>().showSpread(true);
    ASSERT_TRUE(SnapshotStore::instance().ingestChartJson(
        "NQ", "1m", doubledCloses(charttest::wavePayload(120, kStudyLastStartSec))));
    ASSERT_TRUE(waitFor([&] { return !c->layers().get<CompareLayer>().closes().isEmpty(); }));
    c->scene().prepareFrame();
    const QImage img = c->scene().renderSceneToImage();
    const CompareLayer& layer = c->layers().get<CompareLayer>();
    ASSERT_GT(layer.spreadPaneHeight(), 27.0f);
    ASSERT_LE(c->view().layout().plotTop + c->view().layout().plotHeight + 4, layer.spreadPaneTop() + 0.01f)
        << "the pane lies under the plot";

    const BarsInView v = barsInView(*c, 120);
    const QuorvaneChartV2HaBar* rows = v.rows;
    const CoordinateMapper& m = v.m;
    const uint64_t first = v.first, count = v.count;
    ASSERT_GT(count, 20u);
    // The spread is minus the close.
    const auto [top, span] = spreadScale(v, [&](uint64_t i) { return -rows[i].close; });
    int onClose = 0, onSpread = 0, sampled = 0;
    // The last bars carry the line's caption; the samples stop short of them.
    for (uint64_t i = first + 1; i + 8 < first + count; ++i, ++sampled) {
        const float x = m.xForRow(double(i));
        onClose += compareInkNear(img, x, m.priceToY(rows[i].close)) ? 1 : 0;
        const float y = float(layer.spreadPaneTop() + (top + rows[i].close) / span * layer.spreadPaneHeight());
        onSpread += compareInkNear(img, x, y) ? 1 : 0;
    }
    EXPECT_GE(onClose, sampled * 9 / 10) << "the rescaled comparison on the chart's closes";
    EXPECT_GE(onSpread, sampled * 9 / 10) << "the spread at its own scale";
    // Switched off, the pane gives its room back and nothing of the comparison is drawn there.
    c->layers().get<CompareLayer>().showSpread(false);
    c->scene().prepareFrame();
    EXPECT_EQ(c->layers().get<CompareLayer>().spreadPaneHeight(), 0.0f);
}

// A calendar spread trades through zero: the pane under it still draws chart minus comparison at
// every bar, the bars whose close is below zero included.
TEST_F(ChartStudyTest, TheSpreadPaneKeepsTheBarsWhereTheChartClosesBelowZero) {
    const QString spread = QStringLiteral("CLM6-CLN6");
    // The comparison rides the same wave at half its swing, so the spread moves too.
    const auto payloadOf = [](const QString& symbol, double base, double swing) {
        QJsonObject doc = QJsonDocument::fromJson(charttest::wavePayload(120, kStudyLastStartSec, 60, 0.0)).object();
        QJsonArray bars = doc.value("ohlc").toArray();
        for (qsizetype i = 0; i < bars.size(); ++i) {
            QJsonObject bar = bars[i].toObject();
            bar["close"] = base + swing * bar.value("close").toDouble();
            bars[i] = bar;
        }
        doc["ohlc"] = bars;
        doc["symbol"] = symbol;
        return QJsonDocument(doc).toJson(QJsonDocument::Compact);
    };
    OwnedChart c(&engine);
    c->series().setNowForTest(kStudyNowMs);
    c->widget()->resize(QSize(900, 600));
    c->setSymbol(spread);
    c->setTimeframe(QStringLiteral("1m"));
    ASSERT_TRUE(SnapshotStore::instance().ingestChartJson(spread, "1m", payloadOf(spread, 0.0, 1.0)));
    ASSERT_TRUE(waitFor([&] { return c->series().barCountForTest() == 120u; }));
    c->layers().get<VolumeProfileLayer>().setVisibleEnabled(false);
    c->view().setPointerForTest(-1, -1);
    c->layers().get<CompareLayer>().compareWith("CL");
    c->layers().get<CompareLayer>().showSpread(true);
    ASSERT_TRUE(SnapshotStore::instance().ingestChartJson("CL", "1m", payloadOf(QStringLiteral("CL"), 60.0, 0.5)));
    ASSERT_TRUE(waitFor([&] { return !c->layers().get<CompareLayer>().closes().isEmpty(); }));
    c->scene().prepareFrame();
    const QImage img = c->scene().renderSceneToImage();
    const CompareLayer& layer = c->layers().get<CompareLayer>();
    ASSERT_GT(layer.spreadPaneHeight(), 27.0f);

    const BarsInView v = barsInView(*c, 120);
    const QuorvaneChartV2HaBar* rows = v.rows;
    const CoordinateMapper& m = v.m;
    const uint64_t first = v.first, count = v.count;
    ASSERT_GT(count, 20u);
    const auto spreadAt = [&](uint64_t i) {
        return rows[i].close - layer.closes().value(CompareLayer::timeKey(rows[i].time), 0.0);
    };
    const auto [top, span] = spreadScale(v, spreadAt);
    int onSpread = 0, belowZero = 0;
    for (uint64_t i = first + 1; i + 8 < first + count; ++i) {
        if (!(rows[i].close < 0))
            continue;
        ++belowZero;
        const float y = float(layer.spreadPaneTop() + (top - spreadAt(i)) / span * layer.spreadPaneHeight());
        onSpread += compareInkNear(img, m.xForRow(double(i)), y) ? 1 : 0;
    }
    ASSERT_GT(belowZero, 10) << "the spread's wave dips below zero";
    EXPECT_GE(onSpread, belowZero * 9 / 10) << "the spread drawn at the bars that closed below zero";
}
