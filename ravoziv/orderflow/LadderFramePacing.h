// The ladder's frame pacing: the table that says how often the frame timer lets a frame through
// for what the ladder is doing, when the last frame ran, when the clock next changes what a frame
// shows, and its counters (layout invalidations, recentres, frames). The host's scheduler; what
// the table reads of the ladder is handed in by value.
#pragma once

#include <cstdint>

class QTimer;

namespace quorvane {

struct LadderFramePacing {
    // What the table reads of the ladder at a tick.
    struct Inputs {
        bool live = false;           // a print within 30 s, or the order flash within 1.6 s
        bool recentActivity = false; // a print within 2 s, or the order flash within 1.6 s
        bool nudged = false;         // the arming banner is up
        bool atRest = false;         // the view is not between rows
        bool gpu = false;            // a GPU canvas exists
        bool needsRepaint = false;   // the ladder's state changed since the last frame
        bool animating = false;      // a column animates
        bool latchDue = false;       // prints wait for the once-a-second latch
        int64_t bookAgeMs = -1;      // since the book last changed; -1 without one
    };
    // The least time between frames, or -1 when no frame is due at all; `neither` tells that the
    // last row of the table applied (no recent print, no order activity, no banner).
    static int64_t intervalFor(const Inputs& in, bool& neither);

    bool needsRepaint = false; // the ladder's state changed since the last frame
    int64_t lastTickMs = 0;    // when the last frame ran
    int64_t clockDueMs = 0; // from the last frame: a tick with nothing new paints from then on
    int64_t lastLayoutInvalidateMs = 0;
    uint64_t layoutInvalidations = 0;
    uint64_t recenterCount = 0; // the follow's jumps back onto the market
    uint64_t frameCount = 0;    // frames painted
    QTimer* printTick = nullptr; // a print batch's tick at the moment the table lets it through
};

} // namespace quorvane
