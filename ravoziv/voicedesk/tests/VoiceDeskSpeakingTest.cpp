// The voice desk hearing speech through the real recogniser: espeak-ng says a command under a
// room's noise to the project's pocketsphinx helper with the whole terminal's grammar, through the
// desk's own capture, and the desk decides. A table phrase the helper heard whole but scored under
// its floor, or heard but for one word, is asked about and runs only on a spoken yes; nothing runs on "no" or when the wait
// ends; an ordinary sentence runs nothing and asks nothing. Each case is said to a helper that has
// heard nothing before: the decoders adapt to the room from one utterance to the next, so only a
// fresh one hears a case the same on every run.
#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "RecordingVoice.h"
#include "ShellWindows.h"
#include "SpeechKit.h"
#include "TerminalVoiceTable.h"
#include "TerminalWorld.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/commands/ActionCommands.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/windows/HotkeyCheatSheet.h"
#include "voice/AsrEngine.h"
#include "voice/SquawkEngine.h"
#include "voice/TtsVoice.h"
#include "voice/VoiceCapture.h"
#include "voice/VoiceEngine.h"
#include "voicedesk/VoiceDesk.h"
#include "voicedesk/VoiceWiring.h"

using namespace quorvane;
using speechkit::Noise;

#if defined(QUORVANE_ASR_HELPER) && defined(QUORVANE_ASR_SPEECH)

namespace {

// Counts the hotkey cheat sheets shown, and closes each as its Escape would once it is up: the
// sheet is modal and would hold the test in its loop.
class SheetShown : public QObject {
public:
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* sheet = qobject_cast<HotkeyCheatSheet*>(watched)) {
                ++shown;
                QMetaObject::invokeMethod(sheet, &QDialog::reject, Qt::QueuedConnection);
            }
        return false;
    }
};

class VoiceDeskSpeakingTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        ASSERT_TRUE(table.error.isEmpty()) << table.error.toStdString();
        squawk = SquawkEngine::instance();
        voice = new testkit::RecordingVoice;
        squawk->setVoice(voice);
        squawk->setClockForTest([this] { return now; });
        // Every command a new trader's window registers, so the desk's grammar is the terminal's.
        for (const VoiceCommand& c : table.commands)
            if (!CommandRegistry::instance().contains(c.id)) {
                CommandRegistry::instance().registerCommand(Command{c.id, c.title, c.category, QString(), [] {}});
                added << c.id;
            }
    }
    void TearDown() override {
        squawk->setVoice(nullptr);
        squawk->setClockForTest({});
        for (const QString& id : added)
            CommandRegistry::instance().unregister(id);
    }

    // A window whose desk listens through a fresh helper with the whole terminal's hot words.
    struct Desk {
        std::unique_ptr<AppCore> core;
        std::unique_ptr<ShellHost> window;
        VoiceDesk* desk = nullptr;
    };
    bool open(Desk& d, bool tradeVerbs = false) {
        d.core = std::make_unique<AppCore>(&engine, &dispatcher);
        registerVoice(*d.core);
        d.window = testkit::makeShellWindow(d.core.get(), nullptr, false);
        d.window->show();
        d.desk = VoiceDesk::of(*d.window);
        if (!d.desk)
            return false;
        d.desk->voiceEngine()->setSymbolUniverse(table.universe);
        d.desk->voiceEngine()->setTradeVerbsEnabled(table.tradeVerbs || tradeVerbs);
        d.desk->asr()->setHelperForTest(QStringLiteral(QUORVANE_ASR_HELPER), {}, QStringLiteral(QUORVANE_ASR_MODEL));
        d.desk->handPhrasesToRecogniser(true);
        return d.desk->asr()->warmUp() && QTest::qWaitFor([&] { return d.desk->asr()->helperReady(); }, 60000);
    }
    // One utterance through the desk's own capture, as the held key sends it; true when its
    // final came back and the desk has handled it.
    bool say(Desk& d, const QString& text, const speechkit::Voice& v, Noise noise) {
        const std::vector<float> samples = speaker.say(text, v, noise);
        EXPECT_FALSE(samples.empty()) << speaker.error().toStdString();
        AsrEngine* asr = d.desk->asr();
        QSignalSpy final(asr, &AsrEngine::finalTranscript);
        if (!asr->beginUtterance())
            return false;
        d.desk->capture()->startSyntheticForTest();
        speechkit::feed(*d.desk->capture(), samples);
        d.desk->capture()->stop();
        QCoreApplication::processEvents(); // the capture's last chunk is queued
        asr->endUtterance();
        if (!QTest::qWaitFor([&] { return final.size() == 1; }, 120000))
            return false;
        heard = final.at(0).at(0).toString();
        for (int i = 0; i < 10 && squawk->pumpArmedInForTest() >= 0; ++i) {
            now += squawk->pumpArmedInForTest();
            squawk->pumpForTest();
        }
        return true;
    }

    testkit::TerminalVoiceTable table = testkit::readTerminalVoiceTable(QStringLiteral(QUORVANE_TERMINAL_VOICE_TABLE));
    speechkit::Speaker speaker{QStringLiteral(QUORVANE_SPEECH_CACHE)};
    QStringList added;
    SquawkEngine* squawk = nullptr;
    testkit::RecordingVoice* voice = nullptr;
    qint64 now = 1'800'000'000'000;
    QString heard;
};

} // namespace

TEST_F(VoiceDeskSpeakingTest, ACommandHeardNotSureUnderNoiseRunsOnlyOnItsSpokenYes) {
    // Each scored under the floor in a fresh helper but was heard whole: before, it was free
    // speech and lost; the question names what runs.
    const struct {
        const char* said;
        speechkit::Voice voice;
        Noise noise;
        const char* asked; // the request as the question says it back
        const char* runs;  // the command it runs
    } commands[] = {
        {"workspace reset to defaults", {"en-gb-scotland", 200}, Noise::Pink, "reset to defaults", "workspace.reset"},
        {"open pound chart", {"en-us+m5", 145}, Noise::Pink, "open chart on 6B", "view.panel.chartCanvas"},
        {"open crude oil chart", {"en-us+f5", 160}, Noise::Babble, "open chart on CL", "view.panel.chartCanvas"},
    };
    enum class Answer { Yes, No, Silence };
    for (const auto& c : commands)
        for (Answer answer : {Answer::Yes, Answer::No, Answer::Silence}) {
            SCOPED_TRACE(std::string(c.said) + " answered " +
                         (answer == Answer::Yes  ? "yes"
                          : answer == Answer::No ? "no"
                                                 : "by silence"));
            Desk d;
            ASSERT_TRUE(open(d)) << "the model loads";
            QSignalSpy ran(&CommandRegistry::instance(), &CommandRegistry::commandExecuted);
            ASSERT_TRUE(say(d, QString::fromUtf8(c.said), c.voice, c.noise));
            EXPECT_TRUE(ran.isEmpty()) << "ran before the yes; heard as \"" << heard.toStdString() << "\"";
            ASSERT_EQ(d.desk->awaitingYes().toStdString(), c.asked) << "heard as \"" << heard.toStdString() << "\"";
            ASSERT_FALSE(voice->said.isEmpty());
            EXPECT_EQ(voice->said.last().toStdString(), "Say yes to " + std::string(c.asked) + ".");
            if (answer == Answer::Silence)
                d.desk->endYesWaitForTest();
            else
                ASSERT_TRUE(say(d, answer == Answer::Yes ? "yes" : "no", c.voice, Noise::Clean));
            EXPECT_TRUE(d.desk->awaitingYes().isEmpty());
            if (answer == Answer::Yes) {
                EXPECT_EQ(ran.size(), 1) << "the answer was heard as \"" << heard.toStdString() << "\"";
                if (!ran.isEmpty()) {
                    EXPECT_EQ(ran.at(0).at(0).toString().toStdString(), c.runs);
                }
            } else {
                EXPECT_TRUE(ran.isEmpty()) << "the answer was heard as \"" << heard.toStdString() << "\"";
            }
        }
}

// A fast voice loses a phrase's first word: the command search hears "hotkey cheat sheet", which is
// no phrase but one word from only one, and it is asked about as a phrase heard whole under the
// floor is. The cheat sheet opens over the window on the spoken yes, and nothing runs on a "no".
TEST_F(VoiceDeskSpeakingTest, ACommandHeardButForOneWordIsAskedAboutAndRunsOnItsYes) {
    const speechkit::Voice rp{"en-gb-x-rp+m7", 200};
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "answered yes" : "answered no");
        Desk d;
        ASSERT_TRUE(open(d)) << "the model loads";
        // The window's own action, where the fixture registered a stand-in for every command.
        const ActionCommandRow* row = findActionCommandRow(QStringLiteral("help.hotkeyCheatSheet"));
        ASSERT_NE(row, nullptr);
        CommandRegistry::instance().registerCommand(
            Command{QString::fromLatin1(row->id), QString::fromUtf8(row->title), QString::fromLatin1(row->category),
                    QString::fromLatin1(row->shortcut), [w = QPointer<ShellHost>(d.window.get()), row] {
                        if (w)
                            row->run(*w, *row);
                    }});
        SheetShown sheet;
        qApp->installEventFilter(&sheet);
        QSignalSpy ran(&CommandRegistry::instance(), &CommandRegistry::commandExecuted);
        ASSERT_TRUE(say(d, QStringLiteral("show hotkey cheat sheet"), rp, Noise::Clean));
        EXPECT_TRUE(ran.isEmpty()) << "ran before the yes; heard as \"" << heard.toStdString() << "\"";
        ASSERT_EQ(d.desk->awaitingYes().toStdString(), "show hotkey cheat sheet")
            << "heard as \"" << heard.toStdString() << "\"";
        ASSERT_FALSE(voice->said.isEmpty());
        EXPECT_EQ(voice->said.last().toStdString(), "Say yes to show hotkey cheat sheet.");
        ASSERT_TRUE(say(d, yes ? QStringLiteral("yes") : QStringLiteral("no"), rp, Noise::Clean));
        qApp->removeEventFilter(&sheet);
        EXPECT_TRUE(d.desk->awaitingYes().isEmpty());
        if (yes) {
            EXPECT_EQ(sheet.shown, 1) << "the answer was heard as \"" << heard.toStdString() << "\"";
            ASSERT_EQ(ran.size(), 1);
            EXPECT_EQ(ran.at(0).at(0).toString().toStdString(), "help.hotkeyCheatSheet");
        } else {
            EXPECT_EQ(sheet.shown, 0);
            EXPECT_TRUE(ran.isEmpty()) << "the answer was heard as \"" << heard.toStdString() << "\"";
        }
    }
}

// A command heard but for one word, where the phrase one word away is another command that
// explains the sound far worse than what the search heard, or cannot be followed to the burst's
// end at all, is no question: it would name a command that was never said, and a trader who
// answers by habit runs it. Each of these asked for another command (under pink noise "focus
// journal board" asked for "focus going concern", "open pound chart" for "open penny scanner"); now
// nothing is asked and nothing runs.
TEST_F(VoiceDeskSpeakingTest, ACommandHeardButForOneWordOfAnotherPhraseAsksNothing) {
    const struct {
        const char* said;
        speechkit::Voice voice;
        Noise noise;
    } commands[] = {
        {"focus journal board", {"en-us-nyc", 160}, Noise::Pink},
        {"open dollar index", {"en-gb-scotland", 145}, Noise::Pink},
        {"open donchian channels", {"en-gb-scotland", 145}, Noise::Pink},
        {"open pound chart", {"en-029+f4", 145}, Noise::Pink},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.said);
        Desk d;
        ASSERT_TRUE(open(d)) << "the model loads";
        QSignalSpy ran(&CommandRegistry::instance(), &CommandRegistry::commandExecuted);
        ASSERT_TRUE(say(d, QString::fromUtf8(c.said), c.voice, c.noise));
        EXPECT_TRUE(ran.isEmpty()) << "heard as \"" << heard.toStdString() << "\"";
        EXPECT_EQ(d.desk->awaitingYes().toStdString(), "") << "heard as \"" << heard.toStdString() << "\"";
    }
}

// A sentence runs nothing. One the search did not hear as a whole phrase asks nothing either; one
// it forced onto a whole phrase under the floor is asked about, the price of winning such commands
// back (3 of 192 sentences in the full measurement), and a "no" ends it.
TEST_F(VoiceDeskSpeakingTest, AnOrdinarySentenceUnderNoiseRunsNothing) {
    const struct {
        const char* said;
        speechkit::Voice voice;
        Noise noise;
        const char* asked; // empty: asks nothing
    } sentences[] = {
        {"what did you have for lunch", {"en-us-nyc", 160}, Noise::Babble, ""},
        {"that was a great trade", {"en-029+f4", 200}, Noise::Pink, ""},
        {"my phone is almost dead", {"en-us-nyc", 160}, Noise::Babble, ""},
        {"that order never filled", {"en-us-nyc", 200}, Noise::Pink, "open overview"},
        {"focus on the road", {"en-us+m5", 200}, Noise::Clean, ""},
    };
    for (const auto& s : sentences) {
        SCOPED_TRACE(s.said);
        Desk d;
        ASSERT_TRUE(open(d)) << "the model loads";
        QSignalSpy ran(&CommandRegistry::instance(), &CommandRegistry::commandExecuted);
        ASSERT_TRUE(say(d, QString::fromUtf8(s.said), s.voice, s.noise));
        EXPECT_TRUE(ran.isEmpty()) << "heard as \"" << heard.toStdString() << "\"";
        EXPECT_EQ(d.desk->awaitingYes().toStdString(), s.asked) << "heard as \"" << heard.toStdString() << "\"";
        if (!d.desk->awaitingYes().isEmpty()) {
            ASSERT_TRUE(say(d, QStringLiteral("no"), s.voice, Noise::Clean));
            EXPECT_TRUE(d.desk->awaitingYes().isEmpty());
            EXPECT_TRUE(ran.isEmpty()) << "the answer was heard as \"" << heard.toStdString() << "\"";
        }
    }
}

// With trades spoken, the recogniser's grammar holds each quantity preset's own words: said
// plainly, "quantity preset three" comes back as those words, not as another preset's.
TEST_F(VoiceDeskSpeakingTest, AQuantityPresetIsHeardByItsOwnWords) {
    const struct {
        const char* said;
        speechkit::Voice voice;
    } presets[] = {{"quantity preset three", {"en-us", 160}}, {"quantity preset one", {"en-gb-scotland", 180}}};
    for (const auto& p : presets) {
        SCOPED_TRACE(p.said);
        Desk d;
        ASSERT_TRUE(open(d, true)) << "the model loads";
        ASSERT_TRUE(say(d, QString::fromUtf8(p.said), p.voice, Noise::Clean));
        EXPECT_EQ(heard.toStdString(), p.said);
    }
}

#endif
