// The window's own state that other parts consult: whether it is closing or moving many docks
// at once, the engine heartbeats and unseen alerts it counts, and the tray, palette and key
// bindings it holds. The main window implements it.
#pragma once

class QSystemTrayIcon;

namespace quorvane {

class CommandPalette;
class KeyboardBindings;

class ShellState {
public:
    virtual bool isClosing() const = 0;
    virtual bool isBulkDockChange() const = 0;
    // Raised while one operation opens or moves many docks at once: the dock sounds stay quiet.
    virtual void setBulkDockChange(bool on) = 0;
    virtual int engineHeartbeatCount() const = 0;
    virtual int unseenAlertCount() const = 0;
    // One more alert or scanner hit while the trader was away; the new count.
    virtual int noteUnseenAlert() = 0;
    virtual QSystemTrayIcon* trayIcon() const = 0;
    // Null until the trader first opens the palette.
    virtual CommandPalette* commandPalette() const = 0;
    virtual KeyboardBindings* keyboardBindings() const = 0;

protected:
    ~ShellState() = default;
};

} // namespace quorvane
