// The live market feed below any window: the "ws-stream" thread with the gateway client, the
// trade bus, the engine's events into the tick coalescer, the fan-out of ticks, trade batches,
// per-symbol summaries and depth books through the ordered receiver tables, the book snapshots
// and last trades, and the feed's health (rate estimate, idle notification spacing). Lives on
// the GUI thread; only the client runs on "ws-stream", reached through queued calls.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

#include "core/RecentTable.h"
#include "data/FeedReceivers.h"
#include "data/SymbolTextCache.h"
#include "data/SymbolsInUse.h"

class QThread;

namespace quorvane {

class EventDispatcher;
class TickCoalescer;
class TradeBus;
class WsStreamClient;
struct TickEvent;

class MarketFeed : public QObject {
    Q_OBJECT
public:
    // The coalescer is shared with the window's skeleton; it must outlive the feed.
    explicit MarketFeed(TickCoalescer* coalescer, QObject* parent = nullptr);
    ~MarketFeed() override;

    FeedReceivers& receivers() { return m_receivers; }
    const FeedReceivers& receivers() const { return m_receivers; }

    // Start-up, in the order the start-up wiring calls them.
    // Coalescer drains and ticks, and the engine's heartbeats, texts and symbol ticks into the
    // coalescer; a null dispatcher leaves the engine's part out.
    void connectEngineEvents(EventDispatcher* dispatcher);
    // The stopped "ws-stream" thread, the client and the trade bus, still on this thread.
    void createStream();
    // After this the client is reached only through queued calls.
    void moveStreamToThread();
    // Thread start runs the client's start; thread end deletes the client on its thread.
    void connectStreamLife();
    // Trade batches and depth books (both queued, through one posted call for all that came
    // meanwhile) into the receiver tables.
    void connectFanOut();
    void startStream();
    // Queued "stop", thread quit, a 2000 ms wait and, failing that, terminate and 1000 ms more.
    void shutdown();

    // Queued call of a client slot taking one text ("subscribeSymbol", "setDepthSymbol").
    void invokeOnStream(const char* method, const QString& argument);

    QThread* streamThread() const { return m_streamThread; }
    // For queued invocations and signal-level test hooks only; the client lives on "ws-stream".
    WsStreamClient* streamClient() const { return m_streamClient; }
    TradeBus* tradeBus() const { return m_tradeBus.get(); }
    TickCoalescer* tickCoalescer() const { return m_coalescer; }

    // Live-data rules, pure so they can be checked on their own.
    static QHash<QString, SymAgg> aggregateBySymbol(const TradeTickList& trades);
    // The prices handed to the trade store for one symbol of a batch: high, then the low
    // and the last price when they differ from the value passed just before.
    static QList<double> tradeStorePrices(const SymAgg& agg);
    static bool snapFromBook(const DepthBook& book, int64_t nowMs, BookImbalanceSnap* out);

    double lastTradePrice(const QString& symbol) const;
    bool bookSnap(const QString& symbol, BookImbalanceSnap* out) const;
    // The symbols the trader holds or shows: their last price and book are kept whatever else
    // prints. Each subsystem adds its source from its own folder.
    SymbolsInUse& symbolsInUse() { return m_symbolsInUse; }
    // The last price and book are held for at least this many of the most recent symbols, and
    // for no more than twice as many besides the symbols in use.
    static constexpr qsizetype kRecentSymbols = 4096;
    qsizetype lastTradeEntries() const { return m_lastTradeBySymbol.size(); }
    qsizetype bookSnapEntries() const { return m_bookSnaps.size(); }

    // Feed health, process-wide as the feed is: a second window shares the estimate and the
    // notifier's spacing.
    static double rateEstimate();
    static int idleNotifyAttempts();
    // The live flag of the first flowing report.
    static void noteFlowing();
    // Whether an idle report at nowMs may notify the user; when it may, the attempt is
    // counted and spaces the next one, whatever the notification then shows.
    static bool takeIdleNotification(int64_t nowMs, bool notificationsEnabled);
    // Back to a fresh process's health: for checks that share one process.
    static void resetHealth();
    // The stream's last word on its trades (GUI thread): idle from a "not flowing" report until
    // the next "flowing" one. Engine notices drain through the coalescer too, so a drain alone
    // does not tell that prints came again.
    void noteStreamFlowing(bool flowing) { m_streamIdle = !flowing; }
    bool streamIdle() const { return m_streamIdle; }
    // Whether the stream is down (GUI thread): from a lost connection until prints flow again,
    // and from a failed attempt until a connection opens while no print has come in this run.
    bool streamDown() const { return m_streamDown; }

signals:
    void streamDownChanged(bool down);

private:
    void setStreamDown(bool down);
    void fanOutPerSymbol(const TradeTickList& trades);
    void noteBook(const QString& symbol, const DepthBookPtr& book);
    // What reaches the window thread's receivers, in the order it came: books and the turns of the
    // connection from the stream thread (the depth receivers must see a turn between the books of
    // two connections), and the trade bus's batches from its drains on the window thread.
    struct StreamItem {
        QString symbol;
        DepthBookPtr book;    // null, with no trades: the stream connected (again)
        TradeTickList trades; // a trade batch
        int stream = 0;       // -1: the stream went down, 1: its prints flow again
    };
    struct StreamInbox;
    // Any thread: queues an item and posts the one call that takes the inbox, unless one is
    // already on its way.
    void handOver(StreamItem item);
    // GUI thread: everything handed over since the last call, in order.
    void takeHandedOver();

    TickCoalescer* m_coalescer;
    FeedReceivers m_receivers;
    QThread* m_streamThread = nullptr;
    WsStreamClient* m_streamClient = nullptr;
    std::unique_ptr<TradeBus> m_tradeBus;
    // The symbols printed and booked most recently, bounded: a stream of ever-new symbols
    // (thousands a second) would otherwise keep one entry for every symbol it ever named.
    SymbolsInUse m_symbolsInUse;
    SymbolTextCache m_tickSymbols;
    RecentTable<QString, double> m_lastTradeBySymbol{kRecentSymbols};
    RecentTable<QString, BookImbalanceSnap> m_bookSnaps{kRecentSymbols};
    std::unique_ptr<StreamInbox> m_inbox;
    bool m_streamIdle = false;
    bool m_streamDown = false;
    bool m_printsFlowed = false; // a print came at least once in this run
};

} // namespace quorvane
