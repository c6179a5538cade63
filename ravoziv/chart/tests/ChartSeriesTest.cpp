// The chart's series over the polls of a quiet chart: each answer goes through the chart ingest
// into the store as the desk's do, and the bars the chart then holds are the ones the whole
// history gives, while a poll that moves only the forming bar is built from the bytes after the
// head it built from, without the store unpacking that head.
#include "ChartTestBars.h"
#include "TerminalWorld.h"
#include "chart/ChartSeries.h"
#include "chart/OwnedChart.h"
#include "data/ChartIngestWorker.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/ChartV2Workspace.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

using namespace quorvane;
using namespace quorvane::charttest;

namespace {

// Runs the event loop in slices of up to 20 ms, so work posted to this thread can finish while the
// test waits. The condition is called repeatedly and once more after the timeout, so it must have
// no side effects, and one that turns true in the last slice still counts.
bool seriesWaitUntil(const std::function<bool()>& done, int timeoutMs = 8000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class ChartSeriesTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        // The store is one instance shared by the whole process, so it is emptied on both sides of
        // a test: a chart left by another test would otherwise be there when this one starts.
        SnapshotStore::instance().clear();
    }
    void TearDown() override { SnapshotStore::instance().clear(); }
};

// The service's answer as an object, to be moved a step at a time.
QJsonObject answerOf(const QByteArray& bytes) { return QJsonDocument::fromJson(bytes).object(); }
QByteArray bytesOf(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// Shifts one bar's close and adds to its volume. A negative index counts from the end: -1 of 150
// bars is bar 149. An index outside the array is not caught here.
void moveBar(QJsonObject& answer, int index, double by, double volume) {
    QJsonArray bars = answer.value("ohlc").toArray();
    if (index < 0)
        index += int(bars.size());
    QJsonObject b = bars.at(index).toObject();
    const double close = b.value("close").toDouble() + by;
    b.insert("close", close);
    // High and low only ever widen, so the close stays within them: +1.25 and then -2.5 leaves the
    // close 1.25 below its start, with the high still at least 1.25 above it.
    b.insert("high", std::max(b.value("high").toDouble(), close));
    b.insert("low", std::min(b.value("low").toDouble(), close));
    b.insert("volume", b.value("volume").toDouble() + volume);
    // Qt's JSON values are copies, so the bar goes back into the array and the array into the
    // answer, or the change is lost.
    bars.replace(index, b);
    answer.insert("ohlc", bars);
}

// Appends a bar 60 seconds after the last, opening at its close. The array must hold at least one
// bar.
void openBar(QJsonObject& answer) {
    QJsonArray bars = answer.value("ohlc").toArray();
    const QJsonObject last = bars.last().toObject();
    const double c = last.value("close").toDouble();
    bars.append(QJsonObject{{"time", last.value("time").toInteger() + 60},
                            {"open", c},
                            {"high", c + 0.25},
                            {"low", c},
                            {"close", c + 0.25},
                            {"volume", 3.0},
                            {"buy_volume", 2.0},
                            {"sell_volume", 1.0}});
    answer.insert("ohlc", bars);
}

} // namespace

TEST_F(ChartSeriesTest, PollsBuildTheWholeHistorysBarsAndReadAKeptHeadOnlyAfterIt) {
    // Integer division drops the seconds: 125 / 60 * 60 gives 120, the start of that minute.
    const int64_t lastStart = QDateTime::currentSecsSinceEpoch() / 60 * 60;
    QJsonObject answer = answerOf(wavePayload(150, lastStart));
    ChartIngestWorker ingest;
    SnapshotStore& store = SnapshotStore::instance();
    ingest.ingest("ES", "1m", bytesOf(answer));

    OwnedChart chart(&engine);
    chart->setTimeframe("1m");
    chart.widget()->resize(900, 520);
    chart.widget()->show();
    ChartSeries& series = chart->series();
    // The workspace is checked as well as the build state, because the steps below dereference it.
    ASSERT_TRUE(seriesWaitUntil([&] { return series.workspace() && !series.isBuilding(); }));

    struct Step {
        const char* name;
        std::function<void(QJsonObject&)> move;
        bool headKept; // all before the forming bar is as the chart built it
    };
    // The steps share one answer and add up, so their order matters. Where a bar opens, the one
    // that was forming joins the head, which is why that step does not claim a kept head.
    const Step steps[] = {
        {"the forming bar prints higher", [](QJsonObject& a) { moveBar(a, -1, 1.25, 4); }, true},
        {"and lower", [](QJsonObject& a) { moveBar(a, -1, -2.5, 6); }, true},
        {"and on the same price with more volume", [](QJsonObject& a) { moveBar(a, -1, 0, 9); }, true},
        {"a bar opens", openBar, false},
        {"the new bar prints", [](QJsonObject& a) { moveBar(a, -1, 0.5, 2); }, true},
        {"a closed bar is corrected as the forming bar prints",
         [](QJsonObject& a) {
             // By now there are 151 bars, so 120 is long closed. Both changes arrive in one poll,
             // and a build that took only the forming bar would miss the correction.
             moveBar(a, 120, 3.0, 40);
             moveBar(a, -1, 0.25, 1);
         },
         false},
        {"the forming bar prints after the correction", [](QJsonObject& a) { moveBar(a, -1, -0.75, 5); }, true},
        {"a bar opens a week later",
         [](QJsonObject& a) {
             openBar(a);
             QJsonArray bars = a.value("ohlc").toArray();
             QJsonObject b = bars.last().toObject();
             b.insert("time", b.value("time").toInteger() + 7 * 86400);
             bars.replace(bars.size() - 1, b);
             a.insert("ohlc", bars);
         },
         false},
        {"the bar after the gap prints", [](QJsonObject& a) { moveBar(a, -1, 1.0, 1); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Read before the ingest, so the wait below cannot be met by the workspace of the previous
        // step.
        const uint64_t before = series.workspaceGeneration();
        step.move(answer);
        const qint64 unpackedBefore = store.chartsUnpacked();
        ingest.ingest("ES", "1m", bytesOf(answer));
        ASSERT_TRUE(seriesWaitUntil([&] { return series.workspaceGeneration() != before && !series.isBuilding(); }));
        // Checked before the reference asks the store for the whole chart, so the test's own read
        // cannot enter the count.
        if (step.headKept) {
            EXPECT_EQ(store.chartsUnpacked(), unpackedBefore) << "the head the chart built from was unpacked again";
        }
        const ChartV2Workspace whole = ChartV2Workspace::computeFromJson("ES", store.rawChartJson("ES", "1m"), 0.25);
        const auto got = series.workspace()->bars();
        const auto want = whole.bars();
        // Equal sizes come first, since memcmp reads the same number of bytes from both sides. The
        // comparison allows no rounding difference.
        ASSERT_EQ(got.size(), want.size());
        EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size_bytes()), 0);
        const auto gotClusters = series.workspace()->clusters();
        const auto wantClusters = whole.clusters();
        ASSERT_EQ(gotClusters.size(), wantClusters.size());
        // An empty span may hold a null pointer, which memcmp must not be given.
        EXPECT_TRUE(gotClusters.empty() ||
                    std::memcmp(gotClusters.data(), wantClusters.data(), gotClusters.size_bytes()) == 0);
        EXPECT_EQ(series.workspace()->priceMin(), whole.priceMin());
        EXPECT_EQ(series.workspace()->priceMax(), whole.priceMax());
    }
}
