// The "Zev ode Vaze" chat in the whole terminal's window, with no language model on this machine:
// the window and its greeting, blanks ignored, a journal command opening the review without a
// turn, chart and board requests answered at once (spoken only when the chat speaks), questions
// answered from the databank, the pending ship line a streamed answer rewrites leaving one line,
// every whole line mirrored into the co-pilot dock log, the built-in check, and the body's
// picture in both themes.
#include <QBoxLayout>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>

#include <DockWidget.h>

#include <gtest/gtest.h>

#include "CopilotKit.h"
#include "Deadlines.h"
#include "LocalZone.h"
#include "LocaleScope.h"
#include "TraderChoices.h"
#include "copilot/ShipChat.h"
#include "core/Theme.h"
#include "journal/gallery/JournalDictationDialog.h"
#include "levels/alerts/AddAlertDialog.h"
#include "selftest/FixedClock.h"
#include "shell/SymbolBus.h"
#include "core/Translation.h"
#include "voice/LlmEngine.h"
#include "voice/SquawkEngine.h"
#include "voice/VoiceAssistant.h"
#include "voicedesk/VoiceDesk.h"
#include "desk/OverviewWindow.h"
#include "voice/AsrEngine.h"

using namespace quorvane;
using namespace quorvane::copilotkit;

namespace {

class CopilotChatTest : public CopilotFixture {
protected:
    void type(const QString& text) {
        copilot->chatInput()->setText(text);
        copilot->submitChat();
    }
    QString transcript() const { return copilot->chatTranscript()->toPlainText(); }
    // A model on this machine: the scripted helper over real pipes, answering with these lines
    // (the last one repeats).
    bool useScriptedModel(const QByteArray& lines) {
        QFile replies(sandbox.path("llm-replies.txt"));
        QFile model(sandbox.path("model.gguf"));
        if (!replies.open(QIODevice::WriteOnly) || replies.write(lines) != lines.size() ||
            !model.open(QIODevice::WriteOnly) || model.write("gguf") != 4)
            return false;
        replies.close();
        model.close();
        VoiceAssistant* assistant = VoiceDesk::of(*window)->assistant();
        assistant->engine()->setHelperForTest(QStringLiteral(QUORVANE_FAKE_LLM_HELPER),
                                              {"--replies", replies.fileName()}, model.fileName());
        return assistant->available();
    }
    QString dockLog() const {
        auto* log = window->findChild<QTextBrowser*>("ship-dock-log");
        return log ? log->toPlainText() : QString();
    }
};

} // namespace

TEST_F(CopilotChatTest, TypedLinesTakeTheRoadOfASpokenOne) {
    makeWindow();
    EXPECT_EQ(copilot->chatTranscript(), nullptr) << "made on first opening";
    copilot->appendChatBubble(true, "before any window");
    EXPECT_FALSE(dockLog().contains("before any window")) << "before the first opening nothing is mirrored";
    window->openChatWindow();
    ASSERT_NE(copilot->chatWindow(), nullptr);
    EXPECT_EQ(copilot->chatWindow()->windowTitle(), "Zev ode Vaze");
    EXPECT_TRUE(copilot->chatWindow()->isVisible());
    EXPECT_TRUE(transcript().contains("Ask me for a read on an instrument")) << "the greeting";

    // Blanks only: nothing happens, the input keeps them.
    const QString before = transcript();
    copilot->chatInput()->setText("   ");
    copilot->submitChat();
    EXPECT_EQ(copilot->chatInput()->text(), "   ");
    EXPECT_EQ(transcript(), before);

    // A journal command opens the review; no turn, nothing said.
    voice->said.clear();
    type("add this trade to my journal, stopped out early");
    ASSERT_NE(copilot->dictationDialog(), nullptr);
    EXPECT_TRUE(transcript().contains("> add this trade to my journal, stopped out early"));
    EXPECT_EQ(VoiceDesk::of(*window)->assistant()->state(), VoiceAssistant::Idle);
    copilot->dictationDialog()->close();

    // A chart request: the reply line, spoken only when the chat speaks (a new trader's chat is
    // silent).
    type("open the ES chart");
    EXPECT_TRUE(transcript().contains("Opened the ES chart."));
    EXPECT_EQ(window->symbolBus()->symbol(), "ES");
    speakAll();
    EXPECT_TRUE(voice->said.isEmpty());
    copilot->voiceToggle()->setChecked(true);
    EXPECT_TRUE(QSettings().value("voice/chat_speak").toBool()) << "the toggle writes the setting";
    EXPECT_EQ(copilot->voiceToggle()->text(), "Voice: on");
    type("pull up the rates desk");
    EXPECT_TRUE(transcript().contains("I've opened the Rates desk."));
    speakAll();
    ASSERT_FALSE(voice->said.isEmpty());
    EXPECT_EQ(voice->said.last(), "I've opened the Rates desk.");
    copilot->voiceToggle()->setChecked(false);

    // No model on this machine: the databank answers what it knows, and says why for the rest.
    type("what is a footprint");
    EXPECT_TRUE(transcript().contains("A footprint chart breaks each bar open")) << transcript().toStdString();
    type("how is the weather on mars");
    QString reason;
    LlmEngine::runtimeAvailable(&reason);
    EXPECT_TRUE(transcript().contains("The ship's brain isn't loaded, so I can only answer questions about a known "
                                      "panel or concept right now. (" +
                                      reason + ")"));
    EXPECT_TRUE(copilot->shipStatusLabel()->text().isEmpty());

    // Whole lines reach the co-pilot dock log too.
    EXPECT_TRUE(dockLog().contains("> open the ES chart"));
    EXPECT_TRUE(dockLog().contains("Opened the ES chart."));

    // The pictures of the exchange, the chat window and the co-pilot's dock log: each has its
    // lines drawn against its card.
    const QString shots = qEnvironmentVariable("QUORVANE_CHAT_SHOT_DIR", sandbox.path("shots"));
    QDir().mkpath(shots);
    copilot->chatWindow()->resize(560, 520);
    window->openPanel("voice");
    auto* log = window->findChild<QTextBrowser*>("ship-dock-log");
    ASSERT_NE(log, nullptr);
    for (int i = 0; i < 8; ++i)
        QApplication::processEvents();
    const struct {
        QWidget* widget;
        const char* file;
    } views[] = {{copilot->chatWindow(), "/chat-window.png"}, {log, "/copilot-dock-log.png"}};
    for (const auto& v : views) {
        const QImage img = v.widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        img.save(shots + QLatin1String(v.file));
        const int card = QColor(img.pixel(img.width() - 2, img.height() - 2)).lightness();
        int ink = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ink += std::abs(QColor(img.pixel(x, y)).lightness() - card) > 40 ? 1 : 0;
        EXPECT_GT(ink, 500) << v.file;
    }
}

TEST_F(CopilotChatTest, AStreamedAnswerLeavesOneShipLine) {
    makeWindow();
    window->openChatWindow();
    copilot->appendChatBubble(false, "read me ES");
    copilot->startShipThinkingBubble();
    EXPECT_GE(copilot->pendingShipBubble(), 0);
    EXPECT_TRUE(transcript().endsWith("..."));
    for (const char* piece : {"ES is", "   ", "ES is up 0.5%"}) {
        copilot->updateShipBubble(QString::fromUtf8(piece));
        if (QByteArray(piece).trimmed().isEmpty())
            EXPECT_TRUE(transcript().endsWith("...")) << "a blank piece shows the placeholder again";
    }
    // The assistant's answer closes the pending line.
    emit VoiceDesk::of(*window)->assistant()->answerReady("ES is up 0.5%.");
    EXPECT_EQ(copilot->pendingShipBubble(), -1);
    const QString text = transcript();
    EXPECT_EQ(text.count("ES is up 0.5%."), 1) << text.toStdString();
    EXPECT_FALSE(text.contains("..."));
    EXPECT_EQ(text.count("> "), 1);
    EXPECT_TRUE(text.trimmed().endsWith("ES is up 0.5%."));
    EXPECT_EQ(dockLog().count("ES is up 0.5%."), 1) << "the final line is mirrored once, the rewrites never";
    EXPECT_FALSE(dockLog().contains("ES is up 0.5%\n")) << "no streamed piece in the dock log";

    QString report;
    EXPECT_TRUE(copilot->chatStreamSelfTest(&report)) << report.toStdString();
    EXPECT_EQ(report, "ok ack-shows-ellipsis; ok anchor-set-on-ack; ok no-ellipsis-residue-after-final; ok "
                      "final-answer-exactly-once; ok exactly-one-operator-line; ok user-bubble-preserved; ok "
                      "anchor-released-after-final");
    EXPECT_EQ(transcript(), text) << "the check ran on a transcript of its own";
}

// With a model on the machine (the scripted helper over real pipes): a chart asked for while an
// answer is on its way keeps its lines when the answer lands under its own question, and a
// question asked again before the first was answered, or let go by a press of the talk button,
// leaves no "..." standing for good.
TEST_F(CopilotChatTest, LinesTypedWhileAnAnswerIsOnItsWayStay) {
    makeWindow();
    VoiceAssistant* assistant = VoiceDesk::of(*window)->assistant();
    ASSERT_NE(assistant, nullptr);
    const QByteArray book = "final\t{\"tool\":\"my_book\",\"symbol\":\"BOOK\"}\n";
    ASSERT_TRUE(useScriptedModel(book + book + book + "silent\n"));
    window->openChatWindow();
    const QString flat = "You're flat. No trades on the book today.";
    const auto lineOrder = [this](const QStringList& wanted) {
        const QString text = transcript();
        qsizetype at = 0;
        for (const QString& w : wanted) {
            at = text.indexOf(w, at);
            if (at < 0)
                return false;
            at += w.size();
        }
        return true;
    };

    type("how's my book");
    ASSERT_GE(copilot->pendingShipBubble(), 0);
    type("open the NQ chart");
    ASSERT_TRUE(QTest::qWaitFor([&] { return copilot->pendingShipBubble() < 0; }, testkit::kMustHappenMs));
    EXPECT_TRUE(lineOrder({"> how's my book", flat, "> open the NQ chart", "Opened the NQ chart."}))
        << transcript().toStdString();
    EXPECT_FALSE(transcript().contains("..."));
    // The answer stands on the voice dock's line too, which a new trader's desk shows.
    QLabel* dockLine = VoiceDesk::of(*window)->transcriptLabel();
    ASSERT_NE(dockLine, nullptr) << "the voice desk never took the dock's line";
    EXPECT_EQ(dockLine->text(), flat);

    type("how's my book now");
    type("and now");
    ASSERT_TRUE(QTest::qWaitFor([&] { return copilot->pendingShipBubble() < 0; }, testkit::kMustHappenMs));
    EXPECT_TRUE(lineOrder({"> how's my book now", "> and now", flat})) << transcript().toStdString();
    EXPECT_EQ(transcript().count(flat), 2) << "the first question's answer was superseded: " << transcript().toStdString();
    EXPECT_FALSE(transcript().contains("...")) << transcript().toStdString();

    // A question the model sits on, then the trader presses talk: the turn is let go, and its
    // "..." and "WORKING" with it.
    type("and my day");
    ASSERT_GE(copilot->pendingShipBubble(), 0);
    ASSERT_FALSE(copilot->shipStatusLabel()->text().isEmpty());
    window->talkButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return copilot->pendingShipBubble() < 0; }, testkit::kMustHappenMs));
    EXPECT_FALSE(transcript().contains("...")) << transcript().toStdString();
    EXPECT_TRUE(transcript().trimmed().endsWith("> and my day")) << transcript().toStdString();
    EXPECT_EQ(copilot->shipStatusLabel()->text(), "");
    if (VoiceDesk::of(*window)->captureMode() != VoiceDesk::NoCapture)
        window->talkButton()->click();
}

TEST_F(CopilotChatTest, TheAssistantsStateReachesTheTileAndTheStatusLine) {
    makeWindow();
    window->openChatWindow();
    VoiceAssistant* a = VoiceDesk::of(*window)->assistant();
    emit a->stateChanged(VoiceAssistant::Thinking);
    EXPECT_TRUE(window->veylorTile()->styleSheet().contains("#c75329"));
    EXPECT_EQ(window->statusBar()->currentMessage(), "Voice: thinking...");
    EXPECT_EQ(copilot->shipStatusLabel()->text(), "WORKING");
    emit a->stateChanged(VoiceAssistant::Speaking);
    EXPECT_TRUE(window->veylorTile()->styleSheet().contains("#ff6b35"));
    emit a->stateChanged(VoiceAssistant::Idle);
    EXPECT_TRUE(window->veylorTile()->styleSheet().contains("#9a5a30"));
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty());

    // A chat turn that fails says so in the chat; a spoken one only in the toast.
    copilot->startShipThinkingBubble();
    ASSERT_TRUE(testkit::choosePreference(window.get(), QStringLiteral("Voice"), "voiceAssistant", true));
    emit a->unavailable("  ");
    EXPECT_FALSE(transcript().contains("I couldn't answer")) << "not a chat turn";
    EXPECT_TRUE(toasted("Say again?"));
}

// No model can run here: the chat says why in the desk's words, the helper's path as it was
// looked at, never the English reason inside a translated sentence.
TEST_F(CopilotChatTest, WhyTheShipCannotAnswerReadsInTheDesksLanguage) {
    makeWindow();
    window->openChatWindow();
    ASSERT_NE(copilot->chatInput(), nullptr);
    QString reason;
    ASSERT_FALSE(LlmEngine::runtimeAvailable(&reason));
    ASSERT_TRUE(reason.startsWith(QStringLiteral("LLM helper not found at "))) << reason.toStdString();
    const QString helper = LlmEngine::helperPath();
    const struct {
        const char* code;
        const char* missing;
    } desks[] = {{"de", "LLM-Hilfsprogramm (Sprachmodell) nicht gefunden unter "},
                 {"ja", "言語モデル (LLM) ヘルパーが "},
                 {"ar", "لم يُعثر على برنامج النموذج اللغوي (LLM) في "}};
    for (const auto& d : desks) {
        SCOPED_TRACE(d.code);
        setCurrentLocale(QString::fromLatin1(d.code));
        type("how is the weather on mars");
        setCurrentLocale(QStringLiteral("en"));
        const QString said = transcript();
        EXPECT_TRUE(said.contains(QString::fromUtf8(d.missing) + helper)) << said.toStdString();
        EXPECT_FALSE(said.contains(QLatin1String("not found"))) << said.toStdString();
    }
    // A spoken turn the model cannot take says why in the say-again toast, in the desk's words.
    MessageLog::instance().clear();
    setCurrentLocale(QStringLiteral("de"));
    emit VoiceDesk::of(*window)->assistant()->unavailable(reason);
    setCurrentLocale(QStringLiteral("en"));
    EXPECT_TRUE(toasted(QStringLiteral("Noch mal? („LLM-Hilfsprogramm (Sprachmodell) nicht gefunden unter ") + helper));
}

TEST_F(CopilotChatTest, TheBodysPictureInBothThemes) {
    const QString shots = qEnvironmentVariable("QUORVANE_CHAT_SHOT_DIR", sandbox.path("shots"));
    QDir().mkpath(shots);
    fixedNowMsRef() = 1719705600000;
    for (const Theme theme : {Theme::Dark, Theme::Light}) {
        applyTheme(theme);
        QWidget host;
        host.setObjectName("chatshot-host");
        host.setStyleSheet(QStringLiteral("QWidget#chatshot-host { background:%1; }").arg(kBgCard.name()));
        host.resize(540, 480);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        QTextBrowser* transcriptView = nullptr;
        layout->addWidget(shipchat::buildShipChatBody(&transcriptView, nullptr, nullptr, nullptr, &host));
        transcriptView->append(shipchat::chatLineHtml("Ask me about any panel, feature, or concept.", true));
        transcriptView->append(shipchat::chatLineHtml("What is a footprint chart?", false));
        transcriptView->append(shipchat::chatLineHtml("A footprint shows the traded volume at each price inside a bar, "
                                                      "bid versus ask, so you can read who is leaning on the book.",
                                                      true));
        host.show();
        for (int i = 0; i < 12; ++i)
            QApplication::processEvents();
        const QImage img = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
        img.save(shots + (theme == Theme::Dark ? "/chat-dark.png" : "/chat-light.png"));
        // The card behind everything, the input row's accent and ink in the transcript.
        const QColor card = kBgCard;
        EXPECT_LT(std::abs(QColor(img.pixel(3, 240)).red() - card.red()), 12);
        int ink = 0;
        for (int y = 10; y < 120; ++y)
            for (int x = 10; x < 530; ++x)
                ink += std::abs(QColor(img.pixel(x, y)).lightness() - card.lightness()) > 40 ? 1 : 0;
        EXPECT_GT(ink, 300) << "the three lines are drawn";
        // The ship's answer (third line and its wrap, right of the stamps) reads against the card
        // in either look: strong contrast, not a pale grey on white.
        int strong = 0;
        for (int y = 50; y < 100; ++y)
            for (int x = 95; x < 500; ++x)
                strong += std::abs(QColor(img.pixel(x, y)).lightness() - card.lightness()) > 100 ? 1 : 0;
        EXPECT_GT(strong, 300) << (theme == Theme::Dark ? "dark" : "light");
        EXPECT_TRUE(transcriptView->toPlainText().contains("00:00:00") ||
                    transcriptView->toPlainText().contains(":00:00"))
            << "the fixed clock's time of day";
    }
    fixedNowMsRef() = 0;
    applyTheme(Theme::Dark);
}

// A line's stamp is on the desk's clock: at 00:00 UTC on 30 June it reads New York's 20:00:00,
// not Tokyo's 09:00:00, beside the other times the desk shows.
TEST_F(CopilotChatTest, TheLineStampIsOnTheDesksClock) {
    const testkit::LocalZone machine("Asia/Tokyo");
    fixedNowMsRef() = 1719705600000;
    QTextDocument line;
    line.setHtml(shipchat::chatLineHtml("What is a footprint chart?", false));
    fixedNowMsRef() = 0;
    EXPECT_TRUE(line.toPlainText().startsWith("20:00:00")) << line.toPlainText().toStdString();
}

TEST_F(CopilotChatTest, BoardsByIntentAndTheBasketOnTheOverview) {
    makeWindow();
    QString reply;
    EXPECT_FALSE(copilot->tryPresetRouteIntent("rates", &reply)) << "a topic without a cue or a forecast";
    EXPECT_TRUE(reply.isEmpty());
    ASSERT_TRUE(copilot->tryPresetRouteIntent("what's the outlook for crude", &reply));
    EXPECT_EQ(reply, "I don't call the move — I've laid out the pre-market board for CL, linked to it. Read the "
                     "structure yourself.");
    EXPECT_EQ(window->symbolBus()->symbol(), "CL");
    ASSERT_NE(copilot->overviewPanel(), nullptr) << "the pre-market board lays out the overview";
    EXPECT_EQ(copilot->overviewPanel()->symbols(), (QList<QString>{"CL", "NG", "RB", "HO"}))
        << "the basket reaches the board's own overview, wherever its dock sits";
    window->dockForKey("overview");
    copilot->syncPrepBasket("MCL");
    auto* overview = window->findChild<OverviewWindow*>();
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->symbols(), (QList<QString>{"MCL", "CL", "NG", "RB", "HO"}));
    ASSERT_TRUE(copilot->tryPresetRouteIntent("pull up the rates desk", &reply));
    EXPECT_EQ(reply, "I've opened the Rates desk.");
    window->symbolBus()->setSymbol("NQ");
    ASSERT_TRUE(copilot->tryPresetRouteIntent("where is it going", &reply));
    EXPECT_TRUE(reply.contains("pre-market board for NQ")) << "the current symbol";
    EXPECT_TRUE(copilot->tryOpenChartIntent("show me the ES chart on the five minute", &reply));
    EXPECT_EQ(reply, "Opened the ES chart on the 5 minute.");
    EXPECT_TRUE(copilot->tryOpenChartIntent("open the chart", &reply));
    EXPECT_EQ(reply, "Opened the chart.");
    EXPECT_FALSE(copilot->tryOpenChartIntent("what is a footprint", &reply));

    // Said on a German desk, each reply is one German sentence with its desk, symbol and
    // timeframe in place; none is left in English.
    const struct {
        const char* asked;
        bool chart;
        const char* said;
    } spoken[] = {
        {"show me the ES chart on the five minute", true, "ES-Chart geöffnet, Zeiteinheit 5 Minuten."},
        {"open the chart", true, "Chart geöffnet."},
        {"pull up the rates desk", false, "Ich habe den Zins-Desk geöffnet."},
        {"what's the outlook for crude", false,
         "Die Bewegung sage ich nicht an — ich habe das Pre-Market-Board für CL aufgebaut und verknüpft. Lesen Sie die "
         "Struktur selbst."},
    };
    for (const auto& s : spoken) {
        ASSERT_TRUE(s.chart ? copilot->tryOpenChartIntent(s.asked, &reply) : copilot->tryPresetRouteIntent(s.asked, &reply))
            << s.asked;
        setCurrentLocale(QStringLiteral("de"));
        const QString said = SquawkEngine::translateLineForDesk(reply);
        setCurrentLocale(QStringLiteral("en"));
        EXPECT_EQ(said.toStdString(), s.said) << s.asked;
    }
}

TEST_F(CopilotChatTest, ASpokenSentenceNoCommandTakesWithoutAModelIsAskedAgain) {
    makeWindow();
    ASSERT_TRUE(testkit::choosePreference(window.get(), QStringLiteral("Voice"), "voiceAssistant", true));
    VoiceDesk* desk = VoiceDesk::of(*window);
    hear("am I long");
    EXPECT_TRUE(toasted("Say again? (heard “am I long”)")) << "the assistant cannot run here";

    EXPECT_TRUE(dockLog().contains("> am I long")) << "the heard line in the dock log";
    MessageLog::instance().clear();
    hear("journal note");
    EXPECT_TRUE(toasted("JOURNAL — Go ahead: hold push-to-talk and say the note.")) << "dictation takes it first";
}

// A spoken question the model answers with the analysis board lays the desk out anew only on the
// trader's yes, as a board asked for by name does; typed in the chat, the board comes at once.
TEST_F(CopilotChatTest, ASpokenQuestionTheModelAnswersWithTheBoardWaitsForItsYes) {
    makeWindow();
    ASSERT_TRUE(testkit::choosePreference(window.get(), QStringLiteral("Voice"), "voiceAssistant", true));
    VoiceDesk* desk = VoiceDesk::of(*window);
    VoiceAssistant* assistant = desk->assistant();
    ASSERT_TRUE(useScriptedModel("final\t{\"tool\":\"analyze_symbol\",\"symbol\":\"NQ\"}\n"));
    window->symbolBus()->setSymbol("ES");
    QSignalSpy answers(assistant, &VoiceAssistant::answerReady);
    const QString question = "where do you think NQ is headed";
    ASSERT_FALSE(copilot->tryPresetRouteIntent(question, nullptr, false)) << "no intent of its own: the model's";

    voice->said.clear();
    hear(question);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.isEmpty(); }, testkit::kMustHappenMs));
    speakAll();
    EXPECT_EQ(answers.last().at(0).toString().toStdString(), "Say yes to change the layout.");
    EXPECT_EQ(desk->awaitingYes().toStdString(), "change the layout");
    EXPECT_EQ(voice->said.count("Say yes to change the layout."), 1) << voice->said.join(" | ").toStdString();
    EXPECT_EQ(copilot->overviewPanel(), nullptr) << "no board before the yes";
    EXPECT_EQ(window->symbolBus()->symbol(), "ES");
    hear("yes");
    speakAll();
    ASSERT_NE(copilot->overviewPanel(), nullptr) << "the pre-market board on the yes";
    EXPECT_EQ(window->symbolBus()->symbol(), "NQ");
    EXPECT_TRUE(voice->said.contains("I don't call the move — I've laid out the pre-market board for NQ, linked to "
                                     "it. Read the structure yourself."))
        << voice->said.join(" | ").toStdString();

    // Asked again and answered no: the desk stays as it is.
    window->symbolBus()->setSymbol("ES");
    const qsizetype before = answers.size();
    hear(question);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() > before; }, testkit::kMustHappenMs));
    hear("no");
    EXPECT_EQ(window->symbolBus()->symbol(), "ES");

    // Typed, the trader's own words lay it out at once.
    window->openChatWindow();
    copilot->chatInput()->setText(question);
    copilot->submitChat();
    ASSERT_TRUE(QTest::qWaitFor([&] { return copilot->pendingShipBubble() < 0; }, testkit::kMustHappenMs));
    EXPECT_TRUE(transcript().contains("pre-market board for NQ")) << transcript().toStdString();
    EXPECT_EQ(window->symbolBus()->symbol(), "NQ");
    EXPECT_TRUE(desk->awaitingYes().isEmpty());
}

// The trader asks about ES and moves on to NQ before the model answers: the answer is about ES,
// but the desk stays on NQ, where the trader is working now. Asked and left alone, the read
// points the desk at ES as ever.
TEST_F(CopilotChatTest, ALateAnswerLeavesTheDeskWhereTheTraderMovedOn) {
    makeWindow();
    const QByteArray read = "final\t{\"tool\":\"symbol_status\",\"symbol\":\"ES\"}\n";
    ASSERT_TRUE(useScriptedModel(read + "final\tNo read on ES yet.\n" + read + "final\tNo read on ES yet.\n"));
    window->openChatWindow();
    window->symbolBus()->setSymbol("CL");

    type("how's ES doing");
    ASSERT_GE(copilot->pendingShipBubble(), 0);
    window->symbolBus()->setSymbol("NQ"); // the trader clicks NQ in the watchlist meanwhile
    ASSERT_TRUE(QTest::qWaitFor([&] { return copilot->pendingShipBubble() < 0; }, testkit::kMustHappenMs));
    EXPECT_TRUE(transcript().contains("No read on ES yet.")) << transcript().toStdString();
    EXPECT_EQ(window->symbolBus()->symbol(), "NQ") << "the late answer pulled the desk back to ES";

    type("how's ES doing");
    ASSERT_TRUE(QTest::qWaitFor([&] { return copilot->pendingShipBubble() < 0; }, testkit::kMustHappenMs));
    EXPECT_EQ(window->symbolBus()->symbol(), "ES") << "a read asked and waited for points the desk at it";
}

// The same for a board: typed, the model's board comes at once, but not once the trader has moved
// on to another symbol while it worked — it would lay the desk out anew on the old one.
TEST_F(CopilotChatTest, ALateBoardLeavesTheDeskAsTheTraderHasItNow) {
    makeWindow();
    const QByteArray board = "final\t{\"tool\":\"analyze_symbol\",\"symbol\":\"NQ\"}\n";
    ASSERT_TRUE(useScriptedModel(board + board));
    window->openChatWindow();
    window->symbolBus()->setSymbol("ES");

    type("where do you think NQ is headed");
    ASSERT_GE(copilot->pendingShipBubble(), 0);
    window->symbolBus()->setSymbol("CL"); // the trader clicks CL meanwhile
    ASSERT_TRUE(QTest::qWaitFor([&] { return copilot->pendingShipBubble() < 0; }, testkit::kMustHappenMs));
    EXPECT_EQ(window->symbolBus()->symbol(), "CL") << "the late board pulled the desk to NQ";
    EXPECT_EQ(copilot->overviewPanel(), nullptr) << "the late board laid the desk out anew";
    EXPECT_TRUE(transcript().contains("NQ")) << transcript().toStdString();

    type("where do you think NQ is headed");
    ASSERT_TRUE(QTest::qWaitFor([&] { return copilot->pendingShipBubble() < 0; }, testkit::kMustHappenMs));
    EXPECT_NE(copilot->overviewPanel(), nullptr) << "a board asked and waited for is laid out";
    EXPECT_EQ(window->symbolBus()->symbol(), "NQ");
}

// On a German desk the late board's line and the board's own read in German in the transcript,
// as the voice says them.
TEST_F(CopilotChatTest, TheBoardLinesReadInTheDesksLanguage) {
    makeWindow();
    const QByteArray board = "final\t{\"tool\":\"analyze_symbol\",\"symbol\":\"NQ\"}\n";
    ASSERT_TRUE(useScriptedModel(board + board));
    window->openChatWindow();
    window->symbolBus()->setSymbol("ES");
    i18n_testing::EnglishAfterScope english;
    setCurrentLocale(QStringLiteral("de"));
    type("where do you think NQ is headed");
    ASSERT_GE(copilot->pendingShipBubble(), 0);
    window->symbolBus()->setSymbol("CL");
    ASSERT_TRUE(QTest::qWaitFor([&] { return copilot->pendingShipBubble() < 0; }, testkit::kMustHappenMs));
    type("where do you think NQ is headed");
    ASSERT_TRUE(QTest::qWaitFor([&] { return copilot->pendingShipBubble() < 0; }, testkit::kMustHappenMs));
    const QString said = transcript();
    EXPECT_FALSE(said.contains("You've moved on since you asked")) << said.toStdString();
    EXPECT_TRUE(said.contains("Sie sind inzwischen weitergegangen")) << said.toStdString();
    EXPECT_FALSE(said.contains("I don't call the move")) << said.toStdString();
    EXPECT_TRUE(said.contains("Pre-Market-Board für NQ")) << said.toStdString();
}

// An alert typed to the co-pilot is read as the alert dialog's own field reads a typed figure:
// by the desk's decimal mark and the instrument's digits. On a German desk "1,0850" is 1.085 (not
// 10850), and the point the terminal writes prices with reads as well; "18.500" is 18.5 for a
// contract quoted in five decimals, as the field takes it. Figures that read no way ("1,2,3") put
// no level in the dialog: the co-pilot says it could not tell which level was meant.
TEST_F(CopilotChatTest, AnAlertLevelIsReadByTheDesksDecimalMark) {
    makeWindow();
    VoiceAssistant* assistant = VoiceDesk::of(*window)->assistant();
    ASSERT_TRUE(useScriptedModel("final\t{\"tool\":\"set_alert\",\"symbol\":\"6E\"}\n"));
    window->openChatWindow();
    QSignalSpy answers(assistant, &VoiceAssistant::answerReady);
    const QString unclear = "I've opened the alert dialog, but I couldn't tell which level you meant — set it there "
                            "and confirm to arm it.";
    const struct {
        const char* desk;
        const char* typed;
        double level; // 0: the dialog holds none
    } cases[] = {
        {"de", "Alarm für 6E bei 1,0850", 1.085},      {"de", "Alarm für 6E bei 1.0850", 1.085},
        {"de", "Alarm für 6E bei 1.234,5", 1234.5},    {"de", "Alarm für 6E bei 18.500", 18.5},
        {"de", "alert 6E at 1,2,3 by 3", 0},           {"en", "alert 6E at 1,0850", 1.085},
        {"en", "alert 6E at 1.2.3", 0},
        {"en", "alert me when 6E hits 18,500", 18500}, {"en", "alert 6E at 1.0850", 1.085},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        setCurrentLocale(QString::fromLatin1(c.desk));
        const qsizetype before = answers.size();
        type(QString::fromUtf8(c.typed));
        // The desk's language back before any check can end the test: later tests run in English.
        const bool answered = QTest::qWaitFor([&] { return answers.size() > before; }, testkit::kMustHappenMs);
        setCurrentLocale(QStringLiteral("en"));
        ASSERT_TRUE(answered);
        AddAlertDialog* dialog = nullptr;
        for (AddAlertDialog* d : window->findChildren<AddAlertDialog*>())
            if (d->isVisible())
                dialog = d;
        ASSERT_NE(dialog, nullptr) << "no alert dialog opened";
        EXPECT_DOUBLE_EQ(dialog->thresholdSpin()->value(), c.level);
        const QString answer = answers.last().at(0).toString();
        if (c.level > 0)
            EXPECT_EQ(answer, "I've opened the alert dialog for 6E at " + dialog->thresholdSpin()->cleanText() +
                                  " — confirm it to arm the alert.")
                << "the level the dialog holds, never a rounded other one";
        else
            EXPECT_EQ(answer, unclear);
        dialog->close();
    }
}

// On a German desk the chat shows the ship's lines in German, as the voice says them: an
// intent's reply ("ES-Chart geöffnet.") and a line the terminal composes for an answer (the alert
// dialog's), in the transcript and on the voice dock's line. What the trader typed stays as
// typed.
TEST_F(CopilotChatTest, ShipLinesReadInTheDesksLanguage) {
    makeWindow();
    VoiceAssistant* assistant = VoiceDesk::of(*window)->assistant();
    ASSERT_TRUE(useScriptedModel("final\t{\"tool\":\"set_alert\",\"symbol\":\"6E\"}\n"));
    window->openChatWindow();
    QSignalSpy answers(assistant, &VoiceAssistant::answerReady);
    setCurrentLocale(QStringLiteral("de"));
    type("open the ES chart");
    type("Alarm für 6E bei 1,2,3");
    const bool answered = QTest::qWaitFor([&] { return !answers.isEmpty(); }, testkit::kMustHappenMs);
    setCurrentLocale(QStringLiteral("en"));
    ASSERT_TRUE(answered);
    const QString said = transcript();
    EXPECT_TRUE(said.contains("> open the ES chart")) << said.toStdString();
    EXPECT_TRUE(said.contains("ES-Chart geöffnet.")) << said.toStdString();
    EXPECT_FALSE(said.contains("Opened the ES chart.")) << said.toStdString();
    const QString alert = "Ich habe den Alarmdialog geöffnet, aber nicht erkannt, welche Marke Sie meinen — setzen Sie "
                          "sie dort und bestätigen Sie, um ihn scharf zu schalten.";
    EXPECT_TRUE(said.contains(alert)) << said.toStdString();
    EXPECT_FALSE(said.contains("I've opened the alert dialog")) << said.toStdString();
    EXPECT_EQ(VoiceDesk::of(*window)->transcriptLabel()->text(), alert);
    if (const QString shots = qEnvironmentVariable("QUORVANE_CHAT_SHOT_DIR"); !shots.isEmpty()) {
        copilot->chatWindow()->resize(560, 520);
        QApplication::processEvents();
        copilot->chatWindow()->grab().save(shots + QStringLiteral("/chat-window-de.png"));
    }
}
