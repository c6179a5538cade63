// The ladder's frame pacing: the table that says how often the frame timer lets a frame through
// for what the ladder is doing, when the last frame ran, when the clock next changes what a frame
// shows, and its counters (layout invalidations, recentres, frames). The host's scheduler; what
// the table reads of the ladder is handed in by value.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

class QTimer;

namespace quorvane {

class FrameTimer;

struct LadderFramePacing {
    // The clock the pace is counted on: the window thread's frame clock (FrameClock::nowMs), on
    // whose frames the frame timer is due, so the frame a tick counts from is one of its frames;
    // steady, so a machine clock set back does not hold the next frame until the wall clock
    // passes the last one's time again. The pinned clock while a self-test pins one.
    static int64_t clockMs();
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
    // For a ladder the table lets no frame through (-1), how long until the clock alone changes
    // that (a fresh book growing old enough for its age chip), or -1 when only a change will.
    static int64_t restMsFor(const Inputs& in);

    // Whether the ladder's state changed since the last frame. Raising it calls the host's hook,
    // which arms the frame timer for the moment the table lets the frame through.
    class RepaintFlag {
    public:
        RepaintFlag& operator=(bool on) {
            const bool raised = on && !m_on;
            m_on = on;
            if (raised && m_onRaise)
                m_onRaise();
            return *this;
        }
        operator bool() const { return m_on; }
        void onRaise(std::function<void()> hook) { m_onRaise = std::move(hook); }

    private:
        bool m_on = false;
        std::function<void()> m_onRaise;
    };

    RepaintFlag needsRepaint;     // the ladder's state changed since the last frame
    // Armed for the next frame that may be due, idle otherwise; on the window thread's frame clock,
    // so a ladder paints in the same turn as the other panels due in that frame.
    FrameTimer* frameTimer = nullptr;
    // On the pace's clock (clockMs):
    int64_t lastTickMs = 0;       // when the last frame ran
    int64_t clockDueMs = 0;       // from the last frame: a tick with nothing new paints from then on
    int64_t lastLayoutInvalidateMs = 0;
    int64_t scaleDueMs = 0; // when a new scale the last frame left waiting may come (0: none waits)
    uint64_t layoutInvalidations = 0;
    uint64_t recenterCount = 0;  // the follow's jumps back onto the market
    uint64_t frameCount = 0;     // frames painted
    QTimer* printTick = nullptr; // a print batch's tick at the moment the table lets it through
};

} // namespace quorvane
