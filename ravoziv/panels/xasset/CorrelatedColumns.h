// Which columns of the correlated markets table a panel width shows, and how wide the price
// column is. A dock narrower than every column gives up the least read ones whole (the relative
// volume, then the thirty-minute correlation) rather than cut them at its edge or make the trader
// scroll sideways to the correlation the panel is for.
#pragma once

namespace quorvane {

struct CorrelatedColumns {
    // The narrowest panel whose price column still holds a five-digit price with its cents.
    static constexpr int kMinimumWidth = 330;

    int lastWidth = 0;
    bool range = false;    // R%: where the last stands in the day's range
    bool volume = false;   // VOL: the day's volume with its bar
    bool relVolume = true; // RVOL: the volume against its average
    bool recent = true;    // r30: the thirty-minute correlation

    // Every column but the price has its fixed width; the price takes what the others leave,
    // and a column is given up where keeping it would leave the price narrower than it is at 430.
    static CorrelatedColumns forWidth(int width) {
        CorrelatedColumns c;
        c.range = width >= 480;
        c.volume = width >= 520;
        c.relVolume = width >= 430;
        c.recent = width >= 386;
        c.lastWidth =
            width - 344 - (c.range ? 38 : 0) - (c.volume ? 58 : 0) + (c.relVolume ? 0 : 44) + (c.recent ? 0 : 40);
        return c;
    }
};

} // namespace quorvane
