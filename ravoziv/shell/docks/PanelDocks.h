// The dock machinery every panel shares: making a dock with a translated title (one queued
// retranslation walk per burst of new docks), bringing a single-instance dock back from any
// state the trader left it in, floating on-demand panels in a cascade, and the catalog panels
// that are created once per window by key. It works over any host window and dock manager, so
// the main window only owns one of these and forwards to it.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include "shell/docks/ExtraPanels.h"

class QAction;
class QMenu;
class QWidget;

namespace ads {
class CDockManager;
class CDockWidget;
} // namespace ads

namespace quorvane {

class AppCore;

class PanelDocks : public QObject {
    Q_OBJECT
public:
    // How surfaceSingletonDock brought a dock forward; the EXIT log line names it.
    enum class SurfaceBranch { None, InPlace, TabToSibling, CenterRoot };

    // host is the window that docks float over and whose "i18nWalkPending" property marks a
    // queued walk; core supplies the catalog and its factories; startupComplete tells whether
    // the host has finished constructing (areas may legitimately be hidden before).
    PanelDocks(QWidget* host, ads::CDockManager* manager, AppCore* core, std::function<bool()> startupComplete);
    ~PanelDocks() override;

    ads::CDockWidget* newDock(const QString& englishTitle);
    SurfaceBranch surfaceSingletonDock(ads::CDockWidget* dock, const char* key);
    void openOnDemandPanel(ads::CDockWidget* dock);

    // The catalog panel's dock, created on first use but neither placed nor shown; null for a
    // key the catalog does not have.
    ads::CDockWidget* catalogDock(const QString& key);
    // Creates the catalog panel's dock if needed, places it when it is not placed yet, then
    // shows, raises and selects it.
    ads::CDockWidget* openCatalogPanel(const QString& key);
    // Appends one item per catalog entry whose category names a non-null menu of the map.
    void populateCatalogMenu(const QHash<QString, QMenu*>& menus);
    // The same into sub-menus whose menus are made when first opened (menus/LazySubMenu.h).
    void populateCatalogMenu(const QHash<QString, QAction*>& subMenuEntries);
    // Key to dock of every catalog panel created so far.
    const QHash<QString, ads::CDockWidget*>& catalogDocks() const { return m_catalogDocks; }

    int floatCascadeIndex() const { return m_floatCascadeIndex; }
    bool hiddenPresetBuild() const { return m_hiddenPresetBuild; }
    void setHiddenPresetBuild(bool on) { m_hiddenPresetBuild = on; }
    ExtraPanels& extraPanels() { return m_extraPanels; }
    // Retranslation walks run by the queued shot of newDock.
    int retranslationWalks() const { return m_walks; }

    static const char* branchName(SurfaceBranch branch);

private:
    // One entry per catalog panel with a category, made by `add` (null: that category has no menu).
    void populateCatalog(const std::function<QAction*(const QString&, const QString&)>& add);

    QPointer<QWidget> m_host;
    QPointer<ads::CDockManager> m_manager;
    AppCore* m_core;
    std::function<bool()> m_startupComplete;
    QHash<QString, ads::CDockWidget*> m_catalogDocks;
    // Catalog docks that may never be placed: deleted with this object unless a manager took them.
    QList<QPointer<ads::CDockWidget>> m_unplaced;
    int m_floatCascadeIndex = 0;
    bool m_hiddenPresetBuild = false;
    int m_walks = 0;
    ExtraPanels m_extraPanels;
};

} // namespace quorvane
