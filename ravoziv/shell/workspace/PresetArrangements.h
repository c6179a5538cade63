// The arrangements of the built-in presets as data: each a list of placement steps on the
// main window's dock manager, run in order by applyPreset.
#pragma once

#include <span>

namespace quorvane {

enum class PresetOp : unsigned char {
    Open,        // the fixed panel's opener: creates, shows, raises, makes current
    Side,        // docked at a side of the main container
    Rel,         // docked in a new area at a side of the target's area
    Onto,        // a tab of the target's area
    Current,     // made the current tab of its area
    Shown,       // shown
    ShownRaised, // shown and raised
    Collapse,    // empty dock areas collapsed
    Chart,       // the chart in the dock takes the settings in `target` ("tf=1m,vp=1,gex=0,heat=1")
    Symbol,      // the symbol bus: `dock` is the rule ("set", "perp", "equity"), `target` the symbol
    Board,       // the market board in `dock` opens the board preset `target` (when the board exists)
};

// A dock is written as a fixed dock's object name, "catalog:<key>" for a catalog panel,
// "scanner:<list id>" for a scanner preset dock (an Open step names its title in `target`), or
// "extra:<kind>:<symbol>:<object name>" for an extra instance found or made by name.
struct PresetStep {
    PresetOp op;
    const char* dock;
    int area; // ads::DockWidgetArea for Side and Rel
    const char* target;
};

struct PresetArrangement {
    const char* id;
    std::span<const PresetStep> steps;
};

// Every arrangement: the trading, order-flow, options, event and review presets, then the macro,
// research and stock desks (deskPresetArrangements, their own table).
std::span<const PresetArrangement> presetArrangements();
std::span<const PresetArrangement> deskPresetArrangements();
const PresetArrangement* findPresetArrangement(const char* id);

struct PresetProportion {
    const char* id;
    const char* hero; // fixed dock object name, or "extra:..." for an instance
    double heroShare;
    const char* rail;
    double railShare;
};
std::span<const PresetProportion> presetProportions();

} // namespace quorvane
