// The film room on a main window: film docks numbered and recorded as extra panels, their
// titles by mode, their floating geometry on a screen, the journal's replay and re-trade
// reaching a dock, a closed dock leaving the other's record in place, and the evaluation gym's
// run on a drill dock of its own.
#include "ShellWindows.h"
#include "film/tests/FilmTestKit.h"
#include "HttpService.h"
#include "TerminalWorld.h"
#include "film/EvalGymDialog.h"
#include "film/FilmRoom.h"
#include "film/GameFilmWindow.h"
#include "journal/gallery/EvalRun.h"
#include "selftest/FixedClock.h"
#include "shell/ToastManager.h"
#include "shell/ToastWidget.h"
#include "shell/commands/ActionTargets.h"
#include "journal/JournalWiring.h"
#include "orderflow/DomRouting.h"
#include "orderflow/LadderWidget.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/docks/ExtraPanels.h"
#include "shell/docks/PanelDocks.h"

#include <DockManager.h>
#include <DockWidget.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

class FilmRoomTest : public testkit::TerminalFixture {};

// A main window shown with the film room registered on its core.
struct FilmShell {
    AppCore core;
    bool registered;
    const std::unique_ptr<ShellHost> windowOwner;
    ShellHost& window;
    FilmShell(EngineHandle& engine, EventDispatcher& dispatcher)
        : core(&engine, &dispatcher), registered((registerFilmRoom(core), true)),
          windowOwner(testkit::makeShellWindow(&core, nullptr, true)), window(*windowOwner) {
        window.resize(1400, 900);
        window.show();
        settle();
    }
};

} // namespace

TEST(FilmDockGeometry, AFilmFloatsInsideItsScreen) {
    struct Row {
        QRect screen, window;
    };
    const Row rows[] = {{QRect(0, 0, 1920, 1080), QRect(80, 60, 1560, 940)},
                        {QRect(0, 0, 1440, 900), QRect(79, 60, 1360, 820)},
                        {QRect(1920, 0, 2560, 1440), QRect(2000, 60, 1560, 940)},
                        {QRect(0, 0, 800, 600), QRect(79, 60, 720, 520)}};
    for (const Row& r : rows)
        EXPECT_EQ(filmDockGeometry(r.screen), r.window) << r.screen.width();
}

TEST_F(FilmRoomTest, FilmDocksAreNumberedRecordedAndTitledByMode) {
    FilmShell shell(engine, dispatcher);
    ShellHost& window = shell.window;
    const int64_t from = QDateTime::currentMSecsSinceEpoch() - 3600000;
    window.openGameFilm("es", from, from + 600000, false, "film", false, 0);
    window.openGameFilm("nq", from, from + 600000, true, "drill", false, 42);
    window.openGameFilm("nq", from, from + 600000, true, "blind", true, 42);
    const QList<ExtraPanel> records = window.panelDocks()->extraPanels().records();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].kind, QStringLiteral("gameFilm"));
    EXPECT_EQ(records[0].symbol, QStringLiteral("ES"));
    EXPECT_EQ(records[1].seq, records[0].seq + 1);
    EXPECT_EQ(records[0].dock->objectName(), QStringLiteral("gameFilm#%1").arg(records[0].seq));
    EXPECT_EQ(records[0].dock->windowTitle(), QStringLiteral("Game Film · ES"));
    EXPECT_EQ(records[1].dock->windowTitle(), QStringLiteral("Sim Gym · RE-TRADE NQ"));
    EXPECT_EQ(records[2].dock->windowTitle(), QStringLiteral("Sim Gym · BLIND"));
    auto* film = qobject_cast<GameFilmWindow*>(records[0].widget);
    auto* blind = qobject_cast<GameFilmWindow*>(records[2].widget);
    ASSERT_NE(film, nullptr);
    ASSERT_NE(blind, nullptr);
    EXPECT_EQ(film->mode(), GameFilmWindow::Mode::Film);
    EXPECT_TRUE(blind->isBlind());
    EXPECT_EQ(film->symbol(), QStringLiteral("ES")) << "started on the window";
    EXPECT_EQ(film->fromMs(), from);
    // Closing the first leaves the others' records.
    ads::CDockWidget* first = records[0].dock;
    first->closeDockWidget();
    settle();
    EXPECT_EQ(window.panelDocks()->extraPanels().records().size(), 2);
    EXPECT_EQ(window.panelDocks()->extraPanels().records().first().dock, records[1].dock);
}

// A broker session streaming ES's book while a film of ES plays: the live book goes to the
// window's own ladders, never onto the film's ladder, whose replayed books it would otherwise
// replace (and hold back for seconds after every frame); nor does the broker's drop dim it.
TEST_F(FilmRoomTest, ABrokersLiveBookNeverReachesAFilmsLadder) {
    FilmShell shell(engine, dispatcher);
    ShellHost& window = shell.window;
    const int64_t from = QDateTime::currentMSecsSinceEpoch() - 3600000;
    window.openGameFilm("es", from, from + 600000, false, "film", false, 0);
    window.openGameFilm("es", from, from + 600000, true, "drill", false, 0);
    QList<LadderWidget*> filmLadders;
    for (const ExtraPanel& record : window.panelDocks()->extraPanels().records())
        if (auto* film = qobject_cast<GameFilmWindow*>(record.widget))
            filmLadders.append(film->ladder());
    ASSERT_EQ(filmLadders.size(), 2);
    LadderWidget* live = makeLadder(nullptr, &window);
    live->setSymbol(QStringLiteral("ES"));
    wireDomTrading(window, live);
    const QJsonObject book{{"bids", QJsonArray{QJsonObject{{"price", 5000.0}, {"size", 10}}}},
                           {"asks", QJsonArray{QJsonObject{{"price", 5000.25}, {"size", 10}}}}};

    EXPECT_EQ(deliverBrokerDepth(window, QStringLiteral("ESZ6"), book), 1) << "the live ladder only";
    EXPECT_EQ(live->bestBid(), 5000.0);
    EXPECT_EQ(markBrokerDepthDown(window, QStringLiteral("ESZ6")), 1);
    EXPECT_TRUE(live->bookFeedDown());
    for (LadderWidget* film : filmLadders) {
        ASSERT_EQ(film->symbol(), QStringLiteral("ES"));
        EXPECT_EQ(film->bestBid(), 0.0) << "the live book landed in the replay";
        EXPECT_FALSE(film->bookFeedDown()) << "the live feed's drop dimmed the replay";
    }
}

TEST_F(FilmRoomTest, TheEvalGymStartsItsRunOnADrillDockOrSaysThereIsNoFinishedSession) {
    FilmShell shell(engine, dispatcher);
    ShellHost& window = shell.window;
    ASSERT_TRUE(ActionTargets::of(shell.core).windowActions.contains("journal.evalGym"));
    // The dialog as the trader leaves it: the 50K preset, five sessions back from yesterday.
    QString title;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<EvalGymDialog*>(QApplication::activeModalWidget())) {
            title = dialog->windowTitle();
            dialog->accept();
        }
    });
    window.onOpenEvalGym();
    ASSERT_FALSE(title.isEmpty()) << "the dialog ran";
    const QList<ExtraPanel> records = window.panelDocks()->extraPanels().records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].dock->windowTitle(), QStringLiteral("Eval Gym · 50K · ES"));
    auto* film = qobject_cast<GameFilmWindow*>(records[0].widget);
    ASSERT_NE(film, nullptr);
    EXPECT_EQ(film->mode(), GameFilmWindow::Mode::Drill);
    ASSERT_TRUE(film->evalRun());
    EXPECT_EQ(film->evalRun()->rules.name, QStringLiteral("50K"));
    EXPECT_DOUBLE_EQ(film->evalRun()->multiplier, 50) << "ES points are 50 dollars";
    EXPECT_EQ(film->evalIndex(), 0);
    EXPECT_TRUE(film->evalBarTextForTest().startsWith("EVAL 50K · session 1 of 5 · "));
    EXPECT_FALSE(film->fromMs() == 0) << "the first window is loading";

    // While it films, its dock cannot be closed.
    ads::CDockWidget* dock = records[0].dock;
    EXPECT_TRUE(dock->features().testFlag(ads::CDockWidget::DockWidgetClosable));
    emit film->filmingChanged(true);
    EXPECT_FALSE(dock->features().testFlag(ads::CDockWidget::DockWidgetClosable));
    emit film->filmingChanged(false);
    EXPECT_TRUE(dock->features().testFlag(ads::CDockWidget::DockWidgetClosable));

    // On a Sunday, a start on Saturday has no finished session yet: a toast, no dock.
    fixedNowMsRef() = 1773000000000; // Sunday 2026-03-08 16:00 New York
    ToastManager::instance().setAnchor(&window);
    const int toastsBefore = int(ToastManager::instance().cards().size());
    // The first run is still kept, so the gym asks first; the trader starts a new one.
    std::function<void()> answer = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<EvalGymDialog*>(modal)) {
            dialog->firstSessionEdit()->setDate(QDate(2026, 3, 7));
            dialog->accept();
            return;
        }
        if (modal)
            for (QPushButton* b : modal->findChildren<QPushButton*>())
                if (b->text() == QLatin1String("Start a new one")) {
                    b->click();
                    QTimer::singleShot(0, answer);
                }
    };
    QTimer::singleShot(0, answer);
    window.onOpenEvalGym();
    fixedNowMsRef() = 0;
    EXPECT_EQ(window.panelDocks()->extraPanels().records().size(), 1);
    ASSERT_EQ(int(ToastManager::instance().cards().size()), toastsBefore + 1);
    EXPECT_TRUE(ToastManager::instance().cards().last()->findChildren<QLabel*>().size() > 0);
    bool said = false;
    for (const QLabel* l : ToastManager::instance().cards().last()->findChildren<QLabel*>())
        said = said || l->text() == QStringLiteral("No finished session from that date on - pick an earlier start.");
    EXPECT_TRUE(said);
}

// An evaluation is kept between its sessions: the finished day outlives a quit, and the Eval
// Gym offers the run again at the next session. A session cut by a quit is played again from
// its start; "Start a new one" goes to the dialog as before.
TEST_F(FilmRoomTest, AQuitBetweenOrInsideSessionsKeepsTheEvaluationsFinishedDays) {
    testkit::HttpService tape;
    ASSERT_TRUE(tape.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", tape.baseUrl().toUtf8());
    // Every stretch of every session has a few seconds of prints at its start.
    tape.setHandler("/replay/ticks", [](const testkit::HttpRequestRecord& r) {
        const int64_t from = r.queryItem("from").toLongLong();
        std::vector<filmtest::Print> prints;
        for (int i = 0; i < 50; ++i)
            prints.push_back({from + 1000 + 20 * i, 7000 + 0.25 * (i % 4), 2, i % 2 == 0});
        return testkit::HttpReply::json(filmtest::tapeJson(from, r.queryItem("to").toLongLong(), prints));
    });
    const auto filmOf = [](ShellHost& window) {
        const QList<ExtraPanel> records = window.panelDocks()->extraPanels().records();
        return records.isEmpty() ? nullptr : qobject_cast<GameFilmWindow*>(records.last().widget);
    };
    // The Eval Gym as a trader answers it: "Resume" or "Start a new one" when it asks, then the
    // dialog as it opens.
    const auto openGym = [](ShellHost& window, const char* answer) {
        QString asked;
        const std::function<void()> answerNext = [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<EvalGymDialog*>(modal)) {
                dialog->accept();
                return;
            }
            if (modal)
                for (QPushButton* b : modal->findChildren<QPushButton*>())
                    if (b->text() == QLatin1String(answer)) {
                        for (const QLabel* l : modal->findChildren<QLabel*>())
                            asked += l->text();
                        b->click();
                        QTimer::singleShot(0, answerNext);
                        return;
                    }
        };
        QTimer::singleShot(0, answerNext);
        window.onOpenEvalGym();
        return asked;
    };
    const auto endSessionChip = [](GameFilmWindow& film) -> QPushButton* {
        for (QPushButton* b : film.findChildren<QPushButton*>())
            if (b->text() == QLatin1String("END SESSION"))
                return b;
        return nullptr;
    };
    QString firstDay;
    {
        FilmShell shell(engine, dispatcher);
        EXPECT_TRUE(openGym(shell.window, "Resume").isEmpty()) << "nothing to resume yet";
        GameFilmWindow* film = filmOf(shell.window);
        ASSERT_TRUE(film && film->evalRun());
        ASSERT_TRUE(filmtest::pumpUntil([&] { return film->evalSessionOpen(); }, 15000));
        QPushButton* end = endSessionChip(*film);
        ASSERT_TRUE(end);
        end->click();
        ASSERT_EQ(film->evalRun()->days.size(), 1);
        firstDay = film->evalRun()->days.first().label;
        // The next day loads, and the terminal quits in its middle.
        film->startEvalSession(1);
        ASSERT_TRUE(filmtest::pumpUntil([&] { return film->evalSessionOpen(); }, 15000));
        EXPECT_EQ(film->evalRun()->session, 2);
    }
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        FilmShell shell(engine, dispatcher);
        const QString asked = openGym(shell.window, "Resume");
        EXPECT_TRUE(asked.contains("Resume the evaluation 50K on ES at session 2 of 5?")) << asked.toStdString();
        GameFilmWindow* film = filmOf(shell.window);
        ASSERT_TRUE(film && film->evalRun());
        const EvalRun& run = *film->evalRun();
        ASSERT_EQ(run.days.size(), 1) << "the finished day came back";
        EXPECT_EQ(run.days.first().label, firstDay);
        EXPECT_EQ(run.session, 1) << "the cut session does not count";
        EXPECT_EQ(film->evalIndex(), 1);
        ASSERT_TRUE(filmtest::pumpUntil([&] { return film->evalSessionOpen(); }, 15000));
        EXPECT_EQ(run.session, 2);
        EXPECT_TRUE(film->evalBarTextForTest().startsWith("EVAL 50K · session 2 of 5 · "))
            << film->evalBarTextForTest().toStdString();
        EXPECT_TRUE(film->evalReportText().contains(" 1  " + firstDay + "  ")) << film->evalReportText().toStdString();
    }
    // "Start a new one" opens the dialog, whose run starts from its first session.
    FilmShell shell(engine, dispatcher);
    openGym(shell.window, "Start a new one");
    GameFilmWindow* film = filmOf(shell.window);
    ASSERT_TRUE(film && film->evalRun());
    EXPECT_TRUE(film->evalRun()->days.isEmpty());
    EXPECT_EQ(film->evalIndex(), 0);
}
