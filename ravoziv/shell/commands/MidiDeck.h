// Pads and knobs of a MIDI controller bound to command ids, with a dead-man pad: a "trade."
// command is sent only while the dead-man pad is physically held, only while the terminal is
// the active application, only after the window's trade gate approves it, and never longer
// than the hold ceiling; arming ("trade.arm…") is never reachable from the deck at all. This
// platform has no MIDI input backend: raw messages enter through the enqueue entry, from any
// thread, and are processed on the GUI thread by drainQueue().
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace quorvane {

enum class MidiMsgKind : int { Note = 0, ControlChange = 1 };

struct MidiSignal {
    MidiMsgKind kind = MidiMsgKind::Note;
    int channel = -1; // -1 any, else 0..15 for MIDI channels 1..16
    int number = 0;   // note or controller number, 0..127

    // "note:1:36", "cc:*:7".
    QString token() const;
    // Strict: exactly kind, channel ("*" or 1..16) and number (0..127); ok is false on anything else.
    static MidiSignal fromToken(const QString& token, bool* ok = nullptr);
    // "NOTE 36 · CH 1", "CC 7 · CH ANY".
    QString display() const;
    bool operator==(const MidiSignal& other) const = default;
};

struct MidiBinding {
    MidiSignal signal;
    bool deadMan = false;
    QString command; // empty for the dead-man
};

class MidiDeck : public QObject {
    Q_OBJECT
public:
    using TradeGate = std::function<bool(const QString& commandId, QString* reason)>;

    static constexpr int kQueueCapacity = 4096;
    static constexpr int kDrainBatch = 256;
    static constexpr int64_t kStalePressMs = 251;
    static constexpr int kDefaultHoldCeilingMs = 30000;

    // The process-wide deck. Tests and benchmarks may make decks of their own.
    static MidiDeck& instance();
    MidiDeck();
    ~MidiDeck() override;

    // QUORVANE_MIDIDECK_FILE when set, else "midi_deck.json" in the app-local data folder.
    QString filePath() const;
    void load();
    // Written through a save file: a failed write keeps the previous file whole.
    bool save() const;

    QStringList availableInputDevices() const { return {}; }
    void setEnabled(bool on);
    void setDeviceName(const QString& name);
    void setHoldCeilingMs(int ms);
    static int normalizeHoldCeilingMs(int ms);
    void setTradeGate(TradeGate gate) { m_tradeGate = std::move(gate); }
    void openDevice();
    void closeDevice(const QString& reason, bool keepTimer);
    void shutdown();

    bool bind(const MidiSignal& signal, const QString& commandId);
    bool bindDeadMan(const MidiSignal& signal);
    void unbind(const MidiSignal& signal);
    void clearBindings();
    void removeBindingAt(qsizetype index);
    bool hasDeadMan() const;
    bool deadManSignal(MidiSignal* out = nullptr) const;
    static bool canBeDeadMan(const MidiSignal& signal, QString* reason = nullptr);
    static bool isArmCommand(const QString& commandId);
    static bool isTradeCommand(const QString& commandId);

    void beginLearn();
    void cancelLearn() { m_learning = false; }

    // Safe from any thread: queues one raw message with its arrival time.
    void enqueueFromCallbackForWin32(uint8_t status, uint8_t data1, uint8_t data2);
    // GUI thread: processes up to 256 queued messages.
    void drainQueue();
    void pumpInputForTest() { drainQueue(); }

    void setDeadManHeld(bool held, const QString& reason);
    void enforceHoldCeiling(int64_t nowMs);
    void onPress(MidiMsgKind kind, int channel, int number);
    void onRelease(MidiMsgKind kind, int channel, int number);

    bool isEnabled() const { return m_enabled; }
    QString deviceName() const { return m_deviceName; }
    QString openDeviceName() const { return m_openDeviceName; }
    bool isDeviceOpen() const { return !m_openDeviceName.isEmpty(); }
    QString statusText() const { return m_statusText; }
    const QList<MidiBinding>& bindings() const { return m_bindings; }
    int holdCeilingMs() const { return m_holdCeilingMs; }
    bool isDeadManHeld() const { return m_deadManHeld; }
    bool isLearning() const { return m_learning; }
    int queuedForTest() const;

    // The monotonic clock in ms (read on the enqueuing thread too, so it must be thread-safe),
    // and whether the terminal is the active application; tests inject both.
    void setClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }
    void setActiveProbe(std::function<bool()> probe) { m_activeProbe = std::move(probe); }

signals:
    void deviceOpened(const QString& name);
    void deviceClosed(const QString& name, const QString& reason);
    void deadManChanged(bool held, const QString& reason);
    void learned(const QString& token, const QString& display);
    void commandFired(const QString& commandId);
    void commandRefused(const QString& commandId, const QString& reason);
    void bindingsChanged();

private:
    // Renames an unreadable file at the deck's path to "<file>.rejected-<time>"; false when it stays.
    bool keepUnreadableFileAside() const;
    struct RawEvent {
        uint8_t status = 0;
        uint8_t data1 = 0;
        uint8_t data2 = 0;
        int64_t arrivalMs = 0;
    };

    int64_t nowMs() const;
    bool applicationActive() const;
    const MidiBinding* findBinding(MidiMsgKind kind, int channel, int number) const;
    void refuse(const QString& commandId, const QString& reason);

    bool m_enabled = false;
    QString m_deviceName;
    QString m_openDeviceName;
    QString m_statusText;
    void* m_deviceHandle = nullptr;
    QList<MidiBinding> m_bindings;
    int m_holdCeilingMs = kDefaultHoldCeilingMs;
    bool m_deadManHeld = false;
    int64_t m_heldSinceMs = 0;
    bool m_learning = false;
    bool m_draining = false;
    TradeGate m_tradeGate;
    bool m_keepTimer = false;
    int m_openDeviceIndex = -1;
    // The file at the deck's path could not be read: the next save keeps it beside the new one
    // rather than writing over the trader's pads.
    mutable bool m_keepUnreadableFile = false;

    mutable std::mutex m_queueLock;
    std::vector<RawEvent> m_queue;
    bool m_overflow = false;

    std::array<int, 2048> m_lastControllerValue{};
    std::function<int64_t()> m_clock;
    std::function<bool()> m_activeProbe;
};

} // namespace quorvane
