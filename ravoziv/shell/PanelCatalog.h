// The one table of panels the window can open: one row per panel kind, added by the subsystem
// that owns the panel from its own folder. Opening by opener name ("onAddOrdersPanel") or by key (a
// menu, a workspace restore, a layout, a command), the workspace ledger, the dock lookup, activation
// requests from other launches and spoken or typed panel requests all find their panel here.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <utility>

class QWidget;

namespace quorvane {

class AppCore;

// Where a panel's dock goes the first time it opens.
enum class PanelPlace : std::uint8_t {
    // A side of the main container.
    Centre,
    Left,
    Right,
    Top,
    Bottom,
    // The table-driven catalog panels: created once by key, floated in a cascade on first open
    // (PanelDocks) and listed in the Add Panel menu under their category.
    OnDemand,
    // A window panel floated in the same cascade (docked when the window is hidden).
    Cascade,
    // A tab of the first of `anchors` that lies in a dock area, else the side `fallback`.
    Anchor,
    AboveWatchlist, // a new area above the watchlist's, else the right side
    BesideJournal,  // a tab of the journal's area, else the bottom side
    RightOfChart,   // right of the main chart's area, else the right side
    Voice,          // the bottom side; a floating dock is docked there again on every open
    BySurfacing,    // not placed: surfacing places a dock that has no area
    ChartStudy,     // no dock of its own: opens the main chart (the study needs a chart canvas)
};

// How a window panel's opener brings its dock forward: surfacing repairs closed, detached and
// hidden docks; plain showing re-opens a dock where it was and leaves a floating one floating.
enum class PanelShow : std::uint8_t { Surface, Plain };

struct PanelRow {
    QString key;        // the catalog key ("latencyMonitor")
    QString title;      // the dock's title, as shown and as requests match it
    QString objectName; // the dock's identity, stored with layouts
    // Builds the panel over the application core; parent is the dock. Null leaves the dock to
    // the builder its subsystem registers under the log key (DockBuilders), else a placeholder.
    std::function<QWidget*(AppCore& core, QWidget* parent)> factory;
    bool lazy = false;     // the panel is built when the dock is first looked at
    bool singleton = true; // one dock of this kind; later opens surface it
    PanelPlace place = PanelPlace::Right;
    // The name that opens this row through MainShellWindow::openPanelByOpener
    // ("onAddLatencyMonitorPanel"): the menus, commands, the mnemonic bar and the panel shots
    // call the panel by it, and the window declares nothing for it. Null for the catalog panels,
    // which open by key. A row with an opener is one of the window's own panels, with the fields
    // below.
    const char* opener = nullptr;
    // The text of the panel's item in the "&Add Panel" menu ("&" marks the mnemonic) and the
    // category whose submenu lists it; an empty category means no item, reached by key only.
    QString menuText;
    QString category;

    // The window's own panels.
    QString logKey;         // the key its content builder is registered under and surfacing logs; else key
    QString alias;          // one more name opening by key and the dock lookup answer to
    int ledger = 0;         // position in the workspace ledger (restarts bring the panel back); 0: never
    QList<QString> anchors; // Anchor: keys of the panels whose area it joins
    PanelPlace fallback = PanelPlace::Right; // Anchor: the side when no anchor lies in an area
    PanelShow show = PanelShow::Surface;
    bool showsExisting = false; // opening by key also shows an existing dock (else only creates)
    bool developerOnly = false; // made only under QUORVANE_DEV or for a saved dock state holding it
    bool focusFilter = false;   // its content takes the keyboard in its filter box when shown

    QString builderKey() const { return logKey.isEmpty() ? key : logKey; }
    bool isCatalogPanel() const { return place == PanelPlace::OnDemand && !opener; }
    bool hasDock() const { return place != PanelPlace::ChartStudy; }
};

// A window panel's row as its group writes it: one line of literals per panel.
struct SlotPanelRow {
    const char* opener;     // the name that opens it ("onAddSoundLabPanel")
    const char* key;        // opening by key and the ledger
    const char* logKey;     // when it differs from the key
    const char* title;      // the English dock title (translated by newDock)
    const char* objectName; // the dock's identity in saved layouts
    PanelPlace place;
    PanelPlace fallback; // Anchor: the side when no anchor is in an area
    const char* anchor;  // Anchor: key of the panel whose area it joins
    const char* anchor2; // key of a second anchor tried before the fallback
    PanelShow show;
    int ledger; // position in the workspace ledger; 0 when never listed
    bool showsExisting;
    const char* alias;
};

class PanelCatalog {
public:
    // False, and the catalog unchanged, when the row has no key, when a catalog panel has no
    // factory, or when its key, alias, opener or ledger position is taken by another row.
    bool add(PanelRow row);
    // Adds each row; the number added.
    int addSlotPanels(std::span<const SlotPanelRow> rows);
    static PanelRow slotPanel(const SlotPanelRow& row);

    // By key, or also by alias when aliases is true; null when no row has that name.
    const PanelRow* find(const QString& key, bool aliases = false) const;
    const PanelRow* findByOpener(const char* opener) const;
    const PanelRow* findByObjectName(const QString& objectName) const;
    // Rows keep their registration order only for listing (menus, shots).
    const std::deque<PanelRow>& rows() const { return m_rows; }
    // The window panels the workspace ledger lists, in ledger order.
    QList<const PanelRow*> ledgerRows() const;

    // The key whose title a spoken or typed request names; empty when none does.
    QString bestKeyFor(const QString& request) const;

private:
    // A deque, so a row's address stays valid while later rows are added.
    std::deque<PanelRow> m_rows;
};

} // namespace quorvane
