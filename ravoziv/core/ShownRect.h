// The part of a widget that is on screen inside a host widget: what a ring, a spotlight or a
// card placed by the host may point at. A panel taller than its dock sits in a scroller there,
// and a dock pushed past a small window's edge is cut by it; only what is left shows.
#pragma once

#include <QRect>

class QWidget;

namespace quorvane {

// The widget's rectangle in the host's coordinates, cut by each ancestor up to the host and by
// the host itself; empty when nothing of it shows there, or when the host is not an ancestor.
QRect shownRectIn(const QWidget* widget, const QWidget* host);

} // namespace quorvane
