// The main window's status bar, one concern of the window with its own header: the widgets the
// window builds into it (MainShellWindow_StatusBar.cpp) and the lamp and tile colouring that
// every lamp of the window shares. The window inherits it, so panels and tests reach the parts
// on the window itself.
#pragma once

#include <QString>

class QFrame;
class QLabel;
class QPushButton;

namespace quorvane {

class ConnectionStatusBar;
class TurretStrip;

class WindowStatusBar {
public:
    // Colours an 8 x 8 lamp: 0 unknown or off, 1 live, 2 connecting or degraded, 3 offline.
    static void setLedState(QFrame* lamp, int state);
    static QString veylorTileStyle(int state, bool minimal);

    ConnectionStatusBar* connectionBar() const { return m_connectionBar; }
    TurretStrip* turretStrip() const { return m_turretStrip; }
    // The talk button and co-pilot tile; the voice layer drives both.
    QPushButton* talkButton() const { return m_talkButton; }
    QPushButton* veylorTile() const { return m_veylorTile; }
    QFrame* feedLed() const { return m_feedLed; }
    QLabel* feedLabel() const { return m_feedLabel; }
    QFrame* engineLed() const { return m_engineLed; }
    QLabel* engineLabel() const { return m_engineLabel; }
    QLabel* deskLabel() const { return m_deskLabel; }
    // The clock's caption, written each second.
    QLabel* clockLabel() const { return m_clockLabel; }
    // The account readouts ("Pos", "OPEN", "DAY", "DD"); the trading side fills them from its
    // books each second.
    QLabel* positionReadout() const { return m_posLabel; }
    QLabel* openPnlReadout() const { return m_openPnlLabel; }
    QLabel* dayPnlReadout() const { return m_dayPnlLabel; }
    QLabel* drawdownReadout() const { return m_drawdownLabel; }
    // The alerts readout ("ALERTS  0 ARMED"); null before the status bar exists.
    QLabel* alertsReadout() const { return m_alertsLabel; }

protected:
    WindowStatusBar() = default;
    ~WindowStatusBar() = default;

    // Null until the window builds its status bar; the widgets belong to the bar.
    QLabel* m_versionLabel = nullptr;
    QFrame* m_feedLed = nullptr;
    QLabel* m_feedLabel = nullptr;
    QFrame* m_optLed = nullptr;
    QFrame* m_routeLed = nullptr;
    QFrame* m_engineLed = nullptr;
    QLabel* m_engineLabel = nullptr;
    QLabel* m_deskLabel = nullptr;
    QLabel* m_sessionLabel = nullptr;
    QLabel* m_clockLabel = nullptr;
    TurretStrip* m_turretStrip = nullptr;
    QLabel* m_alertsLabel = nullptr;
    QPushButton* m_talkButton = nullptr;
    QPushButton* m_veylorTile = nullptr;
    ConnectionStatusBar* m_connectionBar = nullptr;
    QLabel* m_posLabel = nullptr;
    QLabel* m_openPnlLabel = nullptr;
    QLabel* m_dayPnlLabel = nullptr;
    QLabel* m_drawdownLabel = nullptr;
};

} // namespace quorvane
