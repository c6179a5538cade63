// The held keys of the voice layer: push-to-talk into the local recogniser (or the grammar
// engine), film notes recorded to the session, application deactivation ending both, and the
// wake word handed the microphone back; see VoiceDesk.h.
#include "voicedesk/VoiceDesk.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>

#include <cmath>
#include <limits>

#include "core/Logging.h"
#include "core/LiveSettings.h"
#include "core/SessionEventLog.h"
#include "core/Translation.h"
#include "data/FeedSummaries.h"
#include "data/MarketFeed.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/commands/ActionCommands.h"
#include "shell/commands/ActionTargets.h"
#include "shell/commands/DeskWiring.h"
#include "voice/AsrEngine.h"
#include "voice/SoundEngine.h"
#include "voice/SquawkEngine.h"
#include "voice/VoiceAssistant.h"
#include "voice/VoiceCapture.h"
#include "voice/VoiceEngine.h"
#include "voice/WakeWord.h"
#include "voicedesk/VoiceHud.h"
#include "voicedesk/VoiceWaveformWidget.h"

namespace quorvane {

namespace {

// Turns key events into captures: filterEvent starts one on a press and ends it on the matching
// release or when the application loses focus. m_pttHeld and m_noteHeld record which hold is open,
// and no new hold starts while one of them or the click latch is set. m_captureMode remembers
// whether the local recogniser or the grammar engine took the speech, so endVoiceCapture closes
// the one that was opened. A local capture and a film note share m_capture, and each suspends the
// wake word first. Both ends stop the microphone at once but queue the closing step, so that it
// runs on a later pass of the event loop.
constexpr char kCaptureStyle[] = "QPushButton { color:%1; border:none; padding:0 7px; margin:0; font-weight:bold; "
                                 "}QPushButton:hover { background:rgba(255,170,0,0.15); }";

// Keeps Shift, Ctrl, Alt and Meta and drops the other bits, so a key pressed on the keypad, which
// Qt marks with KeypadModifier, still compares equal to a stored key without that bit.
int vdModifierBits(Qt::KeyboardModifiers m) {
    return int(m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

// Writes the outputs only on success, so a caller keeps its present key when the text cannot be
// read. "Shift+9" gives Key_9 and ShiftModifier; of a sequence of several chords only the first
// counts.
bool VoiceDesk::parseKeySequence(const QString& text, int* key, int* modifiers) {
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::NativeText);
    // The order matters: sequence[0] is read only after the sequence is known to hold an entry.
    if (text.trimmed().isEmpty() || sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown)
        return false;
    const QKeyCombination first = sequence[0];
    *key = int(first.key());
    *modifiers = int(first.keyboardModifiers());
    return true;
}

// A stored key of 0 means no key is set and matches nothing. Callers pass compareModifiers as true
// to start a hold and false to recognise the key of a hold already running.
bool VoiceDesk::keyMatches(int storedKey, int storedModifiers, const QKeyEvent* event, bool compareModifiers) {
    if (storedKey == 0 || !event)
        return false;
    bool same = event->key() == storedKey;
    // A shifted digit arrives as the character it types ("Shift+9" as "("), so the default key
    // is matched by that character too, on the US layout the default was chosen for.
    if (!same && storedKey >= Qt::Key_0 && storedKey <= Qt::Key_9 && (storedModifiers & Qt::ShiftModifier)) {
        // Indexed by digit, from 0 to 9. A stored Shift+9 looks up entry 9, Key_ParenLeft, so an
        // event carrying "(" matches; the list must stay in digit order.
        static const int kShifted[] = {Qt::Key_ParenRight, Qt::Key_Exclam,   Qt::Key_At,          Qt::Key_NumberSign,
                                       Qt::Key_Dollar,     Qt::Key_Percent,  Qt::Key_AsciiCircum, Qt::Key_Ampersand,
                                       Qt::Key_Asterisk,   Qt::Key_ParenLeft};
        same = event->key() == kShifted[storedKey - Qt::Key_0];
    }
    if (!same)
        return false;
    return !compareModifiers ||
           vdModifierBits(event->modifiers()) == vdModifierBits(Qt::KeyboardModifiers(storedModifiers));
}

// Keeps the hold keys usable for typing: with the cursor in an edit field, Shift+9 has to produce
// its character instead of opening the microphone. The casts accept subclasses of the three
// editors too.
bool VoiceDesk::textFieldHasFocus() {
    QWidget* focus = QApplication::focusWidget();
    return focus &&
           (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus));
}

// Returning true swallows the event, false lets it travel on. Only keys that start, continue or
// end a hold are swallowed, so other shortcuts keep working.
bool VoiceDesk::filterEvent(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Once another application is active, the key release goes there and would not be seen here,
    // so every open capture is ended now. The flags are cleared first, so a late release finds no
    // hold to end a second time.
    if (type == QEvent::ApplicationDeactivate) {
        if (m_pttHeld) {
            m_pttHeld = false;
            endVoiceCapture();
        }
        if (m_noteHeld) {
            m_noteHeld = false;
            endVoiceNoteBracket();
        }
        if (m_clickLatch)
            endClickToTalk();
        return false;
    }
    // Qt offers a key event to the window object before the widget; taking widgets only avoids
    // handling one key press at both stages.
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat())
        // A held key repeats: nothing starts or ends, and the held key's repeats go nowhere else.
        return (m_pttHeld && keyMatches(m_pttKey, m_pttMods, key, false)) ||
               (m_noteHeld && keyMatches(m_noteKey, m_noteMods, key, false));
    if (type == QEvent::KeyPress) {
        // Focus is tested on the press alone. A hold that has begun still ends on release even if
        // an edit field has gained the focus meanwhile.
        const bool idle = !m_pttHeld && !m_clickLatch && !m_noteHeld && !textFieldHasFocus();
        // The note key is tried before push-to-talk. If the note cannot start, m_noteHeld stays
        // false and the press goes on to the push-to-talk test, then to its normal receiver.
        if (idle && keyMatches(m_noteKey, m_noteMods, key, true) && beginVoiceNote()) {
            m_noteHeld = true;
            return true;
        }
        if (idle && m_engine && keyMatches(m_pttKey, m_pttMods, key, true) &&
            livesettings::flag(QStringLiteral("voice/enabled"), true)) {
            m_pttHeld = true;
            // Speech output stops before listening begins, so the microphone does not pick up the
            // desk's own voice.
            SquawkEngine::instance()->stopTalking();
            // The local recogniser is tried only when the setting asks for it, which it does by
            // default. Any failure in beginLocalVoice falls through to the grammar engine, so the
            // press still opens a capture.
            if (QSettings().value(QStringLiteral("voice/engine"), QStringLiteral("local")).toString() ==
                    QLatin1String("local") &&
                beginLocalVoice()) {
                m_captureMode = LocalCapture;
            } else {
                m_captureMode = GrammarCapture;
                m_engine->beginListening();
            }
            return true;
        }
        return false;
    }
    // Modifiers are ignored on release because the fingers may lift in either order. With Shift+9,
    // letting go of Shift first makes the release arrive as a plain 9, and the capture must end
    // all the same.
    if (m_engine && m_pttHeld && keyMatches(m_pttKey, m_pttMods, key, false)) {
        m_pttHeld = false;
        endVoiceCapture();
        return true;
    }
    if (m_noteHeld && keyMatches(m_noteKey, m_noteMods, key, false)) {
        m_noteHeld = false;
        endVoiceNoteBracket();
        return true;
    }
    return false;
}

// Returns true only when both the utterance and the microphone are running. The steps that can
// fail come before the button, sound and display change, so a false return leaves none of those to
// undo.
bool VoiceDesk::beginLocalVoice() {
    // A new utterance ends the turn the trader no longer waits for, and starts the model loading.
    if (m_assistant) {
        m_assistant->cancelTurn();
        m_assistant->warmUp();
    }
    // Stays suspended on a false return as well: filterEvent then opens a grammar capture, and
    // endVoiceCapture lifts the suspension after either kind.
    if (m_wake)
        m_wake->setSuspended(true);
    if (!m_asr || !m_capture)
        return false;
    QString reason;
    if (!m_asr->available(&reason)) {
        logFormatted(LogLevel::Info, "Voice: local STT unavailable ({}) — using SAPI", reason.toStdString());
        return false;
    }
    // The phrases go in before the utterance opens, so that they can apply to it from its first
    // chunk.
    handPhrasesToRecogniser();
    if (!m_asr->beginUtterance())
        return false;
    // The utterance is already open here, so a microphone that will not start has to close it
    // again before the grammar engine takes over.
    if (!m_capture->start()) {
        m_asr->endUtterance();
        return false;
    }
    if (m_talkButton) {
        m_talkButton->setText(tr_("● Talk"));
        m_talkButton->setStyleSheet(QString::fromLatin1(kCaptureStyle).arg(QStringLiteral("#ff6b35")));
    }
    SoundEngine::instance().play(SoundEngine::VoiceListenOn);
    m_pulseSmoothed = 0;
    m_pulseLatest = 0;
    m_pulsePhase = float(3 * M_PI / 2);
    m_pulseTimer->start();
    m_hud->startListening(&m_window);
    if (m_waveform)
        m_waveform->setActive(true);
    return true;
}

// Ends whatever m_captureMode names. With NoCapture neither branch runs and only the wake word is
// released, which lets applyVoicePreferences call this without knowing whether a capture is open.
void VoiceDesk::endVoiceCapture() {
    if (m_captureMode == GrammarCapture && m_engine) {
        m_engine->endListening();
    } else if (m_captureMode == LocalCapture) {
        if (m_capture)
            m_capture->stop();
        // Queued behind the chunks still waiting, so they reach the utterance before it closes.
        if (m_asr)
            QMetaObject::invokeMethod(m_asr, &AsrEngine::endUtterance, Qt::QueuedConnection);
        if (m_talkButton) {
            // Read again at the end because switching voice off can itself be what ends the
            // capture; the button then shows "Voice off" in grey instead of inviting another try.
            const bool on = livesettings::flag(QStringLiteral("voice/enabled"), true);
            m_pulseTimer->stop();
            m_pulseSmoothed = 0;
            m_talkButton->setText(on ? tr_("● Talk") : tr_("Voice off"));
            m_talkButton->setStyleSheet(
                QString::fromLatin1(kCaptureStyle).arg(on ? QStringLiteral("#ff6b35") : QStringLiteral("#5a5a62")));
        }
        m_hud->finishListening();
        if (m_waveform)
            m_waveform->setActive(false);
        SoundEngine::instance().play(SoundEngine::VoiceListenOff);
    }
    // Comes after the microphone has been stopped above, since the wake word listens again from
    // here on.
    if (m_wake) {
        m_wake->setSuspended(false);
        m_wake->resumeAfterHandoff();
    }
    m_captureMode = NoCapture;
}

QString VoiceDesk::noteFolder() const {
    return m_testNoteFolder.isEmpty() ? SessionEventLog::instance().sessionDir() : m_testNoteFolder;
}

// Tests the folder rather than the id, as noteFolder does, so folder and id come from the same
// source, either the session log or the test values.
qint64 VoiceDesk::noteSessionId() const {
    return m_testNoteFolder.isEmpty() ? SessionEventLog::instance().sessionStartMs() : m_testSessionId;
}

void VoiceDesk::setNoteSessionForTest(const QString& folder, qint64 sessionId) {
    m_testNoteFolder = folder;
    m_testSessionId = sessionId;
}

// Opens the file first and the microphone second, so no audio arrives without a place to go. False
// means that no note is running and the caller must not mark the key as held.
bool VoiceDesk::beginVoiceNote() {
    if (m_wake)
        m_wake->setSuspended(true);
    if (!m_capture)
        return false;
    const QString folder = noteFolder();
    const qint64 session = noteSessionId();
    // Without a folder or a positive session id there is no session the recording could belong to.
    if (folder.isEmpty() || session < 1)
        return false;
    // This one time serves as part of the file name and as the time of the session event. Session
    // 12 started at 5000 gives "session-12-note-5000.wav", and finalizeVoiceNote builds the same
    // name from it.
    m_noteStartMs = QDateTime::currentMSecsSinceEpoch();
    const QString path = folder + QStringLiteral("/session-%1-note-%2.wav").arg(session).arg(m_noteStartMs);
    if (!m_noteWriter.begin(path))
        return false;
    if (!m_capture->start()) {
        m_noteWriter.finalize();
        return false;
    }
    QString chartSymbol;
    if (QWidget* chart = mainChartOf(m_window); chart && chart->isVisible())
        if (ActionTargets* targets = ActionTargets::find(m_window.core()); targets && targets->chartSymbol)
            chartSymbol = targets->chartSymbol(chart);
    // Settled at the start, so switching symbols while speaking does not move the note. A visible
    // main chart wins, then the symbol bus, and without either the note has no symbol.
    m_noteSymbol = !chartSymbol.isEmpty() ? chartSymbol
                   : m_window.symbolBus() ? m_window.symbolBus()->symbol()
                                          : QString();
    SquawkEngine::instance()->stopTalking();
    SoundEngine::instance().play(SoundEngine::VoiceListenOn);
    if (QStatusBar* bar = m_window.statusBar())
        bar->showMessage(tr_("● FILM NOTE — recording (release to save)"));
    return true;
}

void VoiceDesk::endVoiceNoteBracket() {
    if (m_capture)
        m_capture->stop();
    if (m_wake)
        m_wake->setSuspended(false);
    SoundEngine::instance().play(SoundEngine::VoiceListenOff);
    if (QStatusBar* bar = m_window.statusBar())
        bar->clearMessage();
    // Queued so that calls already posted to this object, such as waiting audio, run before the
    // writer is closed.
    QMetaObject::invokeMethod(this, &VoiceDesk::finalizeVoiceNote, Qt::QueuedConnection);
}

void VoiceDesk::finalizeVoiceNote() {
    // The open writer is the sign that a note is still to be saved; a repeated call finds it
    // closed and records nothing twice.
    if (!m_noteWriter.isOpen())
        return;
    const qint64 start = m_noteStartMs;
    const QString symbol = m_noteSymbol;
    // The note's name is the writer's final path; the part file it grows in has another.
    const QString name = QStringLiteral("session-%1-note-%2.wav").arg(noteSessionId()).arg(start);
    // The event is recorded only if the file was completed, so the session log does not name a
    // recording that failed to save.
    if (m_noteWriter.finalize()) {
        SessionEvent e;
        e.tMs = start != 0 ? start : QDateTime::currentMSecsSinceEpoch();
        e.kind = SessionEventKind::Note;
        e.sym = symbol;
        e.detail = name;
        // NaN marks a price that is unknown. A last price of 0, or no symbol at all, is stored as
        // NaN and cannot be mistaken for a trade at zero.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double last = symbol.isEmpty() ? 0 : m_window.lastTradePrice(symbol);
        e.ctx.last = last > 0 ? last : nan;
        BookImbalanceSnap snap;
        // The empty symbol is ruled out first, so the feed is asked only about a real one. Bid and
        // ask are judged separately, so a one-sided book still records the side it has.
        const bool book = !symbol.isEmpty() && m_window.core()->feed()->bookSnap(symbol, &snap);
        e.ctx.bid = book && snap.bestBid > 0 ? snap.bestBid : nan;
        e.ctx.ask = book && snap.bestAsk > 0 ? snap.bestAsk : nan;
        SessionEventLog::instance().record(e);
        if (QStatusBar* bar = m_window.statusBar())
            bar->showMessage(tr_("Film note saved to this session."), 3000);
    }
    m_noteStartMs = 0;
    m_noteSymbol.clear();
}

// Passes on the trade gate's present answer; the wake word keeps the last one given until this is
// called again.
void VoiceDesk::refreshLadderArmed() {
    if (m_wake)
        m_wake->setLadderArmed(windowTradeGate(&m_window, nullptr));
}

} // namespace quorvane
