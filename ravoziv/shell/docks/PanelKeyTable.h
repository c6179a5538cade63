// The window's own panels by key: one record per panel that has an onAdd…Panel slot, with
// its dock's identity, where its dock goes the first time, and the names under which saved
// workspaces, layouts, voice and presets reach it. The slots, the workspace ledger, opening by
// key and the dock lookup all read this one table, so a panel is never known to one of them
// and missing from another.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <span>

namespace quorvane {

// Where a panel's dock goes when its slot first creates it.
enum class KeyedPlace : std::uint8_t {
    Side,           // the main container's side given by area
    OnDemand,       // floated in the cascade (docked when the window is hidden)
    Anchor,         // a tab of the first anchor that lies in a dock area, else the side of area
    AboveWatchlist, // a new area above the watchlist's, else the right side
    BesideJournal,  // a tab of the journal's area, else the bottom side
    RightOfChart,   // right of the main chart's area, else the right side
    Voice,          // the bottom side; a floating dock is docked there again on every open
    BySurfacing,    // not placed: surfacing places a dock that has no area
    ChartStudy,     // no dock of its own: opens the main chart (the study needs a chart canvas)
};

// How a slot brings its dock forward: surfacing repairs closed, detached and hidden docks;
// plain showing re-opens a dock where it was and leaves a floating one floating.
enum class KeyedShow : std::uint8_t { Surface, Plain };

// Content made by the window itself rather than by a registered builder.
enum class KeyedContent : std::uint8_t { None, DeveloperSwitch, FocusFilter, LatencyMonitor, VoiceBody };

enum KeyedFlag : std::uint8_t {
    KeyedNone = 0,
    // Opening by key runs the slot also when the dock exists (which shows it); otherwise
    // opening by key only creates what is missing.
    KeyedShowsExisting = 1,
    // Listed by the workspace ledger, in table order, so a restart brings the panel back.
    KeyedLedger = 2,
};

struct KeyedPanel {
    const char* stem;       // onAdd + stem + Panel is the slot
    const char* key;        // the ledger and opening-by-key name; null when none
    const char* logKey;     // the surfacing log key, and the key a subsystem registers its builder under
    const char* title;      // the English dock title (translated by newDock)
    const char* objectName; // the dock's identity in saved layouts
    KeyedPlace place;
    int area;            // ads::DockWidgetArea: the side, or the fallback beside an anchor
    const char* anchor;  // stem of the anchor panel
    const char* anchor2; // stem of a second anchor tried before the fallback
    KeyedShow show;
    std::uint8_t flags;
    const char* alias; // one more name the dock lookup answers to
    KeyedContent content;

    bool has(KeyedFlag flag) const { return (flags & flag) != 0; }
    bool hasDock() const { return place != KeyedPlace::ChartStudy; }
    QString slotName() const;
};

std::span<const KeyedPanel> keyedPanels();
// By the ledger key, or by the alias when lookups is true; null when no panel has that name.
const KeyedPanel* findKeyedPanel(const QString& name, bool aliases);
const KeyedPanel* findKeyedPanelByStem(const char* stem);

// The keys older workspaces may still list for panels that no longer exist.
bool isRetiredPanelKey(const QString& key);

// The small-cap scanner's preset lists (key, title), each opened as its own "scanner-<key>" dock.
const QList<QPair<QString, QString>>& pennyScanList();
inline constexpr char kScannerPresetPrefix[] = "scanner-";

} // namespace quorvane
