// The Trend Architect table as a new trader first sees it: on the chart of the default desk, at
// the size the window opens at, its study computed on the pool as on any start. The table shows
// its rows in its corner, clear of the session statistics box, on every frame; neither box covers
// the newest bars (the statistics box hid the last twenty minutes' candles) nor a gamma level's
// label (the table sat over the CALL WALL plate).
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QTimeZone>
#include <QList>
#include <QPair>
#include <QRectF>

#include <DockManager.h>
#include <DockWidget.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ChartBoxInk.h"
#include "ChartTestBars.h"
#include "ShellWindows.h"
#include "ShownPicture.h"
#include "TerminalWorld.h"
#include "TraderLook.h"
#include "WsGateway.h"
#include "app/Subsystems.h"
#include "chart/ChartParts.h"
#include "chart/ChartGexData.h"
#include "chart/SessionStatsLayer.h"
#include "chart/StudyLegendLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartFramePacing.h"
#include "chart/ChartOverlays.h"
#include "chart/ChartScene.h"
#include "chart/ChartSeries.h"
#include "chart/ChartStudies.h"
#include "chart/ChartView.h"
#include "chart/ChartTheme.h"
#include "chart/GexLevelsLayer.h"
#include "market/GexLevel.h"
#include "data/SnapshotStore.h"
#include "data/WorkspaceBuildService.h"
#include "selftest/FixedClock.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/workspace/WorkspaceSession.h"

using namespace quorvane;
using namespace quorvane::charttest;

namespace {

qint64 localMs(int y, int m, int d, int hh, int mm) {
    return QDateTime(QDate(y, m, d), QTime(hh, mm), QTimeZone::systemTimeZone()).toMSecsSinceEpoch();
}

class TrendTableOnTheDesk : public testkit::TerminalFixture {
protected:
    void TearDown() override {
        fixedNowMsRef() = 0;
        SnapshotStore::instance().clear();
    }
    // The window's first chart, found as findChild finds one: its children first, then theirs.
    static ChartParts* chartIn(QObject& parent) {
        for (QObject* child : parent.children())
            if (auto* widget = qobject_cast<QWidget*>(child))
                if (ChartParts* chart = chartPartsIn(widget))
                    return chart;
        for (QObject* child : parent.children())
            if (ChartParts* chart = chartIn(*child))
                return chart;
        return nullptr;
    }
    static QImage frame(ChartParts& chart) {
        chart.scene().prepareFrame();
        return chart.scene().renderSceneToImage();
    }
    // The default desk of a first start at `nowMs`, shown: the window goes before the core.
    struct Desk {
        std::unique_ptr<AppCore> core;
        std::unique_ptr<ShellHost> window;
    };
    Desk openDesk(qint64 nowMs) {
        fixedNowMsRef() = nowMs;
        Desk desk;
        desk.core = std::make_unique<AppCore>(&engine, &dispatcher);
        installSubsystems(*desk.core);
        desk.window = testkit::makeShellWindow(desk.core.get(), nullptr, false);
        desk.window->show();
        QApplication::processEvents();
        return desk;
    }
    // The desk drawn as the trader's screen draws it: its faces and chrome set the docks' sizes.
    testkit::TraderLook look;
};

// The desk of a first start: a Saturday's, and a weekday's once the trader has read the morning
// packet that opened over the bottom of the window and closed it.
TEST_F(TrendTableOnTheDesk, TheTableShowsItsRowsOnTheDefaultDesksChart) {
    const struct {
        const char* when;
        qint64 nowMs;
        bool packetOpens;
        const char* picture;
    } starts[] = {
        {"a Saturday", localMs(2025, 6, 14, 10, 0), false, "trend-table-default-desk.png"},
        {"a weekday, the morning packet read and closed", localMs(2025, 6, 11, 10, 0), true,
         "trend-table-default-desk-weekday.png"},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.when);
        const Desk desk = openDesk(start.nowMs);
        ShellHost& window = *desk.window;
        ASSERT_FALSE(WorkspaceBuildService::instance().isInline()) << "studies compute on the pool";
        ChartParts* chart = chartIn(window);
        ASSERT_NE(chart, nullptr) << "the desk's chart";
        ASSERT_TRUE(chart->studies().hasStudyType(QStringLiteral("trendarchitect"))) << "on for a new trader";
        ASSERT_TRUE(chart->layers().get<SessionStatsLayer>().enabled()) << "on for a new trader";
        ads::CDockWidget* packet = window.dockManager()->findDockWidget(QStringLiteral("morning-packet-panel"));
        ASSERT_EQ(packet && !packet->isClosed(), start.packetOpens);
        if (packet)
            packet->closeDockWidget();
        // The chart's history, as the service sends it, ending at the start.
        chart->series().setNowForTest(start.nowMs);
        const int bars = 400;
        ASSERT_TRUE(SnapshotStore::instance().ingestChartJson(chart->symbol(), chart->timeframe(),
                                                              wavePayload(bars, start.nowMs / 1000 / 60 * 60 - 60)));
        // The frame once the desk has its columns, the table is drawn and the price axis has
        // landed on the range it fits. The desk first stands as the docking library placed its
        // docks and gives its columns their shares a moment later (and once more after that):
        // until then the chart is about twice as wide as the trader sees it. While the axis
        // still eases, each frame draws new labels in the chrome.
        QImage first;
        const auto sizingArmed = [&] {
            const WorkspaceSession* session = WorkspaceSession::find(window);
            return session ? session->proportionPassesArmed : 0;
        };
        ASSERT_TRUE(testkit::WsGateway::waitFor(
            [&] {
                QApplication::processEvents();
                first = frame(*chart);
                return sizingArmed() == 0 && !chart->studies().trendPanelRect().isEmpty() &&
                       !chart->framePacing().isRangeAnimating();
            },
            30000))
            << "the table is drawn on a plot of " << chart->view().layout().plotWidth << "x"
            << chart->view().layout().plotHeight << ", the axis still easing "
            << chart->framePacing().isRangeAnimating() << ", sizing passes to come " << sizingArmed();
        const QRectF plot(chart->view().layout().plotLeft, chart->view().layout().plotTop,
                          chart->view().layout().plotWidth, chart->view().layout().plotHeight);
        const QRectF trend = chart->studies().trendPanelRect();
        EXPECT_LE(plot.width(), 320) << "the default desk's chart is a narrow dock beside the ladder";
        EXPECT_TRUE(plot.contains(trend)) << "inside the plot";
        EXPECT_LE(trend.left() - plot.left(), 8) << "in its corner";
        EXPECT_LE(trend.height(), 0.5 * plot.height()) << "the candles below stay the chart's";
        const float* stats = chart->overlays().sessionStatsBox();
        const QRectF statsBox(QPointF(stats[0], stats[1]), QPointF(stats[2], stats[3]));
        if (stats[2] > stats[0])
            EXPECT_FALSE(trend.intersects(statsBox)) << "clear of the session statistics";
        const float newest = chart->view().newestBarsLeft();
        EXPECT_LT(newest, plot.right() - 60) << "the newest bars are in view";
        EXPECT_LE(trend.right(), newest) << "the table leaves the newest bars uncovered";
        if (stats[2] > stats[0]) {
            EXPECT_LE(statsBox.right(), newest) << "the statistics leave the newest bars uncovered";
            // Beside the newest bars of this narrow chart the box stood over the plot's middle,
            // over the last hour's highs: it keeps to a corner, here the left one over the oldest.
            EXPECT_TRUE(statsBox.left() - plot.left() <= 8 || statsBox.left() >= plot.center().x())
                << "the statistics over the middle of the plot, at " << statsBox.left() << "-" << statsBox.right()
                << " of " << plot.left() << "-" << plot.right();
        }

        // The next frame reuses the cached chrome: the table shows there as on the frame that drew it.
        const uint64_t hitsBefore = chart->framePacing().perfStats().chromeHit;
        const QImage second = frame(*chart);
        ASSERT_GT(chart->framePacing().perfStats().chromeHit, hitsBefore);
        EXPECT_EQ(chart->studies().trendPanelRect(), trend);
        const ChartTheme& theme = ChartTheme::quorvane();
        for (const QImage* shot : {static_cast<const QImage*>(&first), &second}) {
            SCOPED_TRACE(shot == &first ? "drawn afresh" : "from the cached chrome");
            const BoxInk ink = inkInside(*shot, trend, theme.bgPanel);
            EXPECT_GT(ink.fillShare, 0.5) << "the box's own fill, not the candles behind it";
            EXPECT_GE(ink.textLines, 5) << "the title and its rows";
        }
        EXPECT_EQ(differingClearly(first, second, trend.toAlignedRect()), 0);
        // The desk as the screen shows it once it has relaid itself: the chart's frame fills its
        // dock at its size, the table in it, not the frame of the size it had before the packet
        // closed (the pictures taken above leave the chart's own resize to its clock).
        const QImage shown = testkit::shownPicture(window);
        ASSERT_FALSE(shown.isNull()) << "the desk's panels never composed at their sizes";
        const QImage onDesk = shown.copy(QRect(chart->widget()->mapTo(&window, QPoint(0, 0)), chart->widget()->size()));
        EXPECT_LT(differingClearly(second, onDesk, onDesk.rect()), onDesk.width() * onDesk.height() / 20);
        if (const QString dir = qEnvironmentVariable("QUORVANE_TEST_PNG_DIR"); !dir.isEmpty()) {
            second.save(QDir(dir).filePath(QLatin1String(start.picture)));
            shown.save(QDir(dir).filePath(QStringLiteral("window-") + QLatin1String(start.picture)));
        }
        fixedNowMsRef() = 0;
        SnapshotStore::instance().clear();
    }
}

// The same chart with the dealer levels a trader's desk draws over it: the levels' labels stay
// uncovered as the newest bars do; the table, with no room clear of them at this size, folds to
// its title row rather than lie over them.
TEST_F(TrendTableOnTheDesk, NoBoxCoversTheNewestBarsOrALevelsLabel) {
    const qint64 nowMs = localMs(2025, 6, 14, 10, 0);
    const Desk desk = openDesk(nowMs);
    ShellHost& window = *desk.window;
    ChartParts* chart = chartIn(window);
    ASSERT_NE(chart, nullptr);
    chart->series().setNowForTest(nowMs);
    chart->layers().get<ChartGexData>().setLevels(
        {RavozivGexLevel{5012, QStringLiteral("CALL WALL"), 0}, RavozivGexLevel{4998, QStringLiteral("PUT WALL"), 1}});
    ASSERT_TRUE(SnapshotStore::instance().ingestChartJson(chart->symbol(), chart->timeframe(),
                                                          wavePayload(400, nowMs / 1000 / 60 * 60 - 60)));
    QImage shot;
    ASSERT_TRUE(testkit::WsGateway::waitFor(
        [&] {
            QApplication::processEvents();
            shot = frame(*chart);
            return !chart->studies().trendPanelRect().isEmpty();
        },
        30000))
        << "the table shows, whole or folded";
    shot = frame(*chart); // the labels' places of the frame before are those of this one
    const QRectF plot(chart->view().layout().plotLeft, chart->view().layout().plotTop, chart->view().layout().plotWidth,
                      chart->view().layout().plotHeight);
    const float newest = chart->view().newestBarsLeft();
    EXPECT_LT(newest, plot.right() - 60) << "the newest bars are in view";
    const float* stats = chart->overlays().sessionStatsBox();
    QList<QRectF> boxes{chart->studies().trendPanelRect()};
    if (stats[2] > stats[0])
        boxes << QRectF(QPointF(stats[0], stats[1]), QPointF(stats[2], stats[3]));
    int labels = 0;
    for (const GexLevelsLayer::PlateHit& plate : chart->overlays().gexLevelsLayer().plates()) {
        if (!plate.shown)
            continue;
        ++labels;
        const QRectF label(QPointF(plate.left, plate.labelY - 6), QPointF(plate.right, plate.labelY + 6));
        for (const QRectF& box : boxes)
            EXPECT_FALSE(box.intersects(label)) << "a box over a level's label";
    }
    EXPECT_EQ(labels, 2) << "both levels' labels show";
    for (const QRectF& box : boxes)
        EXPECT_LE(box.right(), newest) << "a box over the newest bars";
    if (const QString dir = qEnvironmentVariable("QUORVANE_TEST_PNG_DIR"); !dir.isEmpty())
        shot.save(QDir(dir).filePath(QStringLiteral("desk-chart-levels.png")));
}

// The levels a first start's book gives, most of them beyond the range the chart shows: two above
// it, whose markers stack down from the plot's top at its right end under the session statistics'
// corner, and four below, stacked up from its floor beside the table's corner. Every level's name
// shows: no box lies over a marker's plate or a level's plate.
TEST_F(TrendTableOnTheDesk, NoBoxCoversTheMarkersOfTheLevelsBeyondTheRange) {
    const qint64 nowMs = localMs(2025, 6, 14, 10, 0);
    const Desk desk = openDesk(nowMs);
    ShellHost& window = *desk.window;
    ChartParts* chart = chartIn(window);
    ASSERT_NE(chart, nullptr);
    chart->series().setNowForTest(nowMs);
    // Max pain in view: at the middle, then just over the range's floor beside the markers there.
    const auto levelsWithMaxPainAt = [](double maxPain) {
        return QList<RavozivGexLevel>{
            RavozivGexLevel{5100, QStringLiteral("CALL WALL"), 0},
            RavozivGexLevel{4900, QStringLiteral("PUT WALL"), 1},
            RavozivGexLevel{4960, QStringLiteral("GEX FLIP"), 2},
            RavozivGexLevel{maxPain, QStringLiteral("MAX PAIN"), 3},
            RavozivGexLevel{4950, QStringLiteral("VOL TRG"), 4},
            RavozivGexLevel{5140, QStringLiteral("EM+"), 5},
            RavozivGexLevel{4870, QString::fromUtf8("EM\u2212"), 6},
        };
    };
    chart->layers().get<ChartGexData>().setLevels(levelsWithMaxPainAt(5003));
    ASSERT_TRUE(SnapshotStore::instance().ingestChartJson(chart->symbol(), chart->timeframe(),
                                                          wavePayload(400, nowMs / 1000 / 60 * 60 - 60)));
    QImage shot;
    ASSERT_TRUE(testkit::WsGateway::waitFor(
        [&] {
            QApplication::processEvents();
            shot = frame(*chart);
            return !chart->studies().trendPanelRect().isEmpty() && !chart->framePacing().isRangeAnimating();
        },
        30000))
        << "the table shows, whole or folded, on a settled range";
    const double lo = chart->view().layout().shownPriceLo, hi = chart->view().layout().shownPriceHi;
    for (const double maxPain : {5003.0, std::round((lo + 0.05 * (hi - lo)) * 4) / 4}) {
        SCOPED_TRACE(maxPain == 5003.0 ? "max pain mid-range" : "max pain by the floor's markers");
        chart->layers().get<ChartGexData>().setLevels(levelsWithMaxPainAt(maxPain));
        // The boxes and the markers each read where the other stood on the frame before.
        shot = frame(*chart);
        shot = frame(*chart);
        shot = frame(*chart);
        const GexLevelsLayer& levels = chart->overlays().gexLevelsLayer();
        int above = 0, below = 0;
        for (const GexLevelsLayer::MarkerHit& marker : levels.markers())
            ++(marker.above ? above : below);
        ASSERT_EQ(above, 2) << "the walls and the expected move beyond the range";
        ASSERT_EQ(below, 4);
        const float* stats = chart->overlays().sessionStatsBox();
        ASSERT_LT(stats[0], stats[2]) << "the session statistics show";
        const QList<QPair<const char*, QRectF>> boxes{
            {"the session statistics", QRectF(QPointF(stats[0], stats[1]), QPointF(stats[2], stats[3]))},
            {"the trend table", chart->studies().trendPanelRect()}};
        for (const GexLevelsLayer::MarkerHit& marker : levels.markers()) {
            const QRectF plate(QPointF(marker.left, marker.top), QPointF(marker.right, marker.bottom));
            for (const auto& [name, box] : boxes)
                EXPECT_FALSE(box.intersects(plate)) << name << " over the marker at y " << marker.top;
        }
        int shownPlates = 0;
        for (const GexLevelsLayer::PlateHit& plate : levels.plates()) {
            if (!plate.shown)
                continue;
            ++shownPlates;
            const QRectF label(QPointF(plate.left, plate.labelY - 6), QPointF(plate.right, plate.labelY + 6));
            for (const auto& [name, box] : boxes)
                EXPECT_FALSE(box.intersects(label)) << name << " over a level's label";
            // A plate in view, drawn after the markers, over one of them.
            for (const GexLevelsLayer::MarkerHit& marker : levels.markers()) {
                const QRectF over =
                    label.intersected(QRectF(QPointF(marker.left, marker.top), QPointF(marker.right, marker.bottom)));
                EXPECT_FALSE(over.width() > 0 && over.height() > 2)
                    << "the plate at y " << plate.labelY << " over the marker at y " << marker.top;
            }
        }
        EXPECT_EQ(shownPlates, 1) << "max pain's plate shows";
        // The study legend's row at the plot's top left, "Trend Architect", drawn after the markers:
        // it may graze the plate of the marker a row down above its words, never stand beside one
        // over its arrow or words.
        const std::vector<SkRect>& legend = chart->layers().get<StudyLegendLayer>().coveredRegions();
        ASSERT_FALSE(legend.empty()) << "the legend is drawn";
        for (const SkRect& r : legend) {
            const QRectF row(QPointF(r.fLeft + 1, r.fTop + 1), QPointF(r.fRight - 1, r.fBottom - 1));
            EXPECT_GT(row.width(), 60) << "the legend's words show";
            for (const GexLevelsLayer::MarkerHit& marker : levels.markers()) {
                const QRectF over =
                    row.intersected(QRectF(QPointF(marker.left, marker.top), QPointF(marker.right, marker.bottom)));
                EXPECT_FALSE(over.width() > 0 && over.height() > 3)
                    << "the legend's row over the marker at y " << marker.top << " (row " << row.left() << " … "
                    << row.right() << ", marker from " << marker.left << ")";
            }
        }
        if (const QString dir = qEnvironmentVariable("QUORVANE_TEST_PNG_DIR"); !dir.isEmpty())
            shot.save(
                QDir(dir).filePath(QStringLiteral("desk-chart-levels-beyond-%1.png").arg(maxPain == 5003.0 ? 0 : 1)));
    }
}

} // namespace
