// Voice commands through the whole terminal, offscreen: a final transcript of "open NQ dom" from
// the recogniser opens the depth ladder on NQ and the co-pilot's voice says so; a detached request
// floats the ladder; arming the ladder takes hands-free listening off, and a trade command said
// from the held key runs only while it is armed, a trade on the focused ladder only on the ladder
// its yes was asked about.
#include <QApplication>
#include <QMouseEvent>
#include <QSettings>
#include <QTest>

#include <DockManager.h>
#include <DockWidget.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "Deadlines.h"
#include "RecordingVoice.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TraderChoices.h"
#include "app/Subsystems.h"
#include "core/MessageLog.h"
#include "orderflow/LadderWidget.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/commands/ActionTargets.h"
#include "shell/commands/CommandRegistry.h"
#include "voice/AsrEngine.h"
#include "voice/SquawkEngine.h"
#include "voice/TranscriptRouter.h"
#include "voice/TtsVoice.h"
#include "voice/VoiceEngine.h"
#include "voice/WakeWord.h"
#include "voicedesk/VoiceDesk.h"

// Failures show the text, not its bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace quorvane;

namespace {

class VoiceEndToEndTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        squawk = SquawkEngine::instance();
        voice = new testkit::RecordingVoice;
        squawk->setVoice(voice);
        squawk->setClockForTest([this] { return now; });
    }
    void TearDown() override {
        terminalWindow.reset();
        terminalCore.reset();
        squawk->setVoice(nullptr);
        squawk->setClockForTest({});
    }
    void hear(VoiceDesk& desk, const QString& text) {
        desk.asr()->feedHelperBytesForTest(
            helperframe::encode(AsrEngine::kMagic, AsrEngine::Final, desk.asr()->utteranceId(), text.toUtf8()));
        QCoreApplication::processEvents();
        for (int i = 0; i < 10 && squawk->pumpArmedInForTest() >= 0; ++i) {
            now += squawk->pumpArmedInForTest();
            squawk->pumpForTest();
        }
    }
    // A click on the ladder's ARM switch, where the ladder lays it out now.
    static void clickArm(LadderWidget* ladder) {
        const QPointF arm = ladder->hitRect(DomLadderTypes::Hit::Arm).center();
        QMouseEvent press(QEvent::MouseButtonPress, arm, ladder->mapToGlobal(arm), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, arm, ladder->mapToGlobal(arm), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(ladder, &press);
        QApplication::sendEvent(ladder, &release);
    }
    // The trader arms the ladder at a ladder's size: the switch is laid out with its first frame
    // there.
    static bool arm(LadderWidget* ladder) {
        ladder->resize(520, 700);
        if (!QTest::qWaitFor([ladder] { return !ladder->hitRect(DomLadderTypes::Hit::Arm).isEmpty(); },
                             testkit::kMustHappenMs))
            return false;
        clickArm(ladder);
        return ladder->armed();
    }
    static bool toldWhyNotSent() {
        for (const MessageLog::Entry& e : MessageLog::instance().entries())
            if (e.text.contains("\"Trade: Buy MARKET (focused ladder)\" not done — the ladder it was asked about is "
                                "no longer the focused one on ES. Say it again."))
                return true;
        return false;
    }
    static LadderWidget* primaryLadder(ShellHost& window) {
        for (ads::CDockWidget* d : window.dockManager()->dockWidgetsMap())
            if (auto* ladder = qobject_cast<LadderWidget*>(d->widget()); ladder && !d->isClosed())
                return ladder;
        return nullptr;
    }
    // The whole terminal's window at the size it opens, shown and the active window.
    ShellHost* openTerminal() {
        terminalCore = std::make_unique<AppCore>(&engine, &dispatcher);
        installSubsystems(*terminalCore);
        terminalWindow = testkit::makeShellWindow(terminalCore.get(), nullptr, false);
        terminalWindow->resize(1400, 900);
        terminalWindow->show();
        terminalWindow->activateWindow();
        return QTest::qWaitForWindowActive(terminalWindow.get(), testkit::kMustHappenMs) ? terminalWindow.get()
                                                                                         : nullptr;
    }
    SquawkEngine* squawk = nullptr;
    testkit::RecordingVoice* voice = nullptr;
    qint64 now = 1'800'000'000'000;
    std::unique_ptr<AppCore> terminalCore;
    std::unique_ptr<ShellHost> terminalWindow;
};

} // namespace

TEST_F(VoiceEndToEndTest, OpenNqDomOpensTheLadderOnNqAndSaysSo) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.resize(1400, 900);
    window.show();
    VoiceDesk* desk = VoiceDesk::of(window);
    ASSERT_NE(desk, nullptr);
    window.symbolBus()->setSymbol("ES");

    hear(*desk, "open NQ dom");
    EXPECT_EQ(window.symbolBus()->symbol(), "NQ");
    ads::CDockWidget* dock = nullptr;
    for (ads::CDockWidget* d : window.dockManager()->dockWidgetsMap())
        if (d->widget() && d->widget()->findChild<LadderWidget*>(QString(), Qt::FindDirectChildrenOnly) == nullptr &&
            qobject_cast<LadderWidget*>(d->widget()))
            dock = d;
    ASSERT_NE(dock, nullptr) << "the depth ladder's dock";
    EXPECT_FALSE(dock->isClosed());
    auto* ladder = qobject_cast<LadderWidget*>(dock->widget());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ladder->symbol() == QLatin1String("NQ"); }, 3000))
        << ladder->symbol().toStdString();
    ASSERT_FALSE(voice->said.isEmpty());
    EXPECT_EQ(voice->said.last(), "Opening the depth ladder on NQ");

    hear(*desk, "open dom detached");
    EXPECT_TRUE(QTest::qWaitFor([&] { return dock->isFloating(); }, 3000)) << "popped out of the window";
    EXPECT_EQ(voice->said.last(), "Opening the depth ladder");

    // Arming the ladder takes hands-free listening off; a trade command from the held key runs.
    ASSERT_FALSE(desk->wakeWord()->ladderArmed());
    ladder->resize(520, 700);
    clickArm(ladder);
    ASSERT_TRUE(ladder->armed());
    EXPECT_TRUE(desk->wakeWord()->ladderArmed()) << "the ladder's arming reached the wake word";
    // The trader lets trades be spoken: Preferences ▸ Voice, then OK.
    ASSERT_TRUE(testkit::choosePreference(&window, QStringLiteral("Voice"), "voiceTradeVerbs", true));
    MessageLog::instance().clear();
    voice->said.clear();
    hear(*desk, "flatten all positions");
    EXPECT_EQ(desk->awaitingYes(), "flatten all positions") << "a trade waits for its yes";
    hear(*desk, "yes");
    EXPECT_TRUE(desk->awaitingYes().isEmpty());
    for (const MessageLog::Entry& e : MessageLog::instance().entries())
        EXPECT_FALSE(e.text.contains("ignored")) << e.text.toStdString();
    EXPECT_TRUE(voice->said.isEmpty() || !voice->said.last().startsWith("Opening")) << "no confirmation for a trade";
    // A trade command by the one trade rule, not by its prefix: it runs with the ladder armed and
    // is not confirmed aloud.
    int killed = 0;
    CommandRegistry::instance().registerCommand(
        {"desk.flattenEverything", "Desk: Kill Everything", "Desk", "", [&] { ++killed; }});
    voice->said.clear();
    desk->executeCommand("desk.flattenEverything", {{"action", "exec"}, {"detached", false}});
    EXPECT_EQ(killed, 0) << "not before the yes";
    hear(*desk, "yes");
    voice->said.clear();
    for (int i = 0; i < 10 && squawk->pumpArmedInForTest() >= 0; ++i) {
        now += squawk->pumpArmedInForTest();
        squawk->pumpForTest();
    }
    EXPECT_EQ(killed, 1);
    EXPECT_TRUE(voice->said.isEmpty()) << "a trade command is never confirmed aloud";
    // Where the switch is now: the ladder lays itself out again as its book and builds arrive (the
    // floating dock lays it out at its own width), and the chip moves with the header.
    clickArm(ladder);
    ASSERT_FALSE(ladder->armed());
    desk->executeCommand("desk.flattenEverything", {{"action", "exec"}, {"detached", false}});
    EXPECT_EQ(killed, 1) << "and not at all without the armed ladder";
    CommandRegistry::instance().unregister("desk.flattenEverything");
    EXPECT_FALSE(desk->wakeWord()->ladderArmed());
    hear(*desk, "flatten all positions");
    bool refused = false;
    for (const MessageLog::Entry& e : MessageLog::instance().entries())
        refused =
            refused ||
            e.text.contains("\"Trade: FLATTEN ALL positions (emergency close)\" ignored — ARM a DOM ladder first.");
    EXPECT_TRUE(refused);
}

// A sentence about the market that names no panel is the co-pilot's, never a panel's: the
// terminal's whole phrase table (every menu entry's aliases included) places none of these.
TEST_F(VoiceEndToEndTest, QuestionsAboutTheMarketAreNotPlacedOnAPanel) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    VoiceDesk* desk = VoiceDesk::of(window);
    ASSERT_NE(desk, nullptr);
    for (const char* line :
         {"where's the call wall on ES", "am I long", "where is the put wall on NQ", "what's the gamma flip on SPX"}) {
        const TranscriptRouteResult r = desk->router()->resolve(QString::fromUtf8(line));
        EXPECT_FALSE(r.matched) << line << " went to " << r.commandId.toStdString() << " by ["
                                << r.matchedPhrase.toStdString() << "]";
    }
    const TranscriptRouteResult open = desk->router()->resolve(QStringLiteral("open NQ dom"));
    EXPECT_TRUE(open.matched);
    EXPECT_EQ(open.commandId, "view.panel.domV2");
}

// The terminal's whole phrase table, every command and panel of it with the symbols of the desk:
// each phrase names one command, so none is lost behind another that says the same.
TEST_F(VoiceEndToEndTest, EveryPhraseOfTheWholeTerminalNamesOneCommand) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    VoiceDesk* desk = VoiceDesk::of(window);
    ASSERT_NE(desk, nullptr);
    VoiceEngine* phrases = desk->voiceEngine();
    phrases->ensurePhraseTableBuilt();
    EXPECT_GT(phrases->phraseTable().size(), 1000);
    EXPECT_TRUE(phrases->collisions().isEmpty())
        << phrases->collisions().size() << " collisions: " << phrases->collisions().join("\n").toStdString();
}

// A command that loses a trader's work never runs from one utterance: "file quit" (what "stop it"
// was heard as) asks for a yes and quits nothing; anything but a yes, or the end of the wait,
// drops it; a panel closes only after the yes.
TEST_F(VoiceEndToEndTest, ADestructiveCommandWaitsForItsYes) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.resize(1400, 900);
    window.show();
    VoiceDesk* desk = VoiceDesk::of(window);
    ASSERT_NE(desk, nullptr);
    QStringList ran;
    QObject::connect(&CommandRegistry::instance(), &CommandRegistry::commandExecuted, &window,
                     [&ran](const QString& id) { ran << id; });

    hear(*desk, "file quit");
    EXPECT_EQ(desk->awaitingYes(), "quit");
    ASSERT_FALSE(voice->said.isEmpty());
    EXPECT_EQ(voice->said.last(), "Say yes to quit.");
    hear(*desk, "stop it");
    EXPECT_TRUE(desk->awaitingYes().isEmpty()) << "another line drops the wait";
    hear(*desk, "yes");
    EXPECT_FALSE(ran.contains("file.quit"));
    EXPECT_TRUE(window.isVisible());

    hear(*desk, "open watchlist");
    EXPECT_TRUE(desk->awaitingYes().isEmpty()) << "opening loses nothing";
    hear(*desk, "close watchlist");
    EXPECT_EQ(desk->awaitingYes(), "close the watchlist");
    desk->endYesWaitForTest();
    EXPECT_TRUE(desk->awaitingYes().isEmpty());
    hear(*desk, "yes");
    hear(*desk, "close watchlist");
    hear(*desk, "yes");
    EXPECT_EQ(voice->said.last(), "Closing the watchlist");
}

// A request with a word the recogniser hears for another ("dollar" comes back for "dom") asks for
// its yes about the request the phrase table holds: "open NQ dollar" names the dollar panel only
// by scoring, while "open NQ dom" is the ladder's own phrase, so the trader is asked about the NQ
// ladder and the yes opens it; a no drops it. Where both readings are the table's own ("bonds" and
// "pound" are both symbols), the words as heard are asked about. The ladder's own request runs at
// once.
TEST_F(VoiceEndToEndTest, ARequestThatSoundsLikeAnotherWaitsForItsYes) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.resize(1400, 900);
    window.show();
    VoiceDesk* desk = VoiceDesk::of(window);
    ASSERT_NE(desk, nullptr);
    QStringList ran;
    QObject::connect(&CommandRegistry::instance(), &CommandRegistry::commandExecuted, &window,
                     [&ran](const QString& id) { ran << id; });

    hear(*desk, "open NQ dollar");
    EXPECT_EQ(desk->awaitingYes(), "open dom on NQ");
    ASSERT_FALSE(voice->said.isEmpty());
    EXPECT_EQ(voice->said.last(), "Say yes to open dom on NQ.");
    EXPECT_FALSE(ran.contains("view.panel.domV2")) << "not before the yes";
    hear(*desk, "yes");
    EXPECT_TRUE(desk->awaitingYes().isEmpty());
    EXPECT_TRUE(ran.contains("view.panel.domV2"));
    EXPECT_FALSE(ran.contains("view.panel.dollarIndexAff"));
    EXPECT_EQ(window.symbolBus()->symbol(), "NQ");

    hear(*desk, "open ES dollar");
    EXPECT_EQ(desk->awaitingYes(), "open dom on ES");
    hear(*desk, "no");
    EXPECT_EQ(ran.count("view.panel.domV2"), 1) << "a no drops it";
    EXPECT_EQ(window.symbolBus()->symbol(), "NQ");

    hear(*desk, "open bonds chart");
    EXPECT_EQ(desk->awaitingYes(), "open chart on ZB") << "both readings are the table's: the one heard";
    hear(*desk, "no");
    EXPECT_EQ(window.symbolBus()->symbol(), "NQ");

    hear(*desk, "open ES dom");
    EXPECT_TRUE(desk->awaitingYes().isEmpty()) << "the ladder's own request";
    EXPECT_EQ(window.symbolBus()->symbol(), "ES");
}

// A trade on the focused ladder waits for its yes, and the yes sends it to the ladder the trader
// was asked about: with an armed ES ladder and an armed NQ ladder, "buy market" on the ES one asks
// "Say yes to buy market on ES."; a click on the NQ ladder before the yes sends nothing and says
// why. The yes with the ES ladder still in focus buys ES.
TEST_F(VoiceEndToEndTest, AFocusedLadderTradeRunsOnlyOnTheLadderItWasAskedAbout) {
    ShellHost* shown = openTerminal();
    ASSERT_NE(shown, nullptr);
    ShellHost& window = *shown;
    AppCore& core = *terminalCore;
    VoiceDesk* desk = VoiceDesk::of(window);
    ASSERT_NE(desk, nullptr);
    // The NQ ladder is another ladder of the desk (DOM ▸ Add another), the window's own shows ES.
    hear(*desk, "open NQ dom");
    LadderWidget* es = primaryLadder(window);
    ASSERT_NE(es, nullptr);
    ASSERT_TRUE(ActionTargets::of(core).windowActions.contains("panel.dom.addAnother"));
    ActionTargets::of(core).windowActions.value("panel.dom.addAnother")(window);
    LadderWidget* nq = nullptr;
    for (LadderWidget* l : window.findChildren<LadderWidget*>())
        if (l != es)
            nq = l;
    ASSERT_NE(nq, nullptr) << "the second ladder";
    hear(*desk, "open ES dom");
    ASSERT_TRUE(QTest::qWaitFor([&] { return es->symbol() == QLatin1String("ES"); }, testkit::kMustHappenMs));
    ASSERT_EQ(nq->symbol(), QStringLiteral("NQ"));
    // The NQ ladder floats beside the window, at a ladder's width.
    ads::CDockWidget* nqDock = nullptr;
    for (QWidget* p = nq->parentWidget(); p && !nqDock; p = p->parentWidget())
        nqDock = qobject_cast<ads::CDockWidget*>(p);
    ASSERT_NE(nqDock, nullptr);
    nqDock->setFloating();
    if (QWidget* floating = nqDock->window(); floating != &window)
        floating->resize(560, 760);
    for (LadderWidget* l : {es, nq})
        ASSERT_TRUE(arm(l)) << l->symbol().toStdString();
    ASSERT_TRUE(testkit::choosePreference(&window, QStringLiteral("Voice"), "voiceTradeVerbs", true));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, testkit::kMustHappenMs));
    // A click on a ladder: its window comes to the front and the ladder takes the focus.
    const auto focus = [](LadderWidget* l) {
        l->window()->activateWindow();
        l->setFocus();
        return QTest::qWaitFor([l] { return l->hasFocus(); }, testkit::kMustHappenMs);
    };
    ASSERT_TRUE(focus(es));
    QStringList bought;
    for (LadderWidget* l : {es, nq})
        QObject::connect(l, &LadderWidget::marketOrderRequested, &window,
                         [&bought](const QString& symbol, bool buy) { bought << (buy ? "buy " : "sell ") + symbol; });

    voice->said.clear();
    hear(*desk, "buy market");
    EXPECT_EQ(desk->awaitingYes().toStdString(), "buy market on ES");
    ASSERT_FALSE(voice->said.isEmpty());
    EXPECT_EQ(voice->said.last().toStdString(), "Say yes to buy market on ES.");
    ASSERT_TRUE(focus(nq));
    MessageLog::instance().clear();
    hear(*desk, "yes");
    EXPECT_TRUE(desk->awaitingYes().isEmpty());
    EXPECT_TRUE(bought.isEmpty()) << "asked about ES, sent: " << bought.join(", ").toStdString();
    EXPECT_TRUE(toldWhyNotSent()) << "why nothing was sent";

    // Asked with no ladder in focus, a yes would go to whichever ladder had the focus by then:
    // nothing is asked, the desk says to click a ladder, and a click on the NQ ladder and a yes
    // send nothing.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, testkit::kMustHappenMs));
    if (QWidget* had = QApplication::focusWidget())
        had->clearFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !es->hasFocus() && !nq->hasFocus(); }, testkit::kMustHappenMs));
    MessageLog::instance().clear();
    hear(*desk, "buy market");
    EXPECT_TRUE(desk->awaitingYes().isEmpty()) << "asked: " << desk->awaitingYes().toStdString();
    bool toldToClick = false;
    for (const MessageLog::Entry& e : MessageLog::instance().entries())
        toldToClick = toldToClick || e.text.contains("click a ladder first");
    EXPECT_TRUE(toldToClick);
    ASSERT_TRUE(focus(nq));
    hear(*desk, "yes");
    EXPECT_TRUE(bought.isEmpty()) << "asked of no ladder, sent: " << bought.join(", ").toStdString();

    ASSERT_TRUE(focus(es));
    hear(*desk, "buy market");
    ASSERT_EQ(desk->awaitingYes().toStdString(), "buy market on ES");
    hear(*desk, "yes");
    EXPECT_EQ(bought, QStringList{"buy ES"});
}

// The five quantity presets of the focused ladder differ only by their figures, which a phrase
// drops: with trades spoken, each is reached by its own words ("quantity preset three"), asks
// for its yes and sets the armed ladder's quantity; no phrase of the terminal names two commands.
TEST_F(VoiceEndToEndTest, EachQuantityPresetIsReachedByItsOwnWords) {
    ShellHost* shown = openTerminal();
    ASSERT_NE(shown, nullptr);
    ShellHost& window = *shown;
    VoiceDesk* desk = VoiceDesk::of(window);
    ASSERT_NE(desk, nullptr);
    hear(*desk, "open ES dom");
    LadderWidget* ladder = primaryLadder(window);
    ASSERT_NE(ladder, nullptr);
    ASSERT_TRUE(arm(ladder));
    ASSERT_TRUE(testkit::choosePreference(&window, QStringLiteral("Voice"), "voiceTradeVerbs", true));
    VoiceEngine* phrases = desk->voiceEngine();
    phrases->ensurePhraseTableBuilt();
    EXPECT_TRUE(phrases->collisions().isEmpty())
        << phrases->collisions().size() << " collisions: " << phrases->collisions().join("\n").toStdString();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, testkit::kMustHappenMs));
    ladder->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([ladder] { return ladder->hasFocus(); }, testkit::kMustHappenMs));

    const struct {
        const char* said;
        int qty;
    } presets[] = {{"quantity preset three", 3},
                   {"qty preset four", 5},
                   {"quantity preset five", 10},
                   {"quantity preset two", 2},
                   {"quantity preset one", 1}};
    for (const auto& p : presets) {
        SCOPED_TRACE(p.said);
        hear(*desk, QString::fromUtf8(p.said));
        ASSERT_FALSE(desk->awaitingYes().isEmpty()) << "a trade waits for its yes";
        hear(*desk, "yes");
        EXPECT_EQ(ladder->tradeQty(), p.qty);
    }
}
