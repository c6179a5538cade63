// The co-pilot's turns over the scripted helper: each shape of tool reply delivered by its rule,
// the answer pass held to its facts and streamed until the rail trips, a missing instrument asked
// back and joined to the next line, the four recent turns in the next tool request, replies to
// stale or cancelled ids ignored, the watchdog and the model-load deadline ending a wedged turn,
// a model that would not load refused until a restart, and background prompts beside the turns.
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include "RecordingVoice.h"

#include "LlmKit.h"
#include "LocaleScope.h"
#include "Sandbox.h"
#include "core/Translation.h"
#include "voice/KnowledgeDatabank.h"
#include "voice/LlmEngine.h"
#include "voice/SquawkEngine.h"
#include "voice/VoiceAssistant.h"

using namespace quorvane;
using llmkit::waitFor;

namespace {

struct ToolCall {
    QString tool, symbol, metric;
};

// Runs a real assistant between two scripted ends. The peer plays the model and gives out the
// replies of script() in order, while toolHandler plays the terminal, noting the call and
// returning what toolReplies holds for that tool. A turn settled by the tool's reply uses up one
// model reply; a turn that goes on to the answer pass uses two, the tool choice and then the
// answer.
class AssistantTurnTest : public ::testing::Test {
protected:
    void SetUp() override {
        assistant = std::make_unique<VoiceAssistant>();
        assistant->toolHandler = [this](const QString& t, const QString& s, const QString& m) {
            calls.append({t, s, m});
            // A tool with no entry gets a null string, the same as one set to QString(), so a
            // forgotten entry takes the path of an empty tool reply.
            return toolReplies.value(t);
        };
        answers = std::make_unique<QSignalSpy>(assistant.get(), &VoiceAssistant::answerReady);
        unavailable = std::make_unique<QSignalSpy>(assistant.get(), &VoiceAssistant::unavailable);
        states = std::make_unique<QSignalSpy>(assistant.get(), &VoiceAssistant::stateChanged);
    }
    void TearDown() override {
        // The spies go before the assistant they watch, so nothing it emits while being destroyed
        // reaches them.
        answers.reset();
        unavailable.reset();
        states.reset();
        assistant.reset();
    }
    void script(const QStringList& replies, const QStringList& options = {}) {
        peer.use(*assistant->engine(), replies, options);
    }
    // One turn to its end: an answer or a refusal.
    QString ask(const QString& text) {
        // Both lists are counted because a turn may end in either, and the count is taken before
        // the turn so that results of earlier turns cannot satisfy the wait.
        const qsizetype before = answers->size() + unavailable->size();
        assistant->beginTurn(text, false);
        EXPECT_TRUE(waitFor([&] { return answers->size() + unavailable->size() > before; }, 8000))
            << text.toStdString();
        // A refused turn adds no answer, so after an earlier answered turn this still returns that
        // older text. Tests of a refusal therefore look at unavailable, and only a fixture with no
        // answer yet gives a null string.
        return answers->isEmpty() ? QString() : answers->last().at(0).toString();
    }
    // Reads the prompts back from the helper's trace, in the order they were sent. The prefix "
    // user " is seven characters long, and the trace writes a line break as a backslash and an n,
    // which is turned back here. A turn with an answer pass adds two entries, which matters to
    // tests that pick a prompt by its index.
    QStringList userPrompts() const {
        QStringList out;
        for (const QString& line : peer.traceLines())
            if (line.startsWith("  user "))
                out << line.mid(7).replace("\\n", "\n");
        return out;
    }

    // Declared first, so it is built before the peer and the assistant and outlives both.
    testkit::Sandbox sandbox;
    llmkit::Peer peer;
    std::unique_ptr<VoiceAssistant> assistant;
    QHash<QString, QString> toolReplies;
    QList<ToolCall> calls;
    std::unique_ptr<QSignalSpy> answers, unavailable, states;
};

const QString kFacts = QStringLiteral("symbol=ES\nmarket_status=open\nlast=5300.25\nprev_close=5288\n"
                                      "change_abs=12.25\nchange_pct=0.23\n");

} // namespace

TEST_F(AssistantTurnTest, EachReplyShapeIsDeliveredByItsRule) {
    const auto act = [](const char* tool, const char* symbol) {
        return QStringLiteral("final\t{\"tool\":\"%1\",\"symbol\":\"%2\"}")
            .arg(QLatin1String(tool), QLatin1String(symbol));
    };
    // Eighteen replies serve fourteen turns, since four of the turns take the answer pass. They
    // are matched by position alone: a turn added below needs its reply, or pair of replies, at
    // the same place in this list, or the later turns receive the wrong ones.
    script({act("my_book", "BOOK"), act("my_book", "BOOK"), act("explain_feature", "gex"),
            act("explain_feature", "frob"), act("set_alert", "nq"), act("set_alert", "ES"), act("set_alert", "shibusdt"),
            act("analyze_symbol", "ES"),
            act("open_named_panel", "gamma"), act("open_named_panel", "gamma"), act("symbol_status", "ES"),
            "final\tES is at 5300.25, up 12.25.", act("symbol_status", "ES"), "final\tES is at 5412.",
            act("open_panels", "ES"), "final\tES is up 0.23% on the session.", act("my_book", "ES"),
            "final\tYou hold 2."});
    // With the marker at the very start, the rest is the answer as it stands, trimmed of the
    // blanks around it, and the model is not asked again.
    toolReplies["my_book"] = "__QUORVANE_DIRECT_SPEAK__  You're flat. ";
    EXPECT_EQ(ask("how's my book"), "You're flat.");
    ASSERT_EQ(calls.last().symbol, "BOOK");
    EXPECT_EQ(assistant->recentTurns().last().symbol, "") << "the pseudo-symbol of the book is not remembered";
    // A marker with nothing behind it would leave silence, so a fixed line is said instead.
    toolReplies["my_book"] = "__QUORVANE_DIRECT_SPEAK__";
    EXPECT_EQ(ask("and now"), "I don't have that yet.");

    toolReplies["explain_feature"] = "__QUORVANE_PANEL_OPENED_NO_FACT__ I've opened that panel for you.";
    EXPECT_EQ(ask("what is the gex panel"), "I've opened that panel for you.");
    // A reply of blanks counts as empty, and this tool has its own line for that.
    toolReplies["explain_feature"] = "  ";
    EXPECT_EQ(ask("what is a frob"), "I don't have information on that yet.");

    // The scripted tool call carries no level, so the metric checked below can only come from the
    // trader's words: "18,500" loses its thousands comma and becomes 18500.0000.
    toolReplies["set_alert"] = QString();
    EXPECT_EQ(ask("alert me when NQ hits 18,500"),
              "I've opened the alert dialog — set your level and confirm to arm it.");
    EXPECT_EQ(calls.last().metric, "18500.0000") << "the level heard, four decimals";
    EXPECT_EQ(calls.last().symbol, "NQ") << "the symbol argument upper-cased";
    toolReplies["set_alert"] = "I've opened the alert dialog for ES — set your level and confirm to arm it.";
    ask("set an alert on ES");
    EXPECT_EQ(calls.last().metric, "") << "no level heard";
    EXPECT_EQ(assistant->recentTurns().last().metric, "");
    // Four decimals would round this level down to zero, so a small price keeps the digits it was
    // said with.
    ask("alert me when SHIB hits 0.00001234");
    EXPECT_EQ(calls.last().metric, "0.00001234") << "a coin's level in its own figures, not 0.0000";
    toolReplies["analyze_symbol"] = QString();
    EXPECT_EQ(ask("where is ES going"), "I've laid out the analysis board — read the structure yourself.");

    toolReplies["open_named_panel"] = "Opened that panel.";
    EXPECT_EQ(ask("open gamma"), "Opened that panel.");
    // The rail also reads text that comes from a tool. Words of advice are swapped for the tool's
    // plain confirmation, so the turn still ends in an answer.
    toolReplies["open_named_panel"] = "You should buy the gamma panel.";
    EXPECT_EQ(ask("open gamma"), "Opened that panel.") << "the phrase rail replaced it";

    // Plain facts carry no marker, so they go to the model for an answer, whose numbers are then
    // looked up in them. 5300.25 and 12.25 are both there; the 5412 of the next turn is not, and
    // that whole answer gives way to the refusal.
    toolReplies["symbol_status"] = kFacts;
    EXPECT_EQ(ask("how's ES"), "ES is at 5300.25, up 12.25.") << "numbers the facts hold";
    EXPECT_EQ(ask("how's ES"), VoiceAssistant::numberRefusal()) << "a number the facts do not hold";
    toolReplies["open_panels"] = kFacts;
    EXPECT_EQ(ask("pull up the ES quote"), "ES is up 0.23% on the session.")
        << "the quote panel's facts take the answer pass like the other quote tools";
    // The marker counts only at the first character. With a blank before it the whole reply,
    // marker included, becomes the context of the answer pass, and the 2 in the model's answer is
    // found there.
    toolReplies["my_book"] = " __QUORVANE_DIRECT_SPEAK__ You hold 2.";
    EXPECT_EQ(ask("my ES"), "You hold 2.") << "a blank before the marker is no marker: the answer pass";
    const QStringList prompts = userPrompts();
    EXPECT_TRUE(prompts.last().startsWith("Question: my ES\n\nCONTEXT:\n __QUORVANE_DIRECT_SPEAK__"));
    EXPECT_EQ(assistant->state(), VoiceAssistant::Idle);
    EXPECT_EQ(unavailable->size(), 0);
}

TEST_F(AssistantTurnTest, AToolTheTerminalDoesNotHaveIsAnUnusableReply) {
    // The model's free answer to nothing would be a cheerful "Done."; the turn must not get there.
    script({"final\t{\"tool\":\"launch_rockets\",\"symbol\":\"ES\"}", "final\tDone."});
    toolReplies["launch_rockets"] = QString();
    EXPECT_EQ(ask("launch the rockets on ES"), QString());
    EXPECT_TRUE(calls.isEmpty()) << "the tool handler is never asked";
    ASSERT_EQ(unavailable->size(), 1);
    EXPECT_EQ(unavailable->last().at(0).toString(), "could not understand that");
    EXPECT_TRUE(answers->isEmpty());
    EXPECT_EQ(assistant->state(), VoiceAssistant::Idle);
    EXPECT_TRUE(assistant->recentTurns().isEmpty());
}

TEST_F(AssistantTurnTest, AskedBackForTheInstrumentAndTheRecentTurns) {
    script({"final\t{\"tool\":\"gamma_read\",\"symbol\":\"BOOK\"}",
            "final\t{\"tool\":\"gamma_read\",\"symbol\":\"NQ\"}", "final\tThe call wall sits at 23200.",
            "final\t{\"tool\":\"gamma_read\",\"symbol\":\"BOOK\"}",
            "final\t{\"tool\":\"explain_feature\",\"symbol\":\"yes\"}"});
    // Only NQ and ES are known here, so "NQ" fills the open question while "yes" resolves to
    // nothing.
    assistant->symbolResolver = [](const QString& text) {
        return VoiceAssistant::resolveSymbolFromText(text, {}, {"NQ", "ES"});
    };
    assistant->shipStateProvider = [] { return QStringLiteral("SHIP STATE: CURRENT SYMBOL: ES."); };
    // This marker makes the assistant keep the request and ask which instrument is meant, instead
    // of answering.
    toolReplies["gamma_read"] = "__QUORVANE_CLARIFY_SYMBOL__";
    EXPECT_EQ(ask("what is the call wall"), "Which instrument? Say a ticker - for example ES, NQ, or XLK.");
    EXPECT_TRUE(assistant->clarifyPending());
    EXPECT_TRUE(assistant->recentTurns().isEmpty()) << "the question back is not a turn";
    // Changed between the two turns: once the instrument is known, the same tool gives facts.
    toolReplies["gamma_read"] = "call_wall=23200\n";
    EXPECT_EQ(ask("NQ"), "The call wall sits at 23200.");
    QStringList prompts = userPrompts();
    // One prompt for the question asked back, then two for the joined turn: its tool request and
    // its answer pass.
    ASSERT_EQ(prompts.size(), 3);
    // The kept request and the new word go out as one line behind the ship state. There is no
    // header of recent turns, because the question back was not remembered as one.
    EXPECT_EQ(prompts.at(1), "SHIP STATE: CURRENT SYMBOL: ES.\nwhat is the call wall NQ");
    EXPECT_EQ(assistant->recentTurns().last().text, "what is the call wall NQ");

    toolReplies["gamma_read"] = "__QUORVANE_CLARIFY_SYMBOL__";
    ask("what is the put wall");
    // The empty reply lets this turn end on the tool's fixed line, without an answer pass that
    // would add another prompt after the one checked.
    toolReplies["explain_feature"] = QString();
    ask("yes");
    prompts = userPrompts();
    // The header is there this time because the call wall turn has been remembered, but nothing of
    // the put wall question is joined to the "yes".
    EXPECT_TRUE(prompts.last().endsWith("NEW REQUEST: yes"))
        << "an affirmation names no instrument: the question is gone";
    EXPECT_FALSE(assistant->clarifyPending());
    EXPECT_TRUE(assistant->pendingRequest().isEmpty());
}

TEST_F(AssistantTurnTest, FourRecentTurnsGoBeforeTheNextRequest) {
    // A single scripted reply serves all six turns, and a directly spoken answer keeps each turn
    // to one prompt, so prompt i belongs to question i.
    script({"final\t{\"tool\":\"my_book\",\"symbol\":\"BOOK\"}"});
    toolReplies["my_book"] = "__QUORVANE_DIRECT_SPEAK__ Flat.";
    for (int i = 0; i < 6; ++i)
        ask(QStringLiteral("q%1").arg(i));
    const QStringList prompts = userPrompts();
    ASSERT_EQ(prompts.size(), 6);
    EXPECT_EQ(prompts.at(0), "q0") << "no turns, no header";
    // Five turns lie behind q5 and the oldest, q0, has dropped out. Each line gives the words and
    // the tool chosen; the pseudo-symbol BOOK is left out.
    EXPECT_EQ(prompts.at(5), "RECENT TURNS (oldest first):\n- \"q1\" -> my_book\n- \"q2\" -> my_book\n- \"q3\" -> "
                             "my_book\n- \"q4\" -> my_book\nNEW REQUEST: q5");
}

TEST_F(AssistantTurnTest, StreamingStopsAtTheRailAndTheFinalIsTheRefusal) {
    // The "pieces" reply arrives part by part. The "stale" one is preceded by a final under
    // another request's id.
    script({"final\t{\"tool\":\"symbol_status\",\"symbol\":\"ES\"}", "pieces\tES \tis up. \tyou should buy \tit.",
            "final\t{\"tool\":\"symbol_status\",\"symbol\":\"ES\"}", "stale\tES is at 5300.25."});
    toolReplies["symbol_status"] = kFacts;
    QSignalSpy streaming(assistant.get(), &VoiceAssistant::answerStreaming);
    EXPECT_EQ(ask("how's ES"), VoiceAssistant::adviceRefusal());
    ASSERT_EQ(streaming.size(), 2) << "nothing more once the words tripped the rail";
    EXPECT_EQ(streaming.at(0).at(1).toString(), "ES ");
    // Each signal carries the whole text so far, not just the new piece. The third piece would
    // make it "ES is up. you should buy ", which the rail stops before it is shown.
    EXPECT_EQ(streaming.at(1).at(1).toString(), "ES is up. ");
    EXPECT_EQ(streaming.at(1).at(0).toUInt(), assistant->engine()->lastRequestId()) << "the answer pass's id";
    // A final for an id nobody waits for changes nothing; the turn's own comes next.
    EXPECT_EQ(ask("how's ES"), "ES is at 5300.25.");
    // One answer for each turn: the stale final added none.
    EXPECT_EQ(answers->size(), 2);
    const QList<QVariant> first = states->first();
    EXPECT_EQ(first.at(0).value<VoiceAssistant::State>(), VoiceAssistant::Thinking);
}

TEST_F(AssistantTurnTest, ACancelledTurnsRepliesChangeNothing) {
    // Holding the model back for 200 ms leaves time to cancel while the request is still
    // unanswered.
    script({"final\t{\"tool\":\"my_book\",\"symbol\":\"BOOK\"}"}, {"--ready-after", "200"});
    toolReplies["my_book"] = "__QUORVANE_DIRECT_SPEAK__ Flat.";
    // Listens to the engine itself, since the assistant gives no sign of a reply it drops. Without
    // waiting for that reply, the empty lists at the end would prove nothing.
    QSignalSpy finals(assistant->engine(), &LlmEngine::finalText);
    assistant->beginTurn("how's my book", false);
    // Taken before the cancel, to recognise this request's reply among the engine's finals.
    const quint32 cancelled = assistant->engine()->lastRequestId();
    EXPECT_EQ(assistant->state(), VoiceAssistant::Thinking);
    assistant->cancelTurn();
    EXPECT_EQ(assistant->state(), VoiceAssistant::Idle);
    // The request was out, so its reply still comes once the model is up; the assistant takes
    // the engine's answer before this spy, which was connected after it.
    ASSERT_TRUE(waitFor([&] {
        for (const QList<QVariant>& f : finals)
            if (f.at(0).toUInt() == cancelled)
                return true;
        return false;
    }));
    EXPECT_TRUE(answers->isEmpty()) << "the reply of the cancelled turn is dropped";
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(AssistantTurnTest, TheWatchdogEndsAWedgedTurn) {
    // The "open" reply sends its pieces but no final, so the turn hangs in the answer pass after
    // the tool has already answered.
    script({"final\t{\"tool\":\"symbol_status\",\"symbol\":\"ES\"}", "open\tES \tis"});
    toolReplies["symbol_status"] = kFacts;
    // The first time is the watchdog's and the second the model load's. With 400 ms against 5000
    // the watchdog is the one to fire; the next test turns the sizes round to reach the other
    // deadline.
    assistant->setTimingForTest(400, 5000);
    ask("how's ES");
    ASSERT_EQ(unavailable->size(), 1);
    EXPECT_EQ(unavailable->last().at(0).toString(), "The ship's mind stalled on that one — say it again.");
    EXPECT_EQ(assistant->state(), VoiceAssistant::Idle);
    EXPECT_FALSE(assistant->turnOutstanding());
    EXPECT_TRUE(assistant->engine()->waitForHelperExitForTest(2000)) << "the helper is restarted";
}

TEST_F(AssistantTurnTest, AModelThatNeverLoadsEndsTheTurnAtItsDeadline) {
    // No replies are needed, as a model that is never ready answers nothing.
    script({}, {"--no-ready"});
    assistant->setTimingForTest(60000, 400);
    ask("how's ES");
    ASSERT_EQ(unavailable->size(), 1) << "the turn does not wait for ever";
    EXPECT_EQ(unavailable->last().at(0).toString(), "The ship's mind is still loading — say it again in a moment.");
    EXPECT_FALSE(assistant->turnOutstanding());
    EXPECT_TRUE(assistant->engine()->waitForHelperExitForTest(2000)) << "the stuck helper is killed";
    // The turn was ended by the load deadline, and a watchdog left running could still go off with
    // no turn to end.
    EXPECT_FALSE(assistant->watchdogForTest()->isActive());
}

TEST_F(AssistantTurnTest, AModelThatWouldNotLoadIsRefusedUntilRestart) {
    // The helper quits with code 2 at its start, and that code shows up in the first refusal's
    // text.
    script({}, {"--exit-at-start", "2"});
    ask("how's ES");
    ASSERT_EQ(unavailable->size(), 1);
    EXPECT_EQ(unavailable->last().at(0).toString(), "LLM helper exited (code 2)");
    ask("how's ES");
    EXPECT_EQ(unavailable->last().at(0).toString(), "voice assistant unavailable") << "refused, not started again";
    // The restart lifts the refusal, and the new script then puts a helper in place that does
    // load.
    assistant->engine()->restart();
    script({"final\t{\"tool\":\"my_book\",\"symbol\":\"BOOK\"}"});
    toolReplies["my_book"] = "__QUORVANE_DIRECT_SPEAK__ Flat.";
    EXPECT_EQ(ask("how's my book"), "Flat.");
}

TEST_F(AssistantTurnTest, BackgroundPromptsBesideTheTurns) {
    // The background prompt is sent first, so it takes the first reply and the turn the second.
    // Both are open together, and only the request id tells whose reply is whose.
    script({"final\t  raw background text  ", "final\t{\"tool\":\"my_book\",\"symbol\":\"BOOK\"}"});
    toolReplies["my_book"] = "__QUORVANE_DIRECT_SPEAK__ Flat.";
    QSignalSpy background(assistant.get(), &VoiceAssistant::backgroundReady);
    const quint32 id = assistant->requestBackground("system", "user");
    ASSERT_NE(id, 0u);
    EXPECT_EQ(ask("how's my book"), "Flat.");
    ASSERT_TRUE(waitFor([&] { return !background.isEmpty(); }));
    EXPECT_EQ(background.at(0).at(0).toUInt(), id);
    EXPECT_EQ(background.at(0).at(1).toString(), "  raw background text  ") << "untouched: no rail";
    EXPECT_EQ(answers->size(), 1) << "the background reply is no turn's answer";
    // A failure while idle forgets the open background prompts and tells nobody.
    const quint32 later = assistant->requestBackground("system", "user again");
    // Called directly, with no turn under way and one background prompt open. That prompt is
    // forgotten, so the final given for its id below does not raise the count.
    assistant->onLlmFailed("gone");
    EXPECT_EQ(unavailable->size(), 0);
    assistant->onLlmFinal(later, "late");
    EXPECT_EQ(background.size(), 1);
}

TEST_F(AssistantTurnTest, AnExplanationSaysTheFactsSpokenLine) {
    // The id matches the symbol in the scripted tool call. The fact and its spoken line differ in
    // wording, which lets the checks tell what was shown from what was said.
    const QString path = sandbox.writeFile(
        "databank.json", R"([{"id": "footprint", "title": "Footprint", "fact": "Volume at each price inside a bar.",
                             "spoken": "Footprints show volume by price."}])");
    KnowledgeDatabank::instance().loadFromFile(path);
    // What the squawk says, recorded: its pump may take the line before the check looks.
    testkit::RecordingVoice voice;
    SquawkEngine::instance()->setVoice(&voice);
    script({"final\t{\"tool\":\"explain_feature\",\"symbol\":\"footprint\"}",
            "final\tA footprint shows the volume at every price of a bar."});
    toolReplies["explain_feature"] = "FEATURE: Footprint\nDEFINITION: Volume at each price inside a bar.\n";
    // Started with true, unlike the turns of ask(), because this test also follows the line to the
    // voice.
    assistant->beginTurn("what is a footprint", true);
    ASSERT_TRUE(waitFor([&] { return !answers->isEmpty(); }));
    EXPECT_EQ(answers->last().at(0).toString(), "A footprint shows the volume at every price of a bar.")
        << "an explanation is railed by the phrase rail alone";
    // The line may still be waiting in the squawk or may already have been handed to the voice, so
    // either place counts.
    EXPECT_TRUE(waitFor([&] {
        return SquawkEngine::instance()->personaLineForTest() == "Footprints show volume by price." ||
               voice.said.contains("Footprints show volume by price.");
    })) << "the fact's spoken line is what is said";
    // The squawk engine outlives this test while the voice is a local, so the pointer has to be
    // taken back before the voice goes.
    SquawkEngine::instance()->setVoice(nullptr);
    KnowledgeDatabank::instance().resetForTest();
}

TEST_F(AssistantTurnTest, TheAnswerIsAskedForAndSaidInTheDeskLanguage) {
    // The answer pass names the desk language to the model; the model's answer in that language
    // is what the voice says, with its numbers in the desk's own words.
    const struct {
        const char* code;
        const char* named; // how the answer pass names the language
        const char* answer;
        const char* said;
    } desks[] = {
        {"de", "German (Deutsch)", "ES steht bei 5300.25, 12.25 im Plus.",
         "ES steht bei fünftausenddreihundert Komma zwei fünf, zwölf Komma zwei fünf im Plus."},
        {"ja", "Japanese (日本語)", "ESは5300.25で、12.25上昇しています。", "ESは五千三百点二五で、十二点二五上昇しています。"},
    };
    testkit::RecordingVoice voice;
    SquawkEngine::instance()->setVoice(&voice);
    // Two replies for each desk, the tool choice and the answer, and a last pair for the English
    // turn at the end.
    QStringList replies;
    for (const auto& d : desks)
        replies << "final\t{\"tool\":\"symbol_status\",\"symbol\":\"ES\"}" << QStringLiteral("final\t%1").arg(QString::fromUtf8(d.answer));
    replies << "final\t{\"tool\":\"symbol_status\",\"symbol\":\"ES\"}" << "final\tES is at 5300.25.";
    script(replies);
    toolReplies["symbol_status"] = kFacts;
    const auto systemPrompts = [this] {
        QStringList out;
        for (const QString& line : peer.traceLines())
            if (line.startsWith("  system "))
                out << line.mid(9);
        return out;
    };
    for (const auto& d : desks) {
        setCurrentLocale(QString::fromLatin1(d.code));
        const qsizetype before = answers->size();
        // A line an earlier turn left for the voice is said first; this turn's line comes after.
        waitFor([] { return SquawkEngine::instance()->personaLineForTest().isEmpty(); });
        // Cleared only after the earlier line has left the queue, so that the first entry checked
        // below belongs to this turn.
        voice.said.clear();
        assistant->beginTurn("how's ES", true);
        ASSERT_TRUE(waitFor([&] { return answers->size() > before; })) << d.code;
        EXPECT_EQ(answers->last().at(0).toString(), QString::fromUtf8(d.answer)) << d.code << ": the facts back its numbers";
        // A turn sends its tool request first, so the last system prompt is that of the answer
        // pass.
        const QString answerPrompt = systemPrompts().last();
        EXPECT_TRUE(answerPrompt.contains(QString::fromUtf8(d.named))) << d.code << ": " << answerPrompt.toStdString();
        EXPECT_TRUE(answerPrompt.contains("NEVER predict")) << "the rules stand beside the language";
        EXPECT_TRUE(waitFor([&] { return !voice.said.isEmpty(); })) << d.code;
        // The answer on screen keeps its digits while the voice gets words, the decimals digit by
        // digit: 12.25 is said as "zwölf Komma zwei fünf".
        EXPECT_EQ(voice.said.value(0), QString::fromUtf8(d.said)) << d.code;
    }
    setCurrentLocale(QStringLiteral("en"));
    // Back on an English desk, the answer pass has to leave out the sentence about the language
    // altogether.
    ask("how's ES");
    EXPECT_FALSE(systemPrompts().last().contains("desk language")) << "an English desk's prompt is as it was";
    SquawkEngine::instance()->setVoice(nullptr);
}

// A yen level said on a desk with a decimal comma reaches the alert dialog as said: the point
// of "157.325" is the decimal of the pair's three, not a thousands mark to ask about.
TEST_F(AssistantTurnTest, AYenLevelOnADecimalCommaDeskReachesTheDialog) {
    const struct {
        const char* code;
        const char* said;
    } desks[] = {{"de", "Alarm auf USDJPY bei 157.325"}, {"fr", "alerte USDJPY à 157.325"},
                 {"es", "alerta USDJPY en 157.325"},     {"it", "avviso USDJPY a 157.325"},
                 {"pt", "alerta USDJPY em 157.325"}};
    // One reply for each desk is enough: the empty tool reply ends the turn on the fixed line,
    // with no answer pass.
    QStringList replies;
    for (qsizetype i = 0; i < qsizetype(std::size(desks)); ++i)
        replies << "final\t{\"tool\":\"set_alert\",\"symbol\":\"USDJPY\"}";
    script(replies);
    toolReplies["set_alert"] = QString();
    i18n_testing::EnglishAfterScope english;
    for (const auto& d : desks) {
        setCurrentLocale(QString::fromLatin1(d.code));
        const QString answer = ask(QString::fromUtf8(d.said));
        // Read as a thousands mark, the point would give 157325.0000; read as a decimal, 157.325
        // is padded to four places.
        EXPECT_EQ(calls.last().metric, "157.3250") << d.code;
        EXPECT_EQ(answer, "I've opened the alert dialog — set your level and confirm to arm it.") << d.code;
    }
}
