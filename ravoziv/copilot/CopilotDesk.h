// The co-pilot Veylor in the main window, one per window (its child "copilotDesk"): the tools the
// assistant's turns run against the terminal's own data (quotes from the engine's bars, dealer
// gamma, the paper book and the journal, the economic calendar, the databank, panels, alerts and
// boards), the one-line terminal state before each request, the docks spoken panel commands
// name, the chart and board intents, journal dictation with its review, and the "Zev ode Vaze"
// chat with the co-pilot dock log. The voice desk reaches all of it through the positions of
// VoiceRoad; nothing here trades. GUI thread only.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextBrowser>
#include <QToolButton>

#include <functional>

#include "journal/gallery/JournalDictationDialog.h"

namespace ads {
class CDockWidget;
}

namespace quorvane {

class ShellHost;
class OverviewWindow;
class VoiceAssistant;
class VoiceDesk;

class CopilotDesk : public QObject {
    Q_OBJECT
public:
    // The window's desk, made on first use.
    static CopilotDesk* of(ShellHost& window);
    static CopilotDesk* find(const ShellHost& window);
    ShellHost& window() const { return m_window; }

    // ---- Tools of the assistant's turns --------------------------------------------------
    // One of the eleven tools: a marker reply, a fact block, a finished sentence or nothing.
    QString handleVoiceTool(const QString& tool, const QString& symbol, const QString& metric);
    // "SHIP STATE: CURRENT SYMBOL: ES. US CASH SESSION: open." or empty.
    QString composeVoiceShipStateLine() const;
    // The instrument a one-word follow-up names among the known symbols, or empty.
    QString resolveSymbol(const QString& text) const;
    // The dock a spoken panel command opens (none when the id names no dock) ...
    ads::CDockWidget* voiceDockForCommand(const QString& commandId);
    // ... and the one it names only when it exists already.
    ads::CDockWidget* voiceExistingDockForCommand(const QString& commandId) const;

    // ---- Intents ---------------------------------------------------------------------------
    bool tryOpenChartIntent(const QString& text, QString* reply);
    // `apply` false only says whether the line would lay out a preset, and the reply.
    bool tryPresetRouteIntent(const QString& text, QString* reply, bool apply = true);
    QString instrumentPrepBoard(const QString& instrument) const;
    void applyPresetAndLink(const QString& preset, const QString& instrument);
    void syncPrepBasket(const QString& instrument);
    // The overview panel's body, wherever its dock sits (docked, floating or behind a tab), or
    // none while it was never opened.
    OverviewWindow* overviewPanel() const;

    // ---- Journal dictation -----------------------------------------------------------------
    // True when dictation took the line: a review opened, or the next line was armed as the note.
    bool tryJournalDictation(const QString& text, bool byVoice);
    void openJournalDictation(const QString& note, bool byVoice);
    void saveJournalDictation(const QString& note);
    JournalDictationDialog* dictationDialog() const { return m_dictationDialog.data(); }
    qint64 dictationTarget() const { return m_dictationTarget; }
    qint64 dictationArmedMs() const { return m_dictationArmedMs; }
    // The journal renumbered a trade (an open trip stored under its lasting number, an import
    // merging it): a review still open for the old number saves onto the new one. No trade (0,
    // the day note) is never renumbered.
    void retargetDictation(qint64 oldId, qint64 newId) {
        if (oldId != 0 && m_dictationTarget == oldId)
            m_dictationTarget = newId;
    }

    // ---- The chat --------------------------------------------------------------------------
    void openChatWindow();
    void submitChat();
    // A line the chart or board intents take, answered in the chat as if typed there; false
    // (and nothing appended) when neither route takes it.
    bool routeChatIntent(const QString& text);
    // A whole line, into the transcript and the co-pilot dock log.
    void appendChatBubble(bool fromShip, const QString& text);
    // A line into the co-pilot dock log only.
    void appendShipDockLine(const QString& text, bool fromShip);
    void startShipThinkingBubble();
    void updateShipBubble(const QString& text);
    // The pending line's mechanics on a temporary transcript; true when every check passed.
    bool chatStreamSelfTest(QString* report);
    QWidget* chatWindow() const { return m_chatWindow.data(); }
    QTextBrowser* chatTranscript() const { return m_transcript.data(); }
    QLineEdit* chatInput() const { return m_input.data(); }
    QToolButton* voiceToggle() const { return m_voiceToggle.data(); }
    QLabel* shipStatusLabel() const { return m_statusLabel.data(); }
    int pendingShipBubble() const { return m_pendingShipBubble; }
    bool chatTurn() const { return m_chatTurn; }

    // ---- The assistant in the window -------------------------------------------------------
    // Its three hooks and its signals to the tile, the status bar, the display, the chat and
    // the turret strip (the voice desk's set-up calls it once).
    void wireAssistant(VoiceDesk& desk);
    // A sentence the router could not place: a spoken turn when the assistant is on and can run.
    bool escalate(VoiceDesk& desk, const QString& text);

    // ---- Test seam -------------------------------------------------------------------------
    void setClockForTest(std::function<qint64()> nowMs) { m_clock = std::move(nowMs); }

signals:
    // Every non-empty answer of the assistant, spoken or typed: the status bar's SHIP key
    // lights on it.
    void shipAnswered(const QString& text);

private:
    explicit CopilotDesk(ShellHost& window);
    qint64 nowMs() const;
    VoiceAssistant* assistant() const;
    QString resolveInstrument(const QString& symbolArgument, bool currentSymbolFallback) const;
    // A read points the window's symbol at its instrument, unless the trader moved the symbol
    // while the model was still on the question: a late answer leaves the desk where the trader
    // is working now.
    void pointDeskAt(const QString& instrument);
    // A turn is asked: from here the window's symbol moved by anyone but a tool means the trader
    // moved on.
    void askAssistant(VoiceAssistant& a, const QString& text, bool speak);
    QString currentSymbol() const;
    QString toolMyBook(const QString& symbol);
    QString toolSetAlert(const QString& symbol, const QString& metric);
    QString toolGammaRead(const QString& symbol);
    QString toolCalendarRead();
    QString toolAnalyzeSymbol(const QString& symbol);
    QString toolExplainFeature(const QString& feature);
    QString toolOpenNamedPanel(const QString& name);
    QString toolQuoteRead(const QString& tool, const QString& symbol, const QString& metric);
    void onAssistantState(int state);
    void onAssistantAnswer(VoiceDesk& desk, const QString& text);
    void onAssistantUnavailable(VoiceDesk& desk, const QString& reason);
    void deliverToChat(const QString& text);
    // A ship line as the desk reads it: in the desk's language, as the squawk says it.
    static QString shipLineShown(const QString& line);
    // Takes the pending "..." out of the transcript: its turn will bring no answer.
    void dropPendingShipBubble();
    void speakChatReply(const QString& text);
    QTextBrowser* shipDockLog() const;
    void rearmDictation(bool byVoice);

    ShellHost& m_window;
    std::function<qint64()> m_clock;
    // The chat.
    QPointer<QWidget> m_chatWindow;
    QPointer<QTextBrowser> m_transcript;
    QPointer<QLineEdit> m_input;
    QPointer<QToolButton> m_voiceToggle;
    QPointer<QLabel> m_statusLabel;
    int m_pendingShipBubble = -1;
    bool m_chatTurn = false;
    bool m_movedOnSinceAsked = false;
    // Dictation.
    qint64 m_dictationArmedMs = 0;
    qint64 m_dictationTarget = 0;
    QPointer<JournalDictationDialog> m_dictationDialog;
};

} // namespace quorvane
