// Wall mode on the main window; see WallModeController.h.
#include "desk/WallModeController.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWindow>

#include "core/LiveSettings.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "data/WsStreamClient.h"
#include "desk/WallBoardWindow.h"
#include "desk/WallMode.h"
#include "levels/alerts/AlertsModel.h"
#include "levels/alerts/AlertsWiring.h"
#include "market/CryptoSymbols.h"
#include "shell/ShellHost.h"
#include "shell/ToastManager.h"
#include "trading/panels/WatchlistWindow.h"

namespace quorvane {

namespace {

// Puts a board on a monitor, feeds it, takes it down and keeps the stored records in step. The
// menu and returning monitors go through arm, the menu and a board's own exitRequested through
// disarm, and m_boards ties each armed screen to its board. Connection state and alert fires reach
// a board by signals, while trades are handed on by onTrades. A board lost with its monitor keeps
// its record, which rearm later matches to the live screens; any other exit drops the record.
QList<WallScreenRecord> currentScreens() {
    QList<WallScreenRecord> out;
    for (QScreen* s : QGuiApplication::screens())
        out.append(WallScreenRecord::fromScreen(s));
    return out;
}

} // namespace

WallModeController::WallModeController(ShellHost& window) : QObject(&window), m_window(window) {
    // A monitor that comes back is armed again once it has settled.
    connect(qApp, &QGuiApplication::screenAdded, this, [this] { QTimer::singleShot(400, this, [this] { rearm(); }); });
    // An alerts panel opened after a board was armed feeds every board already on a wall.
    connect(AlertsWiring::of(window), &AlertsWiring::alertsWindowCreated, this, [this](AlertsWindow* alerts) {
        for (WallBoardWindow* board : boards())
            wireAlerts(board, alerts ? alerts->model() : nullptr);
    });
}

// May be called again for the same board and model, as happens when the alerts window is created
// after arming. A null model switches the board to its "open the panel" message.
void WallModeController::wireAlerts(WallBoardWindow* board, AlertsModel* alerts) {
    if (!alerts) {
        board->setAlertsWired(false);
        return;
    }
    board->setAlertsWired(true);
    static const char* const kWiredTo = "wallAlertsModel";
    // The board remembers the model it is connected to. Without this test a second call would
    // connect again and each fire would be listed twice.
    if (board->property(kWiredTo).value<QObject*>() == alerts)
        return;
    board->setProperty(kWiredTo, QVariant::fromValue<QObject*>(alerts));
    connect(alerts, &AlertsModel::alertFired, board, &WallBoardWindow::onAlertFired);
    // A model that goes away leaves the board asking for the panel again, not waiting for fires.
    connect(alerts, &QObject::destroyed, board, [board] { board->setAlertsWired(false); });
}

QList<WallBoardWindow*> WallModeController::boards() const {
    QList<WallBoardWindow*> out;
    // The guarded pointers turn null when a board is deleted, and those entries are skipped. The
    // result is a separate list, so m_boards may change while a caller loops over it.
    for (const QPointer<WallBoardWindow>& b : m_boards)
        if (b)
            out.append(b);
    return out;
}

WallBoardWindow* WallModeController::arm(QScreen* screen) {
    // One board per screen: arming an armed screen returns the board already there, and a null
    // screen gives null.
    if (!screen || m_boards.value(screen))
        return m_boards.value(screen);
    auto* board = new WallBoardWindow;
    QStringList symbols;
    if (auto* list = m_window.findChild<WatchlistWindow*>())
        symbols = list->currentSymbols();
    // With no watchlist panel, or an empty one, the board falls back to the marquee's symbols.
    if (symbols.isEmpty())
        symbols = marqueeSymbolsPref();
    QList<QString> canonical;
    for (const QString& s : symbols)
        if (const QString c = canonicalUserSymbol(s); !c.isEmpty())
            canonical.append(c);
    // Must come before armOnScreen, whose first quote fetch is skipped when there are no rows.
    board->setSymbols(canonical);
    if (WsStreamClient* client = m_window.streamClient()) {
        connect(client, &WsStreamClient::connectionStateChanged, board, &WallBoardWindow::setConnected,
                Qt::QueuedConnection);
        connect(client, &WsStreamClient::dataFlowing, board, &WallBoardWindow::setFlowing, Qt::QueuedConnection);
    }
    wireAlerts(board, AlertsWiring::of(m_window)->model());
    connect(board, &WallBoardWindow::exitRequested, this,
            [this, board](const QString& reason) { disarm(board, reason); });
    // Entered before the board is shown, because disarm finds the screen through this map and an
    // exit can be requested as soon as the board is up.
    m_boards.insert(screen, board);
    board->armOnScreen(screen);

    QSettings settings;
    QList<WallModeRecord> records = wallModeLoadArmed(settings);
    const QList<WallScreenRecord> screens = currentScreens();
    // currentScreens walks the same list, so this index and the ones wallModeResolveScreen returns
    // mean the same screen.
    const int index = int(QGuiApplication::screens().indexOf(screen));
    bool known = false;
    // When rearm calls, the record is already stored; this check keeps it from being added a
    // second time.
    for (const WallModeRecord& r : records)
        known = known || wallModeResolveScreen(r, screens) == index;
    if (!known) {
        WallModeRecord record;
        record.screen = WallScreenRecord::fromScreen(screen);
        records.append(record);
        wallModeSaveArmed(settings, records);
    }
    return board;
}

void WallModeController::disarm(WallBoardWindow* board, const QString& reason) {
    // Looked up before the entry is removed. A board no longer in the map gives null, and the
    // stored records are then left alone.
    QScreen* screen = m_boards.key(board, nullptr);
    m_boards.remove(screen);
    if (screen && reason != QLatin1String("screen lost")) {
        QSettings settings;
        const QList<WallModeRecord> records = wallModeLoadArmed(settings);
        // Matching against this one screen makes the answer simple: 0 means the record is for it,
        // -1 that it is for another and is kept.
        const QList<WallScreenRecord> only = {WallScreenRecord::fromScreen(screen)};
        QList<WallModeRecord> kept;
        for (const WallModeRecord& r : records)
            if (wallModeResolveScreen(r, only) != 0)
                kept.append(r);
        if (kept.size() != records.size())
            wallModeSaveArmed(settings, kept);
    }
    board->close();
    // close() only hides the board. Deletion waits for the event loop because disarm can run
    // inside the board's own exitRequested, raised from its key or mouse handler.
    board->deleteLater();
    // The board went with its monitor: without a word the trader only sees it gone. Its record
    // stays, so it comes back with the monitor.
    if (reason == QLatin1String("screen lost"))
        ToastManager::instance().push(
            ToastManager::Warn, tr_("Wall Mode ended"),
            tr_("A wall monitor was disconnected. Its board comes back when the monitor does."));
}

void WallModeController::rearm() {
    QSettings& settings = livesettings::writer();
    const QList<QScreen*> live = QGuiApplication::screens();
    const QList<WallScreenRecord> screens = currentScreens();
    // Before the main window has a native handle, the widget's own screen is used.
    QScreen* own = m_window.windowHandle() ? m_window.windowHandle()->screen() : m_window.screen();
    for (const WallModeRecord& r : wallModeLoadArmed(settings)) {
        const int index = wallModeResolveScreen(r, screens);
        // Skips records with no live screen, the terminal's own monitor, which a board would
        // cover, and screens already armed. Two records that match one screen therefore arm it
        // once.
        if (index < 0 || index >= live.size() || live[index] == own || m_boards.value(live[index]))
            continue;
        arm(live[index]);
    }
}

void WallModeController::fillMenu(QMenu* menu) {
    menu->clear();
    // Filled each time it opens, since monitors and boards come and go between openings.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        QScreen* own = m_window.windowHandle() ? m_window.windowHandle()->screen() : m_window.screen();
        const QList<QScreen*> screens = QGuiApplication::screens();
        for (qsizetype i = 0; i < screens.size(); ++i) {
            QScreen* screen = screens[i];
            // Numbered as the system orders them, with their size: a connector name ("DP-3")
            // does not tell a trader which monitor on the desk it is.
            QString text = tr_("Monitor %1 — %2×%3")
                               .arg(i + 1)
                               .arg(screen->geometry().width())
                               .arg(screen->geometry().height());
            const bool armed = m_boards.value(screen) != nullptr;
            if (screen == own && !armed)
                text += QStringLiteral("  (") + tr_("this terminal") + QLatin1Char(')');
            QAction* action = menu->addAction(text);
            action->setProperty("i18nDynamic", true);
            action->setCheckable(true);
            action->setChecked(armed);
            // The terminal's own monitor cannot be armed from here, but if it already carries a
            // board, say after the terminal was moved there, the entry stays enabled so the board
            // can be taken down.
            action->setEnabled(screen != own || armed);
            // The monitor may be unplugged while the menu is open: its entry then does nothing.
            const QPointer<QScreen> guard(screen);
            connect(action, &QAction::triggered, this, [this, guard] {
                if (!guard || !QGuiApplication::screens().contains(guard.data()))
                    return;
                // Looked up at the click and not taken from the tick mark, since the board may
                // have gone since the menu opened. The reason "menu" also drops the stored record.
                if (WallBoardWindow* b = m_boards.value(guard.data()))
                    disarm(b, QStringLiteral("menu"));
                else
                    arm(guard.data());
            });
        }
        if (screens.size() <= 1) {
            menu->addSeparator();
            menu->addAction(tr_("Connect a second monitor to use Wall Mode"))->setEnabled(false);
        }
    });
}

// Each board gets the whole batch and picks out its own symbols.
void WallModeController::onTrades(const TradeTickList& trades) {
    for (WallBoardWindow* board : boards())
        board->onTrades(trades);
}

} // namespace quorvane
