// The opt-in rich presence on the Discord desktop client: while the terminal runs, the trader's
// Discord profile may show that it is open and for how long and, when the trader also shares
// context, which kind of panel is in focus and which symbol is selected. Never money, size,
// accounts or orders: a symbol that does not look like a ticker is never published. Off unless
// switched on, unless an application id is supplied through QUORVANE_DISCORD_APP_ID, and in
// every harness run; one activity update per 15 s at most; a missing client is
// retried with growing pauses. Talks to the client's local IPC socket ("discord-ipc-0" to
// "-9"); everything runs on the GUI thread.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

class QLocalSocket;
class QTimer;

namespace quorvane {

class DiscordPresence : public QObject {
    Q_OBJECT
public:
    enum class Surface { None = 0, Charting, Book, Tape, VolumeProfile, OptionsFlow, Research };

    static constexpr int kSlots = 10;
    static constexpr qint64 kMinPushSpacingMs = 15000;
    static constexpr qint64 kMaxIncomingPayload = 65536;
    static constexpr int kClearFrameWaitMs = 200;

    // Frame operations of the client's IPC protocol.
    enum Op : quint32 { Handshake = 0, Frame = 1, Close = 2, Ping = 3, Pong = 4 };

    // The process-wide object, created on first use and destroyed with the application.
    static DiscordPresence* instance();
    // A separate object (tests); the process-wide one is instance().
    explicit DiscordPresence(QObject* parent = nullptr);
    ~DiscordPresence() override;

    // "presence/discord_enabled" and "presence/discord_context" (both false by default). The
    // setters only store; applyPreferences makes them take effect.
    static bool sharingEnabled();
    static void setSharingEnabled(bool on);
    static bool contextShared();
    static void setContextShared(bool on);

    // The trimmed QUORVANE_DISCORD_APP_ID; configured when it is 17 to 20 decimal digits.
    static QString applicationId();
    static bool isConfigured();
    // Whether presence may run now: switched on, configured, not a harness run.
    static bool mayRun();

    // Pure rules of what may be published.
    static QString sanitizeSymbol(const QString& symbol);
    static Surface surfaceForPanel(const QString& title);
    static QString surfaceLabel(Surface surface);
    static QJsonObject buildActivity(Surface surface, const QString& symbol, bool shareContext, qint64 startSecs);

    // The folder of the client's sockets: XDG_RUNTIME_DIR, else TMPDIR, else "/tmp".
    static QString socketFolder();
    // The pause before the next walk over the ten slots, for back-off step 0..5 (later steps
    // repeat the last): 15 s, 30 s, 60 s, 2 min, 5 min, 15 min.
    static int backoffDelayMs(int step);

    // The wire format: a little-endian operation and length, then the JSON payload.
    static QByteArray encodeFrame(quint32 op, const QByteArray& payload);
    enum class FrameRead { NeedMore, Complete, Oversized };
    struct WireFrame {
        quint32 op = 0;
        quint32 length = 0;
        QByteArray payload;
    };
    // Takes one whole frame off the front of `buffer`. An announced payload above 65 536 bytes
    // is Oversized (and the buffer left as it is): the connection is dropped, never buffered.
    static FrameRead takeFrame(QByteArray& buffer, WireFrame* frame);

    // What an incoming frame means to presence.
    enum class Incoming { Ready, Error, Closed, Ping, Other };
    struct IncomingFrame {
        Incoming kind = Incoming::Other;
        qint64 code = 0;
        QString message;
    };
    static IncomingFrame readIncoming(quint32 op, const QByteArray& payload);

    void applyPreferences();
    // Clears the activity (when ready) and closes the connection.
    void shutdown();

    // State, for the window's tests and the harness.
    bool isReady() const { return m_ready; }
    bool isStopped() const { return m_stopped; }
    bool isRefused() const { return m_refused; }
    int slotIndex() const { return m_slotIndex; }
    int backoffStep() const { return m_backoffStep; }
    Surface surface() const { return m_surface; }
    QString symbol() const { return m_symbol; }
    qint64 startSecs() const { return m_startSecs; }
    QTimer* reconnectTimer() const { return m_reconnectTimer; }
    QTimer* throttleTimer() const { return m_throttleTimer; }
    QLocalSocket* socket() const { return m_socket; }
    void setClockForTesting(std::function<qint64()> nowMs) { m_clock = std::move(nowMs); }

public slots:
    void setActiveSymbol(const QString& symbol);
    void setActivePanel(const QString& title);

private:
    void ensureConnected();
    void tryNextSlot();
    void writeFrame(quint32 op, const QByteArray& payload);
    void onConnected();
    void onReadyRead();
    void handleFrame(quint32 op, const QByteArray& payload);
    void onDrop();
    void handleDrop();
    void startPause();
    void pushThrottled();
    void pushNow();
    void teardown(bool clearActivity);
    qint64 nowMs() const; // the steady clock the spacing of pushes is measured on

    QLocalSocket* m_socket = nullptr;
    QTimer* m_reconnectTimer = nullptr;
    QTimer* m_throttleTimer = nullptr;
    QByteArray m_rxBuffer;
    int m_slotIndex = 0;
    int m_backoffStep = 0;
    bool m_ready = false;
    bool m_stopped = false;
    bool m_refused = false;
    bool m_dropPending = false;
    bool m_wasReady = false;
    Surface m_surface = Surface::None;
    QString m_symbol;
    qint64 m_startSecs = 0;
    qint64 m_lastPushMs = 0;
    QByteArray m_lastPayload;
    std::function<qint64()> m_clock;
};

} // namespace quorvane
