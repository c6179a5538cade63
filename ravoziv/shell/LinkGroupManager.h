// Colour link groups of docks: panels in one group share a symbol, a crosshair time and,
// when they ask for it, a timeframe. Group 1 is the global SymbolBus symbol and the group
// of every dock without an assignment; group 0 is unlinked.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <limits>

class QPixmap;

namespace ads {
class CDockWidget;
}

namespace quorvane {

class SymbolBus;

// Menu names of groups 0 to 7, shown untranslated.
extern const char* const kLinkGroupName[8];

class LinkGroupManager : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kNoCrosshair = std::numeric_limits<qint64>::min();
    static constexpr int kDefaultGroup = 1;

    explicit LinkGroupManager(SymbolBus* bus, QObject* parent = nullptr);

    QString symbolForGroup(int group) const;
    qint64 crosshairForGroup(int group) const { return groupCrosshairs.value(group, kNoCrosshair); }
    QString intervalForGroup(int group) const { return groupIntervals.value(group); }
    int groupOf(const QString& objectName) const { return dockGroups.value(objectName, kDefaultGroup); }
    bool syncTfOf(const QString& objectName) const { return dockSyncTf.value(objectName, false); }
    // The symbol a dock last showed, handed by its group or picked in the panel itself.
    QString symbolOfDock(const QString& objectName) const { return dockSymbols.value(objectName); }

    // Read directly by the dock factories and the workspace persistence (defaults above).
    QHash<int, QString> groupSymbols;
    QHash<int, qint64> groupCrosshairs;
    QHash<QString, int> dockGroups;
    QHash<int, QString> groupIntervals;
    QHash<QString, bool> dockSyncTf;
    // What a dock out of every group keeps across a restart: no group hands it a symbol.
    QHash<QString, QString> dockSymbols;

signals:
    void groupSymbolChanged(int group, const QString& symbol);
    void crosshairChanged(int group, qint64 ms);
    void dockGroupChanged(const QString& objectName, int group);
    void intervalChanged(int group, const QString& interval);
    void dockSyncTfChanged(const QString& objectName, bool on);
    void dockSymbolRestored(const QString& objectName, const QString& symbol);

public slots:
    void publish(int group, const QString& symbol);
    void publishCrosshair(int group, qint64 ms);
    void clearCrosshair(int group);
    void publishInterval(int group, const QString& interval);
    void setSyncTf(const QString& objectName, bool on);
    void assign(const QString& objectName, int group);
    void noteDockSymbol(const QString& objectName, const QString& symbol);
    // A saved symbol of a dock in group 0 ("None"), handed to its panel when it has one and
    // kept for a panel built later.
    void restoreDockSymbol(const QString& objectName, const QString& symbol);

private:
    SymbolBus* m_bus = nullptr;
};

// The 12 x 12 swatch of a group: a filled dot in the group's colour, a hollow ring for 0.
QPixmap linkSwatch(int group);

void applyLinkGroup(LinkGroupManager* manager, ads::CDockWidget* dock, int group);
void installLinkGroupSelector(LinkGroupManager* manager, ads::CDockWidget* dock);
void relaySymbolToPanel(LinkGroupManager* manager, ads::CDockWidget* dock,
                        std::function<void(const QString&)> setSymbol);
void relayCrosshairToPanel(LinkGroupManager* manager, ads::CDockWidget* dock, std::function<void(qint64)> setCrosshair);
void relayIntervalToPanel(LinkGroupManager* manager, ads::CDockWidget* dock,
                          std::function<void(const QString&)> setInterval);

} // namespace quorvane
