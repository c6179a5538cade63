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

class MainShellWindow;

// Builds the panel, puts it into the dock (setWidget) and wires it to the window; returns the
// panel, or null to leave the dock with its placeholder.
using DockBuilder = std::function<QWidget*(MainShellWindow& window, ads::CDockWidget* dock)>;

class DockBuilders {
public:
    // A later registration of the same key replaces the earlier one; an empty builder removes it.
    void set(const QString& key, DockBuilder builder);
    // Null when no subsystem has registered the key.
    const DockBuilder* find(const QString& key) const;

private:
    QHash<QString, DockBuilder> m_builders;
};

} // namespace quorvane
