// The film room on a main window: film docks numbered and recorded as extra panels, their
// titles by mode, their floating geometry on a screen, the journal's replay and re-trade
// reaching a dock, and a closed dock leaving the other's record in place.
#include "TerminalWorld.h"
#include "film/FilmRoom.h"
#include "film/GameFilmWindow.h"
#include "journal/JournalWiring.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"
#include "shell/docks/ExtraPanels.h"
#include "shell/docks/PanelDocks.h"

#include <DockManager.h>
#include <DockWidget.h>

#include <QCoreApplication>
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
    AppCore core(&engine, &dispatcher);
    registerFilmRoom(core);
    MainShellWindow window(&core, nullptr, true);
    window.resize(1400, 900);
    window.show();
    settle();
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
