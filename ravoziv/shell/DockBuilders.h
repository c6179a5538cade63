// The real content of the window's own docks (the primary chart, the depth ladder, ...). The
// subsystem that owns such a panel registers its builder from its own folder; the window's dock
// factory calls it. The window keeps the dock's identity, title and placement, so layouts saved
// while a panel was still a placeholder restore the real panel later.
#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QWidget;

namespace ads {
class CDockWidget;
}

namespace quorvane {

class AppCore;
class DockHost;

// Builds the panel, puts it into the dock (setWidget) and wires it to the window; returns the
// panel, or null to leave the dock with its placeholder.
using DockBuilder = std::function<QWidget*(DockHost& window, ads::CDockWidget* dock)>;

// The class of a catalog panel (keyed as the catalog, "gexExpiries") whose subsystem sits
// beside the catalog's group rather than below it: the catalog's hook builds it from here and
// shows its placeholder only while nothing is registered.
using CatalogPanelBuilder = std::function<QWidget*(AppCore& core, QWidget* parent)>;

class DockBuilders {
public:
    // A later registration of the same key replaces the earlier one; an empty builder removes it.
    void set(const QString& key, DockBuilder builder);
    // Null when no subsystem has registered the key.
    const DockBuilder* find(const QString& key) const;

    // As set and find, for catalog panels.
    void setCatalogPanel(const QString& key, CatalogPanelBuilder builder);
    const CatalogPanelBuilder* findCatalogPanel(const QString& key) const;

private:
    QHash<QString, DockBuilder> m_builders;
    QHash<QString, CatalogPanelBuilder> m_catalogPanels;
};

} // namespace quorvane
