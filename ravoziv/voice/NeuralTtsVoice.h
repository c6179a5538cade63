// A synthesiser run as a helper program beside the executable ("quorvane-squawk-helper"),
// spoken to in "SQWK" frames over its standard input and output. Each utterance is mastered by
// its tier and streamed into the sound engine's speech voice as its samples arrive. A silent
// helper is killed by a watchdog; one crash is forgiven, a second (or a helper that cannot load
// its model) disables the voice for the rest of its life with a reason the settings page shows.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QString>

#include <memory>
#include <span>
#include <vector>

#include "voice/SqwkFrames.h"
#include "voice/TtsVoice.h"

class QProcess;
class QTimer;

namespace quorvane {

// `name` beside the running executable; shared by every helper program.
QString helperExePath(const QString& name);



class NeuralTtsVoice : public TtsVoice {
    Q_OBJECT
public:
    // The per-tier mastering chain: low shelf, modulated delay, small reverb, gain and limit.
    class TierMaster {
    public:
        TierMaster(int sampleRate, int tier);
        void process(float* samples, int count);
        float reverbSample(float in);

        int tier = 1;
        double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        std::vector<float> delayLine;
        int writeIndex = 0, baseDelay = 1, depth = 1;
        double phase = 0, phaseInc = 0;
        float delayMix = 0.3f;
        std::vector<float> comb[4];
        int combIndex[4] = {0, 0, 0, 0};
        float combFeedback[4] = {0.78f, 0.75f, 0.72f, 0.70f};
        std::vector<float> allpass[2];
        int allpassIndex[2] = {0, 0};
        float allpassCoeff = 0.7f;
        float reverbMix = 0.16f;
        float outputGain = 1.8f;
    };

    explicit NeuralTtsVoice(QObject* parent = nullptr);
    ~NeuralTtsVoice() override;

    static QString helperExePath();
    static QString resolveModelDir();
    static bool runtimeAvailable(QString* reason = nullptr);
    // The patterns of the reasons this voice gives for not speaking (English, as the log keeps
    // them; SquawkEngine::shownReason reads one in the desk's language).
    static std::span<const char* const> reasonPatterns();
    static std::vector<float> masterTierPcm(const std::vector<float>& pcm, int sampleRate, int tier);

    bool speak(const QString& text, int tier) override;
    void stop() override;
    bool available(QString* reason = nullptr) override;
    bool speaking() const override;
    void pollSpeechState() override;

    bool disabledForSession() const { return disabled; }
    QString disabledReason() const { return disabledWhy; }

    // ---- Test seam -------------------------------------------------------------------------
    // Another program (and arguments before the model folder's) instead of the helper beside
    // the executable, and a model folder, so a test runs a real helper process of its own.
    void setHelperForTest(const QString& program, const QStringList& leadingArgs, const QString& modelDir);
    void setClockForTest(std::function<qint64()> nowMs) { clockOverride = std::move(nowMs); }
    // Feeds bytes as if the helper had written them (fuzzing the frame reader).
    void feedHelperBytesForTest(const QByteArray& bytes);
    bool helperRunningForTest() const;
    bool waitForHelperForTest(int ms);
    int pendingForTest() const { return pending; }
    int crashCountForTest() const { return crashCount; }
    QString lastHelperErrorForTest() const { return lastHelperError; }
    static void setWineProbeForTest(std::function<bool()> probe);

private:
    bool ensureHelper(QString* reason);
    void onHelperStdout();
    void onHelperDied();
    void drainTick();
    void handleFrame(const sqwk::Frame& frame);
    qint64 watchdogElapsed() const;
    void restartWatchdog();

    QPointer<QProcess> helper;
    bool ready = false;
    bool disabled = false;
    QString disabledWhy;
    QString lastHelperError;
    int crashCount = 0;
    bool shuttingDown = false;
    quint32 requestCounter = 0;
    quint32 cancelledThrough = 0;
    int pending = 0;
    QHash<quint32, int> tierMap;
    QByteArray stdoutBuffer;
    quint32 currentId = 0;
    bool streaming = false;
    std::unique_ptr<TierMaster> master;
    QTimer* drainTimer = nullptr;
    QElapsedTimer watchdog;
    qint64 watchdogStartMs = 0;
    std::function<qint64()> clockOverride;
    QString testProgram;
    QStringList testLeadingArgs;
    QString testModelDir;
};

// The speech interface of another operating system: never speaks on this one.
class SapiTtsVoice : public TtsVoice {
    Q_OBJECT
public:
    explicit SapiTtsVoice(QObject* parent = nullptr) : TtsVoice(parent) {}
    bool speak(const QString&, int) override { return false; }
    void stop() override { pendingCount = 0; }
    bool available(QString* reason = nullptr) override;
    bool speaking() const override { return pendingCount > 0; }
    void pollSpeechState() override { pumpTtsEvents(); }
    void pumpTtsEvents() {}

private:
    int pendingCount = 0;
};

} // namespace quorvane
