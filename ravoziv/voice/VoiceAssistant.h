// The voice co-pilot's turns. A request the command router could not place (or a line typed
// into the chat) takes two passes through the local language model: the tool pass routes it to
// one tool call (a JSON object the grammar forces), the window's tool handler runs it against the
// terminal's own data, and the answer pass phrases one or two sentences from that fact block
// alone. The honesty rails check every answer: the phrase rail refuses advice, targets, profit
// and loss and instruction overrides; the numbers rule refuses a number the facts do not hold.
// The last four turns carry elliptical follow-ups, a missing instrument is asked back, a 60 s
// watchdog and a model-load deadline end a wedged turn, and background prompts serve the market
// narration outside any turn. GUI thread only.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class QTimer;

namespace quorvane {

class LlmEngine;

class VoiceAssistant : public QObject {
    Q_OBJECT
public:
    enum State { Idle = 0, Thinking = 1, Speaking = 2 };
    Q_ENUM(State)

    struct Turn {
        QString text;   // the request as the tool pass was sent it
        QString tool;   // the tool the model chose
        QString symbol; // upper case; empty for the user's own book
        QString metric; // for "set_alert" the parsed level
    };

    static constexpr int kWatchdogMs = 60000;
    // A helper that has not loaded its model this long after a pass was sent is wedged too.
    static constexpr int kLoadDeadlineMs = 120000;

    // The fixed line that replaces advice, targets, profit and loss or instruction overrides.
    static const QString& adviceRefusal();
    // The fixed line that replaces an answer quoting a number its facts do not back.
    static const QString& numberRefusal();
    // Every line the co-pilot says in its own words (the refusals, the fallbacks, the questions
    // back), for the check that each has its row in every desk language.
    static QStringList fixedReplies();

    explicit VoiceAssistant(QObject* parent = nullptr);
    ~VoiceAssistant() override;

    // The phrase rail: `text` unchanged, or the advice refusal with `refused` set. The flag is
    // cleared on entry and may be null.
    static QString applyHonestyRail(const QString& text, bool* refused = nullptr);
    // The full rail: the phrase rail, then every number of `text` checked against the facts in
    // `context`; `text` unchanged, the advice refusal or the number refusal, with `refused` set
    // when either replaced it. The flag is cleared on entry and may be null.
    static QString applyHonestyRail(const QString& text, const QString& context, bool* refused = nullptr);
    // Whether every number of `answer` that needs checking is found in `context`, signs ignored,
    // within half a unit of its last written digit, or as thousands, millions or billions of it.
    static bool numbersBackedByContext(const QString& answer, const QString& context);

    // The prompts and their pieces.
    static QString composeActUser(const QList<Turn>& turns, const QString& request);
    static QString actSystemPrompt();
    // The answer pass is phrased in the desk language: the rule that asks for it, empty for "en"
    // or a code that is no desk language.
    static QString answerSystemPrompt();
    static QString answerLanguageRule(const QString& code);
    static QString personaSystemPrefix();
    static QString composePersonaLine(const QString& name, const QString& temperament);
    static void recordTurn(QList<Turn>& turns, const Turn& turn);
    // The level an alert request names, read as a figure typed into a price field is
    // (core/TypedFigure.h): by the desk language's marks (locale code) and the digits of the
    // instrument `symbol` names. On an English desk "alert me when NQ hits 18,500" is 18500, on
    // a German one "EURUSD bei 1,0850" is 1.085 and "USDJPY bei 157.325" 157.325 (the yen's
    // three decimals), while "NQ bei 18.500" is 18500. Figures that could be two levels there
    // ("18.500" on a German desk with no instrument named, whose screens write prices with a
    // point) or none ("1,2,3") give no level and are kept as `unclear`, as the trader said them.
    struct AlertLevel {
        double level = 0; // 0 for none
        QString unclear;
    };
    static AlertLevel readAlertLevel(const QString& text, const QString& locale, const QString& symbol = {});
    // The level of readAlertLevel on the current desk; 0 for none or unclear.
    static double parseAlertLevel(const QString& text);
    // The level as the set_alert tool's metric: "5300.0000", "0.00001234".
    static QString alertLevelArgument(double level);
    // The instrument a one-word follow-up names (an alias, or a known ticker), else empty;
    // confirmations and refusals are never tickers.
    static QString resolveSymbolFromText(const QString& text, const QHash<QString, QString>& aliases,
                                         const QSet<QString>& tickers);
    // The tool pass's reply, a JSON object naming "tool" and maybe "symbol" and "metric" (strings
    // or numbers); the symbol upper-cased. A reply that is no object, or names no tool, gives an
    // empty tool.
    static Turn parseToolCall(const QString& reply);

    // Whether the language model can run (the engine's reason when not). Virtual so a test's
    // stand-in model can answer for the narration.
    virtual bool available(QString* reason = nullptr) const;
    bool modelReady() const;
    void warmUp();
    void cancelTurn();
    // A free-text prompt outside any turn; its id (0 when nothing was sent).
    virtual quint32 requestBackground(const QString& systemPrompt, const QString& userPrompt);

    State state() const { return m_state; }
    LlmEngine* engine() const { return m_engine; }
    const QList<Turn>& recentTurns() const { return m_recentTurns; }
    bool clarifyPending() const { return m_clarifyPending; }
    QString pendingRequest() const { return m_pendingRequest; }
    bool turnOutstanding() const { return m_actRequestId != 0 || m_answerRequestId != 0; }
    quint32 actRequestId() const { return m_actRequestId; }
    quint32 answerRequestId() const { return m_answerRequestId; }

    // The window's hooks, assigned once before any turn.
    std::function<QString(const QString& tool, const QString& symbol, const QString& metric)> toolHandler;
    std::function<QString(const QString& text)> symbolResolver;
    std::function<QString()> shipStateProvider;

    // ---- Test seam -------------------------------------------------------------------------
    void setTimingForTest(int watchdogMs, int loadDeadlineMs);
    QTimer* watchdogForTest() const { return m_watchdog; }
    QTimer* loadDeadlineForTest() const { return m_loadDeadline; }

public slots:
    void beginTurn(const QString& heard, bool speak = true);
    void onLlmPartial(quint32 id, const QString& piece);
    void onLlmFinal(quint32 id, const QString& text);
    void onLlmFailed(const QString& reason);
    void onTurnWatchdog();

signals:
    void stateChanged(quorvane::VoiceAssistant::State state);
    void answerReady(const QString& text);
    void answerStreaming(quint32 requestId, const QString& textSoFar);
    void unavailable(const QString& why);
    void backgroundReady(quint32 requestId, const QString& reply);

private:
    void setState(State state);
    void resetTurn();
    void armTurnWatchdog();
    void onEngineReady();
    void onLoadDeadline();
    void onActReply(const QString& text);
    void onAnswerReply(const QString& text);
    void deliver(const QString& line, const QString& spoken, bool record, bool bookSymbol);
    void startAnswerPass(const QString& factBlock);

    LlmEngine* m_engine = nullptr;
    QTimer* m_watchdog = nullptr;
    QTimer* m_loadDeadline = nullptr;
    QString m_factContext;
    bool m_clarifyPending = false;
    QString m_pendingRequest;
    State m_state = Idle;
    quint32 m_actRequestId = 0;
    quint32 m_answerRequestId = 0;
    QSet<quint32> m_backgroundRequestIds;
    QString m_streamedAnswer;
    bool m_streamBlocked = false;
    QString m_question;
    bool m_speak = true;
    QList<Turn> m_recentTurns;
    QString m_tool, m_symbol, m_metric;
};

} // namespace quorvane
