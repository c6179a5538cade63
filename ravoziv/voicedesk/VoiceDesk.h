// The voice layer in the main window: its voice objects (phrase table, router, assistant,
// recogniser, microphone, wake word, display, model sync), the talk button and the held keys, and
// the road a final transcript takes to a command, an intent or the assistant. One per window, a
// child of it, created by the start-up wiring; the window reaches it through `of`.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

#include "journal/gallery/VoiceNoteWriter.h"

class QEvent;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;

namespace ads {
class CDockWidget;
}

namespace quorvane {

class AsrEngine;
class AsrModelSync;
class LlmModelSync;
class ShellHost;
class TranscriptRouter;
class VoiceAssistant;
class VoiceCapture;
class VoiceEngine;
class VoiceHud;
class VoiceWaveformWidget;
class WakeWord;

class VoiceDesk : public QObject {
    Q_OBJECT
public:
    enum CaptureMode : int { NoCapture = 0, GrammarCapture = 1, LocalCapture = 2 };

    // Creates the desk on the window and runs its set-up once; the existing desk afterwards.
    static VoiceDesk* install(ShellHost& window);
    static VoiceDesk* of(const ShellHost& window);

    ShellHost& window() const { return m_window; }
    VoiceEngine* voiceEngine() const { return m_engine; }
    TranscriptRouter* router() const { return m_router; }
    VoiceAssistant* assistant() const { return m_assistant; }
    AsrEngine* asr() const { return m_asr; }
    VoiceCapture* capture() const { return m_capture; }
    WakeWord* wakeWord() const { return m_wake; }
    VoiceHud* hud() const { return m_hud; }
    AsrModelSync* modelSync() const { return m_asrSync; }
    LlmModelSync* assistantModelSync() const { return m_llmSync; }
    VoiceWaveformWidget* waveform() const;
    QLabel* transcriptLabel() const;
    int captureMode() const { return m_captureMode; }
    bool clickToTalkOpen() const { return m_clickLatch; }
    bool pushToTalkHeld() const { return m_pttHeld; }
    bool filmNoteHeld() const { return m_noteHeld; }
    int pushToTalkKey() const { return m_pttKey; }
    int pushToTalkModifiers() const { return m_pttMods; }
    int filmNoteKey() const { return m_noteKey; }
    int filmNoteModifiers() const { return m_noteMods; }
    bool pulsing() const;

    // The voice dock's waveform and transcript line, when the dock is (re)built.
    void adoptVoiceDock(QWidget* body);

    // Push-to-talk, click-to-talk and film notes (the held keys call them).
    bool beginLocalVoice();
    void endVoiceCapture();
    bool beginVoiceNote();
    void endVoiceNoteBracket();
    void finalizeVoiceNote();

    // The settings of "voice/" pushed into the running voice objects.
    void applyVoicePreferences();
    QString composeStartupGreeting() const;
    QString composeStartupBriefing() const;
    void speakMarketOverview();
    // The greeting of a start: the full briefing when forced, else the greeting and the offer.
    void speakStartupGreeting();
    // The recogniser's warm-up and the first arming of hands-free listening.
    void warmUpRecognition();
    // The recogniser's grammar is every phrase of the table, handed over here (building the
    // table on the spot when it is stale).
    void handPhrasesToRecogniser(bool evenIfHeld = false);
    // From now on the recogniser takes that grammar when its helper first starts (a warm-up, a
    // push-to-talk, hands-free listening) holding none. The table and the list of its phrases
    // take some megabytes: a desk whose recogniser cannot start (no model, no helper) and where
    // nobody speaks a command makes neither.
    void handPhrasesWhenRecogniserStarts();
    // The language model's warm-up, so the first question does not wait for the load.
    void warmUpAssistant();

    // The key filter's part: true when the event was consumed.
    bool filterEvent(QObject* watched, QEvent* event);

    // The road of a final transcript, the partial display and the command executor.
    void onFinalTranscript(const QString& text);
    void onPartialTranscript(const QString& text);
    void executeCommand(const QString& id, const QVariantMap& args);
    // What a destructive command or intent heard by voice waits on: the words of "Say yes to …"
    // (empty when nothing waits). It runs on a "yes" within the wait, and is dropped on anything
    // else, on "no" or when the wait ends.
    QString awaitingYes() const { return m_awaiting; }
    // The wait counts from the end of the question's speech, not from the moment it was asked:
    // a trader behind a call-out still being said gets the whole wait. A voice that never says
    // the question to its end starts the wait kQuestionSaidBoundMs after it was asked.
    static constexpr int kYesWaitMs = 8000;
    static constexpr int kQuestionSaidBoundMs = 20000;
    // Whether the wait for the yes is counting (the question has been said), and the most it has
    // left: while the question is still to be said, up to its bound and then the whole wait.
    bool yesWaitCounting() const;
    int yesWaitLeftMs() const;
    // A layout heard by voice lays the desk out anew only on a yes: "Say yes to change the
    // layout." is asked (shown and toasted, and said unless `sayIt` is false because the caller
    // says it), and `run` runs on the yes.
    void askToChangeLayout(std::function<void()> run, bool sayIt = true);
    // "Say again?" with what was heard, as a warning toast.
    void toastSayAgain(const QString& heard);
    // The talk button's look for the phrase-table engine's state code.
    void applyTalkButtonState(int state);
    void onTalkClicked();
    void showVoiceMenu(const QPoint& at);
    // The spoken confirmation of a command ("Opening the depth ladder on NQ").
    static QString confirmationLine(const QString& id, const QString& action, const QString& symbol);
    // The question said before a command that loses something runs ("Say yes to close the chart."),
    // and the name a panel's closing goes by in it ("close the chart"). The answer is the English
    // "yes" the recogniser hears in every desk language, so the desk's words keep that word.
    static QString yesPromptLine(const QString& what);
    static QString closeCommandName(const QString& id);
    // The same in the desk's language: the closing in the desk's words ("die Tiefenleiter
    // schließen"), and the question about `what`, shown, toasted and said alike: the question's
    // own row where the desk has one, else its row around `shown`. A request the trader said is
    // shown as said, since commands are spoken in English.
    static QString closeCommandShown(const QString& id);
    static QString questionInDesk(const QString& what, const QString& shown);
    // What the desk shows for a command it runs or refuses, in the desk's words: a panel by its
    // dock's title, any other command by its title as the palette shows it, a closing as
    // closeCommandShown, the symbol and timeframe asked for after it ("Tiefenleiter · NQ"). The
    // id is no word a trader reads; it is shown only for a command no longer registered.
    QString commandShown(const QString& id, const QVariantMap& args) const;
    // A key sequence text in the platform's native form; false (and nothing set) when empty or
    // unreadable.
    static bool parseKeySequence(const QString& text, int* key, int* modifiers);
    // Whether a key event is the stored key: the same key code, or the character a shifted digit
    // types on a US layout (Shift+9 arrives as "(").
    static bool keyMatches(int storedKey, int storedModifiers, const QKeyEvent* event, bool compareModifiers);

    // ---- Test seam -------------------------------------------------------------------------
    // The folder film notes go to and the session id they are named by, instead of the session journal's.
    void setNoteSessionForTest(const QString& folder, qint64 sessionId);
    void pulseTickForTest();
    // The wait for a yes ends now, as its timer would.
    void endYesWaitForTest();

public slots:
    // Any live ladder of the window armed (a replay's never counts), to the wake word.
    void refreshLadderArmed();

private:
    explicit VoiceDesk(ShellHost& window);
    void setupVoiceEngine();
    void connectEngine();
    void connectCapture();
    void onMicrophoneError(const QString& text);
    void onRecognizerFailed(const QString& reason);
    void onModelReady(const QString& path);
    void onAssistantModelProgress(qint64 received, qint64 total);
    void sayAssistantModelNotInstalled(const QString& text);
    void pulseTick();
    void setTalkButton(const QString& text, const QString& style);
    void endClickToTalk();
    ads::CDockWidget* dockForCommand(const QString& id, bool existingOnly);
    bool tradeRefused(const QString& id);
    // `what` is the request in English (logged, and the words of awaitingYes()), `shown` the same in
    // the desk's words, which its status lines show.
    void askYes(const QString& what, const QString& shown, std::function<void()> run, bool sayIt = true);
    // A table phrase the recogniser heard whole in the final being handled but was not sure of:
    // asked ("Say yes to open dom on NQ.") and run on the yes; true when it was asked.
    bool askAboutWhatWasNotSure(const QString& text);
    // The answer to a waiting "Say yes to …": true while a question waits, which any line ends
    // (a yes runs what was asked, anything else runs nothing).
    bool takeYesAnswer(const QString& text);
    void endYesWait(bool spokenOff);
    // The ladder a trade on the focused ladder ("buy market") is asked about, and its symbol
    // then; empty for any other command. A trade asked with no ladder in focus is not asked at
    // all: a yes to it would go to whichever ladder had the focus by then.
    struct AskedLadder {
        QPointer<QWidget> ladder;
        QString symbol;
        bool named = false;
        bool ladderAction = false;
    };
    AskedLadder askedLadderFor(const QString& id) const;
    // A trade on the focused ladder with no ladder in focus: says to click one, as the keyboard's
    // trade does, and asks nothing. True when it was said.
    bool refusedForWantOfALadder(const AskedLadder& asked) const;
    // Whether the yes may run the trade: the ladder asked about still has the focus and shows the
    // same symbol. Else it says why nothing was done.
    bool askedLadderStands(const AskedLadder& asked, const QString& id) const;
    QString spokenCommandName(const QString& id, const QString& action) const;
    // The request as the yes prompt says it back ("open dollar on ES").
    QString spokenRequest(const QString& id, const QVariantMap& args) const;
    QString noteFolder() const;
    qint64 noteSessionId() const;
    static bool textFieldHasFocus();

    ShellHost& m_window;
    VoiceEngine* m_engine = nullptr;
    TranscriptRouter* m_router = nullptr;
    VoiceAssistant* m_assistant = nullptr;
    AsrEngine* m_asr = nullptr;
    VoiceCapture* m_capture = nullptr;
    WakeWord* m_wake = nullptr;
    VoiceHud* m_hud = nullptr;
    AsrModelSync* m_asrSync = nullptr;
    LlmModelSync* m_llmSync = nullptr;
    int m_lastModelPct = -1;
    QPointer<QPushButton> m_talkButton;
    QPointer<VoiceWaveformWidget> m_waveform;
    QPointer<QLabel> m_transcriptLabel;
    bool m_clickLatch = false;
    QTimer* m_clickTimer = nullptr;
    bool m_pttHeld = false;
    int m_captureMode = NoCapture;
    QTimer* m_pulseTimer = nullptr;
    float m_pulseSmoothed = 0, m_pulseLatest = 0, m_pulsePhase = 0;
    int m_pttKey = 0, m_pttMods = 0;
    int m_noteKey = 0, m_noteMods = 0;
    bool m_noteHeld = false;
    VoiceNoteWriter m_noteWriter;
    qint64 m_noteStartMs = 0;
    QString m_noteSymbol;
    QString m_testNoteFolder;
    qint64 m_testSessionId = 0;
    int m_lastEngineState = 0;
    QString m_awaiting;
    QString m_awaitingShown;
    std::function<void()> m_onYes;
    QTimer* m_yesTimer = nullptr;
    // Until the question has been said: the number of the question as the squawk took it (0
    // while the co-pilot's answer that carries it is to come), and of the last question taken
    // before it was asked.
    QTimer* m_questionSaidBound = nullptr;
    quint64 m_questionLine = 0;
    quint64 m_questionsBefore = 0;
    // The question took the place of one still waiting: a yes before it is said answers that one.
    bool m_askedOverAnother = false;
    void startYesCountdown();
    bool m_saidYes = false; // the command running now is the one the trader said yes to
};

} // namespace quorvane
