// Start-up wiring of the live data, run as the core's ordered wiring steps: the market
// feed's engine events, "ws-stream" thread, fan-out and subscriptions, and the window's
// handlers of the stream's status (lamps, labels, the idle notification).
#include "shell/MainShellWindow.h"

#include <QFrame>
#include <QLabel>
#include <QSettings>
#include <QStatusBar>
#include <QSystemTrayIcon>

#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "core/Translation.h"
#include "core/WinShellIntegration.h"
#include "data/MarketFeed.h"
#include "data/WsStreamClient.h"
#include "shell/AppCore.h"
#include "shell/ShellTables.h"
#include "shell/SteadyCaption.h"
#include "shell/commands/CommandFrecency.h"
#include "shell/commands/CommandPalette.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/KeyboardBindings.h"
#include "shell/SymbolBus.h"

namespace quorvane {

double MainShellWindow::lastTradePrice(const QString& symbol) const { return m_core->feed()->lastTradePrice(symbol); }

SymbolBus* MainShellWindow::symbolBus() const { return m_core->symbolBus(); }
TimeframeBus* MainShellWindow::timeframeBus() const { return m_core->timeframeBus(); }
CrosshairBus* MainShellWindow::crosshairBus() const { return m_core->crosshairBus(); }
LinkGroupManager* MainShellWindow::linkGroups() const { return m_core->linkGroups(); }
LiveChartFetcher* MainShellWindow::chartFetcher() const { return m_core->chartFetcher(); }
TickCoalescer* MainShellWindow::tickCoalescer() const { return m_core->tickCoalescer(); }
TradeBus* MainShellWindow::tradeBus() const { return m_core->feed()->tradeBus(); }
QThread* MainShellWindow::streamThread() const { return m_core->feed()->streamThread(); }
WsStreamClient* MainShellWindow::streamClient() const { return m_core->feed()->streamClient(); }

void MainShellWindow::invokeOnStream(const char* method, const QString& argument) {
    m_core->feed()->invokeOnStream(method, argument);
}

namespace {

std::function<void(ShellHost&)>& folderImportStart() {
    static std::function<void(ShellHost&)> start;
    return start;
}

} // namespace

void setFolderImportStart(std::function<void(ShellHost&)> start) { folderImportStart() = std::move(start); }

void MainShellWindow::wireStartup() {
    ShellTables& t = m_core->tables();
    using W = MainShellWindow;
    W::fillOwn(t.wire, WireStep::KeyboardHints, [](W& w) {
        w.m_keyboardBindings = new KeyboardBindings(&w);
        w.m_keyboardBindings->wireKeyboardTeachHints();
        w.m_keyboardBindings->applyHotkeyOverrides(&w.m_appEventFilterInstalled);
    });
    // The palette is made the first time it is opened (onShowCommandPalette): a dialog that
    // stands hidden is still polished under the application's sheet and holds its own sheet's
    // rules for the whole run, though many desks never open it.
    W::fillOwn(t.wire, WireStep::CommandPalette, [](W&) {});
    W::fillOwn(t.wire, WireStep::FolderImportAndFrecency, [](W& w) {
        if (folderImportStart())
            folderImportStart()(w);
        CommandFrecency::instance().load();
    });
    // Every command run from any launcher counts towards the palette's recent list.
    // A command that failed is said where the trader looks after a key or the palette's Enter.
    W::fillOwn(t.wire, WireStep::ExecutedCommands, [](W& w) {
        connectFrecencyToRegistry();
        QObject::connect(&CommandRegistry::instance(), &CommandRegistry::commandFailed, &w,
                         [window = &w](const QString& id, const QString& reason) {
                             QString title = id;
                             for (const Command& c : CommandRegistry::instance().all())
                                 if (c.id == id)
                                     title = CommandPalette::displayTitle(c.title);
                             if (window->statusBar())
                                 window->statusBar()->showMessage(tr_("%1 failed — %2").arg(title, reason), 8000);
                         });
    });
    W::fillOwn(t.wire, WireStep::EngineEvents, [](W& w) {
        w.m_core->receivers().drains.fill(
            DrainReceiver::FeedLamp, [window = &w](int events, int micros) { window->onBatchDrained(events, micros); });
        w.m_core->feed()->connectEngineEvents(w.m_dispatcher);
    });
    W::fillOwn(t.wire, WireStep::CreateStream, [](W& w) { w.m_core->feed()->createStream(); });
    W::fillOwn(t.wire, WireStep::MoveStream, [](W& w) { w.m_core->feed()->moveStreamToThread(); });
    W::fillOwn(t.wire, WireStep::StreamAuthSignals, [](W& w) {
        WsStreamClient* client = w.streamClient();
        connect(client, &WsStreamClient::authRejected, &w, &W::onStreamAuthRejected, Qt::QueuedConnection);
        connect(client, &WsStreamClient::sessionExpired, &w, &W::onStreamSessionExpired, Qt::QueuedConnection);
        connect(client, &WsStreamClient::roleChanged, &w, &W::onStreamRoleChanged, Qt::QueuedConnection);
    });
    W::fillOwn(t.wire, WireStep::StreamConnectionState, [](W& w) {
        connect(w.streamClient(), &WsStreamClient::connectionStateChanged, &w, &W::onStreamConnectionState);
    });
    W::fillOwn(t.wire, WireStep::StreamLife, [](W& w) { w.m_core->feed()->connectStreamLife(); });
    W::fillOwn(t.wire, WireStep::StreamHealth, [](W& w) {
        connect(w.streamClient(), &WsStreamClient::rttMeasured, &w,
                [window = &w](double ms) { window->m_core->tables().rtt.call(*window, ms); });
        connect(w.streamClient(), &WsStreamClient::dataFlowing, &w, &W::onStreamDataFlowing);
    });
    W::fillOwn(t.wire, WireStep::FanOut, [](W& w) { w.m_core->feed()->connectFanOut(); });
    W::fillOwn(t.wire, WireStep::DepthSymbol, [](W& w) {
        connect(w.symbolBus(), &SymbolBus::symbolChanged, w.streamClient(), &WsStreamClient::setDepthSymbol);
        if (!w.symbolBus()->symbol().isEmpty())
            w.invokeOnStream("setDepthSymbol", w.symbolBus()->symbol());
    });
    W::fillOwn(t.wire, WireStep::BusSubscription, [](W& w) { w.m_core->holdBusSymbolTrades(); });
    W::fillOwn(t.wire, WireStep::CryptoPerpetuals, [](W& w) {
        w.invokeOnStream("subscribeSymbol", QStringLiteral("BTC-PERP"));
        w.invokeOnStream("subscribeSymbol", QStringLiteral("ETH-PERP"));
    });
    W::fillOwn(t.wire, WireStep::StartStream, [](W& w) { w.m_core->feed()->startStream(); });
    t.wire.call(*this);
}

void MainShellWindow::onShowCommandPalette() {
    if (!m_commandPalette) {
        m_commandPalette = new CommandPalette(this);
        m_commandPalette->setSymbolBus(symbolBus());
    }
    m_commandPalette->showAndFocus();
}

void MainShellWindow::onBatchDrained(int, int micros) {
    // An engine heartbeat or a stored document drains too, while the gateway may be down: the
    // lamp the stream turned idle stays so until its trades flow again.
    if (m_core->feed()->streamIdle())
        return;
    if (m_feedLed)
        setLedState(m_feedLed, 1);
    // Batches drain some 36 times a second; the figure is read at most four times a second.
    setPacedCaption(m_feedLabel, tr_("FEED %1us").arg(micros), 250);
}

void MainShellWindow::onStreamConnectionState(bool connected) {
    if (!connected)
        return;
    m_core->tables().connected.call(*this);
}

void MainShellWindow::onStreamDataFlowing(bool flowing) {
    m_core->feed()->noteStreamFlowing(flowing);
    if (flowing) {
        MarketFeed::noteFlowing();
        setLedState(m_feedLed, 1);
        setSteadyCaption(m_feedLabel, tr_("FEED LIVE"));
        m_core->tables().flowing.call(*this);
        return;
    }
    setLedState(m_feedLed, 3);
    setSteadyCaption(m_feedLabel, tr_("FEED IDLE"));

    if (!MarketFeed::takeIdleNotification(
            nowMs(), livesettings::flag(QStringLiteral("notifications/os_enabled"), true)))
        return;
    WinShellIntegration& shell = WinShellIntegration::instance();
    if (!shell.awayFromTerminal())
        return;
    if (shell.notify(tr_("Feed idle"), tr_("Live data stopped flowing — panels hold last real state."),
                     WinShellIntegration::Urgency::FeedIdle))
        return;
    if (m_trayIcon && QSystemTrayIcon::supportsMessages())
        m_trayIcon->showMessage(tr_("Feed idle"), tr_("Live data stopped flowing."), QSystemTrayIcon::Warning, 10000);
}

void MainShellWindow::onStreamAuthRejected() { m_core->tables().authRejected.call(*this); }

void MainShellWindow::onStreamSessionExpired() {
    logFormatted(LogLevel::Info, "session expired (structured gateway event) — re-handshaking with a fresh token");
    // The client re-handshakes by itself; no token refresh is asked for.
    m_core->tables().sessionExpired.call(*this);
}

void MainShellWindow::onStreamRoleChanged() { m_core->tables().roleChanged.call(*this); }

} // namespace quorvane
