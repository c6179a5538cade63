// The terminal's audio: fifty named cues in thirteen categories, played through one miniaudio
// mixer graph (the engine's endpoint, one group per category, the sounds), with cooldowns,
// five source tiers, gains, night damping and a device that is retried on a back-off until it
// comes back. Beside the cues it plays recorded clips and auditions, measures files, and hosts
// the ambient and engine-room beds, the market ticker and the streamed speech voice.
// Everything here runs on the GUI thread except the file measurements and the audio thread's
// reads of the speech and ticker streams.
#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QElapsedTimer;
class QProcessEnvironment;
class QTimer;

namespace quorvane {

class SoundEngine : public QObject {
    Q_OBJECT
public:
    // The cue numbers are what callers pass to play(); the keys (eventKey) are what is stored
    // anywhere outside the process. Numbers outside 0..49 are refused everywhere.
    enum Event : int {
        AlertTriggered = 0,
        AlertCritical = 1,
        PriceCross = 2,
        OrderSubmit = 3,
        OrderFilled = 4,
        OrderRejected = 5,
        Connected = 6,
        Disconnected = 7,
        Flatten = 8,
        Error = 9,
        SessionOpen = 10,
        UiClick = 11,
        UiTab = 12,
        UiDockOpen = 13,
        UiDockClose = 14,
        UiPanelFloat = 15,
        UiMenu = 16,
        OrderWorking = 17,
        OrderPartial = 18,
        OrderCanceled = 19,
        OrderStopHit = 20,
        OrderTargetHit = 21,
        AlertInfo = 22,
        Reconnected = 23,
        SessionPreOpen = 24,
        SessionCashOpen = 25,
        SessionLunch = 26,
        SessionLastHour = 27,
        SessionClose = 28,
        SessionSettle = 29,
        PresetApplied = 30,
        WallLayout = 31,
        DrillStart = 32,
        DrillComplete = 33,
        VoiceListenOn = 34,
        VoiceListenOff = 35,
        BootStage1 = 36,
        BootStage2 = 37,
        BootStage3 = 38,
        BootStage4 = 39,
        DomWallBuild = 40,
        DomSizeLeaves = 41,
        DomAbsorption = 42,
        DomSweep = 43,
        DomLargePrint = 44,
        DomImbalance = 45,
        DomLevelTouched = 46,
        RegimeFlip = 47,
        TradeMilestone = 48,
        CommsIncoming = 49,
    };
    static constexpr int kEventCount = 50;
    static constexpr int kCategoryCount = 13;
    static constexpr int kMaxOneShots = 32;

    // Where the file of a cue came from, in the order the tiers are tried.
    enum SourceTier : int { UserPick = 0, SoundFolder = 1, ShipPalette = 2, HostedPack = 3, BuiltIn = 4, Silent = 5 };

    // The cue table (no instance needed).
    static const char* eventKey(Event event);      // "unknown" outside 0..49
    static const char* eventLabel(Event event);    // UTF-8; "unknown" outside 0..49
    static const char* eventCategory(Event event); // "ui" outside 0..49
    static bool eventIsCritical(Event event);
    static bool eventHasFactoryCue(Event event);
    static bool eventWired(Event event);
    static QStringList categoryKeys();
    static QString categoryLabel(const QString& key);
    // The event whose key equals `key` exactly; false for any other text.
    static bool eventForKey(const QString& key, Event* out);
    // The wait before the next device start after `attempt` consecutive failures.
    static qint64 initBackoffMs(int attempt);
    static QString sourceTierName(SourceTier tier);

    static SoundEngine& instance();
    ~SoundEngine() override;

    // Cues, clips and auditions. Each returns at once whether a sound started.
    bool play(Event event);
    bool preview(Event event);
    bool playClip(const QString& relativePath, float gain);
    bool auditionFile(const QString& path, float gain, const QString& categoryKey);
    bool playFile(const QString& path, int categoryIndex, float gain, bool stream, float pitch);
    void stopAllVoices();

    // How often each event and clip was asked for, played or not (diagnostics and tests).
    int requestCount(Event event) const;
    // How often each event started a sound (a cue file or its tone): what the trader heard.
    int playedCount(Event event) const;
    int clipRequestCount(const QString& path) const;

    QString cueFilePath(Event event, SourceTier* tier = nullptr);
    QString resolveSource(Event event, SourceTier* tier = nullptr) const;
    QString resolveBesideExe(const QString& name) const;

    // File measurements: no engine state, safe on any thread.
    static float computeNormalizedGain(const QString& path, bool* ok = nullptr);
    static double fileDurationSecs(const QString& path);
    static std::vector<float> decodeMonoFloat(const QString& path, int* sampleRate = nullptr);
    // True when a decoder reads the file and it gives sound: not a damaged, cut-off or foreign
    // file that would leave its cue silent.
    static bool fileDecodes(const QString& path);

    float effectiveCueGain(Event event);
    void setCueGain(Event event, float gain);

    void setMuted(bool on);
    bool muted() const { return soundMuted; }
    // Silence for the length of a task (a film export), as a mute does, with the trader's own
    // switch left as it is stored: a crash or a kill on the way leaves the next start sounding
    // as the trader set it. A configuration load meanwhile keeps the silence.
    void holdSilence(bool on);
    void setNightDamping(float value);

    // True for a silent or screenshot run (QUORVANE_SILENT, a switch ending in SHOT): no device
    // is ever opened, nothing sounds, and the voice layer starts no helper program.
    static bool headlessAudioSilenced();
    // The rule behind it, for a given environment.
    static bool headlessGuardFrom(const QProcessEnvironment& env);
    // True on a platform without a screen (offscreen): no device is opened and nothing plays,
    // as on a machine without one; everything else behaves as on a screen.
    static bool soundDeviceWithheld();
    static bool deviceWithheldFrom(const QProcessEnvironment& env);

    static QStringList outputDevices();
    void setOutputDevice(const QString& name);

    // Configuration ("audio/" settings).
    void reloadConfig();
    void ensureFactoryCues();
    bool uiClicksEnabled();
    void setUiClicksEnabled(bool on);
    bool marketTickerEnabled();
    void setMarketTickerEnabled(bool on);
    bool ambientBedEnabled();
    void setAmbientBedEnabled(bool on);

    // The ambient bed, the engine-room bed and the market ticker.
    void startAmbientIfWanted();
    void startAmbient();
    void stopAmbient();
    bool ambientRunning() const;
    void setAmbientIntensity(float value);
    void ambientGlideTick();
    void startEngineRoomBed();
    void stopEngineRoomBed();
    bool engineRoomBedRunning() const;
    void armEngineRoomFade();
    void engineRoomFadeTick();
    static QString engineRoomBedPath();
    void stopAmbientBeds();
    void startTicker();
    void stopTicker();
    bool marketTickerRunning() const;
    void startMarketTickerIfWanted();
    void marketTickBatch(int upTicks, int downTicks, float intensity);

    // The streamed speech voice of the squawk. It opens at a rate within these bounds, whatever
    // rate the voice asks for.
    static constexpr int kSpeechMinRateHz = 8000;
    static constexpr int kSpeechMaxRateHz = 192000;
    bool speechVoiceBegin(int sampleRate, float gain);
    bool speechVoiceAppend(const float* samples, int count);
    void speechVoiceEnd();
    bool speechVoicePlaying() const;
    void speechVoiceStop();
    void setSpeechDucked(bool on);

    // Set by the main window and read by the settings dialog.
    float nightDamping = 1.0f;
    QString hostedDir;
    QString outputDevice;
    // Called with the new state at the end of every setMuted (the squawk's hard stop).
    std::function<void(bool)> onMutedChanged;

    // ---- Test seam -------------------------------------------------------------------------
    // An engine of its own, not the process-wide one: it ignores the headless guard and mixes
    // into no device at 48 kHz stereo; renderForTest pulls the next frames of the graph.
    static std::unique_ptr<SoundEngine> createOfflineForTest();
    quint64 renderForTest(float* interleaved, quint64 frames);
    // Replaces the engine's clock (milliseconds) for cooldowns, jitter windows, the ticker
    // rate and the bed fade.
    void setClockForTest(std::function<qint64()> nowMs);
    // Opens devices for real (not the offline mix) over these miniaudio backends only; an
    // empty list means no usable backend, the case of a machine without audio.
    void useDeviceBackendsForTest(const std::vector<int>& backends);
    // Back to the offline mix.
    void useOfflineMixForTest();
    // Where this process looks for the shipped sound content instead of the resource folder
    // beside the executable (empty: the real one); tests running side by side each use their own.
    static void setResourceDirForTest(const QString& folder);
    // Called after each slice an append copies under the stream's lock, with the samples copied
    // in that slice: the audio thread waits at most for one slice, never a whole utterance.
    void setAppendSliceProbeForTest(std::function<void(int)> probe) { appendSliceProbe = std::move(probe); }
    // Tells the engine its device stopped underneath it, as the audio thread would.
    void simulateDeviceLossForTest();
    // The miniaudio engine (an ma_engine*) while the graph is up, else null: benchmarks reach
    // the resource manager through it.
    void* miniaudioEngineForTest() const;
    struct Probe {
        bool implCreated = false;
        bool engineStarted = false;
        int initAttempts = 0;
        qint64 nextRetryAtMs = 0;
        int oneShots = 0;
        float lastOneShotVolume = 0;
        float lastOneShotPitch = 0;
        float ambientVolume = -1;
        float engineRoomVolume = -1;
        float tickerVolume = -1;
        quint64 tickerWritten = 0;
        double tickRateEma = 0;
        float ambientIntensity = 0;
        float duckLevel = 0;
        bool speechDucked = false;
        bool speechOpen = false;
        float speechVolume = -1;
        int speechSampleRate = 0;
        QString factoryDir;
        QString userFolder;
        float masterVolume = 0;
    };
    Probe probeForTest() const;

    struct Impl;
    struct SpeechStream;

private:
    // Mutes or unmutes what sounds now; what is stored is the caller's business.
    void applyMuted(bool on);
    explicit SoundEngine(QObject* parent = nullptr);

    bool ensureBackend();
    // Calls visit(tier, path) for each tier's file that is there, in order, while it returns true.
    template <typename Visit>
    void visitSources(Event event, Visit&& visit) const;
    // Plays the first tier's file that decodes; *resolved tells whether any tier had a file.
    bool playFirstDecodable(Event event, int categoryIndex, float gain, float pitch, bool* resolved);
    void teardownBackend();
    void applyCategoryMixers();
    qint64 now() const;
    bool silenced() const;
    void ensureConfig();
    bool tryStartBackend();
    void noteStartFailure(const char* why);
    bool deviceLostSinceStart() const;
    int groupTargetIndex(int categoryIndex) const;
    void applyTickerVolume();
    void applyAmbientVolume();
    void startAmbientGlide();
    float ambientLevel() const;

    // Backend.
    Impl* impl = nullptr;
    bool backendDisabled = false;
    int initAttempts = 0;
    qint64 nextRetryAtMs = 0;
    std::unique_ptr<QElapsedTimer> clock;
    std::function<qint64()> clockOverride;
    bool offline = false;
    bool deviceBackendsOverridden = false;
    std::vector<int> deviceBackends;
    std::function<void(int)> appendSliceProbe;

    // Switches and levels.
    bool soundMuted = false;  // the trader's switch or a held silence
    bool silenceHeld = false;
    float masterVolume = 0.8f;
    bool configLoaded = false;
    QHash<int, bool> eventEnabled;
    QHash<int, QString> eventFile;
    // Cue files found not to decode, each reported once.
    QSet<QString> undecodableNoted;
    QHash<int, float> eventGain;
    QHash<QString, bool> categoryEnabled;
    QHash<QString, float> categoryVolume;

    // Folders.
    QString userFolder;
    QString factoryDir;

    qint64 lastPlayedMs[kEventCount];
    QHash<int, int> requests;
    QHash<int, int> played;
    QHash<QString, int> clipRequests;

    // Ambient bed.
    bool ambientEnabled = false;
    QString ambientFile;
    float ambientGain = 1.0f;
    float ambientIntensityTarget = 0.0f;
    float ambientIntensity = 0.0f;
    bool speechDucked = false;
    float duckLevel = 1.0f;
    QTimer* ambientGlideTimer = nullptr;

    // Engine-room bed.
    bool engineRoomEnabled = true;
    bool engineRoomPersist = false;
    bool engineRoomFadedOut = false;
    QTimer* engineRoomFadeTimer = nullptr;
    qint64 engineRoomFadeStartMs = 0;

    // Ticker.
    bool tickerEnabled = false;
    float tickerVolume = 0.5f;
    double tickRateEma = 0.0;
    qint64 lastTickBatchMs = -1;
};

} // namespace quorvane
