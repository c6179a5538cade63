// The hands-free wake word: gate, probes, matcher and cost; see WakeWord.h.
#include "voice/WakeWord.h"

#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "core/LiveSettings.h"
#include "core/PreferenceReaders.h"
#include "core/Logging.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "voice/AsrEngine.h"
#include "voice/VoiceCapture.h"

namespace quorvane {

namespace {

// A chunk is speech above this many times the room's floor, and never below the fixed level;
// the steady-room rise reads the same two, so a room it learns is one the gate then hears past.
constexpr double kSpeechOverFloor = 3.2;
// The fixed level governs while the learned floor is at or below 0.005625, since 3.2 times that is
// 0.018; a floor of 0.01 lifts the threshold to 0.032.
constexpr double kSpeechLevelFloor = 0.018;

// The static sits inside the function so that it is built on first use, whatever order static
// objects start in; returning a reference lets setIndicatorFactory() replace it.
WakeWord::IndicatorFactory& indicatorFactory() {
    static WakeWord::IndicatorFactory factory;
    return factory;
}

// Root mean square over 32-bit float samples: 0.3 and -0.4 give about 0.354. Bytes after the last
// whole float are ignored, and a chunk without one whole sample reads 0 instead of dividing by
// zero.
double chunkRms(const QByteArray& chunk) {
    const auto* s = reinterpret_cast<const float*>(chunk.constData());
    const qsizetype n = chunk.size() / qsizetype(sizeof(float));
    if (n <= 0)
        return 0;
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i)
        sum += double(s[i]) * double(s[i]);
    return std::sqrt(sum / double(n));
}

// Levenshtein distance in a single row: after pass i, row[j] is the cost of turning the first i
// letters of a into the first j of b. "diagonal" saves the previous pass's value before it is
// overwritten. "quorvine" against "quorvane" gives 1.
int editDistance(const QString& a, const QString& b) {
    QList<int> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a.at(i - 1) == b.at(j - 1) ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

} // namespace

// The MIC LIVE card's tooltip, in the desk's language: each count in the form its language gives
// it, the parts joined as one line.
QString WakeWordStats::summary() const {
    // The gate's share is its nanoseconds over the armed time in nanoseconds: 60,000,000 ns over
    // 60,000 ms is 0.1 percent. Too few chunks or no armed time give a progress text instead,
    // which also keeps zero out of the division.
    QStringList parts;
    if (chunks < 1)
        parts << tr_("Cost: not measured yet (no audio sampled)");
    else if (chunks < 100 || armedMs < 1)
        parts << tr_("Cost: still sampling (%1 of the %2 chunks a gate figure needs)").arg(chunks).arg(100);
    else
        parts << tr_("Gate %1% of armed wall time over %2 s (n=%3 chunks)")
                     .arg(numtext::number(double(gateNs) * 100.0 / (double(armedMs) * 1000000.0), 'f', 3))
                     .arg(armedMs / 1000)
                     .arg(chunks);
    // The mean divides by probesReturned, so this form needs at least one returned probe. Probes
    // that timed out or were cancelled count as sent but not as returned.
    if (probesReturned >= 1)
        parts << tr_("%1, %2 returned at %3 ms mean / %4 ms max, %5")
                     .arg(trCountArg("1 probe", "%1 probes", probesSent))
                     .arg(probesReturned)
                     .arg(probeMsTotal / probesReturned)
                     .arg(probeMsMax)
                     .arg(trCountArg("1 wake", "%1 wakes", wakes));
    else if (probesSent > 0)
        parts << trCountArg("1 probe sent, none returned yet", "%1 probes sent, none returned yet", probesSent);
    else
        parts << tr_("no probe has run (nothing reached the recognizer)");
    if (budgetRefused > 0)
        parts << trCountArg("1 candidate refused by the per-minute budget",
                            "%1 candidates refused by the per-minute budget", budgetRefused);
    if (dictationHeld > 0)
        parts << trCountArg("1 candidate refused while your own dictation was still decoding",
                            "%1 candidates refused while your own dictation was still decoding", dictationHeld);
    return parts.join(QStringLiteral("; ")) + QStringLiteral(". ") +
           tr_("Wall time inside the gate, not CPU; excludes the OS capture thread, which this cannot measure.");
}

WakeWord::WakeWord(AsrEngine* engine, QObject* parent) : QObject(parent), m_engine(engine) {
    m_probeTimeout = new QTimer(this);
    m_probeTimeout->setSingleShot(true);
    m_probeTimeout->setInterval(6000);
    // Giving up clears just the in-flight flag, so another probe may start. m_probeClaimed stays
    // set, which is how consumeProbeFinal() still recognises the late transcript and keeps it from
    // being taken for a command.
    connect(m_probeTimeout, &QTimer::timeout, this, [this] {
        if (!m_probeInFlight)
            return;
        m_probeInFlight = false;
        logFormatted(LogLevel::Warn, "WakeWord: probe timed out with no transcript — it stays claimed and will be "
                                     "discarded if it arrives");
    });
    m_handoffTimer = new QTimer(this);
    m_handoffTimer->setSingleShot(true);
    m_handoffTimer->setInterval(25000);
    // The fallback after a wake: if nobody calls resumeAfterHandoff(), it runs by itself after 25
    // seconds and listening can come back.
    connect(m_handoffTimer, &QTimer::timeout, this, &WakeWord::resumeAfterHandoff);
    m_costTimer = new QTimer(this);
    m_costTimer->setInterval(30000);
    connect(m_costTimer, &QTimer::timeout, this, &WakeWord::reportCost);
    if (m_engine) {
        // tryProbe() takes a current id that differs from the settled one for dictation still
        // decoding. Starting from the engine's present id keeps utterances older than this object
        // from holding probes back.
        m_settledUtteranceId = m_engine->utteranceId();
        const auto settle = [this] { m_settledUtteranceId = m_engine->utteranceId(); };
        connect(m_engine, &AsrEngine::finalTranscript, this, settle);
        connect(m_engine, &AsrEngine::failed, this, settle);
        // The first utterance to begin after a wake is taken as its command. m_startingProbe
        // leaves out the listener's own probes, and clearing the pending flag stops later
        // utterances from being claimed too.
        connect(m_engine, &AsrEngine::utteranceBegan, this, [this](quint32 id) {
            if (m_startingProbe || !m_wakePending)
                return;
            m_wokeUtteranceId = id;
            m_wakePending = false;
        });
        // The id is kept with the time so that tryProbe() can tell whether the utterance that
        // ended is still the current one, and how long ago it ended.
        connect(m_engine, &AsrEngine::utteranceEnded, this, [this](quint32 id) {
            m_endedUtteranceId = id;
            m_endedAtMs = now();
        });
    }
}

WakeWord::~WakeWord() {
    disarm();
    // The indicator is a plain object without a Qt parent, so it is deleted by hand, after
    // disarm() has used it to hide the card.
    delete m_indicator;
}

void WakeWord::setIndicatorFactory(IndicatorFactory factory) { indicatorFactory() = std::move(factory); }

void WakeWord::setAnchor(QWidget* anchor) { m_anchor = anchor; }

// Every time read here is a wait (a dictation's settling, the probes' spacing and per-minute
// budget), so it is the steady clock: set back an hour, the wall clock would keep hands-free deaf
// for that hour.
qint64 WakeWord::now() const { return m_clock(); }

bool WakeWord::enabledInSettings() {
    return livesettings::flag(QLatin1String(kWakeWordEnabledKey), false);
}

QStringList WakeWord::leadWords() {
    return {QStringLiteral("hey"),  QStringLiteral("hay"), QStringLiteral("ok"),
            QStringLiteral("okay"), QStringLiteral("hi"),  QStringLiteral("yo")};
}

QStringList WakeWord::acceptedNameForms() {
    return {QStringLiteral("quorvane"),  QStringLiteral("quorvanne"), QStringLiteral("quorvan"),
            QStringLiteral("corvane"),   QStringLiteral("corvanne"),  QStringLiteral("quorvin"),
            QStringLiteral("korvane"),   QStringLiteral("quorevane"), QStringLiteral("quorevan"),
            QStringLiteral("quoravane"), QStringLiteral("quorvanee")};
}

// Digits and punctuation vanish without leaving a gap, and runs of white space become one space:
// "Hey, Quorvane!" becomes "hey quorvane", but "hey-quorvane" becomes the single word
// "heyquorvane". The lead words and name forms must therefore be lower-case letters.
QString WakeWord::normalizeForMatch(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool asciiLetter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        if (asciiLetter || (u > 127 && c.isLetter())) {
            out += c.toLower();
            continue;
        }
        const bool space = u == u'\t' || u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r' || u == u' ' ||
                           u == 0x85 || u == 0xA0 || (u > 127 && c.isSpace());
        if (space && !out.isEmpty() && !out.endsWith(QLatin1Char(' ')))
            out += QLatin1Char(' ');
    }
    return out.trimmed();
}

bool WakeWord::matchesWakePhrase(const QString& transcript, QString* matchedForm) {
    const QStringList words = normalizeForMatch(transcript).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2 || words.size() > 4 || !leadWords().contains(words.first()))
        return false;
    // The words after the lead are joined, so a name the recogniser split still matches exactly:
    // "ok quor vane" yields "quorvane". The lower limit of 6 is one letter less than the shortest
    // accepted form.
    const QString name = words.mid(1).join(QString());
    if (name.size() < 6 || name.size() > 14)
        return false;
    const QStringList forms = acceptedNameForms();
    QString hit;
    if (forms.contains(name))
        hit = name;
    // A near spelling is the recogniser's for the one word it heard ("quorvine"); words it heard
    // apart that only run together near a form ("core vane") are ordinary speech.
    for (qsizetype i = 0; hit.isEmpty() && words.size() == 2 && i < forms.size(); ++i)
        if (std::abs(forms[i].size() - name.size()) <= 1 && editDistance(forms[i], name) <= 1)
            hit = forms[i];
    if (hit.isEmpty())
        return false;
    if (matchedForm)
        *matchedForm = hit;
    return true;
}

// Reports the first obstacle it meets: no engine, voice switched off, another recogniser chosen.
// With none of these, the engine itself gives the answer and fills in the reason. A null reason is
// allowed.
bool WakeWord::available(QString* reason) const {
    QString why;
    QSettings s;
    if (!m_engine)
        why = QStringLiteral("the local recognizer is not wired up");
    else if (!prefs::storedFlag(s.value(QStringLiteral("voice/enabled")), true))
        why = QStringLiteral("voice commands are turned off");
    else if (s.value(QStringLiteral("voice/engine"), QStringLiteral("local")).toString() != QLatin1String("local"))
        why = QStringLiteral("hands-free needs the local free-speech recognizer (Settings > Voice > Recognition)");
    else
        return m_engine->available(reason);
    if (reason)
        *reason = why;
    return false;
}

// Brings the listener in line with the settings and may be called repeatedly: arm() returns at
// once when already listening, and it makes the suspension and ladder checks itself, so callers
// need not.
void WakeWord::applyPreferences() {
    if (!enabledInSettings()) {
        disarm();
        return;
    }
    QString why;
    if (available(&why)) {
        arm();
        return;
    }
    disarm();
    logFormatted(LogLevel::Info, "WakeWord: opted in but unavailable — {}", why.toStdString());
    emit unavailable(why);
}

// Drops the buffered audio and the open segment. The noise floor, the room window and the quiet
// counters are left alone here; openGate() resets those.
void WakeWord::resetGate() {
    m_history.clear();
    m_historyMs.clear();
    m_historyTotalMs = 0;
    m_inSpeech = false;
    m_segmentMs = 0;
    m_segmentChunks = 0;
}

// The refusals come before the capture is created or opened, so a refused call does not touch the
// microphone. A gate that is armed without a live microphone does not count as listening and goes
// on to open one.
bool WakeWord::arm() {
    if (m_armed && m_micLive)
        return true;
    if (!enabledInSettings())
        return false;
    if (m_ladderArmed) {
        logFormatted(LogLevel::Info, "WakeWord: not arming — a live ladder is ARMED (hold the key instead)");
        return false;
    }
    if (m_suspended)
        return false;
    QString why;
    if (!available(&why)) {
        emit unavailable(why);
        return false;
    }
    if (!m_capture) {
        m_capture = new VoiceCapture(this);
        connect(m_capture, &VoiceCapture::pcmChunk, this, &WakeWord::onChunk);
        connect(m_capture, &VoiceCapture::error, this, &WakeWord::onCaptureError);
    }
    // The comma expression makes the synthetic start count as success, whatever the capture does.
    const bool started = m_syntheticCapture ? (m_capture->startSyntheticForTest(), true) : m_capture->start();
    if (!started) {
        const QString text = QStringLiteral("the microphone could not be opened");
        logFormatted(LogLevel::Warn, "WakeWord: {}", text.toStdString());
        emit unavailable(text);
        return false;
    }
    // The gate opens after the capture has started, so a failed start neither arms it nor shows
    // the card.
    openGate();
    setMicLive(true);
    m_costTimer->start();
    logFormatted(LogLevel::Info, "WakeWord: armed — local always-listening for \"{}\" (audio stays on this machine)",
                 phraseDisplay().toStdString());
    return true;
}

void WakeWord::armGateForTest() { openGate(); }

// Armed with a fresh gate: at arm time the gate counts as having had 260 ms of quiet.
void WakeWord::openGate() {
    m_armed = true;
    resetGate();
    m_noiseFloor = 0;
    m_roomLevels.clear();
    m_roomMs.clear();
    m_roomTotalMs = 0;
    m_trailingQuietMs = 0;
    // Exactly the quiet that the onset test in onChunk() asks for, so a phrase spoken straight
    // after arming still qualifies.
    m_quietBeforeMs = 260;
    m_disqualified = false;
    m_armedClock.start();
}

// Nothing is withdrawn from the recogniser. With the in-flight flag cleared and the claim kept,
// consumeProbeFinal() swallows the transcript without matching it, so a cancelled probe cannot
// wake anything.
void WakeWord::cancelProbe() {
    if (!m_probeInFlight)
        return;
    m_probeInFlight = false;
    m_probeTimeout->stop();
    logFormatted(LogLevel::Info,
                 "WakeWord: probe cancelled — its transcript is still claimed and will be discarded on arrival");
}

void WakeWord::disarm() {
    // Remembered first, because m_armed is cleared below and the cost line is logged just for a
    // listener that was armed.
    const bool wasArmed = m_armed;
    if (m_capture)
        m_capture->stop();
    cancelProbe();
    // The running period is added to the total before the clock is invalidated. With m_armed
    // cleared afterwards, statsWithArmedPeriod() does not count it a second time.
    if (m_armed && m_armedClock.isValid())
        m_stats.armedMs += m_armedClock.elapsed();
    m_armedClock.invalidate();
    m_armed = false;
    m_costTimer->stop();
    resetGate();
    m_holdLogged = false;
    setMicLive(false);
    if (wasArmed)
        logCostIfChanged();
}

void WakeWord::setSuspended(bool suspended) {
    if (suspended == m_suspended)
        return;
    m_suspended = suspended;
    if (suspended) {
        cancelProbe();
        disarm();
    } else {
        // Resuming goes through the settings and arm(), so a switch turned off meanwhile, or a
        // ladder still armed, keeps the microphone closed.
        applyPreferences();
    }
}

void WakeWord::setLadderArmed(bool armed) {
    if (armed == m_ladderArmed)
        return;
    m_ladderArmed = armed;
    if (!armed) {
        applyPreferences();
        return;
    }
    if (m_armed)
        logFormatted(LogLevel::Info, "WakeWord: ladder ARMED — hands-free off, the ship needs a held key while your "
                                     "hands are on the ladder");
    disarm();
}

void WakeWord::resumeAfterHandoff() {
    // Stopped first, so that the fallback does not fire later, in the middle of another hand-off.
    m_handoffTimer->stop();
    // The command capture has ended: a wake whose capture began no utterance leaves nothing woke.
    m_wakePending = false;
    applyPreferences();
}

// Zero is what m_wokeUtteranceId holds while no command is known, so id 0 must be ruled out or it
// would match that empty state.
bool WakeWord::wokeUtterance(quint32 utteranceId) const { return utteranceId != 0 && utteranceId == m_wokeUtteranceId; }

bool WakeWord::woke() const { return m_wakePending || (m_engine && wokeUtterance(m_engine->utteranceId())); }

void WakeWord::setMicLive(bool live) {
    // Only a change gets past here, so micLiveChanged is not repeated when disarm() runs on a
    // listener that is already off.
    if (live == m_micLive)
        return;
    m_micLive = live;
    if (live) {
        // The card is built the first time the microphone goes live and then reused. Without a
        // factory, or when it returns null, the next change to live tries again.
        if (!m_indicator && indicatorFactory()) {
            m_indicator = indicatorFactory()();
            if (m_indicator) {
                m_indicator->setPhrase(phraseDisplay());
                m_indicator->onKill = [this] {
                    // The setting is switched off before disarming, so a later applyPreferences()
                    // does not open the microphone again.
                    QSettings().setValue(QLatin1String(kWakeWordEnabledKey), false);
                    disarm();
                    logFormatted(LogLevel::Info, "WakeWord: stopped from the MIC LIVE indicator");
                };
            }
        }
        if (m_indicator) {
            m_indicator->setSummary(m_stats.summary());
            m_indicator->showOver(m_anchor.data());
        }
    } else if (m_indicator) {
        m_indicator->hideIndicator();
    }
    emit micLiveChanged(live);
}

void WakeWord::onChunk(const QByteArray& chunk) {
    // Chunks under 64 bytes would count as 0 ms below and add audio without adding time.
    if (chunk.isEmpty() || !m_armed || chunk.size() < 64)
        return;
    QElapsedTimer gate;
    gate.start();
    const double r = chunkRms(chunk);
    // 64 bytes are 16 float samples, taken as one millisecond, which means 16 kHz mono: a
    // 6400-byte chunk is 100 ms.
    const int d = int(chunk.size() / 64);
    // Runs before the speech test, so the chunk that completes a steady window is already judged
    // against the raised floor.
    followSteadyRoom(float(r), d);
    m_history.append(chunk);
    m_historyMs.append(d);
    m_historyTotalMs += d;
    // 2600 ms leaves room for a full segment of 1900 ms and about 300 ms of lead-in. The newest
    // chunk is kept even if it is longer than the limit.
    while (m_historyTotalMs > 2600 && m_history.size() >= 2) {
        m_historyTotalMs -= m_historyMs.takeFirst();
        m_history.removeFirst();
    }
    // Trimming may have removed chunks the segment counted, so the count is capped at what the
    // history still holds before this chunk is added; startProbe() clamps the start index as well.
    const int h = std::min(m_segmentChunks, int(m_history.size()));
    const bool speech = r > std::max(kSpeechOverFloor * double(m_noiseFloor), kSpeechLevelFloor);
    int candidate = 0;
    bool judge = false;
    if (speech && m_inSpeech) {
        m_segmentMs += d;
        m_segmentChunks = h + 1;
        m_trailingQuietMs = 0;
        judge = true;
    } else if (speech) {
        m_inSpeech = true;
        m_disqualified = m_quietBeforeMs < 260;
        m_segmentMs = d;
        m_trailingQuietMs = 0;
        int taken = 0, takenMs = 0;
        // Up to about 300 ms of audio before the onset joins the segment, so a soft first sound
        // below the threshold still reaches the recogniser. The search starts at size - 2 because
        // the current chunk is already in the history; with 100 ms chunks it takes three.
        for (qsizetype i = m_history.size() - 2; i >= 0 && takenMs < 300; --i) {
            takenMs += m_historyMs.at(i);
            ++taken;
        }
        m_segmentChunks = 1 + taken;
        m_quietBeforeMs = 0;
    } else {
        // The first quiet chunk sets the floor outright; later ones move it 5 percent of the way,
        // so 0.004 followed by a chunk at 0.006 becomes 0.0041. Speech is left out, or a long
        // sentence would raise the threshold against itself.
        m_noiseFloor = m_noiseFloor <= 0 ? float(r) : m_noiseFloor + 0.05f * (float(r) - m_noiseFloor);
        if (m_inSpeech) {
            m_segmentMs += d;
            m_segmentChunks = h + 1;
            m_trailingQuietMs += d;
            judge = true;
        } else {
            // The cap keeps the counter from overflowing during hours of silence; the onset test
            // needs no more than 260.
            m_quietBeforeMs = std::min(m_quietBeforeMs + d, 1048576);
        }
    }
    if (judge) {
        // m_segmentMs includes the quiet tail. With 100 ms chunks, 1600 ms of speech plus a 300 ms
        // tail is 1900 and passes, while 1700 plus 300 is 2000 and is rejected.
        if (!m_disqualified && m_segmentMs > 1900)
            m_disqualified = true;
        // Shorter pauses stay inside the burst, so the gap between two words does not split the
        // phrase. With 100 ms chunks, 600 ms of speech ends on the third quiet chunk, leaving
        // voiced = 900 - 300 = 600, a candidate.
        if (m_trailingQuietMs >= 280) {
            const int voiced = m_segmentMs - m_trailingQuietMs;
            if (voiced >= 320 && voiced <= 1900 && !m_disqualified)
                candidate = m_segmentChunks;
            m_inSpeech = false;
            // The tail that closed this burst also counts as the quiet before the next one.
            m_quietBeforeMs = m_trailingQuietMs;
            m_segmentChunks = 0;
            m_trailingQuietMs = 0;
            m_segmentMs = 0;
            m_disqualified = false;
        }
    }
    ++m_stats.chunks;
    // The time is taken before tryProbe(), so the cost figure covers the gate alone and not the
    // recogniser.
    m_stats.gateNs += gate.nsecsElapsed();
    if (candidate > 0)
        tryProbe(candidate);
}

// The floor otherwise learns only from chunks the gate took for quiet. A room that is louder than
// the fixed threshold from the moment the listener arms (a trading floor, a fan beside the mic)
// gives it none: every chunk sounds like speech, no burst ever ends and the name is never probed.
// Three seconds in which no chunk stands out from the quietest by the speech margin are no voice
// (speech swings far wider within a breath) but the room itself: the floor rises to their level.
// Only a room loud enough to lift the threshold counts, so a quiet room's gate is unchanged.
void WakeWord::followSteadyRoom(float r, int ms) {
    constexpr int kSteadyRoomMs = 3000;
    m_roomLevels.append(r);
    m_roomMs.append(ms);
    m_roomTotalMs += ms;
    // The oldest chunk goes only while the rest still cover three seconds, so once filled the
    // window does not fall below that length.
    while (m_roomMs.size() >= 2 && m_roomTotalMs - m_roomMs.first() >= kSteadyRoomMs) {
        m_roomTotalMs -= m_roomMs.takeFirst();
        m_roomLevels.removeFirst();
    }
    if (m_roomTotalMs < kSteadyRoomMs)
        return;
    float lo = m_roomLevels.first(), hi = lo;
    double weighted = 0;
    for (qsizetype i = 0; i < m_roomLevels.size(); ++i) {
        lo = std::min(lo, m_roomLevels.at(i));
        hi = std::max(hi, m_roomLevels.at(i));
        weighted += double(m_roomLevels.at(i)) * m_roomMs.at(i);
    }
    // Weighted by duration, so that chunks of unequal length count by the time they cover.
    const double level = weighted / m_roomTotalMs;
    // The mean is at least lo, so a loudest chunk within 3.2 times lo also lies within 3.2 times
    // the new floor and the whole window then reads as quiet. A steady 0.03 puts the threshold at
    // 0.096. The last test means this step can raise the floor but not lower it.
    if (lo > 0 && hi <= float(kSpeechOverFloor) * lo && kSpeechOverFloor * level > kSpeechLevelFloor &&
        level > m_noiseFloor)
        m_noiseFloor = float(level);
}

void WakeWord::tryProbe(int chunks) {
    if (!m_armed || m_suspended || m_probeInFlight || !m_engine)
        return;
    const quint32 current = m_engine->utteranceId();
    // A probe that timed out or was cancelled may still be the engine's current utterance. It is
    // not the trader's speech, so it does not hold back the next probe.
    const bool ownProbe = m_probeClaimed && current == m_probeUtteranceId;
    if (current != m_settledUtteranceId && !ownProbe) {
        // An utterance of the trader's that ended and never came back (the recogniser need not
        // answer every one) must not keep hands-free deaf for the rest of the session.
        const bool lost =
            !m_engine->inUtterance() && m_endedUtteranceId == current && now() - m_endedAtMs >= kDictationSettleMs;
        if (!lost) {
            ++m_stats.dictationHeld;
            if (!m_holdLogged) {
                m_holdLogged = true;
                logFormatted(LogLevel::Info, "WakeWord: holding probes — your own dictation is still decoding");
            }
            return;
        }
        logFormatted(LogLevel::Info, "WakeWord: utterance {} never came back — probing again", current);
        // Marked as settled so that the following candidates pass without waiting again.
        m_settledUtteranceId = current;
    }
    m_holdLogged = false;
    const qint64 at = now();
    // A zero start time means that no probe has run yet. A candidate inside the 1.2 s spacing is
    // dropped, not queued, and is not counted as refused.
    if (m_lastProbeStartMs != 0 && at - m_lastProbeStartMs < 1200)
        return;
    // The start is recorded only once the recogniser has accepted it, so a refused probe uses up
    // neither the spacing nor the budget.
    if (budgetAllows() && startProbe(chunks)) {
        m_lastProbeStartMs = at;
        m_probeStarts.append(at);
    }
}

bool WakeWord::budgetAllows() {
    const qint64 at = now();
    // A sliding minute: with ten starts still listed, the next probe must wait until the oldest is
    // more than 60,000 ms old. Refusals are not listed and do not prolong the wait.
    while (!m_probeStarts.isEmpty() && at - m_probeStarts.first() > 60000)
        m_probeStarts.removeFirst();
    if (m_probeStarts.size() < wakeword::kMaxProbesPerMin)
        return true;
    ++m_stats.budgetRefused;
    logFormatted(LogLevel::Info, "WakeWord: probe refused — budget of {}/min reached (blocks={})",
                 wakeword::kMaxProbesPerMin, m_stats.budgetRefused);
    return false;
}

bool WakeWord::startProbe(int chunks) {
    if (!m_engine || chunks < 1 || m_probeInFlight || m_history.isEmpty())
        return false;
    // Raised around beginUtterance() so that an utteranceBegan signal sent from inside that call
    // is not mistaken for the command of a pending wake.
    m_startingProbe = true;
    const bool begun = m_engine->beginUtterance();
    m_startingProbe = false;
    if (!begun) {
        logFormatted(LogLevel::Info, "WakeWord: recognizer refused the probe — leaving hands-free armed, gate only");
        return false;
    }
    // The id and the claim are set before any audio is pushed or the utterance ended, so the
    // transcript finds its owner however soon it arrives.
    m_probeUtteranceId = m_engine->utteranceId();
    m_probeInFlight = true;
    m_probeClaimed = true;
    m_probeClock.start();
    ++m_stats.probesSent;
    for (qsizetype i = std::max<qsizetype>(0, m_history.size() - chunks); i < m_history.size(); ++i)
        m_engine->pushPcm(m_history.at(i));
    m_engine->endUtterance();
    m_probeTimeout->start();
    // The audio has been handed over; emptying the history keeps the lead-in of the next burst
    // from sending it again.
    m_history.clear();
    m_historyMs.clear();
    m_historyTotalMs = 0;
    return true;
}

void WakeWord::setProbeTimeoutForTest(int ms) {
    m_probeTimeout->setInterval(ms);
}

bool WakeWord::ownsCurrentUtterance() const {
    return m_probeClaimed && m_engine && m_engine->utteranceId() == m_probeUtteranceId;
}

bool WakeWord::consumeProbeFinal(const QString& text) {
    if (!m_probeClaimed)
        return false;
    // The engine has moved on to another utterance, so this text is not the probe's. The claim is
    // dropped and false lets the caller treat it as ordinary speech.
    if (!m_engine || m_engine->utteranceId() != m_probeUtteranceId) {
        m_probeInFlight = false;
        m_probeClaimed = false;
        return false;
    }
    const bool inFlight = m_probeInFlight;
    m_probeInFlight = false;
    m_probeClaimed = false;
    m_probeTimeout->stop();
    // A late transcript is still consumed, but it is neither matched nor entered in the timing
    // figures.
    if (!inFlight) {
        logFormatted(LogLevel::Info, "WakeWord: discarded a cancelled probe's transcript");
        return true;
    }
    const qint64 t = m_probeClock.isValid() ? m_probeClock.elapsed() : 0;
    ++m_stats.probesReturned;
    m_stats.probeMsTotal += t;
    m_stats.probeMsMax = std::max(m_stats.probeMsMax, t);
    QString form;
    if (matchesWakePhrase(text, &form)) {
        ++m_stats.wakes;
        logFormatted(LogLevel::Info, "WakeWord: heard \"{}\" ({} ms) — opening the ear", form.toStdString(), t);
        m_wakePending = true;
        m_wokeUtteranceId = 0;
        // The listener's capture is stopped before the wake is announced, so the command capture
        // finds the microphone released. The pending flag set above survives this call.
        disarm();
        m_handoffTimer->start();
        // Put off to the next pass of the event loop, so that the code delivering this transcript
        // has returned before a new capture begins.
        QTimer::singleShot(0, this, [this] { emit wakeDetected(); });
    } else {
        logFormatted(LogLevel::Info, "WakeWord: probe did not match ({} ms)", t);
    }
    return true;
}

void WakeWord::onCaptureError(const QString& text) {
    logFormatted(LogLevel::Warn, "WakeWord: capture error — {}", text.toStdString());
    disarm();
    emit unavailable(text);
}

// Works on a copy, so repeated reports during one armed period do not add its time to the running
// total.
WakeWordStats WakeWord::statsWithArmedPeriod() const {
    WakeWordStats s = m_stats;
    if (m_armed && m_armedClock.isValid())
        s.armedMs += m_armedClock.elapsed();
    return s;
}

void WakeWord::reportCost() {
    if (m_indicator)
        m_indicator->setSummary(statsWithArmedPeriod().summary());
    logCostIfChanged();
}

void WakeWord::logCostIfChanged() {
    // Chunk count and gate time are not compared, so a listener that merely sits in a quiet room
    // does not write a log line every 30 seconds.
    if (m_stats.probesSent == m_loggedSent && m_stats.wakes == m_loggedWakes &&
        m_stats.budgetRefused == m_loggedBudget && m_stats.dictationHeld == m_loggedHeld)
        return;
    m_loggedSent = m_stats.probesSent;
    m_loggedWakes = m_stats.wakes;
    m_loggedBudget = m_stats.budgetRefused;
    m_loggedHeld = m_stats.dictationHeld;
    logFormatted(LogLevel::Info, "WakeWord: {}", statsWithArmedPeriod().summary().toStdString());
}

} // namespace quorvane
