// Replays a recorded stretch of one symbol's market: the trade prints (the tape) and, for
// short windows, the recorded books. Loading fetches a window of up to 15 minutes at once or
// a longer session in 15-minute chunks ahead of playback, parsing the tape off the GUI thread;
// playback paces the prints in tape time scaled by a speed, with one-minute wait caps,
// dead-tape skipping, a hold point, seeking and synchronous stepping for clip export.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

class QNetworkReply;
class QTimer;

namespace quorvane {

struct ReplyEnd;

class ReplayFeed : public QObject {
    Q_OBJECT
public:
    struct ReplayTick {
        int64_t tUs = 0;
        double price = 0.0;
        double size = 0.0;
        bool isBuy = true;
    };
    struct DepthSnap {
        int64_t tUs = 0;
        QJsonObject payload;
    };
    struct ParsedTape {
        bool ok = false;
        QString error;
        int64_t fromMs = 0;
        int64_t toMs = 0;
        bool truncated = false;
        bool clamped = false;
        QList<ReplayTick> ticks;
        // Prints left out because their side was missing or not a known buy or sell word.
        int droppedSides = 0;
        // Prints stamped before the print the service sent ahead of them; the tape is put in
        // time order.
        int outOfOrder = 0;
        // The stamp (ms) of the last print as the service sent it, 0 for none: a reply cut at
        // its cap goes on from there. The last in time order may be one stamped ahead, and from
        // it the prints of the stretch between were never asked for.
        int64_t resumeMs = 0;
    };

    enum State { Idle = 0, Loading = 1, Ready = 2, Playing = 3, Paused = 4, Finished = 5, Error = 6 };
    Q_ENUM(State)

    static constexpr int64_t kMaxPlainWindowMs = 900000;
    static constexpr int kTransferTimeoutMs = 20000;
    static constexpr int64_t kLookAheadUs = 90000000;
    static constexpr int kChunkWaitMs = 120;
    static constexpr int kTimerCapMs = 60000;
    static constexpr double kLongGapMs = 60000.5;
    static constexpr double kDeadTapeMs = 1500.0;
    static constexpr int kDeadTapeWaitMs = 150;
    static constexpr double kMinSpeed = 0.25;
    static constexpr double kMaxSpeed = 16.0;
    // The last millisecond of the year 9999. Window bounds and hold points past it are refused
    // or held to it: tape positions are those times in µs plus look-ahead and pacing steps, and
    // a bound such as 1e16 ms would overflow the 64 bits they are kept in.
    static constexpr int64_t kMaxTimeMs = 253402300799999;
    // A window a tape can be replayed over: from 1 ms on, ending after it starts, at the latest
    // at kMaxTimeMs.
    static constexpr bool isReplayableWindow(int64_t fromMs, int64_t toMs) {
        return fromMs >= 1 && fromMs < toMs && toMs <= kMaxTimeMs;
    }

    // How a failed session chunk is asked for again: the n-th consecutive failure waits
    // baseMs * 2^(n-1) before the next request; after maxRetries the feed stops asking and
    // the session ends at the last print it has (`cutShort`).
    struct ChunkRetry {
        int baseMs = 500;
        int maxRetries = 3;
    };

    explicit ReplayFeed(QObject* parent = nullptr);
    ~ReplayFeed() override;

    // Loading.
    void load(const QString& symbol, int64_t fromMs, int64_t toMs);
    void loadSession(const QString& symbol, int64_t fromMs, int64_t toMs);
    bool loadFromJson(const QString& symbol, const QByteArray& body);
    bool loadDepthFromJson(const QString& symbol, const QByteArray& body);
    static ParsedTape parseTapeBody(const QString& symbol, const QByteArray& body);
    void applyParsedTape(const ParsedTape& tape);
    void fetchChunk(int64_t startMs);
    void onSessionChunkParsed(const ParsedTape& tape, bool first);
    void abortFetch();
    static QString backendBaseUrl();

    // Playback.
    void play();
    void pause();
    void seek(int64_t ms);
    void setSpeed(double speed);
    void setSkipDeadTape(bool on);
    void holdAtMs(int64_t ms);
    bool advanceTo(int64_t ms);
    void drainDepthUpTo(int64_t tUs);
    void scheduleNext();
    void finishPlayback();

    // Readers.
    State state() const { return m_state; }
    QString symbol() const { return m_symbol; }
    const QList<ReplayTick>& ticks() const { return m_ticks; }
    const QList<DepthSnap>& depthSnaps() const { return m_depthSnaps; }
    int64_t fromMs() const { return m_fromMs; }
    int64_t toMs() const { return m_toMs; }
    bool isTruncated() const { return m_truncated; }
    bool isClamped() const { return m_clamped; }
    bool isDepthTruncated() const { return m_depthTruncated; }
    int tickIndex() const { return m_tickIndex; }
    int depthIndex() const { return m_depthIndex; }
    int64_t cursorUs() const { return m_cursorUs; }
    int64_t holdUs() const { return m_holdUs; }
    double speed() const { return m_speed; }
    bool skipDeadTape() const { return m_skipDeadTape; }
    bool isSessionMode() const { return m_sessionMode; }
    int64_t nextChunkFromMs() const { return m_nextChunkFromMs; }
    bool isChunkPending() const { return m_chunkReply != nullptr || m_chunkJobId != 0; }
    // The rest of the session could not be had: the loaded tape plays out and then finishes.
    bool isCutShort() const { return m_cutShort; }
    uint64_t generation() const { return m_generation; }
    int droppedSideCount() const { return m_droppedSides; }
    int outOfOrderCount() const { return m_outOfOrder; }
    QTimer* paceTimer() const { return m_paceTimer; }

    void setChunkRetry(const ChunkRetry& retry) { m_chunkRetry = retry; }
    // Milliseconds of a monotonic clock for the chunk back-off and the time a pace wait has run;
    // a steady clock unless set.
    void setClock(std::function<int64_t()> clockMs) { m_clock = std::move(clockMs); }

signals:
    void tick(const QString& symbol, double price, double size, bool isBuy, qint64 tMs);
    void progress(qint64 tMs, qint64 fromMs, qint64 toMs);
    void loaded(int tickCount, bool truncated);
    void depthSnapshot(const QString& symbol, const QJsonObject& payload, qint64 tMs);
    void depthLoaded(int snapCount, bool truncated);
    void stateChanged(quorvane::ReplayFeed::State state);
    void finished();
    void error(const QString& message);
    // A later chunk of a session failed past its retries: what is loaded still plays, up to
    // `lastPrintMs`, and the session finishes there.
    void cutShort(qint64 lastPrintMs);

private slots:
    void onPaceTimer();

private:
    void reset(const QString& symbol);
    void enterState(State s);
    QNetworkReply* sendReplayRequest(const QString& path, int64_t fromMs, int64_t toMs);
    uint64_t submitParse(const QByteArray& body);
    void onBuilt(quint64 id, const std::shared_ptr<void>& result);
    void onTapeEnded(const ReplyEnd& end);
    void onDepthEnded(const ReplyEnd& end);
    void onChunkEnded(const ReplyEnd& end);
    void chunkFailed(const QString& loadingMessage);
    int64_t nowMs() const;
    // Emits books up to tUs; false when a slot changed the generation meanwhile.
    bool emitBooksUpTo(int64_t tUs, uint64_t gen);
    void lookAhead();
    // True when the step is done (waiting for a chunk or finished).
    bool outOfPrints();
    void startPace(double waitMs);
    // Adds the tape time a running pace wait has covered so far to `m_waitedUs`.
    void keepPacedTime();

    State m_state = Idle;
    QString m_symbol;
    QList<ReplayTick> m_ticks;
    int64_t m_fromMs = 0;
    int64_t m_toMs = 0;
    bool m_truncated = false;
    bool m_clamped = false;
    QList<DepthSnap> m_depthSnaps;
    int m_depthIndex = 0;
    bool m_depthTruncated = false;
    QByteArray m_pendingDepthBody;
    int m_tickIndex = 0;
    int64_t m_cursorUs = 0;
    int64_t m_holdUs = 0;
    double m_speed = 1.0;
    bool m_skipDeadTape = false;
    bool m_sessionMode = false;
    int64_t m_sessionFromMs = 0;
    int64_t m_sessionToMs = 0;
    int64_t m_nextChunkFromMs = 0;
    int64_t m_chunkRequestFromMs = 0;
    int64_t m_chunkRequestToMs = 0;
    QNetworkReply* m_chunkReply = nullptr;
    uint64_t m_tapeJobId = 0;
    uint64_t m_chunkJobId = 0;
    uint64_t m_generation = 0;
    QNetworkReply* m_ticksReply = nullptr;
    QNetworkReply* m_depthReply = nullptr;
    QTimer* m_paceTimer;
    int m_droppedSides = 0;
    int m_outOfOrder = 0;
    int m_chunkFailures = 0;
    bool m_cutShort = false;
    int64_t m_chunkRetryAtMs = 0;
    // When the running pace wait started (nowMs); -1 when no wait on the tape's clock runs.
    int64_t m_paceStartedMs = -1;
    // Tape time (µs) already waited past the cursor toward the next print by waits a pause or a
    // speed change cut short; the next wait is that much shorter.
    int64_t m_waitedUs = 0;
    ChunkRetry m_chunkRetry;
    std::function<int64_t()> m_clock;
};

} // namespace quorvane

Q_DECLARE_METATYPE(quorvane::ReplayFeed::ParsedTape)
