// The squawk's spoken call-outs. For now it carries how a price is said aloud and its hard stop,
// which the sound engine calls whenever sound is muted; the call-out queue and its voices join
// it later.
#pragma once

#include <QString>

namespace quorvane {

class SquawkEngine {
public:
    // The process-wide engine; its construction installs the hard stop as the sound engine's
    // mute hook, its destruction removes it.
    static SquawkEngine& instance();
    ~SquawkEngine();
    SquawkEngine(const SquawkEngine&) = delete;
    SquawkEngine& operator=(const SquawkEngine&) = delete;

    // Drops every queued and pending call-out, stops the voice at once and lifts the ducking.
    void hardStop();

    // A price in words at the resolution of a tick (0 or less counts as 0.01):
    // 6507.25 -> "six thousand five hundred seven point two five".
    static QString spokenPrice(double price, double tick);

private:
    SquawkEngine();
};

} // namespace quorvane
