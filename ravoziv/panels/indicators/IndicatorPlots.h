// The two stacked plots of the oscillator windows: the close above, the window's own series
// below on a range of its own, 7 pixels apart and ending 8 pixels above the window's bottom.
#pragma once

#include "ui/graph.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <vector>

class QPainter;

namespace quorvane {

struct IndicatorPlots {
    graph::Plot upper;
    graph::Plot lower;
    QList<double> upperGrid;

    // Lays both out under a header of height h: the upper plot is (2R - subtract) / divisor
    // pixels of the room R below the header. False when the room is below minRoom, the window
    // narrower than 76, the lower rectangle lower than 50 or the upper plot narrower than 50.
    bool split(const QRect& rect, int headerHeight, int minRoom, int divisor, int subtract, double lowerLo,
               double lowerHi);
    // Backgrounds of both plots, the grid on the upper one, the close line from the lowest to
    // the highest close, its caption (as written; none when empty), and the upper plot's spine
    // and value labels, written with `decimals` (the symbol's price decimals).
    void closePanel(QPainter& painter, const std::vector<double>& closes, const QString& caption, int decimals);
    // The lower plot's full width between two values, at their exact positions.
    void fillValueBand(QPainter& painter, double from, double to, const QColor& colour) const;

private:
    QRectF m_upperRect;
};

} // namespace quorvane
