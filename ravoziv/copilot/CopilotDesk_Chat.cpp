// The "Zev ode Vaze" chat: its window, a typed line's road (journal dictation, the chart and
// board intents, then an assistant turn, or the databank while no model can run), the whole
// lines mirrored into the co-pilot dock log, and the pending ship line a streamed answer
// rewrites in place; see CopilotDesk.h.
#include "copilot/CopilotDesk.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTextBrowser>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>

#include "copilot/ShipChat.h"
#include "core/Translation.h"
#include "core/LiveSettings.h"
#include "shell/ShellHost.h"
#include "voice/KnowledgeDatabank.h"
#include "voice/LlmEngine.h"
#include "voice/SquawkEngine.h"
#include "voice/VoiceAssistant.h"

namespace quorvane {

namespace {

// Reads the key the chat's voice toggle writes; replies stay silent until it has been switched on.
bool chatSpeaks() { return livesettings::flag(QStringLiteral("voice/chat_speak"), false); }

void scrollToBottom(QTextBrowser* view) {
    // With the bar at its maximum the newest line stays in view, also after a rewrite made the
    // pending line longer.
    if (QScrollBar* bar = view->verticalScrollBar())
        bar->setValue(bar->maximum());
}

void appendHtml(QTextBrowser* view, const QString& html) {
    view->append(html);
    scrollToBottom(view);
}

// The pending ship line, from the end of the line before it to the end of its own paragraph.
// Lines added while it pends (a chart asked for meanwhile, its reply) come after it and stay
// when it is rewritten.
QTextCursor pendingLine(QTextDocument* document, int pending) {
    QTextCursor cursor(document);
    // characterCount counts the closing paragraph separator too, so the last position a cursor can
    // take is one less; an empty document gives 0.
    const int last = document->characterCount() - 1;
    // The stored anchor is clamped, since setPosition refuses a position beyond the end of the
    // document.
    const int start = std::min(pending, last);
    cursor.setPosition(start);
    // The anchor lies at the end of the line before, so the pending line is the next block. With
    // "A" above it the anchor is 1 and "..." starts at position 2 with length 4, separator
    // included; the selection runs from 1 to 2 + 4 - 1 = 5. It takes in the break between the two
    // lines but not the one after.
    const QTextBlock line = document->findBlock(start).next();
    cursor.setPosition(line.isValid() ? std::min(line.position() + line.length() - 1, last) : last,
                       QTextCursor::KeepAnchor);
    return cursor;
}

} // namespace

// The window is built on the first call and again only if it has been destroyed. Closing it merely
// hides it, as no delete-on-close is set, so a later call shows the same transcript. The parent
// window owns it, and the QPointer members fall to null when it goes.
void CopilotDesk::openChatWindow() {
    if (!m_chatWindow) {
        auto* window = new QWidget(&m_window, Qt::Window);
        window->setWindowTitle(QStringLiteral("Zev ode Vaze"));
        window->setObjectName(QStringLiteral("ship-chat-window"));
        window->setStyleSheet(QStringLiteral("QWidget#ship-chat-window { background:#0a0a0c; }"));
        window->resize(540, 480);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        QTextBrowser* transcript = nullptr;
        QLineEdit* input = nullptr;
        QToolButton* toggle = nullptr;
        QLabel* status = nullptr;
        layout->addWidget(shipchat::buildShipChatBody(&transcript, &input, &toggle, &status, window));
        // The members must be set before the greeting below, because appendChatBubble drops its
        // line while there is no transcript.
        m_chatWindow = window;
        m_transcript = transcript;
        m_input = input;
        m_voiceToggle = toggle;
        m_statusLabel = status;
        if (auto* send = window->findChild<QPushButton*>(QStringLiteral("ship-chat-send")))
            connect(send, &QPushButton::clicked, this, &CopilotDesk::submitChat);
        connect(input, &QLineEdit::returnPressed, this, &CopilotDesk::submitChat);
        // The choice is stored at once, so chatSpeaks can follow it for the next reply. The
        // captured toggle is the sender itself and therefore alive whenever this runs.
        connect(toggle, &QToolButton::toggled, this, [toggle](bool on) {
            QSettings().setValue(QStringLiteral("voice/chat_speak"), on);
            shipchat::styleVoiceToggle(toggle);
        });
        appendChatBubble(true, shipchat::greetingLine());
    }
    m_chatWindow->show();
    m_chatWindow->raise();
    m_chatWindow->activateWindow();
    if (m_input)
        m_input->setFocus();
    // Asked on each opening, not only the first, so the model can load while the trader is still
    // typing.
    if (VoiceAssistant* a = assistant())
        a->warmUp();
}

void CopilotDesk::speakChatReply(const QString& text) {
    if (chatSpeaks())
        SquawkEngine::instance()->announceShipSpeak(text);
}

// Runs on Enter and on the send button. The line is offered to journal dictation, then to the
// chart and board intents, then to the assistant, and the first to take it ends the call; the
// databank answers only when the assistant cannot run.
void CopilotDesk::submitChat() {
    if (!m_input)
        return;
    const QString text = m_input->text().trimmed();
    if (text.isEmpty())
        return;
    m_input->clear();
    // Shown before any route is tried, so the trader's own line stands above whatever reply
    // follows.
    appendChatBubble(false, text);
    // Dictation must come first: while it is armed the next line is the note, whatever it says.
    // After a bare journal command, "open the ES chart" typed 30 seconds later goes to the review
    // and opens no chart.
    if (tryJournalDictation(text, false)) {
        if (m_statusLabel)
            m_statusLabel->clear();
        return;
    }
    if (routeChatIntent(text))
        return;
    VoiceAssistant* a = assistant();
    if (!a) {
        appendChatBubble(true, tr_("The ship's brain isn't loaded yet."));
        return;
    }
    QString reason;
    // On failure this fills `reason`, which the last reply of this method shows.
    if (a->available(&reason)) {
        if (m_statusLabel)
            m_statusLabel->setText(a->modelReady() ? tr_("WORKING")
                                                   : tr_("LOADING MODEL — first answer after launch is slow while the "
                                                         "on-device model warms"));
        // Set before the turn is asked, because toolAnalyzeSymbol reads it to tell a typed
        // question, whose board is laid out at once, from a spoken one, which needs a yes.
        m_chatTurn = true;
        // A new question supersedes the one still pending: the assistant drops its answer, so
        // its "..." would stand under it for good.
        dropPendingShipBubble();
        // The placeholder must exist before an answer arrives, since updateShipBubble ignores text
        // while no line is pending.
        startShipThinkingBubble();
        askAssistant(*a, text, chatSpeaks());
        return;
    }
    // No model can run here: what the databank knows, word for word.
    if (m_statusLabel)
        m_statusLabel->clear();
    if (const DatabankFact* fact = KnowledgeDatabank::instance().lookup(text)) {
        appendChatBubble(true, KnowledgeDatabank::templatedAnswer(*fact));
        // The speech prefers the fact's spoken wording and falls back to the written fact when
        // there is none.
        speakChatReply(fact->spoken.isEmpty() ? fact->fact : fact->spoken);
        return;
    }
    appendChatBubble(true, tr_("The ship's brain isn't loaded, so I can only answer questions about a known "
                               "panel or concept right now. (%1)")
                               .arg(LlmEngine::shownReason(reason)));
}

// The tests below carry the action out as they match, so calling this moves the chart or lays out
// a board; it is no mere question.
bool CopilotDesk::routeChatIntent(const QString& text) {
    QString reply;
    // The chart route is tried first and the board route only when it declines, so one line never
    // triggers both.
    if (!tryOpenChartIntent(text, &reply) && !tryPresetRouteIntent(text, &reply))
        return false;
    appendChatBubble(true, shipLineShown(reply));
    if (m_statusLabel)
        m_statusLabel->clear();
    // Speech receives the reply as built, while the transcript shows the form shipLineShown gives
    // it.
    speakChatReply(reply);
    return true;
}

QTextBrowser* CopilotDesk::shipDockLog() const {
    return m_window.findChild<QTextBrowser*>(QStringLiteral("ship-dock-log"));
}

// Without a transcript the line is dropped from the dock log as well; appendShipDockLine is the
// way to reach the log alone.
void CopilotDesk::appendChatBubble(bool fromShip, const QString& text) {
    if (!m_transcript)
        return;
    appendHtml(m_transcript, shipchat::chatLineHtml(text, fromShip));
    appendShipDockLine(text, fromShip);
}

void CopilotDesk::appendShipDockLine(const QString& text, bool fromShip) {
    QTextBrowser* log = shipDockLog();
    if (!log || text.isEmpty())
        return;
    appendHtml(log, shipchat::chatLineHtml(text, fromShip));
}

// The selection includes the break before the line, so removing it leaves no blank paragraph
// behind.
void CopilotDesk::dropPendingShipBubble() {
    if (m_transcript && m_pendingShipBubble >= 0)
        pendingLine(m_transcript->document(), m_pendingShipBubble).removeSelectedText();
    // Released even when the transcript is gone, so that a late updateShipBubble finds nothing to
    // rewrite.
    m_pendingShipBubble = -1;
}

// Writes straight into the transcript and bypasses appendChatBubble, which keeps the "..." out of
// the dock log.
void CopilotDesk::startShipThinkingBubble() {
    if (!m_transcript)
        return;
    QTextCursor cursor(m_transcript->document());
    cursor.movePosition(QTextCursor::End);
    // Taken before insertBlock, so the anchor is the end of the previous line. Rewrites happen
    // after it and lines added later come below, so it stays valid while the line pends.
    m_pendingShipBubble = cursor.position();
    cursor.insertBlock();
    cursor.insertHtml(shipchat::chatLineHtml(QStringLiteral("..."), true));
    scrollToBottom(m_transcript);
}

// `text` is the whole answer so far, not the newest piece: each call replaces the line. Does
// nothing when no line is pending.
void CopilotDesk::updateShipBubble(const QString& text) {
    if (!m_transcript || m_pendingShipBubble < 0)
        return;
    QTextCursor cursor = pendingLine(m_transcript->document(), m_pendingShipBubble);
    cursor.removeSelectedText();
    // The removal took the paragraph break along, so it is put back here. The anchor itself does
    // not move, and the next call finds the line by the same number.
    cursor.insertBlock();
    // Blank text shows the "..." again, so the line never turns into an empty paragraph.
    cursor.insertHtml(shipchat::chatLineHtml(text.trimmed().isEmpty() ? QStringLiteral("...") : text, true));
    scrollToBottom(m_transcript);
}

bool CopilotDesk::chatStreamSelfTest(QString* report) {
    // A transcript of its own for the length of the check; the real one comes back after.
    QTextBrowser scratch;
    const QPointer<QTextBrowser> realTranscript = m_transcript;
    const int realPending = m_pendingShipBubble;
    // The pending-line methods work on the members, so the members are pointed at the scratch
    // view. Both must be restored before it goes out of scope.
    m_transcript = &scratch;
    QStringList lines;
    bool allPass = true;
    const auto check = [&](bool pass, const char* name) {
        // Each check is recorded even after one has failed, so the report names them all.
        allPass = allPass && pass;
        lines << QStringLiteral("%1 %2").arg(pass ? QStringLiteral("ok") : QStringLiteral("BAD"), QLatin1String(name));
    };
    const auto plain = [&scratch] { return scratch.toPlainText(); };

    m_pendingShipBubble = -1;
    // Goes through appendHtml rather than appendChatBubble, so the test line never reaches the
    // real dock log.
    appendHtml(&scratch, shipchat::chatLineHtml(QStringLiteral("read me ES"), false));
    startShipThinkingBubble();
    check(plain().contains(QStringLiteral("...")), "ack-shows-ellipsis");
    check(m_pendingShipBubble >= 0, "anchor-set-on-ack");
    for (const char* piece : {"ES is", "ES is up 0.5%", "ES is up 0.5%."})
        updateShipBubble(QString::fromLatin1(piece));
    m_pendingShipBubble = -1;
    check(!plain().contains(QStringLiteral("...")), "no-ellipsis-residue-after-final");
    // The three pieces each contain the one before; a rewrite that appended instead of replacing
    // would leave earlier pieces in the text.
    check(plain().count(QStringLiteral("ES is up 0.5%.")) == 1, "final-answer-exactly-once");
    check(plain().count(QStringLiteral("> ")) == 1, "exactly-one-operator-line");
    check(plain().contains(QStringLiteral("read me ES")), "user-bubble-preserved");
    check(m_pendingShipBubble == -1, "anchor-released-after-final");

    m_transcript = realTranscript;
    m_pendingShipBubble = realPending;
    if (report)
        *report = lines.join(QStringLiteral("; "));
    return allPass;
}

} // namespace quorvane
