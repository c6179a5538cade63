// A chart opened beside the primary one joins what the primary chart joins, in a full window:
// the film room, the pattern memory, its recorded heat history and period levels (at once and
// on every symbol it moves to, as the primary chart does), the calendar's event marks and its
// own theme editor.
#include "app/Subsystems.h"

#include "HttpService.h"
#include "ModalAnswers.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "chart/Chart.h"
#include "chart/ChartEvents.h"
#include "chart/EconFlagsLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartDock.h"
#include "chart/ExtraCharts.h"
#include "desk/EconCalendarWindow.h"
#include "market/NewYorkClock.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/docks/PanelDocks.h"

#include <DockManager.h>
#include <DockWidget.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvane;
using testkit::HttpReply;

namespace {

class ExtraChartJoinsTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        ASSERT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET"})
            sandbox.setEnv(name, {});
    }
    QStringList askedSymbols(const char* path) const {
        QStringList out;
        for (const auto& r : service.requestsFor(QString::fromLatin1(path)))
            out.append(r.queryItem("symbol"));
        return out;
    }
    testkit::HttpService service;
};

TEST_F(ExtraChartJoinsTest, AnExtraChartJoinsWhatThePrimaryChartJoins) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QJsonArray episodes{QJsonObject{{"p", 18000.25}, {"s", 40}, {"t0", now - 3600000}, {"t1", now - 1800000}}};
    service.setReply("/replay/depth/episodes",
                     HttpReply::json(QJsonDocument(QJsonObject{{"episodes", episodes}}).toJson()));
    service.setReply("/api/chart/levels",
                     HttpReply::json(R"({"pw":{"poc":18010.5,"vah":18050,"val":17990},"weekOpen":18001})"));
    const QDate today = newYorkDate(now);
    const QJsonArray events{
        QJsonObject{
            {"date", today.addDays(1).toString(Qt::ISODate)}, {"name", "FOMC Statement"}, {"importance", "high"}},
        QJsonObject{
            {"date", today.addDays(2).toString(Qt::ISODate)}, {"name", "Retail Sales"}, {"importance", "medium"}}};
    service.setReply("/api/panels/econ-calendar",
                     HttpReply::json(QJsonDocument(QJsonObject{{"events", events}}).toJson()));

    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.resize(1400, 900);
    window.show();
    window.symbolBus()->setSymbol(QStringLiteral("NQ"));
    if (!PrimaryChartRegistry::of(window)->primary())
        window.keyedDocks()->openByStem("ChartCanvasV3");
    ASSERT_NE(PrimaryChartRegistry::of(window)->primary(), nullptr);

    // The calendar first, so the chart opened after it must be handed the events it already has.
    ads::CDockWidget* calendarDock = window.openPanel(QStringLiteral("econCalendar"));
    ASSERT_NE(calendarDock, nullptr);
    auto* calendar = qobject_cast<EconCalendarWindow*>(calendarDock->widget());
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calendar->model()->rowCount() == 2; }, 10000));

    ads::CDockWidget* dock = addExtraChartV3(window);
    ASSERT_NE(dock, nullptr);
    Chart* chart = dynamic_cast<Chart*>(dock->widget());
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(chart, PrimaryChartRegistry::of(window)->primary());
    EXPECT_EQ(chart->symbol(), QStringLiteral("NQ"));

    // Economic events: marked from its first frame.
    ASSERT_EQ(chart->layers().get<EconFlagsLayer>().events().size(), 2);
    EXPECT_EQ(chart->layers().get<EconFlagsLayer>().events()[0].title, QStringLiteral("FOMC Statement"));
    EXPECT_TRUE(chart->layers().get<EconFlagsLayer>().events()[0].highImpact());

    // Heat history and period levels, for its own symbol.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart->widget()->property("_heatSeedSym").toString() == "NQ@ok"; }, 5000))
        << chart->widget()->property("_heatSeedSym").toString().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart->periodLevels().size() == 4; }, 5000));
    EXPECT_EQ(chart->periodLevels()[0].label, QByteArray("PW POC"));
    EXPECT_EQ(chart->periodLevels()[3].label, QByteArray("wk-Op"));

    // Moving the chart fetches both again for the new symbol.
    chart->setSymbol(QStringLiteral("cl"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart->widget()->property("_heatSeedSym").toString() == "CL@ok"; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return askedSymbols("/api/chart/levels").contains("CL"); }, 5000));
    EXPECT_TRUE(askedSymbols("/replay/depth/episodes").contains("CL"));

    // The primary chart follows its symbol the same way.
    Chart* primary = PrimaryChartRegistry::of(window)->primary();
    primary->setSymbol(QStringLiteral("GC"));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return primary->widget()->property("_heatSeedSym").toString() == "GC@ok"; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return askedSymbols("/api/chart/levels").contains("GC"); }, 5000));

    // The film room and the pattern memory open from the extra chart's menu.
    const auto films = [&] {
        int n = 0;
        for (const ExtraPanel& r : window.panelDocks()->extraPanels().records())
            n += r.kind == QLatin1String("gameFilm");
        return n;
    };
    const int filmsBefore = films();
    emit chart->events().filmRoomRequested(QStringLiteral("CL"), now - 3600000, now - 1800000,
                                           QStringLiteral("from the extra"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return films() == filmsBefore + 1; }, 3000));
    emit chart->events().patternMemoryRequested(QStringLiteral("CL"), now - 60000, QStringLiteral("from the extra"));
    ads::CDockWidget* memory = window.dockManager()->findDockWidget(QStringLiteral("patternMemory"));
    ASSERT_NE(memory, nullptr);
    EXPECT_FALSE(memory->isClosed());

    // Its own theme editor (the appearance dialog), answered by closing it.
    apptest::ModalAnswers answers({[](QDialog* d) { d->reject(); }});
    emit chart->events().themeCustomizeRequested();
    EXPECT_EQ(answers.titles.size(), 1) << "the editor came up for the extra chart";
}

} // namespace
