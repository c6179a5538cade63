// The economic calendar's events in the whole window: once the panel has its answer from a
// loopback service, the primary chart and an extra chart carry them as event marks (only the high
// tier as high impact), and a trade's entry snapshot names the next release still ahead; before
// the panel exists the snapshot carries no release.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <DockWidget.h>

#include <gtest/gtest.h>

#include "HttpService.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "chart/ChartParts.h"
#include "chart/EconFlagsLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartDock.h"
#include "chart/ExtraCharts.h"
#include "desk/DeskPanels.h"
#include "desk/EconCalendarFeeds.h"
#include "desk/EconCalendarWindow.h"
#include "market/JournalRecords.h"
#include "market/NewYorkClock.h"
#include "panels/CatalogRegistration.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/docks/KeyedDocks.h"
#include "trading/TradingDesk.h"

using namespace quorvane;

namespace {

// Carries the calendar from an HTTP reply to the places that use it. The fixture starts a local
// service and points the backend address at it before a test builds a core or window. The first
// test sets the reply, assembles a shell with two charts, takes a capture, then opens the panel
// and waits for its model to fill; that model is the reference for the marks on both charts. The
// second test needs no window: it hands a bare model to the functions that derive marks and
// capture events.
class EconCalendarInWindow : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        ASSERT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        sandbox.setEnv("QUORVANE_PANEL_FIXTURES", {});
        sandbox.setEnv("QUORVANE_SHOT_NO_NET", {});
    }
    testkit::HttpService service;
};

QJsonObject release(const QDate& date, const char* name, const char* importance) {
    return QJsonObject{{"date", date.toString(Qt::ISODate)}, {"name", name}, {"importance", importance}};
}

TEST_F(EconCalendarInWindow, ChartsMarkTheEventsAndTheEntrySnapshotNamesTheNextOne) {
    // Days are New York's: near midnight the machine's own date can differ by one, which would
    // shift yesterday and tomorrow.
    const QDate today = newYorkDate(QDateTime::currentMSecsSinceEpoch());
    // The reply is not in time order: its days run -1, +2, +1, so taking the first future entry as
    // sent would give the FOMC instead of the claims. The claims are medium, so a snapshot that
    // looked at the high tier only would fail too.
    const QJsonArray list{release(today.addDays(-1), "Retail Sales", "high"),
                          release(today.addDays(2), "FOMC Statement", "high"),
                          release(today.addDays(1), "Weekly Jobless Claims", "medium")};
    service.setReply(QStringLiteral("/api/panels/econ-calendar"),
                     testkit::HttpReply::json(QJsonDocument(QJsonObject{{"events", list}}).toJson()));

    // Locals are destroyed in reverse order, so the core outlives the window that was given its
    // address.
    AppCore core(&engine, &dispatcher);
    buildPanelCatalog(core);
    registerChartDock(core);
    registerExtraCharts(core);
    registerDeskPanels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    if (!PrimaryChartRegistry::of(window)->primary())
        window.keyedDocks()->openByStem("ChartCanvasV3");
    ASSERT_NE(PrimaryChartRegistry::of(window)->primary(), nullptr);
    ASSERT_NE(addExtraChartV3(window), nullptr);
    const QList<ChartParts*> charts = windowCharts(window);
    ASSERT_EQ(charts.size(), 2);

    RoundTripTrade trip;
    trip.symbol = QStringLiteral("ES");
    trip.direction = 1;
    TradingDesk& desk = TradingDesk::ensure(window);
    // Has to be captured before openPanel below, since the same window reports a calendar panel
    // afterwards.
    const CaptureInputs before = desk.gatherCaptureInputs(trip.symbol);
    EXPECT_FALSE(before.hasEconPanel);
    EXPECT_FALSE(buildEntrySnapshot(trip, before).contains(QStringLiteral("econ")));

    ads::CDockWidget* dock = window.openPanel(QStringLiteral("econCalendar"));
    ASSERT_NE(dock, nullptr);
    auto* calendar = qobject_cast<EconCalendarWindow*>(dock->widget());
    ASSERT_NE(calendar, nullptr);
    // The reply comes over a socket, so the event loop must turn until all three rows are in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return calendar->model()->rowCount() == 3; }, 15000));

    for (ChartParts* chart : charts) {
        const QList<ChartEconEvent>& marks = chart->layers().get<EconFlagsLayer>().events();
        // Nothing waits between the model filling and this check, so both charts must already hold
        // their marks; the fatal size check also guards the indexing below.
        ASSERT_EQ(marks.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const EconomicEvent* e = calendar->model()->eventAt(i);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(marks[i].timeMs, e->time.toMSecsSinceEpoch()) << i;
            EXPECT_EQ(marks[i].title, e->name) << i;
            EXPECT_EQ(marks[i].highImpact(), e->importance >= 3) << e->name.toStdString();
        }
    }

    const CaptureInputs after = desk.gatherCaptureInputs(trip.symbol);
    EXPECT_TRUE(after.hasEconPanel);
    const QJsonObject econ = buildEntrySnapshot(trip, after).value(QStringLiteral("econ")).toObject();
    EXPECT_EQ(econ.value(QStringLiteral("name")).toString(), QStringLiteral("Weekly Jobless Claims"))
        << "yesterday's release is past and the FOMC comes a day later";
    // The reply has no country field; the value is filled in on the terminal's side.
    EXPECT_EQ(econ.value(QStringLiteral("country")).toString(), QStringLiteral("US"));
    // Only the sign is fixed, because the minutes left depend on when the test runs.
    EXPECT_GT(econ.value(QStringLiteral("tMinusMin")).toDouble(), 0);
}

TEST(EconCalendarMarks, InvalidTimesAreLeftOffAndOnlyTheHighTierIsHigh) {
    EconCalendarModel model;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1790000000000LL, Qt::UTC);
    std::vector<EconomicEvent> events(4);
    const int importance[] = {1, 2, 3, 3};
    for (int i = 0; i < 4; ++i) {
        // Event 3 has the high tier but a null time, so only its time can keep it out: four events
        // give three marks.
        events[std::size_t(i)].time = i == 3 ? QDateTime() : at.addSecs(3600 * i);
        events[std::size_t(i)].name = QStringLiteral("E%1").arg(i);
        events[std::size_t(i)].importance = importance[i];
    }
    model.setEvents(events);
    const QList<ChartEconEvent> marks = econChartMarks(model);
    ASSERT_EQ(marks.size(), 3);
    EXPECT_FALSE(marks[0].highImpact());
    EXPECT_FALSE(marks[1].highImpact());
    EXPECT_TRUE(marks[2].highImpact());
    EXPECT_EQ(marks[2].timeMs, at.addSecs(7200).toMSecsSinceEpoch());
    EXPECT_EQ(econCaptureEvents(model).size(), 4) << "the capture skips invalid times itself";
}

} // namespace
