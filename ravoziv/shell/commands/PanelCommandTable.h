// The window's built-in panel commands as data: per command its id, title, category, default
// shortcut, the rule by which it opens its panel and the panel it opens. The registration
// (WindowCommands) turns every row into a Command; nothing else reads the rows.
#pragma once

#include <cstdint>
#include <span>

namespace quorvane {

// How a panel command brings its panel up. None of the rules hides a panel: a "Toggle" title
// only names the action the trader expects, and the command always shows and raises.
enum class PanelOpenRule : std::uint8_t {
    Docked,       // first run: created into the slot and added to the area; then surfaced
    OnDemand,     // first run: created into the slot and floated in the cascade; then surfaced
    Opener,       // the panel's own slot creates, places and surfaces it
    Shown,        // first run as Docked or OnDemand; then shown and raised in place, not surfaced
    MainChart,    // the main chart: created unplaced, surfacing places it
    TradeGallery, // a tab of the journal's area when the journal exists, else the bottom
};

enum class PanelCommandArea : std::uint8_t { None, Left, Right, Top, Bottom, Centre };

// Commands present only under a developer switch.
enum class PanelCommandCondition : std::uint8_t {
    Always,
    Dev,       // QUORVANE_DEV, read once per process
    DevPanels, // QUORVANE_DEV_PANELS, read when the commands are registered
};

struct PanelCommandRow {
    const char* id;
    const char* title; // UTF-8
    const char* category;
    const char* shortcut; // portable key-sequence text, "" for none
    PanelOpenRule rule;
    PanelCommandArea area; // for Docked and Shown; None with Shown means on demand
    const char* stem;      // the window's panel of that stem (onAdd<stem>Panel)
    const char* key;       // labels the surfacing in the log
    PanelCommandCondition condition;
};

// Every panel command, category by category, in registration order.
std::span<const PanelCommandRow> panelCommandRows();
const PanelCommandRow* findPanelCommandRow(const char* id);

} // namespace quorvane
