// The catalog of panels the window can open: one row per panel kind, added by the subsystem
// that owns the panel from its own folder. The window's onAdd…Panel slots, activation requests
// from other launches and spoken or typed panel requests all open panels through it.
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QWidget;

namespace quorvane {

class AppCore;

// Where a panel's dock goes the first time it opens. OnDemand marks the table-driven catalog
// panels: created once by key, floated in a cascade on first open (PanelDocks).
enum class PanelPlace { Centre, Left, Right, Bottom, OnDemand };

struct PanelRow {
    QString key;        // the catalog key ("latencyMonitor")
    QString title;      // the dock's title, as shown and as requests match it
    QString objectName; // the dock's object name, stored with layouts
    // Builds the panel over the application core; parent is the dock. Null leaves the dock empty.
    std::function<QWidget*(AppCore& core, QWidget* parent)> factory;
    bool lazy = false;     // the panel is built when the dock is first looked at
    bool singleton = true; // one dock of this kind; later opens surface it
    PanelPlace place = PanelPlace::Right;
    // The main window's slot that opens this row ("onAddLatencyMonitorPanel"), for requests
    // that name a slot; null when no slot opens it.
    const char* opener = nullptr;
    // The text of the panel's item in the "&Add Panel" menu ("&" marks the mnemonic) and the
    // category whose submenu lists it; an empty category means no item, reached by key only.
    QString menuText;
    QString category;
};

class PanelCatalog {
public:
    // False, and the catalog unchanged, when the row has no key or factory or the key is taken.
    bool add(PanelRow row);
    const PanelRow* find(const QString& key) const;
    const PanelRow* findByOpener(const char* opener) const;
    const std::vector<PanelRow>& rows() const { return m_rows; }

    // The key whose title a spoken or typed request names; empty when none does.
    QString bestKeyFor(const QString& request) const;

private:
    std::vector<PanelRow> m_rows;
};

} // namespace quorvane
