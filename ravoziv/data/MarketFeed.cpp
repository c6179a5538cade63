// The feed's start-up follows the order the window's start-up wiring gives it; its own
// receiver positions (rate estimate, per-symbol fan-out, last trades, book snapshots) are
// filled at construction so the order of the tables alone decides who runs when.
#include "data/MarketFeed.h"

#include <QByteArray>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "core/HandOverQueue.h"
#include "core/Logging.h"
#include "data/TickBatch.h"
#include "data/TickCoalescer.h"
#include "data/TickEvent.h"
#include "data/TradeBus.h"
#include "data/WsStreamClient.h"
#include "engine_bridge/EventDispatcher.h"
#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"

namespace quorvane {
namespace {

// Process-wide, as the feed is: a second window shares the estimate and the notifier's spacing.
double g_feedRate = 0.0;
bool g_feedFlowedOnce = false;
int64_t g_lastFeedNotifyMs = -1;
int g_feedNotifyAttempts = 0;

constexpr int64_t kFeedNotifySpacingMs = 1799999;

std::string_view viewOf(const QByteArray& utf8) {
    return std::string_view(utf8.constData(), static_cast<size_t>(utf8.size()));
}

// Written where it is queued, as every producer of the coalescer does: built here and copied
// in, the event would be read back whole right after being written in parts.
void queueEvent(TickCoalescer* coalescer, uint8_t kind, std::string_view text, double price, int64_t timeNs) {
    coalescer->emplaceOrDrop([&](TickEvent& ev) noexcept { ev.assign(kind, 0, timeNs, price, 0, text); });
}

} // namespace

MarketFeed::MarketFeed(TickCoalescer* coalescer, QObject* parent) : QObject(parent), m_coalescer(coalescer) {
    // A rotation of either table keeps the symbols the trader holds or shows: a held position's
    // mark, the risk limit reads it, must not go because a feed named thousands of others.
    const auto inUse = [this] {
        auto symbols = std::make_shared<const QSet<QString>>(m_symbolsInUse.collect());
        return std::function<bool(const QString&)>([symbols](const QString& key) { return symbols->contains(key); });
    };
    m_lastTradeBySymbol.setKeeper(inUse);
    m_bookSnaps.setKeeper(inUse);
    // The factor is the nominal drain rate, not the coalescer's configured one.
    m_receivers.drains.fill(DrainReceiver::FeedRate,
                            [](int events, int) { g_feedRate += 0.05 * (events * 60.0 - g_feedRate); });
    m_receivers.heartbeats.fill(HeartbeatReceiver::Coalescer, [this](const QDateTime& time) {
        queueEvent(m_coalescer, TickEvent::kNotice, "heartbeat", 0.0, time.toMSecsSinceEpoch() * 1000000);
    });
    m_receivers.trades.fill(TradeReceiver::PerSymbolFanOut,
                            [this](const TradeTickList& trades) { fanOutPerSymbol(trades); });
    m_receivers.summaries.fill(SummaryReceiver::LastTradeTable, [this](const SymAgg& a) {
        m_lastTradeBySymbol.insert(a.symbol.toUpper(), a.lastPrice);
    });
    m_receivers.depth.fill(DepthReceiver::BookSnapshot,
                           [this](const QString& symbol, const DepthBookPtr& book) { noteBook(symbol, book); });
}

MarketFeed::~MarketFeed() { shutdown(); }

void MarketFeed::connectEngineEvents(EventDispatcher* dispatcher) {
    connect(m_coalescer, &TickCoalescer::batchDrained, this,
            [this](int events, int micros) { m_receivers.drains.call(events, micros); });
    if (dispatcher) {
        connect(dispatcher, &EventDispatcher::heartbeatReceived, this,
                [this](const QDateTime& time) { m_receivers.heartbeats.call(time); });
        connect(dispatcher, &EventDispatcher::dataRefreshed, this, [this](const QString& text) {
            queueEvent(m_coalescer, TickEvent::kNotice, viewOf(text.toUtf8()), 0.0, 0);
        });
    }
    // A drain's events arrive in one call; each trade among them reaches the tick receivers in
    // queue order. Notices only count towards the drained events.
    connect(m_coalescer, &TickCoalescer::ticks, this, [this](const TickBatch& events) {
        if (!m_receivers.ticks.anyFilled())
            return;
        for (const TickEvent& event : events) {
            if (event.kind != TickEvent::kTrade)
                continue;
            // Held by value: a receiver that turns the event loop may come back here.
            const QString symbol = m_tickSymbols.text(event.textView());
            m_receivers.ticks.call(symbol, event.price);
        }
    });
    if (dispatcher) {
        connect(dispatcher, &EventDispatcher::symbolTickReceived, this, [this](const QString& symbol, double price) {
            queueEvent(m_coalescer, TickEvent::kTrade, viewOf(symbol.toUtf8()), price, 0);
        });
    }
}

void MarketFeed::createStream() {
    if (m_streamThread)
        return;
    m_streamThread = new QThread(this);
    m_streamThread->setObjectName(QStringLiteral("ws-stream"));
    m_streamClient = new WsStreamClient(m_coalescer);
    // TradeBus is declared on a cache-line boundary; plain new honours that.
    m_tradeBus = std::make_unique<TradeBus>(60, 131072);
    m_streamClient->setTradeBus(m_tradeBus.get());
}

void MarketFeed::moveStreamToThread() {
    if (m_streamClient && m_streamThread)
        m_streamClient->moveToThread(m_streamThread);
}

void MarketFeed::connectStreamLife() {
    if (!m_streamThread)
        return;
    connect(m_streamThread, &QThread::started, m_streamClient, &WsStreamClient::start);
    connect(m_streamThread, &QThread::finished, m_streamClient, &QObject::deleteLater);
}

// A window thread that stops taking the inbox (a long paint, a modal dialog) while books keep
// coming would have it grow without end, and on its next turn hand its ladders every book of the
// spell in turn, each an older price than the market's. A book is a whole snapshot of its symbol,
// so once the inbox is this long the books a later one of the same symbol supersedes go; every
// other item stays, in order.
struct MarketFeed::StreamInbox : HandOverQueue<StreamItem> {
    static constexpr size_t kThinFrom = 1024;
    // Under the queue's lock. The length at which the items are next thinned: twice what the
    // last thinning left, so a queue long with what it must keep is not walked at every item.
    size_t thinAt = kThinFrom;
    void thin(std::vector<StreamItem>& items) {
        if (items.size() <= 1)
            thinAt = kThinFrom;
        if (items.size() < thinAt)
            return;
        QSet<QString> newest; // the symbols whose newest book the walk from the end has passed
        std::vector<bool> superseded(items.size(), false);
        for (size_t i = items.size(); i-- > 0;) {
            const StreamItem& item = items[i];
            if (!item.book)
                continue;
            if (newest.contains(item.symbol))
                superseded[i] = true;
            else
                newest.insert(item.symbol);
        }
        const size_t before = items.size();
        size_t at = 0;
        std::erase_if(items, [&](const StreamItem&) { return superseded[at++]; });
        thinAt = std::max(kThinFrom, 2 * items.size());
        logFormatted(LogLevel::Info, "MarketFeed: the window fell behind the stream — {} older books dropped",
                     before - items.size());
    }
};

void MarketFeed::connectFanOut() {
    if (!m_streamClient)
        return;
    // Books come from the stream thread several at a time when the window thread is busy (a
    // reconnect's snapshots, a fast book): they reach the depth receivers through one posted call
    // per turn of the window thread, not one per book, each book in the order it came. A trade
    // batch drained meanwhile rides on the same call: its receivers still take it from a posted
    // call, after the drain's own turn, and one call takes a turn's books and trades together.
    m_inbox = std::make_unique<StreamInbox>();
    connect(
        m_tradeBus.get(), &TradeBus::tradesReceived, this,
        [this](const TradeTickList& trades) {
            if (!trades.isEmpty())
                handOver({{}, {}, trades});
        },
        Qt::DirectConnection);
    connect(
        m_streamClient, &WsStreamClient::depthBookReceived, this,
        [this](const QString& symbol, const DepthBookPtr& book) {
            handOver({symbol, book});
        },
        Qt::DirectConnection);
    // Through the same hand-over as the books, so the receivers see a new connection after the
    // last book of the old one and before the first of its own. A lost connection is down until
    // its prints come again (a reconnect that carries none yet has not brought the market back),
    // in order with the books and trades around it; so is a gateway not reached since start.
    connect(
        m_streamClient, &WsStreamClient::connectionStateChanged, this,
        [this](bool connected) {
            if (connected)
                handOver({});
            else
                handOver({{}, {}, {}, -1});
        },
        Qt::DirectConnection);
    connect(
        m_streamClient, &WsStreamClient::connectFailed, this, [this] { handOver({{}, {}, {}, -1}); },
        Qt::DirectConnection);
    connect(
        m_streamClient, &WsStreamClient::dataFlowing, this,
        [this](bool flowing) {
            if (flowing)
                handOver({{}, {}, {}, 1});
        },
        Qt::DirectConnection);
}

void MarketFeed::setStreamDown(bool down) {
    if (m_streamDown == down)
        return;
    m_streamDown = down;
    emit streamDownChanged(down);
}

void MarketFeed::handOver(StreamItem item) {
    if (m_inbox->put(std::move(item), [this](std::vector<StreamItem>& items) { m_inbox->thin(items); }))
        QMetaObject::invokeMethod(this, &MarketFeed::takeHandedOver, Qt::QueuedConnection);
}

void MarketFeed::takeHandedOver() {
    std::vector<StreamItem> taken = m_inbox->takeAll();
    // A receiver may turn the event loop; books handed over meanwhile come by the next call.
    for (const StreamItem& item : std::as_const(taken)) {
        if (item.stream != 0) {
            m_printsFlowed = m_printsFlowed || item.stream > 0;
            setStreamDown(item.stream < 0);
        } else if (item.book) {
            m_receivers.depth.call(item.symbol, item.book);
        } else if (!item.trades.isEmpty()) {
            m_receivers.trades.call(item.trades);
        } else {
            // Before the first print of this run a quiet connection may be a closed market (a
            // terminal started on a weekend): reaching the gateway is all that can be asked of it.
            if (!m_printsFlowed)
                setStreamDown(false);
            m_receivers.depthRestart.call();
        }
    }
    m_inbox->giveBack(std::move(taken));
}

void MarketFeed::startStream() {
    if (m_streamThread && !m_streamThread->isRunning())
        m_streamThread->start(QThread::InheritPriority);
}

void MarketFeed::shutdown() {
    if (!m_streamThread)
        return;
    // Taken while the thread still runs, so the guard never races the client's deletion.
    const QPointer<WsStreamClient> client(m_streamClient);
    if (m_streamClient)
        QMetaObject::invokeMethod(m_streamClient, "stop", Qt::QueuedConnection);
    m_streamThread->quit();
    if (m_streamThread->wait(QDeadlineTimer(2000, Qt::CoarseTimer))) {
        // The deferred delete at the thread's end frees the client, but it never comes when the
        // thread was never started (start-up stopped before that step) and was seen not to run
        // during the application's teardown; the stopped thread leaves the client to us then.
        delete client.data();
    } else {
        // A client on a terminated thread may be mid-call; it is left rather than freed.
        logFormatted(LogLevel::Warn, "MainShellWindow: ws-stream did not stop within 2000ms — terminating");
        m_streamThread->terminate();
        m_streamThread->wait(1000);
    }
    m_streamClient = nullptr;
}

void MarketFeed::invokeOnStream(const char* method, const QString& argument) {
    if (m_streamClient)
        QMetaObject::invokeMethod(m_streamClient, method, Qt::QueuedConnection, Q_ARG(QString, argument));
}

QHash<QString, SymAgg> MarketFeed::aggregateBySymbol(const TradeTickList& trades) {
    QHash<QString, SymAgg> out;
    for (const TradeTick& t : trades) {
        SymAgg& a = out[t.symbol];
        if (a.lastPrice == 0.0) {
            a.symbol = t.symbol;
            a.high = t.price;
            a.low = t.price;
        } else {
            a.high = std::max(a.high, t.price);
            a.low = std::min(a.low, t.price);
        }
        a.lastPrice = t.price;
        a.lastSize = t.size;
        a.lastBuy = t.buy;
    }
    return out;
}

QList<double> MarketFeed::tradeStorePrices(const SymAgg& agg) {
    QList<double> prices{agg.high};
    if (agg.low != agg.high)
        prices.append(agg.low);
    if (agg.lastPrice != prices.last())
        prices.append(agg.lastPrice);
    return prices;
}

bool MarketFeed::snapFromBook(const DepthBook& book, int64_t nowMs, BookImbalanceSnap* out) {
    BookImbalanceSnap snap;
    snap.capturedMs = nowMs;
    const int bidLevels = std::min<int>(10, book.bids.size());
    const int askLevels = std::min<int>(10, book.asks.size());
    for (int i = 0; i < bidLevels; ++i)
        snap.bidSize += static_cast<double>(book.bids[i].second);
    for (int i = 0; i < askLevels; ++i)
        snap.askSize += static_cast<double>(book.asks[i].second);
    snap.bestBid = book.bestBid;
    snap.bestAsk = book.bestAsk;
    snap.levels = std::min(bidLevels, askLevels);
    if (bidLevels == 0 || askLevels == 0)
        return false;
    if (out)
        *out = snap;
    return true;
}

double MarketFeed::lastTradePrice(const QString& symbol) const {
    const double* price = m_lastTradeBySymbol.find(symbol.toUpper());
    return price ? *price : 0.0;
}

bool MarketFeed::bookSnap(const QString& symbol, BookImbalanceSnap* out) const {
    const BookImbalanceSnap* snap = m_bookSnaps.find(symbol.toUpper());
    if (!snap)
        return false;
    if (out)
        *out = *snap;
    return true;
}

void MarketFeed::fanOutPerSymbol(const TradeTickList& trades) {
    const QHash<QString, SymAgg> aggs = aggregateBySymbol(trades);
    for (const SymAgg& a : aggs)
        m_receivers.summaries.call(a);
}

void MarketFeed::noteBook(const QString& symbol, const DepthBookPtr& book) {
    if (!book)
        return;
    BookImbalanceSnap snap;
    // A one-sided book leaves the last usable snapshot in place.
    if (snapFromBook(*book, QDateTime::currentMSecsSinceEpoch(), &snap))
        m_bookSnaps.insert(symbol.toUpper(), snap);
}

double MarketFeed::rateEstimate() { return g_feedRate; }
int MarketFeed::idleNotifyAttempts() { return g_feedNotifyAttempts; }
void MarketFeed::noteFlowing() { g_feedFlowedOnce = true; }

void MarketFeed::resetHealth() {
    g_feedRate = 0.0;
    g_feedFlowedOnce = false;
    g_lastFeedNotifyMs = -1;
    g_feedNotifyAttempts = 0;
}

bool MarketFeed::takeIdleNotification(int64_t nowMs, bool notificationsEnabled) {
    if (!g_feedFlowedOnce || !notificationsEnabled)
        return false;
    if (isFuturesMarketClosed(nowMs / 1000, isUsMarketHoliday))
        return false;
    if (g_lastFeedNotifyMs >= 0 && nowMs - g_lastFeedNotifyMs <= kFeedNotifySpacingMs)
        return false;
    // Counted before anything shows, so attempts that show nothing still keep the spacing.
    g_lastFeedNotifyMs = nowMs;
    ++g_feedNotifyAttempts;
    return true;
}

} // namespace quorvane
