/*
 * Turns what the trader asks for in the connections window into calls on the broker sessions and
 * the trading desk, and brings outcomes back as status-bar text. Start-up only registers the menu
 * filler and a finalize step. The menu entry then builds a window from the current configurations
 * and live sessions, wires its signals, and runs it modally. The handlers hold references to the
 * host and its sessions, so both must outlive the window.
 */
#include "trading/connections/ConnectionsWiring.h"

#include "core/Logging.h"
#include "core/ShownWords.h"
#include "core/Translation.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/menus/MenuBar.h"
#include "trading/TradingDesk.h"
#include "trading/connections/BackfillWindow.h"
#include "trading/connections/ConnectionsWindow.h"
#include "trading/sessions/BrokerSessions.h"
#include "trading/sessions/MtBridgeSession.h"

#include <QAction>
#include <QMenu>
#include <QStatusBar>

namespace quorvane {

namespace {

// A host without a status bar is allowed: the text is then dropped silently.
void cwSay(ShellHost& w, const QString& text, int ms) {
    if (w.statusBar())
        w.statusBar()->showMessage(text, ms);
}

// The text shown is translated here, once, while the English source stays on the action as a
// property, because a translated label can't be turned back into its lookup key. The tooltip is
// copied from the status tip, so the status tip has to be set first.
QAction* cwEntry(QMenu* menu, const char* english, const char* help) {
    QAction* action = menu->addAction(tr_(QString::fromUtf8(english)));
    action->setProperty("i18nEnglish", QString::fromUtf8(english));
    action->setStatusTip(tr_(QString::fromUtf8(help)));
    action->setToolTip(action->statusTip());
    return action;
}

// Must run once per window: a second call would connect each signal again and send each request
// twice. The handlers of the window's own signals use the host as context and end when either
// object goes. The one listening to the sessions uses the window as context, so it can't run on a
// destroyed window although it holds a plain pointer.
void cwWire(ConnectionsWindow& cw, ShellHost& w) {
    BrokerSessions& sessions = ensureBrokerSessions(w);
    ConnectionsWindow* window = &cw;
    // The outcome comes later (the gateway is reached off the GUI thread): it goes to the window
    // while it is open, and to the status line either way.
    QObject::connect(&sessions, &BrokerSessions::ibkrConnectFinished, &cw,
                     [&w, window, &sessions](bool ok, const QString& error, bool cancelled) {
                         // The session is handed over before the result is reported, so the window
                         // already looks at the current session when it shows how the attempt
                         // ended.
                         window->setLiveIbkrSession(sessions.ibkrSession());
                         window->reportConnectResult(ok, ok ? QString() : error, cancelled);
                         // An attempt the trader cancelled is no failure to announce, so it
                         // reaches the window but not the status line.
                         if (!ok && !cancelled)
                             cwSay(w, tr_("Market depth connect failed — %1").arg(error), 8000);
                     });
    QObject::connect(&cw, &ConnectionsWindow::ibkrConnectRequested, &w,
                     [window, &sessions](const QString& account, const QString& gateway, const QString& symbol,
                                         qint64 conid, const QString& exchange) {
                         // The request only starts the connect; its end arrives through
                         // ibkrConnectFinished. The session pointer is fetched again right after,
                         // because the one passed to the window's constructor may no longer be the
                         // current one, or may have been null.
                         sessions.requestIbkr(account, gateway, symbol, conid, exchange);
                         window->setLiveIbkrSession(sessions.ibkrSession());
                     });
    QObject::connect(&cw, &ConnectionsWindow::ibkrConnectCancelRequested, &w,
                     [&sessions] { sessions.cancelIbkrConnect(); });
    QObject::connect(&cw, &ConnectionsWindow::ibkrDisconnectRequested, &w, [&sessions] { sessions.disconnectIbkr(); });
    QObject::connect(&cw, &ConnectionsWindow::ironbeamConnectRequested, &w,
                     [&sessions](const QString& user, bool demo, const QStringList& symbols) {
                         sessions.requestIronbeam(user, demo, symbols);
                     });
    QObject::connect(
        &cw, &ConnectionsWindow::cryptoConnectRequested, &w,
        [&sessions](int venue, const QStringList& symbols) { sessions.requestCryptoData(venue, symbols); });
    QObject::connect(&cw, &ConnectionsWindow::cryptoTradeConnectRequested, &w,
                     [&sessions](const QString& venue, const QString& key, bool testnet, const QStringList& symbols) {
                         // The API key travels with this request, but the secret and passphrase
                         // are not among its arguments.
                         sessions.requestCryptoTrade(venue, key, testnet, symbols);
                     });
    QObject::connect(
        &cw, &ConnectionsWindow::mtConnectRequested, &w,
        [&w, &sessions](quint16 port, const QString& token, const QStringList& symbols) {
            // Unlike the IBKR connect, this call answers at once whether the port could be bound,
            // so success and failure are both told here. Success means only that the bridge
            // listens, not that a terminal has connected.
            if (sessions.requestMtBridge(port, token, symbols))
                cwSay(w, tr_("MetaTrader bridge listening on 127.0.0.1:%1 — start the EA in your terminal").arg(port),
                      6000);
            else
                cwSay(w, tr_("MetaTrader bridge: couldn't bind 127.0.0.1:%1 (port in use?)").arg(port), 8000);
        });
    QObject::connect(&cw, &ConnectionsWindow::oandaConnectRequested, &w,
                     [&sessions](const QString& account, bool practice, const QStringList& instruments) {
                         sessions.requestOanda(account, practice, instruments);
                     });
    QObject::connect(&cw, &ConnectionsWindow::alpacaConnectRequested, &w,
                     [&sessions](bool paper, const QStringList& symbols) { sessions.requestAlpaca(paper, symbols); });
    QObject::connect(
        &cw, &ConnectionsWindow::tastytradeConnectRequested, &w,
        [&sessions](const QString& login, const QString& symbol) { sessions.requestTastytrade(login, symbol); });
    QObject::connect(&cw, &ConnectionsWindow::fixConfigSaved, &w, [&w](const FixSessionConfig& config) {
        TradingDesk::ensure(w).setupFixSession(config, true);
        cwSay(w, tr_("Broker configuration saved — reconnecting with new settings"), 4000);
    });
    QObject::connect(&cw, &ConnectionsWindow::configSaved, &w, [&w](const RithmicSessionConfig&) {
        logFormatted(LogLevel::Info, "RithmicSession: integration disabled (ISV approval pending) -- not connecting");
        cwSay(w, tr_("Broker configuration saved — reconnecting with new settings"), 4000);
    });
}

void cwBrokerMenu(ShellHost& w, QMenu* menu) {
    QAction* connections =
        cwEntry(menu, "&Connections...",
                "Open the Broker Connections dialog — edit credentials, plant URLs, account routing, session schedule, "
                "and recovery tunables.");
    connections->setObjectName(QStringLiteral("brokerConnectionsAction"));
    // The window lives until this handler returns, so its note can still be read after exec() has
    // come back. Destroying it there also ends the connections made for it, and the next opening
    // starts with a fresh window and fresh configurations.
    QObject::connect(connections, &QAction::triggered, &w, [&w] {
        std::unique_ptr<ConnectionsWindow> window = makeConnectionsWindow(w);
        window->exec();
        // Where the secrets went is said once the window has closed.
        if (!window->saveNote().isEmpty() && w.statusBar())
            showLocaleMessage(w.statusBar(), window->saveNoteText(), 8000);
    });
    QAction* backfill = cwEntry(menu, "Historical Bar &Backfill...",
                                "Request historical bars from the Rithmic history plant and watch the replies.");
    backfill->setObjectName(QStringLiteral("brokerBackfillAction"));
    QObject::connect(backfill, &QAction::triggered, &w, [&w] {
        // No Rithmic session runs in this program: the window says so when asked for bars.
        BackfillWindow window(nullptr, &w);
        window.exec();
    });
}

} // namespace

// The host is the window's Qt parent while the caller owns it through the unique_ptr. That works
// as long as the caller destroys it before the host: the window then leaves its parent's child
// list and is not deleted twice.
std::unique_ptr<ConnectionsWindow> makeConnectionsWindow(ShellHost& w) {
    // A configuration that can't be loaded gives the defaults, so the window opens all the same.
    RithmicSessionConfig rithmic =
        RithmicSessionConfig::loadFromFile(RithmicSessionConfig::defaultConfigPath()).value_or(RithmicSessionConfig{});
    TradingDesk* desk = TradingDesk::of(w);
    // Without a desk, or with a desk that has no session, the window gets a null session and a
    // default FIX configuration. With a session, the form starts from the settings that session is
    // using.
    FixSession* fix = desk ? desk->session() : nullptr;
    FixSessionConfig fixConfig = fix ? fix->config() : FixSessionConfig{};
    BrokerSessions& sessions = ensureBrokerSessions(w);
    auto window = std::make_unique<ConnectionsWindow>(rithmic, fixConfig, fix, sessions.ibkrSession(), &w);
    // Wired before the window is handed out, so no request made in it can go unheard.
    cwWire(*window, w);
    return window;
}

void registerConnections(AppCore& core) {
    menus::setBrokerMenuFiller(cwBrokerMenu);
    core.tables().finalize.fill(FinalizeStep::Rithmic, [](ShellHost&) {
        // The configuration is read so a broken file shows in the log at start; no session is
        // made until the venue certifies the integration.
        if (RithmicSessionConfig::loadFromFile(RithmicSessionConfig::defaultConfigPath()))
            logFormatted(LogLevel::Info,
                         "RithmicSession: integration disabled (ISV approval pending) -- not connecting");
    });
}

} // namespace quorvane
