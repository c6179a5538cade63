// The Journal Board's replay buttons in the full window, where the film room is there: a
// selected trade's "▶ REPLAY" is live, says what it does instead of "Not available yet", and a
// click opens that trade's game film.
#include <QApplication>
#include <QDateTime>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <DockWidget.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "ShellWindows.h"
#include "ClosedTripsLeave.h"
#include "TerminalWorld.h"
#include "app/Subsystems.h"
#include "film/GameFilmWindow.h"
#include "journal/TradeStore.h"
#include "journal/window/JournalPeriod.h"
#include "journal/window/JournalWindow.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"

using namespace quorvane;

namespace {

class JournalBoardFilmTest : public testkit::TerminalFixture {
protected:
    testkit::ClosedTripsLeave trips;
};

// A closed one-lot round trip a few minutes old, and of the journal's today: the board opens on
// the desk's day, so just after the desk's midnight the trip starts no earlier than its day does.
qint64 roundTrip() {
    TradeStore& store = TradeStore::instance();
    QSignalSpy closed(&store, &TradeStore::tradeClosed);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 dayStart = journalDayStart(journalToday()).toMSecsSinceEpoch();
    const qint64 openMs = std::max(now - 600000, dayStart);
    const qint64 closeMs = std::max(now - 300000, openMs + 1);
    EXPECT_TRUE(store.recordFillAt(QStringLiteral("ES"), QStringLiteral("BUY"), 1, 5000, 0, QString(), 0,
                                   QStringLiteral("PAPER"), openMs, QString(), QString(), 0));
    EXPECT_TRUE(store.recordFillAt(QStringLiteral("ES"), QStringLiteral("SELL"), 1, 5004, 0, QString(), 0,
                                   QStringLiteral("PAPER"), closeMs, QString(), QString(), 0));
    return closed.isEmpty() ? 0 : closed.last().at(0).toLongLong();
}

int filmWindows() {
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        n += qobject_cast<GameFilmWindow*>(w) ? 1 : 0;
    return n;
}

} // namespace

TEST_F(JournalBoardFilmTest, ReplayOnTheBoardIsLiveAndOpensTheFilm) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.show();
    QApplication::processEvents();

    ads::CDockWidget* dock = window.openPanel(QStringLiteral("journal"));
    ASSERT_NE(dock, nullptr);
    dock->toggleView(true);
    auto* board = qobject_cast<JournalWindow*>(dock->widget());
    ASSERT_NE(board, nullptr) << "the Journal Board dock holds the journal window";
    const qint64 id = roundTrip();
    ASSERT_NE(id, 0);
    QApplication::processEvents();
    ASSERT_TRUE(board->selectTradeForTest(id));
    QApplication::processEvents();

    for (const char* name : {"replay", "editorReplay", "editorRetrade"}) {
        auto* button = board->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_NE(button->toolTip().toStdString(), "Not available yet") << name;
        EXPECT_FALSE(button->toolTip().isEmpty()) << name;
    }
    auto* replay = board->findChild<QPushButton*>(QStringLiteral("replay"));
    ASSERT_TRUE(replay->isEnabled()) << "a selected trade can be replayed";
    const int before = filmWindows();
    QTest::mouseClick(replay, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return filmWindows() > before; }, 5000)) << "REPLAY opens the trade's film";
}
