// Wall mode on the main window: the "Wall &Mode" menu arms a wall board on any screen but the
// window's own, each board is fed the live trades, the stream's state and the alert fires, and
// the armed screens are kept (WallMode.h) and re-armed at start-up and when a screen returns.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include "data/TradeTick.h"

class QMenu;
class QScreen;

namespace quorvane {

class AlertsModel;
class ShellHost;
class WallBoardWindow;

class WallModeController : public QObject {
    Q_OBJECT
public:
    explicit WallModeController(ShellHost& window);

    // Arms a board on the screen (no second one on a screen that has one) and records the screen.
    WallBoardWindow* arm(QScreen* screen);
    // Closes the board; unless the screen was lost, the screen is no longer armed.
    void disarm(WallBoardWindow* board, const QString& reason);
    // Arms every recorded screen that is connected, is not the window's own and has no board.
    void rearm();
    void fillMenu(QMenu* menu);
    void onTrades(const TradeTickList& trades);
    QList<WallBoardWindow*> boards() const;

private:
    // Feeds the board the model's fires (once however often it is asked) and says so on the board.
    void wireAlerts(WallBoardWindow* board, AlertsModel* alerts);

    ShellHost& m_window;
    QHash<QScreen*, QPointer<WallBoardWindow>> m_boards;
};

} // namespace quorvane
