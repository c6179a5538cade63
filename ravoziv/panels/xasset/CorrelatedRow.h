// One market of the correlated markets panel: its quote and day move, its correlation with the
// symbol, and what the panel's last frame drew of it (the frame redraws only the rows whose
// figures, flash or lead changed).
#pragma once

#include <QString>

#include <cstdint>

namespace quorvane {

// A percent change from a reference, taken over the reference's size so that a rise reads up
// below zero too: crude from -40 to -37.50 is up 6.25 %. The day's move, the gap and the
// distance from the vwap all read this way.
inline double corrChangePct(double price, double reference) {
    return (price / reference - 1.0) * 100.0 * (reference < 0 ? -1.0 : 1.0);
}

struct CorrelatedRow {
    QString symbol;
    // Crude and calendar spreads print below zero; a share's or a fund's price there is no price.
    bool belowZero = false;
    double last = 0;
    double changePct = 0;
    bool hasChange = false;
    bool live = false;
    double high = 0;
    double low = 0;
    double volume = 0;
    double avgVolume = 0;
    double open = 0;
    double prevClose = 0;
    double r = 0;
    int count = 0;
    double r30 = 0;
    int count30 = 0;
    int64_t flashUntilMs = 0;
    int tickDir = 0;
    // Painted as a row by the last frame. The symbol's own figures in the header and a row
    // cut off at the panel's bottom draw no flash: their prints start no flash frames.
    mutable bool shown = false;
    // Where the last frame drew the row, whether it drew it washed by a flash, and whether a
    // print changed what it shows since: a frame redraws only such rows.
    mutable int paintedY = 0;
    mutable int paintedIndex = 0;
    mutable bool paintedFlash = false;
    mutable bool damaged = false;
    // The widths of the price's whole and fractional parts, as last measured, and for what
    // price in which font: a check for changes measures only the prices that moved.
    mutable double measuredLast = -1;
    mutable int measuredFont = 0;
    mutable int intWidth = 0, fracWidth = 0;
    // What its REL cell reads: the lead's text as last written, for which lead, and the cell
    // as last drawn. A move of the symbol changes every lead, but few by a figure or a pixel
    // of the bar: only those cells are drawn again.
    struct Relative {
        bool shown = false; // a lead at all, not the dash
        QString text;
        bool up = false;
        bool bar = false;
        int extent = 0;
        bool operator==(const Relative& o) const = default;
    };
    mutable bool relativeWritten = false;
    mutable double relativeWrittenFor = 0;
    mutable QString relativeText;
    mutable bool relativeDrawn = false;
    mutable Relative drawnRelative;
    // The row's figures as last written, and the values they were written from: a flash's
    // frames draw the row again over a new wash with the same figures, so they are written
    // only when a value changed (compared bit for bit: a negative zero writes its sign).
    struct Figures {
        bool written = false;
        double last = 0, changePct = 0, low = 0, high = 0, volume = 0, avgVolume = 0, r = 0, r30 = 0;
        QString price, change, range, volumeRatio, volumeText, rText, r30Text;
    };
    mutable Figures figures;
};

} // namespace quorvane
