/*
 * Turns requests for spoken lines into one voice saying one line at a time. A request carries a
 * function that makes its text, called only when the line's turn comes, so a waiting line can be
 * replaced by a newer one. Urgent trade lines, ship lines and the lower tiers wait in separate
 * places; a single-shot timer runs the pump, which picks at most one line per pass and hands it to
 * dispatch. Dispatch lowers the other sounds, translates the text and starts the voice, whose
 * finished signal restores the sounds and runs the pump again. Timestamps of earlier lines set the
 * pauses between them.
 */
#include "voice/SquawkEngine.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "core/LiveSettings.h"
#include "core/PreferenceReaders.h"
#include "core/Logging.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "voice/ConcatTtsVoice.h"
#include "voice/NeuralTtsVoice.h"
#include "voice/SoundEngine.h"
#include "voice/TtsVoice.h"
#include "voice/VoiceModelSync.h"
#include "voice/desknumbers.h"
#include "voice/spokentemplates.h"

namespace quorvane {

namespace {

SquawkEngine* g_squawk = nullptr;
// The engine whose mute hook is installed, which is the one constructed last. The destructor
// compares against it, so an older engine going away does not remove a newer one's hook.
SquawkEngine* g_hookOwner = nullptr;

// Per-kind cool-downs of the lower tiers; the trade kinds have none.
constexpr double kCooldownMs[9] = {1500, 4000, 3000, 5000, 1500, 4000, 0, 4000, 6000};

bool isTradeType(SquawkEngine::Type type) { return int(type) >= 0 && int(type) <= 3; }

} // namespace

SquawkEngine* SquawkEngine::instance() {
    if (!g_squawk) {
        g_squawk = new SquawkEngine;
        // Gone before the application object, so its timer and voice never outlive Qt.
        qAddPostRoutine([] {
            delete g_squawk;
            // Cleared so that a later call to instance() cannot return the deleted object.
            g_squawk = nullptr;
        });
    }
    return g_squawk;
}

std::function<void(const QString&)>& SquawkEngine::firstLineMarker() {
    static std::function<void(const QString&)> marker;
    return marker;
}

SquawkEngine::SquawkEngine(QObject* parent) : QObject(parent) {
    // -1 stands for "not spoken yet"; 0 would be a real reading, as the clock starts with the
    // engine.
    lastSpokenMs.fill(-1);
    clock.start();
    pumpTimer = new QTimer(this);
    pumpTimer->setSingleShot(true);
    connect(pumpTimer, &QTimer::timeout, this, [this] {
        pumpDueMs = -1;
        pump();
    });
    g_hookOwner = this;
    // The hook holds a bare pointer to this engine, which is why the destructor has to take it
    // out.
    TtsVoice::sound().onMutedChanged = [this](bool muted) {
        if (muted)
            hardStop();
    };
    modelSync = new VoiceModelSync(this);
    // The hosted model is fetched only for a helper that can run it: nothing downloads it unasked.
    if (VoiceModelSync::helperCanUseHostedModel() && NeuralTtsVoice::resolveModelDir().isEmpty())
        modelSync->start();
}

SquawkEngine::~SquawkEngine() {
    if (g_hookOwner == this) {
        TtsVoice::sound().onMutedChanged = nullptr;
        g_hookOwner = nullptr;
    }
    if (currentVoice)
        currentVoice->stop();
}

qint64 SquawkEngine::nowMs() const { return clockOverride ? clockOverride() : clock.elapsed(); }

double SquawkEngine::cooldownMs(Type type) {
    const int t = int(type);
    // The table starts at type 4, so type 5 reads entry 1 and gets 4000 ms. Any type outside the
    // range gets no cool-down.
    return (t >= 4 && t < kTypeCount) ? kCooldownMs[t - 4] : 0;
}

bool SquawkEngine::enabled() {
    ensureConfig();
    // Minimal mode silences the squawk without touching the stored switch, so the trader's choice
    // returns when the mode ends.
    if (minimalMode())
        return false;
    return enabledSetting;
}

void SquawkEngine::setEnabled(bool on) {
    QSettings().setValue(QStringLiteral("squawk/enabled"), on);
    reloadConfig();
}

void SquawkEngine::reloadConfig() {
    // False on the first load, so the hard stop at the end runs only when a loaded engine goes
    // from on to off.
    const bool wasEnabled = configLoaded && enabledSetting;
    QSettings& s = livesettings::writer();
    if (!prefs::storedFlag(s.value(QStringLiteral("squawk/voice_migrated_branded")), false)) {
        if (s.value(QStringLiteral("squawk/voice")).toString().toLower() == QLatin1String("neural")) {
            s.setValue(QStringLiteral("squawk/voice"), QStringLiteral("auto"));
            logFormatted(LogLevel::Info, "SquawkEngine: migrated stale squawk/voice=neural → auto (branded ship voice "
                                         "is now the default; re-pick neural in Settings to override)");
        }
        // Set whether or not a value was changed: the move happens once, and a neural voice picked
        // afterwards is kept.
        s.setValue(QStringLiteral("squawk/voice_migrated_branded"), true);
    }
    auto readInt = [&s](const char* key, int def, int lo, int hi) {
        return int(std::lround(prefs::storedFigureWithin(s.value(QLatin1String(key)), def, lo, hi)));
    };
    enabledSetting = prefs::storedFlag(s.value(QStringLiteral("squawk/enabled")), true);
    tierEnabled[0] = prefs::storedFlag(s.value(QStringLiteral("squawk/p0_enabled")), true);
    tierEnabled[1] = prefs::storedFlag(s.value(QStringLiteral("squawk/p1_enabled")), true);
    tierEnabled[2] = prefs::storedFlag(s.value(QStringLiteral("squawk/p2_enabled")), true);
    p1RateCapMs = readInt("squawk/p1_rate_cap_ms", 2500, 50, 60000);
    p1DebounceMs = readInt("squawk/p1_debounce_ms", 220, 0, 5000);
    p1MaxAgeMs = readInt("squawk/p1_max_age_ms", 10000, 1000, 120000);
    cooldownScale = prefs::storedFigureWithin(s.value(QStringLiteral("squawk/cooldown_scale")), 1.0, 0.0, 10.0);
    voiceRate = readInt("squawk/voice_rate", 0, -10, 10);
    voiceVolume = readInt("squawk/voice_volume", 85, 0, 100);
    QString choice = s.value(QStringLiteral("squawk/voice"), QStringLiteral("auto")).toString().toLower();
    // Anything other than the two forced names, a misspelt value included, counts as auto.
    if (choice != QLatin1String("sapi") && choice != QLatin1String("neural"))
        choice = QStringLiteral("auto");
    // Drops only a voice that voice() chose itself; one handed in through setVoice survives a
    // changed setting. The next line to be said builds the replacement.
    if (choice != voiceChoice && voiceAutoPicked && currentVoice)
        dropVoice();
    voiceChoice = choice;
    configLoaded = true;
    if (currentVoice)
        currentVoice->setMastering(voiceRate, voiceVolume);
    // The key-up click is looked up and measured by the first lower-tier line after a reload, not
    // here: this runs on the way to the first frame (the squawk chip asks whether the squawk is on),
    // and finding the cue makes the factory cues on a fresh profile. Forgetting it here still
    // measures a cue the trader replaced under the same name.
    clickCuePath.clear();
    clickCueShort = false;
    if (wasEnabled && !enabledSetting)
        hardStop();
}

void SquawkEngine::dropVoice() {
    endShipLine(speakingShipLine);
    if (currentVoice) {
        currentVoice->stop();
        // Deleted later, not now, because the call may have come from the voice itself and must be
        // able to return into it.
        currentVoice->deleteLater();
    }
    TtsVoice::sound().setSpeechDucked(false);
    currentVoice = nullptr;
    voiceAutoPicked = false;
}

// Builds the voice on first use and keeps it until dropVoice, so the cost of starting one falls on
// the first line and not on loading the settings.
TtsVoice* SquawkEngine::voice() {
    if (currentVoice)
        return currentVoice;
    ensureConfig();
    TtsVoice* v = nullptr;
    if (voiceChoice == QLatin1String("sapi")) {
        v = new SapiTtsVoice;
        logFormatted(LogLevel::Info, "SquawkEngine: voice = SAPI (forced)");
    } else if (voiceChoice == QLatin1String("neural")) {
        v = new NeuralTtsVoice;
        logFormatted(LogLevel::Info, "SquawkEngine: voice = neural (forced — no branded concat)");
    } else {
        v = new ConcatTtsVoice;
        logFormatted(LogLevel::Info, "SquawkEngine: voice = branded concat (pre-rendered clips; neural fallback)");
    }
    setVoice(v);
    // Must follow setVoice, which resets this flag for voices that come from outside.
    voiceAutoPicked = true;
    return v;
}

// The engine becomes the parent and so the owner of the voice. Passing null leaves none, and the
// next call to voice() then builds one from the setting.
void SquawkEngine::setVoice(TtsVoice* v) {
    if (currentVoice)
        dropVoice();
    currentVoice = v;
    voiceAutoPicked = false;
    if (v) {
        v->setParent(this);
        v->setMastering(voiceRate, voiceVolume);
        connect(v, &TtsVoice::speechFinished, this, &SquawkEngine::onSpeechFinished, Qt::UniqueConnection);
    }
}

// Shown to the trader (the voice settings, the voice toast): in the current language.
QString SquawkEngine::activeVoiceDescription() {
    // Describes the voice without creating one: an existing voice is told by its class, otherwise
    // the text says what the first callout would start.
    ensureConfig();
    if (TtsVoice* v = currentVoice) {
        if (qobject_cast<ConcatTtsVoice*>(v))
            return tr_("Ship voice — branded pre-rendered clips (neural fallback for off-vocab lines)");
        if (auto* n = qobject_cast<NeuralTtsVoice*>(v)) {
            if (n->disabledForSession())
                return tr_("Neural voice FAILED (%1) — callouts fall back to Windows SAPI")
                    .arg(shownReason(n->disabledReason()));
            return tr_("Neural — sherpa-onnx + en_US-libritts (helper process, in-mixer EQ)");
        }
        if (qobject_cast<SapiTtsVoice*>(v))
            return tr_("Windows SAPI");
        return tr_("Custom/test voice");
    }
    QString why;
    // A forced SAPI choice skips the look at the neural runtime, which has no bearing on it.
    const bool runtime = voiceChoice == QLatin1String("sapi") ? false : NeuralTtsVoice::runtimeAvailable(&why);
    if (voiceChoice == QLatin1String("sapi"))
        return tr_("Windows SAPI (forced; starts on first callout)");
    if (voiceChoice == QLatin1String("neural")) {
        if (runtime)
            return tr_("Neural — sherpa-onnx + en_US-libritts (forced; starts on first callout)");
        return tr_("Neural (forced) but unavailable: %1").arg(shownReason(why));
    }
    return tr_("Ship voice — branded pre-rendered clips (starts on first callout; neural fallback %1)")
        .arg(runtime ? tr_("ready") : tr_("unavailable: %1").arg(shownReason(why)));
}

int SquawkEngine::brandedVocabCount() const {
    if (auto* c = qobject_cast<ConcatTtsVoice*>(currentVoice.data()))
        return c->phraseCount();
    // -1 means the current voice is not the clip voice, which is different from a clip voice with
    // no phrases.
    return -1;
}

void SquawkEngine::submit(Type type, Tier tier, const QString& key, TextProvider provider) {
    ensureConfig();
    const int t = std::clamp(int(tier), 0, 2);
    // A line refused here is dropped, not kept for later: turning the sound back on does not bring
    // out old news.
    if (minimalMode() || !enabledSetting || !tierEnabled[t] || TtsVoice::sound().muted())
        return;
    if (t == P0) {
        if (isTradeType(type))
            submitTradeP0(type, key, std::move(provider));
        else
            dispatch(0, provider, type);
        return;
    }
    for (QueueItem& item : queue) {
        if (item.key == key && int(item.tier) == t) {
            // Only the text is new. The entry keeps its place and its first arrival time, so a
            // stream of updates can neither postpone the line for ever nor keep it from growing
            // too old. The same key in another tier is a separate entry.
            item.text = std::move(provider);
            schedulePump(p1DebounceMs);
            return;
        }
    }
    queue.append(QueueItem{type, Tier(t), key, std::move(provider), nowMs()});
    // The newcomer is already in the queue and can be the one to go: behind eight P1 lines a new
    // P2 line is removed at once.
    while (queue.size() > 8)
        queue.removeAt(overflowVictim());
    schedulePump(p1DebounceMs);
}

// The entry a full queue lets go: the oldest of its lowest tier. A storm of background lines
// (tape, narration, milestones) pushes out only its own kind, never an alert that still waits to
// be said; only a queue of alerts alone gives up its oldest alert.
qsizetype SquawkEngine::overflowVictim() const {
    // The first of the highest tier number: the queue is in arrival order.
    const auto lowest = std::max_element(queue.cbegin(), queue.cend(), [](const QueueItem& a, const QueueItem& b) {
        return int(a.tier) < int(b.tier);
    });
    return qsizetype(std::distance(queue.cbegin(), lowest));
}

// Holds a trade line for 300 ms so that quick updates become one callout. With a first request at
// 0 and an update at 200, the newer text is said at 300, since dueAtMs does not move. An entry
// left untouched for more than 400 ms is not rewritten; a new one is added.
void SquawkEngine::submitTradeP0(Type type, const QString& key, TextProvider provider) {
    const qint64 now = nowMs();
    for (PendingP0& p : pendingP0) {
        if (p.key == key && now - p.touchedAtMs <= 400) {
            p.type = type;
            p.text = std::move(provider);
            p.touchedAtMs = now;
            schedulePump(0);
            return;
        }
    }
    pendingP0.append(PendingP0{type, key, std::move(provider), now + 300, now});
    // At most four trade lines wait; beyond that the oldest gives way to fresher news.
    while (pendingP0.size() > 4)
        pendingP0.removeFirst();
    schedulePump(300);
}

// Keeps the earliest wake-up asked for. With the timer due in 2500 ms, a request for 220 re-arms
// it and one for 8000 is ignored. Waking too early does no harm, because the pump checks the times
// again.
void SquawkEngine::schedulePump(qint64 ms) {
    ms = std::max<qint64>(ms, 0);
    const qint64 now = nowMs();
    const qint64 remaining = pumpDueMs < 0 ? -1 : pumpDueMs - now;
    if (!pumpTimer->isActive() || remaining < 0 || ms < remaining) {
        pumpDueMs = now + ms;
        // Capped at one day so that the conversion to int cannot overflow.
        pumpTimer->start(int(std::min<qint64>(ms, 24 * 3600 * 1000)));
    }
}

qint64 SquawkEngine::pumpArmedInForTest() const {
    if (!pumpTimer->isActive() || pumpDueMs < 0)
        return -1;
    return std::max<qint64>(pumpDueMs - nowMs(), 0);
}

void SquawkEngine::pump() {
    pumpTimer->stop();
    pumpDueMs = -1;
    SoundEngine& sound = TtsVoice::sound();
    // Ship lines go ahead of all others and are held back by muting alone; the squawk's own switch
    // is not asked.
    if (!shipQuestion.text.isEmpty() || !shipSpeak.text.isEmpty()) {
        if (sound.muted()) {
            dropWaitingShipLines();
        } else {
            TtsVoice* v = voice();
            if (v && v->speaking()) {
                v->pollSpeechState();
                if (v->speaking()) {
                    // A fallback in case no finished signal arrives; normally onSpeechFinished
                    // brings the pump forward to 0.
                    schedulePump(8000);
                    return;
                }
            }
            WaitingShipLine& next = shipQuestion.text.isEmpty() ? shipSpeak : shipQuestion;
            // Text and serial are taken out before dispatch, so another pass cannot say the same
            // line again.
            const QString line = std::exchange(next.text, QString());
            quint64 serial = std::exchange(next.serial, 0);
            const int spokenBefore = linesSpoken;
            dispatch(0, [line] { return line; }, ShipSpeak);
            // Dispatch returns nothing, so the counter shows whether a voice took the line. The
            // serial is stored only afterwards, because dispatch first ends the ship line that was
            // being said.
            if (linesSpoken != spokenBefore)
                speakingShipLine = serial;
            else
                endShipLine(serial); // no voice took it
            if (!shipSpeak.text.isEmpty())
                schedulePump(0); // the line that waited behind the question, once the voice is free
            else if (!pendingP0.isEmpty())
                schedulePump(250);
            else if (!queue.isEmpty())
                schedulePump(p1RateCapMs);
            return;
        }
    }
    if (!pendingP0.isEmpty()) {
        if (!enabledSetting || sound.muted()) {
            pendingP0.clear();
        } else {
            // A trade line waits only for another trade line to finish. Speech of any other kind
            // does not hold it back.
            if (tradeLineSpeaking && currentVoice) {
                currentVoice->pollSpeechState();
                // Tested again because polling can end the line, and what runs on that signal may
                // drop the voice.
                if (currentVoice && currentVoice->speaking()) {
                    schedulePump(8000);
                    return;
                }
            }
            const qint64 now = nowMs();
            qint64 readyAt = pendingP0.first().dueAtMs;
            if (lastTradeFinishedMs >= 0)
                readyAt = std::max(readyAt, lastTradeFinishedMs + 250);
            if (now < readyAt) {
                schedulePump(readyAt - now);
                return;
            }
            const PendingP0 item = pendingP0.takeFirst();
            dispatch(0, item.text, item.type);
            if (!pendingP0.isEmpty())
                schedulePump(250);
            else if (!queue.isEmpty())
                schedulePump(p1RateCapMs);
            return;
        }
    }
    if (queue.isEmpty())
        return;
    if (!enabledSetting || sound.muted()) {
        queue.clear();
        return;
    }
    const qint64 now = nowMs();
    // Runs backwards so that a removal does not shift the entries still to be looked at.
    for (qsizetype i = queue.size() - 1; i >= 0; --i)
        if (now - queue.at(i).enqueuedAtMs > p1MaxAgeMs)
            queue.removeAt(i);
    if (queue.isEmpty())
        return;
    if (TtsVoice* v = voice(); v && v->speaking()) {
        v->pollSpeechState();
        if (currentVoice && currentVoice->speaking()) {
            schedulePump(8000);
            return;
        }
    }
    // One rate cap covers both lower tiers: with the last such line at 8000 and a cap of 2500,
    // nothing from either is said before 10500.
    const qint64 rateReady = lastNonP0SpokenMs < 0 ? now : lastNonP0SpokenMs + p1RateCapMs;
    auto choose = [&](Tier tier, qint64* readyOut) {
        qsizetype best = -1;
        qint64 bestReady = 0;
        for (qsizetype i = 0; i < queue.size(); ++i) {
            const QueueItem& item = queue.at(i);
            if (item.tier != tier)
                continue;
            const qint64 last = lastSpokenMs[size_t(item.type)];
            const qint64 typeReady =
                last < 0 ? now : last + qint64(std::trunc(cooldownMs(item.type) * cooldownScale));
            // The latest of the three limits wins. Arrived at 9900 with a debounce of 220 gives
            // 10120, the rate cap gives 10500, and a 4000 ms cool-down after 8000 gives 12000, so
            // the line waits until 12000. Equal times go to the earlier arrival.
            const qint64 readyAt = std::max({item.enqueuedAtMs + p1DebounceMs, rateReady, typeReady});
            if (best < 0 || readyAt < bestReady ||
                (readyAt == bestReady && item.enqueuedAtMs < queue.at(best).enqueuedAtMs)) {
                best = i;
                bestReady = readyAt;
            }
        }
        *readyOut = bestReady;
        return best;
    };
    qint64 readyAt = 0;
    // P2 is looked at only when no P1 is waiting at all. A P1 line still in its cool-down
    // therefore holds back a P2 line that is ready.
    qsizetype chosen = choose(P1, &readyAt);
    if (chosen < 0)
        chosen = choose(P2, &readyAt);
    if (chosen < 0)
        return;
    if (readyAt > now) {
        schedulePump(readyAt - now);
        return;
    }
    const QueueItem item = queue.takeAt(chosen);
    dispatch(int(item.tier), item.text, item.type);
    if (!queue.isEmpty())
        schedulePump(p1RateCapMs);
}

void SquawkEngine::dispatch(int tier, const TextProvider& provider, Type type) {
    TtsVoice* v = voice();
    if (!v || !v->available())
        return;
    // Cleared before the text is made, so that a memo left from an earlier line is not filed under
    // this one. It is stored only once the voice has accepted the line.
    memoPending = false;
    if (!provider)
        return;
    // The line is composed and said with the voice's own rows, not a widget's of the same English.
    const SpokenLookup voiceRows;
    const QString text = provider();
    // An empty text means there is no longer anything to say; it leaves the other sounds and all
    // timestamps alone.
    if (text.isEmpty())
        return;
    SoundEngine& sound = TtsVoice::sound();
    // Lowered before the voice starts, so its first word is not covered. A refusal undoes this
    // below; otherwise onSpeechFinished does.
    sound.setSpeechDucked(true);
    if (tier == P1 || tier == P2) {
        const QString cue = sound.cueFilePath(SoundEngine::UiClick);
        // The file is measured only when its path differs from the last one, so not every line
        // decodes it again.
        if (cue != clickCuePath) {
            clickCuePath = cue;
            // Only a cue of at most 80 ms passes as a key-up click; a longer one would run into
            // the words.
            clickCueShort = !cue.isEmpty() && SoundEngine::fileDurationSecs(cue) <= 0.08;
        }
        if (clickCueShort) {
            ++clicksPlayed;
            sound.play(SoundEngine::UiClick);
        }
    }
    // A voice that reads text hears the numbers in the desk language's words; the clip voice
    // says digits with number clips of its own.
    bool inDesk = true;
    QString said = translateLineForDesk(text, &inDesk);
    // A sentence that opened with a figure now opens with its word, which takes the capital.
    if (inDesk && !v->readsDigits() && !spokentemplates::readsAsEnglish(said))
        said = spokentemplates::capitalizeSentences(desknumbers::spellNumbers(said, currentLocale()));
    // A refused line is not put back in any queue, but it leaves the rate cap and cool-downs as
    // they were.
    if (!v->speak(said, tier)) {
        sound.setSpeechDucked(false);
        memoPending = false;
        return;
    }
    if (!firstLineMarked) {
        firstLineMarked = true;
        if (auto& marker = firstLineMarker())
            marker(text.left(80));
    }
    if (memoPending) {
        handleMemos.insert(pendingMemoKey, pendingMemo);
        memoPending = false;
    }
    // The voice says one line at a time: a ship line it was saying is over.
    endShipLine(speakingShipLine);
    ++linesSpoken;
    lastLine = text;
    lastTier = tier;
    const qint64 now = nowMs();
    lastLineAtMs = now;
    if (tier == P1 || tier == P2) {
        // Only the lower tiers move the shared rate cap, so a burst of trade lines does not delay
        // them through it.
        lastNonP0SpokenMs = now;
        lastSpokenMs[size_t(type)] = now;
    } else {
        if (isTradeType(type))
            tradeLineSpeaking = true;
        // An urgent line of a lower kind still starts that kind's cool-down.
        lastSpokenMs[size_t(type)] = now;
    }
}

// The waiting lines and the trade flag are cleared before the voice is stopped, so a finished
// signal sent during the stop finds nothing to say and records no trade line as completed.
void SquawkEngine::hardStop() {
    queue.clear();
    pendingP0.clear();
    tradeLineSpeaking = false;
    dropWaitingShipLines();
    endShipLine(speakingShipLine);
    pumpTimer->stop();
    pumpDueMs = -1;
    if (currentVoice)
        currentVoice->stop();
    TtsVoice::sound().speechVoiceStop();
    TtsVoice::sound().setSpeechDucked(false);
}

void SquawkEngine::dropWaitingShipLines() {
    for (WaitingShipLine* waiting : {&shipQuestion, &shipSpeak}) {
        waiting->text.clear();
        // Whoever waits for the serial is told that the line is over, even though it was not said.
        endShipLine(waiting->serial);
    }
}

void SquawkEngine::endShipLine(quint64& line) {
    // The serial is zeroed before the signal goes out, so a receiver that calls back in cannot
    // have the same line ended twice. Zero means no line.
    if (const quint64 ended = std::exchange(line, 0))
        emit shipLineEnded(ended);
}

void SquawkEngine::onSpeechFinished() {
    endShipLine(speakingShipLine);
    if (tradeLineSpeaking) {
        tradeLineSpeaking = false;
        // Starts the 250 ms pause that the pump keeps before the next trade line.
        lastTradeFinishedMs = nowMs();
    }
    TtsVoice::sound().setSpeechDucked(false);
    schedulePump(0);
}

bool SquawkEngine::handleMemoForTest(const QString& symbol, HandleMemo* out) const {
    // Memos are looked up in upper case, so the caller may pass any case. When nothing is found,
    // out is left untouched.
    const auto it = handleMemos.constFind(symbol.toUpper());
    if (it == handleMemos.constEnd())
        return false;
    if (out)
        *out = *it;
    return true;
}

} // namespace quorvane
