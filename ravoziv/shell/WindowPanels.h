// The window's panels by key, as the workspace, layouts, presets, voice and commands ask for
// them: the dock machinery, the ledger of what is open, the dock that shows a key, and the
// further-instance openers. The main window implements it over its docks code.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace ads {
class CDockWidget;
}

namespace quorvane {

class KeyedDocks;
class PanelDocks;

class WindowPanels {
public:
    // The dock machinery and catalog docks; null before the dock manager exists.
    virtual PanelDocks* panelDocks() const = 0;
    virtual KeyedDocks* keyedDocks() const = 0;
    virtual void dispatchOpenPanel(const QString& key) = 0;
    virtual void panelLedger(QList<QString>* all, QList<QString>* visible) const = 0;
    virtual QString resolvePanelKey(const QString& text) const = 0;
    virtual ads::CDockWidget* dockForKey(const QString& key) = 0;
    virtual void ensureKitchenSinkDockForState(const QByteArray& state) = 0;
    virtual bool hasOpener(QByteArrayView name) const = 0;
    // The scanner preset panel of that key ("scanner-<key>"), titled as given.
    virtual void onOpenScannerPanel(const QString& key, const QString& title) = 0;
    // Further instances are not made yet: these open or surface the single instance.
    virtual void onAddAnotherChartV3() = 0;
    virtual void onAddAnotherDomV2() = 0;
    virtual void onAddMinimalDomV2() = 0;
    virtual void onAddAnotherGexProfile() = 0;

protected:
    ~WindowPanels() = default;
};

} // namespace quorvane
