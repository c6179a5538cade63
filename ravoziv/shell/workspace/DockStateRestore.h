// Every dock state the window hands to the docking library passes here first: the start-up
// restore, named layouts, wall layouts and an imported desk. The library trusts what it
// reads (a negative or huge splitter size crashes it, text that is no number makes it read
// for ever, a 50 MB state holds the start for half a minute), so a state larger than any
// real one is refused, the wrapper repairs run and every splitter size is checked. The
// restore itself can keep the panel bodies out of their docks while the tree is rebuilt.
#pragma once

#include <QByteArray>
#include <QString>

#include "core/DockStateSanitizer.h"

namespace ads {
class CDockManager;
}

namespace quorvane::workspace {

// Real states are a few tens of kilobytes; this leaves room for walls of many monitors.
inline constexpr qsizetype kMaxStoredDockStateBytes = 4 * 1024 * 1024;

struct PreparedDockState {
    QByteArray state;             // what may be applied; empty when refused or nothing was stored
    bool refused = false;         // something was stored but may not be applied
    QString reason;               // for the trader, when refused
    DockStateSanitizeStats stats; // the wrapper repairs
    int sizesRepaired = 0;        // splitter sizes replaced
    int splittersRefitted = 0;    // splitters whose count or size list was made to match them
};

// `who` starts the log lines ("applyState", "wall layout", ...). With `repairWrappers` the
// wrapper repairs run too, unless QUORVANE_NO_DOCKSTATE_SANITIZE is set; the size check and
// the cap always run, since they keep the library from crashing.
PreparedDockState prepareDockState(const QByteArray& stored, const QString& who, bool repairWrappers = true);

// The largest splitter size a state may carry: a few times the widest or tallest reach of
// the monitors connected now, so a state saved on a larger desk still restores.
int dockSizeBound();

struct DockRestoreTimings {
    bool detached = false;
    int bodies = 0;
    qint64 detachMs = 0;
    qint64 restoreMs = 0;
    qint64 reattachMs = 0;
};

// Applies a prepared state. With `detach` every panel body waits outside its dock while the
// library rebuilds the tree; a bare stand-in takes its place, because the library shows a
// dock that has no content as closed and leaves its area hidden and sized to nothing.
bool restoreDockState(ads::CDockManager& manager, const QByteArray& state, bool detach,
                      DockRestoreTimings* timings = nullptr);

} // namespace quorvane::workspace
