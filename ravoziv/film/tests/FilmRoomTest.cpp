// The film room on a main window: film docks numbered and recorded as extra panels, their
// titles by mode, their floating geometry on a screen, the journal's replay and re-trade
// reaching a dock, a closed dock leaving the other's record in place, and the evaluation gym's
// run on a drill dock of its own.
#include "ShellWindows.h"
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
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/docks/ExtraPanels.h"
#include "shell/docks/PanelDocks.h"

#include <DockManager.h>
#include <DockWidget.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QTimer>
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
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<EvalGymDialog*>(QApplication::activeModalWidget())) {
            dialog->firstSessionEdit()->setDate(QDate(2026, 3, 7));
            dialog->accept();
        }
    });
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
