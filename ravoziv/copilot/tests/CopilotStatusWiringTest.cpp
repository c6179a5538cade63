// The co-pilot in the whole terminal's status bar: the Veylor tile says whether she is on watch
// and its menu mutes her or brings her back; the SHIP key lights on her answers and the BRIEF
// key on the squawk's session marks; a dictation review follows a trade the journal renumbers.
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSettings>

#include <gtest/gtest.h>

#include "CopilotKit.h"
#include "copilot/CopilotStatusWiring.h"
#include "journal/TradeStore.h"
#include "journal/gallery/JournalDictationDialog.h"
#include "shell/TurretStrip.h"
#include "voice/VoiceAssistant.h"
#include "voicedesk/VoiceDesk.h"

using namespace quorvane;
using namespace quorvane::copilotkit;

namespace {

// Drives three pieces of co-pilot wiring through the whole window and reads the results off the
// widgets: the tile against the squawk's enabled flag, two strip keys' tooltips against an answer
// and a session mark, and the open dictation's target against the trade store's signal. The squawk
// and the trade store are process-wide instances, so the switch is put back and the recorded trade
// removed at the end of the test that changed them.
class CopilotStatusWiringTest : public CopilotFixture {};

// The first match in menu order wins, and only the start of the text is compared, so whatever
// follows the prefix goes unchecked. Gives null when no action fits.
QAction* copilotMenuAction(QMenu* menu, const QString& startsWith) {
    for (QAction* a : menu->actions())
        if (a->text().startsWith(startsWith))
            return a;
    return nullptr;
}

} // namespace

TEST_F(CopilotStatusWiringTest, TheTileSaysWhetherSheIsOnWatchAndItsMenuSwitchesHer) {
    const bool wasEnabled = squawk->enabled();
    // Muted before the window is built, so the tile's first text has to come from the engine's
    // state at that moment and not from a later change.
    squawk->setEnabled(false);
    makeWindow();
    QPushButton* tile = window->veylorTile();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->text(), QStringLiteral("○ Veylor"));
    EXPECT_TRUE(tile->toolTip().contains(QStringLiteral("muted"))) << tile->toolTip().toStdString();
    EXPECT_EQ(tile->contextMenuPolicy(), Qt::CustomContextMenu);

    QMenu* menu = veylorTileMenu(*window, *tile);
    QAction* watch = copilotMenuAction(menu, QStringLiteral("On watch"));
    ASSERT_NE(watch, nullptr);
    EXPECT_TRUE(watch->isCheckable());
    EXPECT_FALSE(watch->isChecked());
    ASSERT_NE(copilotMenuAction(menu, QStringLiteral("Ask Veylor")), nullptr);
    watch->trigger();
    EXPECT_TRUE(squawk->enabled());
    EXPECT_EQ(tile->text(), QStringLiteral("● Veylor"));
    EXPECT_TRUE(tile->toolTip().contains(QStringLiteral("on watch"))) << tile->toolTip().toStdString();
    delete menu;

    // The caller deletes each menu, and a fresh one has to read the squawk again: its check mark
    // now stands because the first menu switched her on.
    menu = veylorTileMenu(*window, *tile);
    watch = copilotMenuAction(menu, QStringLiteral("On watch"));
    EXPECT_TRUE(watch->isChecked());
    watch->trigger();
    EXPECT_FALSE(squawk->enabled());
    EXPECT_EQ(tile->text(), QStringLiteral("○ Veylor"));
    delete menu;

    // A click asks her: the chat window opens.
    EXPECT_EQ(copilot->chatWindow(), nullptr);
    tile->click();
    ASSERT_NE(copilot->chatWindow(), nullptr);
    EXPECT_TRUE(copilot->chatWindow()->isVisible());
    squawk->setEnabled(wasEnabled);
}

TEST_F(CopilotStatusWiringTest, ShipAndBriefKeysLightOnWhatReallyHappened) {
    makeWindow();
    TurretStrip* strip = window->turretStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->tooltipFor(TurretStrip::Ship).contains(QStringLiteral("Nothing has come through")));
    EXPECT_TRUE(strip->tooltipFor(TurretStrip::Brief).contains(QStringLiteral("Nothing has come through")));

    VoiceDesk* desk = VoiceDesk::of(*window);
    ASSERT_NE(desk, nullptr);
    ASSERT_NE(desk->assistant(), nullptr);
    const QString answer = QStringLiteral("ES is up half a percent, holding above the overnight high of the session.");
    emit desk->assistant()->answerReady(answer);
    // Read with no turn of the event loop after the emit, so the answer must have reached the
    // strip by the time the emit returns.
    const QString ship = strip->tooltipFor(TurretStrip::Ship);
    // The answer has 73 characters; the tooltip keeps 69 and adds three dots, so it ends in "the
    // sess...".
    EXPECT_TRUE(ship.contains(answer.left(69) + QStringLiteral("..."))) << ship.toStdString();
    EXPECT_FALSE(ship.contains(QStringLiteral("Nothing has come through")));

    squawk->announceSessionMark(QStringLiteral("GLOBEX_OPEN"), QStringLiteral("Globex open."));
    const QString brief = strip->tooltipFor(TurretStrip::Brief);
    EXPECT_TRUE(brief.contains(QStringLiteral("GLOBEX_OPEN"))) << brief.toStdString();
}

TEST_F(CopilotStatusWiringTest, AnOpenReviewFollowsARenumberedTrade) {
    makeWindow();
    TradeStore& store = TradeStore::instance();
    // The co-pilot's clock reads this field on each call, so the fill below is one minute old to
    // her.
    now = QDateTime::currentMSecsSinceEpoch();
    const QString key = QStringLiteral("RENUM-%1").arg(now);
    store.recordFillAt(QStringLiteral("RENUM"), "BUY", 1, 100, 0, QString(), 0, QStringLiteral("LIVE"), now - 60000,
                       QString(), key, 0, QString());
    qint64 id = 0;
    for (const RoundTripTrade& t : store.trades(TradeFilter()))
        if (t.symbol == QLatin1String("RENUM"))
            id = t.id;
    ASSERT_NE(id, 0);
    copilot->openJournalDictation(QStringLiteral("scaled in too early"), false);
    // No trade id was passed in: the co-pilot picked this target from the journal herself.
    ASSERT_EQ(copilot->dictationTarget(), id);

    emit store.tradeIdChanged(id + 700, id + 800);
    EXPECT_EQ(copilot->dictationTarget(), id) << "another trade's new number changes nothing";
    emit store.tradeIdChanged(id, id + 900);
    EXPECT_EQ(copilot->dictationTarget(), id + 900);
    copilot->dictationDialog()->close();
    // Only the signal was sent, so the store's row still has its first id and is removed under it,
    // not under id + 900.
    store.removeTrade(id);
}
