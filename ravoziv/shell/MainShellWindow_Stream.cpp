// Start-up wiring of the live data: the "ws-stream" thread with the gateway client, the trade
// bus, the engine events into the tick coalescer, the stream's status handlers, and the
// fan-out of ticks, trade batches and depth books to the window's receivers.
#include "shell/MainShellWindow.h"

#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QThread>

#include <cmath>
#include <ctime>
#include <new>

#include "core/Logging.h"
#include "core/Translation.h"
#include "core/WinShellIntegration.h"
#include "data/SessionClock.h"
#include "data/TickCoalescer.h"
#include "data/TickEvent.h"
#include "data/TradeBus.h"
#include "data/WsStreamClient.h"
#include "engine_bridge/EventDispatcher.h"
#include "shell/commands/CommandFrecency.h"
#include "shell/commands/CommandPalette.h"
#include "shell/commands/KeyboardBindings.h"
#include "shell/SymbolBus.h"
#include "shell/UsMarketCalendar.h"

namespace quorvane {
namespace {

// Process-wide, as the feed is: a second window shares the estimate and the notifier's spacing.
double g_feedRate = 0.0;
bool g_feedFlowedOnce = false;
int64_t g_lastFeedNotifyMs = -1;
int g_feedNotifyAttempts = 0;

constexpr int64_t kFeedNotifySpacingMs = 1799999;

TickEvent noticeEvent(const QByteArray& text, int64_t timeNs) {
    TickEvent ev;
    ev.kind = TickEvent::kNotice;
    ev.timeNs = timeNs;
    ev.setText(std::string_view(text.constData(), static_cast<size_t>(text.size())));
    return ev;
}

} // namespace

double MainShellWindow::feedRateEstimate() { return g_feedRate; }
int MainShellWindow::feedNotifyAttempts() { return g_feedNotifyAttempts; }

double MainShellWindow::lastTradePrice(const QString& symbol) const {
    return m_lastTradeBySymbol.value(symbol.toUpper(), 0.0);
}

bool MainShellWindow::bookSnap(const QString& symbol, BookImbalanceSnap* out) const {
    const auto it = m_bookSnaps.constFind(symbol.toUpper());
    if (it == m_bookSnaps.constEnd())
        return false;
    if (out)
        *out = *it;
    return true;
}

void MainShellWindow::invokeOnStream(const char* method, const QString& argument) {
    if (m_streamClient)
        QMetaObject::invokeMethod(m_streamClient, method, Qt::QueuedConnection, Q_ARG(QString, argument));
}

void MainShellWindow::wireStartup() {
    // Commands are registered and menu commands harvested here.
    m_keyboardBindings = new KeyboardBindings(this);
    m_keyboardBindings->wireKeyboardTeachHints();
    // Wall layouts are set up here.
    // The voice engine is set up here.
    // The MIDI deck is loaded and connected here.
    // New screens are watched here.
    m_commandPalette = new CommandPalette(this);
    m_commandPalette->setSymbolBus(m_symbolBus);
    // Trade-store signals are connected here.
    // The watched-folder import is connected and loaded here.
    CommandFrecency::instance().load();
    connectFrecencyToRegistry();

    connect(m_coalescer, &TickCoalescer::batchDrained, this, &MainShellWindow::onBatchDrained);
    if (m_dispatcher) {
        connect(m_dispatcher, &EventDispatcher::heartbeatReceived, this, [this](const QDateTime& time) {
            m_coalescer->pushOrDrop(noticeEvent(QByteArrayLiteral("heartbeat"), time.toMSecsSinceEpoch() * 1000000));
            // The liveness indicator notes the heartbeat here.
        });
        connect(m_dispatcher, &EventDispatcher::dataRefreshed, this,
                [this](const QString& text) { m_coalescer->pushOrDrop(noticeEvent(text.toUtf8(), 0)); });
    }
    connect(m_coalescer, &TickCoalescer::tick, this, &MainShellWindow::onCoalescedTick);
    if (m_dispatcher) {
        connect(m_dispatcher, &EventDispatcher::symbolTickReceived, this, [this](const QString& symbol, double price) {
            TickEvent ev;
            ev.kind = TickEvent::kTrade;
            ev.price = price;
            const QByteArray utf8 = symbol.toUtf8();
            ev.setText(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
            m_coalescer->pushOrDrop(ev);
        });
    }

    // The sign-in service and the sign-in gate are made and connected, and the stored token loaded, here.

    m_streamThread = new QThread(this);
    m_streamThread->setObjectName(QStringLiteral("ws-stream"));
    m_streamClient = new WsStreamClient(m_coalescer);
    void* raw = ::operator new (sizeof(TradeBus), std::align_val_t{64});
    m_tradeBus.reset(new (raw) TradeBus(60, 131072));
    m_streamClient->setTradeBus(m_tradeBus.get());
    // The sign-in service's current token is handed to the client here, before the move.
    m_streamClient->moveToThread(m_streamThread);

    // Token changes of the sign-in service reach the client here.
    connect(m_streamClient, &WsStreamClient::authRejected, this, &MainShellWindow::onStreamAuthRejected,
            Qt::QueuedConnection);
    connect(m_streamClient, &WsStreamClient::sessionExpired, this, &MainShellWindow::onStreamSessionExpired,
            Qt::QueuedConnection);
    connect(m_streamClient, &WsStreamClient::roleChanged, this, &MainShellWindow::onStreamRoleChanged,
            Qt::QueuedConnection);

    // The market narrator and the cross-market model attach to the client and the trade bus here.
    // The calendar, news and statements fetchers and the narrator poll timer start here.

    connect(m_streamClient, &WsStreamClient::connectionStateChanged, this, &MainShellWindow::onStreamConnectionState);
    connect(m_streamThread, &QThread::started, m_streamClient, &WsStreamClient::start);
    connect(m_streamThread, &QThread::finished, m_streamClient, &QObject::deleteLater);
    connect(m_streamClient, &WsStreamClient::rttMeasured, this, [](double) {
        // The liveness indicator shows the round-trip time here.
    });
    connect(m_streamClient, &WsStreamClient::dataFlowing, this, &MainShellWindow::onStreamDataFlowing);

    // Trade batches reach the primary chart here.
    // Trade batches reach the local feed cache here.
    // Trade batches drive the market-ticker sound here.
    // Trade batches reach the chart grid here.
    // Depth books reach the study market feed here.
    // Trade batches reach the study market feed here.
    connect(m_streamClient, &WsStreamClient::depthBookReceived, this, &MainShellWindow::onDepthBookSnapshot,
            Qt::QueuedConnection);

    connect(m_symbolBus, &SymbolBus::symbolChanged, m_streamClient, &WsStreamClient::setDepthSymbol);
    if (!m_symbolBus->symbol().isEmpty())
        invokeOnStream("setDepthSymbol", m_symbolBus->symbol());

    // The gamma fetchers, their timer, and the gamma and chart-level refresh triggers are set up here.
    connect(m_tradeBus.get(), &TradeBus::tradesReceived, this, &MainShellWindow::fanOutPerSymbol, Qt::QueuedConnection);

    // The two index baskets, their history fetchers and timer are made here, and their legs subscribed.
    // Trade batches reach the alerts window here.
    // Trade batches reach the level touches here.
    // Legacy trade settings are imported once and the trade milestones armed here.
    // The automated desk is scheduled here when it was left armed.

    connect(m_symbolBus, &SymbolBus::symbolChanged, m_streamClient, &WsStreamClient::subscribeSymbol);
    if (!m_symbolBus->symbol().isEmpty())
        invokeOnStream("subscribeSymbol", m_symbolBus->symbol());
    invokeOnStream("subscribeSymbol", QStringLiteral("BTC-PERP"));
    invokeOnStream("subscribeSymbol", QStringLiteral("ETH-PERP"));

    m_streamThread->start(QThread::InheritPriority);
    m_keyboardBindings->applyHotkeyOverrides(&m_appEventFilterInstalled);
}

void MainShellWindow::onShowCommandPalette() {
    if (m_commandPalette)
        m_commandPalette->showAndFocus();
}

void MainShellWindow::onBatchDrained(int events, int micros) {
    if (m_feedLed)
        setLedState(m_feedLed, 1);
    if (m_feedLabel)
        m_feedLabel->setText(tr_("FEED %1us").arg(micros));
    // The factor is the nominal drain rate, not the coalescer's configured one.
    g_feedRate += 0.05 * (events * 60.0 - g_feedRate);
    // The ambient bed's intensity follows the estimate here.
    // The liveness indicator shows the rate here.
}

void MainShellWindow::onCoalescedTick(const TickEvent& event) {
    if (event.kind != TickEvent::kTrade)
        return;
    // The watchlist and then the positions receive the symbol and price here.
}

void MainShellWindow::onStreamConnectionState(bool connected) {
    if (!connected)
        return;
    // On every connect the marquee and watchlist symbols are subscribed again and fed to the bar feed here.
}

bool MainShellWindow::feedMarketClosed(int64_t utcSec) {
    const std::time_t ny = static_cast<std::time_t>(utcSec + easternOffsetSec(utcSec));
    std::tm t{};
    gmtime_r(&ny, &t);
    const int minute = t.tm_hour * 60 + t.tm_min;
    if (t.tm_wday == 6)
        return true;
    if (t.tm_wday == 0 && minute < 18 * 60)
        return true;
    if (t.tm_wday == 5 && minute >= 17 * 60)
        return true;
    if (isUsMarketHoliday(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday))
        return true;
    return minute >= 17 * 60 && minute < 18 * 60;
}

void MainShellWindow::onStreamDataFlowing(bool flowing) {
    if (flowing) {
        g_feedFlowedOnce = true;
        setLedState(m_feedLed, 1);
        if (m_feedLabel)
            m_feedLabel->setText(tr_("FEED LIVE"));
        // Every depth ladder is told that the feed is live here.
        return;
    }
    setLedState(m_feedLed, 3);
    if (m_feedLabel)
        m_feedLabel->setText(tr_("FEED IDLE"));

    const int64_t now = nowMs();
    if (!g_feedFlowedOnce || !QSettings().value(QStringLiteral("notifications/os_enabled"), true).toBool())
        return;
    if (feedMarketClosed(now / 1000))
        return;
    if (g_lastFeedNotifyMs >= 0 && now - g_lastFeedNotifyMs <= kFeedNotifySpacingMs)
        return;
    // Counted before anything shows, so attempts that show nothing still keep the spacing.
    g_lastFeedNotifyMs = now;
    ++g_feedNotifyAttempts;
    WinShellIntegration& shell = WinShellIntegration::instance();
    if (!shell.awayFromTerminal())
        return;
    if (shell.notify(QStringLiteral("Feed idle"),
                     QStringLiteral("Live data stopped flowing — panels hold last real state."),
                     WinShellIntegration::Urgency::FeedIdle))
        return;
    if (m_trayIcon && QSystemTrayIcon::supportsMessages())
        m_trayIcon->showMessage(QStringLiteral("Feed idle"), tr_("Live data stopped flowing."),
                                QSystemTrayIcon::Warning, 10000);
}

void MainShellWindow::onStreamAuthRejected() {
    // Every depth ladder is told that its session expired here.
    // The sign-in service refreshes the token here.
}

void MainShellWindow::onStreamSessionExpired() {
    logFormatted(LogLevel::Info, "session expired (structured gateway event) — re-handshaking with a fresh token");
    // Every depth ladder is told that its session expired here; the client re-handshakes itself.
}

void MainShellWindow::onStreamRoleChanged() {
    // The sign-in service refreshes the token here.
}

QHash<QString, MainShellWindow::SymAgg> MainShellWindow::aggregateBySymbol(const TradeTickList& trades) {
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

QList<double> MainShellWindow::tradeStorePrices(const SymAgg& agg) {
    QList<double> prices{agg.high};
    if (agg.low != agg.high)
        prices.append(agg.low);
    if (agg.lastPrice != prices.last())
        prices.append(agg.lastPrice);
    return prices;
}

void MainShellWindow::fanOutPerSymbol(const TradeTickList& trades) {
    const QHash<QString, SymAgg> aggs = aggregateBySymbol(trades);
    for (const SymAgg& a : aggs) {
        m_lastTradeBySymbol.insert(a.symbol.toUpper(), a.lastPrice);
        // The TPO, footprint, volume-profile and gamma-profile windows receive the summary here.
        // The index marquee receives the last price here.
        // The positions receive the last price here.
        // The order ticket receives the last price of its own symbol here.
        // The trade store receives tradeStorePrices(a) here.
    }
}

bool MainShellWindow::snapFromBook(const DepthBook& book, int64_t nowMs, BookImbalanceSnap* out) {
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

void MainShellWindow::onDepthBookSnapshot(const QString& symbol, const DepthBookPtr& book) {
    if (book) {
        BookImbalanceSnap snap;
        // A one-sided book leaves the last usable snapshot in place.
        if (snapFromBook(*book, QDateTime::currentMSecsSinceEpoch(), &snap))
            m_bookSnaps.insert(symbol.toUpper(), snap);
        // The local feed cache notes the book here.
    }
    // The primary chart ingests the book here.
}

} // namespace quorvane
