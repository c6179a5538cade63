// The squawk in the window: the call-out log's table (newest first, echoes kept once, New York
// time, the session colour), a click pointing the window at the call, the squawk chip, and
// session marks reaching the log through the window's announcer.
#include "voicedesk/SquawkWiring.h"

#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "CrosshairProbe.h"
#include "MachineClock.h"
#include "ShellWindows.h"
#include "KeptPictures.h"
#include "TerminalWorld.h"
#include "TraderChoices.h"
#include "core/Theme.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/clocks/SessionTick.h"
#include "voice/CalloutLog.h"
#include "voice/SoundEngine.h"
#include "voice/SquawkEngine.h"
#include "voicedesk/CalloutLogWindow.h"
#include "voicedesk/SoundWiring.h"

using namespace quorvane;

namespace {

class SquawkWiringTest : public testkit::TerminalFixture {};

} // namespace

// The machine's clock stepped between two call-outs of one line: whether the second is an echo
// of the first is how long after it came, on the steady clock. Set back an hour, the wall clock
// had read every repeat of the newest line for an hour as an echo and left it out of the log; set
// forward, an echo a moment later was logged as a new call.
TEST(CalloutLogWindowTest, AClockStepNeitherHidesARepeatNorLogsAnEcho) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine's clock cannot be stepped for one program here";
    struct Case {
        const char* name;
        int64_t stepMs;
        int64_t afterMs; // on the steady clock
        int logged;
    };
    const Case cases[] = {
        {"set back an hour, 2 s later", -3600000, 2000, 2},
        {"set forward an hour, a moment later", 3600000, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalloutLog log;
        int64_t steady = 5'000'000;
        log.setSteadyClockForTest([&steady] { return steady; });
        log.record("watch", "ES", 6512.25, "the S and P crossed above the call wall.");
        const testkit::MachineClockStep step(c.stepMs);
        steady += c.afterMs;
        log.record("watch", "ES", 6512.5, "the S and P crossed above the call wall.");
        EXPECT_EQ(log.count(), c.logged);
    }
}

TEST(CalloutLogWindowTest, NewestFirstEchoesOnceAndCappedAt500) {
    testkit::Sandbox sandbox;
    CalloutLog log;
    qint64 now = 1'760'000'000'000;
    log.setClockForTest([&now] { return now; });
    CalloutLogWindow window(nullptr, &log);
    window.resize(600, 300);
    EXPECT_EQ(window.rowCountForTest(), 0);
    {
        // The empty state is written over the table.
        const QImage empty = window.grab().toImage();
        testkit::keepPicture(empty, QStringLiteral("calloutlog-empty.png"));
        int ink = 0;
        for (int y = 120; y < 200; ++y)
            for (int x = 150; x < 450; ++x)
                ink += empty.pixelColor(x, y).lightness() > 60 ? 1 : 0;
        EXPECT_GT(ink, 50) << "NOTHING CALLED YET THIS SESSION";
    }
    EXPECT_EQ(window.countTextForTest(), "0 calls");
    EXPECT_TRUE(window.emptyStateShownForTest());

    QSignalSpy appended(&log, &CalloutLog::appended);
    log.record("watch", "ES", 6512.25, "the S and P crossed above the call wall.");
    now += 1999;
    log.record("watch", "ES", 6512.5, "the S and P crossed above the call wall.");
    EXPECT_EQ(window.rowCountForTest(), 1);
    EXPECT_EQ(appended.count(), 1) << "the echo raises no signal";
    EXPECT_EQ(window.countTextForTest(), "1 call");
    EXPECT_FALSE(window.emptyStateShownForTest());
    log.record("watch", "NQ", 23110, "the Nasdaq crossed below the put wall.");
    EXPECT_EQ(window.rowCountForTest(), 2);
    EXPECT_TRUE(window.lineAtForTest(0).contains("Nasdaq"));
    EXPECT_EQ(window.countTextForTest(), "2 calls");
    now += 2000;
    log.record("watch", "NQ", 23110, "the Nasdaq crossed below the put wall.");
    EXPECT_EQ(window.rowCountForTest(), 3) << "the same line later than 1999 ms is a new call";
    EXPECT_TRUE(window.lineAtForTest(99).isEmpty());

    log.record("session", " es ", -4, "  Lunch.  ");
    log.record("desk", "", std::nan(""), "   ");
    EXPECT_EQ(log.at(log.count() - 1).symbol, "ES");
    EXPECT_EQ(log.at(log.count() - 1).line, "Lunch.");
    EXPECT_EQ(log.at(log.count() - 1).price, 0.0);
    QAbstractItemModel* model = window.tableForTest()->model();
    EXPECT_EQ(model->index(0, 2).data().toString(), "");
    EXPECT_EQ(model->index(0, 3).data(Qt::ForegroundRole).value<QColor>(), kTextMuted) << "a session mark is muted";
    EXPECT_EQ(model->index(1, 3).data(Qt::ForegroundRole).value<QColor>(), kTextPrimary);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Time ET");
    log.record("watch", "ZN", 0.75, "Bonds bid.");
    EXPECT_EQ(model->index(0, 2).data().toString(), "0.7500");
    EXPECT_EQ(model->index(2, 2).data().toString(), "23110.00");

    // New York time whatever the machine's zone.
    now = QDateTime(QDate(2026, 3, 4), QTime(13, 5, 9), QTimeZone("America/New_York")).toMSecsSinceEpoch();
    log.record("watch", "GC", 3308.1, "Gold through the high.");
    EXPECT_EQ(model->index(0, 0).data().toString(), "13:05:09");

    // A click asks for the charts at that call.
    QSignalSpy jump(&window, &CalloutLogWindow::jumpRequested);
    emit window.tableForTest()->clicked(model->index(0, 1));
    ASSERT_EQ(jump.count(), 1);
    EXPECT_EQ(jump.at(0).at(0).toString(), "GC");
    EXPECT_EQ(jump.at(0).at(1).toLongLong(), now);

    for (int i = 0; i < 501; ++i) {
        now += 1;
        log.record("watch", "ES", 1, QStringLiteral("line %1").arg(i));
    }
    EXPECT_EQ(window.rowCountForTest(), 500);
    EXPECT_EQ(window.lineAtForTest(0), "line 500");
    EXPECT_EQ(window.lineAtForTest(499), "line 1");
}

TEST_F(SquawkWiringTest, ChipMarksCatalogPanelAndJump) {
    AppCore core(&engine, &dispatcher);
    registerSound(core);
    registerSquawk(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    SquawkEngine* squawk = SquawkEngine::instance();
    // The trader turns the callouts off: Preferences ▸ Voice, then OK.
    ASSERT_TRUE(testkit::choosePreference(&window, QStringLiteral("Voice"), "squawkEnabled", false));
    squawk->reloadConfig();

    auto* chip = window.statusBar()->findChild<QPushButton*>(QStringLiteral("squawkChip"));
    ASSERT_NE(chip, nullptr);
    SoundDesk::of(window)->syncSquawkChip();
    EXPECT_EQ(chip->text(), "○ Squawk");
    chip->click();
    EXPECT_TRUE(squawk->enabled());
    EXPECT_EQ(chip->text(), "● Squawk");
    EXPECT_EQ(squawk->personaLineForTest(), "Squawk online. Fills, stops and alert breaks are spoken.");
    EXPECT_TRUE(SoundEngine::instance().marketTickerEnabled()) << "the tape follows the squawk";
    chip->click();
    EXPECT_FALSE(squawk->enabled());
    EXPECT_EQ(chip->text(), "○ Squawk");
    EXPECT_FALSE(SoundEngine::instance().marketTickerEnabled());

    // A session mark of the clock reaches the log through the squawk, spoken or not.
    CalloutLog* log = CalloutLog::instance();
    const int before = log->count();
    clocks::announceSessionMark(QStringLiteral("NOT_A_MARK"), QStringLiteral("Bell in five."));
    ASSERT_EQ(log->count(), before + 1);
    EXPECT_EQ(log->at(log->count() - 1).kind, "session");
    EXPECT_EQ(log->at(log->count() - 1).line, "Bell in five.");

    const CatalogPanelBuilder* build = core.dockBuilders().findCatalogPanel(QStringLiteral("calloutLog"));
    ASSERT_NE(build, nullptr);
    std::unique_ptr<QWidget> panel((*build)(core, nullptr));
    auto* calls = qobject_cast<CalloutLogWindow*>(panel.get());
    ASSERT_NE(calls, nullptr);
    EXPECT_EQ(calls->lineAtForTest(0), "Bell in five.");

    auto* chart = new CrosshairProbe(&window);
    jumpToCallout(window, QStringLiteral("NQ"), 1234567);
    EXPECT_EQ(chart->at, 1234567);
    ASSERT_NE(window.symbolBus(), nullptr);
    EXPECT_EQ(window.symbolBus()->symbol(), "NQ");
    jumpToCallout(window, QString(), 42);
    EXPECT_EQ(window.symbolBus()->symbol(), "NQ") << "a market-wide call keeps the symbol";
    EXPECT_EQ(chart->at, 42);
    clocks::setSessionMarkAnnouncer({});

    // The welcome of this start: switched off it asks for nothing; on an English desk a clip that
    // does not play (a headless run) falls back to the boot voice.
    QSettings().setValue(QStringLiteral("voice/boot_greeting"), false);
    EXPECT_TRUE(playWelcomeClip(QDateTime::currentMSecsSinceEpoch(), false).isEmpty());
    QSettings().setValue(QStringLiteral("voice/boot_greeting"), true);
    const int fallbacks = SoundEngine::instance().clipRequestCount(QStringLiteral("voice/01-online.mp3"));
    EXPECT_EQ(playWelcomeClip(QDateTime::currentMSecsSinceEpoch(), false), QStringLiteral("voice/01-online.mp3"));
    EXPECT_EQ(SoundEngine::instance().clipRequestCount(QStringLiteral("voice/01-online.mp3")), fallbacks + 1);
}
