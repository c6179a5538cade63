/*
 * Speaks text through a separate helper process and plays the returned audio through the sound
 * engine. speak starts the helper when needed and sends it a numbered request; the helper answers
 * with frames that open a stream, carry samples and close it. Samples pass through a mastering
 * chain made anew for each utterance. Request ids tie everything together: stop cancels all ids
 * handed out so far, so late frames are ignored. pollSpeechState has to be called regularly, as it
 * detects a dead or silent helper, while a timer notices when playback has run out.
 */
#include "voice/NeuralTtsVoice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Logging.h"
#include "core/UiPreferences.h"
#include "voice/SoundEngine.h"
#include "voice/VoiceCapture.h"

namespace quorvane {

namespace {

constexpr const char* kModelName = "vits-piper-en_US-libritts-high";

// The reasons the voice gives for not speaking. What brings a model: the service's sync at start
// (into the hosted folder), the build's bundled voice, or a folder of the trader's own.
const char* const kHelperMissing = QT_TR_NOOP("speech helper not found at %1");
const char* const kNoModel = QT_TR_NOOP("voice model not found (it syncs at startup when the service offers one; or "
                                        "set squawk/model_dir to a folder holding vits-piper-en_US-libritts-high)");
const char* const kHeadless = QT_TR_NOOP("headless/harness run — speech helper never spawned");
const char* const kCannotLoad = QT_TR_NOOP("speech helper could not load the voice model");
const char* const kCrashedTwice = QT_TR_NOOP("speech helper crashed twice — neural voice disabled for this session");
// reasonPatterns hands out this table, so a new reason has to be added here as well as above.
// QT_TR_NOOP only marks the texts for translation; the voice itself returns them in English, with
// %1 filled in.
const char* const kReasons[] = {kHelperMissing, kNoModel, kHeadless, kCannotLoad, kCrashedTwice};
bool runningUnderWine() { return VoiceCapture::runningUnderWine(); }

// The presence of tokens.txt is the whole test. The check for an empty name matters: without it
// the path would become "/tokens.txt" at the root of the file system.
bool qualifies(const QString& dir) { return !dir.isEmpty() && QFileInfo(dir + QStringLiteral("/tokens.txt")).isFile(); }

// Both read four bytes without checking a length, so the caller tests the payload size first. The
// pointer need not be aligned.
quint32 readU32(const char* p) { return qFromLittleEndian<quint32>(p); }
qint32 readI32(const char* p) { return qFromLittleEndian<qint32>(p); }

} // namespace

QString helperExePath(const QString& name) { return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name; }



// ---- Mastering -----------------------------------------------------------------------------

NeuralTtsVoice::TierMaster::TierMaster(int sampleRate, int t) : tier(t) {
    // The rate comes from the helper's begin frame. The delay and reverb lines are sized from
    // it, so a rate of a billion would cost gigabytes; the stream plays within the sound
    // engine's bounds anyway, and the chain runs at the same rate.
    const double fs = double(std::clamp(sampleRate, SoundEngine::kSpeechMinRateHz, SoundEngine::kSpeechMaxRateHz));
    // The coefficients form a low-shelf filter with its corner at 200 Hz. Its gain is A squared,
    // about 1.5, at the lowest frequencies and 1 at the highest, so it lifts the bass and leaves
    // the treble. sqrtA2 is twice the square root of A and has to change together with A.
    const double A = 1.2232071190499316;
    const double w0 = 2 * M_PI * 200 / fs;
    const double cs = std::cos(w0), sw = std::sin(w0);
    const double sqrtA2 = 2.211973886871119;
    const double alpha = sw / 2 * 1.4922291362996198;
    const double nb0 = A * ((A + 1) - (A - 1) * cs + sqrtA2 * alpha);
    const double nb1 = 2 * A * ((A - 1) - (A + 1) * cs);
    const double nb2 = A * ((A + 1) - (A - 1) * cs - sqrtA2 * alpha);
    const double a0 = (A + 1) + (A - 1) * cs + sqrtA2 * alpha;
    const double na1 = -2 * ((A - 1) + (A + 1) * cs);
    const double na2 = (A + 1) + (A - 1) * cs - sqrtA2 * alpha;
    // Dividing by a0 here lets process leave out a factor for the current output.
    b0 = nb0 / a0;
    b1 = nb1 / a0;
    b2 = nb2 / a0;
    a1 = na1 / a0;
    a2 = na2 / a0;
    // At least one sample, because the lines are indexed modulo their length and an empty one
    // would divide by zero. At 22050 Hz, 0.012 s gives 264.6, cut to 264, and 0.0025 s gives 55.
    auto len = [fs](double secs) { return std::max(1, int(fs * secs)); };
    baseDelay = len(0.012);
    depth = len(0.0025);
    // The furthest read lies baseDelay + depth samples back. At 22050 Hz that is 319 in a line of
    // 323, so the read position never wraps onto the sample being written.
    delayLine.assign(size_t(baseDelay + depth + 4), 0.0f);
    phaseInc = 2 * M_PI * 0.6 / fs;
    // The four lengths differ so that the echoes of the combs do not fall on the same samples and
    // ring at one pitch.
    const double combSecs[4] = {0.0297, 0.0371, 0.0411, 0.0437};
    for (int k = 0; k < 4; ++k)
        comb[k].assign(size_t(len(combSecs[k])), 0.0f);
    allpass[0].assign(size_t(len(0.005)), 0.0f);
    allpass[1].assign(size_t(len(0.0017)), 0.0f);
    if (tier == 0) {
        reverbMix = 0.07f;
        outputGain = 2.2f;
    }
}

// Four feedback combs run side by side and are averaged, then two allpass stages follow in series
// to spread the echoes. A slot is read before it is overwritten, so it yields the value from one
// full line ago. At 22050 Hz the shortest comb has 654 slots, so the reverb stays silent for that
// many samples.
float NeuralTtsVoice::TierMaster::reverbSample(float u) {
    float sum = 0;
    for (int k = 0; k < 4; ++k) {
        std::vector<float>& b = comb[k];
        const float c = b[size_t(combIndex[k])];
        b[size_t(combIndex[k])] = u + c * combFeedback[k];
        combIndex[k] = (combIndex[k] + 1) % int(b.size());
        sum += c;
    }
    const float v = sum * 0.25f;
    float in = v;
    for (int k = 0; k < 2; ++k) {
        std::vector<float>& b = allpass[k];
        const float p = b[size_t(allpassIndex[k])];
        b[size_t(allpassIndex[k])] = in + allpassCoeff * p;
        allpassIndex[k] = (allpassIndex[k] + 1) % int(b.size());
        in = p - allpassCoeff * in;
    }
    return in;
}

// Works in place, sample by sample: shelf filter, a mix with a slowly swaying delay, reverb, gain,
// limit. The filter memory, the phase and the line positions carry over between calls, so an
// utterance sent in chunks sounds as if processed in one piece; a new utterance needs a new
// TierMaster.
void NeuralTtsVoice::TierMaster::process(float* samples, int count) {
    if (count < 1 || !samples)
        return;
    const int n = int(delayLine.size());
    for (int i = 0; i < count; ++i) {
        const double x = samples[i];
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        const int w = writeIndex;
        delayLine[size_t(w)] = float(y);
        const double s = std::sin(phase);
        phase += phaseInc;
        if (phase > 2 * M_PI)
            phase -= 2 * M_PI;
        // The sine from -1 to 1 is mapped to 0 up to depth. With a depth of 55, a sine of 0 gives
        // 27 samples of extra delay.
        const int d = int((0.5 + 0.5 * s) * depth);
        // The remainder of a negative number is negative in C++, so n is added before the second
        // modulo. For w 10, baseDelay 264, d 27 and n 323: -281 becomes 42.
        const int read = ((w - baseDelay - d) % n + n) % n;
        const float u = float(y) * (1.0f - 0.3f) + delayLine[size_t(read)] * 0.3f;
        writeIndex = (w + 1) % n;
        const float e = reverbSample(u);
        // The gain can push the mix beyond full scale, so the result is cut to the range -1 to 1.
        float o = outputGain * (u * (1.0f - reverbMix) + e * reverbMix);
        if (o > 1.0f)
            o = 1.0f;
        else if (o < -1.0f)
            o = -1.0f;
        samples[i] = o;
    }
}

// Masters a whole buffer with a fresh chain and leaves the input as it was. The output has the
// same length, so a reverb tail beyond the last sample is not included.
std::vector<float> NeuralTtsVoice::masterTierPcm(const std::vector<float>& pcm, int sampleRate, int tier) {
    std::vector<float> out = pcm;
    TierMaster chain(sampleRate, tier);
    chain.process(out.data(), int(out.size()));
    return out;
}

// ---- Voice ---------------------------------------------------------------------------------

NeuralTtsVoice::NeuralTtsVoice(QObject* parent) : TtsVoice(parent) {
    drainTimer = new QTimer(this);
    drainTimer->setInterval(60);
    connect(drainTimer, &QTimer::timeout, this, &NeuralTtsVoice::drainTick);
    watchdog.start();
}

// shuttingDown is set first because waitForFinished can deliver the finished signal, and
// onHelperDied must then not count a crash or emit speechFinished. The helper gets 300 ms to leave
// after Quit, then it is killed and given up to one more second.
NeuralTtsVoice::~NeuralTtsVoice() {
    shuttingDown = true;
    sound().speechVoiceStop();
    streaming = false;
    currentId = 0;
    master.reset();
    drainTimer->stop();
    if (helper) {
        if (helper->state() != QProcess::NotRunning) {
            helper->write(sqwk::encodeFrame(sqwk::Quit, 0));
            helper->closeWriteChannel();
            if (!helper->waitForFinished(300)) {
                helper->kill();
                helper->waitForFinished(1000);
            }
        }
        delete helper.data();
    }
}

void NeuralTtsVoice::setWineProbeForTest(std::function<bool()> probe) { VoiceCapture::setWineProbeForTest(std::move(probe)); }

QString NeuralTtsVoice::helperExePath() { return quorvane::helperExePath(QStringLiteral("quorvane-squawk-helper")); }

// The setting comes first, but one that does not qualify is passed over. The environment variable
// is binding: if it is set and does not qualify, the result is empty and the usual folders are not
// tried. Among those the order is bundled, local voices, hosted.
QString NeuralTtsVoice::resolveModelDir() {
    const QString setting = QSettings().value(QStringLiteral("squawk/model_dir")).toString();
    if (qualifies(setting))
        return setting;
    const QString env = qEnvironmentVariable("QUORVANE_SQUAWK_MODEL_DIR");
    if (!env.isEmpty())
        return qualifies(env) ? env : QString();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString candidates[] = {
        appResourceDir() + QStringLiteral("/models/squawk/") + QLatin1String(kModelName),
        data + QStringLiteral("/squawk-voices/") + QLatin1String(kModelName),
        data + QStringLiteral("/squawk-hosted/") + QLatin1String(kModelName),
    };
    for (const QString& dir : candidates)
        if (qualifies(dir))
            return dir;
    return QString();
}

std::span<const char* const> NeuralTtsVoice::reasonPatterns() { return kReasons; }

// The helper is checked before the model, so when both are missing the reason names the helper.
bool NeuralTtsVoice::runtimeAvailable(QString* reason) {
    const QString exe = helperExePath();
    if (!QFileInfo(exe).isFile()) {
        if (reason)
            *reason = QString::fromUtf8(kHelperMissing).arg(exe);
        return false;
    }
    if (resolveModelDir().isEmpty()) {
        if (reason)
            *reason = QString::fromUtf8(kNoModel);
        return false;
    }
    return true;
}

void NeuralTtsVoice::setHelperForTest(const QString& program, const QStringList& leadingArgs, const QString& modelDir) {
    testProgram = program;
    testLeadingArgs = leadingArgs;
    testModelDir = modelDir;
}

// The headless refusal applies only to the shared sound engine; a voice given another engine still
// speaks. A remembered failure comes before the file checks, so a helper that is present but
// broken is not started again. A test program skips the file checks altogether.
bool NeuralTtsVoice::available(QString* reason) {
    if (SoundEngine::headlessAudioSilenced() && &sound() == &SoundEngine::instance()) {
        if (reason)
            *reason = QString::fromUtf8(kHeadless);
        return false;
    }
    if (disabled) {
        if (reason)
            *reason = disabledWhy;
        return false;
    }
    if (!testProgram.isEmpty())
        return true;
    return runtimeAvailable(reason);
}

// Time since the helper was last heard from, or since the last restart. With a clock override the
// start is kept in watchdogStartMs, so restartWatchdog has to run under that same clock first.
qint64 NeuralTtsVoice::watchdogElapsed() const {
    if (clockOverride)
        return clockOverride() - watchdogStartMs;
    return watchdog.isValid() ? watchdog.elapsed() : 0;
}

void NeuralTtsVoice::restartWatchdog() {
    if (clockOverride)
        watchdogStartMs = clockOverride();
    watchdog.restart();
}

// True means a process exists or has been asked to start, not that it runs or has loaded its
// model. A start that fails shows up later through errorOccurred.
bool NeuralTtsVoice::ensureHelper(QString* reason) {
    if (helper && helper->state() != QProcess::NotRunning)
        return true;
    if (!available(reason))
        return false;
    if (helper)
        helper->deleteLater();
    auto* p = new QProcess(this);
    // Set before the signals are connected, because the handlers compare p with helper and ignore
    // a process that has since been replaced.
    helper = p;
    const QString modelDir = testProgram.isEmpty() ? resolveModelDir() : testModelDir;
    connect(p, &QProcess::readyReadStandardOutput, this, &NeuralTtsVoice::onHelperStdout);
    connect(p, &QProcess::readyReadStandardError, this, [p] {
        const QList<QByteArray> lines = p->readAllStandardError().split('\n');
        for (const QByteArray& line : lines) {
            const QByteArray t = line.trimmed();
            if (!t.isEmpty())
                logFormatted(LogLevel::Info, "squawk-helper: {}", t.toStdString());
        }
    });
    connect(p, &QProcess::finished, this, [this, p] {
        if (p == helper)
            onHelperDied();
    });
    // QProcess sends no finished signal when the program could not be started, so that case needs
    // its own route. The other errors are left out, since a crash also emits finished and would be
    // counted twice.
    connect(p, &QProcess::errorOccurred, this, [this, p](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && p == helper)
            onHelperDied();
    });
    // Half a frame left over from the previous process would shift all frames of the new one.
    ready = false;
    stdoutBuffer.clear();
    QStringList args = testLeadingArgs;
    args << QStringLiteral("--model-dir") << modelDir << QStringLiteral("--threads") << QStringLiteral("2");
    p->start(testProgram.isEmpty() ? helperExePath() : testProgram, args, QIODevice::ReadWrite);
    restartWatchdog();
    logFormatted(LogLevel::Info, "SquawkEngine: spawning speech helper ({})", modelDir.toStdString());
    return true;
}

bool NeuralTtsVoice::speak(const QString& text, int tier) {
    QString why;
    if (!ensureHelper(&why)) {
        logFormatted(LogLevel::Warn, "SquawkEngine: neural voice refused — {}", why.toStdString());
        return false;
    }
    // Tier 0 interrupts: what is playing or waiting is cancelled. The id is drawn after the stop,
    // so it lies above cancelledThrough and its frames are accepted. Other tiers queue up behind.
    if (tier == 0)
        stop();
    const quint32 id = ++requestCounter;
    tierMap.insert(id, tier);
    const int speaker = QSettings().value(QStringLiteral("squawk/speaker_id"), 0).toInt();
    // A rate from -10 to 10 becomes a factor from 0.5 to 2, doubling every ten steps: 0 gives 1, 5
    // gives about 1.41. Values outside are clamped first.
    const float speed = float(std::pow(2.0, std::clamp(rate, -10, 10) / 10.0));
    const QByteArray payload = sqwk::speakPayload(speaker, speed, tier, text);
    // The request does not wait for the Ready frame. QProcess buffers it, and the helper can read
    // it once its model is loaded.
    if (helper && helper->state() != QProcess::NotRunning)
        helper->write(sqwk::encodeFrame(sqwk::Speak, id, payload));
    ++pending;
    restartWatchdog();
    return true;
}

// The live path runs through here too, from onHelperStdout. Bytes are added to what earlier reads
// left over, since a pipe read may end in the middle of a frame. Frames taken before a desync are
// still handled, and only then is the warning logged.
void NeuralTtsVoice::feedHelperBytesForTest(const QByteArray& bytes) {
    stdoutBuffer += bytes;
    int desync = 0;
    const std::vector<sqwk::Frame> frames = sqwk::takeFrames(stdoutBuffer, &desync);
    for (const sqwk::Frame& f : frames)
        handleFrame(f);
    if (desync == 1)
        logFormatted(LogLevel::Warn, "SquawkEngine: helper protocol desync — dropping the stream");
    else if (desync == 2)
        logFormatted(LogLevel::Warn, "SquawkEngine: oversized helper frame — protocol desync, dropping the stream");
}

void NeuralTtsVoice::onHelperStdout() {
    if (!helper)
        return;
    const QByteArray bytes = helper->readAllStandardOutput();
    // Any output counts as a sign of life, even part of a frame.
    restartWatchdog();
    feedHelperBytesForTest(bytes);
}

void NeuralTtsVoice::handleFrame(const sqwk::Frame& frame) {
    const QByteArray& p = frame.payload;
    switch (frame.type) {
    case sqwk::Ready:
        ready = true;
        if (p.size() >= 8)
            logFormatted(LogLevel::Info, "SquawkEngine: neural voice ready ({} Hz, {} speakers)", readU32(p.constData()),
                         readI32(p.constData() + 4));
        break;
    case sqwk::Begin: {
        // Frames of cancelled requests may still be in the pipe. After a stop at id 3, a late
        // Begin for 2 is ignored while one for 4 starts its stream.
        if (frame.id <= cancelledThrough)
            break;
        // A payload too short to hold a rate falls back to 22050 Hz, and an id without a stored
        // tier to tier 1.
        const int rateHz = p.size() >= 4 ? readI32(p.constData()) : 22050;
        const int tier = tierMap.value(frame.id, 1);
        currentId = frame.id;
        master = std::make_unique<TierMaster>(rateHz, tier);
        streaming = sound().speechVoiceBegin(rateHz, voiceStreamGain(volume));
        break;
    }
    case sqwk::Samples: {
        if (frame.id != currentId || frame.id <= cancelledThrough || !master)
            break;
        // The division drops an incomplete sample at the end. The copy into a vector gives aligned
        // floats, which the payload bytes need not be.
        const int count = int(p.size() / 4);
        if (count < 1)
            break;
        std::vector<float> samples(static_cast<size_t>(count));
        std::memcpy(samples.data(), p.constData(), size_t(count) * 4);
        // A helper that writes NaN or infinity must not poison the mixer: those samples are silence.
        for (float& s : samples)
            if (!std::isfinite(s))
                s = 0.0f;
        master->process(samples.data(), count);
        if (streaming)
            sound().speechVoiceAppend(samples.data(), count);
        break;
    }
    case sqwk::End: {
        tierMap.remove(frame.id);
        // stop has already set pending to 0, so counting a cancelled End would take one away from
        // a request made since.
        if (frame.id <= cancelledThrough)
            break;
        if (pending > 0)
            --pending;
        if (frame.id == currentId) {
            currentId = 0;
            master.reset();
            // The helper is done, but the engine still holds unplayed audio. speechFinished is
            // therefore left to drainTick; without a stream there is nothing to wait for and it is
            // emitted at once.
            if (streaming) {
                sound().speechVoiceEnd();
                drainTimer->start();
            } else if (pending == 0) {
                emit speechFinished();
            }
        } else if (pending == 0 && !streaming) {
            emit speechFinished();
        }
        break;
    }
    case sqwk::Error:
        // Kept because onHelperDied gives this text as the reason when the helper then exits with
        // code 1 or 2. pending is left alone here.
        lastHelperError = QString::fromUtf8(p);
        logFormatted(LogLevel::Warn, "SquawkEngine: helper error — {}", lastHelperError.toStdString());
        break;
    default:
        break;
    }
}

// Ends a stream once its last sample has been played. It is called by the timer and by
// pollSpeechState. While an utterance is still arriving (currentId is not 0) a streaming one is
// left running, since an empty buffer then only means the next samples are late.
void NeuralTtsVoice::drainTick() {
    if (currentId != 0) {
        if (!streaming)
            drainTimer->stop();
        return;
    }
    if (streaming) {
        if (sound().speechVoicePlaying())
            return;
        sound().speechVoiceStop();
        streaming = false;
        drainTimer->stop();
        // With further requests pending the signal waits, so listeners hear one finish for the
        // whole queue.
        if (pending == 0)
            emit speechFinished();
        return;
    }
    drainTimer->stop();
}

void NeuralTtsVoice::pollSpeechState() {
    // The helper is watched only while an answer is owed; an idle one may stay silent for any
    // length of time. A process that is still starting is neither declared dead nor timed here.
    if (pending >= 1) {
        if (!helper || helper->state() != QProcess::Running) {
            if (!helper || helper->state() == QProcess::NotRunning) {
                onHelperDied();
                return;
            }
        } else {
            const qint64 silent = watchdogElapsed();
            // Loading a model takes longer than a pause between frames, so the limit is 60 seconds
            // until Ready and 16 seconds after it. Under Wine the loading limit is 180 seconds.
            qint64 limit = ready ? 16000 : 60000;
            if (!ready && runningUnderWine()) {
                limit = 180000;
                static bool toldOnce = false;
                if (!toldOnce && silent > 60000) {
                    toldOnce = true;
                    logFormatted(LogLevel::Info,
                                 "SquawkEngine: speech helper still loading under Wine/CrossOver ({} ms silent) — "
                                 "READY deadline extended to {} ms for Rosetta translation",
                                 silent, limit);
                }
            }
            if (silent > limit) {
                logFormatted(LogLevel::Warn, "SquawkEngine: speech helper wedged ({} ms without a frame, {}) — killing it",
                             silent, ready ? "mid-synthesis" : "model never reported READY");
                // The kill is reported later through finished, which leads to onHelperDied.
                // Restarting the watchdog keeps the next poll from killing the same process again.
                restartWatchdog();
                helper->kill();
            }
        }
    }
    drainTick();
}

void NeuralTtsVoice::onHelperDied() {
    if (shuttingDown)
        return;
    // Read before the helper is released below; -1 stands for no process at all.
    const int code = helper ? helper->exitCode() : -1;
    sound().speechVoiceStop();
    streaming = false;
    currentId = 0;
    master.reset();
    drainTimer->stop();
    pending = 0;
    tierMap.clear();
    ready = false;
    if (helper) {
        // Disconnected first, so that no further signal of this process can bring control back
        // here and count a second crash.
        helper->disconnect(this);
        helper->deleteLater();
        helper = nullptr;
    }
    // Exit codes 1 and 2 disable the voice at once, with the helper's last error as the reason if
    // it sent one. Any other exit is forgiven the first time, and the next speak starts a new
    // process; the second one disables the voice. A helper killed by the watchdog comes through
    // here as well.
    if (code == 1 || code == 2) {
        disabled = true;
        disabledWhy = lastHelperError.isEmpty() ? QString::fromUtf8(kCannotLoad) : lastHelperError;
    } else if (crashCount == 0) {
        crashCount = 1;
    } else {
        disabled = true;
        disabledWhy = QString::fromUtf8(kCrashedTwice);
    }
    logFormatted(LogLevel::Warn, "SquawkEngine: speech helper exited (code {}){}", code,
                 disabled ? " — remembered failure" : " — one respawn budgeted");
    // Emitted last, when all state is reset, so a listener may call speak from its handler.
    emit speechFinished();
}

// The process and its loaded model are kept for the next request. Raising cancelledThrough to the
// newest id is what silences answers already under way, whether or not the helper has seen the
// Stop frame. speechFinished is not emitted.
void NeuralTtsVoice::stop() {
    if (helper && helper->state() != QProcess::NotRunning)
        helper->write(sqwk::encodeFrame(sqwk::Stop, 0));
    cancelledThrough = requestCounter;
    pending = 0;
    tierMap.clear();
    sound().speechVoiceStop();
    streaming = false;
    currentId = 0;
    master.reset();
    drainTimer->stop();
}

// The three parts cover the whole course: waiting for the helper, a stream that is open or
// draining, and sound the engine is still playing.
bool NeuralTtsVoice::speaking() const { return pending > 0 || streaming || sound().speechVoicePlaying(); }

bool NeuralTtsVoice::helperRunningForTest() const { return helper && helper->state() != QProcess::NotRunning; }

bool NeuralTtsVoice::waitForHelperForTest(int ms) { return helper ? helper->waitForReadyRead(ms) : false; }

// Refuses in every case; only the reason differs, so that a headless run is not reported as a
// matter of platform.
bool SapiTtsVoice::available(QString* reason) {
    if (reason)
        *reason = QString::fromUtf8(SoundEngine::headlessAudioSilenced()
                                        ? QT_TR_NOOP("headless/harness run — speech voice never constructed")
                                        : QT_TR_NOOP("SAPI is Windows-only"));
    return false;
}

} // namespace quorvane
