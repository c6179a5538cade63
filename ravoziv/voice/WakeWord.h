// Hands-free listening for "Hey Quorvane", entirely on this machine: a microphone capture of its
// own while armed, a cheap energy gate over its chunks, and only a short isolated burst of speech
// sent as a probe utterance through the shared recogniser. A probe heard as the wake phrase gives
// the microphone up and asks the window for a click-to-talk capture; the command that capture
// opens is remembered by its utterance id, so it can never trade. Probes are rationed (10 a
// minute, 1.2 s apart) and held while the trader's own dictation decodes; the listener is off
// while a capture holds the microphone or a live ladder is armed. While armed a "MIC LIVE" card
// shows that the microphone is open.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include "market/SteadyClock.h"

class QTimer;
class QWidget;

namespace quorvane {

class AsrEngine;
class VoiceCapture;

inline constexpr char kWakeWordEnabledKey[] = "voice/wake_word_enabled";
namespace wakeword {
inline constexpr int kMaxProbesPerMin = 10;
}

struct WakeWordStats {
    qint64 chunks = 0;
    qint64 gateNs = 0;
    qint64 armedMs = 0;
    int probesSent = 0;
    int probesReturned = 0;
    int wakes = 0;
    int budgetRefused = 0;
    int dictationHeld = 0;
    qint64 probeMsTotal = 0;
    qint64 probeMsMax = 0;

    QString summary() const;
};

// The card that says the microphone is open; the window's side builds it.
class MicLiveIndicator {
public:
    virtual ~MicLiveIndicator() = default;
    virtual void setPhrase(const QString& phrase) = 0;
    virtual void setSummary(const QString& text) = 0;
    virtual void showOver(QWidget* anchor) = 0;
    virtual void hideIndicator() = 0;
    // Called when the trader clicks the card.
    std::function<void()> onKill;
};

class WakeWord : public QObject {
    Q_OBJECT
public:
    // A utterance of the trader's that never settles (no final transcript, no failure) stops
    // holding probes this long after it ended.
    static constexpr int kDictationSettleMs = 6000;

    WakeWord(AsrEngine* engine, QObject* parent = nullptr);
    ~WakeWord() override;

    using IndicatorFactory = std::function<MicLiveIndicator*()>;
    // Process-wide; without one no card is shown.
    static void setIndicatorFactory(IndicatorFactory factory);

    void setAnchor(QWidget* anchor);
    bool available(QString* reason = nullptr) const;
    bool ownsCurrentUtterance() const;
    // True when the transcript is this listener's own probe's (never routed as a command).
    bool consumeProbeFinal(const QString& text);
    // Whether the utterance of that id was opened by the wake phrase (its command never trades).
    bool wokeUtterance(quint32 utteranceId) const;
    // A wake was heard and its command capture has not begun, or the current utterance is the
    // command the wake opened.
    bool woke() const;

    static bool enabledInSettings();
    static QString phraseDisplay() { return QStringLiteral("Hey Quorvane"); }
    static QStringList leadWords();
    static QStringList acceptedNameForms();
    static QString normalizeForMatch(const QString& text);
    static bool matchesWakePhrase(const QString& transcript, QString* matchedForm = nullptr);

    bool armed() const { return m_armed; }
    bool micLive() const { return m_micLive; }
    bool suspended() const { return m_suspended; }
    bool ladderArmed() const { return m_ladderArmed; }
    bool probeInFlight() const { return m_probeInFlight; }
    const WakeWordStats& stats() const { return m_stats; }

    // ---- Test seam -------------------------------------------------------------------------
    // The steady clock (ms) its waits are measured on.
    void setClockForTest(std::function<qint64()> nowMs) { m_clock.set(std::move(nowMs)); }
    // Arming starts the capture without a device; the test hands chunks to onChunk.
    void setSyntheticCaptureForTest(bool synthetic) { m_syntheticCapture = synthetic; }
    VoiceCapture* captureForTest() const { return m_capture; }
    // How long a probe's transcript may take before it is given up (6 s on a desk). A test that
    // decodes through the real recogniser on a loaded machine gives it as long as it waits itself.
    void setProbeTimeoutForTest(int ms);
    // The gate armed on its own, without a microphone or a card: chunks are handed to onChunk.
    void armGateForTest();

public slots:
    void applyPreferences();
    bool arm();
    void disarm();
    void setSuspended(bool suspended);
    void setLadderArmed(bool armed);
    void resumeAfterHandoff();
    void reportCost();
    // The energy gate over one chunk of the listener's own capture.
    void onChunk(const QByteArray& chunk);

signals:
    void wakeDetected();
    void micLiveChanged(bool live);
    void unavailable(const QString& reason);

private:
    qint64 now() const;
    void setMicLive(bool live);
    void cancelProbe();
    void tryProbe(int chunks);
    bool budgetAllows();
    bool startProbe(int chunks);
    void onCaptureError(const QString& text);
    void logCostIfChanged();
    WakeWordStats statsWithArmedPeriod() const;
    void resetGate();
    void openGate();
    void followSteadyRoom(float r, int ms);

    AsrEngine* m_engine;
    VoiceCapture* m_capture = nullptr;
    MicLiveIndicator* m_indicator = nullptr;
    QPointer<QWidget> m_anchor;
    QTimer* m_probeTimeout;
    QTimer* m_handoffTimer;
    QTimer* m_costTimer;
    bool m_armed = false;
    bool m_micLive = false;
    bool m_suspended = false;
    bool m_ladderArmed = false;
    bool m_probeInFlight = false;
    bool m_probeClaimed = false;
    bool m_holdLogged = false;
    bool m_startingProbe = false;
    bool m_syntheticCapture = false;
    // The wake's command: pending until its capture begins an utterance, then that utterance.
    bool m_wakePending = false;
    quint32 m_wokeUtteranceId = 0;
    quint32 m_probeUtteranceId = 0;
    quint32 m_settledUtteranceId = 0;
    quint32 m_endedUtteranceId = 0;
    qint64 m_endedAtMs = 0;
    QList<QByteArray> m_history;
    QList<int> m_historyMs;
    int m_historyTotalMs = 0;
    float m_noiseFloor = 0;
    // The chunks' levels over the last few seconds, to tell a steady room from speech.
    QList<float> m_roomLevels;
    QList<int> m_roomMs;
    int m_roomTotalMs = 0;
    bool m_inSpeech = false;
    int m_segmentMs = 0;
    int m_segmentChunks = 0;
    int m_trailingQuietMs = 0;
    int m_quietBeforeMs = 0;
    bool m_disqualified = false;
    qint64 m_lastProbeStartMs = 0;
    QList<qint64> m_probeStarts;
    QElapsedTimer m_armedClock;
    QElapsedTimer m_probeClock;
    WakeWordStats m_stats;
    int m_loggedSent = 0, m_loggedWakes = 0, m_loggedBudget = 0, m_loggedHeld = 0;
    SteadyClockSeam m_clock;
};

} // namespace quorvane
