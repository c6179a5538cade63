// What a dock's content builder asks of the window that hosts the dock: the application core
// and the buses it links its panel to, the dock machinery to place or surface docks, and the
// window as the parent of what it shows. The main window implements it; a builder that needs
// no more includes this header, not the window's.
#pragma once

#include <QByteArrayView>
#include <QString>

class QWidget;

namespace ads {
class CDockManager;
class CDockWidget;
} // namespace ads

namespace quorvane {

class AppCore;
class CrosshairBus;
class LinkGroupManager;
class ShellHost;
class SymbolBus;
class TimeframeBus;
class TradeBus;

class DockHost {
public:
    virtual AppCore* core() const = 0;
    virtual SymbolBus* symbolBus() const = 0;
    virtual TimeframeBus* timeframeBus() const = 0;
    virtual CrosshairBus* crosshairBus() const = 0;
    virtual LinkGroupManager* linkGroups() const = 0;
    virtual TradeBus* tradeBus() const = 0;
    virtual ads::CDockManager* dockManager() const = 0;
    // Opens a catalog panel by key or by its opener name, as the menus do.
    virtual ads::CDockWidget* openPanel(const QString& key) = 0;
    virtual bool openPanelByOpener(QByteArrayView name) = 0;
    // Brings the dock to the front from any state it was left in (the key names it in the log).
    virtual void surfaceSingletonDock(ads::CDockWidget* dock, const char* key = "") = 0;
    virtual bool isStartupComplete() const = 0;
    // The window itself, as the parent of dialogs and the context of connections.
    virtual QWidget* hostWidget() = 0;
    // The whole window's facets, for a builder that needs more than this (and so includes
    // shell/ShellHost.h).
    virtual ShellHost& shellWindow() = 0;

protected:
    ~DockHost() = default;
};

} // namespace quorvane
