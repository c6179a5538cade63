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
#include "data/PanelDataFetcher.h"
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
#include <QPointer>
#include <QTest>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

using namespace quorvane;
using testkit::HttpReply;

namespace {

class ExtraChartJoinsTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        ASSERT_TRUE(world.serveBackend(service));
    }
    // The trader's window on the Nasdaq future, as it opens on a first start.
    ShellHost& nasdaqWindow() {
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        installSubsystems(*core);
        shell = testkit::makeShellWindow(core.get(), nullptr, false);
        shell->resize(1400, 900);
        shell->show();
        shell->symbolBus()->setSymbol(QStringLiteral("NQ"));
        return *shell;
    }
    QStringList askedSymbols(const char* path) const {
        QStringList out;
        for (const auto& r : service.requestsFor(QString::fromLatin1(path)))
            out.append(r.queryItem("symbol"));
        return out;
    }
    testkit::HttpService service;
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> shell;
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

    ShellHost& window = nasdaqWindow();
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
    // A symbol with "&" in it is asked for whole, not as "M" and a stray item.
    chart->setSymbol(QStringLiteral("M&M"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return askedSymbols("/api/chart/levels").contains("M&M"); }, 5000))
        << askedSymbols("/api/chart/levels").join(',').toStdString();
    EXPECT_FALSE(askedSymbols("/api/chart/levels").contains("M"));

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

// A chart moved on before the levels and the heat history of its old symbol came back shows the
// new symbol's: the late answer used to land over them (CL's weekly levels at 71 on a gold chart,
// the heat marker saying CL), and until the new answer came the old symbol's levels stayed.
TEST_F(ExtraChartJoinsTest, AnAnswerForTheSymbolTheChartLeftStaysOffIt) {
    struct Market {
        const char* symbol;
        double poc;
    };
    static constexpr Market kMarkets[] = {{"NQ", 18010.5}, {"CL", 71.5}, {"GC", 2350.2}};
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // CL's answers wait until the chart has shown gold's.
    auto goldShown = std::make_shared<std::atomic<bool>>(false);
    const auto answer = [goldShown](const QString& symbol, QByteArray body) {
        HttpReply reply = HttpReply::json(body);
        if (symbol == QLatin1String("CL"))
            reply.computed = [goldShown, body] {
                for (int i = 0; i < 1000 && !goldShown->load(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return HttpReply::json(body);
            };
        return reply;
    };
    service.setHandler("/api/chart/levels", [answer](const testkit::HttpRequestRecord& r) {
        const QString symbol = r.queryItem("symbol");
        for (const Market& m : kMarkets)
            if (symbol == QLatin1String(m.symbol))
                return answer(symbol, QJsonDocument(QJsonObject{{"pw", QJsonObject{{"poc", m.poc}}}}).toJson());
        return HttpReply::json("{}", 404);
    });
    service.setHandler("/replay/depth/episodes", [answer, now](const testkit::HttpRequestRecord& r) {
        const QString symbol = r.queryItem("symbol");
        for (const Market& m : kMarkets)
            if (symbol == QLatin1String(m.symbol)) {
                const QJsonArray episodes{QJsonObject{{"p", m.poc}, {"s", 40}, {"t0", now - 3600000}, {"t1", now - 1800000}}};
                return answer(symbol, QJsonDocument(QJsonObject{{"episodes", episodes}}).toJson());
            }
        return HttpReply::json("{}", 404);
    });

    ShellHost& window = nasdaqWindow();
    ads::CDockWidget* dock = addExtraChartV3(window);
    ASSERT_NE(dock, nullptr);
    Chart* chart = dynamic_cast<Chart*>(dock->widget());
    ASSERT_NE(chart, nullptr);
    const auto poc = [&] { return chart->periodLevels().isEmpty() ? 0.0 : chart->periodLevels()[0].price; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return poc() == 18010.5; }, 5000));

    const QList<PanelDataFetcher*> before = chart->widget()->findChildren<PanelDataFetcher*>();
    chart->setSymbol(QStringLiteral("CL"));
    EXPECT_TRUE(chart->periodLevels().isEmpty()) << "no Nasdaq levels on the crude chart";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return askedSymbols("/api/chart/levels").contains("CL") && askedSymbols("/replay/depth/episodes").contains("CL"); },
        5000));
    // The fetches crude's move made, its two among them.
    QList<QPointer<PanelDataFetcher>> crude;
    for (PanelDataFetcher* f : chart->widget()->findChildren<PanelDataFetcher*>())
        if (!before.contains(f))
            crude.append(f);
    chart->setSymbol(QStringLiteral("GC"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return poc() == 2350.2 && chart->widget()->property("_heatSeedSym").toString() == "GC@ok"; }, 5000));
    goldShown->store(true);
    // Crude's answers come back and are read.
    ASSERT_GE(crude.size(), 2);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(crude.begin(), crude.end(), [](const auto& f) { return f.isNull(); }); }, 15000));
    EXPECT_EQ(poc(), 2350.2) << "gold's levels stay";
    EXPECT_EQ(chart->widget()->property("_heatSeedSym").toString().toStdString(), "GC@ok");
}

} // namespace
