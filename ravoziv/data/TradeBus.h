// Carries trade prints from the stream thread to the GUI thread through a single-producer
// ring and hands them on in batches through tradesReceived. When full, new trades are refused.
// Batches leave at most once per drain period; the first print after a period without any is
// handed on at once rather than at the next turn of the timer.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>

#include "data/QuietWake.h"
#include "data/TradeTick.h"

class QTimer;

namespace quorvane {

template <typename T>
class SpscQueue;

// Declared on a cache-line boundary so the producer's counters never share a line with a
// neighbouring allocation; plain new and std::unique_ptr honour the alignment.
class alignas(64) TradeBus : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxPerDrain = 4096;
    // The most symbol texts the bus keeps by key.
    static constexpr qsizetype kMaxSymbolTexts = 4096;
    // While prints come a few at a time, a print is handed on this soon after the last batch
    // rather than at the end of the period; a batch of more than kQuickBatchMax prints (a
    // flood) turns that off until a timer tick finds the ring empty, so a flood keeps its one
    // batch a period.
    static constexpr int kQuickGapMs = 3;
    static constexpr qsizetype kQuickBatchMax = 64;
    // A quiet bus is drained by its wake and its timer sleeps. Where the wake's flag cannot be
    // made to reach the producer at once, the timer only catches a print pushed in the instant the
    // bus went quiet, and ticks this seldom instead of every period.
    static constexpr int kQuietTickMs = QuietWake::kQuietTickMs;

    struct Pod {
        double price;
        double size;
        int64_t timeUs;
        uint64_t symbolKey;
        char text[24];
        uint8_t buy;
    };

    explicit TradeBus(int rateHz = 60, uint64_t capacity = 131072, QObject* parent = nullptr);
    ~TradeBus() override;

    // A symbol as a trade record carries it: at most 23 UTF-16 units masked to 7 bits, and
    // the FNV-1a key of those bytes. Producers that see one symbol often compute it once.
    struct SymbolTag {
        uint64_t key;
        char text[24];
    };
    static SymbolTag symbolTag(const QString& symbol) noexcept;

    // Producer side (one thread). False when the ring was full and the trade was dropped.
    bool pushTrade(const QString& symbol, double price, double size, bool buy, int64_t timeUs) noexcept;
    bool pushTrade(const SymbolTag& symbol, double price, double size, bool buy, int64_t timeUs) noexcept;

    // Delivers one trade at once on the calling thread, bypassing the ring and the counters.
    void injectMainThread(const QString& symbol, double price, double size, bool buy);

    int intervalMs() const;
    // How often the timer drains now: the period; 0 while it sleeps and prints wake the bus (the
    // quiet tick where they cannot be relied on to).
    int tickMs() const;
    uint64_t capacity() const;
    uint64_t dropped() const { return m_dropped.load(std::memory_order_relaxed); }
    uint64_t pushed() const { return m_pushed.load(std::memory_order_relaxed); }
    uint64_t delivered() const { return m_delivered.load(std::memory_order_relaxed); }
    qsizetype symbolTexts() const { return m_symbols.size(); }
    // How often the drain timer was started afresh by a wake: a wake whose drain puts the bus back
    // to sleep leaves the timer alone.
    uint64_t periodStarts() const { return m_periodStarts; }

public slots:
    void drain();

signals:
    void tradesReceived(const quorvane::TradeTickList& trades);

private:
    bool pushTagged(const SymbolTag& symbol, double price, double size, bool buy, int64_t timeUs) noexcept;
    // The kept text of a record's symbol, entered in the table the first time its key is seen.
    [[gnu::noinline]] const QString& symbolText(const Pod& pod);

    std::unique_ptr<SpscQueue<Pod>> m_ring;
    // The producer's last symbol and its tag: prints come in runs of one symbol, and the tag
    // depends only on the first 23 units, so it is rebuilt only when those change.
    struct LastSymbol {
        char16_t units[23];
        qsizetype count = -1;
        SymbolTag tag;
    };
    LastSymbol m_last;
    QHash<uint64_t, QString> m_symbols;
    TradeTickList m_spare; // the last batch, reused once its receivers are done with it
    QTimer* m_timer;
    int m_periodMs = 16;
    // Atomic only so that readers on other threads see whole values; each has one writer.
    std::atomic<uint64_t> m_dropped{0};
    std::atomic<uint64_t> m_pushed{0};
    std::atomic<uint64_t> m_delivered{0};

    // The wake of a quiet bus: a drain that finds nothing, or that empties the ring with a small
    // batch, marks the bus quiet, and the first push after it wakes the GUI thread, which drains
    // once kQuickGapMs have passed since the last batch. A push that finds the bus busy only
    // reads the flag.
    void drainWhenDue();
    void startPeriod();
    bool sleepUntilWoken();
    QuietWake m_wake;
    QTimer* m_dueTimer = nullptr; // a wake that came early drains when the period is up
    QElapsedTimer m_clock;
    qint64 m_lastBatchNs = -1;
    // Up while a wake's drain runs: the timer's period is started afresh unless the drain puts
    // the bus to sleep.
    bool m_freshPeriod = false;
    uint64_t m_periodStarts = 0;

    // Trades refused while the window thread fell behind are said in the log, at most once in
    // kLossQuietMs for as many as were lost since the last word: every tape, chart volume, trade
    // store and paper fill missed them.
    static constexpr qint64 kLossQuietMs = 10000;
    void sayLosses();
    uint64_t m_droppedSaid = 0;
    qint64 m_lossSaidAtMs = -1;
};

static_assert(sizeof(TradeBus::Pod) <= 64, "a trade record fits one slot");

} // namespace quorvane
