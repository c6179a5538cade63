// The "voice/" settings pushed into the running voice objects, and what the voice layer says
// outside a capture: the start-up greeting and the spoken market briefing; see VoiceDesk.h.
#include "voicedesk/VoiceDesk.h"

#include <QDateTime>
#include <QPointer>
#include <QSettings>
#include <QTime>

#include <algorithm>
#include <cmath>

#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "core/PreferenceReaders.h"
#include "core/Translation.h"
#include "core/fnv1a.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "voice/AsrEngine.h"
#include "voice/LlmModelSync.h"
#include "voice/BootVoice.h"
#include "voice/SquawkEngine.h"
#include "voice/TranscriptRouter.h"
#include "voice/VoiceAssistant.h"
#include "voice/VoiceEngine.h"
#include "voice/WakeWord.h"

namespace quorvane {

// Reads the stored voice settings and pushes them into the engine, router, wake word and held
// keys, then supplies what the desk says at start-up. Nothing is applied until the engine exists,
// so this has to run after it is created and again whenever a setting changes. Spoken lines follow
// one path: a text is composed, passed through applyHonestyRail, logged, and announced only if it
// was neither blocked nor blank. The remaining methods hand the recogniser its phrases and warm up
// the models ahead of the first use.
void VoiceDesk::applyVoicePreferences() {
    if (!m_engine)
        return;
    const QSettings& s = livesettings::store();
    if (!prefs::storedFlag(s.value(QStringLiteral("voice/enabled")), true)) {
        // The hold is dropped along with the capture, so the key's later release does not end it a
        // second time.
        m_pttHeld = false;
        endVoiceCapture();
    }
    m_engine->setTradeVerbsEnabled(prefs::storedFlag(s.value(QStringLiteral("voice/trade_verbs_enabled")), false));
    const double t = prefs::voiceConfidenceThreshold();
    m_engine->setConfidenceThreshold(t);
    // Maps a confidence of 0 to 1 onto a fuzzy score of 75 to 95: 0.5 gives 75 + 10 = 85. The
    // clamp holds the score in that range for a stored value outside 0 to 1.
    if (m_router)
        m_router->setFuzzyThreshold(std::clamp(75.0 + 20.0 * t, 75.0, 95.0));
    if (m_wake)
        m_wake->applyPreferences();
    // Both parses share these variables, which works because a failed parse leaves them alone and
    // the assignment is skipped. Unreadable text therefore keeps the key already in use.
    int key = 0, mods = 0;
    if (parseKeySequence(s.value(QStringLiteral("voice/push_to_talk_key"), QStringLiteral("Shift+9")).toString(), &key,
                         &mods)) {
        m_pttKey = key;
        m_pttMods = mods;
    }
    if (parseKeySequence(s.value(QStringLiteral("gamefilm/note_push_to_talk_key"), QStringLiteral("F8")).toString(),
                         &key, &mods)) {
        m_noteKey = key;
        m_noteMods = mods;
    }
    if (m_llmSync && prefs::storedFlag(s.value(QStringLiteral("voice/assistant_enabled")), false))
        m_llmSync->start();
}

QString VoiceDesk::composeStartupGreeting() const {
    return bootvoice::startupGreeting(QTime::currentTime().hour(), QDateTime::currentSecsSinceEpoch());
}

// Falls back step by step: no engine gives the bare greeting, and a missing figure is passed on as
// NaN without giving up the rest.
QString VoiceDesk::composeStartupBriefing() const {
    const QString greeting = composeStartupGreeting();
    EngineHandle* engine = m_window.core()->engine();
    if (!engine)
        return greeting;
    QList<double> changes;
    for (const auto& [symbol, name] : bootvoice::overviewIndices()) {
        double pct = 0;
        // Adds one entry per index even when its change is unknown, so position in the list still
        // tells which index a number belongs to.
        changes << (m_window.dayChangePct(symbol, &pct) ? pct : std::nan(""));
    }
    double vix = std::nan("");
    try {
        const QByteArray id = QByteArrayLiteral("VIX");
        // Bars are looked up by the FNV-1a hash of the symbol text, not by the text itself.
        const std::vector<QuorvaneBar> bars = engine->getRecentBars(2, fnv1a64(id.constData(), std::size_t(id.size())));
        if (!bars.empty())
            vix = bars.back().close;
    } catch (const EngineError&) {
        // No volatility sentence on an engine error.
    }
    return bootvoice::startupBriefing(greeting, changes, vix);
}

void VoiceDesk::speakMarketOverview() {
    bool blocked = false;
    const QString safe = VoiceAssistant::applyHonestyRail(composeStartupBriefing(), &blocked);
    // Logged before the decision to speak, so a blocked briefing still leaves a trace.
    logFormatted(LogLevel::Info, "market overview: \"{}\" (blocked={})", safe.toStdString(), blocked);
    if (!blocked && !safe.trimmed().isEmpty())
        SquawkEngine::instance()->announceSessionMark(safe);
}

// The forced setting replaces the greeting with the whole market overview. Otherwise the line is
// the greeting, with the watch offer depending on two settings.
void VoiceDesk::speakStartupGreeting() {
    const QSettings& s = livesettings::store();
    if (prefs::storedFlag(s.value(QStringLiteral("voice/boot_briefing_forced")), false)) {
        speakMarketOverview();
        return;
    }
    SquawkEngine* squawk = SquawkEngine::instance();
    const bool watch = squawk->enabled() && prefs::storedFlag(s.value(QStringLiteral("squawk/shipwatch_enabled")), true);
    bool shortened = false;
    // The callback tells whether a line can be spoken in the desk's language. Lines that cannot
    // are left out, which may leave only the offer or an empty text.
    QString text = bootvoice::startupLineForDesk(
        composeStartupGreeting(), watch, [squawk](const QString& line) { return squawk->speaksInDeskLanguage(line); },
        &shortened);
    if (shortened)
        logFormatted(LogLevel::Info, "startup greet+offer: no clips in \"{}\" for the greeting — {}",
                     currentLocale().toStdString(), text.isEmpty() ? "staying silent" : "offer only");
    bool blocked = false;
    // An empty text skips the rail and leaves blocked false; the blank test below is what keeps it
    // silent.
    if (!text.isEmpty())
        text = VoiceAssistant::applyHonestyRail(text, &blocked);
    logFormatted(LogLevel::Info, "startup greet+offer: \"{}\" (blocked={})", text.toStdString(), blocked);
    if (!blocked && !text.trimmed().isEmpty())
        squawk->announceSessionMark(text);
}

void VoiceDesk::warmUpAssistant() {
    if (livesettings::flag(QStringLiteral("voice/enabled"), true) && m_assistant)
        m_assistant->warmUp();
}

// Phrases the recogniser already holds are kept unless evenIfHeld is set, which saves rebuilding
// the list on each key press.
void VoiceDesk::handPhrasesToRecogniser(bool evenIfHeld) {
    if (m_asr && m_engine && (evenIfHeld || !m_asr->hasHotwords()))
        m_asr->setHotwords(m_engine->recognitionPhrases());
}

void VoiceDesk::handPhrasesWhenRecogniserStarts() {
    if (!m_asr || !m_engine)
        return;
    // The recogniser may call this after the engine has gone. The QPointer turns null at that
    // point, and the call yields an empty list instead of reaching a deleted object.
    m_asr->setHotwordSource(
        [engine = QPointer<VoiceEngine>(m_engine)] { return engine ? engine->recognitionPhrases() : QStringList(); });
}

void VoiceDesk::warmUpRecognition() {
    if (!livesettings::flag(QStringLiteral("voice/enabled"), true))
        return;
    if (m_asr)
        m_asr->warmUp();
    // Follows the enabled check, so with voice switched off neither the recogniser nor the wake
    // word is started from here.
    if (m_wake)
        m_wake->applyPreferences();
}

} // namespace quorvane
