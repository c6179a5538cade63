// The voice layer in a real window, offscreen: first-run seeding, click-to-talk and the held keys
// (text fields, auto-repeat, a changed modifier, the application going to the background, the
// shifted digit), the road of a final transcript, the command executor's trade guard by the one
// trade rule, closing what is not open, the spoken confirmations, the preferences, the talk
// button's pulse, the voice dock's waveform and a film note saved to the session.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <DockManager.h>
#include <DockWidget.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Deadlines.h"
#include "HttpService.h"
#include "RecordingVoice.h"
#include "SettingsText.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "core/MessageLog.h"
#include "core/SessionEventLog.h"
#include "core/Translation.h"
#include "shell/AppCore.h"
#include "shell/PanelCatalog.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/commands/ActionTargets.h"
#include "shell/commands/CommandRegistry.h"
#include "TerminalVoiceTable.h"
#include "voice/AsrEngine.h"
#include "voice/BootVoice.h"
#include "voice/LlmModelSync.h"
#include "voice/SquawkEngine.h"
#include "voice/TranscriptRouter.h"
#include "voice/TtsVoice.h"
#include "voice/VoiceCapture.h"
#include "voice/VoiceEngine.h"
#include "voice/WakeWord.h"
#include "voicedesk/VoiceDesk.h"
#include "voicedesk/VoiceHud.h"
#include "voicedesk/VoiceWaveformWidget.h"
#include "voicedesk/VoiceWiring.h"

using namespace quorvane;

namespace {

// A voice that says each line until it is told the line ended, as a real one takes seconds.
struct SlowVoice : testkit::RecordingVoice {
    bool speak(const QString& text, int tier) override {
        busy = RecordingVoice::speak(text, tier);
        return busy;
    }
    bool speaking() const override { return busy; }
    void finish() {
        busy = false;
        emit speechFinished();
    }
    bool busy = false;
};

bool toasted(const QString& text) {
    for (const MessageLog::Entry& e : MessageLog::instance().entries())
        if (e.text.contains(text))
            return true;
    return false;
}

class VoiceDeskTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        MessageLog::instance().clear();
        for (const Command& c :
             {Command{"view.panel.watchlistProbe", "View: Toggle Probe List", "View", "", [this] { ++opened; }},
              Command{"desk.flattenEverything", "Desk: Kill Everything", "Desk", "", [this] { ++flattened; }},
              Command{"trade.flattenAll", "Trade: FLATTEN ALL positions (emergency close)", "Trade", "",
                      [this] { ++flattened; }}})
            CommandRegistry::instance().registerCommand(c);
        squawk = SquawkEngine::instance();
        voice = new testkit::RecordingVoice;
        squawk->setVoice(voice);
        squawk->setClockForTest([this] { return now; });
    }
    void TearDown() override {
        squawk->setVoice(nullptr);
        squawk->setClockForTest({});
        for (const char* id : {"view.panel.watchlistProbe", "desk.flattenEverything", "trade.flattenAll"})
            CommandRegistry::instance().unregister(QLatin1String(id));
    }
    std::unique_ptr<ShellHost> makeWindow() {
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        registerVoice(*core);
        auto w = testkit::makeShellWindow(core.get(), nullptr, false);
        w->show();
        return w;
    }
    SlowVoice* useSlowVoice() {
        auto* slow = new SlowVoice;
        squawk->setVoice(slow);
        voice = slow;
        return slow;
    }
    void speakAll() {
        for (int i = 0; i < 10 && squawk->pumpArmedInForTest() >= 0; ++i) {
            now += squawk->pumpArmedInForTest();
            squawk->pumpForTest();
        }
    }
    // A frame of the recogniser's helper for the utterance under way, and what the desk says to it.
    void heard(VoiceDesk& desk, quint32 type, const QString& text) {
        desk.asr()->feedHelperBytesForTest(
            helperframe::encode(AsrEngine::kMagic, type, desk.asr()->utteranceId(), text.toUtf8()));
        speakAll();
    }
    static void key(QWidget* target, QEvent::Type type, int k, Qt::KeyboardModifiers mods, bool repeat = false) {
        QKeyEvent e(type, k, mods, QString(), repeat);
        QApplication::sendEvent(target, &e);
    }

    std::unique_ptr<AppCore> core;
    SquawkEngine* squawk = nullptr;
    testkit::RecordingVoice* voice = nullptr;
    qint64 now = 1'800'000'000'000;
    int opened = 0;
    int flattened = 0;
};

} // namespace

TEST_F(VoiceDeskTest, FirstRunSeedingOnlyOnce) {
    QSettings().setValue("voice/engine", "sapi");
    {
        auto window = makeWindow();
        ASSERT_NE(VoiceDesk::of(*window), nullptr);
        EXPECT_EQ(QSettings().value("voice/engine").toString(), "local") << "a first start writes both";
        EXPECT_TRUE(QSettings().value("voice/enabled").toBool());
        EXPECT_TRUE(QSettings().value("voice/default_on_seeded_v1").toBool());
    }
    QSettings().setValue("voice/engine", "sapi");
    QSettings().setValue("voice/enabled", false);
    auto window = makeWindow();
    EXPECT_EQ(QSettings().value("voice/engine").toString(), "sapi");
    EXPECT_FALSE(QSettings().value("voice/enabled").toBool());
    VoiceDesk* desk = VoiceDesk::of(*window);
    EXPECT_EQ(window->talkButton()->text(), "Voice off");
    // A click turns voice on and opens a capture: the grammar engine reports itself absent.
    window->talkButton()->click();
    EXPECT_TRUE(QSettings().value("voice/enabled").toBool());
    EXPECT_TRUE(desk->clickToTalkOpen());
    EXPECT_EQ(desk->captureMode(), VoiceDesk::GrammarCapture);
    EXPECT_EQ(desk->voiceEngine()->state(), 3);
    EXPECT_EQ(window->talkButton()->text(), "✕ Talk") << "no local recogniser in a headless run";
    EXPECT_TRUE(window->talkButton()->styleSheet().contains("#8a8a92"));
    window->talkButton()->click();
    EXPECT_FALSE(desk->clickToTalkOpen()) << "the second click ends it";
    EXPECT_EQ(desk->captureMode(), VoiceDesk::NoCapture);
    // With the local recogniser chosen, a refused start falls back to the grammar engine.
    QSettings().setValue("voice/engine", "local");
    window->talkButton()->click();
    EXPECT_EQ(desk->captureMode(), VoiceDesk::GrammarCapture);
    window->talkButton()->click();
}

TEST_F(VoiceDeskTest, HeldKeysAndTheirRules) {
    auto window = makeWindow();
    VoiceDesk* desk = VoiceDesk::of(*window);
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(desk->pushToTalkKey(), int(Qt::Key_9));
    EXPECT_EQ(desk->pushToTalkModifiers(), int(Qt::ShiftModifier));
    EXPECT_EQ(desk->filmNoteKey(), int(Qt::Key_F8));
    QWidget* target = window->centralWidget() ? window->centralWidget() : window.get();

    key(target, QEvent::KeyPress, Qt::Key_9, Qt::ShiftModifier);
    EXPECT_TRUE(desk->pushToTalkHeld());
    EXPECT_EQ(desk->captureMode(), VoiceDesk::GrammarCapture);
    key(target, QEvent::KeyPress, Qt::Key_9, Qt::ShiftModifier, true);
    key(target, QEvent::KeyRelease, Qt::Key_9, Qt::ShiftModifier, true);
    EXPECT_TRUE(desk->pushToTalkHeld()) << "auto-repeat neither reopens nor ends";
    key(target, QEvent::KeyRelease, Qt::Key_9, Qt::ControlModifier);
    EXPECT_FALSE(desk->pushToTalkHeld()) << "a release with another modifier still ends it";
    EXPECT_EQ(desk->captureMode(), VoiceDesk::NoCapture);

    // Shift+9 arrives as "(" from a real keyboard.
    key(target, QEvent::KeyPress, Qt::Key_ParenLeft, Qt::ShiftModifier);
    EXPECT_TRUE(desk->pushToTalkHeld());
    key(target, QEvent::KeyRelease, Qt::Key_ParenLeft, Qt::ShiftModifier);
    EXPECT_FALSE(desk->pushToTalkHeld());
    key(target, QEvent::KeyPress, Qt::Key_9, Qt::NoModifier);
    EXPECT_FALSE(desk->pushToTalkHeld()) << "the modifiers count on press";

    auto* edit = new QLineEdit(window.get());
    edit->show();
    QApplication::setActiveWindow(window.get());
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == edit; }, 2000));
    key(edit, QEvent::KeyPress, Qt::Key_9, Qt::ShiftModifier);
    EXPECT_FALSE(desk->pushToTalkHeld()) << "typing into a field opens nothing";
    delete edit;

    key(target, QEvent::KeyPress, Qt::Key_9, Qt::ShiftModifier);
    ASSERT_TRUE(desk->pushToTalkHeld());
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(desk->pushToTalkHeld()) << "switching away ends the capture";
    window->talkButton()->click();
    ASSERT_TRUE(desk->clickToTalkOpen());
    key(target, QEvent::KeyPress, Qt::Key_9, Qt::ShiftModifier);
    EXPECT_FALSE(desk->pushToTalkHeld()) << "never with a click-to-talk capture open";
    QApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(desk->clickToTalkOpen());

    // A film note without a session in the journal opens nothing and the key goes on.
    desk->setNoteSessionForTest(QString(), 0);
    key(target, QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
    EXPECT_FALSE(desk->filmNoteHeld());
}

TEST_F(VoiceDeskTest, PreferencesKeysAndThresholds) {
    auto window = makeWindow();
    VoiceDesk* desk = VoiceDesk::of(*window);
    const struct {
        double confidence;
        double threshold;
    } rows[] = {{0.35, 82}, {0.9, 93}, {1.2, 95}, {0, 75}, {-1, 75}};
    for (const auto& r : rows) {
        QSettings().setValue("voice/confidence_threshold", r.confidence);
        desk->applyVoicePreferences();
        EXPECT_DOUBLE_EQ(desk->router()->fuzzyThreshold(), r.threshold) << r.confidence;
    }
    QSettings().setValue("voice/push_to_talk_key", "Ctrl+Alt+T");
    QSettings().setValue("gamefilm/note_push_to_talk_key", "Shift+F7");
    desk->applyVoicePreferences();
    EXPECT_EQ(desk->pushToTalkKey(), int(Qt::Key_T));
    EXPECT_EQ(desk->pushToTalkModifiers(), int(Qt::ControlModifier | Qt::AltModifier));
    EXPECT_EQ(desk->filmNoteKey(), int(Qt::Key_F7));
    EXPECT_EQ(desk->filmNoteModifiers(), int(Qt::ShiftModifier));
    QSettings().setValue("voice/push_to_talk_key", "");
    QSettings().setValue("gamefilm/note_push_to_talk_key", "Nonsense+Key+Here");
    desk->applyVoicePreferences();
    EXPECT_EQ(desk->pushToTalkKey(), int(Qt::Key_T)) << "an empty key keeps the previous";
    EXPECT_EQ(desk->filmNoteKey(), int(Qt::Key_F7)) << "an unreadable key keeps the previous";
    int k = 0, m = 0;
    EXPECT_TRUE(VoiceDesk::parseKeySequence("Shift+9", &k, &m));
    EXPECT_EQ(k, int(Qt::Key_9));
    EXPECT_TRUE(VoiceDesk::parseKeySequence("F8", &k, &m));
    EXPECT_EQ(m, 0);
    QSettings().setValue("voice/trade_verbs_enabled", true);
    desk->applyVoicePreferences();
    EXPECT_TRUE(desk->voiceEngine()->tradeVerbsEnabled());
    window->talkButton()->click();
    ASSERT_EQ(desk->captureMode(), VoiceDesk::GrammarCapture);
    QSettings().setValue("voice/enabled", false);
    desk->applyVoicePreferences();
    EXPECT_EQ(desk->captureMode(), VoiceDesk::NoCapture) << "turning voice off ends the capture";
}

// The [voice] section as a trader leaves it after editing the file by hand, read by what the
// terminal runs at a start and after every OK in the preferences: a threshold that is no figure
// ("0,5", "50%") is the default 0.35, never 0, and trade verbs written "no" or "off" stay off, so
// "flatten all positions" said aloud is no command.
TEST_F(VoiceDeskTest, AHandWrittenVoiceSectionReadsAsWritten) {
    auto window = makeWindow();
    VoiceDesk* desk = VoiceDesk::of(*window);
    const struct {
        const char* lines;
        double threshold;
        double fuzzy;
        bool tradeVerbs;
    } rows[] = {
        {"confidence_threshold=0,5", 0.35, 82, false},
        {"confidence_threshold=50%", 0.35, 82, false},
        {"confidence_threshold=garbage", 0.35, 82, false},
        {"confidence_threshold=", 0.35, 82, false},
        {"confidence_threshold=0.5 ", 0.5, 85, false},
        {"confidence_threshold=\" 0.6\"", 0.6, 87, false},
        {"confidence_threshold=3", 1.0, 95, false},
        {"trade_verbs_enabled=no", 0.35, 82, false},
        {"trade_verbs_enabled=off", 0.35, 82, false},
        {"trade_verbs_enabled=sometimes", 0.35, 82, false},
        {"trade_verbs_enabled=yes", 0.35, 82, true},
        {"trade_verbs_enabled=true", 0.35, 82, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.lines);
        testkit::writeSettingsText("[voice]\nenabled=true\nengine=local\ndefault_on_seeded_v1=true\n" +
                                   QByteArray(row.lines) + "\n");
        desk->applyVoicePreferences();
        EXPECT_DOUBLE_EQ(desk->voiceEngine()->confidenceThreshold(), row.threshold);
        EXPECT_DOUBLE_EQ(desk->router()->fuzzyThreshold(), row.fuzzy);
        EXPECT_EQ(desk->voiceEngine()->tradeVerbsEnabled(), row.tradeVerbs);
        const TranscriptRouteResult said = desk->router()->resolve(QStringLiteral("flatten all positions"));
        EXPECT_EQ(said.matched && said.commandId == "trade.flattenAll", row.tradeVerbs);
    }
}

// The assistant's model came short of what its manifest promised: the status line said
// "Downloading voice assistant model... 100%" for good and the trader never heard why there was
// no model. The refusal takes the progress line's place; a full disk is said as such.
TEST_F(VoiceDeskTest, AnAssistantModelRefusedAfterItsDownloadIsSaid) {
    testkit::HttpService http;
    ASSERT_TRUE(http.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", http.baseUrl().toUtf8());
    const QByteArray body(4096, 'x');
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    http.setReply("/models/llm/manifest.json",
                  testkit::HttpReply::json(QJsonDocument(QJsonObject{{"file", "model.gguf"}, {"sha256", sha},
                                                                     {"bytes", double(LlmModelSync::kMinimumModelBytes)}})
                                               .toJson()));
    testkit::HttpReply model;
    model.body = body;
    model.headers = {{"Content-Type", "application/octet-stream"}};
    http.setReply("/models/llm/model.gguf", model);
    // The trader turned the assistant on.
    QSettings().setValue("voice/assistant_enabled", true);
    auto window = makeWindow();
    VoiceDesk* desk = VoiceDesk::of(*window);
    ASSERT_NE(desk->assistantModelSync(), nullptr);
    QSignalSpy refused(desk->assistantModelSync(), &LlmModelSync::error);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !refused.isEmpty(); }, testkit::kMustHappenMs));
    EXPECT_EQ(window->statusBar()->currentMessage(),
              "Voice assistant model not installed — the download was incomplete or did not match its checksum; any "
              "earlier model stays.");
    emit desk->assistantModelSync()->error("cannot write the model (No space left on device)",
                                           LlmModelSync::Refusal::CannotWrite);
    EXPECT_EQ(window->statusBar()->currentMessage(),
              "Voice assistant model not installed — the disk is full or cannot be written; any earlier model stays.");
}

// A download of the assistant's model that never finished left the progress line at its last
// percent and said nothing. Each way it ends is said in the progress line's place: a model folder
// that cannot be written, a stall, a body larger than announced, an HTTP error from the service,
// and a connection that was cut.
TEST_F(VoiceDeskTest, AnAssistantModelDownloadThatNeverFinishedIsSaid) {
    testkit::HttpService http;
    ASSERT_TRUE(http.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", http.baseUrl().toUtf8());
    const QString bodyPath = sandbox.path("model-body.bin");
    {
        QFile body(bodyPath);
        ASSERT_TRUE(body.open(QIODevice::WriteOnly));
        ASSERT_TRUE(body.resize(8 * 1048576));
    }
    const struct {
        const char* name;
        qint64 declared;
        qint64 stallAfter;
        bool folderIsAFile;
        const char* said;
        int status = 200;
    } cases[] = {
        {"the model folder cannot be written", 8 * 1048576, -1, true,
         "Voice assistant model not downloaded — its folder cannot be written; any earlier model stays."},
        {"the download stalls", 8 * 1048576, 1048576, false,
         "Voice assistant model download stalled — nothing came for too long; it is tried again at the next start."},
        {"the body is larger than announced", 1000, -1, false,
         "Voice assistant model not installed — the download was larger than announced; any earlier model stays."},
        // The manifest names a file the service does not have yet, or the service is down: an
        // answer, not a cut connection.
        {"the service has no such file", 8 * 1048576, -1, false,
         "Voice assistant model not downloaded — the service answered with an error (HTTP 404); it is tried again at "
         "the next start.",
         404},
        {"the service is unavailable", 8 * 1048576, -1, false,
         "Voice assistant model not downloaded — the service answered with an error (HTTP 503); it is tried again at "
         "the next start.",
         503},
    };
    // The trader turned the assistant on.
    QSettings().setValue("voice/assistant_enabled", true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        http.setReply("/models/llm/manifest.json",
                      testkit::HttpReply::json(QJsonDocument(QJsonObject{{"file", "model.gguf"},
                                                                         {"sha256", QString(64, QLatin1Char('a'))},
                                                                         {"bytes", double(c.declared)}})
                                                   .toJson()));
        testkit::HttpReply model;
        model.status = c.status;
        model.bodyFile = bodyPath;
        model.stallAfterBytes = c.stallAfter;
        model.headers = {{"Content-Type", "application/octet-stream"}};
        http.setReply("/models/llm/model.gguf", model);
        const QString folder = LlmModelSync::hostedModelDir();
        QDir(folder).removeRecursively();
        if (c.folderIsAFile) {
            QDir().mkpath(QFileInfo(folder).absolutePath());
            QFile blocker(folder);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        auto window = makeWindow();
        LlmModelSync* sync = VoiceDesk::of(*window)->assistantModelSync();
        ASSERT_NE(sync, nullptr);
        // The manifest is still on its way: a minute's idle wait would only slow the stall down.
        sync->setIdleTimeoutForTest(300);
        QSignalSpy failed(sync, &LlmModelSync::failed);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }, testkit::kMustHappenMs));
        EXPECT_EQ(window->statusBar()->currentMessage().toStdString(), c.said);
        if (c.folderIsAFile)
            QFile::remove(folder);
    }
    // A connection cut by the network says so; the service here cannot cut one halfway.
    auto window = makeWindow();
    window->statusBar()->showMessage("Downloading voice assistant model... 35%");
    emit VoiceDesk::of(*window)->assistantModelSync()->failed(LlmModelSync::Failure::ConnectionLost);
    EXPECT_EQ(window->statusBar()->currentMessage(),
              "Voice assistant model download broke off — the connection was lost; it is tried again at the next "
              "start.");
    // In the desk's language.
    setCurrentLocale(QStringLiteral("de"));
    emit VoiceDesk::of(*window)->assistantModelSync()->failed(LlmModelSync::Failure::Stalled);
    setCurrentLocale(QStringLiteral("en"));
    EXPECT_EQ(window->statusBar()->currentMessage().toStdString(),
              "Download des Sprachassistent-Modells hängt — zu lange kam nichts; beim nächsten Start wird es erneut "
              "versucht.");
}

TEST_F(VoiceDeskTest, TheExecutorsGuardCloseAndConfirmations) {
    auto window = makeWindow();
    VoiceDesk* desk = VoiceDesk::of(*window);
    QVariantMap exec{{"action", "exec"}, {"detached", false}};
    // A trade command by the one rule, whatever its prefix: never without an armed live ladder.
    desk->executeCommand("desk.flattenEverything", exec);
    EXPECT_EQ(flattened, 0);
    EXPECT_TRUE(toasted("\"Desk: Kill Everything\" ignored — ARM a DOM ladder first. Voice never bypasses ARM."));
    desk->executeCommand("trade.flattenAll", exec);
    EXPECT_EQ(flattened, 0);
    EXPECT_TRUE(toasted("\"Trade: FLATTEN ALL positions (emergency close)\" ignored — ARM a DOM ladder first."));

    QVariantMap close{{"action", "close"}, {"detached", false}};
    voice->said.clear();
    desk->executeCommand("view.panel.watchlistProbe", close);
    speakAll();
    EXPECT_EQ(window->statusBar()->currentMessage(), "● close: that panel isn't open");
    EXPECT_TRUE(voice->said.isEmpty()) << "nothing is confirmed";

    QVariantMap open{{"action", "open"}, {"detached", false}, {"symbol", "NQ"}};
    desk->executeCommand("view.panel.watchlistProbe", open);
    speakAll();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(window->symbolBus()->symbol(), "NQ");
    ASSERT_FALSE(voice->said.isEmpty());
    EXPECT_EQ(voice->said.last(), "Opening Probe List on NQ");

    QSettings().setValue("voice/confirm_spoken", false);
    voice->said.clear();
    desk->executeCommand("view.panel.watchlistProbe", open);
    speakAll();
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(voice->said.isEmpty());
    QSettings().setValue("voice/enabled", false);
    desk->executeCommand("view.panel.watchlistProbe", open);
    EXPECT_EQ(opened, 2) << "voice off ignores commands";

    const struct {
        const char* id;
        const char* action;
        const char* symbol;
        const char* line;
    } lines[] = {{"view.panel.domV2", "open", "NQ", "Opening the depth ladder on NQ"},
                 {"view.panel.watchlist", "close", "ES", "Closing the watchlist"},
                 {"view.panel.chartCanvas", "focus", "", "Focusing the chart"},
                 {"view.panel.account", "open", "", "Opening the account panel"},
                 {"view.panel.timeSales", "exec", "GC", "Opening time and sales on GC"},
                 {"workspace.save", "exec", "", "Opening save"}};
    for (const auto& l : lines)
        EXPECT_EQ(VoiceDesk::confirmationLine(l.id, l.action, l.symbol).toStdString(), l.line);
}

TEST_F(VoiceDeskTest, ConfirmationsAreSaidInTheDeskLanguage) {
    // The confirmation is composed in English from a verb and the panel's spoken name; the desk
    // says it through the sentence's own row with the name in its language.
    const struct {
        const char* code;
        const char* id;
        const char* action;
        const char* symbol;
        const char* said;
    } lines[] = {{"de", "view.panel.domV2", "open", "NQ", "Öffne die Tiefenleiter auf NQ"},
                 {"de", "view.panel.watchlist", "close", "ES", "Schließe die Watchlist"},
                 {"ja", "view.panel.chartCanvas", "open", "ES", "ESのチャートを開きます"},
                 {"fr", "view.panel.timeSales", "focus", "", "Je passe sur le time and sales"},
                 {"zh", "view.panel.account", "open", "", "正在打开账户面板"}};
    for (const auto& l : lines) {
        setCurrentLocale(QString::fromLatin1(l.code));
        const QString said = SquawkEngine::translateLineForDesk(VoiceDesk::confirmationLine(l.id, l.action, l.symbol));
        setCurrentLocale(QStringLiteral("en"));
        EXPECT_EQ(said.toStdString(), l.said) << l.code;
    }
}

TEST_F(VoiceDeskTest, EveryNamedPanelIsConfirmedInEveryDeskLanguage) {
    // Each panel the confirmation has a spoken name for, opened on a symbol, focused and closed:
    // said through the sentence's row with the name in the desk's words, never the English name.
    const char* const panels[] = {"domV2",        "chartCanvas", "footprintV2", "timeSales", "watchlist",
                                  "optionsChain", "orderEntry",  "orders",      "positions", "worldMap",
                                  "news",         "newsFeed",    "account"};
    for (const char* code : {"es", "zh", "ko", "de", "fr", "ja", "pt", "it", "ar"}) {
        for (const char* panel : panels) {
            const QString id = QStringLiteral("view.panel.") + QLatin1String(panel);
            for (const auto& [action, symbol] :
                 {std::pair{"open", "NQ"}, std::pair{"focus", ""}, std::pair{"close", "ES"}}) {
                const QString english = VoiceDesk::confirmationLine(id, QLatin1String(action), QLatin1String(symbol));
                setCurrentLocale(QString::fromLatin1(code));
                bool inDesk = false;
                const QString said = SquawkEngine::translateLineForDesk(english, &inDesk);
                setCurrentLocale(QStringLiteral("en"));
                EXPECT_TRUE(inDesk && said != english) << code << ": left in English: " << english.toStdString();
            }
        }
    }
}

namespace {
struct LocaleScope {
    explicit LocaleScope(const char* code) { setCurrentLocale(QString::fromLatin1(code)); }
    ~LocaleScope() { setCurrentLocale(QStringLiteral("en")); }
};

// Registers the terminal's own command `id`, with its title and category from the build's voice
// table, as an action that counts its runs.
::testing::AssertionResult registerCountedTerminalCommand(const char* id, int& runs) {
    const testkit::TerminalVoiceTable table =
        testkit::readTerminalVoiceTable(QStringLiteral(QUORVANE_TERMINAL_VOICE_TABLE));
    if (!table.error.isEmpty())
        return ::testing::AssertionFailure() << table.error.toStdString();
    for (const VoiceCommand& c : table.commands)
        if (c.id == QLatin1String(id))
            CommandRegistry::instance().registerCommand(
                Command{c.id, c.title, c.category, QString(), [&runs] { ++runs; }});
    if (!CommandRegistry::instance().contains(QLatin1String(id)))
        return ::testing::AssertionFailure() << id << " is not in the terminal's voice table";
    return ::testing::AssertionSuccess();
}
} // namespace

TEST_F(VoiceDeskTest, EveryPanelOfTheTerminalIsConfirmedByItsNameInEveryDeskLanguage) {
    // Every panel command a new trader's window registers, opened by voice: the confirmation says
    // the panel's name as its menu shows it, never its key ("netLiquidity",
    // "menu.autosrpivotclusterdetector"), and every desk language says the sentence in its words.
    const testkit::TerminalVoiceTable table =
        testkit::readTerminalVoiceTable(QStringLiteral(QUORVANE_TERMINAL_VOICE_TABLE));
    ASSERT_TRUE(table.error.isEmpty()) << table.error.toStdString();
    const QSet<QString> named = {"domV2", "chartCanvas", "footprintV2", "timeSales", "watchlist", "optionsChain",
                                 "orderEntry", "orders", "positions", "worldMap", "news", "newsFeed", "account"};
    QList<VoiceCommand> panels;
    for (const VoiceCommand& c : table.commands)
        if (voicecommands::isPanelCommand(c.id) && !named.contains(c.id.section(QLatin1Char('.'), -1)))
            panels << c;
    ASSERT_GT(panels.size(), 100);
    for (const VoiceCommand& c : panels)
        CommandRegistry::instance().registerCommand(Command{c.id, c.title, c.category, QString(), [] {}});
    QStringList failures;
    QStringList names;
    for (const VoiceCommand& c : panels) {
        const QString english = VoiceDesk::confirmationLine(c.id, QStringLiteral("open"), QStringLiteral("ES"));
        const QString name = english.mid(8).chopped(6); // "Opening " ... " on ES"
        if (!c.title.contains(name, Qt::CaseInsensitive))
            failures << QStringLiteral("en: \"%1\" for %2").arg(english, c.title);
        names << name;
    }
    // Each name has its spoken row (or is a name kept as it is), and a sample of the sentences is
    // said in the desk's words (the sentence's rows are held to every language above).
    for (const char* code : {"es", "zh", "ko", "de", "fr", "ja", "pt", "it", "ar"}) {
        const LocaleScope desk(code);
        for (const QString& name : names)
            if (trProbe(name).isEmpty() && !isKeptEnglish(name))
                failures << QStringLiteral("%1: no row for the panel \"%2\"").arg(QLatin1String(code), name);
        for (qsizetype i = 0; i < panels.size(); i += 37) {
            const QString english = VoiceDesk::confirmationLine(panels[i].id, QStringLiteral("open"), QStringLiteral("ES"));
            bool inDesk = false;
            const QString said = SquawkEngine::translateLineForDesk(english, &inDesk);
            if (!inDesk || said == english)
                failures << QStringLiteral("%1: left in English: \"%2\"").arg(QLatin1String(code), english);
        }
    }
    for (const VoiceCommand& c : panels)
        CommandRegistry::instance().unregister(c.id);
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << "\n" << failures.mid(0, 60).join(QLatin1Char('\n')).toStdString();
}

TEST_F(VoiceDeskTest, TheQuestionBeforeALosingCommandIsAskedInEveryDeskLanguage) {
    // Closing a named panel and laying the desk out anew wait for a yes: the question is said
    // through its row in the desk's words, keeping the "yes" the recogniser hears.
    QStringList asked{VoiceDesk::yesPromptLine(QStringLiteral("change the layout"))};
    for (const char* panel : {"domV2", "chartCanvas", "watchlist", "orders", "positions", "account"})
        asked << VoiceDesk::yesPromptLine(
            VoiceDesk::closeCommandName(QStringLiteral("view.panel.") + QLatin1String(panel)));
    ASSERT_EQ(asked[1].toStdString(), "Say yes to close the depth ladder.");
    for (const char* code : {"es", "zh", "ko", "de", "fr", "ja", "pt", "it", "ar"}) {
        for (const QString& english : asked) {
            setCurrentLocale(QString::fromLatin1(code));
            bool inDesk = false;
            const QString said = SquawkEngine::translateLineForDesk(english, &inDesk);
            const QString panelName = english.startsWith(QLatin1String("Say yes to close "))
                                          ? trProbe(english.mid(17).chopped(1))
                                          : QString();
            setCurrentLocale(QStringLiteral("en"));
            EXPECT_TRUE(inDesk && said != english) << code << ": left in English: " << english.toStdString();
            EXPECT_TRUE(said.contains(QLatin1String("yes"))) << code << ": " << said.toStdString();
            if (!panelName.isEmpty())
                EXPECT_TRUE(said.contains(panelName)) << code << ": " << said.toStdString();
        }
    }
}

TEST_F(VoiceDeskTest, TheSpokenMarketOverviewCommand) {
    auto window = makeWindow();
    const auto& actions = ActionTargets::of(*core).windowActions;
    ASSERT_TRUE(actions.contains("ship.marketOverview"));
    voice->said.clear();
    actions.value("ship.marketOverview")(*window);
    speakAll();
    ASSERT_FALSE(voice->said.isEmpty());
    const QString line = voice->said.last();
    EXPECT_TRUE(line.startsWith("Good morning.") || line.startsWith("Good afternoon.") ||
                line.startsWith("Good evening."))
        << line.toStdString();
    EXPECT_TRUE(line.contains("cash session") || line.contains("weekend")) << line.toStdString();
}

TEST_F(VoiceDeskTest, TheStartupGreetingInTheDeskLanguage) {
    auto window = makeWindow();
    VoiceDesk* desk = VoiceDesk::of(*window);
    QSettings().setValue("squawk/enabled", true);
    squawk->reloadConfig();
    voice->said.clear();
    desk->speakStartupGreeting();
    speakAll();
    ASSERT_EQ(voice->said.size(), 1);
    EXPECT_TRUE(voice->said.last().startsWith(desk->composeStartupGreeting())) << voice->said.last().toStdString();
    EXPECT_TRUE(voice->said.last().endsWith(bootvoice::onWatchOffer())) << "the squawk is on: the watch line";

    // A desk whose voice has no clips of its language says nothing rather than English.
    setCurrentLocale(QStringLiteral("de"));
    voice->said.clear();
    desk->speakStartupGreeting();
    speakAll();
    setCurrentLocale(QStringLiteral("en"));
    EXPECT_TRUE(voice->said.isEmpty()) << voice->said.join(" | ").toStdString();
}

TEST_F(VoiceDeskTest, TheRoadOfAFinalTranscript) {
    auto window = makeWindow();
    VoiceDesk* desk = VoiceDesk::of(*window);
    const auto final = [&](const QString& text) {
        desk->asr()->feedHelperBytesForTest(
            helperframe::encode(AsrEngine::kMagic, AsrEngine::Final, desk->asr()->utteranceId(), text.toUtf8()));
    };
    final("open probe list");
    speakAll();
    EXPECT_EQ(opened, 1);
    ASSERT_NE(desk->transcriptLabel(), nullptr);
    EXPECT_EQ(desk->transcriptLabel()->text(), "open probe list");
    EXPECT_EQ(desk->hud()->statusWord(), "Heard");
    EXPECT_TRUE(desk->hud()->isVisible());
    ASSERT_FALSE(voice->said.isEmpty());
    EXPECT_EQ(voice->said.last(), "Opening Probe List");

    final("");
    EXPECT_EQ(desk->hud()->statusWord(), "No speech") << "a visible display reads No speech";
    EXPECT_TRUE(toasted("Voice — Say again?"));
    MessageLog::instance().clear();
    final("asdf qwerty zxcv");
    EXPECT_TRUE(toasted("Say again? (heard “asdf qwerty zxcv”)")) << "no co-pilot: the sentence is asked again";
    // Partials show until the final comes.
    desk->asr()->feedHelperBytesForTest(
        helperframe::encode(AsrEngine::kMagic, AsrEngine::Partial, desk->asr()->utteranceId(), "open pro"));
    EXPECT_EQ(desk->transcriptLabel()->text(), "open pro");
    EXPECT_EQ(window->statusBar()->currentMessage(), "● open pro");
}

// Free speech opens a panel by "open …" only when the rest names one whole: a word that merely
// begins a title ("williams" of "Williams %R", heard for "world map") opens nothing.
// The voice dock's line shows what the recogniser heard and what the model answered: text from
// outside the terminal. Markup in it (an image of a file on the machine, bold, a link) is shown
// as the characters it is, never laid out.
TEST_F(VoiceDeskTest, MarkupHeardOrAnsweredIsShownAsText) {
    auto window = makeWindow();
    VoiceDesk* desk = VoiceDesk::of(*window);
    QImage red(60, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString file = sandbox.path("red.png");
    ASSERT_TRUE(red.save(file));
    for (const QString& heard : QStringList{"<img src='" + file + "'> hello", "<b>ES</b> is <a href='file:///'>up</a>",
                                            "**ES** is up — <h1>über</h1>"}) {
        desk->asr()->feedHelperBytesForTest(helperframe::encode(AsrEngine::kMagic, AsrEngine::Final,
                                                                desk->asr()->utteranceId(), heard.toUtf8()));
        QLabel* line = desk->transcriptLabel();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text(), heard);
        const QImage shot = line->grab().toImage();
        int drawn = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                drawn += shot.pixelColor(x, y) == QColor(Qt::red);
        EXPECT_EQ(drawn, 0) << "the file was drawn: " << heard.toStdString();
    }
}

TEST_F(VoiceDeskTest, OpenByFreeSpeechNeedsAPanelNamedWhole) {
    // The terminal's own panel commands, as a new trader's window registers them.
    const testkit::TerminalVoiceTable table =
        testkit::readTerminalVoiceTable(QStringLiteral(QUORVANE_TERMINAL_VOICE_TABLE));
    ASSERT_TRUE(table.error.isEmpty()) << table.error.toStdString();
    QStringList ran;
    QStringList added;
    for (const VoiceCommand& c : table.commands)
        if (voicecommands::isPanelCommand(c.id) && !CommandRegistry::instance().contains(c.id)) {
            CommandRegistry::instance().registerCommand(
                Command{c.id, c.title, c.category, QString(), [&ran, id = c.id] { ran << id; }});
            added << c.id;
        }
    auto window = makeWindow();
    VoiceDesk* desk = VoiceDesk::of(*window);
    desk->voiceEngine()->rebuildPhraseTable();
    ads::CDockManager* manager = window->dockManager();
    ASSERT_NE(manager, nullptr);
    const auto shown = [&](const char* key) {
        const PanelRow* row = window->core()->panels().find(QLatin1String(key), true);
        ads::CDockWidget* dock = row ? manager->findDockWidget(row->objectName) : nullptr;
        return dock && !dock->isClosed();
    };
    ASSERT_FALSE(shown("williamsR"));
    ASSERT_FALSE(shown("worldMap"));
    const auto final = [&](const char* text) {
        desk->asr()->feedHelperBytesForTest(
            helperframe::encode(AsrEngine::kMagic, AsrEngine::Final, desk->asr()->utteranceId(), QByteArray(text)));
        speakAll();
    };
    for (const char* partial : {"open will", "open williams", "open world", "open wor map", "open map"}) {
        SCOPED_TRACE(partial);
        final(partial);
        EXPECT_FALSE(shown("williamsR")) << "a partial name opens nothing";
        EXPECT_FALSE(shown("worldMap"));
        EXPECT_TRUE(ran.isEmpty()) << ran.join(' ').toStdString();
    }
    // Named whole, by the table's phrase or by the title after another verb, the panel opens.
    final("open world map");
    EXPECT_EQ(ran, QStringList{"view.panel.worldMap"});
    final("display williams r");
    EXPECT_TRUE(shown("williamsR") || ran.contains("view.panel.williamsR")) << ran.join(' ').toStdString();
    for (const QString& id : added)
        CommandRegistry::instance().unregister(id);
}

// A phrase of the table the recogniser heard whole but scored under its floor (a room's noise) is
// neither dropped nor run: the desk asks about it and runs it on the yes alone. What free speech
// heard in the same sound is not routed, even when it names a command.
TEST_F(VoiceDeskTest, APhraseHeardNotSureRunsOnlyOnItsYes) {
    auto window = makeWindow();
    VoiceDesk* desk = VoiceDesk::of(*window);
    const auto frame = [&](quint32 type, const QString& text) { heard(*desk, type, text); };
    enum class Answer { Yes, YesHeardNotSure, No, Silence, AnotherRequest, NoHeardAsCommand };
    const struct {
        const char* name;
        const char* freeSpeech; // the final's words
        Answer answer;
        int opened;
    } cases[] = {
        {"yes", "open pro bliss", Answer::Yes, 1},
        // A short "yes" after a room's noise that free speech hears as "yeast".
        {"yes heard whole but not sure", "open pro bliss", Answer::YesHeardNotSure, 1},
        {"no", "open pro bliss", Answer::No, 0},
        {"no answer within the wait", "open pro bliss", Answer::Silence, 0},
        {"another request instead", "open pro bliss", Answer::AnotherRequest, 0},
        // A "no" free speech hears as a command's words ends the question and runs that neither.
        {"no heard as a command", "open pro bliss", Answer::NoHeardAsCommand, 0},
        {"free speech that names the command too", "open probe list", Answer::No, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        opened = 0;
        voice->said.clear();
        frame(AsrEngine::NotSure, "open probe list");
        frame(AsrEngine::Final, QString::fromUtf8(c.freeSpeech));
        EXPECT_EQ(desk->awaitingYes(), "open probe list");
        EXPECT_EQ(desk->asr()->awaitedAnswer(), "open probe list") << "the recogniser hears the answer to it";
        EXPECT_EQ(opened, 0) << "nothing runs before the yes";
        ASSERT_FALSE(voice->said.isEmpty());
        EXPECT_EQ(voice->said.last(), "Say yes to open probe list.");
        switch (c.answer) {
        case Answer::Yes:
            frame(AsrEngine::Final, "yes");
            break;
        case Answer::YesHeardNotSure:
            frame(AsrEngine::NotSure, "yes");
            frame(AsrEngine::Final, "yeast");
            break;
        case Answer::No:
            frame(AsrEngine::Final, "no");
            break;
        case Answer::Silence:
            desk->endYesWaitForTest();
            break;
        case Answer::AnotherRequest:
            frame(AsrEngine::Final, "what is the weather today");
            break;
        case Answer::NoHeardAsCommand:
            frame(AsrEngine::Final, "probe list");
            break;
        }
        EXPECT_TRUE(desk->awaitingYes().isEmpty());
        EXPECT_TRUE(desk->asr()->awaitedAnswer().isEmpty()) << "what follows is no answer";
        EXPECT_EQ(opened, c.opened);
        // The mark belonged to its final: the next "yes" answers nothing and runs nothing.
        frame(AsrEngine::Final, "yes");
        EXPECT_EQ(opened, c.opened);
    }
    // A panel titled by its opening is asked about with one verb.
    CommandRegistry::instance().registerCommand(
        Command{"view.panel.menu.probeStudy", "Quant: Open Probe Study (lead-lag)", "Quant", "", [this] { ++opened; }});
    desk->voiceEngine()->rebuildPhraseTable();
    opened = 0;
    frame(AsrEngine::NotSure, "open probe study");
    frame(AsrEngine::Final, "open pro study");
    EXPECT_EQ(desk->awaitingYes(), "open probe study");
    frame(AsrEngine::Final, "yes");
    EXPECT_EQ(opened, 1);
    CommandRegistry::instance().unregister("view.panel.menu.probeStudy");
    // A mark that is no phrase of the table as said asks nothing: the words go on as any sentence.
    MessageLog::instance().clear();
    frame(AsrEngine::NotSure, "open probe");
    frame(AsrEngine::Final, "asdf qwerty");
    EXPECT_TRUE(desk->awaitingYes().isEmpty());
    EXPECT_TRUE(toasted("Say again? (heard “asdf qwerty”)"));
}

namespace {
// The columns of `image` that hold ink (a pixel off the background of its top-left corner), as
// runs of adjacent columns: one run a glyph or a word.
struct InkRun {
    int left, right, top, bottom, inked;
};
std::vector<InkRun> inkRuns(const QImage& image) {
    const QRgb ground = image.pixel(0, 0);
    const auto inked = [&](int x, int y) {
        const QRgb c = image.pixel(x, y);
        return std::abs(qGray(c) - qGray(ground)) > 60;
    };
    std::vector<InkRun> runs;
    for (int x = 0; x < image.width(); ++x) {
        int top = image.height(), bottom = -1, count = 0;
        for (int y = 0; y < image.height(); ++y)
            if (inked(x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                ++count;
            }
        if (count == 0)
            continue;
        if (!runs.empty() && runs.back().right == x - 1) {
            InkRun& r = runs.back();
            r.right = x;
            r.top = std::min(r.top, top);
            r.bottom = std::max(r.bottom, bottom);
            r.inked += count;
        } else {
            runs.push_back({x, x, top, bottom, count});
        }
    }
    return runs;
}
} // namespace

TEST_F(VoiceDeskTest, TheQuestionAndItsEndsReadInEveryDeskLanguage) {
    // What the desk shows while it waits for a yes and when the wait ends with nothing run: the
    // question, the answer that was no yes and the wait that heard none, each in the desk's
    // words around the request as the trader said it; the closing of a panel in the desk's words.
    const struct {
        const char* code;
        const char* notDone;  // the desk's words for "not done", in both of its ends
        const char* settings; // and for the settings a hands-free refusal points to
    } desks[] = {{"en", "not done", "Settings"},
                 {"es", "no se hizo", "Ajustes"},
                 {"zh", "未执行", "设置"},
                 {"ko", "실행하지 않음", "설정"},
                 {"de", "nicht ausgeführt", "Einstellungen"},
                 {"fr", "non effectué", "Réglages"},
                 {"ja", "実行しませんでした", "設定"},
                 {"pt", "não executado", "Configurações"},
                 {"it", "non eseguito", "Impostazioni"},
                 {"ar", "لم يُنفَّذ", "الإعدادات"}};
    auto window = makeWindow();
    VoiceDesk* desk = VoiceDesk::of(*window);
    const auto frame = [&](quint32 type, const QString& text) { heard(*desk, type, text); };
    const auto ask = [&] {
        frame(AsrEngine::NotSure, "open probe list");
        frame(AsrEngine::Final, "open pro bliss");
    };
    const QString request = QStringLiteral("open probe list");
    for (const auto& d : desks) {
        SCOPED_TRACE(d.code);
        const LocaleScope locale(d.code);
        const bool english = qstrcmp(d.code, "en") == 0;
        const QString notDone = QString::fromUtf8(d.notDone);
        MessageLog::instance().clear();
        voice->said.clear();
        ask();
        const QString question = window->statusBar()->currentMessage();
        EXPECT_TRUE(question.startsWith(QStringLiteral("● "))) << question.toStdString();
        EXPECT_TRUE(question.contains(request) && question.contains(QLatin1String("yes"))) << question.toStdString();
        EXPECT_EQ(question.contains(QLatin1String("Say yes to")), english) << question.toStdString();
        EXPECT_TRUE(toasted(question.mid(2))) << "the toast reads as the strip";
        ASSERT_FALSE(voice->said.isEmpty());
        EXPECT_EQ(voice->said.last(), question.mid(2)) << "said as shown";

        frame(AsrEngine::Final, "no");
        const QString answeredNo = window->statusBar()->currentMessage();
        EXPECT_TRUE(answeredNo.startsWith(QStringLiteral("● ") + request)) << answeredNo.toStdString();
        EXPECT_TRUE(answeredNo.contains(notDone)) << answeredNo.toStdString();
        EXPECT_EQ(answeredNo.contains(QLatin1String("not done")), english) << answeredNo.toStdString();

        ask();
        desk->endYesWaitForTest();
        const QString unheard = window->statusBar()->currentMessage();
        EXPECT_TRUE(unheard.startsWith(QStringLiteral("● ") + request)) << unheard.toStdString();
        EXPECT_TRUE(unheard.contains(notDone) && unheard.contains(QLatin1String("yes"))) << unheard.toStdString();
        EXPECT_EQ(unheard.contains(QLatin1String("no yes heard")), english) << unheard.toStdString();

        // A panel's closing is the desk's own words: its name as the desk says it.
        const QString closing = VoiceDesk::closeCommandShown(QStringLiteral("view.panel.domV2"));
        EXPECT_TRUE(closing.contains(tr_("the depth ladder"))) << closing.toStdString();
        EXPECT_EQ(closing.contains(QLatin1String("close")), english) << closing.toStdString();
        const QString closeQuestion =
            VoiceDesk::questionInDesk(VoiceDesk::closeCommandName("view.panel.domV2"), closing);
        EXPECT_TRUE(closeQuestion.contains(tr_("the depth ladder")) && closeQuestion.contains(QLatin1String("yes")))
            << closeQuestion.toStdString();
        EXPECT_EQ(closeQuestion.contains(QLatin1String("Say yes")), english) << closeQuestion.toStdString();

        // Hands-free refused, with its reason, in the desk's words too.
        QSettings().setValue("voice/wake_word_enabled", true);
        QSettings().setValue("voice/engine", "sapi");
        MessageLog::instance().clear();
        desk->wakeWord()->applyPreferences();
        QSettings().setValue("voice/engine", "local");
        QSettings().setValue("voice/wake_word_enabled", false);
        EXPECT_TRUE(toasted(QString::fromUtf8(d.settings))) << "the reason";
        EXPECT_EQ(toasted(QLatin1String("listening is off")), english) << "the line around it";
    }
}

TEST_F(VoiceDeskTest, WhatACommandRanReadsInTheDeskWordsInEveryDeskLanguage) {
    // The strip after a command the desk ran, and the toast of a trade it refused, name what the
    // trader asked for as the desk's menus and docks do, never the command's id: a panel by its
    // dock's title with the symbol asked for, another command by its palette title. The commands
    // are the terminal's own, with their titles from its table.
    int ran = 0;
    ASSERT_TRUE(registerCountedTerminalCommand("app.commandLine", ran));
    const struct {
        const char* code;
        const char* panel;   // "open the chart on NQ"
        const char* command; // "command line"
        const char* refused; // "flatten all", refused without an armed ladder
    } desks[] = {
        {"en", "Chart · NQ", "Focus: Command Line (mnemonic bar)", "Trade: FLATTEN ALL positions (emergency close)"},
        {"es", "Gráfico · NQ", "Foco: Línea de comandos (barra mnemónica)",
         "Trade: CERRAR TODAS las posiciones (cierre de emergencia)"},
        {"zh", "图表 · NQ", "焦点: 命令行（助记栏）", "交易: 全部平仓（紧急平仓）"},
        {"ko", "차트 · NQ", "포커스: 명령줄 (니모닉 바)", "매매: 전 포지션 청산 (긴급 청산)"},
        {"de", "Chart · NQ", "Fokus: Befehlszeile (Kürzelleiste)",
         "Trade: ALLE Positionen glattstellen (Notfall-Schließung)"},
        {"fr", "Graphique · NQ", "Focus : Ligne de commande (barre mnémonique)",
         "Trade : CLÔTURER TOUTES les positions (clôture d'urgence)"},
        {"ja", "チャート · NQ", "フォーカス: コマンドライン（ニーモニックバー）",
         "トレード: 全ポジションを決済（緊急決済）"},
        {"pt", "Gráfico · NQ", "Foco: Linha de comando (barra mnemônica)",
         "Trade: ZERAR TODAS as posições (fechamento de emergência)"},
        {"it", "Grafico · NQ", "Focus: Riga di comando (barra mnemonica)",
         "Trade: CHIUDI TUTTE le posizioni (chiusura d'emergenza)"},
        {"ar", "الرسم البياني · NQ", "التركيز: سطر الأوامر (شريط الاختصارات)", "الصفقة: إغلاق كل المراكز (إغلاق طارئ)"},
    };
    auto window = makeWindow();
    VoiceDesk* desk = VoiceDesk::of(*window);
    const QVariantMap openOnNq{{"action", "open"}, {"detached", false}, {"symbol", "NQ"}};
    const QVariantMap run{{"action", "exec"}, {"detached", false}};
    for (const auto& d : desks) {
        SCOPED_TRACE(d.code);
        const LocaleScope locale(d.code);
        MessageLog::instance().clear();
        desk->executeCommand("view.panel.chartCanvas", openOnNq);
        EXPECT_EQ(window->statusBar()->currentMessage().toStdString(), std::string("● ") + d.panel);
        desk->executeCommand("app.commandLine", run);
        EXPECT_EQ(window->statusBar()->currentMessage().toStdString(), std::string("● ") + d.command);
        desk->executeCommand("trade.flattenAll", run);
        EXPECT_TRUE(toasted(QString::fromUtf8(d.refused))) << "the refused trade by its title";
        EXPECT_FALSE(toasted(QLatin1String("trade.flattenAll"))) << "never by its id";
    }
    EXPECT_EQ(ran, 10);
    EXPECT_EQ(flattened, 0);
    CommandRegistry::instance().unregister("app.commandLine");
}

TEST_F(VoiceDeskTest, WhyTheRecogniserCannotListenReadsInEveryDeskLanguage) {
    // Hands-free asked for on a desk whose recogniser cannot run: the toast gives the
    // recogniser's own reason in the desk's words, the helper's path as it was looked at.
    const struct {
        const char* code;
        const char* noHelper; // the helper missing, before its path
        const char* noModel;  // no model folder
    } desks[] = {
        {"en", "ASR helper not found at ", "ASR model not found"},
        {"es", "No se encontró el asistente de reconocimiento (ASR) en ", "No se encontró el modelo de reconocimiento"},
        {"zh", "在 ", "找不到语音识别 (ASR) 模型"},
        {"ko", "에서 음성 인식(ASR) 도우미를 찾을 수 없음", "음성 인식(ASR) 모델을 찾을 수 없음"},
        {"de", "ASR-Hilfsprogramm (Spracherkennung) nicht gefunden unter ",
         "ASR-Modell (Spracherkennung) nicht gefunden"},
        {"fr", "Programme d'aide de reconnaissance (ASR) introuvable à ", "Modèle de reconnaissance (ASR) introuvable"},
        {"ja", "音声認識 (ASR) ヘルパーが ", "音声認識 (ASR) モデルが見つかりません"},
        {"pt", "Auxiliar de reconhecimento (ASR) não encontrado em ", "Modelo de reconhecimento (ASR) não encontrado"},
        {"it", "Programma di supporto al riconoscimento (ASR) non trovato in ",
         "Modello di riconoscimento (ASR) non trovato"},
        {"ar", "لم يُعثر على برنامج التعرّف على الكلام (ASR) في ", "لم يُعثر على نموذج التعرّف على الكلام (ASR)"},
    };
    auto window = makeWindow();
    VoiceDesk* desk = VoiceDesk::of(*window);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("no-such-helper"));
    const auto refusal = [&] {
        MessageLog::instance().clear();
        QSettings().setValue("voice/wake_word_enabled", true);
        desk->wakeWord()->applyPreferences();
        QSettings().setValue("voice/wake_word_enabled", false);
        QString toast;
        for (const MessageLog::Entry& e : MessageLog::instance().entries())
            if (e.text.contains(tr_("Hands-free")))
                toast = e.text;
        return toast;
    };
    for (const auto& d : desks) {
        SCOPED_TRACE(d.code);
        const LocaleScope locale(d.code);
        desk->asr()->setHelperForTest(missing, {}, dir.path());
        const QString noHelper = refusal();
        EXPECT_TRUE(noHelper.contains(QString::fromUtf8(d.noHelper)) && noHelper.contains(missing))
            << noHelper.toStdString();
        desk->asr()->setHelperForTest(QCoreApplication::applicationFilePath(), {}, QString());
        const QString noModel = refusal();
        EXPECT_TRUE(noModel.contains(QString::fromUtf8(d.noModel))) << noModel.toStdString();
        if (qstrcmp(d.code, "en") != 0)
            for (const QString& toast : {noHelper, noModel})
                EXPECT_FALSE(toast.contains(QLatin1String("not found"))) << toast.toStdString();
    }
}

TEST_F(VoiceDeskTest, AFailedVocabularyUpdateGivesItsReasonInTheDesksLanguage) {
    // The platform recogniser's reason is made in English for the log; the toast around it is
    // the desk's, and so must be the reason inside it.
    const struct {
        const char* code;
        const char* reason; // "SAPI is Windows-only" as the desk reads it
    } desks[] = {{"en", "SAPI is Windows-only"},
                 {"de", "SAPI gibt es nur unter Windows"},
                 {"ja", "SAPI は Windows 専用です"},
                 {"ar", "SAPI متاح على Windows فقط"}};
    auto window = makeWindow();
    VoiceDesk* desk = VoiceDesk::of(*window);
    QString reason;
    ASSERT_FALSE(desk->voiceEngine()->probeSapiGrammar(&reason));
    for (const auto& d : desks) {
        SCOPED_TRACE(d.code);
        const LocaleScope locale(d.code);
        MessageLog::instance().clear();
        emit desk->voiceEngine()->grammarRebuildFailed(reason);
        const QString around = tr_("Voice vocabulary update failed (%1) — release and re-hold push-to-talk to retry.")
                                   .arg(QString::fromUtf8(d.reason));
        EXPECT_TRUE(toasted(around)) << around.toStdString();
        if (qstrcmp(d.code, "en") != 0)
            EXPECT_FALSE(toasted(QLatin1String("Windows-only")));
    }
}

TEST_F(VoiceDeskTest, ACommandThatLosesWorkIsAskedAboutInTheDeskWordsInEveryDeskLanguage) {
    // "Quit" by voice waits for a yes: the question and its end name the command as the desk's
    // menus do, never in the English words it was said in (an English desk's words are those);
    // it runs only on the yes.
    int quits = 0;
    ASSERT_TRUE(registerCountedTerminalCommand("file.quit", quits));
    const struct {
        const char* code;
        const char* quit; // the command as the desk's menus name it
    } desks[] = {{"en", "quit"},           {"es", "Archivo: Salir"}, {"zh", "文件: 退出"},
                 {"ko", "파일: 종료"},     {"de", "Datei: Beenden"}, {"fr", "Fichier: Quitter"},
                 {"ja", "ファイル: 終了"}, {"pt", "Arquivo: Sair"},  {"it", "File: Esci"},
                 {"ar", "الملف: إنهاء"}};
    auto window = makeWindow();
    VoiceDesk* desk = VoiceDesk::of(*window);
    const QVariantMap run{{"action", "exec"}, {"detached", false}};
    for (const auto& d : desks) {
        SCOPED_TRACE(d.code);
        const LocaleScope locale(d.code);
        const QString quit = QString::fromUtf8(d.quit);
        desk->executeCommand("file.quit", run);
        const QString question = window->statusBar()->currentMessage();
        EXPECT_TRUE(question.contains(quit) && question.contains(QLatin1String("yes"))) << question.toStdString();
        EXPECT_EQ(question.contains(QLatin1String("quit")), qstrcmp(d.code, "en") == 0) << question.toStdString();
        desk->endYesWaitForTest();
        const QString unheard = window->statusBar()->currentMessage();
        EXPECT_TRUE(unheard.startsWith(QStringLiteral("● ") + quit)) << unheard.toStdString();
    }
    EXPECT_EQ(quits, 0) << "nothing quits without its yes";
    CommandRegistry::instance().unregister("file.quit");
}

TEST_F(VoiceDeskTest, AnArabicDeskShowsTheQuestionsEndWithItsBulletAtTheRightEdge) {
    // The desk mirrors its strip in Arabic: the line leads from the right, its bullet there; in
    // English from the left. The bullet is the run of ink at the leading edge, a round mark no
    // wider than the bullet's advance, apart from the words after it.
    struct LeftToRightAfter {
        ~LeftToRightAfter() {
            setCurrentLocale(QStringLiteral("en"));
            applyLocaleShaping();
        }
    } restore;
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        const LocaleScope locale(code);
        applyLocaleShaping();
        auto window = makeWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        VoiceDesk* desk = VoiceDesk::of(*window);
        desk->asr()->feedHelperBytesForTest(
            helperframe::encode(AsrEngine::kMagic, AsrEngine::NotSure, desk->asr()->utteranceId(), "open probe list"));
        desk->asr()->feedHelperBytesForTest(
            helperframe::encode(AsrEngine::kMagic, AsrEngine::Final, desk->asr()->utteranceId(), "open pro bliss"));
        desk->asr()->feedHelperBytesForTest(
            helperframe::encode(AsrEngine::kMagic, AsrEngine::Final, desk->asr()->utteranceId(), "no"));
        speakAll();
        QStatusBar* bar = window->statusBar();
        auto* label = bar->findChild<QWidget*>(QStringLiteral("statusMessage"));
        ASSERT_NE(label, nullptr);
        QWidget* overlay = bar->findChild<QWidget*>(QStringLiteral("statusMessageOverlay"));
        QWidget* painted = overlay && overlay->isVisible() ? overlay : label;
        EXPECT_EQ(painted->layoutDirection(), qstrcmp(code, "ar") == 0 ? Qt::RightToLeft : Qt::LeftToRight);
        const QImage strip = painted->grab().toImage();
        const std::vector<InkRun> runs = inkRuns(strip);
        ASSERT_GE(runs.size(), size_t(3)) << "a bullet and words";
        const bool rtl = qstrcmp(code, "ar") == 0;
        const InkRun& lead = rtl ? runs.back() : runs.front();
        const InkRun& next = rtl ? runs[runs.size() - 2] : runs[1];
        const int width = lead.right - lead.left + 1, height = lead.bottom - lead.top + 1;
        const int advance = painted->fontMetrics().horizontalAdvance(QStringLiteral("●"));
        EXPECT_LE(width, advance + 1) << "the leading mark is one glyph wide";
        EXPECT_LE(std::abs(width - height), 2) << "round";
        EXPECT_GE(double(lead.inked) / double(width * height), 0.6) << "filled";
        const int gap = rtl ? lead.left - next.right : next.left - lead.right;
        EXPECT_GE(gap, 2) << "apart from the words after it";
        if (rtl)
            EXPECT_GT(lead.left, strip.width() / 2) << "at the right edge";
        else
            EXPECT_LT(lead.right, strip.width() / 2) << "at the left edge";
        window.reset();
    }
}

// The table of spoken forms and the recogniser's grammar made of it take some megabytes and are
// no part of the first frame: the window is built, painted and warms its recogniser up without
// them where the recogniser cannot start (no model here). The helper's first start takes the
// whole grammar on its command line, and a command said without either builds the table on the
// spot and is carried out all the same.
TEST_F(VoiceDeskTest, ThePhraseTableWaitsUntilTheRecogniserStartsOrACommandIsSaid) {
#ifdef QUORVANE_FAKE_ASR_HELPER
    const bool helperHere = true;
#else
    const bool helperHere = false;
#endif
    enum class First { SaidAtOnce, WarmedUpWithoutAModel, HelperStartedAtOnce, HelperStartedAfterTheFrame };
    const struct {
        const char* name;
        First first;
    } cases[] = {{"a command said before the first frame", First::SaidAtOnce},
                 {"the frame painted and the recogniser warmed up without a model", First::WarmedUpWithoutAModel},
                 {"the recogniser's helper started before the first frame", First::HelperStartedAtOnce},
                 {"the recogniser's helper started after the first frame", First::HelperStartedAfterTheFrame}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool startsHelper = c.first == First::HelperStartedAtOnce || c.first == First::HelperStartedAfterTheFrame;
        if (startsHelper && !helperHere)
            continue;
        opened = 0;
        auto window = makeWindow();
        VoiceDesk* desk = VoiceDesk::of(*window);
        ASSERT_NE(desk, nullptr);
        AsrEngine* asr = desk->asr();
        EXPECT_TRUE(desk->voiceEngine()->isStale()) << "not built while the window is built";
        EXPECT_FALSE(asr->hasHotwords());
        if (c.first == First::WarmedUpWithoutAModel || c.first == First::HelperStartedAfterTheFrame) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            // Two turns after the frame, where work held off for it runs.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            EXPECT_TRUE(desk->voiceEngine()->isStale()) << "the painted frame builds nothing";
        }
        if (c.first == First::WarmedUpWithoutAModel) {
            ASSERT_FALSE(AsrEngine::runtimeAvailable()) << "this case needs a machine without a recogniser model";
            desk->warmUpRecognition();
            EXPECT_TRUE(desk->voiceEngine()->isStale()) << "a recogniser that cannot start needs no grammar";
            EXPECT_FALSE(asr->hasHotwords());
        }
#ifdef QUORVANE_FAKE_ASR_HELPER
        QTemporaryDir model;
        if (startsHelper) {
            ASSERT_TRUE(model.isValid());
            asr->setHelperForTest(QStringLiteral(QUORVANE_FAKE_ASR_HELPER),
                                  {QStringLiteral("--script"), QStringLiteral("normal")}, model.path());
            desk->warmUpRecognition();
            QProcess* helper = asr->helperProcessForTest();
            ASSERT_NE(helper, nullptr) << "the warm-up starts the helper";
            EXPECT_FALSE(desk->voiceEngine()->isStale());
            EXPECT_TRUE(asr->hotwords().contains(QStringLiteral("open probe list")));
            const QStringList args = helper->arguments();
            const qsizetype at = args.indexOf(QStringLiteral("--hotwords-file"));
            ASSERT_GE(at, 0) << "the helper is started with its grammar";
            QFile file(args.value(at + 1));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.readAll().split('\n').contains("open probe list"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return asr->helperReady(); }, 20000));
        }
#endif
        asr->feedHelperBytesForTest(
            helperframe::encode(AsrEngine::kMagic, AsrEngine::Final, asr->utteranceId(), "open probe list"));
        speakAll();
        EXPECT_EQ(opened, 1);
        EXPECT_FALSE(desk->voiceEngine()->isStale());
    }
}

TEST_F(VoiceDeskTest, TheVoiceDockAndTheTalkButtonsPulse) {
    auto window = makeWindow();
    VoiceDesk* desk = VoiceDesk::of(*window);
    ads::CDockWidget* dock = window->dockManager()->findDockWidget("voice-dock");
    ASSERT_NE(dock, nullptr) << "built with the first panels";
    EXPECT_TRUE(QSettings().value("voice/dock_introduced_v1").toBool());
    ASSERT_NE(desk->waveform(), nullptr);
    EXPECT_EQ(desk->waveform()->parentWidget()->objectName(), "voice-dock-body");
    EXPECT_NE(dock->widget()->findChild<QWidget*>("ship-dock-log"), nullptr);
    EXPECT_FALSE(desk->waveform()->active());
    EXPECT_FALSE(desk->asr()->hasHotwords()) << "the hot words wait for the recogniser's helper to start";
    // One pulse step from the dimmest point with no level yet.
    desk->pulseTickForTest();
    EXPECT_EQ(window->talkButton()->text(), "● Talk");
    EXPECT_EQ(window->talkButton()->styleSheet(),
              "QPushButton { color:rgb(255,192,50); border:none; padding:1px 8px; "
              "margin:0 4px; font-weight:bold; background:rgba(255,170,0,0.322); }");
    desk->capture()->startSyntheticForTest();
    std::vector<float> loud(1600, 0.5f);
    desk->capture()->onCaptureFrames(loud.data(), 1600);
    EXPECT_GT(desk->waveform()->levels().target, 0.9f) << "the microphone's level reaches the waveform";
    EXPECT_GT(desk->hud()->levels().target, 0.9f);
    desk->capture()->stop();
}

TEST_F(VoiceDeskTest, AFilmNoteIsSavedToTheSession) {
    auto window = makeWindow();
    VoiceDesk* desk = VoiceDesk::of(*window);
    const QString folder = sandbox.path("sessions");
    QDir().mkpath(folder);
    SessionEventLog::instance().beginSession(5000, folder);
    window->symbolBus()->setSymbol("ES");
    desk->capture()->startSyntheticForTest();
    QWidget* target = window->centralWidget() ? window->centralWidget() : window.get();
    key(target, QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
    ASSERT_TRUE(desk->filmNoteHeld());
    EXPECT_EQ(window->statusBar()->currentMessage(), "● FILM NOTE — recording (release to save)");
    key(target, QEvent::KeyPress, Qt::Key_9, Qt::ShiftModifier);
    EXPECT_FALSE(desk->pushToTalkHeld()) << "a capture never opens during a note";
    std::vector<float> tone(16000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(0.25 * std::sin(2 * M_PI * 440 * double(i) / 16000));
    for (size_t at = 0; at < tone.size(); at += 480)
        desk->capture()->onCaptureFrames(tone.data() + at, quint32(std::min<size_t>(480, tone.size() - at)));
    key(target, QEvent::KeyRelease, Qt::Key_F8, Qt::NoModifier);
    EXPECT_FALSE(desk->filmNoteHeld());
    QCoreApplication::processEvents();
    const QStringList notes = QDir(SessionEventLog::instance().sessionDir()).entryList({"session-5000-note-*.wav"});
    ASSERT_EQ(notes.size(), 1);
    const QString wav = SessionEventLog::instance().sessionDir() + "/" + notes.first();
    EXPECT_EQ(QFileInfo(wav).size(), 44 + 16000 * 2) << "every sample, the last chunk flushed at the release";
    const auto events = SessionEventLog::instance().eventsInRange(0, QDateTime::currentMSecsSinceEpoch() + 1000, "ES");
    bool found = false;
    for (const SessionEvent& e : events)
        found = found || (e.kind == SessionEventKind::Note && e.detail == notes.first() && e.sym == "ES");
    EXPECT_TRUE(found) << "the note is stamped into the session journal";
    EXPECT_EQ(window->statusBar()->currentMessage(), "Film note saved to this session.");
    const QString soxi = QStandardPaths::findExecutable("soxi");
    if (soxi.isEmpty())
        return;
    QProcess info;
    info.start(soxi, {"-r", wav});
    ASSERT_TRUE(info.waitForFinished(10000));
    EXPECT_EQ(info.readAllStandardOutput().trimmed(), "16000");
    info.start(soxi, {"-D", wav});
    ASSERT_TRUE(info.waitForFinished(10000));
    EXPECT_NEAR(info.readAllStandardOutput().trimmed().toDouble(), 1.0, 0.001) << "one second of speech";
    info.start(soxi, {"-c", wav});
    ASSERT_TRUE(info.waitForFinished(10000));
    EXPECT_EQ(info.readAllStandardOutput().trimmed(), "1");
}

// The wait for a yes counts from the end of the question's speech: a trader whose question is
// said behind a long call-out still has the whole wait to answer, and a voice that never ends
// cannot hold the question open past its bound.
TEST_F(VoiceDeskTest, TheWaitForAYesCountsFromTheEndOfTheQuestion) {
    SlowVoice* slow = useSlowVoice();
    auto window = makeWindow();
    VoiceDesk* desk = VoiceDesk::of(*window);
    const auto frame = [&](quint32 type, const QString& text) { heard(*desk, type, text); };
    const QString callOut = "Heads up. CPI in 2 minutes, the desk is thin and the tape is fast.";
    squawk->announceShipWatch("narrate", "ES", callOut, SquawkEngine::P1);
    speakAll();
    ASSERT_EQ(slow->said.value(slow->said.size() - 1), callOut);
    ASSERT_TRUE(slow->busy);

    frame(AsrEngine::NotSure, "open probe list");
    frame(AsrEngine::Final, "open pro bliss");
    ASSERT_EQ(desk->awaitingYes(), "open probe list");
    EXPECT_EQ(slow->said.last(), callOut) << "the question waits for the call-out";
    EXPECT_FALSE(desk->yesWaitCounting()) << "the wait ran while the question was not yet said";
    EXPECT_GT(desk->yesWaitLeftMs(), VoiceDesk::kYesWaitMs);
    EXPECT_LE(desk->yesWaitLeftMs(), VoiceDesk::kQuestionSaidBoundMs + VoiceDesk::kYesWaitMs) << "bounded";

    slow->finish();
    speakAll();
    EXPECT_EQ(slow->said.last(), "Say yes to open probe list.");
    EXPECT_FALSE(desk->yesWaitCounting()) << "the wait ran while the question was being said";
    slow->finish();
    EXPECT_TRUE(desk->yesWaitCounting());
    EXPECT_GT(desk->yesWaitLeftMs(), VoiceDesk::kYesWaitMs - 2000) << "the whole wait once it was said";
    frame(AsrEngine::Final, "yes");
    EXPECT_EQ(opened, 1);

    // Cut short by a stop, the question was said as far as it goes: the wait counts from then.
    frame(AsrEngine::NotSure, "open probe list");
    frame(AsrEngine::Final, "open pro bliss");
    ASSERT_EQ(desk->awaitingYes(), "open probe list");
    EXPECT_FALSE(desk->yesWaitCounting());
    squawk->hardStop();
    EXPECT_TRUE(desk->yesWaitCounting());
    desk->endYesWaitForTest();
    EXPECT_EQ(opened, 1);
}

// A question waits behind a line the voice is saying; a line the terminal says meanwhile
// (an auto-desk note, a late co-pilot answer) is said after the question, never in its place:
// the trader hears what he is asked before the desk counts the wait for his yes.
TEST_F(VoiceDeskTest, AQuestionIsNeverDroppedByALaterShipLine) {
    SlowVoice* slow = useSlowVoice();
    auto window = makeWindow();
    VoiceDesk* desk = VoiceDesk::of(*window);
    const auto frame = [&](quint32 type, const QString& text) { heard(*desk, type, text); };
    const QString callOut = "Heads up. CPI in 2 minutes, the desk is thin and the tape is fast.";
    squawk->announceShipSpeak(callOut);
    speakAll();
    ASSERT_TRUE(slow->busy);

    frame(AsrEngine::NotSure, "open probe list");
    frame(AsrEngine::Final, "open pro bliss");
    ASSERT_EQ(desk->awaitingYes(), "open probe list");
    const QString later = "Opened that panel.";
    const QString latest = "The auto desk is flat.";
    squawk->announceShipSpeak(later);
    squawk->announceShipSpeak(latest);
    speakAll();
    EXPECT_FALSE(desk->yesWaitCounting()) << "the question was dropped unsaid and the wait began";

    slow->finish();
    speakAll();
    EXPECT_EQ(slow->said.last(), "Say yes to open probe list.");
    slow->finish();
    speakAll();
    EXPECT_TRUE(desk->yesWaitCounting()) << "the question was said";
    EXPECT_EQ(slow->said.last(), latest) << "the latest line after the question";
    EXPECT_FALSE(slow->said.contains(later)) << "a later line still takes the place of an unsaid one";
    slow->finish();
    frame(AsrEngine::Final, "yes");
    EXPECT_EQ(opened, 1);
}

// A second question asked while the first still waits (the co-pilot's board arriving after the
// trader was asked about a panel) takes its place, but a yes heard before the second question
// has been said was given to the first: it runs nothing. The second runs on its own yes.
TEST_F(VoiceDeskTest, AYesToAReplacedQuestionRunsNothing) {
    SlowVoice* slow = useSlowVoice();
    auto window = makeWindow();
    VoiceDesk* desk = VoiceDesk::of(*window);
    const auto frame = [&](quint32 type, const QString& text) { heard(*desk, type, text); };
    frame(AsrEngine::NotSure, "open probe list");
    frame(AsrEngine::Final, "open pro bliss");
    ASSERT_EQ(slow->said.last(), "Say yes to open probe list.");
    int laidOut = 0;
    desk->askToChangeLayout([&] { ++laidOut; });
    EXPECT_EQ(desk->awaitingYes(), "change the layout");
    frame(AsrEngine::Final, "yes"); // to the question the trader heard
    EXPECT_EQ(laidOut, 0) << "a yes to the panel's question laid the desk out";
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(desk->awaitingYes(), "change the layout") << "the layout's question still waits for its own answer";

    slow->finish();
    speakAll();
    EXPECT_EQ(slow->said.last(), "Say yes to change the layout.");
    slow->finish();
    ASSERT_TRUE(desk->yesWaitCounting());
    frame(AsrEngine::Final, "yes");
    EXPECT_EQ(laidOut, 1);
    EXPECT_EQ(opened, 0);
}
