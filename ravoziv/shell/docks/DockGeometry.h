// Pure geometry and titles of docked panels: where an on-demand panel floats, which screen
// rectangle a layout means by an index, and the title of a dock that follows a symbol.
#pragma once

#include <QRect>
#include <QString>

namespace quorvane {

// The floating window of the index-th on-demand panel on a screen whose available area is
// `screen`: a cascade that steps 34 px from 60 px six times and starts over, never past the
// screen's edges, at most 1000 x 640.
QRect floatCascadeRect(const QRect& screen, int index);

// The available geometry of the screen with that index in the application's screen list, or
// of the primary screen when the index is out of range (an empty rectangle without screens).
QRect screenRect(int index);

// "Chart · ES": the base title, a middle dot and the trimmed symbol; the base alone for a
// blank symbol.
QString panelSymTitle(const QString& base, const QString& symbol);

} // namespace quorvane
